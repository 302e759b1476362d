// The built-in device's attribute elements: the blocks with their bundle
// tables and aspect source flags, the device-state elements (background,
// auxiliary colour, transparency, colour and pattern tables, drawing mode),
// and the resolution of line, edge and fill attributes into the current
// frame before a primitive draws.
#include "cgi/attributestore.h"
#include "cgi/gdihandlers.h"

#include <cgipacket.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace cgi {

namespace {

constexpr int kColorEntries = 256;


GdiEndRecord PlainEnd() { return {0, 1.0, 1.0}; }

// Never yields 0, because a flag of 0 means the individual entry and RewriteFlags would then turn
// bundled aspects into individual ones.
int16_t BundleOrFirst(int16_t v) { return v >= 1 && v <= kBundleLast ? v : int16_t(1); }
int16_t ColorModulo(int16_t v) { return int16_t(uint16_t(v) % kColorEntries); }

// The entry an aspect source flag word selects (0 individual).
int16_t Source(int16_t flag) { return flag >= 0 && flag <= kBundleLast ? flag : int16_t(0); }

// Rewrites the non-zero flags of a block to its new bundle index.
void RewriteFlags(std::initializer_list<int16_t*> flags, int16_t index) {
  // Individual aspects stay individual when the bundle changes: flags 0, 2, 2 with index 4 become
  // 0, 4, 4.
  for (int16_t* f : flags)
    if (*f) *f = index;
}

// The aspect source flag of standard number 0 to 17 and its block's index.
int16_t* FlagOf(GdiAttributeBlocks& b, int16_t number, int16_t* bundle) {
  int16_t* flags[18] = {&b.line.sourceType,    &b.line.sourceWidth,      &b.line.sourceColor,
                        &b.marker.sourceType,  &b.marker.sourceSize,     &b.marker.sourceColor,
                        &b.text.sourceFont,    &b.text.sourcePrecision,  &b.text.sourceExpansion,
                        &b.text.sourceSpacing, &b.text.sourceColor,      &b.fill.sourceStyle,
                        &b.fill.sourceColor,   &b.fill.sourceHatch,      &b.fill.sourcePattern,
                        &b.edge.sourceType,    &b.edge.sourceWidth,      &b.edge.sourceColor};
  if (number < 0 || number > 17) return nullptr;
  const int16_t indices[5] = {b.line.bundleIndex, b.marker.bundleIndex, b.text.bundleIndex, b.fill.bundleIndex,
                              b.edge.bundleIndex};
  // Runs parallel to the flags array above, so a change to one needs the same change to the other.
  // Number 12 selects fill.sourceColor and block 3, and *bundle becomes the fill bundle index. For
  // a number out of range *bundle is left as it was.
  static constexpr int kBlockOf[18] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4};
  *bundle = indices[kBlockOf[number]];
  return flags[number];
}

// The sign of yScale is dropped and the result rounded: width 3 with yScale -0.5 gives 2. A thin
// line can come out as 0, as width 1 does with yScale 0.4.
int16_t ScaledWidth(GdiDevice* d, int16_t width) { return int16_t(std::lround(std::fabs(width * d->yScale))); }

void CopyColors(GdiDrawState* s, const uint8_t* triples, uint16_t start, uint16_t n) {
  // Room for a full table only. The caller must keep n and start + n within kColorEntries, as
  // SetColorTable does, or the copies here and below run past their arrays.
  uint8_t translated[3 * kColorEntries];
  std::memcpy(translated, triples, 3u * n);
  for (uint16_t i = 0; i < n; ++i) TranslateColor(s->colorTranslation, translated + 3 * i);
  // The colour list of the palette reduction takes every colour that came.
  uint16_t room = uint16_t(kColorEntries - std::min<uint16_t>(s->colorListCount, kColorEntries));
  // Colours are appended to the list in order of arrival, whatever their index, until it is full.
  // With 250 listed and 10 arriving, 6 are added; all 10 still go into the tables below.
  uint16_t listed = std::min(n, room);
  if (s->colorList && listed) {
    std::memcpy(s->colorList + 3 * s->colorListCount, translated, 3u * listed);
    s->colorListCount = uint16_t(s->colorListCount + listed);
  }
  for (uint16_t i = 0; i < n; ++i) {
    // With drawnMark 16, start 10 and n 10, entries 10 to 15 of drawnTable stay as they are and 16
    // to 19 are written, while colorTable takes all ten.
    uint16_t index = uint16_t(start + i);
    // Entries below the drawing table's mark keep their first definition.
    if (index >= s->drawnMark) std::memcpy(s->drawnTable + 3 * index, translated + 3 * i, 3);
    std::memcpy(s->colorTable + 3 * index, translated + 3 * i, 3);
  }
  uint16_t end = uint16_t(start + n);
  // The marks rise only after the loop. Raised earlier, drawnMark would keep this call's own new
  // entries out of drawnTable.
  s->drawnMark = std::max(s->drawnMark, end);
  s->paletteMark = std::max(s->paletteMark, end);
}

