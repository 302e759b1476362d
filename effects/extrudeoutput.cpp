// The face objects of an extrusion, their colours and shading.
#include "effects/extrudeoutput.h"

#include <cstring>

#include "base/readoutcalls.h"
#include "base/utilities.h"
#include "effects/extrudeengine.h"
#include "effects/extrudefaces.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/geometry.h"
#include "model/select.h"

namespace {

constexpr uint16_t kTurnQuarter = 0x4000;
constexpr uint16_t kTurnHalf = 0x8000;
constexpr uint16_t kTurnThreeQuarters = 0xC000;
// Every point of a face is one the program built.
constexpr int16_t kBuiltPoint = 0x80;
// The black generation of a shaded colour.
constexpr double kShadeBlackFactor = 0.5;

bool IsColourKind(uint16_t kind) { return kind == FK_COLOR || kind == FK_NAMED_259 || kind == FK_NAMED_258; }

// The id is read from the selection statistics and reserves nothing. OutputNextFace therefore asks
// once per object and keeps it in faceGroupId, so that all its faces share one group.
int16_t NextGroupId() {
  SelectionStats stats{};
  SelectionQuery q{};
  q.data = &stats;
  SelectObjects(SK_STATISTICS, &q);
  return stats.nextGroup;
}

// The angle between two directions, folded into a half turn the way the
// shading measures it.
uint16_t Apart(uint16_t light, uint16_t normal) {
  // Subtracting the smaller angle from the larger avoids a wrap. Only distances above three
  // quarters are folded: 1000 and 65000 are 64000 apart and give 1536. Distances from a half to
  // three quarters stay as they are, which is enough for FaceLightness, as it only asks whether
  // the result exceeds a quarter.
  uint16_t d = light > normal ? uint16_t(light - normal) : uint16_t(normal - light);
  return d > kTurnThreeQuarters ? uint16_t(0 - d) : d;
}

ColorValue ValueOf(const uint8_t* bytes) {
  ColorValue v{};
  std::memcpy(&v, bytes, sizeof v);
  return v;
}
DisplayColor DisplayOf(const uint8_t* bytes) {
  DisplayColor d{};
  std::memcpy(&d, bytes, sizeof d);
  return d;
}

// The line and fill a face takes from the object: a coloured line only
// where the faces are not shaded or the object has no solid fill (a shaded
// face shows its shade, not an outline); a coloured fill as it is, shaded
// in a shaded extrusion; anything else none.
void ColourFace(const ExtrudeWork& w, const ExtrudeFace& f, uint16_t* line, uint16_t* fill) {
  const bool shaded = w.request.shaded != 0;
  // A fill of kind FK_NONE or FK_PATTERN leaves the face unfilled below, so even a shaded face
  // then needs its line to show at all.
  const bool lineKept = (!shaded || w.fill.kind == FK_NONE || w.fill.kind == FK_PATTERN) && IsColourKind(w.line.kind);
  if (lineKept) {
    // Every colour kind is written as FK_COLOR, so a named colour reaches the face as its captured
    // value, without its kind.
    SetAtomFlagByte(line, FK_COLOR);
    SetAtomDisplayColor(line, kLineColorDisplayByte, DisplayOf(w.line.display));
    SetAtomColorValue(line, kLineColorValueByte, ValueOf(w.line.value));
    SetAtomWord(line, kLineWidth, w.line.width);
  } else {
    SetAtomFlagByte(line, FK_NONE);
  }
  if (!IsColourKind(w.fill.kind)) {
    SetAtomFlagByte(fill, FK_NONE);
    return;
  }
  SetAtomFlagByte(fill, FK_COLOR);
  ColorValue value = ValueOf(w.fill.value);
  DisplayColor display = DisplayOf(w.fill.display);
  if (shaded) {
    // One shade serves the whole face. On a curved face it comes from the chord of the first
    // curve, whatever the later ones do.
    const ExtrudeEdge& e = f.edges[0];
    uint16_t direction = TurnAngle(e.start.x, e.start.y, e.end.x, e.end.y);
    ShadedColor(ValueOf(w.fill.value), FaceLightness(direction, w.lightAngle), &value, &display);
  }
  SetAtomDisplayColor(fill, kColorDisplayByte, display);
  SetAtomColorValue(fill, kColorValueByte, value);
}

uint32_t Packed(CoordPoint p) { return PackPoint(p.x, p.y); }

// A straight face: the front edge, then the same edge at the back, closed.
uint16_t StraightFaceAtoms(const ExtrudeWork& w, const ExtrudeFace& f, uint16_t* at) {
  const CoordPoint p0 = f.edges[0].start, p1 = f.edges[0].end;
  // Each maker answers the words it wrote, so n is both the length so far and the place of the
  // next atom.
  uint16_t n = MakeMoveToAtom(at, Packed(p0), kBuiltPoint);
  n = uint16_t(n + MakeLineToAtom(at + n, Packed(p1), kBuiltPoint));
  n = uint16_t(n + MakeLineToAtom(at + n, Packed(BackPoint(w, p1)), kBuiltPoint));
  n = uint16_t(n + MakeLineToAtom(at + n, Packed(BackPoint(w, p0)), kBuiltPoint));
  return uint16_t(n + MakeLineToAtom(at + n, Packed(p0), kBuiltPoint));
}

uint16_t Curve(uint16_t* at, CoordPoint from, CoordPoint c1, CoordPoint c2, CoordPoint to) {
  // The atom takes its end point before the controls. The start is not stored, because the atom
  // before already ends there; it only helps to choose the level.
  return MakeCurveToAtom(at, Packed(to), Packed(c1), Packed(c2), BezierLevel(from, c1, c2, to), kBuiltPoint);
}

// A curved face: the band of curves forward along the front, across to the
// back, the same curves backward at the back, closed at the front start.
uint16_t CurvedFaceAtoms(const ExtrudeWork& w, const ExtrudeFace& f, uint16_t* at) {
  const int count = f.edgeCount < kMaxFaceEdges ? f.edgeCount : kMaxFaceEdges;
  // This also keeps edges[count - 1] below from reading before the array.
  if (count == 0) return 0;
  uint16_t n = MakeMoveToAtom(at, Packed(f.edges[0].start), kBuiltPoint);
  for (int i = 0; i < count; ++i) {
    const ExtrudeEdge& e = f.edges[i];
    n = uint16_t(n + Curve(at + n, e.start, e.control1, e.control2, e.end));
  }
  n = uint16_t(n + MakeLineToAtom(at + n, Packed(BackPoint(w, f.edges[count - 1].end)), kBuiltPoint));
  for (int i = count - 1; i >= 0; --i) {
    const ExtrudeEdge& e = f.edges[i];
    // Running a curve backward means exchanging its controls as well as its ends; with the ends
    // alone exchanged the back edge would take another shape.
    n = uint16_t(n + Curve(at + n, BackPoint(w, e.end), BackPoint(w, e.control2), BackPoint(w, e.control1),
                           BackPoint(w, e.start)));
  }
  return uint16_t(n + MakeLineToAtom(at + n, Packed(f.edges[0].start), kBuiltPoint));
}

// Writes the face as a path object at object; the words written.
uint16_t WriteFace(const ExtrudeWork& w, const ExtrudeFace& f, uint16_t* object) {
  uint16_t pos = MakePathInstHeader(object, nullptr, w.faceGroupId);
  const uint16_t sub = pos;
  pos = uint16_t(pos + MakeSubpathAtom(object + pos, nullptr, 0, 0, 0, 0, 0));
  // Both styles start in the colour kind because ColourFace may write colour bytes into them. It
  // changes contents only, so the lengths counted in pos stay right.
  uint16_t* line = object + pos;
  pos = uint16_t(pos + MakeLineStyleAtom(line, FK_COLOR));
  uint16_t* fill = object + pos;
  pos = uint16_t(pos + MakeFillAtom(fill, FK_COLOR));
  ColourFace(w, f, line, fill);
  pos = uint16_t(pos + (f.kind == kStraightFace ? StraightFaceAtoms(w, f, object + pos)
                                                : CurvedFaceAtoms(w, f, object + pos)));
  // The lengths are known only now. The subpath's runs from sub over the styles and all segments,
  // the object's from its header.
  SetAtomLength(object + sub, uint16_t(pos - sub));
  SetAtomLength(object, pos);
  RecalcObjectBounds(object);
  SetAtomFlagByte(object, uint8_t(AtomFlagByte(object) | AF_SELECTED));
  return pos;
}

// The state after the last face of an object or character.
uint16_t AfterLastFace(ExtrudeWork& w, uint16_t state) {
  if (state >= kTextChainFirst) {
    ++w.charsDone;
    return uint16_t(state - 1);
  }
  return kExtrudeObjectDone;
}

}  // namespace

