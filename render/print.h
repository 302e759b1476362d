// The current printer and its capabilities, kept for the device renderer
// and the print command.
#pragma once

#include <win16/win16.h>

#include <cstdint>

constexpr int kDeviceNameBytes = 36;
constexpr int kDriverNameBytes = 10;
constexpr int kPortNameBytes = 130;
// GetDeviceCaps indices 0 to 90 are kept.
constexpr int kPrinterCapsCount = 91;

struct PrinterRecord {
  char device[kDeviceNameBytes];
  char driver[kDriverNameBytes];   // without ".DRV"
  char port[kPortNameBytes];
  int16_t caps[kPrinterCapsCount]; // all 0 without a printer
  double pageWidthInches;          // the physical page, 8.5 x 11 without a printer
  double pageHeightInches;
  int16_t physWidth;               // device units, 0 without a printer
  int16_t physHeight;
  int16_t scalingFactor;           // 1 << GETSCALINGFACTOR's x (at most 8), else 1
  int16_t reserved;
};
extern PrinterRecord CurrentPrinter;

// Fills the capabilities, page size and scaling factor of a record from a
// printer DC or information context.
void QueryPrinterCapsOf(HDC dc, PrinterRecord* record);
// The same for the current printer, from dc, or from an information context
// made for its device, driver and port when dc is 0.
void QueryPrinterCaps(HDC dc);
