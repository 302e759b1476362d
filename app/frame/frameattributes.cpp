// The Color and Text menus' commands: the current fill, line, dash and
// width, the attribute dialogs and the text menu's items. A changed
// attribute is applied to the selection by its group of the mask.
#include <win16/win16.h>

#include <iterator>

#include "app/dialogs/attributesdlg.h"
#include "app/dialogs/bitmapdlg.h"
#include "app/bars/colorbar.h"
#include "app/dialogs/coloredit.h"
#include "app/dialogs/commanddialogs.h"
#include "app/dialogs/textmenu.h"
#include "color/attributeapply.h"
#include "color/currentfill.h"
#include "app/document/viewhelpers.h"
#include "app/frame/framewindow.h"
#include "app/frame/framecommands.h"
#include "app/frame/frameinternal.h"
#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/attributes.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "model/geometry.h"
#include "model/linestyle.h"
#include "model/select.h"
#include "app/document/docwindow.h"
#include "app/document/filedialogs.h"
#include "app/frame/menustate.h"
#include "text/ui/texttool.h"
#include "base/coord.h"
#include "base/toolevent.h"

namespace {

constexpr UINT kTemplateSelectFont = 2061;
constexpr UINT kTemplateSelectSize = 2062;
constexpr UINT kTemplateTextAttributes = 2063;
constexpr UINT kTemplatePaletteFile = 2086;

constexpr int16_t kApplyAll = 3;
constexpr int16_t kApplyMask = 4;
// Has the same value as kApplyMask but goes to collectAttributes, not applyAttributes; the two
// must not be merged.
constexpr int16_t kCollectFill = 4;
constexpr uint16_t kAttributesPickSelection = 302;  // the attributes dialog's own command

// Indexed by the command id less CMD_WIDTH_FIRST, so the order must follow the menu ids: the first
// gives 0 and the fourth 0.75 points.
constexpr double kLineWidthPoints[] = {0, 0.25, 0.5, 0.75, 1, 1.5, 2, 4, 8};

constexpr uint8_t kPathType = AT_INST;
constexpr uint8_t kTextType = AT_INSTTEXT;

struct KindCommand {
  uint16_t id;
  uint16_t kind;
};
// The dialog-backed fill and line items and the kind each edits.
constexpr KindCommand kFillKinds[] = {
    {CMD_FILL_MIX, FK_COLOR},      {CMD_FILL_KIND_17, FK_NAMED_258}, {CMD_FILL_NAMED, FK_NAMED_259},
    {CMD_FILL_GRADIENT, FK_GRADIENT}, {CMD_FILL_RADIAL, FK_RADIAL},   {CMD_FILL_PATTERN, FK_PATTERN},
    {CMD_FILL_TEXTURED, FK_TEXTURE},
};
// Gradient, radial and pattern have no row here, so KindOf gives -1 for them and CmdLine changes
// nothing.
constexpr KindCommand kLineKinds[] = {
    {CMD_LINE_MIX, FK_COLOR},      {CMD_LINE_KIND_17, FK_NAMED_258}, {CMD_LINE_NAMED, FK_NAMED_259},
    {CMD_LINE_TEXTURED, FK_TEXTURE},
};

// Returns int so that -1, for an id without a row, cannot be mistaken for a 16-bit kind.
int KindOf(const KindCommand* table, size_t count, uint16_t id) {
  for (size_t i = 0; i < count; ++i)
    if (table[i].id == id) return table[i].kind;
  return -1;
}

// Applies the current attributes to the selection for one group, or for two when alsoGroup is
// given; kAttributeGroups stands for no second group. The mask is cleared first because it is a
// local with no initial value.
void ApplyGroup(AttributeGroup group, AttributeGroup alsoGroup = kAttributeGroups) {
  AttributeMask mask;
  ClearAttributeMask(&mask);
  mask.group[group] = 1;
  if (alsoGroup != kAttributeGroups) mask.group[alsoGroup] = 1;
  FrameHelperServices.applyAttributes(kApplyMask, &mask);
}


void LoadSpinControl(HINSTANCE* module) { *module = LoadLibrary("muscroll.dll"); }
void FreeSpinControl(HINSTANCE module) {
  // A failed 16-bit LoadLibrary returns a small error code instead of a handle, and that must not
  // be passed to FreeLibrary. Each successful load is matched by one free, which keeps the
  // library's use count even.
  if (module.value >= kExecSucceeded) FreeLibrary(module);
}

}  // namespace

