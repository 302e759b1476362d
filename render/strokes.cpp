// The stroke walk shared by the screen and device twins. A Twin record holds
// what differs between them (point mapping, pens and brushes, buffer size,
// the too-complex report); the thin and wide walks are written once.
#include "render/strokes.h"

#include <cstdlib>

#include "base/msgbox.h"
#include "model/atoms.h"
#include "model/geometry.h"
#include "render/hooks.h"
#include "render/pathwalk.h"
#include "render/renderstate.h"
#include "render/viewmapping.h"

DeviceStrokeState DeviceStroke{};

namespace {

// Angles beyond which a join is drawn at all, and below which a miter is.
constexpr short kJoinMinAngle = 270, kMiterMaxAngle = 15295;

struct LineFields {
  uint8_t dash[8];
  int cap, join;
  uint8_t startEnd, endEnd;
  bool dashed;
};

LineFields ReadLine(const uint16_t* line) {
  LineFields f{};
  for (int i = 0; i < 8; ++i) f.dash[i] = AtomByte(line, kLineDashByte + i);
  uint8_t cj = AtomByte(line, kLineCapJoinByte);
  f.cap = cj & 3;
  f.join = (cj >> 2) & 3;
  f.startEnd = AtomByte(line, kLineStartEndByte);
  f.endEnd = AtomByte(line, kLineEndEndByte);
  f.dashed = f.dash[0] != 0;
  return f;
}

bool Same(CoordPoint a, CoordPoint b) { return a.x == b.x && a.y == b.y; }

// The controls of a line or curve child drawn as a cubic from `from`: a
// straight segment takes its thirds, so the envelope can bend it. Returns
// the levels the child adds to the subdivision level (a curve's own).
int CubicControls(const PathChild& c, CoordPoint from, CoordPoint* c1, CoordPoint* c2) {
  if (c.type == AT_LINE_TO) {
    int dx = c.p.x - from.x, dy = c.p.y - from.y;
    *c1 = CoordPoint{Coord(from.x + dx / 3), Coord(from.y + dy / 3)};
    *c2 = CoordPoint{Coord(c.p.x - dx / 3), Coord(c.p.y - dy / 3)};
    return 0;
  }
  *c1 = c.c1;
  *c2 = c.c2;
  return c.level;
}
CoordPoint Add(CoordPoint a, const short o[2]) { return CoordPoint{Coord(a.x + o[0]), Coord(a.y + o[1])}; }
CoordPoint Sub(CoordPoint a, const short o[2]) { return CoordPoint{Coord(a.x - o[0]), Coord(a.y - o[1])}; }

int PointCount(int level) { return level < 0 ? 2 : (1 << (level > 7 ? 7 : level)) + 1; }

// ---- the twins --------------------------------------------------------------
struct Twin {
  bool device;
  HDC dc;
  double scale;
  COLORREF colour;
  int capacity;
  HPEN ownPen;
  HBRUSH ownBrush;
};

POINT Map(const Twin& t, CoordPoint p) {
  if (!t.device) return MapViewPoint(p.x, p.y);
  POINT out;
  ScalePoint(p.x, p.y, &out, t.scale);
  return out;
}
int MapLength(const Twin& t, int v) { return t.device ? ScaleCoord(t.scale, Coord(v)) : MapViewLength(v); }

CoordPoint Envelope(CoordPoint p, bool on) {
  if (on) RenderServices.envelopePoint(&p.x, &p.y);
  return p;
}

void SelectLinePen(Twin& t, int width) {
  if (!t.device) {
    Render.requestedWidth = short(width);
    SelectRenderPen(0, GetGValue(t.colour), GetBValue(t.colour), GetRValue(t.colour), 0);
    return;
  }
  if (!t.ownPen) {
    int w = ScaleCoord(t.scale, Coord(width));
    t.ownPen = RenderServices.createPalettePen(PS_SOLID, w < 1 ? 1 : w, t.colour);
  }
  SelectObject(t.dc, t.ownPen ? HGDIOBJ(t.ownPen) : GetStockObject(BLACK_PEN));
}

void SelectFillBrush(Twin& t) {
  if (!t.device) {
    SelectRenderBrush(t.colour);
    return;
  }
  if (!t.ownBrush) t.ownBrush = RenderServices.createPaletteBrush(t.colour);
  SelectObject(t.dc, t.ownBrush ? HGDIOBJ(t.ownBrush) : GetStockObject(BLACK_BRUSH));
}

void LineEnd(Twin& t, CoordPoint neighbour, CoordPoint end, int width, short style) {
  RenderServices.drawLineEnd(t.dc, neighbour.x, neighbour.y, end.x, end.y, width, t.device ? t.scale : 0.0,
                             style, t.device ? 1 : 0);
  SelectFillBrush(t);
}

// ---- thin strokes -------------------------------------------------------------
struct ThinWalk {
  Twin& t;
  const StrokeRequest& rq;
  const LineFields& lf;
  int k = -1;

