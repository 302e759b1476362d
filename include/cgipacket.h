// The element packet stream of the graphics interface library and the
// records that cross its device entry: what a driver library, the library's
// built-in device and the program's element-stream receiver all read.
//
// A packet is a 4-byte header (opcode, payload length; little-endian words)
// followed by the payload, items packed one after another with no padding.
// Standard opcodes are the element's class times 256 plus its id, in the
// binary CGM numbering.
#pragma once

#include <win16/win16.h>

#include <cstdint>
#include <cstring>

namespace cgi {

constexpr int kPacketHeaderBytes = 4;
// The length word is 16 bits, so no packet is longer than this.
constexpr uint32_t kMaxPacketBytes = kPacketHeaderBytes + 0xFFFF;

// ---- Caller-side items ------------------------------------------------------
// A value cell is 8 bytes: a double when the VDC type is real, otherwise an
// integer in its first 16 bits (first 32 bits, sign-extended, in replies).
struct VdcCell {
  uint8_t bytes[8];
};
struct VdcPoint {
  VdcCell x, y;
};
// Three 32-bit components; in indexed colour the first one is the index.
struct CgiColor {
  int32_t c[3];
};

inline VdcCell IntCell(int32_t v) {
  VdcCell cell{};
  std::memcpy(cell.bytes, &v, 4);
  return cell;
}
inline VdcCell RealCell(double v) {
  VdcCell cell{};
  std::memcpy(cell.bytes, &v, 8);
  return cell;
}
inline int16_t CellWord(const VdcCell& cell) {
  int16_t v;
  std::memcpy(&v, cell.bytes, 2);
  return v;
}
inline int32_t CellLong(const VdcCell& cell) {
  int32_t v;
  std::memcpy(&v, cell.bytes, 4);
  return v;
}
inline double CellReal(const VdcCell& cell) {
  double v;
  std::memcpy(&v, cell.bytes, 8);
  return v;
}
inline VdcPoint IntPoint(int32_t x, int32_t y) { return {IntCell(x), IntCell(y)}; }
inline VdcPoint RealPoint(double x, double y) { return {RealCell(x), RealCell(y)}; }

// ---- Opcodes ------------------------------------------------------------------
enum ElementOpcode : uint16_t {
  OP_NOOP = 0,
  OP_BEGINMF = 1,
  OP_ENDMF = 2,
  OP_BEGINPIC = 3,
  OP_BEGINPICBODY = 4,
  OP_ENDPIC = 5,
  OP_BEGINSEG = 6,
  OP_ENDSEG = 7,
  OP_ENDMFDEFAULTREPLACE = 9,
  OP_SETUP = 255,
  // class 1: metafile descriptor
  OP_MFVERSION = 257,
  OP_MFDESC = 258,
  OP_VDCTYPE = 259,
  OP_INTPREC = 260,
  OP_REALPREC = 261,
  OP_INDPREC = 262,
  OP_COLRPREC = 263,
  OP_COLRINDPREC = 264,
  OP_MAXCOLRIND = 265,
  OP_COLRVALUEEXTENT = 266,
  OP_MFELEMLIST = 267,
  OP_BEGINMFDEFAULTREPLACE = 268,
  OP_FONTLIST = 269,
  OP_CHARSETLIST = 270,
  OP_CHARCODINGANN = 271,
  // class 2: picture descriptor
  OP_COLRSELMODE = 514,
  OP_LINEWIDTHSPECMODE = 515,
  OP_MARKERSIZESPECMODE = 516,
  OP_EDGEWIDTHSPECMODE = 517,
  OP_VDCEXTENT = 518,
  OP_BACKGCOLR = 519,
  OP_DEVICEVIEWPORT = 520,
  OP_DEVVPSPECMODE = 524,
  OP_DEVVPMAP = 525,
  OP_INQVDCEXTENT = 646,
  OP_INQBACKGCOLR = 647,
  OP_INQDEVICEVIEWPORT = 648,
  // class 3: control
  OP_VDCINTPREC = 769,
  OP_VDCREALPREC = 770,
  OP_AUXCOLR = 771,
  OP_TRAN = 772,
  OP_CLIPRECT = 773,
  OP_CLIPIND = 774,
  OP_BEGINFIGURE = 780,
  OP_ENDFIGURE = 781,
  OP_NEWREGION = 782,
  // class 4: graphical primitives
  OP_POLYLINE = 1025,
  OP_DISJLINE = 1026,
  OP_POLYMARKER = 1027,
  OP_TEXT = 1028,
  OP_RESTRTEXT = 1029,
  OP_APPENDTEXT = 1030,
  OP_POLYGON = 1031,
  OP_POLYGONSET = 1032,
  OP_CELLARRAY = 1033,
  OP_GDP = 1034,
  OP_RECT = 1035,
  OP_CIRCLE = 1036,
  OP_CIRCARC3PT = 1037,
  OP_CIRCARC3PTCLOSE = 1038,
  OP_CIRCARCCTR = 1039,
  OP_CIRCARCCTRCLOSE = 1040,
  OP_ELLIPSE = 1041,
  OP_ELLIPARC = 1042,
  OP_ELLIPARCCLOSE = 1043,
  // class 5: attributes
  OP_LINEIND = 1281,
  OP_LINETYPE = 1282,
  OP_LINEWIDTH = 1283,
  OP_LINECOLR = 1284,
  OP_MARKERIND = 1285,
  OP_MARKERTYPE = 1286,
  OP_MARKERSIZE = 1287,
  OP_MARKERCOLR = 1288,
  OP_TEXTIND = 1289,
  OP_TEXTFONTIND = 1290,
  OP_TEXTPREC = 1291,
  OP_CHAREXPANFACTOR = 1292,
  OP_CHARSPACE = 1293,
  OP_TEXTCOLR = 1294,
  OP_CHARHT = 1295,
  OP_CHARORI = 1296,
  OP_TEXTPATH = 1297,
  OP_TEXTALIGN = 1298,
  OP_CHARSETIND = 1299,
  OP_ALTCHARSETIND = 1300,
  OP_FILLIND = 1301,
  OP_FILLINTSTYLE = 1302,
  OP_FILLCOLR = 1303,
  OP_FILLHATCHIND = 1304,
  OP_FILLPATIND = 1305,
  OP_EDGEIND = 1306,
  OP_EDGETYPE = 1307,
  OP_EDGEWIDTH = 1308,
  OP_EDGECOLR = 1309,
  OP_EDGEVIS = 1310,
  OP_FILLREFPT = 1311,
  OP_PATTABLE = 1312,
  OP_PATSIZE = 1313,
  OP_COLRTABLE = 1314,
  OP_ASFS = 1315,
  OP_INTERPINTDEF = 1407,
  // escape and external elements
  OP_ESCAPE = 1537,
  OP_MESSAGE = 1793,
  OP_APPLDATA = 1794,
  OP_PELARRAY = 2305,
  OP_DRAWMODE = 2310,
  // inquiries
  OP_INQDISPSURF = 2051,
  OP_INQERRORSTACK = 3841,
  OP_POPERRORSTACK = 3842,
  OP_EMPTYERRORSTACK = 3843,
  OP_INQTEXTEXTENT = 4225,
  OP_INQCOLRCAPS = 4226,
  OP_INQDEVICECLASS = 4227,
  OP_INQDEVICESPEC = 4228,
};

// Ids of the private generalized drawing primitives (GDP packets, opcode
// 1034, with a negative id) and private escapes (ESCAPE packets, 1537).
enum PrivateGdp : int16_t {
  GDP_POLYBEZIER = -1,
  GDP_SHARPPOLYBEZIER = -2,
  GDP_POLYSPLINE = -3,
  GDP_ROUNDRECT = -4,
  GDP_BEGINCELLARRAY = -5,
  GDP_ENDCELLARRAY = -6,
  GDP_INSERTFILE = -7,
};
enum PrivateEscape : int16_t {
  ESC_INQFUNCTIONSUPPORT = 0,
  ESC_SETUNDERLINEMODE = -1,
  ESC_SETSCRIPTMODE = -2,
  ESC_SETSHADOWMODE = -3,
  ESC_INQORIGIN = -6,
  ESC_SETMEDIASIZE = -8,
  ESC_SETCHARMODE = -10,
  ESC_SETRESMODE = -14,
  ESC_SETLINECAPTYPE = -17,
  ESC_SETLINEJOINTYPE = -18,
  ESC_SETEDGEJOINTYPE = -19,
  ESC_SETMEDIATYPE = -30,
  ESC_SETNUMCOPIES = -31,
  ESC_SETORIENTATION = -32,
  ESC_SETDEVCOLRTABLE = -33,
  ESC_SETDEVFONTLIST = -34,
  ESC_SETCOLRREVERSAL = -35,
  ESC_SETLINECAPATTR = -36,
  ESC_BEGINEFFECT = -37,
  ESC_ENDEFFECT = -38,
  ESC_BEGINEFFECTDEF = -39,
  ESC_ENDEFFECTDEF = -40,
  ESC_SETLINEENDSTYLEATTR = -41,
  ESC_BEGINEPSDATA = -42,
  ESC_EPSDATA = -43,
  ESC_ENDEPSDATA = -44,
};

// ---- Packet header accessors ------------------------------------------------
inline uint16_t PacketOpcode(const uint8_t* packet) { return uint16_t(packet[0] | packet[1] << 8); }
inline uint16_t PacketLength(const uint8_t* packet) { return uint16_t(packet[2] | packet[3] << 8); }
inline const uint8_t* PacketPayload(const uint8_t* packet) { return packet + kPacketHeaderBytes; }
// The i-th word of a payload, signed, low byte first; the caller has
// checked that the payload holds it.
inline int16_t PayloadWord(const uint8_t* payload, int i) { return int16_t(payload[2 * i] | payload[2 * i + 1] << 8); }

}  // namespace cgi
