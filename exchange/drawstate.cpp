#include "exchange/drawstate.h"

#include "model/exchangeservices.h"

#include <cmath>

#include "exchange/rasterread.h"
#include "exchange/res/huffman.h"
#include "model/attributes.h"
#include "text/fonts.h"

namespace {
AttributeSet savedAttributes;
FontCatalogEntry savedFont;
uint8_t savedFontFamily = 0;
uint16_t savedTextSetting = 0;
}  // namespace

void SaveDrawingState() {
  SaveAttributes(&savedAttributes);
  savedFont = CurrentFont;
  savedFontFamily = CurrentFontFamily;
  savedTextSetting = CurrentTextSetting;
}

void RestoreDrawingState() {
  RestoreAttributes(&savedAttributes);
  CurrentFont = savedFont;
  CurrentFontFamily = savedFontFamily;
  CurrentTextSetting = savedTextSetting;
}

void NotifyLinkClients() {}

int16_t RoundDoubleToInt(double value) {
  if (!(value == value)) return 0;
  double r = value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5);
  // Beyond 32 bits the value is clamped before it is cut to 16 bits.
  r = std::fmax(std::fmin(r, 2147483647.0), -2147483648.0);
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(r)));
}

void InstallExchangeServices() {
  ExchangeServices.saveDrawingState = SaveDrawingState;
  ExchangeServices.restoreDrawingState = RestoreDrawingState;
  ExchangeServices.readRasterFile = ReadRasterFile;
  RegisterRasterResources();
}