bool PayloadHas(const uint8_t* packet, uint16_t bytes) { return packet && PacketLength(packet) >= bytes; }

}  // namespace

// Makes the defaults current. Bundle indices and source flags that arrive while kStateDefaults is
// set go into the defaults, and take effect through this copy.
void ResetAttributeBlocks() {
  if (GdiDevice* d = TheDevice()) d->attributes = d->defaults;
}

void ResetAttributeFrame(GdiAttributeFrame& f) {
  f.outlineType = 1;
  f.outlineWidth = 1;
  f.outlineColor = 1;
  f.join = 1;
  f.startCap = f.endCap = f.startEnd = f.endEnd = PlainEnd();
  // This is the transparent mode. Only the record changes here, and SetTransparency makes no GDI
  // call when the mode already matches, so the DC has to be in transparent mode as well.
  f.backgroundMode = 1;
  f.auxColor = 0;
  f.fillColor = 1;
  f.dcTextColor = f.dcBackColor = -1;
  f.wantedTextColor = f.wantedBackColor = 0;
  f.interiorStyle = 0;
  f.hatchIndex = f.patternIndex = 0;
  f.fillReference[0] = f.fillReference[1] = 0;
  f.edgeVisible = 0;
  f.interpolated = {};
  f.dcTextExtra = kNoTextExtra;
  f.dcTextAlign = -1;
}

// A clip level of 0 or below uses the first frame. The frames must exist, and the reference
// belongs to the level at the time of the call, so fetch it again after the level changes.
GdiAttributeFrame& CurrentFrame() {
  GdiDrawState* s = TheDrawState();
  return s->frames[s->clipLevel > 0 ? s->clipLevel : 0];
}

// ---- Colours ---------------------------------------------------------------------------
void TranslateColor(int16_t translation, uint8_t rgb[3]) {
  // The weights add up to 10, so white stays 255. For example, (100, 200, 50) gives (300 + 1200 +
  // 50) / 10 = 155.
  auto gray = [&] { return uint8_t((3 * rgb[0] + 6 * rgb[1] + rgb[2]) / 10); };
  // All three pairs are compared, since two small steps can add up: (100, 108, 115) fails because
  // red and blue differ by 15.
  auto grayish = [&] {
    return std::abs(rgb[0] - rgb[1]) <= 10 && std::abs(rgb[1] - rgb[2]) <= 10 && std::abs(rgb[0] - rgb[2]) <= 10;
  };
  switch (translation) {
    case 1:
      for (int i = 0; i < 3; ++i) rgb[i] = uint8_t(255 - rgb[i]);
      break;
    case 2:
      if (grayish())
        for (int i = 0; i < 3; ++i) rgb[i] = uint8_t(255 - rgb[i]);
      break;
    case 3:
    case 4: {
      // The grey is worked out before any component is written, because the lambda reads rgb by
      // reference. Translation 4 then turns 155 into 100.
      uint8_t g = gray();
      if (translation == 4) g = uint8_t(255 - g);
      rgb[0] = rgb[1] = rgb[2] = g;
      break;
    }
  }
}

