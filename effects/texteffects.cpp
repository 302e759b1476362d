// The text effects: the selection checked and read, the guide paths
// flattened, every visible character's glyph placed along them, and the
// characters put into the drawing in place of the text.
#include "effects/texteffects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/atombuffer.h"
#include "base/busy.h"
#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/status.h"
#include "effects/envelopecommands.h"
#include "effects/textlinestate.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/geometry.h"
#include "model/liststore.h"
#include "model/modify.h"
#include "model/select.h"
#include "model/textservices.h"

namespace {

constexpr int16_t kFirstLayer = 1, kLastLayer = 250;
constexpr int kLocWalkNext = 4400, kLocWalkFirst = 4401, kLocListLock = 4408, kLocListAlloc = 4409;
constexpr int kLocGlyphLock = 4411, kLocWalkLock = 4412, kLocHeightLock = 4400;
constexpr uint16_t kCarriageReturn = 13, kLineFeed = 10, kSpace = 32;
constexpr uint8_t kMadeFlag = 0x80;
constexpr int kMaxCurveLevel = 7, kCurveLevelStep = 4;

bool Invisible(uint16_t code) { return code == kCarriageReturn || code == kLineFeed || code == kSpace; }
bool IsStart(uint8_t type) { return type == AT_START_POINT || type == AT_MOVE_TO; }
Coord Wrap(int32_t v) { return Coord(int16_t(uint16_t(uint32_t(v)))); }
void SetPoint(uint16_t* a, int index, CoordPoint p) {
  SetAtomWord(a, index, uint16_t(p.x));
  SetAtomWord(a, index + 1, uint16_t(p.y));
}

// Each point atom of every subpath container of a path, in order.
template <typename Visit>
void EachPathPoint(const uint16_t* path, Visit visit) {
  EachChildAtom(path, kInstHeaderWords, [&](const uint16_t* a, uint16_t length) {
    if (AtomTypeByte(a) == AT_SUBPATH && length >= kSubpathHeaderWords)
      EachChildAtom(a, kSubpathHeaderWords, [&](const uint16_t* c, uint16_t n) { return visit(c, n); });
    return true;
  });
}

int CurveLevel(const uint16_t* curve) {
  return std::clamp(AtomShort(curve, kCurveLevel) + kCurveLevelStep, 0, kMaxCurveLevel);
}

double SegmentLength(CoordPoint a, CoordPoint b) { return IntHypot(short(b.x - a.x), short(b.y - a.y)); }
double BackAngle(CoordPoint from, CoordPoint to) { return std::atan2(double(from.y - to.y), double(from.x - to.x)); }

}  // namespace

// ---- The guide paths ------------------------------------------------------------------

int32_t CountPathPoints(const uint16_t* path) {
  int32_t count = 0;
  bool bitmap = false;
  EachPathPoint(path, [&](const uint16_t* c, uint16_t n) {
    uint8_t type = AtomTypeByte(c);
    if (type == AT_BITMAP) bitmap = true;
    if ((IsStart(type) || type == AT_LINE_TO) && n >= kPointWords) ++count;
    if (type == AT_CURVE_TO && n >= kCurveWords) count += (1 << CurveLevel(c)) + 1;
    return !bitmap;
  });
  return bitmap ? -1 : count;
}

void FlattenPathPoints(const uint16_t* path, CoordPoint* list) {
  int32_t at = 0;
  CoordPoint current{};
  EachPathPoint(path, [&](const uint16_t* c, uint16_t n) {
    uint8_t type = AtomTypeByte(c);
    if ((IsStart(type) || type == AT_LINE_TO) && n >= kPointWords) {
      current = AtomPoint(c, kPointX);
      list[at++] = current;
    } else if (type == AT_CURVE_TO && n >= kCurveWords) {
      int level = CurveLevel(c);
      CoordPoint end = AtomPoint(c, kCurveEndX);
      FlattenBezier(current, AtomPoint(c, kCurveC1X), AtomPoint(c, kCurveC2X), end, short(level), list + at);
      at += 1 << level;
      list[at++] = end;
      current = end;
    }
    return true;
  });
}

