// The point transforms, the transform of whole objects with the rules for
// bitmaps, text lines and line widths, and the set-up of a transform from
// an undo ring entry.
#include "model/transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/geometry.h"
#include "model/textservices.h"

// The one transform in force, shared by the set-up functions, the point transforms and the object
// code. It starts without a point function, and TransformCoords and TransformAtoms then leave
// their input as it is.
TransformParams CurrentTransform = {TK_NONE, nullptr, 0, 0, 0, 0, 1.0, 1.0, 0, 0.0, 1.0, 0, {0, 0, 0, 0}, 0, 0, 0,
                                    {0, 0, 0, 0}, 0, 1.0, 0.0};

namespace {

TransformParams& P = CurrentTransform;

// Integer results of the point transforms are held within the coordinate
// range the way RoundToShort holds reals.
Coord Clamp(int32_t v) { return Coord(std::clamp<int32_t>(v, -32767, 32767)); }

Coord Get(const uint16_t* w) { return AtomShort(w, 0); }
// Callers compute in 32 bits and the result is held here, so a point pushed past the range stops
// at its edge instead of wrapping to the other side.
void Put(uint16_t* w, int32_t v) { SetAtomWord(w, 0, uint16_t(Clamp(v))); }

// An unsigned field scaled by a factor: rounded half away from zero and held
// within 0 to 65535.
uint16_t ScaleUnsigned(uint16_t value, double factor) {
  double r = double(value) * factor;
  // Written as a negated test so that a NaN product gives 0 as well, together with zero and
  // negative ones.
  if (!(r > 0.0)) return 0;
  r = std::floor(r + 0.5);
  return r >= 65535.0 ? uint16_t(65535) : uint16_t(r);
}
Coord ScaleSigned(Coord value, double factor) { return RoundToShort(double(value) * factor); }

// The skew of one point with amount a for the mode's fixed side; a box
// without height (or width) leaves the point alone.
void SkewWithAmount(uint16_t* xw, uint16_t* yw, int32_t a) {
  const Box& b = P.skewBox;
  int32_t x = Get(xw), y = Get(yw);
  // The low two bits pick the fixed side for the plain modes 0 to 3 and the taper modes 8 to 11
  // alike. The shift grows in proportion to the distance from that side: in a box from y 0 to 100
  // with amount 40, a point at y 25 moves 10 in x under mode 0. Points outside the box are
  // extrapolated.
  switch (P.skewMode & 3) {
    case 0:  // bottom fixed
      if (b.ymax == b.ymin) return;
      Put(xw, x + RoundToShort(double(y - b.ymin) / double(b.ymax - b.ymin) * a));
      return;
    case 1:  // right fixed
      if (b.xmax == b.xmin) return;
      Put(yw, y + RoundToShort(double(b.xmax - x) / double(b.xmax - b.xmin) * a));
      return;
    case 2:  // top fixed
      if (b.ymax == b.ymin) return;
      Put(xw, x + RoundToShort(double(b.ymax - y) / double(b.ymax - b.ymin) * a));
      return;
    case 3:  // left fixed
      if (b.xmax == b.xmin) return;
      Put(yw, y + RoundToShort(double(x - b.xmin) / double(b.xmax - b.xmin) * a));
      return;
  }
}

bool IsPathContainer(uint8_t type) { return type == AT_SUBPATH || type == AT_WARP || type == AT_PERSPECTIVE; }

// Point words inside an atom.
void T2(PointTransform t, uint16_t* atom, int xIndex) { t(atom + xIndex, atom + xIndex + 1); }

// ---- The taper rule ----------------------------------------------------------------

// The start of the segment the next curve continues, before and after the
// transform.
struct SegmentStart {
  // False until the container has yielded its first point or curve; the coordinates mean nothing
  // before that.
  bool known;
  Coord before[2];
  Coord after[2];
};

void TaperPoint(uint16_t* atom, SegmentStart* s) {
  // The old position must be saved before the skew, which overwrites the words in place; a
  // following curve needs both positions for its first handle.
  s->before[0] = AtomShort(atom, kPointX);
  s->before[1] = AtomShort(atom, kPointY);
  SkewPointInBox(atom + kPointX, atom + kPointY);
  s->after[0] = AtomShort(atom, kPointX);
  s->after[1] = AtomShort(atom, kPointY);
  s->known = true;
}

// A control point moved with the taper amount of its anchor (the segment
// start for the first, the end for the second) and then given the length
// it would have had with its own amount.
void TaperHandle(uint16_t* atom, int index, const Coord anchorBefore[2], const Coord anchorAfter[2]) {
  uint16_t own[2] = {AtomWord(atom, index), AtomWord(atom, index + 1)};
  uint16_t shift[2] = {own[0], own[1]};
  SkewPointInBox(&own[0], &own[1]);
  // The copy moved with the anchor's amount gives the direction, the copy moved with its own
  // amount gives the length. With the moved anchor at (0, 0), a shifted handle at (30, 40) and its
  // own result at (0, 100), the ratio is 100 / 50 = 2 and the handle ends at (60, 80).
  SkewWithAmount(&shift[0], &shift[1], TaperAmount(anchorBefore[0], anchorBefore[1], P.skewAmount));
  Coord shifted[2] = {Get(&shift[0]), Get(&shift[1])};
  double ratio = DistanceRatio(anchorAfter, shifted, Get(&own[0]), Get(&own[1]));
  ScalePointAbout(anchorAfter[0], anchorAfter[1], ratio, shifted);
  SetAtomWord(atom, index, uint16_t(shifted[0]));
  SetAtomWord(atom, index + 1, uint16_t(shifted[1]));
}

void TaperCurve(uint16_t* atom, SegmentStart* s) {
  // Kept from before the skew, because the second handle needs the amount at the old end and the
  // next curve needs the old end as its start.
  Coord endBefore[2] = {AtomShort(atom, kCurveEndX), AtomShort(atom, kCurveEndY)};
  // A curve with no point in front of it starts at its own end.
  if (!s->known) {
    uint16_t e[2] = {uint16_t(endBefore[0]), uint16_t(endBefore[1])};
    SkewPointInBox(&e[0], &e[1]);
    *s = SegmentStart{true, {endBefore[0], endBefore[1]}, {Get(&e[0]), Get(&e[1])}};
  }
  TaperHandle(atom, kCurveC1X, s->before, s->after);
  // The end has to move before the second handle is done, since that handle is measured from the
  // end's new position.
  SkewPointInBox(atom + kCurveEndX, atom + kCurveEndY);
  Coord endAfter[2] = {AtomShort(atom, kCurveEndX), AtomShort(atom, kCurveEndY)};
  TaperHandle(atom, kCurveC2X, endBefore, endAfter);
  *s = SegmentStart{true, {endBefore[0], endBefore[1]}, {endAfter[0], endAfter[1]}};
}

// ---- Bitmaps -------------------------------------------------------------------------

// The bitmap factors: a factor that would make the image wider or taller
// than 32670 units is cut to fit, and a uniform scale stays uniform.
void CapBitmapFactors(const uint16_t* bitmap, double* sx, double* sy) {
  const double savedX = *sx, savedY = *sy;
  double w = AtomShort(bitmap, kBitmapPlacement + 6), h = AtomShort(bitmap, kBitmapPlacement + 7);
  // The test amounts to w * |sx| + 0.25 > 32670, so a width of zero never reaches the division. A
  // width of 10000 scaled by 4 is cut to a factor of 3.267, which keeps the sign of the factor
  // asked for.
  if (((w * 2.0 * std::fabs(*sx)) + 0.5) * 0.5 > 32670.0) {
    *sx = std::copysign(32670.0 / w, savedX);
    // Uniform is judged by the factors as passed in, so the tie still holds after one of them has
    // been cut. The height test below then sees the reduced sy and may lower both further.
    if (savedY == savedX) *sy = *sx;
  }
  if (((h * 2.0 * std::fabs(*sy)) + 0.5) * 0.5 > 32670.0) {
    *sy = std::copysign(32670.0 / h, savedY);
    if (savedX == savedY) *sx = *sy;
  }
}

void TransformBitmap(uint16_t* bitmap, PointTransform t) {
  const double savedX = P.sx, savedY = P.sy;
  const bool scale = P.kind == TK_SCALE;
  // The point function reads its factors from the shared transform, so the cut factors are put
  // there for this bitmap and the original ones are restored at the end. Without the restore, the
  // next path or bitmap would be scaled by this one's limit.
  if (scale) CapBitmapFactors(bitmap, &P.sx, &P.sy);
  const int f = kBitmapPlacement;
  t(bitmap + f + 0, bitmap + f + 2);
  t(bitmap + f + 1, bitmap + f + 3);
  // A mirror or a negative factor swaps the low and high edges; the placement is put back in order
  // for both axes.
  for (int i : {0, 2}) {
    Coord lo = AtomShort(bitmap, f + i), hi = AtomShort(bitmap, f + i + 1);
    if (lo > hi) {
      SetAtomWord(bitmap, f + i, uint16_t(hi));
      SetAtomWord(bitmap, f + i + 1, uint16_t(lo));
    }
  }
  if (scale) {
    // The sizes take the magnitude of the factors only, so a mirroring scale does not turn a width
    // or height negative.
    double ax = std::fabs(P.sx), ay = std::fabs(P.sy);
    SetAtomWord(bitmap, f + 4, uint16_t(ScaleSigned(AtomShort(bitmap, f + 4), ax)));
    SetAtomWord(bitmap, f + 6, uint16_t(ScaleSigned(AtomShort(bitmap, f + 6), ax)));
    SetAtomWord(bitmap, f + 5, uint16_t(ScaleSigned(AtomShort(bitmap, f + 5), ay)));
    SetAtomWord(bitmap, f + 7, uint16_t(ScaleSigned(AtomShort(bitmap, f + 7), ay)));
  }
  P.sx = savedX;
  P.sy = savedY;
}

// ---- Containers ----------------------------------------------------------------------

void TransformPathContainer(uint16_t* container, PointTransform t) {
  const bool bitmapHolder = AtomWord(container, kSubpathFlags) & SF_BITMAP;
  // A container that holds a bitmap stays as it is under rotation, skew and reflection, its other
  // points included.
  if (bitmapHolder && P.kind != TK_MOVE && P.kind != TK_SCALE && P.kind != TK_MIRROR) return;
  // The taper helpers call SkewPointInBox themselves, so they may replace the passed function only
  // when it is that one.
  const bool taper = P.kind == TK_SKEW && P.taper && t == SkewPointInBox;
  // Carried from child to child: each point or curve leaves its end here as the start of the curve
  // after it.
  SegmentStart start{false, {0, 0}, {0, 0}};
  for (uint16_t* c : ChildAtoms(container, kSubpathHeaderWords)) {
    switch (AtomTypeByte(c)) {
      case AT_START_POINT:
      case AT_MOVE_TO:
      case AT_LINE_TO:
        if (taper)
          TaperPoint(c, &start);
        else
          T2(t, c, kPointX);
        break;
      case AT_CURVE_TO:
        // In a taper the amount differs from point to point, so the handles need the anchors'
        // amounts; in the other transforms every point of the curve can be moved independently.
        if (taper) {
          TaperCurve(c, &start);
        } else {
          T2(t, c, kCurveC1X);
          T2(t, c, kCurveEndX);
          T2(t, c, kCurveC2X);
        }
        break;
      case AT_WARP_MESH:
        if (P.kind == TK_MOVE || P.kind == TK_SCALE) {
          t(c + kMeshBox + kBoxXMin, c + kMeshBox + kBoxYMin);
          t(c + kMeshBox + kBoxXMax, c + kMeshBox + kBoxYMax);
        }
        break;
      case AT_BITMAP: TransformBitmap(c, t); break;
      default: break;
    }
  }
}

int16_t LineAngle(const uint16_t* line) { return AtomShort(line, kLineSetting); }

void TransformTextLine(uint16_t* line, PointTransform t) {
  // Read before the rotation below stores a new angle; the scale rules further down depend on the
  // angle the line has now.
  const int16_t lineAngle = LineAngle(line);
  const bool scale = P.kind == TK_SCALE;
  // For a scale, a is the factor for spacing and advances along the line and b the one for the
  // type size. A horizontal line takes sx and sy, a vertical one sy for both, and a line at any
  // other angle sx for both.
  double a = P.sx, b = P.sx;
  if (P.kind == TK_ROTATE) {
    int32_t angle = int32_t(lineAngle) + P.angle;
    // Brings the sum back by one turn: 3500 + 200 = 3700 becomes 100, and 100 - 300 = -200 becomes
    // 3400. A sum of exactly one turn is kept.
    if (angle > kTenthsPerTurn) angle -= kTenthsPerTurn;
    if (angle < 0) angle += kTenthsPerTurn;
    SetAtomWord(line, kLineSetting, uint16_t(int16_t(angle)));
  } else if (scale) {
    // A text line cannot be mirrored: its glyphs would read backwards.
    if (P.sx < 0.0 || P.sy < 0.0) return;
    if (lineAngle == 0 || lineAngle == 1800) {
      a = P.sx;
      b = P.sy;
    } else if (lineAngle == 900 || lineAngle == 2700) {
      a = b = P.sy;
    }
  }
  for (int corner = 0; corner < 4; ++corner) T2(t, line, kLineCorners + 2 * corner);
  T2(t, line, kLineRefX);
  const bool upright = lineAngle == 900 || lineAngle == 2700;
  for (uint16_t* c : ChildAtoms(line, kTextLineHeaderWords)) {
    uint8_t type = AtomTypeByte(c);
    if (type == AT_TEXT_RUN && scale) {
      SetAtomWord(c, kRunSize, uint16_t(ScaleSigned(AtomShort(c, kRunSize), b)));
      for (int w : {kRunLetterSpacing, kRunWordSpacing, kRunScaled}) SetAtomWord(c, w, ScaleUnsigned(AtomWord(c, w), a));
      // Line spacing runs across the line, so on a vertical line it follows the horizontal factor.
      SetAtomWord(c, kRunLineSpacing, ScaleUnsigned(AtomWord(c, kRunLineSpacing), upright ? P.sx : b));
    } else if (type == AT_TEXT_CHAR) {
      if (scale) {
        double x = AtomShort(c, kCharX), y = AtomShort(c, kCharY);
        // The displacement is rounded and then added to the old position in 32 bits: x 100 about
        // centre 0 with factor 1.5 is moved by 50 to 150. Put then holds the sum within the range.
        Put(c + kCharX, int32_t(x) + RoundToShort((x - P.cx) * P.sx - x + P.cx));
        Put(c + kCharY, int32_t(y) + RoundToShort((y - P.cy) * b - y + P.cy));
        SetAtomWord(c, kCharKerning, uint16_t(ScaleSigned(AtomShort(c, kCharKerning), P.sx)));
        SetAtomWord(c, kCharShift, uint16_t(ScaleSigned(AtomShort(c, kCharShift), b)));
        SetAtomWord(c, kCharAdvance, uint16_t(ScaleSigned(AtomShort(c, kCharAdvance), a)));
      } else {
        T2(t, c, kCharX);
      }
    }
  }
}

void MoveBoxWords(uint16_t* atom, int index) {
  // Adds modulo 65536 like TranslatePoint, so the box stays in step with the points and the
  // opposite move restores the exact words.
  SetAtomWord(atom, index + kBoxXMin, uint16_t(AtomWord(atom, index + kBoxXMin) + uint16_t(P.dx)));
  SetAtomWord(atom, index + kBoxXMax, uint16_t(AtomWord(atom, index + kBoxXMax) + uint16_t(P.dx)));
  SetAtomWord(atom, index + kBoxYMin, uint16_t(AtomWord(atom, index + kBoxYMin) + uint16_t(P.dy)));
  SetAtomWord(atom, index + kBoxYMax, uint16_t(AtomWord(atom, index + kBoxYMax) + uint16_t(P.dy)));
}

Box Widen(Box b, int margin) {
  // An empty box stays empty; widening it would turn nothing into a small area around meaningless
  // coordinates.
  if (BoxIsEmpty(b) || margin <= 0) return b;
  return Box{Clamp(b.xmin - margin), Clamp(b.xmax + margin), Clamp(b.ymin - margin), Clamp(b.ymax + margin)};
}

// Path containers and envelopes: box out, transform, box in.
void TransformContainer(int16_t kind, uint16_t* container, Box* before, Box* after, uint16_t widthFlag) {
  // The old area must be taken first, with the old line width, because the margin comes from the
  // line style. The widths are scaled before the second union so that the new area has the new
  // margin.
  UnionSubpathBox(container, before);
  if (widthFlag && kind == TK_SCALE) ScaleLineWidths(container, P.sx);
  TransformAtoms(container, P.point);
  // A move shifts the stored box by the same offset as the points, with no need to measure; any
  // other kind can change the extent, so the box is computed again from the path.
  if (kind == TK_MOVE)
    MoveBoxWords(container, kSubpathBox);
  else
    RecalcSubpathBounds(container);
  UnionSubpathBox(container, after);
}

// The text lines of an object after a transform: their boxes measured from
// the glyphs, joined to the changed area.
void JoinLineBoxes(uint16_t* object, Box* after) {
  // Reads the boxes stored in the lines, so the text service must have measured them again before
  // this runs.
  for (uint16_t* a : ChildAtoms(object, kInstHeaderWords))
    if (AtomTypeByte(a) == AT_TEXT_LINE) UnionTextLineBox(a, after);
}

void OrderBox(Box* b) {
  if (b->xmin > b->xmax) std::swap(b->xmin, b->xmax);
  if (b->ymin > b->ymax) std::swap(b->ymin, b->ymax);
}

// Ring entries hold doubles as four little-endian words.
double EntryDouble(const uint16_t* entry, int index) {
  uint64_t bits = 0;
  // The highest word is taken first and shifted up by the later ones. The value 1.0 is stored as
  // the words 0, 0, 0, 0x3FF0.
  for (int i = 3; i >= 0; --i) bits = bits << 16 | AtomWord(entry, index + i);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}
void SetEntryDouble(uint16_t* entry, int index, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  for (int i = 0; i < 4; ++i) SetAtomWord(entry, index + i, uint16_t(bits >> (16 * i)));
}
Box EntryBox(const uint16_t* entry) {
  // Words 1 to 4 hold xmin, xmax, ymin, ymax, the order in which RecordTransformInEntry writes
  // them.
  return Box{AtomShort(entry, 1), AtomShort(entry, 2), AtomShort(entry, 3), AtomShort(entry, 4)};
}

}  // namespace