  bool Append(POINT p) {
    if (k + 1 >= t.capacity) return false;
    rq.points[++k] = p;
    return true;
  }

  // The line ends of a finished open subpath, from the first two and the
  // last two buffered device points.
  void LineEnds(CoordPoint start, CoordPoint last, bool startDone, bool inPiece = false) {
    uint8_t startEnd = startDone ? 0 : lf.startEnd;
    if (k <= 0 || (!startEnd && !lf.endEnd)) return;
    const POINT* a = rq.points;
    SelectObject(t.dc, GetStockObject(NULL_PEN));
    SelectFillBrush(t);
    // Device steps point the other way in y on the screen, whose device y
    // grows downward; the device twin's scaled points keep the page's sense.
    int ySense = t.device ? 1 : -1;
    if (startEnd && (a[0].x != a[1].x || a[0].y != a[1].y)) {
      CoordPoint n{Coord(start.x + (a[1].x - a[0].x)), Coord(start.y + ySense * (a[1].y - a[0].y))};
      LineEnd(t, n, start, rq.width, startEnd);
    }
    if (lf.endEnd && !inPiece && (a[k - 1].x != a[k].x || a[k - 1].y != a[k].y)) {
      CoordPoint n{Coord(last.x + (a[k - 1].x - a[k].x)), Coord(last.y + ySense * (a[k - 1].y - a[k].y))};
      LineEnd(t, n, last, rq.width, lf.endEnd);
    }
    SelectObject(t.dc, GetStockObject(NULL_BRUSH));
    SelectLinePen(t, rq.width);
  }

  // Flattens one curve from cur into the buffer after point k.
  void Curve(CoordPoint from, CoordPoint c1, CoordPoint c2, CoordPoint to, int level) {
    if (level < 0) level = 0;
    if (level > 7) level = 7;
    CoordPoint pts[kMaxFlattenPoints];
    int n;
    if (t.device) {
      n = FlattenBezierScaled(from, c1, c2, to, short(level), pts, t.scale);
      for (int i = 1; i < n; ++i)
        if (!Append(POINT{pts[i].x, pts[i].y})) return;
    } else {
      FlattenBezier(from, c1, c2, to, short(level), pts);
      n = PointCount(level);
      for (int i = 1; i < n; ++i)
        if (!Append(MapViewPoint(pts[i].x, pts[i].y))) return;
    }
  }

