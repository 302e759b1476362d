// The element functions of the standard elements: delimiters, descriptors,
// control, primitives and attributes, with the defaults a picture starts
// with.
#include "cgi/elements.h"

#include "cgi/elementsend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace cgi {

namespace {

constexpr const char* kDefaultDescription = "Sorvenda Software Labs v03.01";

// The metafile-descriptor elements a first picture of a device opening
// gets when the caller sent none of them.
void SendMetafileDefaults(HGLOBAL h, CgiInstance* in) {
  // Counts are read at the moment of each test, so an element sent by an earlier default is
  // already seen by the later ones.
  auto missing = [&](uint16_t opcode) { return ElementCount(in, opcode) == 0; };
  if (missing(OP_MFVERSION)) _C_MFVERSION(h, 1);
  if (missing(OP_MFDESC)) _C_MFDESC(h, kDefaultDescription);
  // This also selects type 0 in the instance, so a caller who wants real coordinates must set the
  // VDC type before the first _C_BEGINPIC.
  if (missing(OP_VDCTYPE)) _CSETVDCTYPE(h, 0);
  if (missing(OP_INTPREC)) _CSETINTPREC(h, 16);
  if (missing(OP_REALPREC)) _CSETREALPREC(h, 1, 16, 16);
  if (missing(OP_INDPREC)) _CSETINDPREC(h, 16);
  // Goes ahead of the colour value extent, which would otherwise send the precision by itself.
  if (missing(OP_COLRPREC)) _CSETCOLRPREC(h, 8);
  if (missing(OP_COLRINDPREC)) _CSETCOLRINDPREC(h, 16);
  if (missing(OP_MAXCOLRIND)) {
    int32_t maxIndex = 255;
    _C_SETMAXCOLRIND(h, &maxIndex);
  }
  if (missing(OP_COLRVALUEEXTENT)) {
    CgiColor lo{{0, 0, 0}}, hi{{255, 255, 255}};
    _CSETCOLRVALUEEXTENT(h, &lo, &hi);
  }
  if (missing(OP_MFELEMLIST)) {
    // One pair of values, hence the count of 1 for an array of two.
    const int32_t drawingSet[2] = {-1, 0};
    _C_MFELEMLIST(h, 1, drawingSet);
  }
}

// The element that says how the device viewport is given counts as the
// first picture-descriptor element.
constexpr uint16_t kDevVpSpecModeCounter = 0x0201;

// Called when the picture body begins, so whatever the caller sent between _C_BEGINPIC and
// _C_BEGINPICBODY is already counted and keeps its value.
void SendPictureDefaults(HGLOBAL h, CgiInstance* in) {
  auto missing = [&](uint16_t opcode) { return ElementCount(in, opcode) == 0; };
  // Tested through its own counter because _CSETDEVVPSPECMODE does not count under its opcode.
  if (missing(kDevVpSpecModeCounter)) _CSETDEVVPSPECMODE(h, 0, 1.0);
  if (missing(OP_COLRSELMODE)) _CSETCOLRSELMODE(h, 0);
  if (missing(OP_LINEWIDTHSPECMODE)) _CSETLINEWIDTHSPECMODE(h, 0);
  if (missing(OP_MARKERSIZESPECMODE)) _CSETMARKERSIZESPECMODE(h, 0);
  if (missing(OP_EDGEWIDTHSPECMODE)) _CSETEDGEWIDTHSPECMODE(h, 0);
}

// An element that has a default above must pass Counts::kYes. Otherwise its count stays 0 and the
// default is sent after the caller's value, overriding it.
int16_t SendEnum(HGLOBAL h, uint16_t opcode, int16_t v, Counts counts = Counts::kNo) {
  return SendElement(h, opcode, counts, [&](CgiInstance* in) { PackEnum(in, v); });
}
int16_t SendIndex(HGLOBAL h, uint16_t opcode, int32_t v) {
  return SendElement(h, opcode, Counts::kNo, [&](CgiInstance* in) { PackIndex(in, v); });
}
// A null colour still sends the element, with no parameters.
int16_t SendColor(HGLOBAL h, uint16_t opcode, const CgiColor* c, Counts counts = Counts::kNo) {
  return SendElement(h, opcode, counts, [&](CgiInstance* in) {
    if (c) PackColor(in, *c);
  });
}
// As with colours, a null width sends the element without a value.
int16_t SendWidth(HGLOBAL h, uint16_t opcode, const VdcCell* w) {
  return SendElement(h, opcode, Counts::kNo, [&](CgiInstance* in) {
    if (w) PackVdc(in, *w);
  });
}
int16_t SendReal(HGLOBAL h, uint16_t opcode, double v) {
  return SendElement(h, opcode, Counts::kNo, [&](CgiInstance* in) { PackReal(in, v); });
}
// Shared by the two real-precision elements; both are counted.
int16_t SendPrecision3(HGLOBAL h, uint16_t opcode, int32_t a, int32_t b, int32_t c) {
  return SendElement(h, opcode, Counts::kYes, [&](CgiInstance* in) {
    PackInteger(in, a);
    PackInteger(in, b);
    PackInteger(in, c);
  });
}
// The count and pointer go to PackPoints as given. Callers with a fixed shape pass the number of
// points their array must hold, such as 2 for a rectangle.
int16_t SendPoints(HGLOBAL h, uint16_t opcode, int32_t n, const VdcPoint* points, Counts counts = Counts::kNo) {
  return SendElement(h, opcode, counts, [&](CgiInstance* in) { PackPoints(in, n, points); });
}
// The array must hold four values when it is not null; null packs nothing and the parameters after
// it move up.
void PackCells4(CgiInstance* in, const VdcCell* cells) {
  if (!cells) return;
  for (int i = 0; i < 4; ++i) PackVdc(in, cells[i]);
}

}  // namespace

