#include "effects/blend.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <vector>

#include "base/atombuffer.h"
#include "base/busy.h"
#include "base/coord.h"
#include "base/dlgfields.h"
#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/status.h"
#include "base/utilities.h"
#include "model/arrange.h"
#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/attributes.h"
#include "model/bounds.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "model/documentrecord.h"
#include "model/geometry.h"
#include "model/liststore.h"

namespace {

constexpr int kLocOutOfMemory = 195;
constexpr int kLocAppend = 386;
constexpr int16_t kBlendHelpContext = 140;

// BlendSettings words.
enum : int { kSetSteps = 0, kSetStartBlend = 1, kSetEndBlend = 2, kSetBlendLine = 3, kSetByHue = 4 };
constexpr int16_t kMostSteps = 999;

// A resampled figure stops growing once it passes this many words, so that
// the step built from it still fits an atom with its attribute atoms.
constexpr uint16_t kResampleLimit = 16156;

// Lines and open starts are written as the tools write them; curves and
// closed starts also as corners.
constexpr uint8_t kOpenPointFlags = AF_BUILT;
constexpr uint8_t kCurvePointFlags = uint8_t(AF_BUILT) | uint8_t(PF_CORNER);

// A textured line blended with a plain one runs its effect bytes from or
// to these.
constexpr uint8_t kNeutralEffect[8] = {255, 255, 0, 0, 0, 0, 0, 0};

// ---- Point atoms -----------------------------------------------------------------------

bool IsPath(const uint16_t* object) { return object && AtomTypeByte(object) == AT_INST; }

bool IsStart(const uint16_t* atom) {
  const uint8_t type = AtomTypeByte(atom);
  return type == AT_START_POINT || type == AT_MOVE_TO;
}

bool IsPointAtom(const uint16_t* atom) {
  const uint8_t type = AtomTypeByte(atom);
  return type >= AT_START_POINT && type <= AT_CURVE_TO && AtomLength(atom) >= AtomMinimumWords(atom);
}

// Calls visit for each top-level atom of a path object; every length is
// checked against its parent, so a damaged object is never read past its end.
template <typename Visit>
void ForEachTopAtom(const uint16_t* object, Visit visit) {
  if (IsPath(object) && AtomLength(object) <= kMaxAtomWords) EachChildAtom(object, kInstHeaderWords, visit);
}

// Calls visit for each point atom of the object's subpaths in order; visit
// answers false to stop.
template <typename Visit>
void ForEachPointAtom(const uint16_t* object, Visit visit) {
  ForEachTopAtom(object, [&](const uint16_t* top, uint16_t) {
    if (AtomTypeByte(top) != AT_SUBPATH) return true;
    for (const uint16_t* child : ChildAtoms(top, kSubpathHeaderWords))
      if (IsPointAtom(child) && !visit(child)) return false;
    return true;
  });
}

std::vector<const uint16_t*> PointAtoms(const uint16_t* object, bool firstOnly) {
  std::vector<const uint16_t*> points;
  int starts = 0;
  ForEachPointAtom(object, [&](const uint16_t* p) {
    if (IsStart(p) && ++starts > 1 && firstOnly) return false;
    points.push_back(p);
    return true;
  });
  return points;
}

CoordPoint EndOf(const uint16_t* atom) { return CoordPoint{AtomShort(atom, kPointX), AtomShort(atom, kPointY)}; }
// A curve's control points; any other point atom stands for both.
CoordPoint Control1Of(const uint16_t* atom) {
  if (AtomTypeByte(atom) != AT_CURVE_TO) return EndOf(atom);
  return CoordPoint{AtomShort(atom, kCurveC1X), AtomShort(atom, kCurveC1Y)};
}
CoordPoint Control2Of(const uint16_t* atom) {
  if (AtomTypeByte(atom) != AT_CURVE_TO) return EndOf(atom);
  return CoordPoint{AtomShort(atom, kCurveC2X), AtomShort(atom, kCurveC2Y)};
}

uint32_t Pack(CoordPoint p) { return PackPoint(p.x, p.y); }

// ---- Resampling ------------------------------------------------------------------------

struct Curve {
  CoordPoint c1, c2, end;
};

// A quarter of a difference, truncated toward zero.
Coord QuarterStep(Coord from, Coord to) { return Coord(from + (int(to) - int(from)) / 4); }

// The source segment from `from` to the point atom as a curve: a line gets
// its control points at its quarter points.
Curve SegmentTo(CoordPoint from, const uint16_t* atom) {
  const CoordPoint to = EndOf(atom);
  if (AtomTypeByte(atom) == AT_CURVE_TO) return Curve{Control1Of(atom), Control2Of(atom), to};
  return Curve{{QuarterStep(from.x, to.x), QuarterStep(from.y, to.y)},
               {QuarterStep(to.x, from.x), QuarterStep(to.y, from.y)},
               to};
}

CoordPoint Round(double x, double y) { return CoordPoint{RoundToShort(x), RoundToShort(y)}; }

// Halves the curve from p0: the first half is returned, the second left in
// *rest.
Curve SplitCurve(CoordPoint p0, const Curve& c, Curve* rest) {
  const CoordPoint p1 = c.c1, p2 = c.c2, p3 = c.end;
  if (p1.x == p0.x && p1.y == p0.y && p2.x == p3.x && p2.y == p3.y) {
    const CoordPoint m = Round((p0.x + p3.x) * 0.5, (p0.y + p3.y) * 0.5);
    *rest = Curve{m, p3, p3};
    return Curve{p0, m, m};
  }
  const CoordPoint m = Round((p1.x * 0.125 + p2.x * 0.125) * 3 + (p0.x + p3.x) * 0.125,
                             (p1.y * 0.125 + p2.y * 0.125) * 3 + (p0.y + p3.y) * 0.125);
  *rest = Curve{Round((p1.x + p3.x) * 0.25 + p2.x * 0.5, (p1.y + p3.y) * 0.25 + p2.y * 0.5),
                Round((p2.x + p3.x) * 0.5, (p2.y + p3.y) * 0.5), p3};
  return Curve{Round((p0.x + p1.x) * 0.5, (p0.y + p1.y) * 0.5),
               Round((p0.x + p2.x) * 0.25 + p1.x * 0.5, (p0.y + p2.y) * 0.25 + p1.y * 0.5), m};
}

// ---- Colours ---------------------------------------------------------------------------

BlendColor ToBlendColor(const ColorValue& v, int16_t model) {
  BlendColor c{};
  if (model == kBlendByHue) {
    CmykToHsl(v.cyan, v.magenta, v.yellow, v.black, v.tint, v.marker, &c.w[0], &c.w[1], &c.w[2]);
  } else {
    c.w[0] = v.cyan;
    c.w[1] = v.magenta;
    c.w[2] = v.yellow;
    c.w[3] = v.black;
    c.w[4] = v.tint;
    c.w[5] = v.marker;
  }
  return c;
}

BlendColor White(int16_t model) {
  ColorValue v;
  InitWhiteColor(&v);
  return ToBlendColor(v, model);
}
BlendColor Black(int16_t model) {
  ColorValue v;
  InitBlackColor(&v);
  return ToBlendColor(v, model);
}

// A solid colour atom's value: what a colour atom behind a parameter atom
// holds; null when the atom is missing or not one.
const uint16_t* ColourAtomAt(const uint16_t* atom, const uint16_t* end) {
  if (!atom || end - atom < kSolidFillWords) return nullptr;
  if (AtomTypeByte(atom) != AT_FILL || AtomLength(atom) < kSolidFillWords) return nullptr;
  return atom;
}

bool IsSolidKind(uint8_t kind) { return kind == FK_COLOR || kind == FK_NAMED_259 || kind == FK_NAMED_258; }
bool IsBlendFillKind(uint8_t kind) { return kind == FK_GRADIENT || kind == FK_RADIAL || kind == FK_TEXTURE; }

// truncate(x + (y - x) * c).
int Mix(int x, int y, double c) { return int(x + (y - x) * c); }

ColorValue ToColorValue(const BlendColor& a, const BlendColor& b, double c, int16_t model) {
  if (model == kBlendByHue) {
    // The hue runs linearly between the two values and never across 0:
    // from 350 degrees to 10 it passes 180.
    int hue = Mix(a.w[0], b.w[0], c) % 360;
    if (hue < 0) hue += 360;
    int16_t cyan, magenta, yellow, black, tint, sixth;
    HslToCmyk(int16_t(hue), int16_t(Mix(a.w[1], b.w[1], c)), int16_t(Mix(a.w[2], b.w[2], c)), &cyan, &magenta,
              &yellow, &black, &tint, &sixth);
    return ColorValue{uint8_t(magenta), uint8_t(cyan), uint8_t(black), uint8_t(yellow), uint8_t(tint), uint8_t(sixth)};
  }
  return ColorValue{uint8_t(Mix(a.w[1], b.w[1], c)), uint8_t(Mix(a.w[0], b.w[0], c)), uint8_t(Mix(a.w[3], b.w[3], c)),
                    uint8_t(Mix(a.w[2], b.w[2], c)), uint8_t(Mix(a.w[4], b.w[4], c)), 128};
}

void SetColourAtom(uint16_t* atom, const ColorValue& value) {
  SetAtomColor(atom, kColorDisplayByte, kColorValueByte, value);
}

// ---- What each path brings ---------------------------------------------------------------

struct Side {
  const uint16_t* style = nullptr;
  const uint16_t* fill = nullptr;
  uint8_t fillKind = FK_NONE;  // a missing fill or line counts as kind 0
  uint8_t lineKind = FK_NONE;
  BlendColor fillStart{}, fillEnd{}, line{};
  int width = 0;
};

Side ReadSide(const uint16_t* path, int16_t model) {
  Side s;
  const uint16_t* sub = FirstSubpath(path);
  s.fillStart = s.fillEnd = Black(model);
  s.line = White(model);
  if (!sub) return s;
  const uint16_t* end = sub + AtomLength(sub);
  s.style = FindLineStyleAtom(sub, end);
  s.fill = FindFillAtom(sub, end);
  if (s.style) s.lineKind = AtomFlagByte(s.style);
  if (s.fill) s.fillKind = AtomFlagByte(s.fill);
  GetBlendColors(sub, model, &s.fillStart, &s.fillEnd, &s.line);
  if (s.lineKind == FK_NONE) s.line = White(model);
  if (s.style) s.width = AtomShort(s.style, kLineWidth);
  return s;
}

// The parameter atom of a gradient, radial or textured fill, complete for
// its kind.
const uint16_t* Params(const Side& s, int words) {
  return s.fill && AtomLength(s.fill) >= words ? s.fill : nullptr;
}

// How the fill of the steps is made.
enum ParamSource { PS_NONE, PS_FIRST, PS_SECOND, PS_BLEND };
struct FillPlan {
  uint8_t kind;
  ParamSource params;
};

FillPlan PlanFill(const Side& a, const Side& b) {
  const uint8_t A = a.fillKind, B = b.fillKind;
  if (A == FK_TEXTURE && B == FK_TEXTURE) {
    const uint16_t *pa = Params(a, kTextureWords), *pb = Params(b, kTextureWords);
    if (pa && pb && AtomWord(pa, kTexStyle) == AtomWord(pb, kTexStyle)) return {FK_TEXTURE, PS_BLEND};
    return {FK_COLOR, PS_NONE};
  }
  if (A == FK_TEXTURE && IsSolidKind(B)) return {FK_TEXTURE, PS_FIRST};
  if (IsSolidKind(A) && B == FK_TEXTURE) return {FK_TEXTURE, PS_SECOND};
  if (A == FK_GRADIENT && B == FK_GRADIENT) return {FK_GRADIENT, PS_BLEND};
  if (A == FK_RADIAL && B == FK_RADIAL) return {FK_RADIAL, PS_BLEND};
  if (IsSolidKind(A) && (B == FK_GRADIENT || B == FK_RADIAL)) return {B, PS_SECOND};
  if ((A == FK_GRADIENT || A == FK_RADIAL) && IsSolidKind(B)) return {A, PS_FIRST};
  if (A == FK_NONE && B == FK_NONE) return {FK_NONE, PS_NONE};
  return {FK_COLOR, PS_NONE};
}

struct LinePlan {
  uint8_t kind = FK_NONE;
  uint16_t effectCode = 0;
  uint8_t fromBytes[8]{}, toBytes[8]{};
};

void EffectBytes(const uint16_t* style, uint8_t* out) {
  for (int i = 0; i < 8; ++i)
    out[i] = style && AtomLength(style) >= kLineEffectWords ? AtomByte(style, kLineEffectParamsByte + i)
                                                             : AtomByte(CurrentAttributes.lineEffect, kLineEffectParamsByte + i);
}
uint16_t EffectCode(const uint16_t* style) {
  return style && AtomLength(style) >= kLineEffectWords ? AtomWord(style, kLineEffectCode)
                                                        : AtomWord(CurrentAttributes.lineEffect, kLineEffectCode);
}

LinePlan PlanLine(const Side& a, const Side& b, bool blendLine) {
  LinePlan p;
  if (!blendLine) return p;
  const uint8_t A = a.lineKind, B = b.lineKind;
  p.kind = B;
  if (A == FK_TEXTURE && B == FK_TEXTURE) {
    if (EffectCode(a.style) != EffectCode(b.style)) {
      p.kind = FK_COLOR;
      return p;
    }
    p.effectCode = EffectCode(b.style);
    EffectBytes(a.style, p.fromBytes);
    EffectBytes(b.style, p.toBytes);
  } else if (B == FK_TEXTURE) {
    p.effectCode = EffectCode(b.style);
    std::memcpy(p.fromBytes, kNeutralEffect, 8);
    EffectBytes(b.style, p.toBytes);
  } else if (A == FK_TEXTURE && IsSolidKind(B)) {
    p.kind = FK_TEXTURE;
    p.effectCode = EffectCode(a.style);
    EffectBytes(a.style, p.fromBytes);
    std::memcpy(p.toBytes, kNeutralEffect, 8);
  }
  return p;
}

// The attributes every step shares: the second path's line ends, cap,
// join and dash, the decided kinds, and the fill parameters that do not run.
void SetSharedAttributes(const Side& a, const Side& b, const FillPlan& fill, const LinePlan& line) {
  AttributeState& s = CurrentAttributes;
  if (b.style) {
    const uint8_t capJoin = AtomByte(b.style, kLineCapJoinByte);
    s.cap = capJoin & 3;
    s.join = (capJoin >> 2) & 3;
    s.startEnd = AtomByte(b.style, kLineStartEndByte);
    s.endEnd = AtomByte(b.style, kLineEndEndByte);
    for (int i = 0; i < 8; ++i) s.dash[i] = AtomByte(b.style, kLineDashByte + i);
  }
  s.fillKind = fill.kind;
  s.lineKind = line.kind;
  if (line.kind == FK_TEXTURE) SetAtomWord(s.lineEffect, kLineEffectCode, line.effectCode);

  uint16_t* target = nullptr;
  int words = 0;
  switch (fill.kind) {
    case FK_GRADIENT: target = s.gradient, words = kGradientWords; break;
    case FK_RADIAL: target = s.radial, words = kRadialWords; break;
    case FK_TEXTURE: target = s.texture, words = kTextureWords; break;
    default: return;
  }
  // Blended textures keep the second's style and flags; blended gradients
  // and radials the first's hue flag; unchanged ones all of their source.
  const Side& source = fill.params == PS_FIRST || (fill.params == PS_BLEND && fill.kind != FK_TEXTURE) ? a : b;
  if (const uint16_t* p = Params(source, words)) std::memcpy(target, p, size_t(words) * 2);
  SetAtomLength(target, uint16_t(words));
  if (fill.kind == FK_RADIAL && fill.params == PS_BLEND)
    if (const uint16_t* p = Params(b, words)) SetAtomByte(target, kRadShapeByte, AtomByte(p, kRadShapeByte));
}

// The attributes that run from the first path's to the second's, at the
// colour factor c.
void SetStepAttributes(const Side& a, const Side& b, const FillPlan& fill, const LinePlan& line, double c,
                       int16_t model) {
  AttributeState& s = CurrentAttributes;
  if (IsBlendFillKind(fill.kind)) {
    SetColourAtom(s.endColour, ToColorValue(a.fillEnd, b.fillEnd, c, model));
    if (fill.params == PS_BLEND) {
      auto runWord = [&](uint16_t* target, int words, int index) {
        const uint16_t *pa = Params(a, words), *pb = Params(b, words);
        if (pa && pb) SetAtomWord(target, index, uint16_t(Mix(AtomShort(pa, index), AtomShort(pb, index), c)));
      };
      if (fill.kind == FK_GRADIENT) {
        for (int index : {kGradSteps, kGradStartBlend, kGradEndBlend, kGradAngle}) runWord(s.gradient, kGradientWords, index);
      } else if (fill.kind == FK_RADIAL) {
        for (int index : {kRadCentreX, kRadCentreY, kRadSteps, kRadStartBlend, kRadEndBlend})
          runWord(s.radial, kRadialWords, index);
      } else {
        const uint16_t *pa = Params(a, kTextureWords), *pb = Params(b, kTextureWords);
        for (int i = 0; pa && pb && i < 8; ++i)
          SetAtomByte(s.texture, kTexParamsByte + i,
                      uint8_t(Mix(AtomByte(pa, kTexParamsByte + i), AtomByte(pb, kTexParamsByte + i), c)));
      }
    }
  }
  SetColourAtom(s.startColour, ToColorValue(a.fillStart, b.fillStart, c, model));
  SetColourAtom(s.lineColour, ToColorValue(a.line, b.line, c, model));
  if (line.kind == FK_TEXTURE)
    for (int i = 0; i < 8; ++i)
      SetAtomByte(s.lineEffect, kLineEffectParamsByte + i, uint8_t(Mix(line.fromBytes[i], line.toBytes[i], c)));
  s.lineWidth = uint16_t(Mix(a.width, b.width, c));
}

// ---- Steps -------------------------------------------------------------------------------

CoordPoint Between(CoordPoint a, CoordPoint b, double t) {
  return Round(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}

// Writes the blended point atom of a pair; prev is the point written last.
uint16_t WriteStepPoint(uint16_t* dst, const uint16_t* pa, const uint16_t* pb, double t, CoordPoint* prev) {
  const CoordPoint end = Between(EndOf(pa), EndOf(pb), t);
  uint16_t words = 0;
  switch (AtomTypeByte(pa)) {
    case AT_START_POINT: words = MakeStartPointAtom(dst, Pack(end), kOpenPointFlags); break;
    case AT_MOVE_TO:
      // A figure closed in the first path stays closed only when it is
      // closed in the second.
      words = AtomTypeByte(pb) == AT_START_POINT ? MakeStartPointAtom(dst, Pack(end), kCurvePointFlags)
                                                 : MakeMoveToAtom(dst, Pack(end), kCurvePointFlags);
      break;
    case AT_LINE_TO: words = MakeLineToAtom(dst, Pack(end), kOpenPointFlags); break;
    default: {
      const CoordPoint c1 = Between(Control1Of(pa), Control1Of(pb), t);
      const CoordPoint c2 = Between(Control2Of(pa), Control2Of(pb), t);
      words = MakeCurveToAtom(dst, Pack(end), Pack(c1), Pack(c2), BezierLevel(*prev, c1, c2, end), kCurvePointFlags);
    }
  }
  *prev = end;
  return words;
}

// The words one step takes: its header, subpath, line and fill atoms, and
// a point atom like each of the first's.
uint32_t StepWords(const FillPlan& fill, const LinePlan& line, const std::vector<const uint16_t*>& points) {
  uint16_t probe[64];
  uint32_t words = kInstHeaderWords + kSubpathHeaderWords;
  words += MakeLineStyleAtom(probe, line.kind);
  words += MakeFillAtom(probe, fill.kind);
  for (const uint16_t* p : points) words += AtomTypeByte(p) == AT_CURVE_TO ? kCurveWords : kPointWords;
  return words;
}

// Builds one step after the atom buffer's count word and appends it to the
// current layer; the append's status.
uint16_t AppendStep(uint16_t* buffer, const uint16_t* first, const FillPlan& fill, const LinePlan& line,
                    const std::vector<const uint16_t*>& pointsA, const std::vector<const uint16_t*>& pointsB,
                    double t) {
  uint16_t* object = buffer + 1;
  uint16_t pos = MakePathInstHeader(object, nullptr, 0);
  SetAtomFlagByte(object, uint8_t(AtomFlagByte(object) | AF_SELECTED));
  SetAtomWord(object, kInstUndoMask, AtomWord(first, kInstUndoMask));
  const uint16_t sub = pos;
  pos = uint16_t(pos + MakeSubpathAtom(object + pos, nullptr, 0, 0, 0, 0, 0));
  pos = uint16_t(pos + MakeLineStyleAtom(object + pos, line.kind));
  pos = uint16_t(pos + MakeFillAtom(object + pos, fill.kind));
  CoordPoint prev{};
  for (size_t k = 0; k < pointsA.size(); ++k)
    pos = uint16_t(pos + WriteStepPoint(object + pos, pointsA[k], pointsB[k], t, &prev));
  SetAtomLength(object + sub, uint16_t(pos - sub));
  SetAtomLength(object, pos);
  SetAtomWord(buffer, 0, uint16_t(pos + 1));
  RecalcObjectBounds(object);

  ListRequest add{};
  add.owner = ListDocumentId;
  add.list = ListCurrentLayer;
  add.data = object;
  add.count = pos;
  return ListMgr(LM_APPEND, &add);
}

// The colour factor of step j: none before the start blend, all after the
// end blend, and an even run between them.
double ColourFactor(int j, int startBlend, int endBlend) {
  if (j < startBlend) return 0.0;
  if (j > endBlend) return 1.0;
  return double(j - startBlend + 1) / double(endBlend - startBlend + 2);
}

// The current attributes and the current line effect (which the steps
// change and RestoreAttributes leaves alone), put back on every way out.
struct AttributeGuard {
  AttributeSet saved;
  uint16_t effect[kLineEffectWords];
  AttributeGuard() {
    SaveAttributes(&saved);
    std::memcpy(effect, CurrentAttributes.lineEffect, sizeof effect);
  }
  ~AttributeGuard() {
    RestoreAttributes(&saved);
    std::memcpy(CurrentAttributes.lineEffect, effect, sizeof effect);
  }
  AttributeGuard(const AttributeGuard&) = delete;
  AttributeGuard& operator=(const AttributeGuard&) = delete;
};

// ---- The dialog ------------------------------------------------------------------------

constexpr int kFieldChars = 20;

void ShowSettings(HWND dialog) {
  // The steps first: its change notice writes the end colour blend, which
  // then gets its own value.
  SetDlgItemInt(dialog, IDC_BLEND_STEPS, UINT(BlendSettings[kSetSteps]), TRUE);
  SetDlgItemInt(dialog, IDC_BLEND_START, UINT(BlendSettings[kSetStartBlend]), TRUE);
  SetDlgItemInt(dialog, IDC_BLEND_END, UINT(BlendSettings[kSetEndBlend]), TRUE);
  CheckDlgButton(dialog, IDC_BLEND_LINE, BlendSettings[kSetBlendLine] ? 1 : 0);
  CheckDlgButton(dialog, IDC_BLEND_BY_HUE, BlendSettings[kSetByHue] ? 1 : 0);
  for (int id : {IDC_BLEND_STEPS, IDC_BLEND_START, IDC_BLEND_END}) SetupPenEdit(GetDlgItem(dialog, id), 0);
}

// The three numbers, each checked in turn; false (the field refused, the
// dialog stays open) at the first that is not one.
bool ReadFields(HWND dialog, int16_t* values) {
  const int ids[3] = {IDC_BLEND_STEPS, IDC_BLEND_START, IDC_BLEND_END};
  for (int i = 0; i < 3; ++i) {
    char text[kFieldChars + 1] = "";
    GetDlgItemText(dialog, ids[i], text, sizeof text);
    if (GetDlgFieldInt(&values[i], text, 0, dialog, ids[i])) return false;
  }
  return true;
}

void CommitSettings(HWND dialog) {
  int16_t v[3] = {};
  if (!ReadFields(dialog, v)) return;
  const int16_t typedSteps = std::max<int16_t>(v[0], 1);
  auto colourBlend = [&](int16_t value) {
    return std::min<int16_t>(std::min(std::max<int16_t>(value, 1), typedSteps), kMostSteps);
  };
  BlendSettings[kSetSteps] = std::min(typedSteps, kMostSteps);
  BlendSettings[kSetStartBlend] = colourBlend(v[1]);
  BlendSettings[kSetEndBlend] = colourBlend(v[2]);
  BlendSettings[kSetBlendLine] = IsDlgButtonChecked(dialog, IDC_BLEND_LINE) ? 1 : 0;
  BlendSettings[kSetByHue] = IsDlgButtonChecked(dialog, IDC_BLEND_BY_HUE) ? 1 : 0;
  EndDialog(dialog, 1);
}

// The steps field's text as an unsigned number, when it reads as one.
std::optional<unsigned> UnsignedField(HWND dialog, int id) {
  char text[kFieldChars + 1] = "";
  GetDlgItemText(dialog, id, text, sizeof text);
  const char* digits = TrimBlanks(text);
  if (!digits || !*digits) return std::nullopt;
  unsigned value = 0;
  for (const char* p = digits; *p; ++p) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return std::nullopt;
    value = value * 10 + unsigned(*p - '0');
    if (value > 0xFFFF) return std::nullopt;
  }
  return value;
}

}  // namespace