  short Run() {
    bool flattenOnly = rq.width < 0;
    bool env = rq.envelopeFlag != 0;
    int limit = t.capacity - 1;
    int maxLevel = CurrentViewMapping.maxLevel;
    if (!flattenOnly) {
      SelectObject(t.dc, GetStockObject(NULL_BRUSH));
      SelectLinePen(t, rq.width);
    }
    for (int reduction = 0;; ++reduction) {
      if (maxLevel - reduction < (t.device ? 1 : 0) && reduction > 0) {
        if (t.device)
          ErrorBox(3003, 4039, nullptr, 11910, MB_ICONEXCLAMATION);
        return short(k);
      }
      k = -1;
      bool pending = false, open = false, restart = false, startDone = false;
      CoordPoint prevRaw{}, cur{}, start{};
      PathChildWalk w{rq.firstChild, rq.container + AtomLength(rq.container), rq.offsetX, rq.offsetY};
      PathChild c;
      for (; k < limit && w.Read(&c); w.Next()) {
        if (c.type == AT_START_POINT || c.type == AT_MOVE_TO) {
          if (pending && !flattenOnly) {
            Polyline(t.dc, rq.points, k + 1);
            if (open) LineEnds(start, cur, startDone);
            k = -1;
          } else if (pending) {
            Append(POINT{-1, -1});
          }
          prevRaw = c.p;
          cur = start = Envelope(c.p, env);
          Append(Map(t, cur));
          pending = true;
          startDone = false;
          open = c.type == AT_START_POINT;
        } else if (pending && c.type == AT_LINE_TO && !env) {
          Append(Map(t, c.p));
          prevRaw = cur = c.p;
        } else if (pending && (c.type == AT_LINE_TO || c.type == AT_CURVE_TO)) {
          CoordPoint c1, c2;
          int level = maxLevel - reduction + CubicControls(c, prevRaw, &c1, &c2);
          if (level > 7 - reduction) level = 7 - reduction;
          CoordPoint to = Envelope(c.p, env);
          Curve(cur, Envelope(c1, env), Envelope(c2, env), to, level);
          prevRaw = c.p;
          cur = to;
          // Long lines without line ends go out in batches, so the buffer
          // never has to hold a whole subpath.
          if (k > 512 && !lf.startEnd && !lf.endEnd && !flattenOnly) {
            Polyline(t.dc, rq.points, k + 1);
            rq.points[0] = rq.points[k];
            k = 0;
          }
        }
        if (k + PointCount(7 - reduction) >= limit) {
          // A long subpath is drawn in pieces, each starting at the last
          // point of the one before; only flattening into the buffer needs
          // the whole subpath at once, at a coarser level if need be.
          if (!flattenOnly && k > 0) {
            Polyline(t.dc, rq.points, k + 1);
            if (open) LineEnds(start, cur, startDone, true);
            startDone = true;
            rq.points[0] = rq.points[k];
            k = 0;
            continue;
          }
          restart = true;
          break;
        }
      }
      if (restart) continue;
      if (k > 0 && !flattenOnly) {
        Polyline(t.dc, rq.points, k + 1);
        if (open) LineEnds(start, cur, startDone);
      }
      return short(k);
    }
  }
};

// ---- wide strokes -------------------------------------------------------------
struct WideWalk {
  Twin& t;
  const StrokeRequest& rq;
  const LineFields& lf;
  double half = 0;
  short halfInt = 0;
  int width = 0;
  // The dash element in force, its remaining length, and the next one to take.
  int dashPos = 0;
  int dashRemain = 0;
  int dashNext = 0;
  HPEN hairPen{};

  void Polygon4(CoordPoint a, CoordPoint b, CoordPoint c, CoordPoint d) {
    POINT p[4] = {Map(t, a), Map(t, b), Map(t, c), Map(t, d)};
    Polygon(t.dc, p, 4);
  }

  void Disc(CoordPoint c) {
    POINT a = Map(t, CoordPoint{Coord(c.x - halfInt), Coord(c.y - halfInt)});
    POINT b = Map(t, CoordPoint{Coord(c.x + halfInt), Coord(c.y + halfInt)});
    Ellipse(t.dc, a.x, a.y, b.x, b.y);
  }

  // The cap at end point cur of a line whose direction point is dir.
  void Cap(CoordPoint cur, CoordPoint dir) {
    if (lf.cap == 1) {
      Disc(cur);
    } else if (lf.cap == 2) {
      int dx = cur.x - dir.x, dy = cur.y - dir.y;
      double len = IntHypot(short(dx), short(dy));
      if (len < 1.0) return;
      short e[2] = {RoundToShort(dx * half / len), RoundToShort(dy * half / len)};
      short s[2] = {RoundToShort(-dy / len * half), RoundToShort(dx / len * half)};
      CoordPoint ext = Add(cur, e);
      Polygon4(Add(ext, s), Add(cur, s), Sub(cur, s), Sub(ext, s));
    }
  }

  void TakeDashElement() {
    dashPos = dashNext;
    dashRemain = lf.dash[dashPos] * 4;
    dashNext = dashPos + 1;
    if (dashNext > 7 || lf.dash[dashNext] == 0) dashNext = 0;
  }

  // One polygon along a piece of polyline: the start minus and plus its
  // offset, the inner points plus theirs, the end plus and minus, then the
  // inner points back minus their offsets.
  void PiecePolygon(const CoordPoint* pts, const short (*offs)[2], int n) {
    if (n < 2) return;
    POINT poly[2 * (kMaxFlattenPoints + 2)];
    int m = 0;
    poly[m++] = Map(t, Sub(pts[0], offs[0]));
    for (int i = 0; i < n; ++i) poly[m++] = Map(t, Add(pts[i], offs[i]));
    poly[m++] = Map(t, Sub(pts[n - 1], offs[n - 1]));
    for (int i = n - 2; i >= 1; --i) poly[m++] = Map(t, Sub(pts[i], offs[i]));
    Polygon(t.dc, poly, m);
  }