// ---- Delimiters and control ----
int16_t _C_NOOP(HGLOBAL h, int16_t n, const void* bytes) {
  // A negative length is sent as no data.
  return SendElement(h, OP_NOOP, Counts::kYes, [&](CgiInstance* in) { PackData(in, n > 0 ? n : 0, bytes); });
}
// Opening and closing the metafile sends nothing to the device. The descriptor defaults wait for
// the first _C_BEGINPIC, which gives the caller time to send its own.
int16_t _C_BEGINMF(HGLOBAL) { return 0; }
int16_t _C_ENDMF(HGLOBAL) { return 0; }
int16_t _C_BEGINPIC(HGLOBAL h, const char* name) {
  InstanceLock in(h);
  // A handle that can't be locked gives 0, so the return value does not tell this case from
  // success.
  if (!in) return 0;
  // The metafile descriptor has to be complete before the picture starts, so its defaults go out
  // ahead of BEGINPIC.
  SendMetafileDefaults(h, in.get());
  return SendElement(h, OP_BEGINPIC, Counts::kYes, [&](CgiInstance* i) { PackString(i, name); });
}
int16_t _C_BEGINPICBODY(HGLOBAL h) {
  InstanceLock in(h);
  if (!in) return 0;
  // The lock is still held here while _CSETDEVVPSPECMODE locks the same handle again, so
  // InstanceLock must allow nesting.
  SendPictureDefaults(h, in.get());
  return SendEmptyElement(h, OP_BEGINPICBODY, Counts::kYes);
}
int16_t _C_ENDPIC(HGLOBAL h) { return SendEmptyElement(h, OP_ENDPIC, Counts::kYes); }
// The segment's id comes first, then two points, so p2 must hold a pair.
int16_t _CBEGINSEG(HGLOBAL h, int32_t id, const VdcPoint* p2) {
  return SendElement(h, OP_BEGINSEG, Counts::kNo, [&](CgiInstance* in) {
    PackIndex(in, id);
    PackPoints(in, 2, p2);
  });
}
int16_t _CENDSEG(HGLOBAL h) { return SendEmptyElement(h, OP_ENDSEG); }
int16_t _C_ENDMFDEFAULTREPLACE(HGLOBAL h) { return SendEmptyElement(h, OP_ENDMFDEFAULTREPLACE); }
int16_t _C_SETUP(HGLOBAL h, int16_t value, const char* text) {
  return SendElement(h, OP_SETUP, Counts::kNo, [&](CgiInstance* in) {
    PackEnum(in, value);
    PackString(in, text);
  });
}