// ---- Set-up ---------------------------------------------------------------------------

void SetupMove(Coord dx, Coord dy) {
  // Only the fields of a move are set. Those of other kinds keep what an earlier set-up left, so
  // the kind has to be checked before a factor, angle or box is read.
  P.kind = TK_MOVE;
  P.point = TranslatePoint;
  P.dx = dx;
  P.dy = dy;
}

bool SetupScale(Coord cx, Coord cy, double sx, double sy, uint16_t widthFlag) {
  // Refused before anything is written, so a false result leaves the previous transform in force.
  // A zero factor would also collapse the shape and leave no inverse for undo.
  if (!std::isfinite(sx) || !std::isfinite(sy) || sx == 0.0 || sy == 0.0) return false;
  P.kind = TK_SCALE;
  P.point = ScaleAboutCentre;
  P.cx = cx;
  P.cy = cy;
  P.sx = sx;
  P.sy = sy;
  P.widthFlag = widthFlag;
  return true;
}

void SetupRotateTenths(Coord cx, Coord cy, double sine, double cosine, int16_t tenths) {
  P.kind = TK_ROTATE;
  P.point = RotateAboutCentre;
  P.cx = cx;
  P.cy = cy;
  P.sine = sine;
  P.cosine = cosine;
  // The angle must agree with the sine and cosine: points use it to recognise quarter turns, and
  // text lines add it to their own angle.
  P.angle = tenths;
}

