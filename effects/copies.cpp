#include "effects/copies.h"

#include <cmath>
#include <cstring>

#include "base/atombuffer.h"
#include "base/busy.h"
#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/status.h"
#include "model/arrange.h"
#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/geometry.h"
#include "model/liststore.h"
#include "model/select.h"
#include "model/textservices.h"

namespace {

constexpr int kLocFirstAtom = 399;
constexpr int kLocAppend = 400;
constexpr int kLocNextAtom = 401;

constexpr double kRadiansPerTenth = 0.001745329252;

// CircularCopySettings words.
enum : int { kCircularCount = 0, kCircularCentreX = 2, kCircularCentreY = 3 };

bool IsEnvelope(uint8_t type) { return type == AT_WARP || type == AT_PERSPECTIVE; }
bool IsPointAtom(uint8_t type) { return type >= AT_START_POINT && type <= AT_CURVE_TO; }

// A turn about an integer centre, each point worked in doubles and rounded.
struct Turn {
  Coord cx, cy;
  double sine, cosine;
  void Point(uint16_t* atom, int xIndex) const {
    double p[2] = {double(AtomShort(atom, xIndex)), double(AtomShort(atom, xIndex + 1))};
    RotatePointAbout(p, cx, cy, sine, cosine);
    SetAtomWord(atom, xIndex, uint16_t(RoundToShort(p[0])));
    SetAtomWord(atom, xIndex + 1, uint16_t(RoundToShort(p[1])));
  }
};

// Turns the point atoms of a subpath or an envelope (an envelope's mesh
// atom is not a point atom: the undistorted source box stays) and
// recomputes the container's box.
void TurnContainer(uint16_t* container, const Turn& turn, Box* box) {
  for (uint16_t* c : ChildAtoms(container, kSubpathHeaderWords)) {
    const uint8_t type = AtomTypeByte(c);
    if (!IsPointAtom(type)) continue;
    turn.Point(c, kPointX);
    if (type == AT_CURVE_TO) {
      turn.Point(c, kCurveC1X);
      turn.Point(c, kCurveC2X);
    }
  }
  RecalcSubpathBounds(container);
  Box b = AtomBox(container, kSubpathBox);
  UnionBox(box, &b);
}

void TurnPath(uint16_t* object, const Turn& turn, Box* box) {
  bool enveloped = false;
  Box envelopeBox = kEmptyBox;
  for (uint16_t* a : ChildAtoms(object, kInstHeaderWords)) {
    const uint8_t type = AtomTypeByte(a);
    if (IsEnvelope(type)) {
      TurnContainer(a, turn, box);
      envelopeBox = AtomBox(a, kSubpathBox);
      enveloped = true;
    } else if (type == AT_SUBPATH && enveloped) {
      // Drawn bent into the envelope, which now carries the turn.
      SetAtomBox(a, kSubpathBox, envelopeBox);
    } else if (type == AT_SUBPATH && !(AtomWord(a, kSubpathFlags) & SF_BITMAP)) {
      TurnContainer(a, turn, box);
    }
  }
}

int16_t WithinTurn(int32_t tenths) {
  tenths %= kTenthsPerTurn;
  return int16_t(tenths < 0 ? tenths + kTenthsPerTurn : tenths);
}

void TurnText(uint16_t* object, const Turn& turn, int16_t angle, Box* box) {
  uint16_t* end = object + AtomLength(object);
  uint16_t* first = object + kInstHeaderWords;
  if (first < end && IsEnvelope(AtomTypeByte(first))) {
    // The characters keep their places; the lines are drawn bent into the
    // turned envelope and take its box.
    TurnContainer(first, turn, box);
    const Box envelopeBox = AtomBox(first, kSubpathBox);
    for (uint16_t* a : AtomsBetween(first + AtomLength(first), end))
      if (AtomTypeByte(a) == AT_TEXT_LINE) SetAtomBox(a, kLineBox, envelopeBox);
    return;
  }
  // Every line turns by the pass's angle and its rotation word follows, so
  // a line of any rotation keeps its angle to the others.
  TextServices.rotateTextObject(object, turn.cx, turn.cy, angle / 10.0);
  for (uint16_t* a : AtomsBetween(first, end)) {
    if (AtomTypeByte(a) != AT_TEXT_LINE) continue;
    SetAtomWord(a, kLineSetting, uint16_t(WithinTurn(int32_t(AtomShort(a, kLineSetting)) + angle)));
    Box b = AtomBox(a, kLineBox);
    UnionBox(box, &b);
  }
}

// A path whose first atom is a subpath holding a bitmap.
bool HoldsBitmap(const uint16_t* object) {
  if (AtomTypeByte(object) != AT_INST || AtomLength(object) <= kInstHeaderWords + kSubpathHeaderWords) return false;
  const uint16_t* first = object + kInstHeaderWords;
  return AtomTypeByte(first) == AT_SUBPATH && (AtomWord(first, kSubpathFlags) & SF_BITMAP);
}

bool IsHeadOrEnd(uint8_t type) { return type == AT_HEAD || type == AT_HEAD_OLD || type == AT_END; }

uint16_t Report(int location, uint16_t status) {
  ReportFileStatus(IDS_CAP_COPY_SELECTED, nullptr, location, MB_ICONEXCLAMATION, status);
  return status;
}

// The state of one circular copy: its cursor on list 256, the buffer the
// copies are made in, the group ids given out.
struct CopyRun {
  ListRequest& walk;
  uint16_t* buffer;
  Box* afterBox;
  Coord cx = 0, cy = 0;
  int16_t angle = 0;
  bool firstPass = true;
  int16_t base = 0, highest = 0;
  bool bitmap = false;
};

// Writes one copy of a gathered object; a store error when the append failed.
uint16_t WriteCopy(CopyRun& run, const uint16_t* r) {
  const uint16_t length = AtomLength(r);
  SetAtomWord(run.buffer, 0, uint16_t(length + 1));
  uint16_t* copy = run.buffer + 1;
  std::memcpy(copy, r, size_t(length) * 2);
  if (HoldsBitmap(copy)) {
    run.bitmap = true;
    if (!run.firstPass) return LS_OK;
    Box b;
    ObjectBounds(copy, &b);
    UnionBox(run.afterBox, &b);
  } else {
    RotateObjectCopy(copy, run.cx, run.cy, run.angle, run.afterBox);
  }
  RenumberCopyGroup(copy, run.base, &run.highest);
  ListRequest add{};
  add.owner = ListDocumentId;
  add.list = ListCurrentLayer;
  add.data = copy;
  add.count = length;
  const uint16_t st = ListMgr(LM_APPEND, &add);
  return st != LS_OK ? Report(kLocAppend, st) : uint16_t(LS_OK);
}

// One pass over list 256; false when the command must end.
bool CopyPass(CopyRun& run) {
  ListRequest& c = run.walk;
  c.firstList = c.lastList = LIST_SCRATCH;
  c.filter = LF_ALL;  // the scratch list is hidden
  uint16_t st = ListMgr(LM_FIRST, &c);
  if (IsStatusError(st)) {
    Report(kLocFirstAtom, st);
    return false;
  }
  while (st == LS_OK) {
    const uint16_t* r = c.atom;
    const uint8_t type = AtomTypeByte(r);
    if (!IsHeadOrEnd(type) && (type == AT_INST || type == AT_INSTTEXT) && ObjectIsWellFormed(r))
      if (WriteCopy(run, r) != LS_OK) return false;
    st = ListMgr(LM_NEXT, &c);
  }
  // A failed step ends this pass only; the next starts from the first atom.
  if (IsStatusError(st)) Report(kLocNextAtom, st);
  return true;
}

}  // namespace