// ---- Walking the point atoms ---------------------------------------------------------------

int CountFigurePoints(const uint16_t* object, bool firstOnly) { return int(PointAtoms(object, firstOnly).size()); }

const uint16_t* NthPointAtom(const uint16_t* object, int k, bool firstOnly) {
  const std::vector<const uint16_t*> points = PointAtoms(object, firstOnly);
  return k >= 0 && size_t(k) < points.size() ? points[size_t(k)] : nullptr;
}

uint8_t PointKindAt(const uint16_t* object, int k) {
  const uint16_t* p = NthPointAtom(object, k, false);
  return p ? AtomTypeByte(p) : 0;
}

bool SamePointKinds(const uint16_t* a, const uint16_t* b) {
  if (!IsPath(a) || !IsPath(b)) return false;
  const std::vector<const uint16_t*> pa = PointAtoms(a, false), pb = PointAtoms(b, false);
  for (size_t k = 0; k < pa.size(); ++k)
    if (k >= pb.size() || AtomTypeByte(pa[k]) != AtomTypeByte(pb[k])) return false;
  return true;
}

bool HasEnvelope(const uint16_t* object) {
  bool found = false;
  ForEachTopAtom(object, [&](const uint16_t* top, uint16_t) {
    found = AtomTypeByte(top) == AT_WARP || AtomTypeByte(top) == AT_PERSPECTIVE;
    return !found;
  });
  return found;
}