void SetupRotate(Coord cx, Coord cy, double sine, double cosine, double angleDegrees) {
  // Tenths of a degree are what text lines store; 45.5 degrees becomes 455.
  SetupRotateTenths(cx, cy, sine, cosine, RoundToShort(angleDegrees * 10.0));
}

void SetupSkew(const Box& box, uint16_t mode, Coord amount) {
  P.kind = TK_SKEW;
  P.point = SkewPointInBox;
  P.skewBox = box;
  P.skewMode = mode;
  P.skewAmount = amount;
  // Modes 4 to 7 and those above 11 are neither plain skew nor taper, and SkewPointInBox then
  // moves nothing.
  P.taper = mode >= 8 && mode <= 11;
}

void SetupMirror(const Box& box, uint16_t handle) {
  P.kind = TK_MIRROR;
  P.point = ReflectAtHandle;
  P.mirrorBox = box;
  P.mirrorHandle = handle & 7;
}

void SetupReflect(Coord cx, Coord cy, double cosine1, double sine1, double cosine, double sine) {
  P.kind = TK_REFLECT;
  P.point = ReflectInAxis;
  P.cx = cx;
  P.cy = cy;
  P.cosine1 = cosine1;
  P.sine1 = sine1;
  P.cosine = cosine;
  P.sine = sine;
}