// ---- Metafile descriptor ----
int16_t _C_MFVERSION(HGLOBAL h, int32_t version) {
  // Being counted is what keeps SendMetafileDefaults from sending version 1 after this.
  return SendElement(h, OP_MFVERSION, Counts::kYes, [&](CgiInstance* in) { PackInteger(in, version); });
}
int16_t _C_MFDESC(HGLOBAL h, const char* text) {
  return SendElement(h, OP_MFDESC, Counts::kYes, [&](CgiInstance* in) { PackString(in, text); });
}
// Devices always receive integer VDC: real coordinates are mapped to 16-bit
// integers by the packers.
int16_t _CSETVDCTYPE(HGLOBAL h, int16_t type) {
  return SendElement(h, OP_VDCTYPE, Counts::kYes, [&](CgiInstance* in) {
    // The caller's type is kept in the instance, where _CSETVDCEXTENT and _CSETDEVICEVIEWPORT look
    // for type 1 to decide on scaling. The device is told 0 whatever the type.
    SelectVdcType(in, type);
    PackEnum(in, 0);
  });
}
int16_t _CSETINTPREC(HGLOBAL h, int16_t v) { return SendEnum(h, OP_INTPREC, v, Counts::kYes); }
int16_t _CSETREALPREC(HGLOBAL h, int32_t form, int32_t whole, int32_t fraction) {
  return SendPrecision3(h, OP_REALPREC, form, whole, fraction);
}
int16_t _CSETINDPREC(HGLOBAL h, int16_t v) { return SendEnum(h, OP_INDPREC, v, Counts::kYes); }
int16_t _CSETCOLRPREC(HGLOBAL h, int16_t v) { return SendEnum(h, OP_COLRPREC, v, Counts::kYes); }
int16_t _CSETCOLRINDPREC(HGLOBAL h, int16_t v) { return SendEnum(h, OP_COLRINDPREC, v, Counts::kYes); }
// The index comes by pointer so that null can mean an element without a value.
int16_t _C_SETMAXCOLRIND(HGLOBAL h, const int32_t* index) {
  return SendElement(h, OP_MAXCOLRIND, Counts::kYes, [&](CgiInstance* in) {
    if (index) PackColorIndex(in, *index);
  });
}
int16_t _CSETCOLRVALUEEXTENT(HGLOBAL h, const CgiColor* minimum, const CgiColor* maximum) {
  {
    InstanceLock in(h);
    if (!in) return 0;
    // The precision has to reach the device before the direct colours that follow. The inner block
    // ends the lock before the extent itself is sent.
    if (ElementCount(in.get(), OP_COLRPREC) == 0) _CSETCOLRPREC(h, 8);
  }
  return SendElement(h, OP_COLRVALUEEXTENT, Counts::kYes, [&](CgiInstance* in) {
    // Either end may be null and is then left out, so a lone maximum would be sent in the
    // minimum's place.
    if (minimum) PackDirectColor(in, *minimum);
    if (maximum) PackDirectColor(in, *maximum);
  });
}
int16_t _C_MFELEMLIST(HGLOBAL h, int32_t n, const int32_t* pairs) {
  return SendElement(h, OP_MFELEMLIST, Counts::kYes, [&](CgiInstance* in) {
    // n counts pairs, not values: a count of 3 sends the number 3 and then six indices. Null pairs
    // or a negative count send 0 and nothing more.
    int32_t count = pairs ? CountArgument(in, n) : 0;
    if (count < 0) count = 0;
    PackInteger(in, count);
    for (int32_t i = 0; i < 2 * count; ++i) PackIndex(in, pairs[i]);
  });
}
int16_t _C_BEGINMFDEFAULTREPLACE(HGLOBAL h) { return SendEmptyElement(h, OP_BEGINMFDEFAULTREPLACE, Counts::kYes); }
int16_t _CSETFONTLIST(HGLOBAL h, int16_t n, const char* const* names) {
  return SendElement(h, OP_FONTLIST, Counts::kYes, [&](CgiInstance* in) {
    // No count is sent; the device gets just the names in order. A null array or n of 0 gives an
    // empty element.
    for (int i = 0; names && i < n; ++i) PackString(in, names[i]);
  });
}
int16_t _CSETCHARSETLIST(HGLOBAL h, int16_t n, const CharSetEntry* entries) {
  return SendElement(h, OP_CHARSETLIST, Counts::kYes, [&](CgiInstance* in) {
    // Type and name alternate, one couple for each entry, again without a count in front.
    for (int i = 0; entries && i < n; ++i) {
      PackEnum(in, entries[i].type);
      PackString(in, entries[i].name);
    }
  });
}
int16_t _CSETCHARCODINGANN(HGLOBAL h, int16_t v) { return SendEnum(h, OP_CHARCODINGANN, v, Counts::kYes); }

// ---- Picture descriptor ----
int16_t _CSETCOLRSELMODE(HGLOBAL h, int16_t v) { return SendEnum(h, OP_COLRSELMODE, v, Counts::kYes); }
// Counted like the other specification modes, so that a value set before _C_BEGINPICBODY stops the
// default 0.
int16_t _CSETLINEWIDTHSPECMODE(HGLOBAL h, int16_t v) { return SendEnum(h, OP_LINEWIDTHSPECMODE, v, Counts::kYes); }
int16_t _CSETMARKERSIZESPECMODE(HGLOBAL h, int16_t v) {
  return SendEnum(h, OP_MARKERSIZESPECMODE, v, Counts::kYes);
}
int16_t _CSETEDGEWIDTHSPECMODE(HGLOBAL h, int16_t v) { return SendEnum(h, OP_EDGEWIDTHSPECMODE, v, Counts::kYes); }