const uint16_t* FirstSubpath(const uint16_t* object) {
  const uint16_t* found = nullptr;
  ForEachTopAtom(object, [&](const uint16_t* top, uint16_t length) {
    if (AtomTypeByte(top) == AT_SUBPATH && length >= kSubpathHeaderWords) found = top;
    return !found;
  });
  return found;
}

void GetBlendColors(const uint16_t* subpath, int16_t model, BlendColor* fillStart, BlendColor* fillEnd,
                    BlendColor* line) {
  const uint16_t* end = subpath ? subpath + AtomLength(subpath) : nullptr;
  const uint16_t* fill = subpath ? FindFillAtom(subpath, end) : nullptr;
  if (!fill) {
    *fillStart = *fillEnd = Black(model);
  } else if (IsBlendFillKind(AtomFlagByte(fill))) {
    const uint16_t* start = ColourAtomAt(fill + AtomLength(fill), end);
    const uint16_t* stop = start ? ColourAtomAt(start + AtomLength(start), end) : nullptr;
    *fillStart = start ? ToBlendColor(AtomColorValue(start, kColorValueByte), model) : Black(model);
    *fillEnd = stop ? ToBlendColor(AtomColorValue(stop, kColorValueByte), model) : *fillStart;
  } else if (IsSolidKind(AtomFlagByte(fill))) {
    *fillStart = *fillEnd = ToBlendColor(AtomColorValue(fill, kColorValueByte), model);
  } else if (AtomFlagByte(fill) != FK_NONE) {
    // A pattern holds no colour of its own: it blends as black.
    *fillStart = *fillEnd = Black(model);
  }
  const uint16_t* style = subpath ? FindLineStyleAtom(subpath, end) : nullptr;
  *line = style ? ToBlendColor(AtomColorValue(style, kLineColorValueByte), model) : White(model);
}