// Gives the box and handle that reverse a mirror. With x from 100 to 300 and handle 1, the
// mirrored figure lies from -100 to 100, and the opposite handle 5 mirrors about its right edge,
// again 100. A point at 250 goes to -50 and comes back to 250.
void MirrorUndoBox(const Box& box, uint16_t handle, Box* out, uint16_t* outHandle) {
  const int32_t x0 = box.xmin, x1 = box.xmax, y0 = box.ymin, y1 = box.ymax;
  Box b = box;
  handle &= 7;
  // The handles mirror about x0 (0 to 2), x1 (4 to 6), y1 (0, 6, 7) and y0
  // (2 to 4); the new box lies on the far side of those lines.
  if (handle <= 2) {
    b.xmin = Clamp(2 * x0 - x1);
    b.xmax = Clamp(x0);
  } else if (handle >= 4 && handle <= 6) {
    b.xmin = Clamp(x1);
    b.xmax = Clamp(2 * x1 - x0);
  }
  if (handle == 0 || handle == 6 || handle == 7) {
    b.ymin = Clamp(y1);
    b.ymax = Clamp(2 * y1 - y0);
  } else if (handle >= 2 && handle <= 4) {
    b.ymin = Clamp(2 * y0 - y1);
    b.ymax = Clamp(y0);
  }
  *out = b;
  *outHandle = uint16_t((handle + 4) & 7);
}

