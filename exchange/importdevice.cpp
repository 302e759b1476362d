// The import device's primitives: the element handlers map the packet's VDC
// points to drawing units and hand them to the output routines, which give
// them to the shape converters; figures and polygon sets collect several
// shapes into one compound path; the chart filters' pictures are tiled.
// Every handler checks the payload's length before it reads: a count that
// promises more points than the element holds draws nothing.
#include "exchange/importdevice.h"

#include <cgicurves.h>
#include <cgipacket.h>

#include <algorithm>
#include <vector>

#include "exchange/importreceiver.h"
#include "exchange/importshapes.h"
#include "exchange/importsink.h"

namespace {

using namespace cgi;

constexpr int kPointBytes = 4;
constexpr int kSetVertexBytes = 6;
constexpr int16_t kErrorNotBuilt = 300;
// Polygon-set edge flags that close a subpath.
constexpr int16_t kCloseInvisible = 2;
constexpr int16_t kCloseVisible = 3;
// The first cell of the chart tiling, from the page corner.
constexpr int16_t kChartFirstX = 36;
constexpr int16_t kChartFirstY = 9828;
constexpr int16_t kChartColumns = 4;
constexpr int16_t kChartRows = 5;

ChartTile g_tile = {-1, 0, 0, 0, 0};


GdiDevice* Device() { return ImportDevice(); }

void Push300() { PushImportError(kErrorNotBuilt); }

// The n points at the payload's byte offset, mapped to drawing units;
// empty when the payload is shorter.
std::vector<CgiPoint16> DrawingPoints(const uint8_t* packet, uint32_t offset, uint32_t n) {
  if (uint32_t(PacketLength(packet)) < offset + n * kPointBytes) return {};
  const uint8_t* p = PacketPayload(packet) + offset;
  std::vector<CgiPoint16> points(n);
  for (uint32_t i = 0; i < n; ++i) points[i] = {PayloadWord(p, 2 * i), PayloadWord(p, 2 * i + 1)};
  ImportVdcToDrawing(int16_t(n), points.data());
  return points;
}

std::vector<CgiPoint16> AllPayloadPoints(const uint8_t* packet) {
  uint32_t n = std::min<uint32_t>(PacketLength(packet) / kPointBytes, 0x7FFF);
  return DrawingPoints(packet, 0, n);
}

int16_t Unrepeated(std::vector<CgiPoint16>& points) {
  return int16_t(cgicurves::EliminateRepeated(points.data(), int(points.size())));
}

// Outside a figure the attributes of a line, or of a fill with its edge,
// become current before the object is begun; a figure takes them at its end.
void LineAttributes() {
  if (!ImportFigureOpen()) ResolveImportLine();
}
void FillAndEdgeAttributes() {
  if (ImportFigureOpen()) return;
  SetImportFill();
  ResolveImportEdge();
}

// ---- Figures ------------------------------------------------------------------------
void BeginFigure() {
  GdiDevice* d = Device();
  if (!d || d->frame.state != kStateBody) return;
  d->figureCount = 0;
  d->subpathStart = 0;
  d->frame.state = kStateFigureOpen;
  ImportMergeFlag = 1;
  ImportBeginPending = 1;
  ImportNewContour = 1;
  BeginImportObject();
}

// The figure is filled and edged with the attributes current at its end,
// which are those set before its begin (attributes sent inside a figure
// are not taken).
void EndFigure() {
  GdiDevice* d = Device();
  if (!d || d->frame.state != kStateFigureOpen) return;
  if (d->figureCount > 0) {
    CloseFigureContour();
    SetImportFill();
    ResolveImportEdge();
  }
  d->frame.state = kStateBody;
  EndImportObject();
  ImportMergeFlag = 0;
}

void BeginFigureElement(const uint8_t*) { BeginFigure(); }
void EndFigureElement(const uint8_t*) { EndFigure(); }
void NewRegionElement(const uint8_t*) { CloseFigureContour(); }

// ---- Primitives -----------------------------------------------------------------------
void PolylineElement(const uint8_t* packet) {
  LineAttributes();
  std::vector<CgiPoint16> points = AllPayloadPoints(packet);
  int16_t n = Unrepeated(points);
  if (n > 0) ImportPolylineOut(n, points.data());
}

void DisjointPolylineElement(const uint8_t* packet) {
  std::vector<CgiPoint16> points = AllPayloadPoints(packet);
  LineAttributes();
  ImportDisjointOut(int16_t(points.size()), points.data());
}

void PolygonElement(const uint8_t* packet) {
  std::vector<CgiPoint16> points = AllPayloadPoints(packet);
  FillAndEdgeAttributes();
  int16_t n = Unrepeated(points);
  ImportPolygonOut(n, points.data());
}

// Vertices of (x, y, edge flag); a subpath ends at a closing flag (2 or 3)
// and at the last vertex. The set is one compound path with a closed
// contour per subpath, filled as one; inside a figure its subpaths are
// closed contours of the figure.
void PolygonSetElement(const uint8_t* packet) {
  int n = std::min(PacketLength(packet) / kSetVertexBytes, 0x7FFF);
  const uint8_t* p = PacketPayload(packet);
  std::vector<CgiPoint16> points(static_cast<size_t>(n));
  std::vector<std::pair<int, int>> subpaths;  // first vertex, count
  int start = 0;
  for (int i = 0; i < n; ++i) {
    points[size_t(i)] = {PayloadWord(p, 3 * i), PayloadWord(p, 3 * i + 1)};
    int16_t flag = PayloadWord(p, 3 * i + 2);
    if (flag == kCloseInvisible || flag == kCloseVisible || i == n - 1) {
      subpaths.push_back({start, i + 1 - start});
      start = i + 1;
    }
  }
  ImportVdcToDrawing(int16_t(n), points.data());
  FillAndEdgeAttributes();
  bool merged = !ImportFigureOpen();
  if (merged) {
    ImportMergeFlag = 1;
    ImportBeginPending = 1;
  }
  for (auto [first, count] : subpaths) {
    std::vector<CgiPoint16> ring(points.begin() + first, points.begin() + first + count);
    int16_t kept = Unrepeated(ring);
    if (kept < 3) continue;
    if (merged) {
      ImportNewContour = 1;
      OffsetChartPicture(kept, ring.data());
      if (ConvertPoly(kShapePolygon, kept, ring.data())) Push300();
    } else {
      ImportPolygonOut(kept, ring.data());
    }
  }
  if (!merged) return;
  // An object opened by the first contour is inserted; a set with no
  // contour of 3 points opened none and inserts nothing.
  ImportMergeFlag = 0;
  ImportBeginPending = 0;
  if (OpenImportObject.buffer && EndImportObject()) Push300();
}

void RectangleElement(const uint8_t* packet) {
  FillAndEdgeAttributes();
  std::vector<CgiPoint16> corners = DrawingPoints(packet, 0, 2);
  if (corners.size() == 2) ImportRectangleOut(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
}

// Centre and radius: the circle's box goes to the converter, which writes
// four Bézier quarters.
void CircleElement(const uint8_t* packet) {
  if (PacketLength(packet) < 6) return;
  const uint8_t* p = PacketPayload(packet);
  int32_t x = PayloadWord(p, 0), y = PayloadWord(p, 1), r = PayloadWord(p, 2);
  CgiPoint16 box[2] = {{cgicurves::Hold16(x - r), cgicurves::Hold16(y + r)},
                       {cgicurves::Hold16(x + r), cgicurves::Hold16(y - r)}};
  ImportVdcToDrawing(2, box);
  FillAndEdgeAttributes();
  ImportClosedShape(kShapeEllipse, 2, box);
}

// Markers are built from their templates: a polygon marker is filled in the
// marker colour without an edge, the others are lines of the marker colour
// one unit wide.
void PolymarkerElement(const uint8_t* packet) {
  GdiDevice* d = Device();
  if (!d) return;
  int n = std::min(PacketLength(packet) / kPointBytes, 0x7FFF);
  std::vector<CgiPoint16> positions = DrawingPoints(packet, 0, uint32_t(n));
  const GdiMarkerBlock& b = d->attributes.marker;
  auto source = [](int16_t flag) { return flag >= 0 && flag <= kBundleLast ? flag : 0; };
  std::vector<cgicurves::MarkerPoint> design;
  cgicurves::MarkerElement element = cgicurves::MarkerTemplate(b.entries[source(b.sourceType)].type, design);
  if (element == cgicurves::kMarkerNothing || positions.empty()) return;
  double size = b.entries[source(b.sourceSize)].width;
  int16_t color = b.entries[source(b.sourceColor)].color;
  const CgiTransformState& m = d->transform.current;
  double sx = size * 0.005 * m.m11, sy = size * 0.005 * m.m22;
  std::vector<CgiPoint16> shape;
  for (const cgicurves::MarkerPoint& q : design)
    shape.push_back({cgicurves::RoundToCoord(q.x * sx), cgicurves::RoundToCoord(q.y * sy)});
  if (!ImportFigureOpen()) ApplyImportMarkerAttributes(element == cgicurves::kMarkerPolygon, color);
  std::vector<CgiPoint16> placed(shape.size());
  for (CgiPoint16 at : positions) {
    for (size_t i = 0; i < shape.size(); ++i)
      placed[i] = {cgicurves::Hold16(at.x + shape[i].x), cgicurves::Hold16(at.y + shape[i].y)};
    int16_t count = int16_t(placed.size());
    if (element == cgicurves::kMarkerPolygon) ImportPolygonOut(count, placed.data());
    else if (element == cgicurves::kMarkerDisjoint) ImportDisjointOut(count, placed.data());
    else ImportPolylineOut(count, placed.data());
  }
}

// ---- The handlers the receiver asks for ---------------------------------------------
ElementHandler PrimitiveHandler(uint16_t opcode) {
  switch (opcode) {
    case OP_BEGINFIGURE: return BeginFigureElement;
    case OP_ENDFIGURE: return EndFigureElement;
    case OP_NEWREGION: return NewRegionElement;
    case OP_POLYLINE: return PolylineElement;
    case OP_DISJLINE: return DisjointPolylineElement;
    case OP_POLYMARKER: return PolymarkerElement;
    case OP_POLYGON: return PolygonElement;
    case OP_POLYGONSET: return PolygonSetElement;
    case OP_CELLARRAY: return ImportCellArrayBand;
    case OP_GDP: return ImportGdpElement;
    case OP_RECT: return RectangleElement;
    case OP_CIRCLE: return CircleElement;
    case OP_CIRCARC3PT:
    case OP_CIRCARC3PTCLOSE:
    case OP_CIRCARCCTR:
    case OP_CIRCARCCTRCLOSE:
    case OP_ELLIPSE:
    case OP_ELLIPARC:
    case OP_ELLIPARCCLOSE: return ImportConicElement;
  }
  return nullptr;
}

ElementHandler FindDeviceHandler(uint16_t opcode) {
  if (ElementHandler h = PrimitiveHandler(opcode)) return h;
  if (ElementHandler h = ImportTextHandler(opcode)) return h;
  return ImportAttributeHandler(opcode);
}

void Nothing() {}

void FillProcedures(GdiDevice* d) {
  d->procs = {ImportDisjointOut, ImportPolylineOut, ImportPolygonOut, ImportRectangleOut,
              ResolveImportEdge, SetImportFill,     ResolveImportLine, Nothing};
  d->figureProcs = {CloseFigureContour, BeginFigure, EndFigure};
  d->defaults = DefaultAttributeBlocks();
  d->attributes = d->defaults;
}

void BeginPictureHook(const uint8_t* packet) {
  BeginImportPicture(packet);
  if (ImportChartTiling()) NextChartPicture();
}

// A figure the stream leaves open at end picture or close device is ended
// there with what it collected, so that the shapes of the next picture are
// objects of their own and the atom buffer is not left locked.
void EndFigureLeftOpen() {
  if (!ImportMergeFlag) return;
  SetImportFill();
  ResolveImportEdge();
  EndImportObject();
  ImportMergeFlag = 0;
  ImportBeginPending = 0;
}

// End picture and close device: the text still pending is dropped, and an
// open figure ends.
void EndPictureOrDevice() {
  ResetTextPieces();
  EndFigureLeftOpen();
}

void CloseDeviceHook() {
  ResetTextPieces();
  EndFigureLeftOpen();
  DropImportCellArray();
}

const ImportDeviceHooks kImportDeviceHooks = {FindDeviceHandler, FillProcedures,    BeginPictureHook,
                                              BeginImportPictureBody, EndPictureOrDevice, FreeImportListFonts,
                                              CloseDeviceHook};

}  // namespace

void InstallImportDevice() { InstallImportDeviceHooks(&kImportDeviceHooks); }

// ---- Shared by the units --------------------------------------------------------------
bool ImportFigureOpen() {
  GdiDevice* d = Device();
  return d && (d->frame.state & kStateFigureOpen);
}

void ImportVdcToDrawing(int16_t n, CgiPoint16* points) {
  GdiDevice* d = Device();
  if (d && n > 0 && points) VdcToDevice(&d->transform, n, points);
}

void CountFigurePoints(int16_t n) {
  GdiDevice* d = Device();
  if (d && ImportFigureOpen() && n > 0) d->figureCount = uint16_t(d->figureCount + n);
}

void BeginClosedFigureShape(int16_t n) {
  if (!ImportFigureOpen()) return;
  CloseFigureContour();
  CountFigurePoints(n);
}

namespace {
// After a closed shape inside a figure: the converter closed its contour
// already (a polygon with its closing side, whose current point is still
// its last input point), so the contour only counts as closed; a closing
// line there would repeat the polygon's closing side as a segment of no
// length.
void ClosedShapeDone() {
  GdiDevice* d = Device();
  if (!d || !ImportFigureOpen()) return;
  d->subpathStart = d->figureCount;
  ImportNewContour = 1;
}
}  // namespace

void ImportClosedShape(uint16_t code, int16_t n, CgiPoint16* points) {
  OffsetChartPicture(n, points);
  BeginClosedFigureShape(n);
  if (ConvertShape(code, n, points)) Push300();
  ClosedShapeDone();
}

int ImportMostCurvePoints() {
  GdiDevice* d = Device();
  int capacity = d ? d->packetBuffer.capacity : 0;
  return std::max(capacity / 4 - 4, 2);
}

// ---- Output routines ------------------------------------------------------------------
void ImportPolylineOut(int16_t n, CgiPoint16* points) {
  if (n < 1 || !points) return;
  OffsetChartPicture(n, points);
  CountFigurePoints(n);
  if (ConvertPoly(kShapePolyline, n, points)) Push300();
}

void ImportDisjointOut(int16_t n, CgiPoint16* points) {
  if (n < 2 || (n & 1) || !points) return;
  for (int i = 0; i + 1 < n; i += 2) ImportPolylineOut(2, points + i);
}

void ImportPolygonOut(int16_t n, CgiPoint16* points) {
  if (n < 3 || !points) return;
  OffsetChartPicture(n, points);
  BeginClosedFigureShape(n);
  if (ConvertPoly(kShapePolygon, n, points)) Push300();
  ClosedShapeDone();
}

void ImportRectangleOut(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  CgiPoint16 corners[2] = {{x1, y1}, {x2, y2}};
  if (x1 == x2 || y1 == y2) {
    ImportPolylineOut(2, corners);
    return;
  }
  ImportClosedShape(kShapeRectangle, 2, corners);
}

void CloseFigureContour() {
  GdiDevice* d = Device();
  if (!d || !ImportFigureOpen()) return;
  if (d->figureCount == d->subpathStart) return;
  CgiPoint16 line[2] = {ConverterCurrentPoint(), ConverterContourStart()};
  if ((line[0].x != line[1].x || line[0].y != line[1].y) && ConvertShape(kShapeLine, 2, line)) Push300();
  d->subpathStart = d->figureCount;
  ImportNewContour = 1;
}

// ---- Chart tiling ---------------------------------------------------------------------
void OffsetChartPicture(int16_t n, CgiPoint16* points) {
  if (!ImportChartTiling() || !points) return;
  for (int i = 0; i < n; ++i)
    points[i] = {cgicurves::Hold16(int32_t(points[i].x) + g_tile.x), cgicurves::Hold16(int32_t(points[i].y) + g_tile.y)};
}

void NextChartPicture() {
  g_tile.picture = int16_t(g_tile.picture + 1);
  ImportGroupId = int16_t(ImportGroupId + 1);
  g_tile.x = cgicurves::Hold16(int32_t(g_tile.column) * kChartCellSide + kChartFirstX);
  g_tile.y = int16_t(kChartFirstY - g_tile.row * kChartCellSide);
  g_tile.column = int16_t(g_tile.column + 1);
  if (g_tile.column % kChartColumns == 0) {
    g_tile.row = int16_t(g_tile.row + 1);
    g_tile.column = int16_t(g_tile.column - kChartColumns);
  }
  if (g_tile.row == kChartRows) {
    g_tile.row = 0;
    g_tile.column = int16_t(g_tile.column + kChartColumns);
  }
}

void ResetChartPictures() { g_tile = {-1, 0, 0, 0, 0}; }

ChartTile CurrentChartTile() { return g_tile; }