  // Cuts the polyline pts (with the offset of each point's incoming step,
  // offs[0] the start's) into dash pieces and draws those on dash positions.
  void DashPolyline(const CoordPoint* pts, const short (*offs)[2], int n, bool hair) {
    CoordPoint piece[kMaxFlattenPoints + 2];
    short pieceOffs[kMaxFlattenPoints + 2][2];
    int count = 0;
    auto emit = [&] {
      if (count >= 2 && dashPos % 2 == 0) {
        if (hair) {
          POINT a = Map(t, piece[0]);
          MoveTo(t.dc, a.x, a.y);
          for (int i = 1; i < count; ++i) {
            POINT b = Map(t, piece[i]);
            LineTo(t.dc, b.x, b.y);
          }
        } else {
          PiecePolygon(piece, pieceOffs, count);
        }
      }
      count = 0;
    };
    auto add = [&](CoordPoint p, const short o[2]) {
      if (count >= kMaxFlattenPoints + 2) return;
      piece[count] = p;
      pieceOffs[count][0] = o[0];
      pieceOffs[count][1] = o[1];
      ++count;
    };
    if (!lf.dashed) {
      for (int i = 0; i < n; ++i) add(pts[i], offs[i]);
      emit();
      return;
    }
    for (int i = 0; i + 1 < n; ++i) {
      CoordPoint a = pts[i];
      const short* stepOff = offs[i + 1];
      if (count == 0 && dashRemain >= 1) add(a, i == 0 ? offs[0] : stepOff);
      for (;;) {
        if (dashRemain < 1) {
          emit();
          TakeDashElement();
          add(a, i == 0 && Same(a, pts[0]) ? offs[0] : stepOff);
        }
        short out[2];
        short rest = StepAlongSegment(a, pts[i + 1], short(dashRemain), out);
        if (rest > 0) {
          add(pts[i + 1], stepOff);
          dashRemain = rest;
          break;
        }
        CoordPoint b{out[0], out[1]};
        add(b, stepOff);
        emit();
        dashRemain = 0;
        if (Same(b, pts[i + 1])) break;
        a = b;
      }
    }
    // The piece that reaches beyond the end goes on in the next segment;
    // what was collected so far is drawn now.
    if (count >= 2 && dashPos % 2 == 0) {
      int keep = dashRemain;
      emit();
      dashRemain = keep;
    }
    count = 0;
  }

  void LineSegment(CoordPoint p, CoordPoint cur) {
    short o[2];
    SegmentOffsetVector(p, cur, half, o);
    bool hair = MapLength(t, o[0]) == 0 && MapLength(t, o[1]) == 0;
    if (hair) {
      hairPen = RenderServices.createPalettePen(PS_SOLID, 0, t.colour);
      if (hairPen) SelectObject(t.dc, hairPen);
    }
    CoordPoint pts[2] = {p, cur};
    short offs[2][2] = {{o[0], o[1]}, {o[0], o[1]}};
    DashPolyline(pts, offs, 2, hair);
    if (hair) {
      SelectObject(t.dc, GetStockObject(NULL_PEN));
      if (hairPen) DeleteObject(hairPen);
      hairPen = HPEN();
    }
  }

  // Returns the last-but-one flattened point (the start of the last step).
  CoordPoint CurveSegment(CoordPoint p0, CoordPoint c1, CoordPoint c2, CoordPoint p3, int level) {
    if (level > 7) level = 7;
    if (level < 0) level = 0;
    CoordPoint f[kMaxFlattenPoints];
    FlattenBezier(p0, c1, c2, p3, short(level), f);
    // Short curves need few points: lower the level while the first step is
    // 7 units or less.
    while (level >= 2 && std::abs(f[1].x - f[0].x) + std::abs(f[1].y - f[0].y) <= 7) {
      --level;
      FlattenBezier(p0, c1, c2, p3, short(level), f);
    }
    int n = PointCount(level);
    short offs[kMaxFlattenPoints][2];
    CoordPoint firstDir = !Same(c1, p0) ? c1 : (!Same(c2, p0) ? c2 : p3);
    SegmentOffsetVector(p0, firstDir, half, offs[0]);
    for (int i = 1; i < n; ++i) {
      if (Same(f[i - 1], f[i])) {
        offs[i][0] = offs[i - 1][0];
        offs[i][1] = offs[i - 1][1];
      } else {
        SegmentOffsetVector(f[i - 1], f[i], half, offs[i]);
      }
    }
    DashPolyline(f, offs, n, false);
    // The next dash element begins with the next segment.
    dashRemain = 0;
    for (int i = n - 2; i >= 0; --i)
      if (!Same(f[i], p3)) return f[i];
    return p0;
  }

