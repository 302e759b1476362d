// The built-in device's record as the device entry sees it: the framing
// fields that reassemble packets, hold replies and keep the error stack,
// followed by the device's own fields (dispatch, output, attributes).
//
// There is one built-in device per process, reached through one pointer.
// The device's dispatch and output install themselves with
// InstallBuiltinDevice; until they do, opening the device fails with 22.
#pragma once

#include "cgi/cgipoints.h"
#include "cgi/fonttables.h"
#include "cgi/gdiattributes.h"
#include "cgi/setup.h"
#include "cgi/textruns.h"
#include "cgi/transforms.h"

#include <ddentry.h>

#include <cstdint>

namespace cgi {

// Every handler takes the address of the whole packet (opcode, length,
// payload); its result is ignored.
using ElementHandler = void (*)(const uint8_t* packet);

struct ErrorEntry {
  int16_t opcode;
  int16_t code;
};

constexpr uint16_t kErrorStackCapacity = 10;
constexpr uint16_t kDeviceClosed = 0xFFFF;  // state word from allocation to the end of open
constexpr uint16_t kStateFigureOpen = 0x0020;
constexpr int kDevicePathChars = 128;

// The reassembly of the packet in progress: which buffer holds it, how many
// of its bytes came, and whether it was refused.
struct PacketAssembly {
  uint32_t collected;     // bytes of the packet in progress so far; the read position of a reply
  uint32_t expected;      // its length word plus 4, once the header came
  uint8_t header[4];      // its header as it arrives, wherever its bytes go
  ElementHandler handler; // known once the header came
  bool headerKnown;
  bool refused;
  uint8_t* savedPacket;   // the packet buffer while the overflow buffer stands in for it
  uint16_t savedCapacity; // 0 when no swap is in force
};

// Framing fields kept by every device reached through a device entry.
struct DeviceFrame {
  uint16_t state;  // kDeviceClosed while closed; reads and writes need at least 1
  uint8_t* packet;
  uint16_t packetCapacity;
  uint8_t* overflow;  // also the built-in device's figure buffer
  uint16_t overflowCapacity;
  int16_t opcodeInProgress;  // -1 when no packet is being assembled
  uint16_t replyLength;      // reply bytes waiting at the start of the packet buffer
  ErrorEntry lastError;      // its code is cleared at the start of every write, read and close
  uint16_t stackCapacity;
  uint16_t stackCount;
  uint16_t stackOverflow;
  ErrorEntry firstError;  // recorded when a push finds the stack empty
  ErrorEntry stack[kErrorStackCapacity];
  HGLOBAL instance;             // the instance that opened the device
  CgiCallbackBlock* callback;   // the host's block, from the open
  PacketAssembly assembly;
};

// One pattern of the pattern table, a chain of global blocks, one per
// pattern index. The block holds this header followed by the rows, each
// padded to 2 bytes (one bit per cell) or to 4 bytes (more bits per cell).
struct GdiPatternEntry {
  uint16_t format;  // 2
  int16_t index;
  int16_t width;
  int16_t height;
  int16_t precision;  // bits per cell; 0 = one bit per cell, a monochrome bitmap
  HGLOBAL next;
  HGLOBAL previous;
};

// The drawing state of one clip level: the attributes resolved for the
// shape being drawn and the GDI objects made for them.
struct GdiAttributeFrame {
  // From the line block before a line, from the edge block before a fill;
  // the width in device units.
  int16_t outlineType, outlineWidth, outlineColor, join;
  GdiEndRecord startCap, endCap;
  GdiEndRecord startEnd, endEnd;
  int16_t backgroundMode;  // 1 transparent, 0 opaque
  int16_t auxColor;
  int16_t fillColor;
  int16_t dcTextColor, dcBackColor;  // colour indices last given to the DC, -1 none yet
  int16_t wantedTextColor, wantedBackColor;
  int16_t interiorStyle;
  int16_t hatchIndex, patternIndex;
  int16_t fillReference[2];
  int16_t edgeVisible;
  HPEN pen;
  HBRUSH brush;
  HBITMAP patternBitmap;  // of the one-bit pattern brush; deleted at close with the pen and brush
  GdiInterpolatedInterior interpolated;
  // Device text: the font made for the description (deleted with the pen
  // and brush), and the extra spacing and alignment last given to the DC.
  HFONT font;
  LOGFONT fontDescription;
  int16_t dcTextExtra;  // kNoTextExtra: none given yet
  int16_t dcTextAlign;  // -1: none given yet
};
constexpr int16_t kNoTextExtra = -32768;

// A begun cell array: its descriptor and its three corners in device
// units (P and Q opposite, R the third).
struct GdiCellImage {
  int16_t nx, ny, bits;
  int16_t spare[2];  // stored; the device does not use them
  int16_t ropIndex;  // into the raster operations of opaque cell arrays, 3 copy
  int16_t transparent;
  CgiPoint16 corners[3];
};

// The whole image of a begun cell array, bottom row first.
struct GdiCellBuffer {
  HGLOBAL handle;
  uint8_t* data;
  uint32_t size;
  uint32_t writeOffset;  // bytes written so far
  int16_t present;
};

// The pen and brush the current objects were made for.
struct GdiPenCache {
  int16_t width, style, color;
};
struct GdiBrushCache {
  int16_t kind;  // the interior style it was made for, -1 none
  int16_t color;
  int16_t index;  // hatch or pattern index
};

// While a motif hatch is drawn: the polygon its strokes are clipped to.
struct GdiHatchClip {
  int16_t count;  // 0 when no motif is being drawn
  const CgiPoint16* points;
  const uint16_t* subpathCounts;  // null: one ring
  uint16_t subpaths;
};

constexpr int kColorTableBytes = 768;  // 256 RGB triples

// The gradient of a shape with an interpolated interior, from
// PrepareGradient: its colour ramp and, in device units, its axis (from
// the start point along the unit direction, with the band step) or the
// centre of its rings, and the shape's bounding box.
constexpr int kGradientBands = 32;
struct GdiGradient {
  int16_t type;
  int16_t bands;  // 32, or 31 for type 3
  uint8_t colors[3 * kGradientBands];
  CgiPoint16 start, end;   // the start and end points on the device
  double originX, originY;  // where the first band starts (the ring centre)
  double dirX, dirY;        // the axis direction, unit length
  double length;            // of the axis
  double step;              // the band step along the axis, 0 when there is none
  int16_t box[4];           // left, top, right, bottom
};
constexpr int kDeviceNameChars = 144;

// The Windows side of the built-in device.
// The text modes of the private escapes (cgi/escapemodes.h).
struct GdiEscapeModes {
  int16_t underlineColor;
  int16_t shadowColor, shadowOffset[2];
  int16_t charFlag, charColor;
  int16_t textReference[2];
  int16_t fiveWords[5];
  int16_t textFlag;
};

struct GdiDrawState {
  int16_t originX, originY;  // answered by the inquire-origin escape
  HGLOBAL framesHandle;
  GdiAttributeFrame* frames;  // one frame per clip level
  int16_t devVpSpecMode;      // 0 fraction, 1 millimetres with scale factor, 2 device units
  double metricScale;         // millimetres per device-viewport unit, in mode 1
  int16_t deviceWidth, deviceHeight;  // HORZRES and VERTRES of the reference DC
  HGLOBAL colorTableHandle;
  uint8_t* colorTable;  // as set by the stream
  HGLOBAL drawnTableHandle;
  uint8_t* drawnTable;  // translated: what is drawn with
  HGLOBAL colorListHandle;
  uint8_t* colorList;  // colours collected for palette reduction
  uint16_t colorListCount;
  int16_t dashUnitFloor;  // the least dash unit of emulated dashed lines, in device units
  HGLOBAL polygonSetHandle;
  uint16_t* polygonSetCounts;
  uint16_t polygonSetCount;
  uint16_t polygonSetCapacity;
  HDC outputDc;
  HDC referenceDc;
  HGLOBAL patternTable;  // head of the chain of GdiPatternEntry blocks
  HGLOBAL objectBlock;   // 18 bytes; its first three words are global handles freed at close
  int16_t drawingMode;   // 3 (copy) after open
  int16_t colorTranslation;  // 0 Normal, 1 Inverse, 2 Inverse Grays Only, 3 Gray Scale, 4 Inverse Gray Scale
  int16_t setupCreated;      // 1 when this device made the set-up and destroys it
  int16_t hostDc;            // 1 when the output DC is the host's: never deleted here
  int16_t printerDcCreated;  // 1 when this device created the printer DC
  int16_t fileCreated;       // 1 when this device wrote the named output file
  int16_t bandRaster;
  int16_t atmUsable;
  ABORTPROC abortProc;  // the procedure instance handed to the printer job
  char printerDriver[kDeviceNameChars];  // the device string's text after ':'
  int16_t clipLevel;
  HGLOBAL setupHandle;
  FilterSetup* setup;
  // Attributes, pens and brushes.
  GdiPenCache penCache;
  GdiBrushCache brushCache;
  int16_t colorTableChanged;
  int16_t oneBitPattern;
  uint16_t drawnMark, paletteMark;  // entries defined in the drawing and palette tables
  int16_t lineEmulation;  // 0 none, 1 an emulated line draws its pieces, 2 a polygon draws its edges
  int16_t restrictedText;
  GdiHatchClip hatchClip;
  // Clip levels and emulation.
  uint16_t frameCapacity;  // frames the frames block holds (clip levels + 1)
  double flatness;         // the tolerance of tessellated arcs, in device units
  // Picture geometry.
  int16_t margin;      // kept around the picture: a small fraction of the VDC extent
  int16_t yDirection;  // -1 when VDC and device y grow the same way, else 1
  int16_t pictureSaved;  // 1 while the output DC's state saved at begin picture is there to restore
  GdiEscapeModes modes;  // of the device's private escapes
  // Cell arrays: the image of a begun cell array, the whole-image buffer
  // its bands are gathered in, and the colours the picture used.
  GdiCellImage cellImage;
  GdiCellBuffer cellBuffer;
  int16_t trueColorSeen;
  HGLOBAL histogramHandle;     // 32768 counters, by the top five bits of red, green and blue
  // Gradient fill of the shape being drawn (interior style 6).
  GdiGradient gradient;
};

// The device's drawing procedures: the device, the outline text code and
// the emulation routines all draw through them, so a shape built from
// polygons takes part in figures and clipping like any other.
using PointsProc = void (*)(int16_t n, CgiPoint16* points);
using RectangleProc = void (*)(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
using PlainProc = void (*)();
struct GdiProcedures {
  PointsProc disjointPolyline;
  PointsProc polyline;
  PointsProc polygon;
  RectangleProc rectangle;
  PlainProc resolveEdge;
  PlainProc resolveFill;
  PlainProc resolveLine;
  PlainProc spare;  // no code calls it
};
struct GdiFigureProcedures {
  PlainProc newRegion;
  PlainProc beginFigure;
  PlainProc endFigure;
};

// A buffer of the device: its block, where it is locked and its size.
struct GdiBuffer {
  HGLOBAL handle;
  uint8_t* data;
  uint16_t capacity;
};

// What the device writes, from its set-up's device string.
enum GdiDeviceType : int16_t {
  kTypeMetafile = 1,           // display surface from the VDC extent
  kTypePlaceable = 2,          // placeable metafile; reference device's size
  kTypeMetafileReference = 3,  // metafile; reference device's size
  kTypePrinter = 4,            // printer job, or the host's DC
  kTypeHostDc = 5,             // the host's DC, or a printer job without one
};

// DeviceState bits: an element is dispatched only when the state word and
// its table mask share a bit.
constexpr uint16_t kStateInitialised = 0x0001;  // open ended, or the device was closed
constexpr uint16_t kStateOpen = 0x0002;         // open device, no picture
constexpr uint16_t kStateDescriptor = 0x0004;   // begin picture
constexpr uint16_t kStateBody = 0x0008;         // begin picture body
constexpr uint16_t kStateEnded = 0x0010;        // end picture
constexpr uint16_t kStateTextPending = 0x0040;
constexpr uint16_t kStateDefaults = 0x0080;  // attribute handlers store the picture defaults
constexpr uint16_t kStateRegion = 0x0100;    // region collection
constexpr uint16_t kStateAccepted = 0x8000;

struct GdiDevice {
  uint16_t firstWord;  // 3
  DeviceFrame frame;   // frame.state is the device's state word
  int16_t deviceType;  // -1 until the open parses it
  int16_t deviceWord;  // -1 at creation
  uint16_t progress;   // reported to the host by _ESCAPE
  // The frame's packet and overflow pointers are the first two buffers.
  GdiBuffer packetBuffer;
  GdiBuffer figureBuffer;  // also the point buffer of figures
  GdiBuffer workBuffer;
  char outputName[kDeviceNameChars];  // empty: a memory metafile
  char deviceSpec[kDeviceNameChars];  // copied from the set-up
  char filterDirectory[kDevicePathChars];
  char fontDirectory[kDevicePathChars];
  char driverPath[kDevicePathChars];
  char secondDirectory[kDevicePathChars];
  // Display surface
  int16_t deviceClass;       // 0 after a reference DC was asked, 4 without one
  int16_t surfaceLimits[4];  // x min, y min, x max, y max
  int16_t surfaceWidth, surfaceHeight;
  int16_t colorsH, colorsV;
  int16_t retainsColors;
  int16_t raster;
  int16_t backgroundSet;
  // Picture geometry
  int16_t vdcExtent[4];       // x1, y1, x2, y2
  int16_t deviceViewport[4];  // x1, y1, x2, y2
  int16_t savedViewport[4];
  double xScale, yScale;
  int16_t axisSwap;
  int16_t clipIndicator;
  int16_t clipRect[4];
  // Procedure table; the transform's vdcToDevice is its VDC-to-device slot.
  GdiProcedures procs;
  CgiTransform transform;
  // Modes
  int16_t backgroundMode;  // 1 transparent, 0 opaque
  int16_t auxColorIndex;
  int16_t underlineMode, scriptMode, shadowMode, charMode;
  int16_t pendingText[2];
  int16_t hatchMin, hatchMax;      // accepted hatch indices
  int16_t patternMin, patternMax;  // accepted pattern indices
  GdiFigureProcedures figureProcs;
  // The attribute blocks with their bundle tables and aspect source
  // flags, and the defaults they are reset from at begin picture.
  GdiAttributeBlocks attributes;
  GdiAttributeBlocks defaults;
  // Clipping: the rectangle that applies in device units and whether it
  // does (bit 0 of clipActive); ClipBoxOutcode and the dash walk rewrite
  // clipActive while they run.
  int16_t effectiveClip[4];
  int16_t clipActive;
  // The figure being collected: its points in a block of their own (a
  // packet arriving meanwhile cannot overwrite them), the first point of
  // the subpath in progress, and whether a point was dropped.
  GdiBuffer figurePoints;
  uint16_t figureCount;
  uint16_t subpathStart;
  int16_t figureOverflow;
  int16_t outlineCollection;  // set while the outline text code borrows the figure
  // The system font table, the device font list and the fonts chosen for
  // the last FONT LIST.
  GdiFontTables fonts;
  GdiTextRuns textRuns;  // the pending text in the overflow buffer
};

// The built-in device's own operations: open and close, the handler a
// packet from the device entry gets (through the state masks), and the
// handler an element function calls directly with its packet in place.
struct BuiltinDeviceOps {
  int16_t (*open)(DeviceOpenBlock* block);
  int16_t (*close)();
  ElementHandler (*find)(uint16_t opcode);
  ElementHandler (*direct)(uint16_t opcode);
};
void InstallBuiltinDevice(const BuiltinDeviceOps* ops);  // null: none
const BuiltinDeviceOps* InstalledBuiltinDevice();

// The process-wide device record (null when none) and its draw state.
GdiDevice* TheDevice();
GdiDrawState* TheDrawState();
// First step of the device's open: both records with their defaults.
// Returns 0 or CGI_ERR_RECORD_ALLOC (everything taken is freed again).
int16_t CreateDeviceRecord();
void ReleaseDeviceRecord();

// ---- The entry's work on a frame (shared with other devices' entries) ---------
using HandlerFinder = ElementHandler (*)(uint16_t opcode);
void ResetAssembly(DeviceFrame& frame);
int16_t FrameWrite(DeviceFrame& frame, HandlerFinder find, const uint8_t* bytes, uint16_t n);
int16_t FrameRead(DeviceFrame& frame, uint8_t* dest, uint16_t m);
void PushError(DeviceFrame& frame, int16_t opcode, int16_t code);
void FrameWriteReply(DeviceFrame& frame, const void* bytes, uint16_t count);
void InquireErrorStack(DeviceFrame& frame);
void PopErrorStack(DeviceFrame& frame, const uint8_t* packet);
void EmptyErrorStack(DeviceFrame& frame);

// The built-in device's error-stack handlers, for its dispatch table.
void HandleInquireErrorStack(const uint8_t* packet);
void HandlePopErrorStack(const uint8_t* packet);
void HandleEmptyErrorStack(const uint8_t* packet);

// The built-in device's entry and its exported helpers.
int16_t DD_ENTRY(int16_t type, void* buffer, uint16_t length);
int16_t _PUSH_ER(int16_t code);
void WriteReply(const void* bytes, uint16_t count);
int16_t _ESCAPE();
int16_t _MESSAGE(int16_t code, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7,
                 int32_t a8, int32_t a9, int32_t a10);
int16_t __CMESSAGE(HGLOBAL h, int16_t code, int32_t* args);
int RESOURCEMESSAGEBOX(HINSTANCE instance, int16_t id, const char* extraText, LPCSTR caption, UINT type);
int RESOURCEMESSAGEBOXMEM(HINSTANCE instance, int16_t id, HGLOBAL extraText, LPCSTR caption, UINT type);

}  // namespace cgi
