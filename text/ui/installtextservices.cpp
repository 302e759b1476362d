// The text subsystem installs its entries into the model's text services:
// the font catalogue and engine, the text object bounds, the layout and the
// Text tool's selected characters.
#include "text/ui/installtextservices.h"

#include "text/fonts.h"
#include "text/ui/texttool.h"

#include "text/textlayout.h"
#include "text/textobject.h"

namespace {

void FindByFile(char technology, const char* fileName, FontCatalogEntry* entry) {
  switch (technology) {
    case kSpeedoLetter: return FindSpeedoFontByFile(fileName, entry);
    case kTrueTypeLetter: return FindTrueTypeFontByFile(fileName, entry);
    case kType1Letter: return FindAtmFontByFile(fileName, entry);
    default: entry->id = kNoFontId;
  }
}

}  // namespace

void InstallTextServices() {
  TextServices.setDefaultCatalogFont = SetDefaultCatalogFont;
  TextServices.findFontByFile = FindByFile;
  TextServices.fontEngine = FontEngine;
  TextServices.recalcTextInkBounds = RecalcTextInkBounds;
  TextServices.recalcTextCellBounds = [](uint16_t* object) { RecalcTextCellBounds(object); };
  TextServices.recalcTextBlock = RecalcTextBlock;
  TextServices.applyToSelectedCharacters = ApplyAttributesToSelectedCharacters;
  TextServices.matchSelectedCharacters = MatchSelectedCharacters;
  TextServices.rotateTextObject = RotateTextObject;
}