// ---- Point transforms -----------------------------------------------------------------

void TranslatePoint(uint16_t* x, uint16_t* y) {
  // Wraps in 16 bits instead of holding at the range, so moving by an offset and then by its
  // negative always returns the original words.
  SetAtomWord(x, 0, uint16_t(AtomWord(x, 0) + uint16_t(P.dx)));
  SetAtomWord(y, 0, uint16_t(AtomWord(y, 0) + uint16_t(P.dy)));
}

void ScaleAboutCentre(uint16_t* x, uint16_t* y) {
  SetAtomWord(x, 0, uint16_t(RoundToShort((double(Get(x)) - P.cx) * P.sx + P.cx)));
  SetAtomWord(y, 0, uint16_t(RoundToShort((double(Get(y)) - P.cy) * P.sy + P.cy)));
}

void RotateAboutCentre(uint16_t* x, uint16_t* y) {
  // The differences are taken in 32 bits: a centre far from the point must
  // not wrap them.
  const int32_t dx = int32_t(Get(x)) - P.cx, dy = int32_t(Get(y)) - P.cy;
  // Quarter turns swap and negate the differences without using the sine and cosine, so no
  // rounding creeps in. About the origin, 900 takes (10, 0) to (0, 10) and -900 takes it to (0,
  // -10). Both differences were taken above because the first Put overwrites x.
  if (P.angle >= -2700 && P.angle <= 2700 && P.angle % 900 == 0) {
    // Quarter turns are exact.
    switch (P.angle) {
      case 0: return;
      case 900:
      case -2700: Put(x, P.cx - dy); Put(y, P.cy + dx); return;
      case 1800:
      case -1800: Put(x, P.cx - dx); Put(y, P.cy - dy); return;
      case 2700:
      case -900: Put(x, P.cx + dy); Put(y, P.cy - dx); return;
    }
  }
  Put(x, P.cx + RoundToShort(double(dx) * P.cosine - double(dy) * P.sine));
  Put(y, P.cy + RoundToShort(double(dy) * P.cosine + double(dx) * P.sine));
}

void SkewPointInBox(uint16_t* x, uint16_t* y) {
  if (P.skewMode <= 3) {
    SkewWithAmount(x, y, P.skewAmount);
  } else if (P.taper) {
    // The amount is worked out from the point's position before the skew, so each point of a taper
    // gets its own.
    SkewWithAmount(x, y, TaperAmount(Get(x), Get(y), P.skewAmount));
  }
}

void ReflectAtHandle(uint16_t* xw, uint16_t* yw) {
  const int32_t x = Get(xw), y = Get(yw);
  const Box& b = P.mirrorBox;
  // Odd handles are sides and reflect one coordinate, even handles are corners and reflect both.
  // Each coordinate becomes twice the edge minus itself, computed in 32 bits because the doubled
  // edge can exceed a Coord.
  switch (P.mirrorHandle & 7) {
    case 0: Put(xw, 2 * b.xmin - x); Put(yw, 2 * b.ymax - y); break;
    case 1: Put(xw, 2 * b.xmin - x); break;
    case 2: Put(xw, 2 * b.xmin - x); Put(yw, 2 * b.ymin - y); break;
    case 3: Put(yw, 2 * b.ymin - y); break;
    case 4: Put(xw, 2 * b.xmax - x); Put(yw, 2 * b.ymin - y); break;
    case 5: Put(xw, 2 * b.xmax - x); break;
    case 6: Put(xw, 2 * b.xmax - x); Put(yw, 2 * b.ymax - y); break;
    case 7: Put(yw, 2 * b.ymax - y); break;
  }
}

