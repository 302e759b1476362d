// The import device's attributes, picture geometry, escapes and inquiries:
// the attribute elements are stored in the receiver's device record as the
// graphics interface library's device stores them, and become the current
// line and fill of the drawing when a primitive begins an object; the
// picture is mapped onto the page in drawing units; the escapes that the
// imported objects or the text read are kept; the inquiries are answered.
#include "exchange/importdevice.h"

#include <cgipacket.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <cgicurves.h>

#include "base/coord.h"
#include "base/settings.h"
#include "cgi/attributestore.h"
#include "cgi/escapemodes.h"
#include "exchange/importreceiver.h"
#include "model/atoms.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "render/strokes.h"

uint8_t ImportColorTable[kImportColors * 4];

void ClearImportColorTable() { std::memset(ImportColorTable, 0, sizeof ImportColorTable); }

namespace {

using namespace cgi;

constexpr uint16_t kFillNone = 0;
constexpr uint16_t kFillColor = 10;
constexpr uint16_t kFillLinear = 12;
constexpr float kBlackGeneration = 0.5f;
constexpr double kDegreesPerRadian = 57.29577951;
constexpr int16_t kErrorViewport = 308;
constexpr int16_t kMaxCoordinate = 32767;
// With chart tiling the picture fills a square of this side at the page
// corner (inside its 2448-unit cell).
constexpr int16_t kChartPictureSide = 2304;
// Clipboard pictures from other programs come at 0.768 of their size.
constexpr double kInterchangeScale = 0.768;

bool g_interchange = false;
bool g_drawingFormatOnClipboard = false;
ImportEscapeModes g_modes{};

bool PayloadHas(const uint8_t* packet, uint32_t bytes) { return PacketLength(packet) >= bytes; }

// The entry an aspect source flag word selects (0 the individual values).
int Source(int16_t flag) { return flag >= 0 && flag <= kBundleLast ? flag : 0; }

GdiDevice* Device() { return ImportDevice(); }

// ---- Colours ---------------------------------------------------------------------
// A colour atom of the drawing from a colour index: the display form is the
// table's colour with no black, and its colour value is derived with half
// of the grey component generated as black.
void SetColorAtomFromIndex(uint16_t* atom, int16_t index) {
  const uint8_t* rgb = ImportColorTable + 4 * (uint16_t(index) % kImportColors);
  DisplayColor display{rgb[2], 0, rgb[0], rgb[1]};
  ColorValue value;
  RgbkToCmyk(PackDisplayColor(display), &value, kBlackGeneration);
  SetAtomFlagByte(atom, uint8_t(kFillColor));
  SetAtomDisplayColor(atom, kColorDisplayByte, display);
  SetAtomColorValue(atom, kColorValueByte, value);
}

// The import scale: drawing units per VDC unit along y, so that widths are
// transformed lengths.
double ImportScale(const GdiDevice* d) { return std::fabs(d->transform.current.m22); }

void Reply(const void* bytes, uint16_t n) { WriteImportReply(bytes, n); }
void ReplyWords(std::initializer_list<int16_t> words) {
  uint8_t bytes[16];
  uint16_t n = 0;
  for (int16_t w : words) {
    bytes[n++] = uint8_t(w);
    bytes[n++] = uint8_t(uint16_t(w) >> 8);
  }
  Reply(bytes, n);
}
void ReplyReal(double v) { Reply(&v, sizeof v); }

// ---- Picture geometry ---------------------------------------------------------------
// The VDC-to-drawing transform from the VDC extent and the device viewport,
// fitted so that the extent's corners stay inside the viewport.
void ComputeImportTransform(GdiDevice* d) {
  if (!FitVdcToViewport(&d->transform, d->vdcExtent, d->deviceViewport)) PushImportError(kErrorViewport);
}

// The VDC extent back to its default and the largest square of the display
// surface, centred on its longer side, as the device viewport.
void DefaultImportViewport(GdiDevice* d) {
  d->vdcExtent[0] = d->vdcExtent[1] = 0;
  d->vdcExtent[2] = d->vdcExtent[3] = kMaxCoordinate;
  int w = d->surfaceWidth, h = d->surfaceHeight;
  int side = std::min(w, h);
  int x = d->surfaceLimits[0] + (w - side) / 2, y = d->surfaceLimits[1] + (h - side) / 2;
  d->xScale = d->yScale = 1.0;
  int16_t vp[4] = {int16_t(x), int16_t(y), cgicurves::Hold16(x + side - 1), cgicurves::Hold16(y + side - 1)};
  std::copy(vp, vp + 4, d->deviceViewport);
  std::copy(vp, vp + 4, d->savedViewport);
}

void ClipToVdcExtent(GdiDevice* d) {
  const int16_t* v = d->vdcExtent;
  d->clipRect[0] = std::min(v[0], v[2]);
  d->clipRect[1] = std::min(v[1], v[3]);
  d->clipRect[2] = std::max(v[0], v[2]);
  d->clipRect[3] = std::max(v[1], v[3]);
}

// The page rectangle the picture is fitted into, in drawing units: left,
// bottom, right, top.
struct PageBox {
  int32_t left, bottom, right, top;
};
PageBox PictureBox() {
  if (ImportChartTiling()) return {kPageCorner, kPageCorner, kPageCorner + kChartPictureSide, kPageCorner + kChartPictureSide};
  return {kPageCorner, kPageCorner, int32_t(CurrentPrintSettings.pageWidth) - kPageBias,
          int32_t(CurrentPrintSettings.pageHeight) - kPageBias};
}

// Places the picture on the page: the page (or the chart cell) narrowed to
// the VDC extent's aspect and centred; a picture from another program's
// clipboard data keeps its own size instead.
void PlacePicture(GdiDevice* d) {
  PageBox b = PictureBox();
  const int16_t* e = d->vdcExtent;
  int32_t w = std::abs(int32_t(e[2]) - e[0]), h = std::abs(int32_t(e[3]) - e[1]);
  if (g_interchange) {
    if (!g_drawingFormatOnClipboard) {
      w = int32_t(w * kInterchangeScale);
      h = int32_t(h * kInterchangeScale);
    }
    b = {kPageCorner, kPageCorner, w - kPageBias, h - kPageBias};
    int32_t pageHeight = CurrentPrintSettings.pageHeight;
    if (pageHeight > h) {
      b.bottom += (pageHeight - h) / 2;
      b.top += (pageHeight - h) / 2;
    }
  } else if (w > 0 && h > 0) {
    double W = double(b.right) - b.left, H = double(b.top) - b.bottom;
    double vdcAspect = double(w) / double(h);
    double viewAspect = H > 0 ? W / H : 0;
    if (viewAspect > vdcAspect) {
      int32_t in = int32_t((W - H * vdcAspect) / 2);
      b.left += in;
      b.right -= in;
    } else if (viewAspect < vdcAspect) {
      int32_t in = int32_t((H - W / vdcAspect) / 2);
      b.bottom += in;
      b.top -= in;
    }
  }
  d->deviceViewport[0] = cgicurves::Hold16(b.left);
  d->deviceViewport[1] = cgicurves::Hold16(b.bottom);
  d->deviceViewport[2] = cgicurves::Hold16(b.right);
  d->deviceViewport[3] = cgicurves::Hold16(b.top);
}

// ---- Element handlers ----------------------------------------------------------------
void SetVdcExtentElement(const uint8_t* packet) {
  GdiDevice* d = Device();
  if (!d || !PayloadHas(packet, 8)) return;
  for (int i = 0; i < 4; ++i) d->vdcExtent[i] = PayloadWord(PacketPayload(packet), i);
  ClipToVdcExtent(d);
}

void SetBackgroundElement(const uint8_t* packet) {
  if (!PayloadHas(packet, 3)) return;
  std::memcpy(ImportColorTable, PacketPayload(packet), 3);
  ImportColorTable[3] = 0;
}

void SetDeviceViewportElement(const uint8_t*) {
  if (GdiDevice* d = Device()) PlacePicture(d);
}

// Start index, then red, green and blue per entry; entries outside the
// table (below 0 or past 255) and a partial triple at the end are skipped.
void SetColorTableElement(const uint8_t* packet) {
  if (!PayloadHas(packet, 2)) return;
  const uint8_t* p = PacketPayload(packet);
  int start = PayloadWord(p, 0);
  int count = (PacketLength(packet) - 2) / 3;
  for (int i = 0; i < count; ++i) {
    int index = start + i;
    if (index < 0) continue;
    if (index >= kImportColors) break;
    std::memcpy(ImportColorTable + 4 * index, p + 2 + 3 * i, 3);
    ImportColorTable[4 * index + 3] = 0;
  }
}

void SetClipRectangleElement(const uint8_t* packet) {
  GdiDevice* d = Device();
  if (!d || !PayloadHas(packet, 8)) return;
  const uint8_t* p = PacketPayload(packet);
  d->clipRect[0] = std::min(PayloadWord(p, 0), PayloadWord(p, 2));
  d->clipRect[1] = std::min(PayloadWord(p, 1), PayloadWord(p, 3));
  d->clipRect[2] = std::max(PayloadWord(p, 0), PayloadWord(p, 2));
  d->clipRect[3] = std::max(PayloadWord(p, 1), PayloadWord(p, 3));
}

void SetClipIndicatorElement(const uint8_t* packet) {
  GdiDevice* d = Device();
  if (!d || !PayloadHas(packet, 2)) return;
  int16_t v = PayloadWord(PacketPayload(packet), 0);
  if (v >= 0 && v <= 2) d->clipIndicator = v;
}

void StoreAttribute(const uint8_t* packet) {
  if (GdiDevice* d = Device()) StoreAttributeElement(*d, packet);
}

// ---- Escapes -------------------------------------------------------------------------
// The receiver keeps the underline modes 0 to 8 only, the cap attributes of
// any type, no line end style, and a plain character height of 1.
void ModeEscape(GdiDevice* d, int16_t id, const EscapeData& e) {
  const ModeEscapeRules rules{true, false, false, 1.0};
  // Every other identifier (the inquiries, the EPS data, the regions) is
  // ignored and answers nothing.
  StoreModeEscape(*d, g_modes, id, e, rules);
}

// Identifier, count word, then the data the count announces.
void EscapeElement(const uint8_t* packet) {
  GdiDevice* d = Device();
  uint16_t length = PacketLength(packet);
  if (!d || length < 4) return;
  const uint8_t* p = PacketPayload(packet);
  uint32_t counted = uint16_t(PayloadWord(p, 1));
  ModeEscape(d, PayloadWord(p, 0), EscapeData{p + 4, std::min<uint32_t>(counted, length - 4u)});
}

// ---- Inquiries -----------------------------------------------------------------------
void InquireVdcExtentElement(const uint8_t*) {
  if (GdiDevice* d = Device()) ReplyWords({d->vdcExtent[0], d->vdcExtent[1], d->vdcExtent[2], d->vdcExtent[3]});
}
void InquireBackgroundElement(const uint8_t*) { Reply(ImportColorTable, 3); }
void InquireViewportElement(const uint8_t*) {
  if (GdiDevice* d = Device()) {
    const int16_t* v = d->deviceViewport;
    ReplyWords({v[0], v[3], v[1], v[2]});
  }
}
void InquireClipRectangleElement(const uint8_t*) {
  if (GdiDevice* d = Device()) ReplyWords({d->clipRect[0], d->clipRect[1], d->clipRect[2], d->clipRect[3]});
}
void InquireClipIndicatorElement(const uint8_t*) {
  if (GdiDevice* d = Device()) ReplyWords({d->clipIndicator});
}
void InquireDisplaySurfaceElement(const uint8_t*) {
  GdiDevice* d = Device();
  if (!d) return;
  const int16_t* s = d->surfaceLimits;
  ReplyWords({s[0], s[1], s[2], s[3], d->surfaceWidth, d->surfaceHeight});
}
void InquireColorCapabilitiesElement(const uint8_t*) { ReplyWords({0, 0, 0, 0, 0, 0}); }
void InquireDeviceClassElement(const uint8_t*) { ReplyWords({0}); }
void InquireDeviceSpecElement(const uint8_t*) {
  if (GdiDevice* d = Device()) Reply(d->deviceSpec, uint16_t(strnlen(d->deviceSpec, sizeof d->deviceSpec)));
}

// The colour of the index in the payload; an index outside the table
// answers entry 1.
void InquireColorEntryElement(const uint8_t* packet) {
  int16_t index = PayloadHas(packet, 2) ? PayloadWord(PacketPayload(packet), 0) : int16_t(1);
  if (index < 0 || index >= kImportColors) index = 1;
  Reply(ImportColorTable + 4 * index, 3);
}

// The attribute inquiries: the attribute's opcode plus 128, answered from
// the bundle entry the attribute's bundle index word selects.
void InquireAttributeElement(const uint8_t* packet) {
  GdiDevice* d = Device();
  if (!d) return;
  const GdiAttributeBlocks& a = d->attributes;
  const GdiLineBlock& lb = a.line;
  const GdiMarkerBlock& mb = a.marker;
  const GdiTextBlock& tb = a.text;
  const GdiFillBlock& fb = a.fill;
  const GdiEdgeBlock& eb = a.edge;
  switch (PacketOpcode(packet)) {
    case 1410: ReplyWords({lb.entries[Source(lb.sourceType)].type}); return;
    case 1411: ReplyWords({lb.entries[Source(lb.sourceWidth)].width}); return;
    case 1412: ReplyWords({lb.entries[Source(lb.sourceColor)].color}); return;
    case 1414: ReplyWords({mb.entries[Source(mb.sourceType)].type}); return;
    case 1415: ReplyWords({mb.entries[Source(mb.sourceSize)].width}); return;
    case 1416: ReplyWords({mb.entries[Source(mb.sourceColor)].color}); return;
    case 1418: ReplyWords({tb.entries[Source(tb.sourceFont)].font}); return;
    case 1419: ReplyWords({tb.entries[Source(tb.sourcePrecision)].precision}); return;
    case 1420: ReplyReal(tb.entries[Source(tb.sourceExpansion)].expansion); return;
    case 1421: ReplyReal(tb.entries[Source(tb.sourceSpacing)].spacing); return;
    case 1422: ReplyWords({tb.entries[Source(tb.sourceColor)].color}); return;
    case 1423: ReplyWords({cgicurves::RoundToCoord(tb.height)}); return;
    case 1424: {
      const double* o = tb.orientation;
      using cgicurves::RoundToCoord;
      ReplyWords({RoundToCoord(o[0]), RoundToCoord(o[1]), RoundToCoord(o[2]), RoundToCoord(o[3])});
      return;
    }
    case 1425: ReplyWords({tb.path}); return;
    case 1426: {
      uint8_t record[20];
      for (int i = 0; i < 2; ++i) {
        int16_t w = i == 0 ? tb.alignHorizontal : tb.alignVertical;
        record[2 * i] = uint8_t(w);
        record[2 * i + 1] = uint8_t(uint16_t(w) >> 8);
      }
      std::memcpy(record + 4, &tb.alignContinuous[0], 8);
      std::memcpy(record + 12, &tb.alignContinuous[1], 8);
      Reply(record, sizeof record);
      return;
    }
    case 1430: ReplyWords({fb.entries[Source(fb.sourceStyle)].style}); return;
    case 1431: ReplyWords({fb.entries[Source(fb.sourceColor)].color}); return;
    case 1432: ReplyWords({fb.entries[Source(fb.sourceHatch)].hatch}); return;
    case 1433: ReplyWords({fb.entries[Source(fb.sourcePattern)].pattern}); return;
    case 1435: ReplyWords({eb.entries[Source(eb.sourceType)].type}); return;
    case 1436: ReplyWords({eb.entries[Source(eb.sourceWidth)].width}); return;
    case 1437: ReplyWords({eb.entries[Source(eb.sourceColor)].color}); return;
    case 1438: ReplyWords({eb.visibility}); return;
    case 1439: ReplyWords({fb.referenceX, fb.referenceY}); return;
  }
  // The other opcodes of the range have no attribute and answer nothing.
}

}  // namespace

