/*
 * Sends a command's dialog template to its runner: fill templates run under the frame, and a
 * numeric range of text templates under the active window. Other templates are recorded and
 * answered as cancelled.
 */
#include "app/dialogs/commanddialogs.h"

#include "app/dialogs/filldlgs.h"
#include "app/dialogs/textmenu.h"
#include "app/frame/framewindow.h"
#include "base/res/dialogs.h"
#include "base/standins.h"

int RunCommandDialog(UINT templateId) {
  if (IsFillDialogTemplate(templateId)) return RunFillDialog(templateId, Frame.frame) == 1 ? IDOK : IDCANCEL;
  if (templateId >= IDD_SELECT_FONT && templateId <= IDD_TEXT_ATTRIBUTES) return RunTextDialog(templateId, GetActiveWindow());
  RecordEntryCall("RunCommandDialog", static_cast<int32_t>(templateId));
  return IDCANCEL;
}
HWND CreateCommandDialog(UINT templateId) {
  RecordEntryCall("CreateCommandDialog", static_cast<int32_t>(templateId));
  return HWND();
}