// ---- Resampling ------------------------------------------------------------------------

void ResampleFigure(const uint16_t* source, uint16_t* buffer, int n, double ratio) {
  const std::vector<const uint16_t*> src = PointAtoms(source, true);
  uint16_t pos = MakePathInstHeader(buffer, nullptr, 0);
  const uint16_t sub = pos;
  pos = uint16_t(pos + MakeSubpathAtom(buffer + pos, nullptr, 0, 0, 0, 0, 0));
  if (!src.empty()) {
    CoordPoint last = EndOf(src[0]);
    pos = uint16_t(pos + (AtomTypeByte(src[0]) == AT_MOVE_TO ? MakeMoveToAtom(buffer + pos, Pack(last), kCurvePointFlags)
                                                            : MakeStartPointAtom(buffer + pos, Pack(last), kOpenPointFlags)));
    auto emit = [&](const Curve& c) {
      pos = uint16_t(pos + MakeCurveToAtom(buffer + pos, Pack(c.end), Pack(c.c1), Pack(c.c2),
                                           BezierLevel(last, c.c1, c.c2, c.end), kCurvePointFlags));
      last = c.end;
    };
    std::optional<Curve> pending;
    size_t i = 0;
    for (int j = 1; j < n && pos <= kResampleLimit; ++j) {
      // A figure of one point stays on it: its curves have no length.
      if (src.size() == 1) {
        emit(Curve{last, last, last});
        continue;
      }
      // (The small term keeps exact multiples from falling one short.)
      const size_t g = size_t(j * ratio + 0.000001);
      if (g != i) {
        ++i;
        if (pending) {
          emit(*pending);
          pending.reset();
        } else if (i < src.size()) {
          emit(SegmentTo(last, src[i]));
        }
        continue;
      }
      // The same source segment again: the rest of it is halved.
      if (!pending) {
        if (g + 1 >= src.size()) break;
        pending = SegmentTo(last, src[g + 1]);
      }
      Curve rest;
      const Curve half = SplitCurve(last, *pending, &rest);
      emit(half);
      pending = rest;
    }
  }
  SetAtomLength(buffer + sub, uint16_t(pos - sub));
  SetAtomLength(buffer, pos);
}

