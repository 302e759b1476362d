#include "model/textservices.h"

#include "base/standins.h"

namespace {

constexpr FontCatalogEntry kDefaultFont = {0xB3A12BCA, "Arial", 'T', "ARIAL   .TTF", 400, 0, "Regular", 0};

constexpr char kTable[] = "TextServices";

void DefaultFont(FontCatalogEntry* entry) {
  ServiceNotInstalled(kTable);
  *entry = kDefaultFont;
}
void NoFont(char, const char*, FontCatalogEntry* entry) {
  ServiceNotInstalled(kTable);
  entry->id = kNoFontId;
}
// Without an engine no cache is held, so releasing it always succeeds.
uint16_t NoEngine(uint16_t code, FontRequest*) {
  ServiceNotInstalled(kTable);
  return code == FE_RELEASE_CACHE ? 0 : 1;
}
uint16_t NoInkBounds(uint16_t*) {
  ServiceNotInstalled(kTable);
  return 0;
}
void NoCellBounds(uint16_t*) { ServiceNotInstalled(kTable); }
void NoBlock(uint16_t*, uint16_t*) { ServiceNotInstalled(kTable); }
void NoRotate(uint16_t*, Coord, Coord, double) { ServiceNotInstalled(kTable); }

}  // namespace

FontCatalogEntry CurrentFont = kDefaultFont;
uint8_t CurrentFontFamily = 0x20;
uint16_t CurrentTextSetting = 0;
const FontRequest kBlankFontRequest{};

TextServiceTable TextServices{DefaultFont, NoFont, NoEngine, NoInkBounds, NoCellBounds, NoBlock, nullptr, nullptr, NoRotate};