void FirstSubpathRange(const uint16_t* path, PathTrack* track) {
  int32_t at = 0, secondStart = -1;
  int starts = 0;
  bool firstClosed = false;
  EachPathPoint(path, [&](const uint16_t* c, uint16_t n) {
    uint8_t type = AtomTypeByte(c);
    if (IsStart(type) && n >= kPointWords) {
      if (starts == 0) firstClosed = type == AT_MOVE_TO;
      if (starts == 1) secondStart = at;
      ++starts;
    }
    if ((IsStart(type) || type == AT_LINE_TO) && n >= kPointWords) ++at;
    if (type == AT_CURVE_TO && n >= kCurveWords) at += (1 << CurveLevel(c)) + 1;
    return secondStart < 0;
  });
  track->first = 0;
  track->closed = firstClosed;
  track->last = (secondStart > 0 && firstClosed) ? secondStart - 1 : track->count - 1;
}

PathCrossing PathHeightAt(const PathTrack& track, const CoordPoint* list, Coord x) {
  PathCrossing found{{x, 0}, -1};
  int32_t best = 0;
  for (int32_t i = std::max(track.first, 0); i < track.last && i + 1 < track.count; ++i) {
    CoordPoint a = list[i], b = list[i + 1];
    if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x)) continue;
    int32_t dx = b.x - a.x, dy = b.y - a.y;
    int32_t y = dx == 0 ? a.y : a.y + (dy * int32_t(x)) / dx - (dy * int32_t(a.x)) / dx;
    int32_t distance = std::abs(y - int32_t(track.box.ymin));
    bool better = found.segment < 0 || (track.mode == 0 ? distance > best : distance < best);
    if (!better) continue;
    best = distance;
    found = PathCrossing{{x, Wrap(y)}, i};
  }
  if (found.segment < 0 && track.count > 0) {
    Coord y1 = list[std::clamp(track.first, 0, track.count - 1)].y;
    Coord y2 = list[std::clamp(track.last, 0, track.count - 1)].y;
    found.point.y = track.mode == 0 ? std::max(y1, y2) : std::min(y1, y2);
  }
  return found;
}

void PointAlongPath(int32_t offset, int32_t start, CoordPoint reference, const PathTrack& track,
                    const CoordPoint* list, CoordPoint* point, double* angle) {
  const int32_t first = std::max(track.first, 0), last = std::min(track.last, track.count - 1);
  if (last < first) return;
  start = std::clamp(start, first, last);
  if (last == first) {
    *point = list[first];
    return;
  }
  const bool forwards = offset >= 0;
  // Segment i runs from point i to point i + 1; the walk measures from its
  // start going forwards and from its end going backwards.
  int32_t i = std::min(start, last - 1);
  double distance = forwards ? double(offset) + SegmentLength(reference, list[i])
                             : SegmentLength(list[i + 1], reference) - double(offset);
  double sum = 0, turnStart = 0;
  int32_t steps = 0;
  const int32_t segments = last - first;
  for (;;) {
    CoordPoint a = list[i], b = list[i + 1];
    double length = SegmentLength(a, b);
    if (sum + length > distance) {
      double t = (distance - sum) / length;
      CoordPoint from = forwards ? a : b, to = forwards ? b : a;
      *point = CoordPoint{Coord(std::trunc(from.x + (to.x - from.x) * t)),
                          Coord(std::trunc(from.y + (to.y - from.y) * t))};
      *angle = BackAngle(a, b);
      return;
    }
    sum += length;
    int32_t next = forwards ? i + 1 : i - 1;
    if (next < first || next > last - 1) {
      if (!track.closed) {
        *point = forwards ? list[last] : list[first];
        return;
      }
      next = forwards ? first : last - 1;
    }
    i = next;
    // Once round a closed range: with no length it never reaches the
    // distance, so the walk ends at the point reached; otherwise whole
    // turns are skipped, which the sums (whole numbers) allow exactly.
    if (++steps % segments == 0) {
      double turn = sum - turnStart;
      if (turn <= 0) {
        *point = forwards ? list[i] : list[i + 1];
        return;
      }
      sum += std::floor((distance - sum) / turn) * turn;
      turnStart = sum;
    }
  }
}

void ReversePathTrack(PathTrack* track, CoordPoint* list) {
  std::reverse(list, list + track->count);
  int32_t first = track->count - 1 - track->last, last = track->count - 1 - track->first;
  track->first = first;
  track->last = last;
}