// Looks up drawnTable, not colorTable, so a redefined entry that was held back there keeps its
// first colour. The index wraps as unsigned, so -1 reads entry 255, and without a table the result
// is black.
COLORREF ColorIndexToRgb(int16_t index) {
  GdiDrawState* s = TheDrawState();
  if (!s || !s->drawnTable) return PALETTERGB(0, 0, 0);
  const uint8_t* e = s->drawnTable + 3 * (uint16_t(index) % kColorEntries);
  return PALETTERGB(e[0], e[1], e[2]);
}

int DrawingModeRop2(int16_t mode) {
  static constexpr int kRop2[16] = {R2_BLACK,      R2_MASKPEN,    R2_MASKPENNOT,  R2_COPYPEN,
                                    R2_MERGENOTPEN, R2_NOP,       R2_XORPEN,      R2_MERGEPEN,
                                    R2_NOTMERGEPEN, R2_NOTXORPEN, R2_NOT,         R2_MERGEPENNOT,
                                    R2_NOTCOPYPEN, R2_MASKNOTPEN, R2_NOTMASKPEN,  R2_WHITE};
  // 0 is not one of the R2 codes, which start at 1.
  return mode >= 0 && mode <= 15 ? kRop2[mode] : 0;
}

// ---- Attribute elements -------------------------------------------------------------
void SetAttribute(const uint8_t* packet) {
  if (GdiDevice* d = TheDevice()) StoreAttributeElement(*d, packet);
}

void SetBundleIndex(const uint8_t* packet) {
  GdiDevice* d = TheDevice();
  if (!d || !PayloadHas(packet, 2)) return;
  // While the defaults are being set, the element changes them alone; the current attributes
  // follow at the next ResetAttributeBlocks.
  GdiAttributeBlocks& b = (d->frame.state & kStateDefaults) ? d->defaults : d->attributes;
  int16_t index = BundleOrFirst(PayloadWord(PacketPayload(packet), 0));
  switch (PacketOpcode(packet)) {
    case OP_LINEIND:
      b.line.bundleIndex = index;
      RewriteFlags({&b.line.sourceType, &b.line.sourceWidth, &b.line.sourceColor}, index);
      break;
    case OP_MARKERIND:
      b.marker.bundleIndex = index;
      RewriteFlags({&b.marker.sourceType, &b.marker.sourceSize, &b.marker.sourceColor}, index);
      break;
    case OP_TEXTIND:
      b.text.bundleIndex = index;
      RewriteFlags({&b.text.sourceFont, &b.text.sourcePrecision, &b.text.sourceExpansion, &b.text.sourceSpacing,
                    &b.text.sourceColor},
                   index);
      break;
    case OP_FILLIND:
      b.fill.bundleIndex = index;
      RewriteFlags({&b.fill.sourceStyle, &b.fill.sourceColor, &b.fill.sourceHatch, &b.fill.sourcePattern}, index);
      break;
    case OP_EDGEIND:
      b.edge.bundleIndex = index;
      RewriteFlags({&b.edge.sourceType, &b.edge.sourceWidth, &b.edge.sourceColor}, index);
      break;
  }
}

void SetAspectSourceFlags(const uint8_t* packet) {
  GdiDevice* d = TheDevice();
  if (!d || !packet) return;
  GdiAttributeBlocks& b = (d->frame.state & kStateDefaults) ? d->defaults : d->attributes;
  const uint8_t* p = PacketPayload(packet);
  int pairs = PacketLength(packet) / 4;
  for (int i = 0; i < pairs; ++i) {
    int16_t bundle = 0;
    int16_t* flag = FlagOf(b, PayloadWord(p, 2 * i), &bundle);
    // Any non-zero value stores the block's current bundle index, not the value itself. The pair
    // (12, 1) with fill bundle index 3 puts 3 into fill.sourceColor. A later SetBundleIndex moves
    // it along with the block.
    if (flag) *flag = PayloadWord(p, 2 * i + 1) == 0 ? int16_t(0) : bundle;
  }
}