// ---- Resolution ----------------------------------------------------------------------
void SetImportColorAtom(uint16_t* atom, int16_t index) { SetColorAtomFromIndex(atom, index); }

void SetImportFill() {
  GdiDevice* d = Device();
  if (!d) return;
  const GdiFillBlock& b = d->attributes.fill;
  int16_t style = b.entries[Source(b.sourceStyle)].style;
  int16_t color = b.entries[Source(b.sourceColor)].color;
  AttributeState& a = CurrentAttributes;
  if (style == kInteriorHollow || style == kInteriorEmpty) {
    a.fillKind = kFillNone;
    SetAtomFlagByte(a.startColour, uint8_t(kFillNone));
    return;
  }
  if (style == kInteriorInterpolated) {
    const int16_t* w = d->attributes.interpolated.words;
    int32_t dx = int32_t(w[2]) - w[0], dy = int32_t(w[3]) - w[1];
    double degrees = dx == 0 && dy == 0 ? 0.0 : std::atan2(double(dy), double(dx)) * kDegreesPerRadian;
    a.fillKind = kFillLinear;
    SetColorAtomFromIndex(a.startColour, w[4]);
    SetColorAtomFromIndex(a.endColour, w[5]);
    SetAtomWord(a.gradient, kGradColorCount, 2);
    SetAtomWord(a.gradient, kGradSteps, 0);
    SetAtomWord(a.gradient, kGradStartBlend, 1);
    SetAtomWord(a.gradient, kGradEndBlend, 10);
    SetAtomWord(a.gradient, kGradAngle, uint16_t(RoundToShort(10 * degrees)));
    return;
  }
  // Solid, pattern, hatch and any other style: the plain fill colour.
  a.fillKind = kFillColor;
  SetColorAtomFromIndex(a.startColour, color);
}

