// The built-in device's graphical primitives: the element handlers turn
// the packet's VDC points into device points, resolve the attributes into
// the current frame and draw through the device's procedures (polyline,
// polygon, rectangle), which select the pens and brushes and call GDI.
//
// Every handler checks the payload's length before it reads: a count that
// promises more points than the packet holds draws nothing.
#include "cgi/gdiemulation.h"
#include "cgi/gdigradient.h"
#include "cgi/devicetext.h"
#include "cgi/gdihandlers.h"
#include "cgi/gdipicture.h"
#include "cgi/utility.h"

#include <cgicurves.h>
#include <cgipacket.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace cgi {

namespace {

constexpr int kPointBytes = 4;
constexpr int kSetVertexBytes = 6;
constexpr int16_t kGdpPolyBezier = -1;
constexpr int16_t kGdpSharpPolyBezier = -2;
constexpr int16_t kGdpPolySpline = -3;
constexpr int16_t kGdpRoundRectangle = -4;
constexpr int16_t kGdpBeginCellArray = -5;
constexpr int16_t kGdpEndCellArray = -6;
constexpr int16_t kLargestCurveKind = 5;


bool Ready() {
  GdiDrawState* s = TheDrawState();
  return TheDevice() && s && s->frames && s->outputDc;
}

bool InFigureOrRegion() { return (TheDevice()->frame.state & (kStateFigureOpen | kStateRegion)) != 0; }

// n points read from the payload at the byte offset, turned into device
// points; empty when the payload is shorter.
std::vector<CgiPoint16> DevicePoints(const uint8_t* packet, uint32_t offset, uint32_t n) {
  if (uint32_t(PacketLength(packet)) < offset + n * kPointBytes) return {};
  const uint8_t* p = PacketPayload(packet) + offset;
  std::vector<CgiPoint16> points(n);
  for (uint32_t i = 0; i < n; ++i) points[i] = {PayloadWord(p, 2 * i), PayloadWord(p, 2 * i + 1)};
  if (n) VdcToDevice(&TheDevice()->transform, int16_t(n), points.data());
  return points;
}

// The n VDC points behind a GDP's identifier and count.
std::vector<CgiPoint16> GdpPoints(const uint8_t* payload, int16_t n) {
  std::vector<CgiPoint16> points(size_t(n > 0 ? n : 0));
  for (int i = 0; i < n; ++i) points[size_t(i)] = {PayloadWord(payload + 4, 2 * i), PayloadWord(payload + 4, 2 * i + 1)};
  return points;
}

std::vector<CgiPoint16> AllPayloadPoints(const uint8_t* packet) {
  uint32_t n = std::min<uint32_t>(PacketLength(packet) / kPointBytes, 0x7FFF);
  return DevicePoints(packet, 0, n);
}

// The effective style of a fill for the choice of its edge pen: a hatch
// that no GDI hatch brush draws over a transparent background is hollow.
int16_t EffectiveStyle(const GdiAttributeFrame& f) {
  if (f.interiorStyle == kInteriorHatch && !GdiDrawsHatch(f.hatchIndex) && f.backgroundMode == 1)
    return kInteriorHollow;
  return f.interiorStyle;
}

bool Fills(int16_t style) { return (style >= kInteriorHollow && style <= kInteriorHatch) || style == kInteriorInterpolated; }

bool PolylineOut(HDC dc, const CgiPoint16* points, int n) {
  std::vector<POINT> p(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) p[size_t(i)] = {points[i].x, points[i].y};
  ClipScope clip;
  return Polyline(dc, p.data(), n);
}

// Restores the line-emulation word when a polygon is done.
class EmulationWord {
 public:
  explicit EmulationWord(GdiDrawState* s) : s_(s), saved_(s->lineEmulation) {
    if (!saved_) s_->lineEmulation = 2;
  }
  ~EmulationWord() { s_->lineEmulation = saved_; }
  EmulationWord(const EmulationWord&) = delete;
  EmulationWord& operator=(const EmulationWord&) = delete;