// ---- Device-state elements -----------------------------------------------------------
void SetBackgroundColor(const uint8_t* packet) {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  if (!d || !s || !s->drawnTable || !PayloadHas(packet, 3)) return;
  uint8_t rgb[3];
  std::memcpy(rgb, PacketPayload(packet), 3);
  TranslateColor(s->colorTranslation, rgb);
  // The background is entry 0 of both tables. It is written directly, without CopyColors, so
  // drawnMark neither holds it back nor rises.
  std::memcpy(s->drawnTable, rgb, 3);
  std::memcpy(s->colorTable, rgb, 3);
  d->backgroundSet = 1;
}

void SetAuxiliaryColor(const uint8_t* packet) {
  GdiDevice* d = TheDevice();
  if (!d || !TheDrawState()->frames || !PayloadHas(packet, 2)) return;
  int16_t index = ColorModulo(PayloadWord(PacketPayload(packet), 0));
  CurrentFrame().auxColor = index;
  d->auxColorIndex = index;
}

void SetTransparency(const uint8_t* packet) {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  if (!d || !s->frames || !PayloadHas(packet, 2)) return;
  // Any value but 1 (transparent) is opaque, and is kept as 0 so that
  // every test of the mode sees the same.
  int16_t mode = PayloadWord(PacketPayload(packet), 0) == 1 ? 1 : 0;
  GdiAttributeFrame& f = CurrentFrame();
  // Avoids a needless GDI call, and relies on the frame's mode agreeing with the DC.
  if (mode == f.backgroundMode) return;
  if (s->outputDc) SetBkMode(s->outputDc, mode == 1 ? TRANSPARENT : OPAQUE);
  f.backgroundMode = mode;
  d->backgroundMode = mode;
}

void SetColorTable(const uint8_t* packet) {
  GdiDrawState* s = TheDrawState();
  if (!s || !s->drawnTable || !s->colorTable || !PayloadHas(packet, 2)) return;
  const uint8_t* p = PacketPayload(packet);
  uint16_t start = uint16_t(PayloadWord(p, 0));
  // Negative indices are rejected here too, since -1 reads as 65535.
  if (start >= kColorEntries) return;
  // Counts whole triples and stops at the table's end. A payload of 32 bytes holds 10 triples, but
  // from start 250 only 6 are taken. CopyColors depends on this limit.
  uint16_t n = std::min<uint16_t>(uint16_t((PacketLength(packet) - 2) / 3), uint16_t(kColorEntries - start));
  s->colorTableChanged = 1;
  CopyColors(s, p + 2, start, n);
}

// Index, width, height, colour precision, then the rows as they come (one
// bit per cell rows padded to bytes; more bits per cell rows padded to
// bytes too). Cells held behind an address instead of in the packet
// (a negative precision) are not taken: a packet from outside the process
// could name any address.
void SetPatternTable(const uint8_t* packet) {
  GdiDrawState* s = TheDrawState();
  if (!s || !PayloadHas(packet, 8)) return;
  const uint8_t* p = PacketPayload(packet);
  int16_t index = PayloadWord(p, 0), width = PayloadWord(p, 1), height = PayloadWord(p, 2), precision = PayloadWord(p, 3);
  if (width <= 0 || height <= 0 || precision < 0 || precision > 32) return;
  // Rounds the row up to whole bytes, with precision 0 counted as one bit per cell. Ten cells of 1
  // bit take 2 bytes; five cells of 24 bits take 15.
  uint32_t inRow = (uint32_t(width) * uint32_t(precision ? precision : 1) + 7) / 8;
  uint32_t stride = PatternStride(width, precision);
  uint32_t have = PacketLength(packet) - 8u;
  // Tested before the rows are allocated and copied, so the copy cannot read past the payload.
  if (uint64_t(inRow) * uint32_t(height) > have) return;
  std::vector<uint8_t> rows(size_t(stride) * uint32_t(height), 0);
  // Rows lie inRow bytes apart in the packet but stride bytes apart in the stored copy; what
  // padding there is stays 0.
  for (int r = 0; r < height; ++r) std::memcpy(rows.data() + size_t(r) * stride, p + 8 + size_t(r) * inRow, inRow);
  GdiPatternEntry header{2, index, width, height, precision, HGLOBAL(), HGLOBAL()};
  if (!StorePattern(header, rows.data(), uint32_t(rows.size()))) {
    _PUSH_ER(CGI_ERR_MEMORY);
    return;
  }
  // A cached brush for this index was made from the old cells, so it is dropped, or the next fill
  // could still use it.
  if (s->brushCache.kind == kInteriorPattern && s->brushCache.index == index) s->brushCache.kind = -1;
}

