/*
 * Records palette creation and deletion by name before choosing the output mode or deleting the
 * palette.
 */
#include "render/applicationpalette.h"

#include "base/standins.h"
#include "render/outputpalette.h"

void CreateApplicationPalette(HDC) {
  RecordEntryCall("CreateApplicationPalette");
  ChooseOutputMode();
}
void DeleteApplicationPalette() {
  RecordEntryCall("DeleteApplicationPalette");
  // The caller passes no device context, so an empty one is given.
  DeleteAppPalette(HDC());
}
HPALETTE CopyApplicationPalette() { return HPALETTE(); }
