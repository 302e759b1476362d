// The current printer's record and the reading of its capabilities.
#include <cstring>

#include "render/print.h"

// Reads what a printer can do into a record: capability values by their GetDeviceCaps index, the
// page size in inches and a scaling factor. Each reading starts from defaults of 8.5 by 11 inches
// and factor 1, which stay when there is no context or an escape fails. The entry point for the
// shared record uses the caller's context, or makes an information context and deletes it
// afterwards.
PrinterRecord CurrentPrinter{{}, {}, {}, {}, 8.5, 11.0, 0, 0, 1, 0};

namespace {

constexpr int kMaxScalingShift = 8;
constexpr UINT kNoOpenFileErrorBox = 0x8000;

void ClearCaps(PrinterRecord* r) {
  std::memset(r->caps, 0, sizeof r->caps);
  r->pageWidthInches = 8.5;
  r->pageHeightInches = 11.0;
  r->physWidth = r->physHeight = 0;
  r->scalingFactor = 1;
}

}  // namespace

void QueryPrinterCapsOf(HDC dc, PrinterRecord* r) {
  ClearCaps(r);
  if (!dc) return;
  for (int i = 0; i < kPrinterCapsCount; ++i) r->caps[i] = int16_t(GetDeviceCaps(dc, i));
  POINT page{};
  int dpiX = r->caps[LOGPIXELSX], dpiY = r->caps[LOGPIXELSY];
  if (Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &page) > 0 && dpiX > 0 && dpiY > 0) {
    r->physWidth = int16_t(page.x);
    r->physHeight = int16_t(page.y);
    r->pageWidthInches = double(page.x) / dpiX;
    r->pageHeightInches = double(page.y) / dpiY;
  }
  POINT factor{};
  // The driver answers with a shift count: 2 gives a factor of 1 << 2, or 4.
  if (Escape(dc, GETSCALINGFACTOR, 0, nullptr, &factor) > 0 && factor.x >= 0 && factor.x <= kMaxScalingShift)
    r->scalingFactor = int16_t(1 << factor.x);
}

void QueryPrinterCaps(HDC dc) {
  UINT oldMode = SetErrorMode(kNoOpenFileErrorBox);
  if (dc) {
    QueryPrinterCapsOf(dc, &CurrentPrinter);
  } else {
    HDC ic = CurrentPrinter.driver[0] ? CreateIC(CurrentPrinter.driver, CurrentPrinter.device, CurrentPrinter.port, nullptr)
                                      : HDC();
    QueryPrinterCapsOf(ic, &CurrentPrinter);
    if (ic) DeleteDC(ic);
  }
  SetErrorMode(oldMode);
}