CoordPoint BackPoint(const ExtrudeWork& w, CoordPoint p) {
  if (w.request.projection == kExtrudeParallel)
    return CoordPoint{RoundToShort(double(p.x) + w.dx), RoundToShort(double(p.y) + w.dy)};
  // A scale of 1 leaves the point in place and 0 puts it on the vanishing point. With vx 100 and s
  // 0.5, x 300 goes to 200.
  const double vx = w.request.vanishX, vy = w.request.vanishY, s = w.request.backScale;
  return CoordPoint{RoundToShort(vx + (p.x - vx) * s), RoundToShort(vy + (p.y - vy) * s)};
}

void CordicSinCos(uint16_t angle, int16_t* sine, int16_t* cosine) {
  const uint16_t* table = CordicWords();
  int quadrant;
  uint16_t a = angle;
  // The angle is brought into 0 to 0x4000 and the quadrant restores the signs at the end. 0x6000
  // becomes 0x2000 in quadrant 2, where only the cosine is negated.
  if (a < kTurnQuarter) {
    quadrant = 1;
  } else if (a < kTurnHalf) {
    quadrant = 2;
    a = uint16_t(kTurnHalf - a);
  } else if (a < kTurnThreeQuarters) {
    quadrant = 3;
    a = uint16_t(a - kTurnHalf);
  } else {
    quadrant = 4;
    a = uint16_t(0 - a);
  }
  // The steps drive z from -a toward 0 while (x, y) turns by a. As a is at most 0x4000, the
  // negation fits 16 bits.
  int16_t z = int16_t(-int32_t(a));
  // Each step lengthens the vector, so x starts at the gain word to end at the 16384 scale without
  // a final multiplication.
  int16_t x = int16_t(table[kCordicGainWord]), y = 0;
  for (int i = 0; i < kCordicSteps; ++i) {
    const int16_t step = int16_t(table[i]);
    // Both shifted values are taken before x or y changes, since each update needs the other's old
    // value.
    const int16_t xs = int16_t(x >> i), ys = int16_t(y >> i);
    if (z >= 0) {
      z = int16_t(z - step);
      x = int16_t(x + ys);
      y = int16_t(y - xs);
    } else {
      z = int16_t(z + step);
      x = int16_t(x - ys);
      y = int16_t(y + xs);
    }
  }
  *cosine = quadrant == 1 || quadrant == 4 ? x : int16_t(-x);
  *sine = quadrant <= 2 ? y : int16_t(-y);
}