void ReflectInAxis(uint16_t* x, uint16_t* y) {
  const double dx = double(Get(x)) - P.cx, dy = double(Get(y)) - P.cy;
  // Turns the point by the first angle while flipping y, then turns the result by the second. With
  // cosine1 0, sine1 -1, cosine 0 and sine 1 about the origin, (10, 5) becomes (5, 10) and then
  // (-10, 5), its reflection in the vertical axis.
  const int32_t x1 = P.cx + RoundToShort(dx * P.cosine1 - dy * P.sine1);
  const int32_t y1 = P.cy - RoundToShort(dx * P.sine1 + dy * P.cosine1);
  const double dx1 = double(x1 - P.cx), dy1 = double(y1 - P.cy);
  Put(x, P.cx + RoundToShort(dx1 * P.cosine - dy1 * P.sine));
  Put(y, P.cy + RoundToShort(dx1 * P.sine + dy1 * P.cosine));
}

void TransformCoords(Coord* x, Coord* y) {
  // The point functions work on atom words, so the coordinates pass through two temporary ones.
  uint16_t w[2] = {uint16_t(*x), uint16_t(*y)};
  if (P.point) P.point(&w[0], &w[1]);
  *x = Get(&w[0]);
  *y = Get(&w[1]);
}

// ---- Taper helpers ----------------------------------------------------------------------

double DistanceRatio(const Coord p0[2], const Coord p1[2], Coord x2, Coord y2) {
  double ax = double(p1[0]) - p0[0], ay = double(p1[1]) - p0[1];
  double base = std::sqrt(ax * ax + ay * ay);
  // A distance under 10 units is too short to give a useful ratio after rounding and may be zero;
  // the handle then keeps its shifted place.
  if (base < 10.0) return 1.0;
  double bx = double(x2) - p0[0], by = double(y2) - p0[1];
  return std::sqrt(bx * bx + by * by) / base;
}

void ScalePointAbout(Coord cx, Coord cy, double factor, Coord point[2]) {
  point[0] = Clamp(int32_t(cx) + RoundToShort((double(point[0]) - cx) * factor));
  point[1] = Clamp(int32_t(cy) + RoundToShort((double(point[1]) - cy) * factor));
}

Coord TaperAmount(Coord x, Coord y, Coord amount) {
  const Box& b = P.skewBox;
  // A box without width or height has no position to measure along, so the full amount is used.
  if (b.xmin == b.xmax || b.ymin == b.ymax) return amount;
  // Modes 8 and 10 shift x and vary the amount along x; the other two do the same in y. The amount
  // runs from -amount at the low edge through 0 in the middle to +amount at the high edge: with
  // amount 40, a point a quarter of the way along gets 0.25 * 80 - 40 = -20.
  double t = (P.skewMode == 8 || P.skewMode == 10) ? (double(x) - b.xmin) / (double(b.xmax) - b.xmin)
                                                    : (double(y) - b.ymin) / (double(b.ymax) - b.ymin);
  return Clamp(int32_t(RoundToShort(t * amount * 2.0)) - amount);
}

// ---- Objects ---------------------------------------------------------------------------

void TransformAtoms(uint16_t* container, PointTransform t) {
  // Moves only the points and text measures inside the container. The container's own box is left
  // stale, and the caller has to shift it or measure it again.
  if (!t || !ContainerIsWellFormed(container)) return;
  uint8_t type = AtomTypeByte(container);
  if (IsPathContainer(type))
    TransformPathContainer(container, t);
  else if (type == AT_TEXT_LINE)
    TransformTextLine(container, t);
}

void ScaleLineWidths(uint16_t* container, double factor) {
  // A mirroring scale keeps the widths' sizes.
  factor = std::fabs(factor);
  auto scale = [factor](uint16_t* style) {
    int32_t w = RoundToShort(AtomShort(style, kLineWidth) * factor);
    // A line never gets thinner than 1 or wider than 160: a width of 2 scaled by 0.1 rounds to 0
    // and is stored as 1.
    SetAtomWord(style, kLineWidth, uint16_t(std::clamp<int32_t>(w, 1, 160)));
  };
  uint16_t* end = container + AtomLength(container);
  // A text line can hold several line styles among its children and each is scaled; a path
  // container has the one that FindLineStyleAtom returns.
  if (AtomTypeByte(container) == AT_TEXT_LINE) {
    for (uint16_t* c : ChildAtoms(container, kTextLineHeaderWords))
      if (AtomTypeByte(c) == AT_LINE_STYLE && AtomLength(c) > kLineWidth) scale(c);
    return;
  }
  uint16_t* style = FindLineStyleAtom(container, end);
  if (style && AtomTypeByte(style) == AT_LINE_STYLE && AtomLength(style) > kLineWidth) scale(style);
}

void TransformBoxCorners(uint16_t* frame) {
  Box b = AtomBox(frame, kFrameBox);
  // Two opposite corners are enough because the frame is only scaled here, which keeps its sides
  // parallel to the axes. A negative factor swaps them, hence the ordering afterwards.
  TransformCoords(&b.xmin, &b.ymin);
  TransformCoords(&b.xmax, &b.ymax);
  OrderBox(&b);
  SetAtomBox(frame, kFrameBox, b);
}