// ---- Placing the glyph points -------------------------------------------------------

namespace {

CoordPoint TransformPoint(const GlyphPlacement& p, CoordPoint at, bool endPoint, bool* swapped) {
  const int32_t x = Wrap(p.dx + at.x);
  switch (p.kind) {
    case kTextShapeToPath: {
      const PathTrack& t = *p.tracks[0];
      int32_t h = PathHeightAt(t, p.lists[0], Coord(x)).point.y;
      if (t.mode == 1) h -= p.height;
      return CoordPoint{Coord(x), Wrap(at.y + p.dy + h)};
    }
    case kTextBetweenPaths: {
      int32_t s = Wrap(at.y + p.dy);
      int32_t top = PathHeightAt(*p.tracks[0], p.lists[0], Coord(x)).point.y;
      int32_t bottom = PathHeightAt(*p.tracks[1], p.lists[1], Coord(x)).point.y;
      // An end point exchanges the paths where they cross, and the exchange
      // holds for the control points of the rest of the character.
      if (endPoint ? top < bottom : *swapped) {
        std::swap(top, bottom);
        if (endPoint) *swapped = true;
      }
      int32_t gap = int16_t(top - bottom);
      // A text of no height has nothing to scale: it lies on the lower path.
      int32_t scaled = p.height ? (gap * s) / p.height : 0;
      return CoordPoint{Coord(x), Wrap(bottom + scaled)};
    }
    default: {
      double ux = double(Wrap(at.x + p.dx) - p.q.x), uy = double(Wrap(at.y + p.dy) - p.q.y);
      double theta = p.angle + M_PI;
      double c = std::cos(theta), s = std::sin(theta);
      return CoordPoint{Wrap(p.q.x + int32_t(std::trunc(ux * c - uy * s))),
                        Wrap(p.q.y + int32_t(std::trunc(ux * s + uy * c)))};
    }
  }
}

}  // namespace

void TransformGlyphPoints(const GlyphPlacement& placement, uint16_t* atom, bool* swapped) {
  uint8_t type = AtomTypeByte(atom);
  uint16_t length = AtomLength(atom);
  auto endPoint = [&](int index) {
    SetPoint(atom, index, TransformPoint(placement, AtomPoint(atom, index), true, swapped));
  };
  if ((IsStart(type) || type == AT_LINE_TO) && length >= kPointWords) {
    endPoint(kPointX);
  } else if (type == AT_CURVE_TO && length >= kCurveWords) {
    endPoint(kCurveEndX);
    for (int index : {kCurveC1X, kCurveC2X})
      SetPoint(atom, index, TransformPoint(placement, AtomPoint(atom, index), false, swapped));
  }
}

// ---- The command --------------------------------------------------------------------