// ---- Blending ----------------------------------------------------------------------------

void BuildBlendSteps(const uint16_t* first, const uint16_t* second, const uint16_t* firstPoints,
                     const uint16_t* secondPoints, int16_t steps, int16_t startColorBlend, int16_t endColorBlend,
                     int16_t model) {
  if (HasEnvelope(first) || HasEnvelope(second)) {
    MessageBoxById(IDS_CAP_BLEND_PATHS, IDS_BLEND_ENVELOPES, nullptr, MB_ICONEXCLAMATION);
    return;
  }
  AttributeGuard attributes;
  GlobalLockRef lock(AtomBuffer);
  auto* buffer = lock.As<uint16_t>();
  if (!buffer) return;
  SetDrawingSaved(0);

  const Side a = ReadSide(first, model), b = ReadSide(second, model);
  const FillPlan fill = PlanFill(a, b);
  const LinePlan line = PlanLine(a, b, BlendSettings[kSetBlendLine] != 0);
  SetSharedAttributes(a, b, fill, line);

  std::vector<const uint16_t*> pointsA = PointAtoms(firstPoints ? firstPoints : first, false);
  std::vector<const uint16_t*> pointsB = PointAtoms(secondPoints ? secondPoints : second, false);
  const size_t pairs = std::min(pointsA.size(), pointsB.size());
  pointsA.resize(pairs);
  pointsB.resize(pairs);
  // Every step has the same atoms; one that would not fit an atom is never
  // begun.
  const uint32_t words = StepWords(fill, line, pointsA);
  if (words > kMaxAtomWords || words + 1 > kAtomBufferBytes / 2) {
    MessageBoxById(IDS_CAP_BLEND_PATHS, IDS_TOO_MANY_POINTS, nullptr, MB_ICONEXCLAMATION);
    return;
  }

  for (int j = 1; j <= steps; ++j) {
    CheckUserAbort();  // keeps the busy cursor moving; a blend runs to its end
    const double t = double(j) / double(steps + 1);
    SetStepAttributes(a, b, fill, line, ColourFactor(j, startColorBlend, endColorBlend), model);
    const uint16_t st = AppendStep(buffer, first, fill, line, pointsA, pointsB, t);
    if (st != LS_OK) {
      if (IsStatusError(st)) ReportFileStatus(IDS_CAP_BLEND_PATHS, nullptr, kLocAppend, MB_ICONEXCLAMATION, st);
      break;
    }
  }
}