void UnionSubpathBox(const uint16_t* container, Box* box) {
  Box b = AtomBox(container, kSubpathBox);
  const uint16_t* style = FindLineStyleAtom(container, container + AtomLength(container));
  if (style && AtomTypeByte(style) == AT_LINE_STYLE && AtomFlagByte(style) != FK_NONE) {
    // Half the line width lies outside the path. With a start or end shape set, the margin is nine
    // times that: a width of 20 gives 10, then 90. Only the local copy is widened, so the stored
    // box stays that of the bare path.
    int margin = AtomShort(style, kLineWidth) / 2;
    if (AtomByte(style, kLineStartEndByte) || AtomByte(style, kLineEndEndByte)) margin *= 9;
    b = Widen(b, margin);
  }
  UnionBox(box, &b);
}

void UnionTextLineBox(const uint16_t* line, Box* box) {
  Box b = AtomBox(line, kLineBox);
  UnionBox(box, &b);
  // Each corner joins as a box of no size, so the area also covers corners that lie outside the
  // line's box.
  for (int corner = 0; corner < 4; ++corner) {
    Coord x = AtomShort(line, kLineCorners + 2 * corner), y = AtomShort(line, kLineCorners + 2 * corner + 1);
    Box p{x, x, y, y};
    UnionBox(box, &p);
  }
}

// Tries the limit on copies of the factors and changes nothing. A cut scale cannot be reversed by
// the inverse factors: a width of 10000 scaled by 4 is held at 32670, and a quarter of that is
// about 8168.
bool ScaleCapsBitmap(const uint16_t* object, double sx, double sy) {
  if (AtomTypeByte(object) != AT_INST || !ObjectIsWellFormed(object)) return false;
  for (const uint16_t* a : ChildAtoms(object, kInstHeaderWords)) {
    if (!IsPathContainer(AtomTypeByte(a)) || !(AtomWord(a, kSubpathFlags) & SF_BITMAP)) continue;
    for (const uint16_t* c : ChildAtoms(a, kSubpathHeaderWords)) {
      if (AtomTypeByte(c) != AT_BITMAP || AtomLength(c) < kBitmapWords) continue;
      double x = sx, y = sy;
      CapBitmapFactors(c, &x, &y);
      if (x != sx || y != sy) return true;
    }
  }
  return false;
}

void TransformObject(int16_t kind, uint16_t* object, Box* before, Box* after, uint16_t widthFlag) {
  // The top bit of the type byte is masked off, so an object is treated the same whether it is set
  // or not. The shared transform must already be set up with the same kind as the argument,
  // because both are consulted below.
  const uint8_t type = AtomTypeByte(object) & 0x7F;
  if (type == AT_LINK_FRAME) {
    if ((kind != TK_MOVE && kind != TK_SCALE) || AtomLength(object) < kFrameBox + 4) return;
    Box b = AtomBox(object, kFrameBox);
    UnionBox(before, &b);
    if (kind == TK_MOVE)
      MoveBoxWords(object, kFrameBox);
    else
      TransformBoxCorners(object);
    b = AtomBox(object, kFrameBox);
    UnionBox(after, &b);
    return;
  }
  if ((type != AT_INST && type != AT_INSTTEXT) || !ObjectIsWellFormed(object)) return;
  bool lines = false;
  for (uint16_t* a : ChildAtoms(object, kInstHeaderWords)) {
    uint8_t t = AtomTypeByte(a);
    if (IsPathContainer(t)) {
      TransformContainer(kind, a, before, after, widthFlag);
      // The envelope bends what follows it; only a move or a scale carries
      // the rest along.
      if (t != AT_SUBPATH && kind != TK_MOVE && kind != TK_SCALE) break;
    } else if (t == AT_TEXT_LINE) {
      UnionTextLineBox(a, before);
      TransformAtoms(a, P.point);
      if (widthFlag && kind == TK_SCALE) ScaleLineWidths(a, P.sx);
      // After a move the line's box is right once shifted and can be joined at once. After any
      // other kind it is stale until the ink is measured, so the union waits for the end of the
      // loop.
      if (kind == TK_MOVE) {
        MoveBoxWords(a, kLineBox);
        UnionTextLineBox(a, after);
      } else {
        if (kind == TK_SCALE) TextServices.recalcTextBlock(object, a);
        lines = true;
      }
    }
  }
  // The ink boxes of every line at once, then the new extents.
  if (lines) {
    // One call serves the whole object, and it must follow the loop so that it sees all lines in
    // their new positions.
    TextServices.recalcTextInkBounds(object);
    JoinLineBoxes(object, after);
  }
}

// ---- Undo and redo -----------------------------------------------------------------------

