#include "text/fonts.h"

#include <strings.h>

#include <cstring>
#include <vector>

#include "text/textblock.h"

void SetDefaultCatalogFont(FontCatalogEntry* entry) {
  *entry = FontCatalogEntry{0xB3A12BCA, "Arial", 'T', "ARIAL   .TTF", 400, 0, "Regular", 0};
}

namespace {

std::vector<FontCatalogEntry> catalog;

void FindByFile(char technology, const char* fileName, FontCatalogEntry* entry) {
  for (const FontCatalogEntry& font : catalog) {
    if (font.technology == technology && fileName && strncasecmp(font.fileName, fileName, sizeof font.fileName) == 0) {
      *entry = font;
      return;
    }
  }
  entry->id = kNoFontId;
}

}  // namespace

void FindSpeedoFontByFile(const char* fileName, FontCatalogEntry* entry) { FindByFile('B', fileName, entry); }
void FindTrueTypeFontByFile(const char* fileName, FontCatalogEntry* entry) { FindByFile('T', fileName, entry); }
void FindAtmFontByFile(const char* fileName, FontCatalogEntry* entry) { FindByFile('A', fileName, entry); }

void AddCatalogFont(const FontCatalogEntry& entry) { catalog.push_back(entry); }
void ClearCatalogFonts() { catalog.clear(); }

// The glyph-outline cache is not built yet, so the engine never holds list
// 252 and the release always succeeds; the other codes report failure, which
// callers already handle (a character without outline is passed over).
uint16_t FontEngine(uint16_t code, FontRequest*) {
  switch (code) {
    case FE_RELEASE_CACHE:
      return 0;
    default:
      return 1;
  }
}

void InstallTextServices() {
  TextServices.setDefaultCatalogFont = SetDefaultCatalogFont;
  TextServices.findFontByFile = FindByFile;
  TextServices.fontEngine = FontEngine;
  TextServices.recalcTextInkBounds = RecalcTextInkBounds;
  TextServices.recalcTextCellBounds = RecalcTextCellBounds;
  TextServices.recalcTextBlock = RecalcTextBlock;
}
