// Align. OK takes the target box (the selection's, or the page margins),
// and for drawings with groups a table of each group's box, so that the
// members of a group all move by the offset of their group's box and keep
// their places relative to each other. One Modify edit step then replaces
// every selected object by a moved copy.
#include "tools/align.h"

#include <cstring>

#include "base/atombuffer.h"
#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/viewtable.h"
#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/select.h"
#include "render/views.h"

namespace {

// The page's lower left corner lies at this point of the drawing.

// What one OK holds while the engine calls AlignObject.
struct AlignRun {
  int16_t target[4];          // xmin, ymax, xmax, ymin
  const int16_t (*groups)[4];  // entry g - 1001 for group g; null without groups
  int16_t groupCount;
  AlignSide horizontal;
  AlignSide vertical;
  bool grid;
  short view;
};
AlignRun g_run{};

Coord Half(Coord v) { return Coord(v / 2); }

Coord SnapOnGrid(Coord value, bool across) {
  CoordPoint p{across ? value : Coord(0), across ? Coord(0) : value};
  SnapPointToGrid(g_run.view, &p);
  return across ? p.x : p.y;
}

void Union(int16_t box[4], const Box& b) {
  if (b.xmin < box[kSelXMin]) box[kSelXMin] = b.xmin;
  if (b.xmax > box[kSelXMax]) box[kSelXMax] = b.xmax;
  if (b.ymin < box[kSelYMin]) box[kSelYMin] = b.ymin;
  if (b.ymax > box[kSelYMax]) box[kSelYMax] = b.ymax;
}

Box StoredBox(const uint16_t* atom, int at) {
  return Box{AtomShort(atom, at + kBoxXMin), AtomShort(atom, at + kBoxXMax), AtomShort(atom, at + kBoxYMin),
             AtomShort(atom, at + kBoxYMax)};
}

void SetEmpty(int16_t box[4]) {
  box[kSelXMin] = kSelectionLimit;
  box[kSelYMax] = -kSelectionLimit;
  box[kSelXMax] = -kSelectionLimit;
  box[kSelYMin] = kSelectionLimit;
}

// A path's box: the union of its subpaths' boxes, so that a path of several
// subpaths moves as one by the offset of the whole.
void PathBox(const uint16_t* object, int16_t box[4]) {
  for (const uint16_t* a : ChildAtoms(object, kInstHeaderWords))
    if (AtomTypeByte(a) == AT_SUBPATH) Union(box, StoredBox(a, kSubpathBox));
}

// A text's box: its first line atom's box and frame corners; in grid mode
// the start of its first baseline on all four sides.
void TextBox(const uint16_t* object, bool grid, int16_t box[4]) {
  for (const uint16_t* line : ChildAtoms(object, kInstHeaderWords)) {
    if (AtomTypeByte(line) != AT_TEXT_LINE) continue;
    if (grid) {
      Coord x = AtomShort(line, kLineRefX), y = AtomShort(line, kLineRefY);
      box[kSelXMin] = box[kSelXMax] = x;
      box[kSelYMin] = box[kSelYMax] = y;
      return;
    }
    Union(box, StoredBox(line, kLineBox));
    for (int corner = 0; corner < 4; ++corner) {
      Coord x = AtomShort(line, kLineCorners + 2 * corner), y = AtomShort(line, kLineCorners + 2 * corner + 1);
      Union(box, Box{x, x, y, y});
    }
    return;
  }
}

void ObjectBox(const uint16_t* object, int16_t box[4]) {
  SetEmpty(box);
  int16_t group = AtomShort(object, kInstGroupId);
  if (group != 0 && g_run.groups && group >= kFirstGroupId && group - kFirstGroupId < g_run.groupCount) {
    std::memcpy(box, g_run.groups[group - kFirstGroupId], sizeof(int16_t) * 4);
    return;
  }
  if ((AtomTypeByte(object) & 0x7F) == AT_INST)
    PathBox(object, box);
  else
    TextBox(object, g_run.grid, box);
}

bool BoxIsEmpty(const int16_t box[4]) { return box[kSelXMin] > box[kSelXMax] || box[kSelYMin] > box[kSelYMax]; }

}  // namespace

AlignSide AlignSideOf(int16_t choice) {
  switch (choice) {
    case IDC_ALIGN_LEFT: case IDC_ALIGN_TOP: return AS_FIRST;
    case IDC_ALIGN_HCENTRE: case IDC_ALIGN_VCENTRE: return AS_CENTRE;
    case IDC_ALIGN_RIGHT: case IDC_ALIGN_BOTTOM: return AS_SECOND;
    default: return AS_NONE;
  }
}