namespace {

// A text line's running state: the font of its current style run and the
// line-style and fill atoms its characters take.
// Every visible character of every line of a text object, with its line's
// state and its glyph; visit returns false to stop. A glyph that cannot be
// had stops the walk too (missed is then set).
template <typename Visit>
void EachVisibleGlyph(const uint16_t* text, uint16_t* glyphs, bool* missed, Visit visit) {
  *missed = false;
  bool going = true;
  EachChildAtom(text, kInstHeaderWords, [&](const uint16_t* line, uint16_t length) {
    if (AtomTypeByte(line) != AT_TEXT_LINE || length < kTextLineHeaderWords) return true;
    TextLineState s;
    EachChildAtom(line, kTextLineHeaderWords, [&](const uint16_t* c, uint16_t n) {
      if (!TakeTextLineChild(s, line, c, n) || Invisible(AtomWord(c, kCharCode))) return true;
      const uint16_t* glyph = RequestTextGlyph(s, AtomWord(c, kCharCode), glyphs);
      if (!glyph) {
        *missed = true;
        going = false;
      } else {
        going = visit(s, c, glyph);
      }
      return going;
    });
    return going;
  });
}

template <typename Visit>
void EachLine(const uint16_t* text, Visit visit) {
  EachChildAtom(text, kInstHeaderWords, [&](const uint16_t* line, uint16_t length) {
    if (AtomTypeByte(line) == AT_TEXT_LINE && length >= kTextLineHeaderWords) visit(line);
    return true;
  });
}

// The extent of the text's ink: xmin and ymin from the characters'
// positions (ymin the lowest baseline), xmax and ymax from the first point
// of each of their outlines' point atoms.
struct TextExtent {
  int32_t xmin = 32767, xmax = -32767, ymin = 32767, ymax = -32767;
  int32_t Height() const { return ymax - ymin; }
};

TextExtent MeasureText(const uint16_t* text, uint16_t* glyphs) {
  TextExtent e;
  bool missed;
  EachVisibleGlyph(text, glyphs, &missed, [&](TextLineState&, const uint16_t* c, const uint16_t* glyph) {
    CoordPoint at = AtomPoint(c, kCharX);
    e.xmin = std::min<int32_t>(e.xmin, at.x);
    e.ymin = std::min<int32_t>(e.ymin, at.y);
    EachChildAtom(glyph, kGlyphHeaderWords, [&](const uint16_t* a, uint16_t n) {
      uint8_t type = AtomTypeByte(a);
      if (type >= AT_START_POINT && type <= AT_CURVE_TO && n >= kPointWords) {
        e.xmax = std::max<int32_t>(e.xmax, AtomShort(a, kPointX) + at.x);
        e.ymax = std::max<int32_t>(e.ymax, AtomShort(a, kPointY) + at.y);
      }
      return true;
    });
    return true;
  });
  return e;
}

Box LineBoxUnion(const uint16_t* text) {
  Box u = kEmptyBox;
  EachLine(text, [&](const uint16_t* line) {
    Box b = AtomBox(line, kLineBox);
    UnionBox(&u, &b);
  });
  return u;
}

bool AllLinesHorizontal(const uint16_t* text) {
  bool any = false, level = true;
  EachLine(text, [&](const uint16_t* line) {
    any = true;
    if (AtomShort(line, kLineSetting) != 0) level = false;
  });
  return any && level;
}

SelectionStats Statistics() {
  SelectionStats stats{};
  SelectionQuery q{};
  q.data = &stats;
  SelectObjects(SK_STATISTICS, &q);
  return stats;
}

void Warn(UINT text) { MessageBoxById(IDS_CAP_TEXT_EFFECTS, text, nullptr, MB_ICONEXCLAMATION); }
void Internal(UINT text, int location) {
  ErrorBox(IDS_CAP_TEXT_EFFECTS, text, nullptr, location, MB_ICONEXCLAMATION);
}

// One guide path read for the command: its track and its point list.
struct Guide {
  PathTrack track{};
  OwnedGlobal block;
};

// What the walk over the selection found.
struct Selection {
  Guide guides[2];
  int paths = 0;
  OwnedGlobal text;
  bool haveText = false;
  Box area = kEmptySelectionBox;
};

enum class Outcome { kDone, kRefused };

// Reads one guide path into the next track.
Outcome TakeGuide(const uint16_t* path, UINT refusal, Selection* found) {
  int32_t count = CountPathPoints(path);
  if (count < 0) {
    Warn(refusal);
    return Outcome::kRefused;
  }
  Guide& g = found->guides[found->paths];
  g.block.handle = GlobalAlloc(GMEM_MOVEABLE, DWORD(std::max<int32_t>(count, 1)) * sizeof(CoordPoint));
  if (!g.block.handle) {
    Internal(IDS_OUT_OF_MEMORY, kLocListAlloc);
    return Outcome::kRefused;
  }
  GlobalLockRef list(g.block.handle);
  if (!list.data) {
    Internal(IDS_WINDOWS_RESOURCE_ERROR, kLocListLock);
    return Outcome::kRefused;
  }
  FlattenPathPoints(path, list.As<CoordPoint>());
  g.track.points = g.block.handle;
  g.track.count = count;
  ObjectBounds(path, &g.track.box);
  FirstSubpathRange(path, &g.track);
  UnionBox(&found->area, &g.track.box);
  ++found->paths;
  return Outcome::kDone;
}

Outcome TakeText(const uint16_t* text, Selection* found) {
  if (!AllLinesHorizontal(text)) {
    Warn(IDS_TEXT_MUST_BE_HORIZONTAL);
    return Outcome::kRefused;
  }
  uint16_t words = AtomLength(text);
  found->text.handle = GlobalAlloc(GMEM_MOVEABLE, DWORD(words) * 2);
  if (!found->text.handle) {
    Warn(IDS_OUT_OF_MEMORY);
    return Outcome::kRefused;
  }
  GlobalLockRef copy(found->text.handle);
  if (!copy.data) {
    Warn(IDS_WINDOWS_RESOURCE_ERROR);
    return Outcome::kRefused;
  }
  std::copy(text, text + words, copy.As<uint16_t>());
  Box box;
  ObjectBounds(text, &box);
  UnionBox(&found->area, &box);
  found->haveText = true;
  return Outcome::kDone;
}

// Walks the layers for the selected text and guide paths. A selected
// record of type 16 ends the walk.
Outcome FindObjects(int paths, UINT refusal, Selection* found) {
  StoreCursor walk;
  if (!walk.rq.cursor) return Outcome::kRefused;
  walk.rq.firstList = kFirstLayer;
  walk.rq.lastList = kLastLayer;
  walk.rq.filter = LF_SKIP_HIDDEN_LOCKED;
  int location = kLocWalkFirst;
  for (uint16_t st = ListMgr(LM_FIRST, &walk.rq);; st = ListMgr(LM_NEXT, &walk.rq), location = kLocWalkNext) {
    if (IsStatusError(st)) {
      ReportFileStatus(IDS_CAP_TEXT_EFFECTS, nullptr, location, MB_ICONEXCLAMATION, st);
      return Outcome::kRefused;
    }
    if (st != LS_OK) break;
    const uint16_t* r = walk.rq.atom;
    if (!(AtomFlagByte(r) & AF_SELECTION)) continue;
    uint8_t type = AtomTypeByte(r);
    if (type == AT_END_LIST) break;
    Outcome taken = Outcome::kDone;
    if (type == AT_INST && found->paths < paths) taken = TakeGuide(r, refusal, found);
    if (type == AT_INSTTEXT && !found->haveText) taken = TakeText(r, found);
    if (taken != Outcome::kDone) return taken;
    if (found->paths == paths && found->haveText) return Outcome::kDone;
  }
  // The selection counted what the walk could not reach (a hidden or
  // locked layer, or past the end of a pattern's objects).
  Warn(refusal);
  return Outcome::kRefused;
}

// Clears the selection bits of the first `paths` selected paths, the
// guides, so that they stay in the drawing when the text is removed.
void DeselectGuides(int paths) {
  StoreCursor walk;
  if (!walk.rq.cursor) return;
  walk.rq.firstList = kFirstLayer;
  walk.rq.lastList = kLastLayer;
  walk.rq.filter = LF_SKIP_HIDDEN_LOCKED;
  int cleared = 0;
  for (uint16_t st = ListMgr(LM_FIRST, &walk.rq); st == LS_OK && cleared < paths; st = ListMgr(LM_NEXT, &walk.rq)) {
    uint16_t* r = walk.rq.atom;
    uint8_t flags = AtomFlagByte(r);
    if (!(flags & AF_SELECTION)) continue;
    if (AtomTypeByte(r) == AT_END_LIST) return;
    if (AtomTypeByte(r) != AT_INST) continue;
    SetAtomFlagByte(r, uint8_t(flags & ~AF_SELECTION));
    ++cleared;
  }
}

// ---- Building the characters ----------------------------------------------------------

// The command's tracks and their locked point lists.
struct Tracks {
  PathTrack* track[2] = {nullptr, nullptr};
  CoordPoint* list[2] = {nullptr, nullptr};
};

// The anchor of kinds 106 and 107 on the first track, reversing it when
// the path runs leftwards there: false when the text's centre is neither
// above nor below the path.
bool FindAnchor(Tracks& t, Coord cx, PathCrossing* anchor, double* angle) {
  PathTrack& track = *t.track[0];
  track.mode = 0;
  for (int pass = 0; pass < 2; ++pass) {
    *anchor = PathHeightAt(track, t.list[0], cx);
    if (anchor->segment < 0 || anchor->segment < track.first || anchor->segment > track.last) return false;
    CoordPoint q;
    PointAlongPath(0, anchor->segment, anchor->point, track, t.list[0], &q, angle);
    if (pass == 1 || int(std::trunc(5 * std::cos(*angle))) < 1) return true;
    ReversePathTrack(&track, t.list[0]);
  }
  return true;
}

// The path object of one character: the text's group id, a container with
// the line's style and fill, then the glyph's atoms, placed.
bool BuildCharacter(const uint16_t* text, const TextLineState& s, const uint16_t* glyph, GlyphPlacement placement,
                    std::vector<uint16_t>* out) {
  std::vector<uint16_t> o(kInstHeaderWords + kSubpathHeaderWords);
  MakePathInstHeader(o.data(), nullptr, AtomShort(text, kInstGroupId));
  MakeSubpathAtom(&o[kInstHeaderWords], nullptr, 0, 0, 0, 0, 0);
  o.insert(o.end(), s.style.begin(), s.style.end());
  o.insert(o.end(), s.fill.begin(), s.fill.end());
  bool swapped = false;
  bool fits = true;
  EachChildAtom(glyph, kGlyphHeaderWords, [&](const uint16_t* a, uint16_t n) {
    uint8_t type = AtomTypeByte(a);
    if (!IsStart(type) && type != AT_LINE_TO && type != AT_CURVE_TO) return true;
    size_t at = o.size();
    o.insert(o.end(), a, a + n);
    SetAtomFlagByte(&o[at], uint8_t(AtomFlagByte(&o[at]) | kMadeFlag));
    TransformGlyphPoints(placement, &o[at], &swapped);
    fits = o.size() + 1 <= kMaxAtomWords;
    return fits;
  });
  if (!fits) return false;
  SetAtomLength(&o[kInstHeaderWords], uint16_t(o.size() - kInstHeaderWords));
  SetAtomLength(o.data(), uint16_t(o.size()));
  RecalcSubpathBounds(&o[kInstHeaderWords]);
  *out = std::move(o);
  return true;
}

enum class Built { kObjects, kRefused, kFailed };

// Builds the path object of every visible character before anything in
// the drawing changes.
Built BuildCharacters(int16_t kind, const uint16_t* text, Tracks& t, std::vector<std::vector<uint16_t>>* out) {
  OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE, kGlyphBlockBytes));
  GlobalLockRef glyphs(block.handle);
  if (!glyphs.data) {
    Internal(IDS_WINDOWS_RESOURCE_ERROR, kLocGlyphLock);
    return Built::kRefused;
  }
  const TextExtent extent = MeasureText(text, glyphs.As<uint16_t>());
  const Box lines = LineBoxUnion(text);
  const bool fit = kind == kTextFitAbovePath || kind == kTextFitBelowPath;
  PathCrossing anchor{};
  double angle = 0;
  const Coord cx = Coord(lines.xmin + (lines.xmax - lines.xmin) / 2);
  if (fit) {
    if (!FindAnchor(t, cx, &anchor, &angle)) {
      Warn(IDS_TEXT_CENTRE_OFF_PATH);
      return Built::kRefused;
    }
  } else {
    const int32_t textCentre = (int32_t(lines.ymin) + lines.ymax) / 2;
    // The heights are taken over the whole list, every subpath.
    for (int i = 0; i < 2 && t.track[i]; ++i) {
      const Box& b = t.track[i]->box;
      t.track[i]->mode = textCentre < (int32_t(b.ymin) + b.ymax) / 2 ? 1 : 0;
      t.track[i]->first = 0;
      t.track[i]->last = t.track[i]->count - 1;
    }
  }
  bool missed, built = true;
  EachVisibleGlyph(text, glyphs.As<uint16_t>(), &missed, [&](TextLineState& s, const uint16_t* c, const uint16_t* glyph) {
    GlyphPlacement p{kind, 0, 0, int16_t(extent.Height()), {t.track[0], t.track[1]}, {t.list[0], t.list[1]}, {}, 0};
    const CoordPoint at = AtomPoint(c, kCharX);
    if (fit) {
      const int32_t half = AtomShort(c, kCharAdvance) / 2;
      PointAlongPath(at.x + half - cx, anchor.segment, anchor.point, *t.track[0], t.list[0], &p.q, &angle);
      p.angle = angle;
      p.dx = Wrap(p.q.x - half);
      p.dy = Wrap(p.q.y + at.y - (kind == kTextFitAbovePath ? extent.ymin : extent.ymax));
    } else {
      p.dx = at.x;
      p.dy = Wrap(at.y - extent.ymin);
    }
    std::vector<uint16_t> object;
    if (!(built = BuildCharacter(text, s, glyph, p, &object))) return false;
    out->push_back(std::move(object));
    return true;
  });
  // A glyph the font engine cannot give would lose the rest of the text:
  // the text is left whole instead.
  if (missed || !built) return Built::kFailed;
  return out->empty() ? Built::kFailed : Built::kObjects;
}