// Sent, not posted, so the windows that exist have handled the refresh when this returns.
void RefreshAttributeViews() {
  if (Frame.attributesDialog) SendMessage(Frame.attributesDialog, FM_REFRESH_ATTRIBUTES, 0, 0);
  if (Frame.readout) SendMessage(Frame.readout, FM_REFRESH_ATTRIBUTES, 0, 0);
}

// The first use creates the dialog. Later ones post the roll message, so the command returns
// before the dialog acts on it.
void CmdAllAttributes(const CommandCall&) {
  if (!Frame.attributesDialog)
    Frame.attributesDialog = CreateAttributesDialog();
  else
    PostMessage(Frame.attributesDialog, FM_ATTRIBUTES_ROLL, 0, 0);
}

void CmdMatchAttributes(const CommandCall&) {
  FrameHelperServices.matchAttributes();
  RefreshAttributeViews();
}

void CmdApplyAttributes(const CommandCall&) {
  AttributeMask mask;
  SetAttributeMaskAll(&mask);
  FrameHelperServices.applyAttributes(kApplyAll, &mask);
}

void CmdTextAttributes(const CommandCall&) { RunCommandDialog(kTemplateTextAttributes); }
void CmdCreatePattern(const CommandCall&) { CreatePatternFromSelection(); }
void CmdPaletteFile(const CommandCall& call) { RunPaletteFileDialog(kTemplatePaletteFile, call.id); }
void CmdBitmapAttributes(const CommandCall&) { RunBitmapAttributesDialog(Frame.frame); }

// None, black and white are set directly; the other ids look up a kind and open its editor. If the
// id has no kind or the editor returns false, the method leaves before ApplyGroup and the
// selection keeps its fill.
void CmdFill(const CommandCall& call) {
  if (call.id == CMD_FILL_NONE) {
    CurrentAttributes.fillKind = FK_NONE;
  } else if (call.id == CMD_FILL_BLACK || call.id == CMD_FILL_WHITE) {
    CurrentAttributes.fillKind = FK_COLOR;
    SetSolidColour(CurrentAttributes.startColour, call.id == CMD_FILL_BLACK);
  } else {
    int kind = KindOf(kFillKinds, std::size(kFillKinds), call.id);
    if (kind < 0 || !EditCurrentFillAs(Frame.frame, static_cast<uint16_t>(kind))) return;
  }
  ApplyGroup(AG_FILL, AG_FILL_WHOLE);
}

void CmdLine(const CommandCall& call) {
  if (call.id == CMD_LINE_NONE) {
    CurrentAttributes.lineKind = FK_NONE;
  } else if (call.id == CMD_LINE_BLACK || call.id == CMD_LINE_WHITE) {
    CurrentAttributes.lineKind = FK_COLOR;
    SetSolidColour(CurrentAttributes.lineColour, call.id == CMD_LINE_BLACK);
  } else {
    int kind = KindOf(kLineKinds, std::size(kLineKinds), call.id);
    if (kind < 0 || !EditCurrentLineAs(Frame.frame, static_cast<uint16_t>(kind))) return;
  }
  ApplyGroup(AG_LINE_COLOUR);
}

void CmdDash(const CommandCall& call) {
  if (call.id == CMD_LINE_OTHER) {
    if (RunLineStyleDialog(call.frame) != 1) return;
  } else {
    SetDashPatternCommand(call.id);
  }
  // Worked out from the pattern now in force, so a dash set in the dialog updates the current
  // command just as a menu item does.
  CurrentLineStyleCommand = DashPatternToCommand(CurrentAttributes.dash);
  ApplyGroup(AG_DASH);
}

