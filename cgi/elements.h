// One exported function per graphics element: each packs one packet and
// sends it to the bound driver or hands it to the built-in device. Every
// function takes the instance handle first and returns 0 unless stated.
#pragma once

#include <cgipacket.h>

#include <cstdint>

namespace cgi {

// The entry holds only a pointer to its name, so the text must stay valid at least until the call
// that takes the array returns.
struct CharSetEntry {
  int16_t type;
  const char* name;
};
// One vertex of a polygon set with its edge-out flag (18 bytes).
struct PolygonSetEntry {
  // At 18 bytes an entry, the point fills the first 16 and the flag the last 2. Arrays are stepped
  // by this size, so the third entry starts at byte 36; padding after the flag would shift every
  // entry but the first.
  VdcPoint p;
  int16_t edgeOut;
};

// ---- Delimiters and control ----
int16_t _C_NOOP(HGLOBAL h, int16_t n, const void* bytes);
// The delimiters nest: metafile, then picture, then picture body, with _C_ENDPIC closing the
// picture before _C_ENDMF closes the metafile. Descriptor elements go between _C_BEGINMF and the
// first _C_BEGINPIC, and picture descriptor elements between _C_BEGINPIC and _C_BEGINPICBODY.
int16_t _C_BEGINMF(HGLOBAL h);
int16_t _C_ENDMF(HGLOBAL h);
int16_t _C_BEGINPIC(HGLOBAL h, const char* name);
int16_t _C_BEGINPICBODY(HGLOBAL h);
int16_t _C_ENDPIC(HGLOBAL h);
// A digit ending a pointer's name, here and below, is the number of items it must point to: p2 is
// two points, cells4 four cells. The type does not carry that number, so the compiler accepts a
// pointer to a single point.
int16_t _CBEGINSEG(HGLOBAL h, int32_t id, const VdcPoint* p2);
int16_t _CENDSEG(HGLOBAL h);
// Closes what _C_BEGINMFDEFAULTREPLACE, declared with the metafile descriptor, opens; the elements
// sent between the two become the defaults for the pictures.
int16_t _C_ENDMFDEFAULTREPLACE(HGLOBAL h);
int16_t _C_SETUP(HGLOBAL h, int16_t value, const char* text);

// ---- Metafile descriptor ----
int16_t _C_MFVERSION(HGLOBAL h, int32_t version);
int16_t _C_MFDESC(HGLOBAL h, const char* text);
// Decides whether coordinates are integers or reals, and so whether _CSETVDCINTPREC or
// _CSETVDCREALPREC applies to them.
int16_t _CSETVDCTYPE(HGLOBAL h, int16_t type);
int16_t _CSETINTPREC(HGLOBAL h, int16_t v);
int16_t _CSETREALPREC(HGLOBAL h, int32_t form, int32_t whole, int32_t fraction);
int16_t _CSETINDPREC(HGLOBAL h, int16_t v);
int16_t _CSETCOLRPREC(HGLOBAL h, int16_t v);
int16_t _CSETCOLRINDPREC(HGLOBAL h, int16_t v);
int16_t _C_SETMAXCOLRIND(HGLOBAL h, const int32_t* index);
int16_t _CSETCOLRVALUEEXTENT(HGLOBAL h, const CgiColor* minimum, const CgiColor* maximum);
int16_t _C_MFELEMLIST(HGLOBAL h, int32_t n, const int32_t* pairs);
int16_t _C_BEGINMFDEFAULTREPLACE(HGLOBAL h);
// The order of the names matters, because _CSETTEXTFONTIND selects by position counted from 1:
// index 2 is the second name.
int16_t _CSETFONTLIST(HGLOBAL h, int16_t n, const char* const* names);
int16_t _CSETCHARSETLIST(HGLOBAL h, int16_t n, const CharSetEntry* entries);
int16_t _CSETCHARCODINGANN(HGLOBAL h, int16_t v);

// ---- Picture descriptor ----
int16_t _CSETCOLRSELMODE(HGLOBAL h, int16_t v);
// Changes how later widths are read: as a length in VDC units or as a multiple of the device's
// nominal width. Set it before _CSETLINEWIDTH, whose argument looks the same in both cases.
int16_t _CSETLINEWIDTHSPECMODE(HGLOBAL h, int16_t v);
int16_t _CSETMARKERSIZESPECMODE(HGLOBAL h, int16_t v);
int16_t _CSETEDGEWIDTHSPECMODE(HGLOBAL h, int16_t v);
int16_t _CSETVDCEXTENT(HGLOBAL h, const VdcPoint* p2);
int16_t _CSETBACKGCOLR(HGLOBAL h, const CgiColor* c);
// The cells are not const here, unlike in the other setters, so don't pass an array that has to
// stay unchanged.
int16_t _CSETDEVICEVIEWPORT(HGLOBAL h, VdcCell* cells4);
// metricScale has a meaning only in the metric mode, where it gives the millimetres for one
// viewport unit.
int16_t _CSETDEVVPSPECMODE(HGLOBAL h, int16_t mode, double metricScale);
int16_t _CSETDEVVPMAP(HGLOBAL h, int16_t a, int16_t b, int16_t c);

// ---- Control ----
int16_t _CSETVDCINTPREC(HGLOBAL h, int16_t v);
int16_t _CSETVDCREALPREC(HGLOBAL h, int32_t form, int32_t whole, int32_t fraction);
int16_t _CSETAUXCOLR(HGLOBAL h, const CgiColor* c);
int16_t _CSETTRAN(HGLOBAL h, int16_t v);
int16_t _CSETCLIPRECT(HGLOBAL h, const VdcPoint* p2);
int16_t _CSETCLIPIND(HGLOBAL h, int16_t v);
// Primitives sent before _CENDFIGURE together form one filled figure; _CNEWREGION starts a further
// region inside it.
int16_t _CBEGINFIGURE(HGLOBAL h);
int16_t _CENDFIGURE(HGLOBAL h);
int16_t _CNEWREGION(HGLOBAL h);

// ---- Graphical primitives ----
int16_t _CLINE(HGLOBAL h, int16_t n, const VdcPoint* points);
int16_t _CDISJLINE(HGLOBAL h, int16_t n, const VdcPoint* points);
int16_t _CMARKER(HGLOBAL h, int16_t n, const VdcPoint* points);
// With final 0 the string stays open and _CAPPENDTEXT adds pieces to it, until one of them is sent
// with final 1.
int16_t _CTEXT(HGLOBAL h, const VdcPoint* at, int16_t final, const char* text);
int16_t _CRESTRTEXT(HGLOBAL h, const VdcCell* size2, const VdcPoint* at, int16_t final, const char* text);
int16_t _CAPPENDTEXT(HGLOBAL h, int16_t final, const char* text);
int16_t _CPOLYGON(HGLOBAL h, int16_t n, const VdcPoint* points);
int16_t _CPOLYGONSET(HGLOBAL h, int16_t n, const PolygonSetEntry* entries);
// No byte count is passed, so cells must hold as much as the dimensions imply. CellBytes works
// that out as nx * ny * precision / 8, rounded down: 3 by 3 cells of 4 bits are 36 bits and give 4
// bytes.
int16_t _CCELLARRAY(HGLOBAL h, const VdcPoint* pqr, const int32_t* nxny, int32_t precision, int16_t mode,
                    const void* cells);
// n counts points and length counts bytes of data; neither is derived from the other.
int16_t _CGDP(HGLOBAL h, int32_t id, int32_t n, const VdcPoint* points, int16_t length, const void* data);
int16_t _CRECT(HGLOBAL h, const VdcPoint* p2);
int16_t _CCIRC(HGLOBAL h, const VdcPoint* centre, VdcCell radius);
int16_t _CCIRCARC3PT(HGLOBAL h, const VdcPoint* p3);
int16_t _CCIRCARC3PTCLOSE(HGLOBAL h, const VdcPoint* p3, int16_t close);
// The four cells are two direction vectors from the centre, start then end. Only their directions
// matter, since the radius is given separately; a vector of length zero has no direction.
int16_t _CCIRCARCCTR(HGLOBAL h, const VdcPoint* centre, const VdcCell* vectors4, VdcCell radius);
int16_t _CCIRCARCCTRCLOSE(HGLOBAL h, const VdcPoint* centre, const VdcCell* vectors4, VdcCell radius, int16_t close);
// cd2 holds the end points of two conjugate diameters, not the half axes, which lets a rotated
// ellipse be described without an angle.
int16_t _CELLIP(HGLOBAL h, const VdcPoint* centre, const VdcPoint* cd2);
int16_t _CELLIPARC(HGLOBAL h, const VdcPoint* centre, const VdcPoint* cd2, const VdcCell* vectors4);
int16_t _CELLIPARCCLOSE(HGLOBAL h, const VdcPoint* centre, const VdcPoint* cd2, const VdcCell* vectors4,
                        int16_t close);

// ---- Private generalized drawing primitives ----
int16_t _C_POLYBEZIER(HGLOBAL h, int32_t n, const VdcPoint* points, int16_t kind);
int16_t _C_SHARPPOLYBEZIER(HGLOBAL h, int32_t n, const VdcPoint* points, int32_t kind, int16_t a, int16_t b,
                           int16_t c, int16_t d);
int16_t _C_POLYSPLINE(HGLOBAL h, int32_t n, const VdcPoint* points);
int16_t _C_ROUNDRECT(HGLOBAL h, const VdcPoint* corners2, const VdcPoint* radii);
// Takes the geometry of a cell array but, unlike _CCELLARRAY, no cells; _C_ENDCELLARRAY must close
// it.
int16_t _C_BEGINCELLARRAY(HGLOBAL h, const VdcPoint* pqr, const int32_t* nxny, int32_t precision, int16_t a,
                          int16_t b, int32_t c, int16_t d);
int16_t _C_ENDCELLARRAY(HGLOBAL h);
int16_t _C_INSERTFILE(HGLOBAL h, const VdcPoint* p2, int16_t value, const char* fileName);

// ---- Attributes ----
int16_t _CSETLINEIND(HGLOBAL h, int32_t v);
int16_t _CSETLINETYPE(HGLOBAL h, int32_t v);
int16_t _CSETLINEWIDTH(HGLOBAL h, const VdcCell* width);
int16_t _CSETLINECOLR(HGLOBAL h, const CgiColor* c);
int16_t _CSETMARKERIND(HGLOBAL h, int32_t v);
int16_t _CSETMARKERTYPE(HGLOBAL h, int32_t v);
int16_t _CSETMARKERSIZE(HGLOBAL h, const VdcCell* size);
int16_t _CSETMARKERCOLR(HGLOBAL h, const CgiColor* c);
int16_t _CSETTEXTIND(HGLOBAL h, int32_t v);
int16_t _CSETTEXTFONTIND(HGLOBAL h, int32_t v);
int16_t _CSETTEXTPREC(HGLOBAL h, int16_t v);
int16_t _CSETCHAREXPANFACTOR(HGLOBAL h, double v);
int16_t _CSETCHARSPACE(HGLOBAL h, double v);
int16_t _CSETTEXTCOLR(HGLOBAL h, const CgiColor* c);
int16_t _CSETCHARHT(HGLOBAL h, VdcCell height);
// The up vector comes first, then the base vector. StoreModeEscape refuses an orientation in which
// either of them is zero.
int16_t _CSETCHARORI(HGLOBAL h, const VdcCell* vectors4);
int16_t _CSETTEXTPATH(HGLOBAL h, int16_t v);
int16_t _CSETTEXTALIGN(HGLOBAL h, const int16_t* hv, const double* continuous2);
int16_t _CSETCHARSETIND(HGLOBAL h, int32_t v);
int16_t _CSETALTCHARSETIND(HGLOBAL h, int32_t v);
int16_t _CSETFILLIND(HGLOBAL h, int32_t v);
int16_t _CSETFILLINTSTYLE(HGLOBAL h, int16_t v);
int16_t _CSETFILLCOLR(HGLOBAL h, const CgiColor* c);
int16_t _CSETFILLHATCHIND(HGLOBAL h, int32_t v);
int16_t _CSETFILLPATIND(HGLOBAL h, int32_t v);
int16_t _CSETEDGEIND(HGLOBAL h, int32_t v);
int16_t _CSETEDGETYPE(HGLOBAL h, int32_t v);
int16_t _CSETEDGEWIDTH(HGLOBAL h, const VdcCell* width);
int16_t _CSETEDGECOLR(HGLOBAL h, const CgiColor* c);
int16_t _CSETEDGEVIS(HGLOBAL h, int16_t v);
int16_t _CSETFILLREFPT(HGLOBAL h, const VdcPoint* p);
int16_t _CSETPATTABLE(HGLOBAL h, int32_t index, int32_t nx, int32_t ny, int32_t precision, const void* cells);
int16_t _CSETPATSIZE(HGLOBAL h, const VdcCell* cells4);
// Sets n consecutive entries: start 16 with n 4 replaces entries 16 to 19.
int16_t _CSETCOLRTABLE(HGLOBAL h, int32_t start, int16_t n, const CgiColor* colors);
int16_t _CSETASFS(HGLOBAL h, int16_t n, const int16_t* pairs);
int16_t _CSETINTERPINTDEF(HGLOBAL h, const VdcPoint* p2, const CgiColor* c2, int16_t kind);

// ---- Escape and external elements ----
int16_t _CESC(HGLOBAL h, int32_t id, int16_t length, const void* data);
int16_t _CGETESC(HGLOBAL h, int32_t id, int16_t length, const void* data, int16_t replyLength, void* reply);
int16_t _CMSG(HGLOBAL h, int16_t action, const char* text);
int16_t _CAPPLDATA(HGLOBAL h, int32_t id, int16_t length, const void* data);
int16_t _CPELARRAY(HGLOBAL h, const VdcPoint* p, const int32_t* nxny, const int32_t* two, int16_t a, int16_t b,
                   int32_t index, int16_t c, int32_t precision, const void* cells);
int16_t _CSETDRAWMODE(HGLOBAL h, int32_t mode);

// ---- Private escapes ----
int16_t _C_SETUNDERLINEMODE(HGLOBAL h, int16_t mode, const int16_t* word);
int16_t _C_SETSCRIPTMODE(HGLOBAL h, int16_t v);
int16_t _C_SETSHADOWMODE(HGLOBAL h, int16_t mode, const int16_t* word, const VdcCell* offsets2);
int16_t _C_INQORIGIN(HGLOBAL h, int32_t* xy);
int16_t _C_SETMEDIASIZE(HGLOBAL h, const VdcCell* size2);
// StoreModeEscape stores a character mode outside 0 to 2 as 0, whereas it ignores a script mode
// outside that range.
int16_t _C_SETCHARMODE(HGLOBAL h, int16_t a, int16_t b, const int16_t* c);
int16_t _C_SETRESMODE(HGLOBAL h, int16_t v);
// Sets both ends of the line at once and resets their two sizes to 1.0, so send it before
// _C_SETLINECAPATTR, not after.
int16_t _C_SETLINECAPTYPE(HGLOBAL h, int16_t v);
int16_t _C_SETLINEJOINTYPE(HGLOBAL h, int16_t v);
int16_t _C_SETEDGEJOINTYPE(HGLOBAL h, int16_t v);
int16_t _C_SETMEDIATYPE(HGLOBAL h, int16_t v);
int16_t _C_SETNUMCOPIES(HGLOBAL h, int16_t v);
int16_t _C_SETORIENTATION(HGLOBAL h, int16_t v);
int16_t _C_SETDEVCOLRTABLE(HGLOBAL h, int32_t first, int16_t n, const uint8_t* rgb);
// Returns nothing, unlike the other functions of this header.
void _C_SETDEVFONTLIST(HGLOBAL h, int16_t n, const char* const* listA, const char* const* listB);
int16_t _C_SETCOLRREVERSAL(HGLOBAL h, int16_t v);
// The ten words match the 20 bytes that EndAttributes reads: v1 the mask of ends, v2 the type, v3
// to v6 one double and v7 to v10 another, each double split into words in memory order.
int16_t _C_SETLINECAPATTR(HGLOBAL h, int16_t v1, int16_t v2, int16_t v3, int16_t v4, int16_t v5, int16_t v6,
                          int16_t v7, int16_t v8, int16_t v9, int16_t v10);
int16_t _C_BEGINEFFECT(HGLOBAL h);
int16_t _C_ENDEFFECT(HGLOBAL h);
int16_t _C_BEGINEFFECTDEF(HGLOBAL h, int32_t v1, int32_t v2, const uint8_t* r1, int32_t v3, int32_t v4,
                          const uint8_t* r2, const uint8_t* r3, const uint8_t* r4, const uint8_t* r5);
int16_t _C_ENDEFFECTDEF(HGLOBAL h);
int16_t _C_SETLINEENDSTYLEATTR(HGLOBAL h, int16_t v1, int16_t v2, int16_t v3, int16_t v4, int16_t v5, int16_t v6,
                               int16_t v7, int16_t v8, int16_t v9, int16_t v10);
// The data follows in calls of _C_EPSDATA, each at most 32767 bytes because its n has 16 bits, and
// _C_ENDEPSDATA closes it. 80000 bytes need at least three calls.
int16_t _C_BEGINEPSDATA(HGLOBAL h, const VdcCell* box4, int32_t value);
int16_t _C_EPSDATA(HGLOBAL h, int16_t n, const void* bytes);
int16_t _C_ENDEPSDATA(HGLOBAL h);
// The answer arrives through supported; the returned 0 does not mean unsupported.
int16_t _C_INQFUNCTIONSUPPORT(HGLOBAL h, int16_t a, int16_t b, int16_t* supported);

// ---- Inquiries ----
int16_t _CINQDISPSURF(HGLOBAL h, VdcCell* limits4, int32_t* size2);
int16_t _CINQDEVICEVIEWPORT(HGLOBAL h, VdcCell* cells4);
int16_t _CINQTEXTEXTENT(HGLOBAL h, const VdcPoint* at, const char* text, VdcPoint* extent5);
// count and overflow: their first 16 bits; first: code word then opcode word.
int16_t _CINQERRORSTACK(HGLOBAL h, int16_t* count, int16_t* first2, int16_t* overflow);
// entries: n pairs of (code, opcode) words; count: the number returned.
int16_t _CPOPERRORSTACK(HGLOBAL h, int32_t n, int32_t* count, int16_t* entries);
// Read the entries with _CPOPERRORSTACK first if they are still needed.
int16_t _CEMPTYERRORSTACK(HGLOBAL h);

}  // namespace cgi