// ---- Changing the drawing -------------------------------------------------------------

// Inserts the characters, the first one starting a new series; placed
// counts those that went in.
uint16_t InsertCharacters(const std::vector<std::vector<uint16_t>>& objects, size_t* placed) {
  *placed = 0;
  GlobalLockRef buffer(AtomBuffer);
  if (!buffer.data) return MS_LOCK_FAILED;
  InsertSeriesFlag = 1;
  for (const std::vector<uint16_t>& o : objects) {
    uint16_t* b = buffer.As<uint16_t>();
    std::copy(o.begin(), o.end(), b + 1);
    SetAtomWord(b, 0, uint16_t(o.size() + 1));
    int16_t kind = InsertSeriesFlag ? MK_INSERT_FIRST : MK_INSERT_NEXT;
    InsertSeriesFlag = 0;
    ModifyRequest rq{};
    if (uint16_t st = Modify(kind, &rq); IsStatusError(st)) return st;
    ++*placed;
  }
  return 0;
}

void InvalidateSelectionBounds() {
  SelectionBounds bounds{};
  bounds.options = BO_SELECTED;
  SelectionQuery q{};
  q.data = &bounds;
  SelectObjects(SK_BOUNDS, &q);
  InvalidateBoxInViews(Box{bounds.selected[kSelXMin], bounds.selected[kSelXMax], bounds.selected[kSelYMin],
                           bounds.selected[kSelYMax]});
}

