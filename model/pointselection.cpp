// Selecting points: select all (kind 2, which selects whole objects outside
// the Select Points tool), the Select Points tool's click on a point, a
// segment or an object (4 and 18), the marquee on points (8), and the
// searches for points near the pointer (5 open ends, 11 any point, for
// snapping).
//
// Point bits: 0x20 the point (the segment's end point) is selected; on a
// curve-to 0x02 its second control point moves with its end and 0x04 its
// first control point moves with the point before it; 0x01 the segment
// itself is selected.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "model/selectwalk.h"
#include "base/status.h"

namespace selectwalk {

namespace {


// The atom after a child within its container, or null at the end.
uint16_t* NextChild(uint16_t* container, uint16_t* a) {
  uint16_t* next = a + AtomLength(a);
  return next < container + AtomLength(container) ? next : nullptr;
}
void MarkFollowingCurve(uint16_t* container, uint16_t* a, bool set) {
  uint16_t* next = NextChild(container, a);
  if (!next || AtomTypeByte(next) != AT_CURVE_TO) return;
  if (set) SetBits(next, PF_CONTROL1_ACTIVE);
  else ClearBits(next, PF_CONTROL1_ACTIVE);
}

bool HasFill(uint16_t* object) {
  const uint16_t* fill = FindFillAtom(object + kInstHeaderWords, object + AtomLength(object));
  return fill && AtomFlagByte(fill) != FK_NONE;
}

}  // namespace

// ---- Kind 2: select all -------------------------------------------------------------------

uint16_t SelectAll(Walk& w) {
  bool points = w.pointsTool;
  uint16_t st = WalkRange(w, 5206, 5207, [&](uint16_t* r, int16_t) {
    if (!IsObject(r) || (Flags(r) & AF_LOCKED)) return false;
    if (!points) {
      if ((Flags(r) & kEither) != kWhole) SelectWhole(r);
    } else if (Flags(r) & kOpen) {
      RedrawMarks(r);
      bool afterEnvelope = false;
      ForEachContainer(r, [&](uint16_t* c) {
        ForEachChild(c, [&](uint16_t* a) {
          uint8_t type = AtomTypeByte(a);
          if (type == AT_TEXT_CHAR) SetBits(a, PF_SELECTED);
          else if (IsPointAtom(type) || type == AT_BITMAP) {
            if (afterEnvelope) MaskBits(a, kPointClearMarks);
            else SetBits(a, 0x26);
          }
          return false;
        });
        if (IsEnvelope(AtomTypeByte(c))) afterEnvelope = true;
        return false;
      });
      if (IsPath(r)) RecalcObjectBounds(r);
      RedrawMarks(r);
    }
    ForEachContainer(r, [&](uint16_t* c) {
      ++w.q->count;
      AddToResult(w, ContainerBox(c));
      return false;
    });
    return false;
  });
  if (w.q->count) (points ? PointsSelected : ObjectsSelected) = 1;
  return st;
}

// ---- Kinds 4 and 18: the Select Points tool's click ---------------------------------------

namespace {

enum PointHitClass { PH_NONE = 0, PH_POINT = 1, PH_CURVE_END = 2, PH_LINE = 3, PH_CURVE = 4, PH_CURVE_START = 5 };

// What a click found in an object.
struct PointHit {
  bool object = false;       // the object is hit (by a point, a segment, its fill or its envelope)
  bool byArea = false;       // by its fill or its envelope, not by a point or segment
  int cls = PH_NONE;
  uint16_t* subpath = nullptr;
  uint16_t* atom = nullptr;  // the point atom hit (for 5 the curve-to)
  uint16_t* before = nullptr;  // the point atom before it
  uint16_t* start = nullptr;  // the subpath's start point
  bool closingStart = false; // the hit point closes the subpath onto its start
};

PointHit ClassifySubpath(const Walk& w, uint16_t* subpath, Coord x, Coord y) {
  PointHit h;
  const bool envelope = IsEnvelope(AtomTypeByte(subpath));
  uint16_t* prev = nullptr;
  uint16_t* start = nullptr;
  ForEachChild(subpath, [&](uint16_t* a) {
    uint8_t type = AtomTypeByte(a);
    int cls = PH_NONE;
    if (IsStart(type)) {
      start = a;
      if (type == AT_START_POINT && Near(AtomPoint(a), x, y, w.pick)) cls = PH_POINT;
    } else if (type == AT_LINE_TO && prev) {
      CoordPoint p = AtomPoint(a), q = AtomPoint(prev);
      if (Near(p, x, y, w.pick)) cls = PH_POINT;
      else if (!Near(q, x, y, w.pick) && PointNearSegment(q.x, q.y, p.x, p.y, x, y, w.pick)) cls = PH_LINE;
    } else if (type == AT_CURVE_TO && prev) {
      CoordPoint p = AtomPoint(a), q = AtomPoint(prev);
      CoordPoint c1{AtomShort(a, kCurveC1X), AtomShort(a, kCurveC1Y)};
      CoordPoint c2{AtomShort(a, kCurveC2X), AtomShort(a, kCurveC2Y)};
      if (Near(p, x, y, w.pick)) cls = PH_CURVE_END;
      // An envelope's nodes are taken at the curve that ends on them, so
      // that its closing node is reached through the closing curve.
      else if (envelope) cls = PH_NONE;
      else if (Near(q, x, y, w.pick)) cls = PH_CURVE_START;
      else if (BezierNearPoint(q, p, c1, c2, x, y, w.pick)) cls = PH_CURVE;
    } else if (type == AT_BITMAP) {
      Box r = BitmapRect(a);
      bool edge = PointNearSegment(r.xmin, r.ymin, r.xmax, r.ymin, x, y, w.pick) ||
                  PointNearSegment(r.xmax, r.ymin, r.xmax, r.ymax, x, y, w.pick) ||
                  PointNearSegment(r.xmax, r.ymax, r.xmin, r.ymax, x, y, w.pick) ||
                  PointNearSegment(r.xmin, r.ymax, r.xmin, r.ymin, x, y, w.pick);
      if (edge || (w.preview && Holds(r, x, y, 0))) cls = PH_POINT;
    }
    if (cls != PH_NONE) {
      h.object = true;
      h.cls = cls;
      h.subpath = subpath;
      h.atom = a;
      h.before = prev;
      h.start = start;
      // A line closing a closed subpath onto its start point selects that
      // start as well; it does not count as a point of its own.
      h.closingStart = (type == AT_LINE_TO || type == AT_CURVE_TO) && start && AtomTypeByte(start) == AT_MOVE_TO &&
                       NextChild(subpath, a) == nullptr && AtomPoint(a).x == AtomPoint(start).x &&
                       AtomPoint(a).y == AtomPoint(start).y;
      return true;
    }
    if (IsPointAtom(type)) prev = a;
    return false;
  });
  return h;
}

PointHit ClassifyObject(const Walk& w, uint16_t* r, Coord x, Coord y) {
  PointHit h;
  if (uint16_t* envelope = EnvelopeOf(r)) {
    // The envelope's own points are its handles: they lie where they are
    // drawn, unmapped, and a click on one selects it for dragging.
    if (Holds(ContainerBox(envelope), x, y, w.pick)) {
      h = ClassifySubpath(w, envelope, x, y);
      if (h.object && h.cls != PH_CURVE && h.cls != PH_LINE) return h;
      h = PointHit{};
    }
    bool hit;
    if (IsText(r)) {
      hit = w.preview ? SelectServices.pointInWarpedText(r, x, y) : SelectServices.pointNearWarpedText(r, x, y, w.pick);
    } else {
      hit = w.preview ? PointInsidePathFill(r, x, y) != 0 : SelectServices.pointNearWarpedPath(r, x, y, w.pick) != 0;
    }
    h.object = h.byArea = hit;
    return h;
  }
  if (!IsPath(r)) return h;
  ForEachContainer(r, [&](uint16_t* c) {
    if (AtomTypeByte(c) != AT_SUBPATH || !Holds(ContainerBox(c), x, y, w.pick)) return false;
    h = ClassifySubpath(w, c, x, y);
    return h.object;
  });
  if (!h.object && w.preview && HasFill(r) && PointInsidePathFill(r, x, y)) h.object = h.byArea = true;
  return h;
}

// Without extend, every point of the object but the one hit loses its
// selection (0xDC); a curve whose start point is not selected loses 0x04.
void ClearOtherPoints(uint16_t* r, const uint16_t* keep) {
  ForEachContainer(r, [&](uint16_t* c) {
    uint16_t* prev = nullptr;
    ForEachChild(c, [&](uint16_t* a) {
      uint8_t type = AtomTypeByte(a);
      if (!IsPointAtom(type) && type != AT_BITMAP) return false;
      if (a != keep) MaskBits(a, kPointClearSegment);
      if (type == AT_CURVE_TO && (!prev || !(Flags(prev) & PF_SELECTED))) MaskBits(a, kPointClearControl1);
      prev = a;
      return false;
    });
    return false;
  });
}

void ApplyPointHit(Walk& w, uint16_t* r, const PointHit& h) {
  bool extend = w.q->extend != 0;
  bool enveloped = EnvelopeOf(r) != nullptr;
  RedrawMarks(r);
  if (!extend) ClearOtherPoints(r, h.atom);
  if (h.byArea) {
    uint8_t f = Flags(r) & uint8_t(~kWhole);
    SetAtomFlagByte(r, extend ? uint8_t(f ^ kOpen) : uint8_t(f | kOpen));
  } else {
    SetAtomFlagByte(r, uint8_t((Flags(r) & ~kWhole) | kOpen));
  }
  if (Flags(r) & kOpen) PointsSelected = 1;
  SelectionQuery* q = w.q;
  uint16_t* a = h.atom;
  switch (h.cls) {
    case PH_POINT:
      if (extend && (Flags(a) & PF_SELECTED)) {
        MaskBits(a, kPointClear);
        MarkFollowingCurve(h.subpath, a, false);
        if (h.closingStart) MaskBits(h.start, kPointClear);
      } else {
        SetBits(a, PF_SELECTED);
      }
      q->hit = 1;
      if ((Flags(a) & PF_CORNER) || AtomTypeByte(a) == AT_LINE_TO) q->selectedPoint = 1;
      if (!h.closingStart) q->count = 1;
      break;
    case PH_CURVE_END:
      if (extend && (Flags(a) & PF_SELECTED)) {
        ClearBits(a, 0x22);
        MarkFollowingCurve(h.subpath, a, false);
      } else {
        SetBits(a, 0x22);
        MarkFollowingCurve(h.subpath, a, true);
        // A curve closing the subpath takes its start along, and with it
        // the first curve's handle.
        if (h.closingStart) {
          SetBits(h.start, 0x22);
          MarkFollowingCurve(h.subpath, h.start, true);
        }
      }
      q->hit = 1;
      q->count = 1;
      break;
    case PH_CURVE_START:
      if (h.before) {
        SetBits(h.before, 0x22);
        if (Flags(h.before) & PF_CORNER) q->selectedPoint = 1;
      }
      SetBits(a, PF_CONTROL1_ACTIVE);
      q->hit = 1;
      break;
    case PH_LINE:
      if (extend) break;
      SetBits(a, 0x21);
      if (h.before) SetBits(h.before, AtomTypeByte(h.before) == AT_CURVE_TO ? 0x22 : 0x20);
      MarkFollowingCurve(h.subpath, a, true);
      q->segment = 1;
      q->count = 1;
      break;
    case PH_CURVE:
      if (extend || enveloped) break;
      SetBits(a, 0x07);
      if (h.before) SetBits(h.before, PF_CONTROL2_ACTIVE);
      q->segment = q->curve = 1;
      q->count = 1;
      break;
  }
  if (h.subpath) AddToResult(w, ContainerBox(h.subpath));
  if (IsPath(r)) RecalcObjectBounds(r);
  if (h.subpath) AddToResult(w, ContainerBox(h.subpath));
  if (enveloped) InvalidateObject(r);
  RedrawMarks(r);
}

}  // namespace

uint16_t PointsClick(Walk& w, bool topmost) {
  const auto* d = static_cast<const int16_t*>(w.q->data);
  if (!d) return 0;
  Coord x = d[0], y = d[1];
  std::optional<StoreCursor> found;
  uint16_t st = WalkRange(w, 5214, 5215, [&](uint16_t* r, int16_t) {
    if (!IsObject(r) || (Flags(r) & AF_LOCKED) || !ClassifyObject(w, r, x, y).object) return false;
    found.emplace(w.rq.cursor);  // the hit before is let go first
    return !topmost;
  });
  if (IsStatusError(st)) return st;
  uint16_t* target = nullptr;
  if (found && found->rq.cursor) {
    ListRequest at = w.rq;
    at.cursor = found->rq.cursor;
    uint16_t cur = ListMgr(LM_CURRENT, &at);
    if (cur == LS_OK) target = at.atom;
    else if (IsStatusError(cur)) ReportWalkError(cur, 5216);
  }
  found.reset();
  if (target) ApplyPointHit(w, target, ClassifyObject(w, target, x, y));
  if (w.q->extend) return st;
  // Without extend the objects not hit leave point editing.
  return WalkRange(w, 5214, 5216, [&](uint16_t* r, int16_t) {
    if (r == target || !IsObject(r) || !(Flags(r) & kOpen)) return false;
    RedrawMarks(r);
    ClearBits(r, kOpen);
    ClearPointBits(r, kPointClear);
    if (IsPath(r)) RecalcObjectBounds(r);
    if (EnvelopeOf(r)) InvalidateObject(r);
    RedrawMarks(r);
    return false;
  });
}

// ---- Kinds 5 and 11: points near the pointer ---------------------------------------------

uint16_t FindPoint(Walk& w, bool openEndsOnly) {
  const auto* d = static_cast<const int16_t*>(w.q->data);
  if (!d) return 0;
  Coord x = d[0], y = d[1];
  auto test = [&](CoordPoint p) {
    if (!Near(p, x, y, w.snap)) return;
    ++w.q->count;
    w.q->box[0] = p.x;
    w.q->box[1] = p.y;
  };
  return WalkRange(w, 5227, 5228, [&](uint16_t* r, int16_t) {
    if (!IsObject(r)) return false;
    ForEachContainer(r, [&](uint16_t* c) {
      uint8_t type = AtomTypeByte(c);
      // Points under an envelope are not where they show.
      if (IsEnvelope(type)) return true;
      if (type == AT_TEXT_LINE) {
        if (!openEndsOnly)
          for (int i = 0; i < 4; ++i) test(CoordPoint{AtomShort(c, kLineCorners + 2 * i), AtomShort(c, kLineCorners + 2 * i + 1)});
        return false;
      }
      uint16_t* first = nullptr;
      uint16_t* last = nullptr;
      ForEachChild(c, [&](uint16_t* a) {
        uint8_t t = AtomTypeByte(a);
        if (!IsPointAtom(t)) return false;
        if (!first) first = a;
        last = a;
        if (!openEndsOnly) test(AtomPoint(a));
        return false;
      });
      if (openEndsOnly && first && AtomTypeByte(first) == AT_START_POINT) {
        test(AtomPoint(first));
        if (last != first) test(AtomPoint(last));
      }
      return false;
    });
    return false;
  });
}

// ---- Kind 8: marquee on points -----------------------------------------------------------

uint16_t PointsMarquee(Walk& w) {
  const auto* d = static_cast<const int16_t*>(w.q->data);
  if (!d) return 0;
  Coord xmin = std::min(d[0], d[2]), xmax = std::max(d[0], d[2]);
  Coord ymin = std::min(d[1], d[3]), ymax = std::max(d[1], d[3]);
  // Strictly inside: a point on the marquee's edge is not taken.
  auto inside = [&](Coord x, Coord y) { return xmin < x && x < xmax && ymin < y && y < ymax; };
  bool extend = w.q->extend != 0;
  if (!extend) ClearStateFlags(w);
  return WalkRange(w, 5212, 5213, [&](uint16_t* r, int16_t) {
    if (!IsObject(r) || !IsPath(r) || (Flags(r) & AF_LOCKED)) return false;
    RedrawMarks(r);
    uint8_t before = Flags(r);
    bool any = false;
    ForEachContainer(r, [&](uint16_t* c) {
      if (AtomTypeByte(c) != AT_SUBPATH) return false;
      bool taken = false;
      ForEachChild(c, [&](uint16_t* a) {
        uint8_t type = AtomTypeByte(a);
        bool in;
        if (type == AT_BITMAP) {
          Box b = BitmapRect(a);
          in = inside(b.xmin, b.ymin) && inside(b.xmax, b.ymax);
        } else if (IsPointAtom(type)) {
          in = inside(AtomShort(a, kPointX), AtomShort(a, kPointY));
        } else {
          return false;
        }
        uint8_t bits = type == AT_CURVE_TO ? 0x22 : PF_SELECTED;
        if (in) {
          any = true;
          if (extend && (Flags(a) & PF_SELECTED)) {
            MaskBits(a, kPointClear);
            if (type == AT_CURVE_TO) MarkFollowingCurve(c, a, false);
          } else {
            SetBits(a, bits);
            if (type == AT_CURVE_TO) MarkFollowingCurve(c, a, true);
            ++w.q->count;
            taken = true;
          }
        } else if (!extend) {
          MaskBits(a, kPointClear);
        }
        return false;
      });
      if (taken) AddToResult(w, ContainerBox(c));
      return false;
    });
    if (any) {
      SetAtomFlagByte(r, uint8_t((Flags(r) & ~kWhole) | kOpen));
      PointsSelected = 1;
    } else if (!extend) {
      ClearBits(r, kOpen);
    }
    RecalcObjectBounds(r);
    if (EnvelopeOf(r) && Flags(r) != before) InvalidateObject(r);
    RedrawMarks(r);
    return false;
  });
}

}  // namespace selectwalk