// With real VDC, the extent fixes the mapping to integers: its first corner
// goes to 0 and its longer side spans 0 to 16383.
int16_t _CSETVDCEXTENT(HGLOBAL h, const VdcPoint* p2) {
  return SendElement(h, OP_VDCEXTENT, Counts::kYes, [&](CgiInstance* in) {
    // A null extent sends an empty element and leaves the mapping alone.
    if (!p2) return;
    // The mapping is derived only for real coordinates with automatic scaling on; otherwise the
    // instance keeps the one it has.
    if (in->vdcType == 1 && in->autoScale) {
      double x1 = CellReal(p2[0].x), y1 = CellReal(p2[0].y);
      double dx = CellReal(p2[1].x) - x1, dy = CellReal(p2[1].y) - y1;
      // A degenerate extent leaves the mapping as it was rather than
      // dividing by zero.
      if (dx != 0 || dy != 0) {
        // Testing dy first avoids dividing by zero. An extent of 200 by 100 has ratio 2, so x sets
        // the scale: 16383 / 200 = 81.915, and y then spans about 0 to 8191.
        bool byX = dy == 0 || (dx != 0 && dx / dy >= 1.0);
        double scale = 16383.0 / (byX ? dx : dy);
        in->xOrigin = x1;
        in->yOrigin = y1;
        // Both axes share one scale, which keeps the picture's proportions.
        in->xScale = scale;
        in->yScale = scale;
        in->xCross = 0;
        in->yCross = 0;
      }
    }
    // Packed after the mapping is stored, so the corners themselves are converted by the new
    // origin and scale.
    PackPoints(in, 2, p2);
  });
}
int16_t _CSETBACKGCOLR(HGLOBAL h, const CgiColor* c) {
  return SendElement(h, OP_BACKGCOLR, Counts::kYes, [&](CgiInstance* in) {
    // Sent as a direct colour, unlike the attribute colours, which go through PackColor.
    if (c) PackDirectColor(in, *c);
  });
}
// Takes two corners as four values, x and y alternating. With real VDC and specification mode 1
// the caller's array is overwritten with the scaled words, so it can't be reused for a second
// call.
int16_t _CSETDEVICEVIEWPORT(HGLOBAL h, VdcCell* cells4) {
  return SendElement(h, OP_DEVICEVIEWPORT, Counts::kNo, [&](CgiInstance* in) {
    if (!cells4) return;
    // Depends on earlier calls: the mode comes from _CSETDEVVPSPECMODE and the scales from
    // _CSETVDCEXTENT.
    if (in->vdcType == 1 && in->devVpSpecMode == 1) {
      for (int i = 0; i < 4; ++i) {
        double scale = (i % 2 == 0) ? in->xScale : in->yScale;
        double v = std::trunc(CellWord(cells4[i]) * scale);
        // Clamped because the scaled value can leave the 16-bit range, where the cast would be
        // undefined: 1000 at scale 81.915 is 81915 and becomes 32767.
        int16_t w = int16_t(std::clamp(v, -32768.0, 32767.0));
        std::memcpy(cells4[i].bytes, &w, 2);
      }
    }
    for (int i = 0; i < 4; ++i) PackDeviceViewport(in, cells4[i]);
  });
}
// Builds the element by hand instead of through SendElement, since it is counted under a separate
// counter.
int16_t _CSETDEVVPSPECMODE(HGLOBAL h, int16_t mode, double metricScale) {
  InstanceLock in(h);
  if (!in) return 0;
  // Kept for _CSETDEVICEVIEWPORT, which scales its values in mode 1.
  in->devVpSpecMode = mode;
  BeginElement(in.get(), OP_DEVVPSPECMODE);
  PackEnum(in.get(), mode);
  // One integer unit is 1/yScale of a caller's unit, so the metric scale shrinks to match: 1.0 at
  // yScale 2 is sent as 0.5. The scale in force at this call is used, and a later extent does not
  // correct it. A zero yScale sends the value unchanged.
  PackReal(in.get(), in->yScale != 0 ? metricScale / in->yScale : metricScale);
  EndElement(in.get());
  CountElement(in.get(), kDevVpSpecModeCounter);
  return 0;
}
int16_t _CSETDEVVPMAP(HGLOBAL h, int16_t a, int16_t b, int16_t c) {
  return SendElement(h, OP_DEVVPMAP, Counts::kNo, [&](CgiInstance* in) {
    PackEnum(in, a);
    PackEnum(in, b);
    PackEnum(in, c);
  });
}

