#include "model/textservices.h"

namespace {

constexpr FontCatalogEntry kDefaultFont = {0xB3A12BCA, "Arial", 'T', "ARIAL   .TTF", 400, 0, "Regular", 0};

void DefaultFont(FontCatalogEntry* entry) { *entry = kDefaultFont; }
void NoFont(char, const char*, FontCatalogEntry* entry) { entry->id = kNoFontId; }
// Without an engine no cache is held, so releasing it always succeeds.
uint16_t NoEngine(uint16_t code, FontRequest*) { return code == FE_RELEASE_CACHE ? 0 : 1; }
uint16_t NoInkBounds(uint16_t*) { return 0; }
void NoCellBounds(uint16_t*) {}
void NoBlock(uint16_t*, uint16_t*) {}

}  // namespace

FontCatalogEntry CurrentFont = kDefaultFont;
uint8_t CurrentFontFamily = 0x20;
uint16_t CurrentTextSetting = 0;

TextServiceTable TextServices{DefaultFont, NoFont, NoEngine, NoInkBounds, NoCellBounds, NoBlock, nullptr, nullptr};