namespace {
ImportBundleEntry BundleEntry(const GdiLineEntry& e) { return {e.type, e.width, e.color}; }
}  // namespace

void ResolveImportLine() {
  GdiDevice* d = Device();
  if (!d) return;
  const GdiLineBlock& b = d->attributes.line;
  ImportBundleEntry bundles[kBundleEntries];
  for (int i = 0; i < kBundleEntries; ++i) bundles[i] = BundleEntry(b.entries[i]);
  // The second cap record gives the line's cap.
  ImportLineBlock block{bundles,           kBundleEntries, int16_t(Source(b.sourceType)), int16_t(Source(b.sourceWidth)),
                        int16_t(Source(b.sourceColor)), b.endCap.type, b.join,          b.startEnd.type,
                        b.endEnd.type};
  ImportAttributeState state{ImportScale(d), ImportColorTable, kImportColors};
  ApplyImportLineBundle(&block, &state);
}

void ResolveImportEdge() {
  GdiDevice* d = Device();
  if (!d) return;
  const GdiEdgeBlock& b = d->attributes.edge;
  ImportBundleEntry bundles[kBundleEntries];
  for (int i = 0; i < kBundleEntries; ++i) bundles[i] = BundleEntry(b.entries[i]);
  ImportEdgeBlock block{bundles,
                        kBundleEntries,
                        b.visibility,
                        b.join,
                        int16_t(Source(b.sourceType)),
                        int16_t(Source(b.sourceWidth)),
                        int16_t(Source(b.sourceColor))};
  ImportAttributeState state{ImportScale(d), ImportColorTable, kImportColors};
  ApplyImportEdgeBundle(&block, &state);
}