// ---- Control ----
int16_t _CSETVDCINTPREC(HGLOBAL h, int16_t v) { return SendEnum(h, OP_VDCINTPREC, v, Counts::kYes); }
// Counted, though no default is sent for it here.
int16_t _CSETVDCREALPREC(HGLOBAL h, int32_t form, int32_t whole, int32_t fraction) {
  return SendPrecision3(h, OP_VDCREALPREC, form, whole, fraction);
}
int16_t _CSETAUXCOLR(HGLOBAL h, const CgiColor* c) { return SendColor(h, OP_AUXCOLR, c, Counts::kYes); }
int16_t _CSETTRAN(HGLOBAL h, int16_t v) { return SendEnum(h, OP_TRAN, v, Counts::kYes); }
// Two opposite corners, so p2 must hold two points.
int16_t _CSETCLIPRECT(HGLOBAL h, const VdcPoint* p2) { return SendPoints(h, OP_CLIPRECT, 2, p2, Counts::kYes); }
int16_t _CSETCLIPIND(HGLOBAL h, int16_t v) { return SendEnum(h, OP_CLIPIND, v, Counts::kYes); }
int16_t _CBEGINFIGURE(HGLOBAL h) { return SendEmptyElement(h, OP_BEGINFIGURE); }
int16_t _CENDFIGURE(HGLOBAL h) { return SendEmptyElement(h, OP_ENDFIGURE); }
int16_t _CNEWREGION(HGLOBAL h) { return SendEmptyElement(h, OP_NEWREGION); }