int16_t FaceLightness(uint16_t faceDirection, uint16_t light) {
  // The normal is a quarter turn from the edge, and the sum may wrap. If this side is more than a
  // quarter from the light, the opposite normal is used: direction 0 with light 0xC000 gives
  // 0x8000, then 0.
  uint16_t d = Apart(light, uint16_t(faceDirection + kTurnQuarter));
  if (d > kTurnQuarter) d = Apart(light, uint16_t(faceDirection - kTurnQuarter));
  int16_t sine = 0, cosine = 0;
  CordicSinCos(d, &sine, &cosine);
  // 0x2000 is half of the divisor 1 << 14 and rounds. A cosine of 8192 gives 100; 16384 gives 200,
  // which is cut to 190.
  int32_t l = (200 * int32_t(cosine) + 0x2000) >> 14;
  if (l > kLitLightness) l = kLitLightness;
  if (l < kUnlitLightness) l = kUnlitLightness;
  return int16_t(l);
}

void ShadedColor(const ColorValue& fill, int16_t lightness, ColorValue* value, DisplayColor* display) {
  int16_t r = 0, g = 0, b = 0, h = 0, s = 0, l = 0;
  CmykToRgb(fill.cyan, fill.magenta, fill.yellow, fill.black, fill.tint, fill.marker, &r, &g, &b);
  RgbToHsl(r, g, b, &h, &s, &l);
  // Only the lightness is replaced; the fill's own l is dropped.
  HslToRgb(h, s, lightness, &r, &g, &b);
  int16_t c = 0, m = 0, y = 0, k = 0, tint = 0, sixth = 0;
  RgbToCmyk(r, g, b, kShadeBlackFactor, &c, &m, &y, &k, &tint, &sixth);
  *value = ColorValue{uint8_t(m), uint8_t(c), uint8_t(k), uint8_t(y), uint8_t(tint), uint8_t(sixth)};
  *display = DisplayColor{uint8_t(b), 0, uint8_t(r), uint8_t(g)};
}

uint16_t OutputNextFace(ExtrudeWork& w, uint16_t* buffer, uint16_t state) {
  SetAtomWord(buffer, 0, 0);
  const int16_t level = FaceProgressLevel(state);
  const int count = w.faceCount < kMaxExtrudeFaces ? w.faceCount : kMaxExtrudeFaces;
  // Nothing here sets outputSubState back to 0, so that must happen before the next object's
  // faces, or they would keep the old index and group id.
  if (w.outputSubState == 0) {
    w.outputIndex = 0;
    w.faceGroupId = NextGroupId();
    w.outputSubState = 1;
    ShowReadoutProgress(level, 0, count);
    return state;
  }
  // Reached when there are no faces: the second call then ends the object with an empty buffer.
  if (w.outputIndex >= count) return AfterLastFace(w, state);
  const ExtrudeFace& f = w.faces[w.sortIndex[w.outputIndex]];
  const uint16_t words = WriteFace(w, f, buffer + 1);
  // The count word counts itself, so a face of 60 words gives 61.
  SetAtomWord(buffer, 0, uint16_t(words + 1));
  ++w.outputIndex;
  ShowReadoutProgress(level, w.outputIndex, count);
  // The call that writes the last face already answers the next state, so three faces take four
  // calls and charsDone grows once.
  return w.outputIndex < count ? state : AfterLastFace(w, state);
}
