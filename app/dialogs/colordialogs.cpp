// The colour dialogs by template that RunColorDialogByTemplate does not run
// itself: the fill dialogs, Textured Line and Pattern Fill run; the others
// are not built yet and answer as cancelled (base/standins.h).
#include "app/dialogs/coloredit.h"
#include "app/dialogs/filldlgs.h"
#include "app/dialogs/patternfilldlg.h"
#include "base/standins.h"

int RunColorDialog(UINT templateId, HWND parent, const ColorDialogRequest*) {
  if (IsFillDialogTemplate(templateId)) return RunFillDialog(templateId, parent);
  RecordEntryCall("RunColorDialog", static_cast<int32_t>(templateId));
  if (templateId == CDT_PATTERN_FILL) return RunPatternFillDialog(parent);
  return 0;
}
