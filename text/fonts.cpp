#include "text/fonts.h"

#include <cstring>

FontCatalogEntry CurrentFont = {0xB3A12BCA, "Arial", 'T', "ARIAL   .TTF", 400, 0, "Regular", 0};
uint8_t CurrentFontFamily = 0x20;
uint16_t CurrentTextSetting = 0;

void SetDefaultCatalogFont(FontCatalogEntry* entry) {
  *entry = FontCatalogEntry{0xB3A12BCA, "Arial", 'T', "ARIAL   .TTF", 400, 0, "Regular", 0};
}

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