// Takes back the steps this command made, leaving nothing for Redo.
void TakeBackOwnSteps(int steps) {
  for (int i = 0; i < steps; ++i) {
    ModifyRequest rq{};
    Modify(MK_UNDO, &rq);
  }
  DropRedoSteps();
}

// The same object as the copy, whatever its selection and undo stamps.
bool SameObject(const uint16_t* r, const std::vector<uint16_t>& copy) {
  uint16_t length = AtomLength(r);
  if (length != copy.size() || AtomTypeByte(r) != AtomTypeByte(copy.data())) return false;
  for (uint16_t i = 1; i < length; ++i)
    if (i != kInstUndoMask && r[i] != copy[i]) return false;
  return true;
}

// Makes exactly the objects that match one of the copies the selection.
void SelectExactly(const std::vector<std::vector<uint16_t>>& copies) {
  StoreCursor walk;
  if (!walk.rq.cursor) return;
  walk.rq.firstList = kFirstLayer;
  walk.rq.lastList = kLastLayer;
  walk.rq.filter = LF_SKIP_HIDDEN_LOCKED;
  ObjectsSelected = 0;
  for (uint16_t st = ListMgr(LM_FIRST, &walk.rq); st == LS_OK; st = ListMgr(LM_NEXT, &walk.rq)) {
    uint16_t* r = walk.rq.atom;
    uint8_t type = AtomTypeByte(r);
    if (type != AT_INST && type != AT_INSTTEXT) continue;
    bool pick = std::any_of(copies.begin(), copies.end(), [&](const std::vector<uint16_t>& c) { return SameObject(r, c); });
    SetAtomFlagByte(r, uint8_t(pick ? (AtomFlagByte(r) & ~AF_OPEN) | AF_SELECTED : AtomFlagByte(r) & ~AF_SELECTION));
    if (pick) ObjectsSelected = 1;
  }
}