  void Join(CoordPoint in, CoordPoint cur, CoordPoint next, CoordPoint lastStep, bool lineIn) {
    short a1 = PseudoAngle(in, cur), a2 = PseudoAngle(cur, next);
    short d = AngleDistance(a1, a2);
    short o1[2], o2[2], o1s[2];
    SegmentOffsetVector(in, cur, half, o1);
    SegmentOffsetVector(cur, next, half, o2);
    SegmentOffsetVector(lastStep, cur, half, o1s);
    if (d > kJoinMinAngle && lf.join == 1) {
      Disc(cur);
      return;
    }
    if (d > kJoinMinAngle && d < kMiterMaxAngle && lf.join == 0 && lineIn) {
      CoordPoint a = Add(in, o1), b = Add(cur, o1), c = Add(cur, o2), e = Add(next, o2);
      short m[2];
      if (LineIntersection(a.x, a.y, b.x, b.y, c.x, c.y, e.x, e.y, m)) {
        CoordPoint mp{m[0], m[1]};
        if (IsWithinHalfTurn(a1, a2))
          Polygon4(mp, Add(cur, o2), Sub(cur, o1s), Add(cur, o1s));
        else
          Polygon4(Sub(cur, o2), CoordPoint{Coord(2 * cur.x - mp.x), Coord(2 * cur.y - mp.y)}, Sub(cur, o1s),
                   Add(cur, o1s));
        return;
      }
    }
    Polygon4(Add(cur, o2), Sub(cur, o2), Sub(cur, o1s), Add(cur, o1s));
  }

  // The direction after cur: the first point of a later child that differs
  // from cur, up to the next start point or the end of the container.
  bool LookAhead(PathChildWalk w, CoordPoint cur, CoordPoint* dir) {
    PathChild c;
    for (w.Next(); w.Read(&c); w.Next()) {
      if (c.type == AT_START_POINT || c.type == AT_MOVE_TO) return false;
      if (c.type == AT_LINE_TO && !Same(c.p, cur)) {
        *dir = c.p;
        return true;
      }
      if (c.type == AT_CURVE_TO) {
        for (CoordPoint q : {c.c1, c.c2, c.p})
          if (!Same(q, cur)) {
            *dir = q;
            return true;
          }
      }
    }
    return false;
  }