Coord AlignAxisOffset(AlignSide side, Coord first, Coord second, Coord targetFirst, Coord targetSecond,
                      Coord (*snap)(Coord value, bool across), bool across) {
  switch (side) {
    case AS_FIRST:
      return Coord((snap ? snap(first, across) : targetFirst) - first);
    case AS_CENTRE:
      if (snap) return Coord(snap(Coord(Half(first) + Half(second)), across) - Half(second) - Half(first));
      return Coord(Half(targetSecond) + Half(targetFirst) - Half(second) - Half(first));
    case AS_SECOND:
      return Coord((snap ? snap(second, across) : targetSecond) - second);
    case AS_NONE:
      break;
  }
  return 0;
}

uint16_t AlignObject(const uint16_t* object, ModifyRequest*) {
  GlobalLockRef lock(AtomBuffer);
  auto* buffer = lock.As<uint16_t>();
  if (!buffer) return 0;
  uint16_t length = AtomLength(object);
  std::memcpy(buffer + 1, object, size_t(length) * 2);
  uint16_t* copy = buffer + 1;
  SetAtomTypeByte(copy, uint8_t(AtomTypeByte(copy) & 0x7F));
  SetAtomWord(buffer, 0, uint16_t(length + 1));

  int16_t box[4];
  ObjectBox(copy, box);
  if (!BoxIsEmpty(box)) {
    Coord (*snap)(Coord, bool) = g_run.grid ? SnapOnGrid : nullptr;
    Coord dx = AlignAxisOffset(g_run.horizontal, box[kSelXMin], box[kSelXMax], g_run.target[kSelXMin],
                               g_run.target[kSelXMax], snap, true);
    Coord dy = AlignAxisOffset(g_run.vertical, box[kSelYMax], box[kSelYMin], g_run.target[kSelYMax],
                               g_run.target[kSelYMin], snap, false);
    Box moved{};
    if (dx != 0 || dy != 0) OffsetObject(copy, PackPoint(dx, dy), &moved);
  }
  return 0;
}

namespace {

void TargetFromSelection() {
  SelectionBounds bounds{};
  bounds.options = BO_SELECTED;
  SelectionQuery q{};
  q.data = &bounds;
  SelectObjects(SK_BOUNDS, &q);
  std::memcpy(g_run.target, bounds.selected, sizeof g_run.target);
}

void TargetFromMargins() {
  const PrintSettings& p = CurrentPrintSettings;
  g_run.target[kSelXMin] = Coord(p.margins[PM_LEFT] + kPageCorner);
  g_run.target[kSelXMax] = Coord(p.pageWidth - p.margins[PM_RIGHT] + kPageCorner);
  g_run.target[kSelYMin] = Coord(p.margins[PM_BOTTOM] + kPageCorner);
  g_run.target[kSelYMax] = Coord(p.pageHeight - p.margins[PM_TOP] + kPageCorner);
}

int16_t HighestGroup(SelectionStats* stats) {
  SelectionQuery q{};
  q.data = stats;
  SelectObjects(SK_STATISTICS, &q);
  return stats->highestGroup;
}

uint16_t RunEdit() {
  ModifyRequest rq{};
  rq.editCallback = AlignObject;
  return Modify(MK_EDIT, &rq);
}

}  // namespace

uint16_t ApplyAlign() {
  g_run = AlignRun{};
  g_run.horizontal = AlignSideOf(AlignDialog[kAlignHorizontalWord]);
  g_run.vertical = AlignSideOf(AlignDialog[kAlignVerticalWord]);
  g_run.grid = AlignDialogWord == 1;
  g_run.view = CurrentViewSlot;
  TargetFromSelection();
  if (AlignDialog[kAlignMarginsWord] == 1) TargetFromMargins();

  SelectionStats stats{};
  int16_t highest = HighestGroup(&stats);
  if (highest < kFirstGroupId) return RunEdit();

  const int16_t count = int16_t(highest - (kFirstGroupId - 1));
  OwnedGlobal table(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(count) * sizeof(int16_t[4])));
  GlobalLockRef lock;
  if (!table.handle || !lock.Lock(table.handle)) {
    ErrorBox(IDS_CAP_ALIGN, IDS_OUT_OF_MEMORY, nullptr, kLocAlignTable, MB_ICONEXCLAMATION);
    return 0;
  }
  auto* groups = lock.As<int16_t[4]>();
  for (int16_t g = 0; g < count; ++g) SetEmpty(groups[g]);
  SelectionStats collect{};
  collect.collectGroupBoxes = 1;
  collect.groupBoxes = groups;
  HighestGroup(&collect);
  g_run.groups = groups;
  g_run.groupCount = count;
  uint16_t st = RunEdit();
  g_run.groups = nullptr;
  return st;
}