// Inside a compound step the caller holds open (a quick effect), Undo is
// not to be had: the characters go in first and the text is cut only when
// all of them are in; a failure cuts the characters placed so far, so the
// text never moves.
uint16_t ReplaceInCallersStep(const uint16_t* text, const std::vector<std::vector<uint16_t>>& objects) {
  const std::vector<std::vector<uint16_t>> textCopy{std::vector<uint16_t>(text, text + AtomLength(text))};
  size_t placed = 0;
  uint16_t st = InsertCharacters(objects, &placed);
  const std::vector<std::vector<uint16_t>> inserted(objects.begin(), objects.begin() + long(placed));
  ModifyRequest cut{};
  if (IsStatusError(st)) {
    SelectExactly(inserted);
    if (ObjectsSelected) Modify(MK_CUT, &cut);
    SelectExactly(textCopy);
    return st;
  }
  SelectExactly(textCopy);
  st = Modify(MK_CUT, &cut);
  SelectExactly(inserted);
  return st;
}

// Removes the text (the selection, by now) and puts the characters in. A
// failure part-way leaves the drawing as it was: the command's own steps
// are taken back.
void ReplaceTextByCharacters(const uint16_t* text, const std::vector<std::vector<uint16_t>>& objects,
                             const Box& area, bool withUndo) {
  InvalidateBoxInViews(area);
  if (!withUndo && ModifyEngine.compoundOpen) {
    if (!IsStatusError(ReplaceInCallersStep(text, objects))) InvalidateSelectionBounds();
    return;
  }
  ModifyRequest compound{};
  if (withUndo) Modify(MK_BEGIN_COMPOUND, &compound);
  ModifyRequest cut{};
  const uint16_t cutStatus = Modify(MK_CUT, &cut);
  const bool textCut = !IsStatusError(cutStatus);
  size_t placed = 0;
  uint16_t st = textCut ? InsertCharacters(objects, &placed) : cutStatus;
  if (withUndo) Modify(MK_END_COMPOUND, &compound);
  if (!IsStatusError(st)) {
    InvalidateSelectionBounds();
    return;
  }
  // Without a compound the cut and the series (begun even when its first
  // object failed to go in) are a step each.
  TakeBackOwnSteps(withUndo ? 1 : int(textCut) * 2);
}

