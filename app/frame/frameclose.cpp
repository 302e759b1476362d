// Closing the frame. WM_CLOSE asks, tears down and lets DefFrameProc destroy
// the frame. WM_QUERYENDSESSION only asks (the save prompt included) and
// answers; the tear-down waits for WM_ENDSESSION with TRUE, so a session end
// that another program refuses leaves this one running with its drawing.
#include <win16/win16.h>

#include "exchange/oleserver.h"
#include "render/applicationpalette.h"
#include "app/document/docwindow.h"
#include "app/document/filedialogs.h"
#include "app/frame/framewindow.h"
#include "app/frame/framecommands.h"
#include "app/frame/frameinternal.h"
#include "base/res/strings.h"
#include "base/frameservices.h"
#include "app/bars/iconbar.h"
#include "tools/tools.h"
#include "app/frame/menustate.h"
#include "text/ui/texttool.h"
#include "base/toolevent.h"

namespace {

// The progress dialog of an import or export is cancelled; a close comes
// back once it has gone.
bool CancelRunningExchange(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!Frame.progressDialog || !IsWindow(Frame.progressDialog)) return false;
  SendMessage(Frame.progressDialog, WM_COMMAND, IDCANCEL, MAKELPARAM(Frame.progressCancel.value, 0));
  if (message == WM_CLOSE) PostMessage(frame, message, wParam, lParam);
  return true;
}

// The symbol library program this one started: it may refuse (answer 0).
// A close then also closes it; a session query only asks, since the
// library gets the session's messages itself.
bool SymbolLibraryAgrees(UINT message) {
  if (!Frame.symbolLibrary) return true;
  HWND library = FindWindow(kSymbolLibraryClass, nullptr);
  if (!library || GetWindowWord(library, GWW_HINSTANCE) != Frame.symbolLibrary.value) return true;
  if (!SendMessage(library, FM_SYMBOL_LIBRARY_QUERY_CLOSE, 0, 0)) return false;
  if (message == WM_CLOSE) SendMessage(library, WM_CLOSE, 0, 0);
  return true;
}

bool DrawingMayClose() {
  if (Frame.embedded && !Frame.containerClosed) {
    if (!ConfirmUpdateEmbedded()) return false;
  } else if (!Frame.serverDocumentClosed && !SaveChangesPrompt(AppInstance, Frame.frame)) {
    return false;
  }
  CloseKeptFile();
  return true;
}

// Everything but the window: tools, views, the palette and the bars (which
// save their settings as they go).
void TearDown() {
  FinishToolAction();
  DispatchToolEvent(TE_DISABLE, nullptr);
  Frame.closing = 1;
  CloseAllViews();
  DeleteApplicationPalette();
  DestroyButtonBars();
}

}  // namespace

LRESULT OnClose(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  if (CancelRunningExchange(frame, message, wParam, lParam)) return 0;
  if (!SymbolLibraryAgrees(message)) return 0;
  if (!DrawingMayClose()) return 0;
  if (message == WM_QUERYENDSESSION) return 1;
  TearDown();
  return DefFrameProc(frame, Frame.mdiClient, message, wParam, lParam);
}

void EndSessionTearDown(HWND frame) {
  if (Frame.closing) return;
  TearDown();
  DestroyWindow(frame);
}
