// The Edit and Arrange menus' commands and the arrow-key nudges: most run
// one step of the editing engine, bracketed by the busy state.
#include <win16/win16.h>

#include "app/dialogs/aligndlg.h"
#include "app/dialogs/aboutdlg.h"
#include "exchange/clipboard.h"
#include "exchange/linkframes.h"
#include "exchange/oleserver.h"
#include "base/utilities.h"
#include "app/frame/framewindow.h"
#include "text/ui/texttool.h"
#include "app/frame/framecommands.h"
#include "app/frame/frameinternal.h"
#include "base/busy.h"
#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/viewtable.h"
#include "effects/extrude.h"
#include "model/arrange.h"
#include "model/combine.h"
#include "model/modify.h"
#include "model/select.h"
#include "model/upcalls.h"
#include "tools/pointedit.h"
#include "tools/tools.h"
#include "app/document/docwindow.h"
#include "app/document/filedialogs.h"
#include "app/frame/menustate.h"
#include "base/toolevent.h"

namespace {

constexpr UINT kTemplatePasteSpecial = 2021;

constexpr int16_t kSoundArrange = 11;
constexpr int16_t kSoundStep = 10;
constexpr int16_t kSoundCut = 12;
constexpr int16_t kSoundUndo = 15;
constexpr int16_t kSoundRedo = 16;

constexpr int16_t kFirstLayerList = 1;
constexpr int16_t kLastLayerList = 250;

// Character 0 deletes the text block's selected characters.
constexpr int16_t kDeleteSelectedCharacters = 0;

// One engine step with the busy state and its sound.
uint16_t EngineStep(int16_t kind, uint16_t subOperation, int16_t sound) {
  WaitCursor busy;
  if (sound) PlayEventSound(sound);
  ModifyRequest request{};
  request.subOperation = subOperation;
  uint16_t status = Modify(kind, &request);
  return status;
}

uint16_t SelectOverLayers(int16_t kind) {
  SelectionQuery query{};
  query.firstList = kFirstLayerList;
  query.lastList = kLastLayerList;
  return SelectObjects(kind, &query);
}

void SendTextToolEvent(MouseEvent event) { DispatchToolEvent(TE_CHARACTER, &event); }

// Shift+F and Shift+B reach the frame as accelerators even while the text
// tool is current; there the key is typing, so it goes back to the window
// with the focus as the character it would have made.
bool GiveKeyBackToText(const CommandCall& call, WPARAM virtualKey) {
  if (HIWORD(call.lParam) != kFromAccelerator || CurrentToolId != kToolText) return false;
  HWND focus = GetFocus();
  MSG key{};
  key.hwnd = focus ? focus : call.frame;
  key.message = WM_KEYDOWN;
  key.wParam = virtualKey;
  key.lParam = 1;
  TranslateMessage(&key);
  return true;
}

// The nudge commands in groups of the same event and step: the six keys
// Left, Up, Right, Down, Home and End (Alt takes the four arrows only).
struct NudgeGroup {
  uint16_t first;
  int16_t kind;
  int16_t step;
  int keys;
};
constexpr NudgeGroup kNudges[] = {
    {300, TE_NUDGE, kNudgeStepPlain, 6},       {306, TE_SHIFT_NUDGE, kNudgeStepPlain, 6},
    {312, TE_NUDGE, kNudgeStepCtrl, 6},        {318, TE_SHIFT_NUDGE, kNudgeStepCtrl, 6},
    {324, TE_ALT_NUDGE, kNudgeStepPlain, 4},   {328, TE_ALT_NUDGE, kNudgeStepCtrl, 4},
};
constexpr int16_t kNudgeDirections[] = {kNudgeLeft, kNudgeUp, kNudgeRight, kNudgeDown, kNudgeHome, kNudgeEnd};

}  // namespace

void CmdUndo(const CommandCall&) {
  EngineStep(MK_UNDO, 0, kSoundUndo);
  if (ExtrudeDialogWindow) PostMessage(ExtrudeDialogWindow, FM_EXTRUDE_UNDONE, 0, 0);
}

