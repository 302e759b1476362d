#include "effects/autotrace.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <win16/win16.h>

#include "base/busy.h"
#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/readoutcalls.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/trace.h"
#include "effects/curvefit.h"
#include "effects/pixelview.h"
#include "model/atoms.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "model/invalidatebox.h"
#include "model/select.h"

namespace {

// Where each refusal comes from, for the error box.
constexpr int kLocHeader = 2201;
constexpr int kLoc24Bits = 2202;
constexpr int kLocCompressed = 2203;
constexpr int kLocMarkMap = 2204;
constexpr int kLocMarkLock = 2205;
constexpr int kLocPointBuffers = 2299;

constexpr int32_t kFirstPointRoom = 8000;
constexpr int32_t kPointRoomStep = 200;
constexpr int32_t kLeastPointRoom = 500;
constexpr int32_t kPointRoomSpare = 10;
constexpr int32_t kFloodCapacity = 8192;
constexpr int32_t kFloodReserve = 4;
constexpr int16_t kToleranceStep = 4;
constexpr float kBlackGeneration = 0.5f;

// The contour follower's steps, indexed by direction; adding 1 turns
// clockwise.
constexpr int kStepX[4] = {0, 1, 0, -1};
constexpr int kStepY[4] = {1, 0, -1, 0};

void Refuse(UINT text, int location) { ErrorBox(IDS_CAP_AUTOTRACE, text, nullptr, location, MB_ICONEXCLAMATION); }

// The raw point and angle blocks: as many points as memory allows, from
// 8000 down to 500 in steps of 200.
struct PointBlocks {
  OwnedGlobal pointsBlock, anglesBlock;
  GlobalLockRef pointsLock, anglesLock;
  int32_t room = 0;

  bool Allocate() {
    for (int32_t n = kFirstPointRoom; n >= kLeastPointRoom; n -= kPointRoomStep) {
      DWORD bytes = DWORD(n + kPointRoomSpare) * 4;
      OwnedGlobal p(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes));
      OwnedGlobal a(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes));
      if (!p.handle || !a.handle) continue;
      pointsBlock.handle = p.Release();
      anglesBlock.handle = a.Release();
      room = n;
      return pointsLock.Lock(pointsBlock.handle) && anglesLock.Lock(anglesBlock.handle);
    }
    return false;
  }
  CoordPoint* Points() const { return pointsLock.As<CoordPoint>(); }
  PointAngles* Angles() const { return anglesLock.As<PointAngles>(); }
};

// The mark map of one trace, hung into the pixel view while it lasts.
struct MarkMap {
  OwnedGlobal block;
  GlobalLockRef lock;
  ~MarkMap() {
    PixelView.marks = nullptr;
    PixelView.marked = 0;
  }
};

// The pixel view of one trace, released on every way out.
struct ViewHold {
  ~ViewHold() { ReleasePixelView(); }
};

// The readout's message field and gauge while a shown trace runs.
struct TraceReadout {
  bool show, box;
  int32_t rows = 0;
  TraceReadout(bool s, bool b) : show(s), box(b) {}
  void Begin() {
    if (!show) return;
    char text[40];
    LoadString(AppInstance, IDS_READOUT_TRACING, text, sizeof text);
    ShowToolReadoutText(text, kToolReadoutBegin);
    ShowToolReadoutText(text, kToolReadoutUpdate);
    begun = true;
  }
  ~TraceReadout() {
    if (!begun) return;
    if (box && rows > 0) ShowReadoutProgress(0, rows, rows);
    ShowToolReadoutText("", kToolReadoutClear);
  }
  bool begun = false;
};

bool SamePixel(PixelXY a, PixelXY b) { return a.x == b.x && a.y == b.y; }

CoordPoint PixelCentre(PixelXY p) {
  const BitmapPixelView& v = PixelView;
  return CoordPoint{Coord(int32_t((p.x + 0.5) * v.sx) + v.x0), Coord(int32_t((p.y + 0.5) * v.sy) + v.y0)};
}