void CmdLineWidth(const CommandCall& call) {
  // The width is stored in drawing units while the dialog and the table use points, so it is
  // converted here and rounded back to whole units below.
  double points = CurrentAttributes.lineWidth / kUnitsPerPoint;
  if (call.id == CMD_WIDTH_OTHER) {
    HINSTANCE spin;
    // The library is held from before the dialog opens until after it closes.
    LoadSpinControl(&spin);
    points = RunLineWidthDialog(points);
    FreeSpinControl(spin);
  } else {
    points = kLineWidthPoints[call.id - CMD_WIDTH_FIRST];
  }
  CurrentAttributes.lineWidth = static_cast<uint16_t>(RoundToShort(points * kUnitsPerPoint));
  ApplyGroup(AG_LINE_WIDTH);
  if (Frame.readout) SendMessage(Frame.readout, FM_REFRESH_ATTRIBUTES, 0, 0);
}

void CmdTextMenu(const CommandCall& call) {
  // Style is what remains after the two tests, which rely on the font ids lying below the size ids
  // and those below the style ids.
  int16_t op = kTextMenuStyle;
  if (call.id <= CMD_FONT_LAST)
    op = kTextMenuFont;
  else if (call.id <= CMD_SIZE_LAST)
    op = kTextMenuSize;
  TextMenuCommand(op, call.id, GetMenu(call.frame));
}

void CmdFontOther(const CommandCall&) { RunCommandDialog(kTemplateSelectFont); }

void CmdSizeOther(const CommandCall&) {
  HINSTANCE spin;
  LoadSpinControl(&spin);
  RunCommandDialog(kTemplateSelectSize);
  FreeSpinControl(spin);
}

// Chooses the editor by what is selected: one path with a fill gets the fill editor, one text
// object the text attributes, and everything else, including an unfilled path, the attributes
// dialog. Two queries are run because one gives the count and the other the first object's type
// and fill.
void CmdEditSelectionAttributes(const CommandCall& call) {
  SelectionStats stats{};
  SelectionQuery query{};
  query.data = &stats;
  SelectObjects(SK_STATISTICS, &query);
  FirstSelectedType first{};
  SelectionQuery firstQuery{};
  firstQuery.data = &first;
  SelectObjects(SK_FIRST_TYPE, &firstQuery);
  if (stats.selected == 1 && first.type == kPathType && first.fillKind != FK_NONE) {
    AttributeSet saved;
    // The fill editor works on the current attributes, so they are only borrowed here. They are
    // saved, filled from the selection, edited and applied, then put back; restoring before
    // ApplyGroup would apply the old fill instead of the edited one.
    SaveAttributes(&saved);
    AttributeMask shared;
    FrameHelperServices.collectAttributes(kCollectFill, shared.group);
    if (EditCurrentFillAs(Frame.frame, CurrentAttributes.fillKind)) ApplyGroup(AG_FILL, AG_FILL_WHOLE);
    RestoreAttributes(&saved);
    RefreshAttributeViews();
    return;
  }
  if (stats.selected == 1 && first.type == kTextType) {
    RunTextAttributesForSelection();
    return;
  }
  if (!Frame.attributesDialog) CmdAllAttributes(call);
  // The dialog may still be missing after the attempt to create it.
  if (!Frame.attributesDialog) return;
  // Sent in this order so that the dialog has taken its values from the selection before it rolls
  // and refreshes.
  SendMessage(Frame.attributesDialog, WM_COMMAND, kAttributesPickSelection, 0);
  SendMessage(Frame.attributesDialog, FM_ATTRIBUTES_ROLL, 0, 0);
  SendMessage(Frame.attributesDialog, FM_REFRESH_ATTRIBUTES, 0, 0);
}