// ---- Graphical primitives ----
int16_t _CLINE(HGLOBAL h, int16_t n, const VdcPoint* points) { return SendPoints(h, OP_POLYLINE, n, points); }
// n is the number of points, taken two by two: four points make two separate lines.
int16_t _CDISJLINE(HGLOBAL h, int16_t n, const VdcPoint* points) { return SendPoints(h, OP_DISJLINE, n, points); }
int16_t _CMARKER(HGLOBAL h, int16_t n, const VdcPoint* points) { return SendPoints(h, OP_POLYMARKER, n, points); }
int16_t _CTEXT(HGLOBAL h, const VdcPoint* at, int16_t final, const char* text) {
  // The final flag sits between the position and the string; text marked as not final is continued
  // by _CAPPENDTEXT.
  return SendElement(h, OP_TEXT, Counts::kNo, [&](CgiInstance* in) {
    PackPoints(in, 1, at);
    PackEnum(in, final);
    PackString(in, text);
  });
}
int16_t _CRESTRTEXT(HGLOBAL h, const VdcCell* size2, const VdcPoint* at, int16_t final, const char* text) {
  return SendElement(h, OP_RESTRTEXT, Counts::kNo, [&](CgiInstance* in) {
    // The width and height of the box come before the position. A null size leaves both out rather
    // than sending zeros.
    if (size2) {
      PackVdc(in, size2[0]);
      PackVdc(in, size2[1]);
    }
    PackPoints(in, 1, at);
    PackEnum(in, final);
    PackString(in, text);
  });
}
int16_t _CAPPENDTEXT(HGLOBAL h, int16_t final, const char* text) {
  // Carries no position, because the string continues the text begun before it.
  return SendElement(h, OP_APPENDTEXT, Counts::kNo, [&](CgiInstance* in) {
    PackEnum(in, final);
    PackString(in, text);
  });
}
int16_t _CPOLYGON(HGLOBAL h, int16_t n, const VdcPoint* points) { return SendPoints(h, OP_POLYGON, n, points); }
int16_t _CPOLYGONSET(HGLOBAL h, int16_t n, const PolygonSetEntry* entries) {
  return SendElement(h, OP_POLYGONSET, Counts::kNo, [&](CgiInstance* in) {
    // Each vertex is followed by its edge flag, so the two can't be sent as separate lists.
    for (int i = 0; entries && i < n; ++i) {
      PackPoint(in, entries[i].p);
      PackEnum(in, entries[i].edgeOut);
    }
  });
}
int16_t _CCELLARRAY(HGLOBAL h, const VdcPoint* pqr, const int32_t* nxny, int32_t precision, int16_t mode,
                    const void* cells) {
  return SendElement(h, OP_CELLARRAY, Counts::kNo, [&](CgiInstance* in) {
    // The adjusted counts are used both for the numbers sent and for the size of the cell data, so
    // the two agree. A null nxny gives an array of 0 by 0.
    int32_t nx = nxny ? CountArgument(in, nxny[0]) : 0, ny = nxny ? CountArgument(in, nxny[1]) : 0;
    // Three corner points, so pqr must hold three.
    PackPoints(in, 3, pqr);
    PackInteger(in, nx);
    PackInteger(in, ny);
    PackInteger(in, precision);
    PackEnum(in, mode);
    PackCells(in, precision, cells, CellBytes(nx, ny, precision));
  });
}
int16_t _CGDP(HGLOBAL h, int32_t id, int32_t n, const VdcPoint* points, int16_t length, const void* data) {
  return SendElement(h, OP_GDP, Counts::kNo, [&](CgiInstance* in) {
    // Without points the count is 0 whatever n says. The count goes ahead of the points so that a
    // reader can tell where they end and the data begins.
    int32_t count = points ? CountArgument(in, n) : 0;
    if (count < 0) count = 0;
    PackInteger(in, id);
    PackInteger(in, count);
    PackPoints(in, count, points);
    // The length is raised to 0 before the unsigned cast; -1 would otherwise turn into 65535.
    PackData(in, uint16_t(length > 0 ? length : 0), data);
  });
}
int16_t _CRECT(HGLOBAL h, const VdcPoint* p2) { return SendPoints(h, OP_RECT, 2, p2); }
int16_t _CCIRC(HGLOBAL h, const VdcPoint* centre, VdcCell radius) {
  // The radius is one VDC value, not a point, so it is packed with PackVdc.
  return SendElement(h, OP_CIRCLE, Counts::kNo, [&](CgiInstance* in) {
    PackPoints(in, 1, centre);
    PackVdc(in, radius);
  });
}
int16_t _CCIRCARC3PT(HGLOBAL h, const VdcPoint* p3) { return SendPoints(h, OP_CIRCARC3PT, 3, p3); }
// The same three points as the open arc, followed by the way the arc is closed.
int16_t _CCIRCARC3PTCLOSE(HGLOBAL h, const VdcPoint* p3, int16_t close) {
  return SendElement(h, OP_CIRCARC3PTCLOSE, Counts::kNo, [&](CgiInstance* in) {
    PackPoints(in, 3, p3);
    PackEnum(in, close);
  });
}
int16_t _CCIRCARCCTR(HGLOBAL h, const VdcPoint* centre, const VdcCell* vectors4, VdcCell radius) {
  // The four cells are two direction vectors, for the start and the end of the arc, and stand
  // between centre and radius.
  return SendElement(h, OP_CIRCARCCTR, Counts::kNo, [&](CgiInstance* in) {
    PackPoints(in, 1, centre);
    PackCells4(in, vectors4);
    PackVdc(in, radius);
  });
}
int16_t _CCIRCARCCTRCLOSE(HGLOBAL h, const VdcPoint* centre, const VdcCell* vectors4, VdcCell radius,
                          int16_t close) {
  return SendElement(h, OP_CIRCARCCTRCLOSE, Counts::kNo, [&](CgiInstance* in) {
    PackPoints(in, 1, centre);
    PackCells4(in, vectors4);
    PackVdc(in, radius);
    PackEnum(in, close);
  });
}
int16_t _CELLIP(HGLOBAL h, const VdcPoint* centre, const VdcPoint* cd2) {
  // The centre is followed by the end points of two conjugate diameters, which give size,
  // proportion and rotation together.
  return SendElement(h, OP_ELLIPSE, Counts::kNo, [&](CgiInstance* in) {
    PackPoints(in, 1, centre);
    PackPoints(in, 2, cd2);
  });
}
int16_t _CELLIPARC(HGLOBAL h, const VdcPoint* centre, const VdcPoint* cd2, const VdcCell* vectors4) {
  // An ellipse's parameters with the start and end vectors added after them.
  return SendElement(h, OP_ELLIPARC, Counts::kNo, [&](CgiInstance* in) {
    PackPoints(in, 1, centre);
    PackPoints(in, 2, cd2);
    PackCells4(in, vectors4);
  });
}
int16_t _CELLIPARCCLOSE(HGLOBAL h, const VdcPoint* centre, const VdcPoint* cd2, const VdcCell* vectors4,
                        int16_t close) {
  return SendElement(h, OP_ELLIPARCCLOSE, Counts::kNo, [&](CgiInstance* in) {
    PackPoints(in, 1, centre);
    PackPoints(in, 2, cd2);
    PackCells4(in, vectors4);
    PackEnum(in, close);
  });
}

