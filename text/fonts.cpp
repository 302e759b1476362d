/*
 * Fills the TextServices table with pointers to the text subsystem's functions;
 * InstallTextServices has to run before code calls through that table.
 */
#include "text/fonts.h"

#include "text/textblock.h"

namespace {

void FindByFile(char technology, const char* fileName, FontCatalogEntry* entry) {
  switch (technology) {
    case kSpeedoLetter: return FindSpeedoFontByFile(fileName, entry);
    case kTrueTypeLetter: return FindTrueTypeFontByFile(fileName, entry);
    case kType1Letter: return FindAtmFontByFile(fileName, entry);
    // An unknown letter changes only the id, so the id must be tested before the other fields are
    // used.
    default: entry->id = kNoFontId;
  }
}

}  // namespace

void InstallTextServices() {
  TextServices.setDefaultCatalogFont = SetDefaultCatalogFont;
  TextServices.findFontByFile = FindByFile;
  TextServices.fontEngine = FontEngine;
  TextServices.recalcTextInkBounds = RecalcTextInkBounds;
  TextServices.recalcTextCellBounds = RecalcTextCellBounds;
  TextServices.recalcTextBlock = RecalcTextBlock;
}
