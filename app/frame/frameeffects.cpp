// The Effects menu's commands: blends and copies through the editing
// engine, envelopes through the effects' dispatcher, the modeless effect
// dialogs, the text and path effects.
#include <win16/win16.h>

#include "app/dialogs/copydialogs.h"
#include "app/dialogs/quickeffectsdlg.h"
#include "app/startup.h"
#include "effects/texteffects.h"
#include "base/utilities.h"
#include "app/frame/framewindow.h"
#include "app/frame/framecommands.h"
#include "app/frame/frameinternal.h"
#include "base/busy.h"
#include "base/dlghelp.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "effects/blend.h"
#include "base/atombuffer.h"
#include "base/globalblock.h"
#include "effects/envelope.h"
#include "effects/envelopecommands.h"
#include "app/dialogs/extrudedlg.h"
#include "effects/extrude.h"
#include "effects/pathcommands.h"
#include "model/arrange.h"
#include "model/combine.h"
#include "model/modify.h"
#include "model/select.h"
#include "model/upcalls.h"
#include "tools/tools.h"
#include "app/document/filedialogs.h"
#include "app/frame/menustate.h"
#include "text/ui/texttool.h"
#include "base/toolevent.h"

namespace {


constexpr UINT kMsgBlendNotPaths = 4062;
constexpr UINT kMsgBlendTooFew = 4067;
constexpr UINT kMsgBlendTooMany = 4068;
constexpr UINT kStop = 0x10;

constexpr int16_t kSoundWarp = 14;
constexpr uint16_t kEngineFailure = 0x8000;

constexpr int16_t kConvertToPathsEffect = 103;
constexpr int16_t kFirstPathTextEffect = 104;  // 150 to 153: 104 to 107

struct CopyCommand {
  uint16_t id;
  uint16_t subOperation;
};
constexpr CopyCommand kCopies[] = {
    {CMD_LINEAR_COPY, AS_LINEAR_COPIES},
    {CMD_RECTANGULAR_COPY, AS_RECTANGULAR_COPIES},
    {CMD_CIRCULAR_COPY, AS_CIRCULAR_COPIES},
};

struct EnvelopeItem {
  uint16_t id;
  uint16_t code;
};
constexpr EnvelopeItem kEnvelopeCommands[] = {
    {CMD_WARP_REMOVE, WC_REMOVE_WARP},           {CMD_COPY_WARP, WC_COPY_WARP},
    {CMD_PASTE_WARP, WC_PASTE_WARP},             {CMD_PERSPECTIVE_REMOVE, WC_REMOVE_PERSPECTIVE},
    {CMD_COPY_PERSPECTIVE, WC_COPY_PERSPECTIVE}, {CMD_PASTE_PERSPECTIVE, WC_PASTE_PERSPECTIVE},
};

uint16_t ArrangeStep(uint16_t subOperation) {
  ModifyRequest request{};
  request.subOperation = subOperation;
  return Modify(MK_ARRANGE, &request);
}

// Adds an envelope with its mesh; the Select Points tool then edits it.
void AddEnvelope(uint16_t code, const uint8_t (&mesh)[4]) {
  WarpRequest request{};
  for (int i = 0; i < 4; ++i) request.mesh[i] = mesh[i];
  int16_t result = 0;
  {
    WaitCursor busy;
    result = WarpCommand(code, &request);
  }
  if (result == 0) SetCurrentTool(kToolSelectPoints);
}

// A blend takes two paths and nothing else: no text, no bitmap.
UINT BlendRefusal(const SelectionStats& stats) {
  if (stats.texts || stats.bitmapPaths || stats.selected != stats.paths) return kMsgBlendNotPaths;
  if (stats.paths == 2) return 0;
  return stats.paths < 2 ? kMsgBlendTooFew : kMsgBlendTooMany;
}

}  // namespace

void CmdBlend(const CommandCall&) {
  if (RunBlendDialog(FrameWindow) != 1) return;
  SelectionStats stats{};
  SelectionQuery query{};
  query.data = &stats;
  SelectObjects(SK_STATISTICS, &query);
  if (UINT refusal = BlendRefusal(stats)) {
    MessageBoxById(IDS_CAP_BLEND_PATHS, refusal, nullptr, kStop);
    return;
  }
  WaitCursor busy;
  ModifyRequest compound{};
  Modify(MK_BEGIN_COMPOUND, &compound);
  if (ArrangeStep(AS_BLEND) < kEngineFailure) GroupSelection();
  Modify(MK_END_COMPOUND, &compound);
}

void CmdCopies(const CommandCall& call) {
  for (const CopyCommand& copy : kCopies) {
    if (copy.id != call.id) continue;
    if (RunCopyDialog(copy.subOperation, FrameWindow) != 1) return;
    WaitCursor busy;
    ArrangeStep(copy.subOperation);
    return;
  }
}

// The Text menu's effects, each one undo step.
void CmdTextEffect(const CommandCall& call) {
  if (call.id == CMD_CONVERT_TO_PATHS)
    ApplyTextEffect(kConvertToPathsEffect, 1);
  else
    ApplyTextEffect(static_cast<int16_t>(kFirstPathTextEffect + call.id - CMD_SHAPE_TO_PATH), 1);
}

void CmdWarpAdd(const CommandCall&) {
  PlayEventSound(kSoundWarp);
  AddEnvelope(WC_ADD_WARP, {2, 8, 2, 8});
}

void CmdPerspectiveAdd(const CommandCall&) { AddEnvelope(WC_ADD_PERSPECTIVE, {1, 8, 1, 8}); }

void CmdEnvelopeCommand(const CommandCall& call) {
  for (const EnvelopeItem& command : kEnvelopeCommands) {
    if (command.id != call.id) continue;
    WarpRequest request{};
    WaitCursor busy;
    WarpCommand(command.code, &request);
    return;
  }
}

// Both Permanent items bake whatever envelope each selected object carries.
void CmdEnvelopePermanent(const CommandCall&) {
  WaitCursor busy;
  GlobalLockRef buffer(AtomBuffer);
  MakeEnvelopesPermanent(buffer.As<uint16_t>(), kPermanentText | kPermanentPaths);
}

// At most one Extrude dialog: while it is open the command does nothing.
void CmdExtrude(const CommandCall&) {
  if (!ExtrudeDialogWindow) OpenExtrudeDialog(FrameWindow);
}

// At most one Quick Vexo dialog: while it is open the command does nothing.
void CmdQuickEffects(const CommandCall&) {
  if (!QuickEffectsDialog) OpenQuickEffectsDialog(FrameWindow);
}

void CmdPathEffect(const CommandCall& call) { PathCommand(call.id); }