void ConvertToPaths(bool withUndo) {
  if (Statistics().texts == 0) {
    Warn(IDS_SELECT_ONE_TEXT);
    return;
  }
  GlobalLockRef buffer(AtomBuffer);
  ModifyRequest compound{};
  if (withUndo) Modify(MK_BEGIN_COMPOUND, &compound);
  MakeEnvelopesPermanent(buffer.As<uint16_t>(), kPermanentText | kPermanentPaths);
  if (withUndo) Modify(MK_END_COMPOUND, &compound);
}

void FitTextToPaths(int16_t kind, bool withUndo) {
  const int paths = kind == kTextBetweenPaths ? 2 : 1;
  const UINT refusal = paths == 2 ? IDS_SELECT_TEXT_AND_TWO_PATHS : IDS_SELECT_TEXT_AND_ONE_PATH;
  SelectionStats stats = Statistics();
  // Whatever else is selected would go with the text.
  if (stats.paths != paths || stats.texts != 1 || stats.selected != paths + 1) {
    Warn(refusal);
    return;
  }
  Selection found;
  if (FindObjects(paths, refusal, &found) != Outcome::kDone) return;
  GlobalLockRef text(found.text.handle);
  GlobalLockRef lists[2];
  Tracks t;
  for (int i = 0; i < paths; ++i) {
    if (!lists[i].Lock(found.guides[i].block.handle)) {
      Internal(IDS_WINDOWS_RESOURCE_ERROR, paths == 1 && kind != kTextShapeToPath ? kLocWalkLock : kLocHeightLock);
      return;
    }
    t.track[i] = &found.guides[i].track;
    t.list[i] = lists[i].As<CoordPoint>();
  }
  std::vector<std::vector<uint16_t>> objects;
  if (BuildCharacters(kind, text.As<uint16_t>(), t, &objects) != Built::kObjects) return;
  DeselectGuides(paths);
  ReplaceTextByCharacters(text.As<uint16_t>(), objects, found.area, withUndo);
}

}  // namespace

void ApplyTextEffect(int16_t kind, int16_t withUndo) {
  WaitCursor busy;
  if (kind == kTextToPaths)
    ConvertToPaths(withUndo != 0);
  else if (kind >= kTextShapeToPath && kind <= kTextFitBelowPath)
    FitTextToPaths(kind, withUndo != 0);
}