void CmdRedo(const CommandCall&) { EngineStep(MK_REDO, 0, kSoundRedo); }

void CmdCutOrClear(const CommandCall& call) {
  bool cut = call.id == CMD_CUT;
  if (CurrentToolId == kToolText && TextBlockOpen()) {
    if (TextBlockHasSelection()) {
      if (cut && ClipboardCommand(CMD_CUT) != 0) return;  // only what is on the clipboard is cut
      SendTextToolEvent(CharacterEvent(kDeleteSelectedCharacters));
    } else if (!cut) {
      SendTextToolEvent(DeleteKeyEvent());
    }
    return;
  }
  if (!cut && CurrentToolId == kToolSelectPoints && PointsSelected) {
    RemovePoint();
    return;
  }
  if (!ConfirmDeleteLinkedPart()) return;
  if (cut && ClipboardCommand(CMD_CUT) != 0) return;
  EngineStep(MK_CUT, 0, kSoundCut);
}

void CmdCopy(const CommandCall&) { ClipboardCommand(CMD_COPY); }

void CmdPaste(const CommandCall& call) { ClipboardCommand(call.id); }

void CmdSelectAll(const CommandCall&) {
  SelectionQuery query{};
  query.firstList = kFirstLayerList;
  query.lastList = kLastLayerList;
  SelectObjects(SK_SELECT_ALL, &query);
  // In the symbol window the walk takes the window's own list and leaves the
  // drawing's selection state alone: what it selected is in the count.
  if (CurrentView() == kSymbolSlot && query.count) ClipboardCommand(CMD_COPY);
}

void CmdDuplicate(const CommandCall&) { EngineStep(MK_DUPLICATE, 0, 0); }

void CmdPasteSpecial(const CommandCall&) {
  if (Frame.inPasteSpecial) return;
  Frame.inPasteSpecial = 1;
  UINT format = 0;
  if (RunPasteSpecialDialog(kTemplatePasteSpecial, &format) == IDOK) {
    if (format != CF_TEXT && CurrentToolId == kToolText) FinishToolAction();
    PasteClipboardFormat(format);
  }
  Frame.inPasteSpecial = 0;
}

void CmdGroup(const CommandCall&) { GroupSelection(); }
void CmdUngroup(const CommandCall&) { UngroupSelection(); }
void CmdCombine(const CommandCall&) { CombinePaths(); }
void CmdBreakApart(const CommandCall&) { BreakApart(); }
void CmdLock(const CommandCall&) { SelectOverLayers(SK_LOCK); }
void CmdUnlock(const CommandCall&) { SelectOverLayers(SK_UNLOCK); }
void CmdAlign(const CommandCall&) { RunAlignDialog(FrameWindow); }

void CmdArrange(const CommandCall& call) {
  static_assert(CMD_TO_BACK - CMD_TO_FRONT + AS_TO_FRONT == AS_TO_BACK);
  uint16_t sub = static_cast<uint16_t>(call.id - CMD_TO_FRONT + AS_TO_FRONT);
  EngineStep(MK_ARRANGE, sub, kSoundArrange);
}

void CmdForwardOrBackward(const CommandCall& call) {
  bool forward = call.id == CMD_FORWARD_ONE;
  if (GiveKeyBackToText(call, forward ? 'F' : 'B')) return;
  EngineStep(forward ? MK_FORWARD_ONE : MK_BACKWARD_ONE, 0, kSoundStep);
}

void CmdNudge(const CommandCall& call) {
  MouseEvent event{0, 0, 0, CurrentView()};
  if (call.id == CMD_CTRL_SPACE) {
    DispatchToolEvent(TE_CTRL_SPACE, &event);
    return;
  }
  for (const NudgeGroup& group : kNudges) {
    int key = call.id - group.first;
    if (key < 0 || key >= group.keys) continue;
    event.keys = kNudgeDirections[key];
    event.x = group.step;
    DispatchToolEvent(group.kind, &event);
    return;
  }
}