int16_t SetupTransformFromEntry(const uint16_t* entry, bool inverse) {
  // Word 0 says which transform the entry holds and so how the later words are read; the layouts
  // must match RecordTransformInEntry. A result of TK_NONE means nothing was set up and the
  // earlier transform is still in force.
  const int16_t code = AtomShort(entry, 0);
  const Coord cx = AtomShort(entry, 1), cy = AtomShort(entry, 2);
  switch (code) {
    case TK_MOVE:
      if (inverse)
        SetupMove(Coord(-cx), Coord(-cy));
      else
        SetupMove(cx, cy);
      return TK_MOVE;
    case TK_SCALE: {
      double sx = EntryDouble(entry, 3), sy = EntryDouble(entry, 7);
      if (inverse) {
        // Checked before dividing; an infinite reciprocal of a very small factor is turned away by
        // SetupScale.
        if (sx == 0.0 || sy == 0.0) return TK_NONE;
        sx = 1.0 / sx;
        sy = 1.0 / sy;
      }
      return SetupScale(cx, cy, sx, sy, AtomWord(entry, 11)) ? int16_t(TK_SCALE) : int16_t(TK_NONE);
    }
    case TK_ROTATE: {
      // The cosine is stored ahead of the sine, while the set-up function takes the sine first.
      double cosine = EntryDouble(entry, 3), sine = EntryDouble(entry, 7);
      int16_t angle = AtomShort(entry, 11);
      // Negating the sine alone reverses the rotation. The angle is negated too, so that undoing
      // 900 takes the exact quarter-turn path for -900 and text lines get their old angle back.
      if (inverse) SetupRotateTenths(cx, cy, -sine, cosine, int16_t(-angle));
      else SetupRotateTenths(cx, cy, sine, cosine, angle);
      return TK_ROTATE;
    }
    case TK_SKEW:
      SetupSkew(EntryBox(entry), AtomWord(entry, 5), AtomShort(entry, 6));
      return TK_SKEW;
    case TK_MIRROR: {
      Box box = EntryBox(entry);
      uint16_t handle = AtomWord(entry, 5);
      if (inverse) MirrorUndoBox(box, handle, &box, &handle);
      SetupMirror(box, handle);
      return TK_MIRROR;
    }
    case TK_REFLECT:
      // A reflection is its own inverse.
      SetupReflect(cx, cy, EntryDouble(entry, 11), EntryDouble(entry, 15), EntryDouble(entry, 3),
                   EntryDouble(entry, 7));
      return TK_REFLECT;
  }
  return TK_NONE;
}

// Writes the parameters but not the code in word 0, which SetupTransformFromEntry needs as well. A
// reflection is the longest, its last double ending at word 18, so the entry must have at least 19
// words.
void RecordTransformInEntry(uint16_t* entry) {
  auto setBox = [entry](const Box& b) {
    SetAtomWord(entry, 1, uint16_t(b.xmin));
    SetAtomWord(entry, 2, uint16_t(b.xmax));
    SetAtomWord(entry, 3, uint16_t(b.ymin));
    SetAtomWord(entry, 4, uint16_t(b.ymax));
  };
  switch (P.kind) {
    case TK_MOVE:
      SetAtomWord(entry, 1, uint16_t(P.dx));
      SetAtomWord(entry, 2, uint16_t(P.dy));
      break;
    case TK_SCALE:
      SetAtomWord(entry, 1, uint16_t(P.cx));
      SetAtomWord(entry, 2, uint16_t(P.cy));
      // These are the factors asked for, not those cut for a bitmap, because TransformBitmap
      // restores them after use.
      SetEntryDouble(entry, 3, P.sx);
      SetEntryDouble(entry, 7, P.sy);
      SetAtomWord(entry, 11, P.widthFlag);
      break;
    case TK_ROTATE:
      SetAtomWord(entry, 1, uint16_t(P.cx));
      SetAtomWord(entry, 2, uint16_t(P.cy));
      SetEntryDouble(entry, 3, P.cosine);
      SetEntryDouble(entry, 7, P.sine);
      SetAtomWord(entry, 11, uint16_t(P.angle));
      break;
    case TK_SKEW:
      setBox(P.skewBox);
      SetAtomWord(entry, 5, P.skewMode);
      SetAtomWord(entry, 6, uint16_t(P.skewAmount));
      break;
    case TK_MIRROR:
      setBox(P.mirrorBox);
      SetAtomWord(entry, 5, P.mirrorHandle);
      break;
    case TK_REFLECT:
      SetAtomWord(entry, 1, uint16_t(P.cx));
      SetAtomWord(entry, 2, uint16_t(P.cy));
      SetEntryDouble(entry, 3, P.cosine);
      SetEntryDouble(entry, 7, P.sine);
      SetEntryDouble(entry, 11, P.cosine1);
      SetEntryDouble(entry, 15, P.sine1);
      break;
  }
}

void TransformForUndo(int16_t kind, uint16_t* record, uint16_t widthFlag, Box* before, Box* after) {
  const uint8_t type = AtomTypeByte(record) & 0x7F;
  if (type == AT_LINK_FRAME || type == AT_INST) {
    TransformObject(kind, record, before, after, widthFlag);
    return;
  }
  // A text object of this type is changed only by a move or a rotation; for other kinds the record
  // and both areas stay untouched.
  if (type != AT_INSTTEXT || (kind != TK_MOVE && kind != TK_ROTATE) || !ObjectIsWellFormed(record)) return;
  // Text is measured from its cells first, so that the area taken off the
  // screen is where the text was drawn without its glyphs.
  TextServices.recalcTextCellBounds(record);
  for (uint16_t* a : ChildAtoms(record, kInstHeaderWords)) {
    uint8_t t = AtomTypeByte(a);
    if (IsPathContainer(t)) {
      // The width flag is 0 because only moves and rotations get this far, and neither changes
      // line widths.
      TransformContainer(kind, a, before, after, 0);
    } else if (t == AT_TEXT_LINE) {
      UnionTextLineBox(a, before);
      TransformAtoms(a, P.point);
    }
  }
  // The line boxes were not shifted in the loop, even for a move, so they must be measured here
  // before they are joined to the new area.
  TextServices.recalcTextInkBounds(record);
  JoinLineBoxes(record, after);
}