int16_t CircularCopyStep(int16_t count) { return RoundToShort(double(kTenthsPerTurn) / (count < 1 ? 1 : count)); }

void RotateObjectCopy(uint16_t* object, Coord cx, Coord cy, int16_t angle, Box* box) {
  if (!ObjectIsWellFormed(object)) return;
  const double theta = angle * kRadiansPerTenth;
  const Turn turn{cx, cy, std::sin(theta), std::cos(theta)};
  if (AtomTypeByte(object) == AT_INST)
    TurnPath(object, turn, box);
  else if (AtomTypeByte(object) == AT_INSTTEXT)
    TurnText(object, turn, angle, box);
}

void CircularCopy(Box* afterBox) {
  WaitCursor busy;
  SelectionStats stats{};
  SelectionQuery q{};
  q.data = &stats;
  SelectObjects(SK_STATISTICS, &q);
  *afterBox = kEmptySelectionBox;
  GlobalLockRef lock;
  if (!AtomBuffer || !lock.Lock(AtomBuffer)) return;
  StoreCursor cursor;
  if (!cursor.rq.cursor) return;

  const int16_t count = CircularCopySettings[kCircularCount] < 1 ? int16_t(1) : CircularCopySettings[kCircularCount];
  const int16_t step = CircularCopyStep(count);
  CopyRun run{cursor.rq, lock.As<uint16_t>(), afterBox};
  run.cx = CircularCopySettings[kCircularCentreX];
  run.cy = CircularCopySettings[kCircularCentreY];
  run.base = stats.nextGroup;
  for (int32_t k = 0; k < count && k * step < kTenthsPerTurn; ++k) {
    run.angle = int16_t(k * step);
    run.firstPass = k == 0;
    if (!CopyPass(run)) break;
    // The next pass's groups start above every id given out so far.
    if (run.highest) run.base = run.highest;
  }
  cursor.Close();
  lock.Release();
  if (run.bitmap) MessageBoxById(IDS_CAP_COPY_SELECTED, IDS_BITMAP_REFUSED, nullptr, MB_OK);
}

void InstallCopyServices() { ArrangeServices.circularCopy = CircularCopy; }
