#include "base/frameservices.h"

#include "base/iconbarcalls.h"
#include "base/menuitems.h"
#include "base/readoutcalls.h"

uint32_t RepaintAllViewsCalls = 0;
uint32_t FinishToolActionCalls = 0;
int16_t LastCaptionHint = kHintRestoreTitle;
int16_t LastCaptionHintRestores = 0;

namespace {

// Without a frame there are no views or tools to reach.
void NoRepaint() {}
void NoFinish() {}
void KeepCaptionHint(int16_t n, int16_t autoRestore) {
  LastCaptionHint = n;
  LastCaptionHintRestores = autoRestore;
}

}  // namespace

// The values follow the member order of the table; the first two share a type, so the compiler
// would not notice a swap.
FrameServiceTable FrameServices{NoRepaint,           NoFinish,          StandInFrameMenu,
                                StandInChangeFrameMenuItem, StandInIconBarCommand, StandInRefreshReadout,
                                KeepCaptionHint};

void RepaintAllViews() {
  ++RepaintAllViewsCalls;
  FrameServices.repaintAllViews();
}
void FinishToolAction() {
  ++FinishToolActionCalls;
  FrameServices.finishToolAction();
}
HMENU FrameMenu() { return FrameServices.frameMenu(); }
BOOL ChangeFrameMenuItem(HMENU menu, UINT item, const char* text, UINT flags) {
  return FrameServices.changeMenuItem(menu, item, text, flags);
}
uint16_t IconBarCommand(uint16_t op, IconBarRequest* request) { return FrameServices.iconBarCommand(op, request); }
void RefreshReadout() { FrameServices.refreshReadout(); }
void ShowCaptionHint(int16_t n, int16_t autoRestore) { FrameServices.showCaptionHint(n, autoRestore); }
void ShowStatusLine(int16_t n) { ShowCaptionHint(n, 0); }

static HWND NoAttributesDialog() { return HWND(); }
HWND (*OpenAttributesDialog)() = NoAttributesDialog;

// SendMessage returns only after the dialog has handled the command, so it is up to date before
// the tool goes on.
void TellAttributesDialogToolStarts(int16_t tool) {
  HWND dialog = OpenAttributesDialog();
  if (dialog) SendMessage(dialog, WM_COMMAND, WPARAM(kToolStartsObjectCommand), LPARAM(tool));
}