void BlendPaths(const uint16_t* first, const uint16_t* second) {
  if (!IsPath(first) || !IsPath(second)) return;
  // The settings come from the drawing; the dialog's range holds them.
  const int16_t steps = std::clamp<int16_t>(BlendSettings[kSetSteps], 1, kMostSteps);
  const int16_t startBlend = BlendSettings[kSetStartBlend], endBlend = BlendSettings[kSetEndBlend];
  const int16_t model = BlendSettings[kSetByHue] ? kBlendByHue : kBlendByComponents;
  const int whole1 = CountFigurePoints(first, false), whole2 = CountFigurePoints(second, false);
  if (whole1 == 0 || whole2 == 0) return;
  if (whole1 == whole2 && SamePointKinds(first, second)) {
    BuildBlendSteps(first, second, nullptr, nullptr, steps, startBlend, endBlend, model);
    return;
  }

  OwnedGlobal blockA(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(kResampleWords) * 2));
  OwnedGlobal blockB(blockA.handle ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(kResampleWords) * 2) : HGLOBAL());
  GlobalLockRef lockA(blockA.handle), lockB(blockB.handle);
  if (!lockA.data || !lockB.data) {
    ErrorBox(IDS_CAP_BLEND_PATHS, IDS_OUT_OF_MEMORY, nullptr, kLocOutOfMemory, MB_ICONEXCLAMATION);
    return;
  }
  const int p = CountFigurePoints(first, true), q = CountFigurePoints(second, true);
  const int n = std::max(p, q);
  // Two figures of one point each have no segments to share out.
  const double ratioA = n > 1 ? double(p - 1) / double(n - 1) : 1.0;
  const double ratioB = n > 1 ? double(q - 1) / double(n - 1) : 1.0;
  ResampleFigure(first, lockA.As<uint16_t>(), n, ratioA);
  ResampleFigure(second, lockB.As<uint16_t>(), n, ratioB);
  BuildBlendSteps(first, second, lockA.As<uint16_t>(), lockB.As<uint16_t>(), steps, startBlend, endBlend, model);
}

void InstallBlendServices() { ArrangeServices.blendPaths = BlendPaths; }

// ---- The dialog ------------------------------------------------------------------------

BOOL BLENDDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsDialogHelpRequest(message, wParam)) {
    ShowHelp(kHelpContext, kBlendHelpContext);
    return TRUE;
  }
  switch (message) {
    case WM_INITDIALOG:
      CenterDialog(dialog);
      ShowSettings(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (int(wParam)) {
        case IDC_BLEND_STEPS:
          // The colours change over all steps unless told otherwise.
          if (HIWORD(lParam) == EN_CHANGE)
            if (std::optional<unsigned> steps = UnsignedField(dialog, IDC_BLEND_STEPS))
              SetDlgItemInt(dialog, IDC_BLEND_END, *steps, FALSE);
          return TRUE;
        case IDOK: CommitSettings(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

int RunBlendDialog(HWND owner) {
  RegisterProgramDialogs();
  return DialogBox(AppInstance, MAKEINTRESOURCE(IDD_BLEND), owner, BLENDDLG);
}