  void Run() {
    bool env = rq.envelopeFlag != 0;
    width = rq.width;
    if (t.device && width == 0) width = 8;
    half = width * 0.5;
    halfInt = short(width / 2);
    SetPolyFillMode(t.dc, WINDING);
    SelectFillBrush(t);
    SelectObject(t.dc, GetStockObject(NULL_PEN));
    int maxLevel = CurrentViewMapping.maxLevel;

    // prevRaw is the previous point before the envelope mapping, from which
    // the thirds of a straight segment are taken.
    CoordPoint prev{}, prevRaw{}, cur{}, inDir{}, nextDir{}, firstDir{}, lastStep{};
    bool started = false, closed = false, lineIn = false;
    PathChildWalk w{rq.firstChild, rq.container + AtomLength(rq.container), rq.offsetX, rq.offsetY};
    PathChild c;
    for (; w.Read(&c); w.Next()) {
      bool isStart = c.type == AT_START_POINT || c.type == AT_MOVE_TO;
      if (!started && !isStart) continue;
      started = true;
      bool startPending = false, segment = false;
      if (isStart) {
        cur = Envelope(c.p, env);
        startPending = c.type == AT_START_POINT;
        closed = c.type == AT_MOVE_TO;
      } else if (c.type == AT_LINE_TO && !env) {
        cur = c.p;
        if (!Same(prev, cur)) {
          inDir = prev;
          lastStep = prev;
          lineIn = true;
          segment = true;
          LineSegment(prev, cur);
        }
      } else if (c.type == AT_LINE_TO || c.type == AT_CURVE_TO) {
        CoordPoint c1, c2;
        int level = maxLevel + CubicControls(c, prevRaw, &c1, &c2);
        if (level < 7) ++level;
        c1 = Envelope(c1, env);
        c2 = Envelope(c2, env);
        CoordPoint to = Envelope(c.p, env);
        if (!(Same(c1, prev) && Same(c2, prev) && Same(to, prev))) {
          inDir = !Same(c2, to) ? c2 : (!Same(c1, to) ? c1 : prev);
          lineIn = false;
          segment = true;
          lastStep = CurveSegment(prev, c1, c2, to, level);
        }
        cur = to;
      }

      // Look ahead for the direction out of cur.
      bool endPending = false, joinNeeded = false;
      CoordPoint found;
      if (LookAhead(w, cur, &found)) {
        nextDir = found;
        joinNeeded = true;
        if (c.type == AT_MOVE_TO) firstDir = found;
      } else if (closed) {
        nextDir = firstDir;
        joinNeeded = true;
      } else {
        endPending = true;
      }
      if (!segment) joinNeeded = false;
      if (lf.dashed && dashPos % 2 == 1) joinNeeded = false;

      if (startPending) {
        if (!endPending) {
          if (lf.startEnd)
            LineEnd(t, nextDir, cur, width, lf.startEnd);
          else
            Cap(cur, nextDir);
        }
      } else if (endPending && segment) {
        if (lf.endEnd)
          LineEnd(t, inDir, cur, width, lf.endEnd);
        else
          Cap(cur, inDir);
      }
      if (joinNeeded) Join(inDir, cur, nextDir, lastStep, lineIn);
      prev = cur;
      if (isStart || c.type == AT_LINE_TO || c.type == AT_CURVE_TO) prevRaw = c.p;
    }
    SetPolyFillMode(t.dc, ALTERNATE);
  }
};

short Stroke(Twin& t, const StrokeRequest& rq) {
  LineFields lf = ReadLine(rq.line);
  bool wide;
  if (rq.width < 0)
    wide = false;
  else if (t.device)
    wide = rq.width > 8 || lf.dashed;
  else
    wide = MapViewLength(rq.width) > 6 || lf.dashed;
  if (!wide) {
    ThinWalk walk{t, rq, lf};
    return walk.Run();
  }
  WideWalk walk{t, rq, lf};
  walk.Run();
  return 0;
}

}  // namespace

short StrokePathOnScreen(HDC hdc, const uint16_t* container, POINT* points, const uint16_t* firstChild,
                         COLORREF colour, int16_t width, const uint16_t* line, int16_t offsetX,
                         int16_t offsetY, uint16_t envelopeFlag) {
  if (!line || !container) return 0;
  StrokeRequest rq{hdc, container, points, firstChild, colour, width, line, offsetX, offsetY, 0.0, envelopeFlag};
  Twin t{false, hdc, 0.0, colour, kScreenStrokePoints, HPEN(), HBRUSH()};
  short entryWidth = Render.cachedWidth;
  bool hadPen = Render.pen != HPEN(), hadBrush = Render.brush != HBRUSH() || Render.brushColor != kNoCachedColor;
  COLORREF penColour = Render.penColor, brushColour = Render.brushColor;
  short result = Stroke(t, rq);
  Render.requestedWidth = entryWidth;
  if (hadBrush) SelectRenderBrush(brushColour);
  if (hadPen) SelectRenderPen(0, GetGValue(penColour), GetBValue(penColour), GetRValue(penColour), 0);
  return result;
}

short StrokePathAtoms(const StrokeRequest* request) {
  if (!request || !request->line || !request->container) return 0;
  COLORREF colour = RenderServices.separateRgbColor(request->colour);
  if (DeviceStroke.layerColorOn) colour = DeviceStroke.layerColor;
  Twin t{true, request->hdc, request->scale, colour, kDeviceStrokePoints, HPEN(), HBRUSH()};
  short result = Stroke(t, *request);
  if (request->width >= 0) {
    SelectObject(t.dc, GetStockObject(BLACK_PEN));
    SelectObject(t.dc, GetStockObject(BLACK_BRUSH));
    if (t.ownPen) DeleteObject(t.ownPen);
    if (t.ownBrush) DeleteObject(t.ownBrush);
    if (DeviceStroke.cachedBrush) SelectObject(t.dc, DeviceStroke.cachedBrush);
  }
  return result;
}