// Follows the outline of the area of `colour` from a start pixel and
// direction into raw points (pixel centres at the turns), keeping a point
// only when it lies more than the tolerance from the last one kept. A full
// buffer widens the tolerance and starts again. Returns the count, the
// first point repeated at the end.
int32_t FollowContour(PixelXY start, int16_t startDirection, int32_t colour, CoordPoint* points, int32_t room,
                      int16_t* tolerance, int32_t area) {
  // A walk that never comes back to its start is stopped after visiting
  // every pixel in every direction, with room to spare.
  const int64_t mostSteps = 16 * int64_t(area) + 64;
  for (;;) {
    PixelXY current = start, p1{}, p2{}, first{}, second{};
    int d = startDirection;
    int32_t count = 0;
    int prevTurn = 2, turnBefore = 2;
    int64_t steps = 0;
    bool restart = false;
    for (;;) {
      int tries = 0;
      while (PixelValueAt(current.x + kStepX[d], current.y + kStepY[d]) != colour && tries < 5) {
        d = (d + 1) % 4;
        ++tries;
      }
      if (tries == 5) break;  // an isolated pixel
      int turn = tries == 0 ? 1 : tries == 1 ? 0 : -1;
      if (steps > 0 && (prevTurn == -1 || (prevTurn == 1 && turn != -1 && turnBefore != -1))) {
        CoordPoint q = PixelCentre(p1);
        points[count] = q;
        if (count == 0 || std::abs(q.x - points[count - 1].x) > *tolerance ||
            std::abs(q.y - points[count - 1].y) > *tolerance)
          ++count;
        if (count >= room) {
          *tolerance = int16_t(*tolerance + kToleranceStep);
          Trace("out of raw point space,new tolerance %d points %d", *tolerance, count);
          restart = true;
          break;
        }
      }
      p2 = p1;
      turnBefore = prevTurn;
      p1 = current;
      prevTurn = turn;
      current = PixelXY{int16_t(current.x + kStepX[d]), int16_t(current.y + kStepY[d])};
      d = (d + 3) % 4;
      ++steps;
      if (steps == 1) first = current;
      else if (steps == 2) second = current;
      else if (SamePixel(p2, start) && SamePixel(p1, first) && SamePixel(current, second)) break;
      if (steps > mostSteps) break;
    }
    if (restart && *tolerance < 16384) continue;
    points[count] = points[0];
    return count + 1;
  }
}

// The colour of an area as the current fill and line colour: its table
// entry's display form, the value made from it with black generation 0.5.
void TakeAreaColour(int32_t value) {
  int32_t bgr = TableColour(value);
  if (bgr < 0) bgr = 0;
  DisplayColor display{uint8_t(bgr >> 16), 0, uint8_t(bgr), uint8_t(bgr >> 8)};
  ColorValue colour{};
  RgbkToCmyk(PackDisplayColor(display), &colour, kBlackGeneration);
  uint16_t* fill = CurrentAttributes.startColour;
  SetAtomDisplayColor(fill, kColorDisplayByte, display);
  SetAtomColorValue(fill, kColorValueByte, colour);
  std::memcpy(CurrentAttributes.lineColour, fill, sizeof CurrentAttributes.lineColour);
}

bool EscapeAsked() {
  if (GetAsyncKeyState(VK_ESCAPE) & 0x8000) return true;
  MSG msg;
  return PeekMessage(&msg, HWND(), WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) && msg.wParam == VK_ESCAPE;
}

// Where the box scan goes on from.
struct Scan {
  int32_t x, y;
};

// The next start of a box trace: the first pair of neighbours in a row of
// different values with an unmarked pixel, x + 1 preferred.
bool NextBoxStart(Scan& s, PixelXY* start, int16_t* direction, TraceReadout& readout) {
  const PixelRange& r = PixelView.range;
  bool found = false;
  for (; s.y >= r.ymin && !found; --s.y, s.x = r.xmin) {
    for (; s.x < r.xmax; ++s.x) {
      int32_t a = PixelValueAt(s.x, s.y), b = PixelValueAt(s.x + 1, s.y);
      if (a == b) continue;
      if (a >= 0 && !IsPixelMarked(s.x, s.y)) {
        *start = PixelXY{int16_t(s.x), int16_t(s.y)};
        *direction = 1;
        found = true;
      }
      if (b >= 0 && !IsPixelMarked(s.x + 1, s.y)) {
        *start = PixelXY{int16_t(s.x + 1), int16_t(s.y)};
        *direction = 3;
        found = true;
      }
      if (found) break;
    }
    if (found) break;
  }
  if (readout.show) ShowReadoutProgress(0, r.ymax - s.y + 1, readout.rows);
  CheckUserAbort();
  return found;
}

// The pixel range of a box trace: the box clamped to the placement and
// mapped to pixels. False when it is less than 2 pixels either way.
bool BoxRange(CoordPoint a, CoordPoint b, const uint16_t* atom) {
  int32_t px0 = AtomShort(atom, kBitmapPlacement), px1 = AtomShort(atom, kBitmapPlacement + 1);
  int32_t py0 = AtomShort(atom, kBitmapPlacement + 2), py1 = AtomShort(atom, kBitmapPlacement + 3);
  int32_t xmin = std::max<int32_t>(std::min(a.x, b.x), std::min(px0, px1));
  int32_t xmax = std::min<int32_t>(std::max(a.x, b.x), std::max(px0, px1));
  int32_t ymin = std::max<int32_t>(std::min(a.y, b.y), std::min(py0, py1));
  int32_t ymax = std::min<int32_t>(std::max(a.y, b.y), std::max(py0, py1));
  int32_t pxmin = PixelXOf(xmin), pxmax = PixelXOf(xmax), pymin = PixelYOf(ymin), pymax = PixelYOf(ymax);
  if (pxmax - pxmin + 1 < 2 || pymax - pymin + 1 < 2) return false;
  PixelRange& r = PixelView.range;
  r.xmin = int16_t(std::clamp<int32_t>(pxmin, 0, PixelView.width - 1));
  r.xmax = int16_t(std::clamp<int32_t>(pxmax, 0, PixelView.width - 1));
  r.ymin = int16_t(std::clamp<int32_t>(pymin, 0, PixelView.height - 1));
  r.ymax = int16_t(std::clamp<int32_t>(pymax, 0, PixelView.height - 1));
  return r.xmax > r.xmin && r.ymax > r.ymin;
}

