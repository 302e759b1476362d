#include "exchange/drawstate.h"
#include "exchange/importdevice.h"

#include "model/exchangeservices.h"

#include <algorithm>
#include <cmath>

#include "base/busy.h"
#include "base/settings.h"
#include "base/viewtable.h"
#include "exchange/importsink.h"
#include "exchange/rasterread.h"
#include "exchange/res/huffman.h"
#include "model/attributes.h"
#include "model/bounds.h"
#include "model/invalidatebox.h"
#include "model/select.h"
#include "text/catalog.h"
#include "text/fonts.h"

namespace {

// What an import changes for its duration and puts back at its end.
struct SavedDrawingState {
  AttributeSet attributes;
  FontCatalogEntry font;
  uint8_t fontFamily;
  uint16_t textSetting;        // the angle new text lines copy
  uint8_t textByte;            // capitals
  int16_t textWords[4];        // letter, word and line spacing, baseline shift
  int16_t tracePoints;
  int16_t traceCorners;
  Coord cornerRadius;
};
SavedDrawingState saved{};

// The curve fitting of imported outlines.
constexpr int16_t kImportTraceTolerance = 10;

}  // namespace

void SaveDrawingState() {
  BeginWaitCursor();
  SelectionStats stats{};
  SelectionQuery query{};
  query.data = &stats;
  SelectObjects(SK_STATISTICS, &query);
  ImportGroupId = stats.nextGroup;
  ImportFirstObject = 1;
  ImportMergeFlag = ImportBeginPending = ImportNewContour = 0;

  SaveAttributes(&saved.attributes);
  saved.font = CurrentFont;
  saved.fontFamily = CurrentFontFamily;
  saved.textSetting = CurrentTextSetting;
  saved.textByte = TextSettings.byteSetting;
  std::copy(TextSettings.words, TextSettings.words + 4, saved.textWords);
  saved.tracePoints = TracePoints;
  saved.traceCorners = TraceCorners;
  saved.cornerRadius = RectangleCornerRadius;

  // Imported objects start from plain lines and text: solid, without caps,
  // joins, line ends, spacing or capitals, and an unflagged subpath.
  SetTracePoints(kImportTraceTolerance);
  SetTraceCorners(kImportTraceTolerance);
  AttributeState& a = CurrentAttributes;
  a.cap = a.join = a.startEnd = a.endEnd = 0;
  a.dash[0] = 0;
  a.fillOption = 0;
  TextDrawingSettings text = TextSettings;
  text.byteSetting = 0;
  text.words[0] = text.words[1] = text.words[3] = 0;
  SetTextSettings(text);
}

void RestoreDrawingState() {
  ImportGroupId = 0;
  RestoreAttributes(&saved.attributes);
  CurrentFont = saved.font;
  CurrentFontFamily = saved.fontFamily;
  CurrentTextSetting = saved.textSetting;
  TextDrawingSettings text = TextSettings;
  text.byteSetting = saved.textByte;
  std::copy(saved.textWords, saved.textWords + 4, text.words);
  SetTextSettings(text);
  SelectCurrentFont(CurrentFont.id, uint32_t(CurrentFont.weight) | uint32_t(CurrentFont.style & kStyleItalic) << 16);
  SetTracePoints(saved.tracePoints);
  SetTraceCorners(saved.traceCorners);
  SetRectangleCornerRadius(saved.cornerRadius);

  // The imported objects are the selection: its box is drawn afresh.
  SelectionQuery query{};
  query.box[kSelXMin] = query.box[kSelYMin] = kSelectionLimit;
  query.box[kSelXMax] = query.box[kSelYMax] = -kSelectionLimit;
  SelectObjects(SK_COPY_SELECTION, &query);
  EndWaitCursor();
  const Box box{query.box[kSelXMin], query.box[kSelXMax], query.box[kSelYMin], query.box[kSelYMax]};
  InvalidateBox(&box, HandleHalfSize);
}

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
  InstallImportDevice();
}
