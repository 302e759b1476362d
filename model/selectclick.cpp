// Selecting whole objects with the pointer: the marquee (kinds 1 and 26),
// the click on the first or the topmost object under the point (3 and 17),
// the hit test of a point against the selection before a drag (6) and the
// text object taken for editing (14).
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "base/preferences.h"
#include "base/settings.h"
#include "base/status.h"
#include "model/selectwalk.h"

namespace selectwalk {

namespace {

CoordPoint Control1(const uint16_t* a) { return CoordPoint{AtomShort(a, kCurveC1X), AtomShort(a, kCurveC1Y)}; }
CoordPoint Control2(const uint16_t* a) { return CoordPoint{AtomShort(a, kCurveC2X), AtomShort(a, kCurveC2Y)}; }

// A point counts when it lies within the tolerance of one of the four sides, so the middle of a
// large bitmap is a miss here. Callers that accept the interior test for it separately.
bool NearBitmapEdge(const Box& r, Coord x, Coord y, int tol) {
  return PointNearSegment(r.xmin, r.ymin, r.xmax, r.ymin, x, y, short(tol)) ||
         PointNearSegment(r.xmax, r.ymin, r.xmax, r.ymax, x, y, short(tol)) ||
         PointNearSegment(r.xmax, r.ymax, r.xmin, r.ymax, x, y, short(tol)) ||
         PointNearSegment(r.xmin, r.ymax, r.xmin, r.ymin, x, y, short(tol));
}

// A click on the interior of a bitmap counts in preview, and in outline only when the preference
// allows it. Otherwise only the edges respond.
bool InsideBitmapCounts(const Walk& w) { return FramePreferences.bitmapsInOutline || w.preview; }

bool HasFill(uint16_t* object) {
  const uint16_t* fill = FindFillAtom(object + kInstHeaderWords, object + AtomLength(object));
  return fill && AtomFlagByte(fill) != FK_NONE;
}

// The segments of one subpath, mapped through the envelope when there is one.
bool SubpathHit(const Walk& w, uint16_t* subpath, const EnvelopeMap& map, Coord x, Coord y) {
  bool hit = false;
  CoordPoint prev{0, 0};
  // Each atom overwrites hit, so the result depends on the walk ending as soon as the callback
  // returns true.
  ForEachChild(subpath, [&](uint16_t* a) {
    uint8_t type = AtomTypeByte(a);
    // prev carries the mapped end of the last start, line or curve atom, because a segment atom
    // stores only its own end. Every branch that moves the pen must update it, or the next segment
    // is tested from the wrong place.
    if (IsStart(type)) {
      prev = map.Map(AtomPoint(a));
    } else if (type == AT_LINE_TO) {
      CoordPoint p = map.Map(AtomPoint(a));
      hit = PointNearSegment(prev.x, prev.y, p.x, p.y, x, y, w.pick);
      prev = p;
    } else if (type == AT_CURVE_TO) {
      CoordPoint p = map.Map(AtomPoint(a));
      // The end and both control points are mapped first and the hit is tested on the resulting
      // curve, so the test follows the bent outline and not the stored one.
      hit = BezierNearPoint(prev, p, map.Map(Control1(a)), map.Map(Control2(a)), x, y, w.pick);
      prev = p;
    } else if (type == AT_BITMAP) {
      Box r = BitmapRect(a);
      hit = NearBitmapEdge(r, x, y, w.pick) || (InsideBitmapCounts(w) && Holds(r, x, y, 0));
    }
    return hit;
  });
  return hit;
}

// A character counts when the point lies strictly inside the square about its
// position whose half side is the size of the run that styles it.
bool TextLineHit(uint16_t* line, Coord x, Coord y) {
  // Stays 0 until a run atom is met, and with 0 the strict comparison below can never succeed. A
  // character therefore needs its run ahead of it in the line.
  int half = 0;
  bool hit = false;
  // Spaces never hit, and only the low byte of the character word is compared. With a run size of
  // 24 and a character at x 100, x values from 77 to 123 pass, while 76 and 124 do not.
  ForEachChild(line, [&](uint16_t* a) {
    uint8_t type = AtomTypeByte(a);
    if (type == AT_TEXT_RUN) {
      half = AtomShort(a, kRunSize);
    } else if (type == AT_TEXT_CHAR && (AtomWord(a, kCharCode) & 0xFF) != ' ') {
      int cx = AtomShort(a, kCharX), cy = AtomShort(a, kCharY);
      hit = std::abs(x - cx) < half && std::abs(y - cy) < half;
    }
    return hit;
  });
  return hit;
}

}  // namespace

// Tests one object without changing its flags. Boxes are checked first as a cheap rejection, then
// the exact outline or characters. For a bent object the envelope's box takes the place of the
// boxes of its lines or subpaths.
bool ClickHitsObject(Walk& w, uint16_t* object, Coord x, Coord y) {
  uint16_t* envelope = EnvelopeOf(object);
  if (IsText(object)) {
    if (envelope) {
      if (!Holds(ContainerBox(envelope), x, y, w.pick)) return false;
      return w.preview ? SelectServices.pointInWarpedText(object, x, y)
                       : SelectServices.pointNearWarpedText(object, x, y, w.pick);
    }
    bool hit = false;
    ForEachContainer(object, [&](uint16_t* c) {
      hit = AtomTypeByte(c) == AT_TEXT_LINE && Holds(ContainerBox(c), x, y, w.pick) && TextLineHit(c, x, y);
      return hit;
    });
    return hit;
  }
  if (envelope && !Holds(ContainerBox(envelope), x, y, w.pick)) return false;
  // The filled interior counts only in preview. In outline, or for an object without a fill, the
  // click must land near a segment or on a bitmap.
  if (w.preview && HasFill(object) && PointInsidePathFill(object, x, y)) return true;
  EnvelopeMap map;
  // Begin is called with null for an object without an envelope, so one path serves both cases. It
  // is paired with End below, so don't return from the function between the two.
  map.Begin(envelope);
  bool hit = false;
  ForEachContainer(object, [&](uint16_t* c) {
    if (AtomTypeByte(c) != AT_SUBPATH) return false;
    // The subpath's own box is consulted only without an envelope, since a bent object's segments
    // are tested at their mapped positions, which that box need not enclose.
    if (!envelope && !Holds(ContainerBox(c), x, y, w.pick)) return false;
    hit = SubpathHit(w, c, map, x, y);
    return hit;
  });
  map.End();
  return hit;
}

// ---- Kinds 1 and 26: marquee ------------------------------------------------------------

uint16_t Marquee(Walk& w, bool grown) {
  const auto* d = static_cast<const int16_t*>(w.q->data);
  if (!d) return 0;
  // Growing stays within the coordinate range rather than wrapping round.
  int grow = grown ? 1 : 0;
  auto clamp = [](int v) { return Coord(std::clamp(v, -32768, 32767)); };
  // The two corners may come in any order. A drag from (50, 80) to (10, 20) gives x 10 to 50 and y
  // 20 to 80, and the grown kind makes that 9 to 51 and 19 to 81.
  Box rect{clamp(std::min(d[0], d[2]) - grow), clamp(std::max(d[0], d[2]) + grow), clamp(std::min(d[1], d[3]) - grow),
           clamp(std::max(d[1], d[3]) + grow)};
  bool extend = w.q->extend != 0;
  // Must come before the walk, which sets ObjectsSelected again as it takes objects.
  if (!extend) ClearStateFlags(w);
  return WalkRange(w, 5225, 5226, [&](uint16_t* r, int16_t) {
    if (IsFrame(r)) {
      ClearBits(r, kEither);
      return false;
    }
    if (!IsObject(r) || (Flags(r) & AF_LOCKED)) return false;
    // The new state is worked out in a local copy and written once after all containers are seen,
    // so the marks are redrawn only for an object whose flags really change.
    uint8_t before = Flags(r);
    uint8_t flags = before;
    bool any = false;
    Box insideBoxes = kEmptyBox;
    ForEachContainer(r, [&](uint16_t* c) {
      Box b = ContainerBox(c);
      // A container must lie completely inside, and touching the marquee's edge still counts as
      // inside. Mere overlap does not.
      bool inside = b.xmin >= rect.xmin && b.xmax <= rect.xmax && b.ymin >= rect.ymin && b.ymax <= rect.ymax;
      if (inside) {
        any = true;
        if (!extend) {
          flags = uint8_t((flags & ~kOpen) | kWhole);
          AddToResult(w, b);
        } else {
          // With extend the boxes are held back, because it isn't known until the toggle below
          // whether the object ends up selected. One toggled off must not enlarge the result box.
          UnionBox(&insideBoxes, &b);
        }
      } else if (!extend) {
        flags &= uint8_t(~kEither);
      }
      // An envelope's box stands for the object it bends.
      return IsEnvelope(AtomTypeByte(c));
    });
    // Shift toggles the object once, however many of its containers lie
    // inside: toggling per container would leave an object of two as it was.
    if (extend && any) {
      flags ^= kWhole;
      if (flags & kWhole) AddToResult(w, insideBoxes);
    }
    if (flags != before) {
      RedrawMarks(r);
      SetAtomFlagByte(r, flags);
      // Point bits have a meaning only while the object is selected or open, so they go when both
      // flags are gone.
      if (!(flags & kEither)) ClearPointBits(r, kPointClear);
      RedrawMarks(r);
    }
    // Counts objects, not containers, and leaves out those that the toggle has just deselected.
    if (any && (flags & kWhole)) {
      ++w.q->count;
      ObjectsSelected = 1;
    }
    return false;
  });
}

// ---- Kinds 3 and 17: click ------------------------------------------------------------

namespace {

// Puts the object's new selection state in place, marks redrawn around it.
void TakeObject(Walk& w, uint16_t* r, bool select) {
  uint8_t before = Flags(r);
  uint8_t after = select ? uint8_t((before & ~kOpen) | kWhole) : uint8_t(before & ~kEither);
  if (after != before) {
    RedrawMarks(r);
    SetAtomFlagByte(r, after);
    if (!select) ClearPointBits(r, kPointClear);
    RedrawMarks(r);
  }
  // Count and box are updated even when the flags did not change, so an object that was already
  // selected is still reported.
  if (select) {
    ++w.q->count;
    AddContainerBoxes(w, r);
    ObjectsSelected = 1;
  }
}

}  // namespace

// Works in two walks: the first finds the object under the point, the second applies the new state
// to it, its group and the rest. The group can lie on both sides of the hit object, so it can't be
// handled while still searching.
uint16_t Click(Walk& w, bool topmost) {
  const auto* d = static_cast<const int16_t*>(w.q->data);
  if (!d) return 0;
  Coord x = d[0], y = d[1];
  int locFirst = 5217, locNext = 5218;

  // Find the object: the first hit, or the last one for the topmost; a clone
  // of the walk's cursor remembers it.
  std::optional<StoreCursor> found;
  uint16_t st = WalkRange(w, locFirst, locNext, [&](uint16_t* r, int16_t) {
    if (IsFrame(r)) ClearBits(r, kEither);
    if (!IsObject(r) || (Flags(r) & AF_LOCKED) || !ClickHitsObject(w, r, x, y)) return false;
    found.emplace(w.rq.cursor);  // the hit before is let go first
    return !topmost;
  });
  // A click on nothing returns here, before any object is deselected and with hit not set.
  // Clearing the selection on a miss is left to the caller.
  if (IsStatusError(st) || !found || !found->rq.cursor) return st;
  // The request is copied and only its cursor replaced, so that the remembered record is fetched
  // without moving the walk's own cursor.
  ListRequest at = w.rq;
  at.cursor = found->rq.cursor;
  st = ListMgr(LM_CURRENT, &at);
  uint16_t* target = st == LS_OK ? at.atom : nullptr;
  found.reset();
  if (!target) {
    if (IsStatusError(st)) ReportWalkError(st, topmost ? 5219 : 5217);
    return st;
  }

  // Take it, with its whole group; with extend the group follows the
  // object's new state, so that Shift-clicking a member toggles all of them.
  bool extend = w.q->extend != 0;
  // The clicked object alone decides for the group. If it is selected as a whole, extend deselects
  // every unlocked member, even with others not selected; if it is only open for point editing,
  // they all become selected as wholes.
  bool select = extend ? !(Flags(target) & kWhole) : true;
  int16_t group = AtomShort(target, kInstGroupId);
  if (!extend) ClearStateFlags(w);
  st = WalkRange(w, topmost ? 5219 : 5217, topmost ? 5220 : 5218, [&](uint16_t* r, int16_t) {
    if (!IsObject(r)) return false;
    // The hit object is recognised by its address, so records must stay where they are between the
    // two walks. Group id 0 means no group; without that check, one click would take all ungrouped
    // objects.
    bool member = r == target || (group != 0 && AtomShort(r, kInstGroupId) == group && !(Flags(r) & AF_LOCKED));
    if (member) {
      TakeObject(w, r, select);
    } else if (!extend) {
      // Reached also by locked objects and locked members of the group, which lose their selection
      // on a plain click. With extend, everything outside the group stays as it was.
      DeselectObject(r);
    }
    return false;
  });
  w.q->hit = 1;
  return st;
}

// ---- Kind 6: hit test against the selection --------------------------------------------

namespace {

// Tests the atoms of one subpath of a selected path object.
bool SelectedSubpathHit(Walk& w, uint16_t* subpath, const EnvelopeMap& map, bool open, Coord x, Coord y,
                        int16_t* queryPoint) {
  SelectionQuery* q = w.q;
  CoordPoint prev{0, 0};
  bool done = false;
  // End points count only in an object open for point editing, and only when they are selected
  // themselves.
  auto endPointHit = [&](uint16_t* a, CoordPoint p, bool lineTo) {
    if (!open || !(Flags(a) & PF_SELECTED) || !Near(p, x, y, w.pick)) return false;
    q->hit = 1;
    if (lineTo || (Flags(a) & PF_CORNER)) q->selectedPoint = 1;
    return true;
  };
  ForEachChild(subpath, [&](uint16_t* a) {
    uint8_t type = AtomTypeByte(a);
    if (IsStart(type)) {
      prev = map.Map(AtomPoint(a));
      done = endPointHit(a, prev, false);
    } else if (type == AT_LINE_TO) {
      CoordPoint p = map.Map(AtomPoint(a));
      // The end point is tried before the segment, because near the end both would match and the
      // point must win. In an open object only selected segments respond; in one selected as a
      // whole, every segment does.
      if (endPointHit(a, p, true)) {
        done = true;
      } else if (((Flags(a) & PF_SEGMENT_SELECTED) || !open) && PointNearSegment(prev.x, prev.y, p.x, p.y, x, y, w.pick)) {
        q->hit = 1;
        if (open) q->segment = 1;
        done = true;
      }
      prev = p;
    } else if (type == AT_CURVE_TO) {
      CoordPoint p = map.Map(AtomPoint(a));
      CoordPoint c1 = map.Map(Control1(a)), c2 = map.Map(Control2(a));
      if (endPointHit(a, p, false)) {
        done = true;
      } else if (open && (Flags(a) & PF_CONTROL1_ACTIVE) && Near(c1, x, y, w.pick)) {
        q->handle = 1;
        // A control handle is reported through handle alone, with hit and segment reset. The
        // caller's point is overwritten with the handle's mapped position, and the anchor it
        // belongs to is stored: the previous point for the first handle, the curve's own end for
        // the second.
        q->segment = q->hit = 0;
        StoreLastPoint(prev);
        queryPoint[0] = c1.x;
        queryPoint[1] = c1.y;
        done = true;
      } else if (open && (Flags(a) & PF_CONTROL2_ACTIVE) && Near(c2, x, y, w.pick)) {
        q->handle = 1;
        q->segment = q->hit = 0;
        StoreLastPoint(p);
        queryPoint[0] = c2.x;
        queryPoint[1] = c2.y;
        done = true;
      } else if (BezierNearPoint(prev, p, c1, c2, x, y, w.pick)) {
        // Near either end the curve is not taken as a segment, and the walk goes on to later
        // atoms. A hit here sets segment and curve but leaves hit alone.
        if (open && (Flags(a) & PF_SEGMENT_SELECTED) && !Near(prev, x, y, w.pick) && !Near(p, x, y, w.pick)) {
          q->segment = q->curve = 1;
          q->handle = 0;
          done = true;
        } else if (!open) {
          q->hit = 1;
          done = true;
        }
      }
      prev = p;
    } else if (type == AT_BITMAP) {
      Box r = BitmapRect(a);
      Coord mx = Coord((r.xmin + r.xmax) / 2), my = Coord((r.ymin + r.ymax) / 2);
      // Corners and side midpoints; the midpoints are rounded toward zero, so sides at 10 and 25
      // give 17.
      const CoordPoint handles[8] = {{r.xmin, r.ymin}, {mx, r.ymin}, {r.xmax, r.ymin}, {r.xmax, my},
                                     {r.xmax, r.ymax}, {mx, r.ymax}, {r.xmin, r.ymax}, {r.xmin, my}};
      bool onHandle = std::any_of(std::begin(handles), std::end(handles),
                                  [&](CoordPoint h) { return Near(h, x, y, w.pick); });
      if (onHandle) {
        // A bitmap handle sets handle without hit, whereas the edge or interior below sets both,
        // and that is how the caller tells them apart. The test also writes to the record: in an
        // open object the atom's flag is set for an edge or interior hit, and it is cleared on a
        // handle or a miss.
        q->handle = 1;
        ClearBits(a, PF_CONTROL1_ACTIVE);
        done = true;
      } else if (NearBitmapEdge(r, x, y, w.pick) || (InsideBitmapCounts(w) && Holds(r, x, y, 0))) {
        q->hit = q->handle = 1;
        if (open) SetBits(a, PF_CONTROL1_ACTIVE);
        done = true;
      } else {
        ClearBits(a, PF_CONTROL1_ACTIVE);
      }
    }
    return done;
  });
  return done;
}

bool SelectedTextHit(Walk& w, uint16_t* text, Coord x, Coord y) {
  if (EnvelopeOf(text))
    return w.preview ? SelectServices.pointInWarpedText(text, x, y)
                     : SelectServices.pointNearWarpedText(text, x, y, w.pick);
  // Text selected as a whole is hit anywhere in a line's box, with no tolerance. Text open for
  // point editing responds only near the position of a selected character, within the snap
  // distance instead of the pick distance.
  bool open = Flags(text) & kOpen;
  bool hit = false;
  ForEachContainer(text, [&](uint16_t* line) {
    if (AtomTypeByte(line) != AT_TEXT_LINE) return false;
    if (!open) {
      hit = Holds(ContainerBox(line), x, y, 0);
      return hit;
    }
    ForEachChild(line, [&](uint16_t* a) {
      hit = AtomTypeByte(a) == AT_TEXT_CHAR && (Flags(a) & PF_SELECTED) &&
            Near(CoordPoint{AtomShort(a, kCharX), AtomShort(a, kCharY)}, x, y, w.snap);
      return hit;
    });
    return hit;
  });
  return hit;
}

}  // namespace

// The data must be writable, since a hit on a control handle replaces the point in it. x and y are
// copied first, so the tests keep using the original point. The walk ends at the first selected
// object that is hit, so count rises by one at most.
uint16_t HitTest(Walk& w) {
  auto* d = static_cast<int16_t*>(w.q->data);
  if (!d) return 0;
  Coord x = d[0], y = d[1];
  return WalkRange(w, 5241, 5242, [&](uint16_t* r, int16_t) {
    if (!IsObject(r) || !(Flags(r) & kEither)) return false;
    bool open = Flags(r) & kOpen;
    bool done = false;
    if (IsText(r)) {
      done = SelectedTextHit(w, r, x, y);
      if (done) w.q->hit = 1;
    } else {
      uint16_t* envelope = EnvelopeOf(r);
      if (w.preview && HasFill(r) && PointInsidePathFill(r, x, y)) {
        // The interior drags an object selected as a whole. In one open for point editing it
        // settles nothing, and the search goes on to its points and segments.
        w.q->hit = open ? 0 : 1;
        done = !open;
      }
      // The envelope's selected handles first, where they are drawn.
      if (!done && envelope && open) {
        // This map is left without Begin, because the envelope's own points are not bent by the
        // envelope.
        EnvelopeMap unmapped;
        done = SelectedSubpathHit(w, envelope, unmapped, open, x, y, d);
      }
      if (!done) {
        EnvelopeMap map;
        map.Begin(envelope);
        ForEachContainer(r, [&](uint16_t* c) {
          if (AtomTypeByte(c) == AT_SUBPATH) done = SelectedSubpathHit(w, c, map, open, x, y, d);
          return done;
        });
        map.End();
      }
    }
    if (done) ++w.q->count;
    return done;
  });
}

// ---- Kind 14: the text object to edit ----------------------------------------------------

uint16_t TextForEditing(Walk& w) {
  const auto* d = static_cast<const int16_t*>(w.q->data);
  if (!d) return 0;
  Coord x = d[0], y = d[1];
  // Only the first text hit is taken, but the walk continues so that all later objects are still
  // deselected.
  bool taken = false;
  return WalkRange(w, 5221, 5222, [&](uint16_t* r, int16_t) {
    if (!IsObject(r)) return false;
    if (IsPath(r)) {
      DeselectObject(r);
      return false;
    }
    bool hit = false;
    Box lineBox{};
    if (!taken && !(Flags(r) & AF_LOCKED)) {
      if (uint16_t* envelope = EnvelopeOf(r)) {
        lineBox = ContainerBox(envelope);
        hit = Holds(lineBox, x, y, 0);
      } else {
        // lineBox changes with each container and is used only after a hit, when it holds the box
        // of the line that stopped the walk.
        ForEachContainer(r, [&](uint16_t* line) {
          lineBox = ContainerBox(line);
          hit = AtomTypeByte(line) == AT_TEXT_LINE && Holds(lineBox, x, y, 0);
          return hit;
        });
      }
    }
    if (hit) {
      taken = true;
      RedrawMarks(r);
      SetAtomFlagByte(r, uint8_t((Flags(r) & ~AF_BUILT) | kWhole));
      RedrawMarks(r);
      // Copied after the flags are set, so the copy carries the new state. The buffer must have
      // room for the whole record.
      if (w.q->buffer) CopyWords(w.q->buffer, r, AtomLength(r));
      AddToResult(w, lineBox);
      w.q->count = 1;
    } else if (Flags(r) & kEither) {
      RedrawMarks(r);
      SetAtomFlagByte(r, uint8_t((Flags(r) & ~kEither) | AF_BUILT));
      RedrawMarks(r);
    }
    return false;
  });
}

}  // namespace selectwalk