bool SetUpForTrace(const uint16_t* atom) {
  switch (SetUpPixelView(atom, true)) {
    case PV_OK: return true;
    case PV_NO_PICTURE: Trace("can't trace bitmap"); return false;
    case PV_LOCK_FAILED:
    case PV_BAD_HEADER: Refuse(IDS_WINDOWS_RESOURCE_ERROR, kLocHeader); return false;
    case PV_24_BITS: Refuse(IDS_AUTOTRACE_24_BITS, kLoc24Bits); return false;
    case PV_COMPRESSED: Refuse(IDS_AUTOTRACE_COMPRESSED, kLocCompressed); return false;
    case PV_TOO_SMALL: return false;
  }
  return false;
}

bool MakeMarkMap(MarkMap& map) {
  BitmapPixelView& v = PixelView;
  int32_t rowBytes = (v.width + 31) / 32 * 4;
  map.block.handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(rowBytes) * DWORD(v.height));
  if (!map.block.handle) {
    Refuse(IDS_OUT_OF_MEMORY, kLocMarkMap);
    return false;
  }
  if (!map.lock.Lock(map.block.handle)) {
    Refuse(IDS_WINDOWS_RESOURCE_ERROR, kLocMarkLock);
    return false;
  }
  v.marks = map.lock.As<uint8_t>();
  v.markRowBytes = rowBytes;
  v.marked = 0;
  return true;
}

}  // namespace

int16_t FindEdgeStart(int32_t* px, int32_t* py) {
  const PixelRange& r = PixelView.range;
  const int32_t x = *px, y = *py, rings = std::max(r.xmax, r.ymax);
  auto qualifies = [](int32_t cx, int32_t cy, int32_t nx, int32_t ny) {
    if (IsPixelMarked(cx, cy)) return false;
    int32_t value = PixelValueAt(cx, cy);
    return value != -1 && value != PixelValueAt(nx, ny);
  };
  for (int32_t i = 1; i < rings; ++i) {
    for (int32_t j = -i; j <= i; ++j) {
      struct Candidate {
        int32_t cx, cy, nx, ny;
        int16_t direction;
      } c[4] = {{x + i, y + j, x + i - 1, y + j, 3},
                {x + j, y - i, x + j, y - i + 1, 0},
                {x + j, y + i, x + j, y + i - 1, 2},
                {x - i, y + j, x - i + 1, y + j, 1}};
      for (const Candidate& k : c) {
        if (!qualifies(k.cx, k.cy, k.nx, k.ny)) continue;
        *px = k.cx;
        *py = k.cy;
        return k.direction;
      }
    }
  }
  return -1;
}

void FloodMarkRegion(int32_t px, int32_t py, int32_t colour, PixelXY* stack, int32_t capacity) {
  auto open = [colour](int32_t x, int32_t y) { return !IsPixelMarked(x, y) && PixelValueAt(x, y) == colour; };
  if (!stack || capacity <= kFloodReserve || !open(px, py)) return;
  const PixelRange& r = PixelView.range;
  int32_t top = 0;
  stack[top++] = PixelXY{int16_t(px), int16_t(py)};
  while (top > 0) {
    PixelXY s = stack[--top];
    if (!open(s.x, s.y)) continue;
    int32_t k = s.x;
    for (int32_t x = s.x; x <= r.xmax && open(x, s.y); ++x) {
      MarkPixel(x, s.y);
      k = x;
    }
    int32_t g = s.x;
    for (int32_t x = s.x - 1; x >= r.xmin && open(x, s.y); --x) {
      MarkPixel(x, s.y);
      g = x;
    }
    for (int32_t row : {s.y + 1, s.y - 1}) {
      if (row > r.ymax || row < r.ymin) continue;
      for (int32_t x = g; x <= k; ++x) {
        if (!open(x, row) || (x < k && open(x + 1, row))) continue;
        if (top >= capacity - kFloodReserve) {
          MessageBeep(0);
          Trace("Flood flag out of stack space! %d", capacity - kFloodReserve);
          return;
        }
        stack[top++] = PixelXY{int16_t(x), int16_t(row)};
      }
    }
  }
}