// Markers: a filled shape in the marker colour without an edge, or a solid
// line one unit wide in the marker colour without ends.
void ApplyImportMarkerAttributes(bool filled, int16_t color) {
  AttributeState& a = CurrentAttributes;
  ImportBundleEntry entry{1, 1, int16_t(uint16_t(color) % kImportColors)};
  ImportAttributeState state{1.0, ImportColorTable, kImportColors};
  if (filled) {
    a.fillKind = kFillColor;
    SetColorAtomFromIndex(a.startColour, color);
    ImportEdgeBlock edge{&entry, 1, 0, 0, 0, 0, 0};
    ApplyImportEdgeBundle(&edge, &state);
    return;
  }
  ImportLineBlock line{&entry, 1, 0, 0, 0, 0, 0, 0, 0};
  ApplyImportLineBundle(&line, &state);
}

// ---- Picture control -----------------------------------------------------------------
void ResetImportAttributes(const uint8_t*) {
  GdiDevice* d = Device();
  if (!d) return;
  d->attributes = d->defaults;
  d->auxColorIndex = 0;
  d->clipIndicator = 1;
  ClipToVdcExtent(d);
}

void BeginImportPicture(const uint8_t*) {
  GdiDevice* d = Device();
  if (!d) return;
  DefaultImportViewport(d);
  ComputeImportTransform(d);
  ResetImportAttributes(nullptr);
}

