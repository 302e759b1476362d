// The current printer and its capabilities, kept for the device renderer
// and the print command.
#pragma once

#include <win16/win16.h>

#include <cstddef>
#include <cstdint>

#include "base/settings.h"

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

// ------------------------------------------------ a rendition's settings

// The print settings the device renderer, the PostScript writer and the
// colour separation draw with: CurrentPrintSettings, or, while a rendition
// that chose otherwise is made (the object handler's metafile of the
// selection, an EPS job without plates), the rendition's own copy. The
// user's settings are never changed for a rendition.
const PrintSettings& RenditionSettings();
// For its lifetime, the given settings are the rendition's.
class RenditionSettingsScope {
 public:
  explicit RenditionSettingsScope(const PrintSettings& own);
  ~RenditionSettingsScope();
  RenditionSettingsScope(const RenditionSettingsScope&) = delete;
  RenditionSettingsScope& operator=(const RenditionSettingsScope&) = delete;

 private:
  const PrintSettings* previous_;
};

// ---------------------------------------------------------- the command

// PrinterService operations: the printer from the settings at start-up;
// the printer chosen in Print Setup (the argument holds the device name and,
// kChosenPortOffset bytes on, the port); print the drawing.
constexpr short kPrinterStartUp = 1;
constexpr short kPrinterChoose = 2;
constexpr short kPrinterPrint = 3;
constexpr int kChosenPortOffset = 46;
void PrinterService(short op, const char* argument);

// The device of WIN.INI [devices] with its driver and a port it lists (0);
// else WIN.INI [windows] "device" (1); else all empty (-1).
short ResolvePrinterDevice(char* device, char* driver, char* port);
// Splits "device,driver,port" in place at the first two commas (blanks
// after a comma skipped); with fewer commas the outputs stay as they were.
void SplitDeviceString(char* text, char* device, char* driver, char* port);

enum PrintJobResult : short { kPrintDone = 0, kPrintCancelled = -1, kPrintFailed = -2 };
// Prints the drawing (every plate with separations) on the printer; into
// the file when given; an EPS job writes the driver's EPS file.
short PrintDocument(const char* outputFile, short copies, double scale, short epsFlag, PrinterRecord printer);

// The job state: the user's stop (set by the cancel dialog), the cancel
// dialog, a job running, and views to repaint when it ends.
extern int16_t PrintUserAbort;
extern HWND PrintCancelDialog;
extern int16_t PrintingInProgress;
extern int16_t PrintRepaintPending;
BOOL PRINTCANCELDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PRINTABORTPROC(HDC dc, int code);