void TraceBitmap(CoordPoint start, CoordPoint end, const uint16_t* atom, int16_t show) {
  if (!atom) return;
  WaitCursor busy;
  std::vector<PixelXY> flood(kFloodCapacity);
  PointBlocks blocks;
  if (!blocks.Allocate()) {
    Refuse(IDS_OUT_OF_MEMORY, kLocPointBuffers);
    return;
  }
  const bool click = start.x == end.x && start.y == end.y;
  ViewHold hold;
  if (!SetUpForTrace(atom)) return;
  MarkMap map;
  if (!MakeMarkMap(map)) return;
  TraceReadout readout(show != 0, !click);
  readout.Begin();
  BitmapPixelView& v = PixelView;
  int32_t px = PixelXOf(start.x), py = PixelYOf(start.y);
  if (click) {
    if (px < 0 || px >= v.width || py < 0 || py >= v.height) return;
  } else if (!BoxRange(start, end, atom)) {
    return;
  }
  const PixelRange r = v.range;
  const int32_t area = (r.xmax - r.xmin + 1) * (r.ymax - r.ymin + 1);
  Scan scan{r.xmin, r.ymax};
  if (!click) {
    bool whole = r.xmin == 0 && r.ymin == 0 && r.xmax == v.width - 1 && r.ymax == v.height - 1;
    if (!whole) FloodMarkRegion(r.xmin, r.ymax, PixelValueAt(r.xmin, r.ymax), flood.data(), kFloodCapacity);
    readout.rows = r.ymax - r.ymin + 1;
    if (show) ShowReadoutProgress(0, 0, readout.rows);
  }
  int16_t tolerance = kToleranceStep;
  int32_t areas = 0;
  bool found = true, stop = false;
  do {
    PixelXY from{};
    int16_t direction = -1;
    if (click) {
      int32_t x = px, y = py;
      direction = FindEdgeStart(&x, &y);
      from = PixelXY{int16_t(x), int16_t(y)};
      found = direction >= 0;
    } else {
      found = NextBoxStart(scan, &from, &direction, readout);
    }
    if (!found) break;
    const int32_t colour = PixelValueAt(from.x, from.y);
    int32_t count = FollowContour(from, direction, colour, blocks.Points(), blocks.room, &tolerance, area);
    bool skip = false;
    if (!click) {
      int32_t before = v.marked;
      FloodMarkRegion(from.x, from.y, colour, flood.data(), kFloodCapacity);
      skip = v.marked - before < TraceFilter;
    }
    // An outline of fewer than two points (a lone pixel) gives no path; the
    // other areas are still traced.
    if (!skip && count >= 2) {
      ++areas;
      if (show) TakeAreaColour(colour);
      int16_t series = !click && areas > 1 ? 1 : 0;
      if (!FitCurvesToPoints(blocks.Points(), blocks.Angles(), count, series, 0)) {
        MessageBoxById(IDS_CAP_AUTOTRACE, IDS_TOO_MANY_POINTS, nullptr, MB_OK | MB_ICONEXCLAMATION);
        break;
      }
    }
    stop = EscapeAsked();
  } while (!click && v.marked < area && !stop && found);
}

void TraceAt(CoordPoint start, CoordPoint end) {
  AttributeState& a = CurrentAttributes;
  const AttributeState saved = a;
  a.fillKind = FK_COLOR;
  a.lineKind = 0;
  a.lineWidth = 0;
  a.cap = 0;
  a.join = 1;
  a.startEnd = 0;
  a.endEnd = 0;
  uint16_t atom[kBitmapWords] = {};
  int16_t points[4] = {start.x, start.y, end.x, end.y};
  SelectionQuery q{};
  q.data = points;
  q.buffer = atom;
  SelectObjects(SK_FIND_BITMAP, &q);
  // A picture without a file name has an empty key, so what was found is
  // told by the count.
  if (q.count > 0) TraceBitmap(start, end, atom, 1);
  if (start.x != end.x || start.y != end.y) {
    Box box{q.box[0], q.box[2], q.box[3], q.box[1]};
    InvalidateBox(&box, 0);
  }
  // Only the attributes the trace set go back; the rest stay as they are.
  a.fillKind = saved.fillKind;
  std::memcpy(a.startColour, saved.startColour, sizeof a.startColour);
  a.lineKind = saved.lineKind;
  std::memcpy(a.lineColour, saved.lineColour, sizeof a.lineColour);
  a.lineWidth = saved.lineWidth;
  a.cap = saved.cap;
  a.join = saved.join;
  a.startEnd = saved.startEnd;
  a.endEnd = saved.endEnd;
}