void BeginImportPictureBody(const uint8_t*) {
  if (GdiDevice* d = Device()) ComputeImportTransform(d);
}

void SetImportInterchange(bool interchange, bool drawingFormatOnClipboard) {
  g_interchange = interchange;
  g_drawingFormatOnClipboard = drawingFormatOnClipboard;
}

const ImportEscapeModes& CurrentImportEscapeModes() { return g_modes; }

ElementHandler ImportAttributeHandler(uint16_t opcode) {
  switch (opcode) {
    case OP_VDCEXTENT: return SetVdcExtentElement;
    case OP_BACKGCOLR: return SetBackgroundElement;
    case OP_DEVICEVIEWPORT: return SetDeviceViewportElement;
    case OP_INQVDCEXTENT: return InquireVdcExtentElement;
    case OP_INQBACKGCOLR: return InquireBackgroundElement;
    case OP_INQDEVICEVIEWPORT: return InquireViewportElement;
    case OP_CLIPRECT: return SetClipRectangleElement;
    case OP_CLIPIND: return SetClipIndicatorElement;
    case 776: return ResetImportAttributes;
    case 901: return InquireClipRectangleElement;
    case 902: return InquireClipIndicatorElement;
    case OP_COLRTABLE: return SetColorTableElement;
    case OP_PATTABLE: return nullptr;
    case OP_ESCAPE: return EscapeElement;
    case OP_INQDISPSURF: return InquireDisplaySurfaceElement;
    case OP_INQCOLRCAPS: return InquireColorCapabilitiesElement;
    case OP_INQDEVICECLASS: return InquireDeviceClassElement;
    case OP_INQDEVICESPEC: return InquireDeviceSpecElement;
    case 1442: return InquireColorEntryElement;
  }
  if ((opcode >= OP_LINETYPE && opcode <= OP_PATSIZE) || opcode == OP_INTERPINTDEF) return StoreAttribute;
  if (opcode >= 1410 && opcode <= 1439) return InquireAttributeElement;
  return nullptr;
}