// ---- Attributes ----
int16_t _CSETLINEIND(HGLOBAL h, int32_t v) { return SendIndex(h, OP_LINEIND, v); }
// The attribute setters from here through _CSETINTERPINTDEF are not counted, so ElementCount can't
// tell whether the caller has set one.
int16_t _CSETLINETYPE(HGLOBAL h, int32_t v) { return SendIndex(h, OP_LINETYPE, v); }
int16_t _CSETLINEWIDTH(HGLOBAL h, const VdcCell* width) { return SendWidth(h, OP_LINEWIDTH, width); }
int16_t _CSETLINECOLR(HGLOBAL h, const CgiColor* c) { return SendColor(h, OP_LINECOLR, c); }
int16_t _CSETMARKERIND(HGLOBAL h, int32_t v) { return SendIndex(h, OP_MARKERIND, v); }
int16_t _CSETMARKERTYPE(HGLOBAL h, int32_t v) { return SendIndex(h, OP_MARKERTYPE, v); }
int16_t _CSETMARKERSIZE(HGLOBAL h, const VdcCell* size) { return SendWidth(h, OP_MARKERSIZE, size); }
int16_t _CSETMARKERCOLR(HGLOBAL h, const CgiColor* c) { return SendColor(h, OP_MARKERCOLR, c); }
int16_t _CSETTEXTIND(HGLOBAL h, int32_t v) { return SendIndex(h, OP_TEXTIND, v); }
int16_t _CSETTEXTFONTIND(HGLOBAL h, int32_t v) { return SendIndex(h, OP_TEXTFONTIND, v); }
int16_t _CSETTEXTPREC(HGLOBAL h, int16_t v) { return SendEnum(h, OP_TEXTPREC, v); }
int16_t _CSETCHAREXPANFACTOR(HGLOBAL h, double v) { return SendReal(h, OP_CHAREXPANFACTOR, v); }
int16_t _CSETCHARSPACE(HGLOBAL h, double v) { return SendReal(h, OP_CHARSPACE, v); }
int16_t _CSETTEXTCOLR(HGLOBAL h, const CgiColor* c) { return SendColor(h, OP_TEXTCOLR, c); }
// The height comes by value, so unlike the widths it can't be left out.
int16_t _CSETCHARHT(HGLOBAL h, VdcCell height) {
  return SendElement(h, OP_CHARHT, Counts::kNo, [&](CgiInstance* in) { PackVdc(in, height); });
}
// Two vectors as four values, the up vector and then the base vector.
int16_t _CSETCHARORI(HGLOBAL h, const VdcCell* vectors4) {
  return SendElement(h, OP_CHARORI, Counts::kNo, [&](CgiInstance* in) { PackCells4(in, vectors4); });
}
int16_t _CSETTEXTPATH(HGLOBAL h, int16_t v) { return SendEnum(h, OP_TEXTPATH, v); }
// Either half may be null and is then left out; the two enumerated alignments come before the two
// continuous ones.
int16_t _CSETTEXTALIGN(HGLOBAL h, const int16_t* hv, const double* continuous2) {
  return SendElement(h, OP_TEXTALIGN, Counts::kNo, [&](CgiInstance* in) {
    if (hv) {
      PackEnum(in, hv[0]);
      PackEnum(in, hv[1]);
    }
    if (continuous2) {
      PackReal(in, continuous2[0]);
      PackReal(in, continuous2[1]);
    }
  });
}
int16_t _CSETCHARSETIND(HGLOBAL h, int32_t v) { return SendIndex(h, OP_CHARSETIND, v); }
int16_t _CSETALTCHARSETIND(HGLOBAL h, int32_t v) { return SendIndex(h, OP_ALTCHARSETIND, v); }
int16_t _CSETFILLIND(HGLOBAL h, int32_t v) { return SendIndex(h, OP_FILLIND, v); }
int16_t _CSETFILLINTSTYLE(HGLOBAL h, int16_t v) { return SendEnum(h, OP_FILLINTSTYLE, v); }
int16_t _CSETFILLCOLR(HGLOBAL h, const CgiColor* c) { return SendColor(h, OP_FILLCOLR, c); }
int16_t _CSETFILLHATCHIND(HGLOBAL h, int32_t v) { return SendIndex(h, OP_FILLHATCHIND, v); }
int16_t _CSETFILLPATIND(HGLOBAL h, int32_t v) { return SendIndex(h, OP_FILLPATIND, v); }
int16_t _CSETEDGEIND(HGLOBAL h, int32_t v) { return SendIndex(h, OP_EDGEIND, v); }
int16_t _CSETEDGETYPE(HGLOBAL h, int32_t v) { return SendIndex(h, OP_EDGETYPE, v); }
int16_t _CSETEDGEWIDTH(HGLOBAL h, const VdcCell* width) { return SendWidth(h, OP_EDGEWIDTH, width); }
int16_t _CSETEDGECOLR(HGLOBAL h, const CgiColor* c) { return SendColor(h, OP_EDGECOLR, c); }
int16_t _CSETEDGEVIS(HGLOBAL h, int16_t v) { return SendEnum(h, OP_EDGEVIS, v); }
int16_t _CSETFILLREFPT(HGLOBAL h, const VdcPoint* p) { return SendPoints(h, OP_FILLREFPT, 1, p); }
int16_t _CSETPATTABLE(HGLOBAL h, int32_t index, int32_t nx, int32_t ny, int32_t precision, const void* cells) {
  return SendElement(h, OP_PATTABLE, Counts::kNo, [&](CgiInstance* in) {
    PackIndex(in, index);
    PackInteger(in, nx);
    PackInteger(in, ny);
    // The element and PackCells get the precision as given, even 0; just the byte count below
    // replaces it.
    PackInteger(in, precision);
    // A precision of 0 means one bit per cell.
    PackCells(in, precision, cells, CellBytes(nx, ny, precision == 0 ? 1 : precision));
  });
}
// Two vectors as four values, for the height and the width of the pattern.
int16_t _CSETPATSIZE(HGLOBAL h, const VdcCell* cells4) {
  return SendElement(h, OP_PATSIZE, Counts::kNo, [&](CgiInstance* in) { PackCells4(in, cells4); });
}
int16_t _CSETCOLRTABLE(HGLOBAL h, int32_t start, int16_t n, const CgiColor* colors) {
  // The start is a colour index, while the entries are direct colours that fill the table from
  // there on. No count is sent.
  return SendElement(h, OP_COLRTABLE, Counts::kNo, [&](CgiInstance* in) {
    PackColorIndex(in, start);
    for (int i = 0; colors && i < n; ++i) PackDirectColor(in, colors[i]);
  });
}
int16_t _CSETASFS(HGLOBAL h, int16_t n, const int16_t* pairs) {
  return SendElement(h, OP_ASFS, Counts::kNo, [&](CgiInstance* in) {
    // n counts pairs, so three of them send six values, flag type and setting in turn.
    for (int i = 0; pairs && i < 2 * n; ++i) PackEnum(in, pairs[i]);
  });
}
int16_t _CSETINTERPINTDEF(HGLOBAL h, const VdcPoint* p2, const CgiColor* c2, int16_t kind) {
  return SendElement(h, OP_INTERPINTDEF, Counts::kNo, [&](CgiInstance* in) {
    PackPoints(in, 2, p2);
    // The two colours are sent together or not at all; the kind always ends the element.
    if (c2) {
      PackColor(in, c2[0]);
      PackColor(in, c2[1]);
    }
    PackEnum(in, kind);
  });
}