void SetDrawingMode(const uint8_t* packet) {
  GdiDrawState* s = TheDrawState();
  if (!s || !PayloadHas(packet, 2)) return;
  int16_t mode = PayloadWord(PacketPayload(packet), 0);
  if (mode == s->drawingMode) return;
  if (s->outputDc) SetROP2(s->outputDc, DrawingModeRop2(mode));
  s->drawingMode = mode;
}

// ---- Resolution ---------------------------------------------------------------------
void ResolveLineAttributes() {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  if (!d || !s || !s->frames) return;
  // Each aspect picks its own entry, so a line can take its colour from entry 0, the individual
  // one, and its width from bundle 3.
  const GdiLineBlock& b = d->attributes.line;
  GdiAttributeFrame& f = CurrentFrame();
  f.outlineColor = b.entries[Source(b.sourceColor)].color;
  f.outlineWidth = ScaledWidth(d, b.entries[Source(b.sourceWidth)].width);
  f.outlineType = b.entries[Source(b.sourceType)].type;
  f.startEnd = b.startEnd;
  f.endEnd = b.endEnd;
  auto cap = [](const GdiEndRecord& end, const GdiEndRecord& blockCap) {
    // An end decoration of type 1 to 7 overrides the block's cap: types 3 and 6 give cap 3, the
    // others cap 0. With any other type the block's own cap applies.
    if (end.type >= 1 && end.type <= 7) return GdiEndRecord{int16_t(end.type == 3 || end.type == 6 ? 3 : 0), 1.0, 1.0};
    return blockCap;
  };
  f.startCap = cap(b.startEnd, b.startCap);
  f.endCap = cap(b.endEnd, b.endCap);
  f.join = b.join;
}

void ResolveEdgeAttributes() {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  if (!d || !s || !s->frames) return;
  const GdiEdgeBlock& b = d->attributes.edge;
  GdiAttributeFrame& f = CurrentFrame();
  f.edgeVisible = b.visibility;
  // The outline fields keep whatever the last line or edge left in them, so they mean nothing for
  // a polygon unless edgeVisible is set.
  if (!f.edgeVisible) return;
  f.outlineColor = b.entries[Source(b.sourceColor)].color;
  f.outlineType = b.entries[Source(b.sourceType)].type;
  f.outlineWidth = ScaledWidth(d, b.entries[Source(b.sourceWidth)].width);
  f.join = b.join;
}

void ResolveFillAttributes() {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  if (!d || !s || !s->frames) return;
  const GdiFillBlock& b = d->attributes.fill;
  GdiAttributeFrame& f = CurrentFrame();
  f.interiorStyle = b.entries[Source(b.sourceStyle)].style;
  f.fillColor = b.entries[Source(b.sourceColor)].color;
  f.fillReference[0] = b.referenceX;
  f.fillReference[1] = b.referenceY;
  // The hatch and pattern indices are refreshed only for their own style; under other styles the
  // frame holds old values.
  if (f.interiorStyle == kInteriorHatch) f.hatchIndex = b.entries[Source(b.sourceHatch)].hatch;
  if (f.interiorStyle == kInteriorPattern) f.patternIndex = b.entries[Source(b.sourcePattern)].pattern;
  if (f.interiorStyle != kInteriorInterpolated) return;
  const GdiInterpolatedInterior& in = d->attributes.interpolated;
  if (std::memcmp(&in, &f.interpolated, sizeof in) != 0) f.interpolated = in;
  // Without the gradient comments an interpolated interior is a solid
  // fill in its start colour (its end colour when the start is 0).
  if (s->setup && s->setup->gradientComment) return;
  // Only the frame is changed. The block keeps the interpolated style, so the next call decides
  // afresh from the setup it finds.
  f.interiorStyle = kInteriorSolid;
  f.fillColor = in.words[4] != 0 ? in.words[4] : in.words[5];
}

}  // namespace cgi