 private:
  GdiDrawState* s_;
  int16_t saved_;
};

// The subpaths of the polygon being drawn: the polygon-set counts when
// they add up to the points, else the whole list as one ring.
std::vector<int> Subpaths(GdiDrawState* s, int n) {
  std::vector<int> counts;
  if (s->polygonSetCount == 0 || s->polygonSetCount > s->polygonSetCapacity) return {n};
  int total = 0;
  for (uint16_t i = 0; i < s->polygonSetCount; ++i) {
    counts.push_back(s->polygonSetCounts[i]);
    total += s->polygonSetCounts[i];
  }
  return total == n ? counts : std::vector<int>{n};
}

// The fill itself, with the DC's pen and brush as selected.
void FillOut(HDC dc, std::vector<CgiPoint16>& ring, const std::vector<int>& counts, bool hollowed) {
  bool ok = true;
  ClipScope clip;
  if (hollowed) {
    int at = 0;
    for (int c : counts) {
      if (c >= 2) ok = PolylineOut(dc, ring.data() + at, c) && ok;
      at += c;
    }
  } else if (counts.size() > 1) {
    // A list that ends on its very first point has that point and the last
    // subpath's first point moved one unit right and down.
    CgiPoint16 first = ring.front();
    if (ring.back().x == first.x && ring.back().y == first.y) {
      CgiPoint16 moved{int16_t(first.x + 1), int16_t(first.y + 1)};
      ring.back() = moved;
      ring[ring.size() - size_t(counts.back())] = moved;
    }
    std::vector<POINT> p(ring.size());
    for (size_t i = 0; i < ring.size(); ++i) p[i] = {ring[i].x, ring[i].y};
    ok = PolyPolygon(dc, p.data(), counts.data(), int(counts.size()));
  } else {
    std::vector<POINT> p(ring.size());
    for (size_t i = 0; i < ring.size(); ++i) p[i] = {ring[i].x, ring[i].y};
    ok = Polygon(dc, p.data(), int(p.size()));
  }
  if (!ok) _PUSH_ER(CGI_ERR_GDI);
}

void DrawEdges(GdiDrawState* s, std::vector<CgiPoint16>& ring, const std::vector<int>& counts) {
  uint16_t savedCount = s->polygonSetCount;
  s->polygonSetCount = 0;
  int at = 0;
  for (int c : counts) {
    DrawStyledPolyline(int16_t(c), ring.data() + at);
    at += c;
  }
  s->polygonSetCount = savedCount;
}

bool EnsureSetCapacity(GdiDrawState* s, size_t n) {
  if (n <= s->polygonSetCapacity) return true;
  if (n > 0x7FFF) return false;
  GlobalUnlock(s->polygonSetHandle);
  HGLOBAL grown = GlobalReAlloc(s->polygonSetHandle, DWORD(n * sizeof(uint16_t)), GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (grown) s->polygonSetHandle = grown;
  s->polygonSetCounts = static_cast<uint16_t*>(GlobalLock(s->polygonSetHandle));
  if (!grown || !s->polygonSetCounts) return false;
  s->polygonSetCapacity = uint16_t(n);
  return true;
}

// Draws an ellipse or a round rectangle box the way the circle does: the
// fill with its edge pen, then the edge when the fill did not draw it.
template <typename Shape>
void DrawBoxShape(int left, int top, int right, int bottom, Shape shape) {
  GdiDrawState* s = TheDrawState();
  GdiAttributeFrame& f = CurrentFrame();
  HDC dc = s->outputDc;
  bool edgeDrawn = false;
  if (FrameHasGradient()) {
    const CgiPoint16 box[2] = {{int16_t(left), int16_t(top)}, {int16_t(right), int16_t(bottom)}};
    DrawGradientShape(box, 2, [&](HDC on) {
      ClipScope clip;
      return shape(on) != FALSE;
    });
  } else if (f.interiorStyle != kInteriorEmpty) {
    SelectFillBrush();
    edgeDrawn = SelectEdgePen(EffectiveStyle(f));
    SetHatchBackground();
    ClipScope clip;
    if (!shape(dc)) _PUSH_ER(CGI_ERR_GDI);
  }
  if (f.edgeVisible && !edgeDrawn) {
    SelectLinePen();
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    ClipScope clip;
    if (!shape(dc)) _PUSH_ER(CGI_ERR_GDI);
    if (f.brush) SelectObject(dc, f.brush);
  }
}

}  // namespace

// ---- Drawing procedures ---------------------------------------------------------------
void DrawStyledPolyline(int16_t n, CgiPoint16* points) {
  if (!Ready() || !points) return;
  // Inside a figure, and while the outline text code collects a glyph,
  // the points belong to the figure buffer.
  if (InFigureOrRegion() || TheDevice()->outlineCollection) {
    AddFigurePoints(n, points);
    return;
  }
  // Lines the device cannot draw itself go to the line emulation, which
  // draws through these same procedures.
  if (n < 2) return;
  if (!LineDrawnByDevice()) {
    EmulateLine(n, points);
    return;
  }
  GdiDrawState* s = TheDrawState();
  GdiAttributeFrame& f = CurrentFrame();
  if (f.backgroundMode == 0) SetDcBackgroundColor(f.auxColor);
  SelectLinePen();
  if (!PolylineOut(s->outputDc, points, n)) _PUSH_ER(CGI_ERR_GDI);
}

void DrawDisjointPolyline(int16_t n, CgiPoint16* points) {
  if (n < 2 || (n & 1) || !points) return;
  for (int i = 0; i + 1 < n; i += 2) DrawStyledPolyline(2, points + i);
}

void DrawFilledPolygon(int16_t n, CgiPoint16* points) {
  if (!Ready() || !points) return;
  GdiDrawState* s = TheDrawState();
  EmulationWord word(s);
  if (n < 3) return;
  // Figures collect the polygon as a closed subpath of their own.
  if (InFigureOrRegion()) {
    CloseSubpath();
    AddClosedFigurePoints(n, points);
    return;
  }
  std::vector<CgiPoint16> ring(points, points + n);
  std::vector<int> counts = Subpaths(s, n);
  if (s->polygonSetCount == 0 && (ring.back().x != ring.front().x || ring.back().y != ring.front().y)) {
    ring.push_back(ring.front());
    counts = {int(ring.size())};
  }
  GdiAttributeFrame& f = CurrentFrame();
  if (FrameHasGradient()) {
    DrawGradientShape(ring.data(), int(ring.size()), [&](HDC dc) {
      FillOut(dc, ring, counts, false);
      return true;
    });
    if (f.edgeVisible) DrawEdges(s, ring, counts);
    return;
  }
  bool edgeDrawn = false;
  if (Fills(f.interiorStyle)) {
    SelectFillBrush();
    int16_t effective = EffectiveStyle(f);
    edgeDrawn = SelectEdgePen(effective);
    if (effective == f.interiorStyle) SetHatchBackground();
    FillOut(s->outputDc, ring, counts, effective != f.interiorStyle);
  }
  if (f.interiorStyle == kInteriorHatch && !GdiDrawsHatch(f.hatchIndex)) {
    std::vector<uint16_t> setCounts(counts.begin(), counts.end());
    DrawPrivateHatch(int16_t(ring.size()), ring.data(), counts.size() > 1 ? setCounts.data() : nullptr,
                     uint16_t(counts.size()));
  }
  if (f.edgeVisible && !edgeDrawn) DrawEdges(s, ring, counts);
}

void DrawRectangleShape(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (x1 == x2 || y1 == y2) {
    CgiPoint16 line[2] = {{x1, y1}, {x2, y2}};
    DrawStyledPolyline(2, line);
    return;
  }
  CgiPoint16 ring[5] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
  DrawFilledPolygon(5, ring);
}

// ---- Element handlers ------------------------------------------------------------------
void DrawPolylineElement(const uint8_t* packet) {
  if (!Ready()) return;
  ResolveLineAttributes();
  std::vector<CgiPoint16> points = AllPayloadPoints(packet);
  int16_t n = EliminateRepeatedPoints(int16_t(points.size()), points.data());
  DrawStyledPolyline(n, points.data());
}

void DrawDisjointPolylineElement(const uint8_t* packet) {
  if (!Ready()) return;
  std::vector<CgiPoint16> points = AllPayloadPoints(packet);
  ResolveLineAttributes();
  DrawDisjointPolyline(int16_t(points.size()), points.data());
}

void DrawPolygonElement(const uint8_t* packet) {
  if (!Ready()) return;
  std::vector<CgiPoint16> points = AllPayloadPoints(packet);
  ResolveFillAttributes();
  ResolveEdgeAttributes();
  int16_t n = EliminateRepeatedPoints(int16_t(points.size()), points.data());
  DrawFilledPolygon(n, points.data());
}

// Vertices of (x, y, edge flag): 0 invisible, 1 visible, 2 close invisible,
// 3 close visible. The subpaths are filled as one set with invisible
// edges, then the visible edges are drawn as two-point lines.
void DrawPolygonSetElement(const uint8_t* packet) {
  if (!Ready()) return;
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  int n = std::min(PacketLength(packet) / kSetVertexBytes, 0x7FFF);
  const uint8_t* p = PacketPayload(packet);
  ResolveFillAttributes();
  ResolveEdgeAttributes();
  GdiAttributeFrame& f = CurrentFrame();
  int16_t visible = d->attributes.edge.visibility;
  std::vector<CgiPoint16> points(static_cast<size_t>(n));
  std::vector<int16_t> flags(static_cast<size_t>(n));
  std::vector<uint16_t> counts;
  std::vector<int> starts;
  int start = 0;
  for (int i = 0; i < n; ++i) {
    points[size_t(i)] = {PayloadWord(p, 3 * i), PayloadWord(p, 3 * i + 1)};
    flags[size_t(i)] = PayloadWord(p, 3 * i + 2);
    starts.push_back(start);
    if (flags[size_t(i)] == 2 || flags[size_t(i)] == 3 || i == n - 1) {
      counts.push_back(uint16_t(i + 1 - start));
      start = i + 1;
    }
  }
  if (n < 3) return;
  VdcToDevice(&d->transform, int16_t(n), points.data());
  if (InFigureOrRegion()) {
    // Each subpath joins the figure closed; the edges are the figure's.
    CloseSubpath();
    int at = 0;
    for (uint16_t c : counts) {
      AddClosedFigurePoints(int16_t(c), points.data() + at);
      at += c;
    }
    return;
  }
  if (!EnsureSetCapacity(s, counts.size())) {
    _PUSH_ER(CGI_ERR_MEMORY);
    return;
  }
  std::copy(counts.begin(), counts.end(), s->polygonSetCounts);
  s->polygonSetCount = uint16_t(counts.size());
  f.edgeVisible = 0;
  DrawFilledPolygon(int16_t(n), points.data());
  s->polygonSetCount = 0;
  f.edgeVisible = visible;
  if (!visible) return;
  for (int i = 0; i < n; ++i) {
    CgiPoint16 edge[2] = {points[size_t(i)], points[size_t(i)]};
    if (flags[size_t(i)] == 1 && i + 1 < n) edge[1] = points[size_t(i + 1)];
    else if (flags[size_t(i)] == 3) edge[1] = points[size_t(starts[size_t(i)])];
    else continue;
    DrawStyledPolyline(2, edge);
  }
}

void DrawRectangleElement(const uint8_t* packet) {
  if (!Ready()) return;
  std::vector<CgiPoint16> corners = DevicePoints(packet, 0, 2);
  if (corners.size() != 2) return;
  ResolveFillAttributes();
  ResolveEdgeAttributes();
  DrawRectangleShape(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
}

// Centre (x, y) and radius. In figures, with emulated fills, or with a
// visible edge and emulated line styles the circle is emulated as a closed
// arc.
void DrawCircleElement(const uint8_t* packet) {
  if (!Ready() || PacketLength(packet) < 6) return;
  const uint8_t* p = PacketPayload(packet);
  int16_t x = PayloadWord(p, 0), y = PayloadWord(p, 1), r = PayloadWord(p, 2);
  ResolveFillAttributes();
  ResolveEdgeAttributes();
  if (!DeviceDrawsBoxShapes()) {
    EmulateCircle({x, y}, r);
    return;
  }
  CgiPoint16 box[2] = {{cgicurves::Hold16(x - r), cgicurves::Hold16(y + r)},
                       {cgicurves::Hold16(x + r), cgicurves::Hold16(y - r)}};
  VdcToDevice(&TheDevice()->transform, 2, box);
  int left = std::min(box[0].x, box[1].x), right = std::max(box[0].x, box[1].x);
  int top = std::min(box[0].y, box[1].y), bottom = std::max(box[0].y, box[1].y);
  DrawBoxShape(left, top, right, bottom, [&](HDC dc) { return Ellipse(dc, left, top, right, bottom); });
}

void DrawRoundRectangle(CgiPoint16 corner1, CgiPoint16 corner2, int16_t rx, int16_t ry) {
  if (!Ready()) return;
  ResolveFillAttributes();
  ResolveEdgeAttributes();
  if (!DeviceDrawsBoxShapes()) {
    EmulateRoundRectangle(corner1, corner2, rx, ry);
    return;
  }
  CgiPoint16 corners[2] = {corner1, corner2};
  CgiPoint16 radii[2] = {{0, 0}, {int16_t(2 * rx), int16_t(2 * ry)}};
  VdcToDevice(&TheDevice()->transform, 2, corners);
  VdcToDevice(&TheDevice()->transform, 2, radii);
  int width = std::abs(radii[1].x - radii[0].x), height = std::abs(radii[1].y - radii[0].y);
  int left = std::min(corners[0].x, corners[1].x), right = std::max(corners[0].x, corners[1].x);
  int top = std::min(corners[0].y, corners[1].y), bottom = std::max(corners[0].y, corners[1].y);
  DrawBoxShape(left, top, right, bottom, [&](HDC dc) { return RoundRect(dc, left, top, right, bottom, width, height); });
}

// Identifier, point count n, n points, the data record's length in bytes
// and its bytes.
void DrawGdpElement(const uint8_t* packet) {
  if (!Ready() || PacketLength(packet) < 4) return;
  const uint8_t* p = PacketPayload(packet);
  int16_t id = PayloadWord(p, 0), n = PayloadWord(p, 1);
  if (n < 0) return;
  uint32_t dataAt = 4u + uint32_t(n) * kPointBytes;
  if (PacketLength(packet) < dataAt + 2) return;
  uint16_t dataLength = uint16_t(PayloadWord(p + dataAt, 0));
  if (PacketLength(packet) < dataAt + 2 + dataLength) return;
  const uint8_t* data = p + dataAt + 2;
  switch (id) {
    case kGdpPolyBezier:
    case kGdpSharpPolyBezier:
      // A kind above 5, or a record too short to hold it, draws nothing;
      // the tension pair of the sharp curve does not change the drawing.
      if (dataLength < 2 || PayloadWord(data, 0) > kLargestCurveKind) return;
      if (id == kGdpSharpPolyBezier && dataLength < 10) return;
      DrawCurveGdp(id, n, GdpPoints(p, n).data(), PayloadWord(data, 0));
      return;
    case kGdpPolySpline:
      DrawCurveGdp(id, n, GdpPoints(p, n).data(), 0);
      return;
    case kGdpRoundRectangle: {
      if (n < 3) return;
      const uint8_t* at = p + 4;
      DrawRoundRectangle({PayloadWord(at, 0), PayloadWord(at, 1)}, {PayloadWord(at, 2), PayloadWord(at, 3)}, PayloadWord(at, 4), PayloadWord(at, 5));
      return;
    }
    case kGdpBeginCellArray: {
      if (n < 3) return;
      const uint8_t* at = p + 4;
      const CgiPoint16 pqr[3] = {{PayloadWord(at, 0), PayloadWord(at, 1)}, {PayloadWord(at, 2), PayloadWord(at, 3)}, {PayloadWord(at, 4), PayloadWord(at, 5)}};
      BeginCellArray(pqr, data, dataLength);
      return;
    }
    case kGdpEndCellArray: EndCellArray(); return;
  }
  // Inserting a file is not supported.
}

// ---- Text ------------------------------------------------------------------------------
// Each piece of text becomes a run of the pending text; a final piece draws
// the runs collected (devicetext.cpp).
namespace {
// A run not final leaves the device waiting for appended text; a final
// appended run ends the wait. The string's count is cut to the payload.
void TextRun(const uint8_t* packet, uint32_t finalAt, bool appended) {
  GdiDevice* d = TheDevice();
  if (!d || PacketLength(packet) < finalAt + 2) return;
  const uint8_t* p = PacketPayload(packet);
  uint32_t length = PacketLength(packet);
  bool final = PayloadWord(p + finalAt, 0) != 0;
  uint32_t count = length >= finalAt + 4 ? uint16_t(PayloadWord(p + finalAt + 2, 0)) : 0;
  uint32_t textAt = finalAt + 4;
  if (textAt + count > length) count = length > textAt ? length - textAt : 0;
  if (!appended) {
    ResetTextRuns(d);
    int16_t box[2] = {0, 0};
    if (finalAt == 8) box[0] = PayloadWord(p, 0), box[1] = PayloadWord(p, 1);
    CgiPoint16 at{PayloadWord(p + finalAt - 4, 0), PayloadWord(p + finalAt - 4, 1)};
    if (AppendTextRun(d, reinterpret_cast<const char*>(p + textAt), uint16_t(count), at, box) != 0)
      _PUSH_ER(CGI_ERR_MEMORY);
  } else if (AppendTextRun(d, reinterpret_cast<const char*>(p + textAt), uint16_t(count), d->textRuns.position,
                           nullptr) != 0) {
    _PUSH_ER(CGI_ERR_MEMORY);
  }
  if (!final) {
    d->frame.state = kStateTextPending;
    return;
  }
  DrawPendingText(d);
  if (appended) d->frame.state = kStateBody;
}
}  // namespace

void DrawTextElement(const uint8_t* packet) { TextRun(packet, 4, false); }

void DrawRestrictedTextElement(const uint8_t* packet) {
  GdiDrawState* s = TheDrawState();
  if (!s) return;
  s->restrictedText = 1;
  TextRun(packet, 8, false);
  s->restrictedText = 0;
}

void AppendTextElement(const uint8_t* packet) { TextRun(packet, 0, true); }

}  // namespace cgi