// ---- Escape and external elements ----
int16_t _CESC(HGLOBAL h, int32_t id, int16_t length, const void* data) {
  return SendElement(h, OP_ESCAPE, Counts::kNo, [&](CgiInstance* in) {
    PackInteger(in, id);
    // The length is an int16_t, so at most 32767 bytes go out, and a negative length sends none.
    PackData(in, uint16_t(length > 0 ? length : 0), data);
  });
}
int16_t _CMSG(HGLOBAL h, int16_t action, const char* text) {
  return SendElement(h, OP_MESSAGE, Counts::kNo, [&](CgiInstance* in) {
    PackEnum(in, action);
    PackString(in, text);
  });
}
int16_t _CAPPLDATA(HGLOBAL h, int32_t id, int16_t length, const void* data) {
  return SendElement(h, OP_APPLDATA, Counts::kNo, [&](CgiInstance* in) {
    // The same layout as an escape: an identifier, then raw bytes.
    PackInteger(in, id);
    PackData(in, uint16_t(length > 0 ? length : 0), data);
  });
}
int16_t _CPELARRAY(HGLOBAL h, const VdcPoint* p, const int32_t* nxny, const int32_t* two, int16_t a, int16_t b,
                   int32_t index, int16_t c, int32_t precision, const void* cells) {
  return SendElement(h, OP_PELARRAY, Counts::kNo, [&](CgiInstance* in) {
    int32_t nx = nxny ? CountArgument(in, nxny[0]) : 0, ny = nxny ? CountArgument(in, nxny[1]) : 0;
    PackPoints(in, 1, p);
    PackInteger(in, nx);
    PackInteger(in, ny);
    // A null pair is sent as two zeros rather than left out, so the parameters after it keep their
    // places.
    PackInteger(in, two ? two[0] : 0);
    PackInteger(in, two ? two[1] : 0);
    PackEnum(in, a);
    PackEnum(in, b);
    PackIndex(in, index);
    PackEnum(in, c);
    PackInteger(in, precision);
    // The size follows the adjusted counts sent above, not the caller's raw ones.
    PackCells(in, precision, cells, CellBytes(nx, ny, precision));
  });
}
// The mode is sent as an index, not as an enumerated value.
int16_t _CSETDRAWMODE(HGLOBAL h, int32_t mode) { return SendIndex(h, OP_DRAWMODE, mode); }

}  // namespace cgi
