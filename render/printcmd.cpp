// The print command: the current printer (chosen at start-up from the
// settings file, changed by Print Setup), and the job that prints every
// page or colour plate through the driver with a cancel dialog and an
// abort procedure.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "base/busy.h"
#include "base/coord.h"
#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/msgbox.h"
#include "base/res/dialogs.h"
#include "base/res/settingstrings.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/settingsaccess.h"
#include "model/documentrecord.h"
#include "model/select.h"
#include "render/device.h"
#include "render/plates.h"
#include "render/print.h"
#include "render/psdriver.h"

// Job state shared with the dialog and abort procedures. PrintDocument clears the stop flag at the
// start. The cancel dialog sets it, and so does ReportJobError when the spooler reports a
// cancelled job. The copy loop, the plate loop and the abort procedure all poll it.
int16_t PrintUserAbort = 0;
HWND PrintCancelDialog;
int16_t PrintingInProgress = 0;
int16_t PrintRepaintPending = 0;

namespace {

constexpr int kStringChars = 256;

std::string LoadStringText(UINT id) {
  char text[kStringChars] = "";
  // The buffer starts empty, so an identifier with no string yields an empty text.
  LoadString(AppInstance, id, text, sizeof text);
  return text;
}

constexpr int kDefPrinterChars = 80;
constexpr int kDevicesEntryChars = 256;
constexpr int kNullPortChars = 10;
constexpr int kDeviceEntryChars = 128;
constexpr int kCancelTextChars = 255;
constexpr int kDocNameChars = 128;
constexpr int kShortNameChars = 8, kExtensionChars = 4, kUntitledChars = 12;
constexpr int kTechnologyBytes = 64;
constexpr char kPostScript[] = "PostScript";
constexpr int kPostScriptChars = 10;
constexpr UINT kNoOpenFileErrorBox = 0x8000;
constexpr int kCancelHelpContext = 1223;
constexpr int kEpsFlagValue = 1;
constexpr int kOpPortOffset = kChosenPortOffset;
// LoadLibrary's errors are below this.
constexpr uint16_t kFirstModuleHandle = 32;

// The three names from "device,driver,port" text, at most their sizes.
void CopyName(char* out, size_t size, const char* text) {
  // Text too long for the field is cut and still terminated, and null becomes an empty string.
  std::snprintf(out, size, "%s", text ? text : "");
}

// Writes the three names of the text into the record. The locals start with the record's present
// names because SplitDeviceString leaves its outputs alone when there are fewer than two commas,
// so such text leaves the record unchanged. The text must be writable, since the split puts
// terminators into it.
void UseSplit(char* text, PrinterRecord& p) {
  char device[kDeviceNameBytes] = "", driver[kDriverNameBytes] = "", port[kPortNameBytes] = "";
  CopyName(device, sizeof device, p.device);
  CopyName(driver, sizeof driver, p.driver);
  CopyName(port, sizeof port, p.port);
  SplitDeviceString(text, device, driver, port);
  CopyName(p.device, sizeof p.device, device);
  CopyName(p.driver, sizeof p.driver, driver);
  CopyName(p.port, sizeof p.port, port);
}

// The drawing's full name as the print names it, at most kDocNameChars - 1
// characters.
std::string DrawingName() { return DocumentPath().substr(0, kDocNameChars - 1); }

// The drawing's short name for the cancel dialog: its first eight
// characters and the first four of the default extension, or "Untitled";
// upper-cased.
std::string ShortDrawingName() {
  std::string full = DrawingName();
  // Takes what follows the last slash or backslash, then cuts at the first dot. For example
  // "C:\ART\letterhead.old" gives "letterhead", shown as "LETTERHE" plus the default extension. A
  // name with nothing before its first dot counts as untitled.
  std::string base = full.substr(full.find_last_of("/\\") == std::string::npos ? 0 : full.find_last_of("/\\") + 1);
  base = base.substr(0, base.find('.'));
  std::string text;
  if (base.empty()) {
    text = LoadStringText(IDS_UNTITLED).substr(0, kUntitledChars);
  } else {
    text = base.substr(0, kShortNameChars) + LoadStringText(IDS_DEFAULT_EXTENSION).substr(0, kExtensionChars);
  }
  for (char& c : text) c = char(std::toupper(uint8_t(c)));
  return text;
}

// String 1100 with %n (device), %p (port), %f and %F (short name), %%.
std::string CancelText(const PrinterRecord& p) {
  // An unknown code such as "%x" is copied with its percent sign, and a lone percent sign at the
  // end is kept as it is.
  std::string format = LoadStringText(IDS_PRINTING_TEXT), out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      out += format[i];
      continue;
    }
    char c = format[++i];
    if (c == 'n') out += p.device;
    else if (c == 'p') out += p.port;
    else if (c == 'f' || c == 'F') out += ShortDrawingName();
    else if (c == '%') out += '%';
    else out += std::string("%") + c;
  }
  return out.substr(0, kCancelTextChars);
}

// The job's print settings for the cancel dialog.
const PrinterRecord* g_jobPrinter = nullptr;

// ------------------------------------------------------------ the job

struct Job {
  HDC dc{};
  // Tells a driver that could not be loaded from a device context that could not be made. It stops
  // PrintDocument from trying a plain CreateDC and selects the message the user sees.
  bool driverMissing = false;
  int error = 0;          // the first SP_ error, 0 for none
  bool eps = false;
  ABORTPROC abortProc = nullptr;
};

void LoadDeviceMode(Job& job, const PrinterRecord& p, const char* output, bool eps) {
  std::string library = std::string(p.driver) + ".DRV";
  HINSTANCE driver = LoadLibrary(library.c_str());
  if (driver.value < kFirstModuleHandle) {
    job.driverMissing = true;
    return;
  }
  auto edm = reinterpret_cast<LPFNDEVMODE>(GetProcAddress(driver, "ExtDeviceMode"));
  if (edm) {
    // With mode 0 the driver only returns the size of its device mode, which includes its private
    // data after the public DEVMODE. The buffer must have that full size, or the second call would
    // write past its end.
    int size = edm(FrameWindow, driver, nullptr, p.device, p.port, nullptr, nullptr, 0);
    if (size >= int(sizeof(DEVMODE))) {
      std::string bytes(size_t(size), '\0');
      auto* dm = reinterpret_cast<DEVMODE*>(bytes.data());
      if (edm(FrameWindow, driver, dm, p.device, p.port, nullptr, nullptr, DM_OUT_BUFFER) == IDOK) {
        // A nonzero orientation setting means portrait. The driver's value is changed only when it
        // is the opposite one.
        bool portrait = CurrentPrintSettings.orientation != 0;
        if (dm->dmOrientation == DMORIENT_LANDSCAPE && portrait) dm->dmOrientation = DMORIENT_PORTRAIT;
        if (dm->dmOrientation == DMORIENT_PORTRAIT && !portrait) dm->dmOrientation = DMORIENT_LANDSCAPE;
        // A driver heeds only those fields whose bits are set in dmFields.
        dm->dmFields |= DM_ORIENTATION;
        // The EPS fields only where this driver's device mode holds them.
        if (eps && size >= PSDEVMODE_SIZE && output) {
          bytes[PSDEVMODE_EPS_FLAG] = char(kEpsFlagValue);
          bytes[PSDEVMODE_EPS_FLAG + 1] = 0;
          std::snprintf(&bytes[PSDEVMODE_EPS_FILE], PSDEVMODE_EPS_FILE_BYTES, "%s", output);
        }
        job.dc = CreateDC(p.driver, p.device, p.port, dm);
        // Refreshes CurrentPrinter from the context just made, as its orientation may have changed
        // the page size. PrintDocument does the same for its own copy of the record.
        if (job.dc && !eps) QueryPrinterCaps(job.dc);
      }
    }
  }
  FreeLibrary(driver);
}

bool IsPostScriptDevice(HDC dc) {
  char technology[kTechnologyBytes] = "";
  // If the escape is not supported, the buffer stays empty and the device counts as not
  // PostScript. Only the leading ten characters are compared, so text after them does not matter.
  Escape(dc, GETTECHNOLOGY, 0, nullptr, technology);
  return std::strncmp(technology, kPostScript, kPostScriptChars) == 0;
}

// The drawing's bounds on the printable area in device pixels, centred on
// the paper (the PostScript writer's page position).
RECT PostScriptBounds(HDC dc, double scale, const PrinterRecord& p, bool eps) {
  const PrintSettings& ps = RenditionSettings();
  const int dpiX = p.caps[LOGPIXELSX], dpiY = p.caps[LOGPIXELSY];
  double paperW = kUnitsPerInch * p.pageWidthInches, paperH = kUnitsPerInch * p.pageHeightInches;
  // Half of what the scaled page leaves free on the paper. A 5.5 inch wide page at scale 1 on 8.5
  // inch paper gets 1.5 inches on the left, 450 pixels at 300 dpi. A page larger than the paper
  // gives a negative offset and overhangs equally on both sides.
  int xoff = int((paperW - ps.pageWidth * scale) * 0.5), yoff = int((paperH - ps.pageHeight * scale) * 0.5);
  int xoffDev = int(dpiX * xoff / kUnitsPerInch), yoffDev = int(yoff * dpiY / kUnitsPerInch);
  POINT offset{};
  // Device coordinates start at the printable area, not at the paper's corner, so this offset is
  // subtracted from each edge below. For an EPS job it stays zero.
  if (!eps) Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset);
  Coord box[4];  // xmin, xmax, ymin, ymax in drawing units
  if (ps.slideBorder) {
    // The slide frame is centred on the page. Drawing coordinates lie kPageBias below distances
    // from the page's corner, hence the subtraction here and the addition when the edges are
    // computed.
    box[0] = Coord(ps.pageWidth / 2 - ps.slideWidth / 2 - kPageBias);
    box[2] = Coord(ps.pageHeight / 2 - ps.slideHeight / 2 - kPageBias);
    box[1] = Coord(box[0] + ps.slideWidth);
    box[3] = Coord(box[2] + ps.slideHeight);
  } else {
    SelectionBounds bounds{};
    bounds.options = uint8_t((ps.selectedOnly ? BO_SELECTED : BO_ALL) | BO_LINE_WIDTHS);
    SelectionQuery q{};
    q.data = &bounds;
    SelectObjects(SK_BOUNDS, &q);
    // The query fills separate boxes for the selection and for the whole drawing, and the one read
    // here must match the option requested above.
    const int16_t* b = ps.selectedOnly ? bounds.selected : bounds.all;
    box[0] = b[kSelXMin];
    box[1] = b[kSelXMax];
    box[2] = b[kSelYMin];
    box[3] = b[kSelYMax];
  }
  // Scales a distance from the page's edge to pixels, then moves it from the printable area's
  // origin to the centred position. One inch at 300 dpi and scale 0.5 gives 150 pixels before the
  // two offsets.
  auto edge = [&](int fromPage, int dpi, int printing, int centring) {
    return int(fromPage * dpi * scale / kUnitsPerInch) - printing + centring;
  };
  RECT r;
  r.left = edge(box[0] + kPageBias, dpiX, offset.x, xoffDev);
  r.right = edge(box[1] + kPageBias, dpiX, offset.x, xoffDev);
  // Drawing y grows upwards and device y downwards, so the top edge comes from ymax and the bottom
  // edge from ymin. On an 11 inch page, a ymax 10 inches above the page's bottom lies 1 inch from
  // the top.
  r.top = edge(ps.pageHeight - box[3] - kPageBias, dpiY, offset.y, yoffDev);
  r.bottom = edge(ps.pageHeight - box[2] - kPageBias, dpiY, offset.y, yoffDev);
  return r;
}

// Turns a spooler error into a message. An abort by the user or the application shows no box but
// sets the stop flag, so PrintDocument then returns kPrintCancelled instead of kPrintFailed.
void ReportJobError(int error) {
  if (error == SP_OUTOFMEMORY)
    ErrorBox(IDS_CAP_PRINT, IDS_OUT_OF_MEMORY, nullptr, kNoLocation, MB_ICONSTOP);
  else if (error == SP_OUTOFDISK)
    ErrorBox(IDS_CAP_PRINT, IDS_DISK_FULL, nullptr, kNoLocation, MB_ICONSTOP);
  else if (error == SP_USERABORT || error == SP_APPABORT)
    PrintUserAbort = 1;
  else
    ErrorBox(IDS_CAP_PRINT, IDS_COULD_NOT_PRINT_PAGE, nullptr, kNoLocation, MB_ICONSTOP);
}

// The pages of one plate: each copy the program prints itself.
void PrintPlate(Job& job, int copies, double scale, bool postScript, const PrinterRecord& p, const RECT& bounds) {
  // The whole page in biased drawing coordinates, in the order left, top, right, bottom, with the
  // top being the larger y.
  Coord area[4] = {Coord(-kPageBias), Coord(CurrentPrintSettings.pageHeight - kPageBias),
                   Coord(CurrentPrintSettings.pageWidth - kPageBias), Coord(-kPageBias)};
  for (int copy = 0; copy < copies && !job.error && !PrintUserAbort; ++copy) {
    int r = StartPage(job.dc);
    if (r <= 0) {
      // Zero also means failure here, but job.error uses 0 for no error, so it is replaced by
      // SP_ERROR. Otherwise the loops would go on.
      job.error = r < 0 ? r : SP_ERROR;
      return;
    }
    if (postScript) PostScriptPageService(job.dc, scale, job.eps ? "EPS" : p.driver, bounds);
    else
      RenderToDC(job.dc, scale, 0, p.driver, area);
    r = EndPage(job.dc);
    if (r < 0) job.error = r;
  }
}

}  // namespace

// ------------------------------------------------------------- printers

void SplitDeviceString(char* text, char* device, char* driver, char* port) {
  if (!text) return;
  char* first = std::strchr(text, ',');
  char* second = first ? std::strchr(first + 1, ',') : nullptr;
  // Nothing has been written up to here, so text with fewer than two commas leaves both the text
  // and the outputs untouched.
  if (!second) return;
  *first = *second = 0;
  auto skip = [](char* s) {
    while (*s == ' ') ++s;
    return s;
  };
  std::snprintf(device, kDeviceNameBytes, "%s", text);
  std::snprintf(driver, kDriverNameBytes, "%s", skip(first + 1));
  // Later commas stay in the port: "Laser,PSCRIPT,LPT1:,FILE:" gives the port "LPT1:,FILE:".
  std::snprintf(port, kPortNameBytes, "%s", skip(second + 1));
}

// On entry the device and port hold the wanted names. A device still listed keeps its name and
// gets its driver from the list. Otherwise all three names are replaced by the Windows default
// printer or emptied.
short ResolvePrinterDevice(char* device, char* driver, char* port) {
  char nullPort[kNullPortChars + 1] = "";
  GetProfileString("windows", "nullport", "", nullPort, sizeof nullPort);
  char entry[kDeviceEntryChars + 1] = "";
  if (device && *device && GetProfileString("devices", device, "", entry, sizeof entry) > 0) {
    char* save = nullptr;
    char* field = strtok_r(entry, ",", &save);
    std::snprintf(driver, kDriverNameBytes, "%s", field ? field : "");
    const char* firstPort = nullptr;
    // After the driver come the ports. With the entry "PSCRIPT,LPT1:,FILE:", a wanted port "FILE:"
    // is kept, while "COM1:" is replaced by "LPT1:", the first usable one. Empty fields and the
    // null port, which stands for no connection, are skipped. If no port is usable, the given one
    // stays.
    for (char* f = strtok_r(nullptr, ",", &save); f; f = strtok_r(nullptr, ",", &save)) {
      while (*f == ' ') ++f;
      if (!*f || strcasecmp(f, nullPort) == 0) continue;
      if (strcasecmp(f, port) == 0) return 0;
      if (!firstPort) firstPort = f;
    }
    if (firstPort) std::snprintf(port, kPortNameBytes, "%s", firstPort);
    return 0;
  }
  char text[kDeviceEntryChars + 1] = "";
  GetProfileString("windows", "device", "", text, sizeof text);
  if (*text) {
    *device = *driver = *port = 0;
    SplitDeviceString(text, device, driver, port);
    return 1;
  }
  *device = *driver = *port = 0;
  return -1;
}

void PrinterService(short op, const char* argument) {
  PrinterRecord& p = CurrentPrinter;
  if (op == kPrinterStartUp) {
    p.device[0] = p.driver[0] = p.port[0] = 0;
    char text[kDefPrinterChars + 1] = "";
    GetPrivateProfileString("Print", "DefPrinter", "", text, sizeof text, kSettingsFile);
    if (*text) UseSplit(text, p);
    // The saved printer may have been removed or moved to another port since, so its names are
    // checked against WIN.INI before the capabilities are queried.
    ResolvePrinterDevice(p.device, p.driver, p.port);
    QueryPrinterCaps(HDC());
  } else if (op == kPrinterChoose && argument) {
    char entry[kDevicesEntryChars + 1] = "";
    if (GetProfileString("devices", argument, "", entry, sizeof entry) <= 0) return;
    // The WIN.INI entry lacks the device name. Putting it in front gives the "device,driver,port"
    // form that UseSplit expects.
    std::string text = std::string(argument) + "," + entry;
    UseSplit(text.data(), p);
    // The split leaves the entry's whole port list in the port field, so the port the user chose
    // must overwrite it afterwards.
    CopyName(p.port, sizeof p.port, argument + kOpPortOffset);
    QueryPrinterCaps(HDC());
    // The new printer is already in use for this session. Only saving it as the default is skipped
    // while the settings file is busy.
    if (IsIniFileBusy()) {
      ErrorBox(IDS_CAP_SETTINGS_FILE_BUSY, IDS_SETTINGS_NOT_SAVED, nullptr, kNoLocation, MB_OK);
      return;
    }
    std::string value = std::string(p.device) + "," + p.driver + "," + p.port;
    WritePrivateProfileString("Print", "DefPrinter", value.c_str(), kSettingsFile);
  } else if (op == kPrinterPrint) {
    if (!p.device[0]) {
      ErrorBox(IDS_CAP_PRINT, IDS_DRIVER_NOT_LOADED, nullptr, kNoLocation, MB_ICONEXCLAMATION);
      return;
    }
    const PrintSettings& ps = CurrentPrintSettings;
    // The record is passed by value, so the job queries capabilities into its own copy.
    PrintDocument(ps.printToFile ? ps.fileName : nullptr, ps.copies, ps.scale, 0, p);
  }
}

// --------------------------------------------------------- cancel dialog

BOOL PRINTCANCELDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    CenterDialog(dialog);
    if (g_jobPrinter) SetDlgItemText(dialog, IDC_PRINT_CANCEL_TEXT, CancelText(*g_jobPrinter).c_str());
    // Returning FALSE after setting the focus keeps the dialog manager from moving it to its own
    // default control.
    SetFocus(GetDlgItem(dialog, IDCANCEL));
    return FALSE;
  }
  if (IsDialogHelpRequest(message, wParam)) {
    ShowHelp(kHelpContext, kCancelHelpContext);
    return TRUE;
  }
  // Any command stops the job, including Enter and Escape, which arrive as commands too. The
  // dialog is not destroyed here: PrintDocument does that once the job has ended.
  if (message == WM_COMMAND) {
    PrintUserAbort = 1;
    return TRUE;
  }
  return FALSE;
}

// Keeps messages flowing while the job runs. The cancel dialog is modeless and has no message loop
// of its own, so without this its button would not respond. Returning FALSE tells GDI to cancel
// the job.
BOOL PRINTABORTPROC(HDC, int) {
  MSG msg;
  while (!PrintUserAbort && PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
    if (PrintCancelDialog && IsDialogMessage(PrintCancelDialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return PrintUserAbort ? FALSE : TRUE;
}

// ------------------------------------------------------------------ job

short PrintDocument(const char* outputFile, short copies, double scale, short epsFlag, PrinterRecord printer) {
  WaitCursor busy;
  PrintUserAbort = 0;
  PrintingInProgress = 1;
  DeviceAbortCallback = nullptr;
  PrintCancelDialog = HWND();
  Job job;
  job.eps = epsFlag != 0;
  // An EPS file is one composite page: the job draws without plates.
  PrintSettings jobSettings = CurrentPrintSettings;
  if (job.eps) jobSettings.separations = 0;
  {
    RenditionSettingsScope ownSettings(jobSettings);
    // Suppresses the system's own box for a missing driver file, since this function shows its own
    // message. The old mode is restored right after the attempts to make the context.
    UINT oldMode = SetErrorMode(kNoOpenFileErrorBox);
    LoadDeviceMode(job, printer, outputFile, job.eps);
    if (!job.dc && !job.driverMissing) job.dc = CreateDC(printer.driver, printer.device, printer.port, nullptr);
    SetErrorMode(oldMode);
    if (job.dc && !job.eps) QueryPrinterCapsOf(job.dc, &printer);
    if (!job.dc) {
      if (job.driverMissing)
        ErrorBox(IDS_CAP_PRINT, IDS_DRIVER_NOT_LOADED, nullptr, kNoLocation, MB_ICONEXCLAMATION);
      else
        ReportJobError(SP_ERROR);
    } else {
      int pageCopies = copies < 1 ? 1 : copies;
      int16_t asked = SETCOPYCOUNT;
      // If the driver can repeat pages, it is given the count and the program sends each page
      // once. For 3 copies, pageCopies drops to 1; without driver support PrintPlate sends the
      // page 3 times.
      if (pageCopies > 1 && !job.eps && Escape(job.dc, QUERYESCSUPPORT, sizeof asked, &asked, nullptr) > 0) {
        int16_t count = int16_t(pageCopies), actual = 0;
        Escape(job.dc, SETCOPYCOUNT, sizeof count, &count, &actual);
        pageCopies = 1;
      }
      // The abort procedure dispatches messages during the job, so an enabled frame window would
      // let the user change the drawing while it prints.
      if (FrameWindow) EnableWindow(FrameWindow, FALSE);
      if (!job.eps) {
        // Must be set before CreateDialog, which sends WM_INITDIALOG before it returns, and that
        // handler builds the text from this record.
        g_jobPrinter = &printer;
        PrintCancelDialog = CreateDialog(AppInstance, MAKEINTRESOURCE(IDD_PRINT_CANCEL), FrameWindow, PRINTCANCELDLG);
        SetAbortProc(job.dc, PRINTABORTPROC);
        DeviceAbortCallback = PRINTABORTPROC;
      }
      bool postScript = IsPostScriptDevice(job.dc);
      RECT bounds{};
      if (postScript) {
        bounds = PostScriptBounds(job.dc, scale, printer, job.eps);
        // The driver needs the bounds before StartDoc, because they go into the header of the
        // PostScript it writes.
        Escape(job.dc, SET_BOUNDS, sizeof bounds, &bounds, nullptr);
      }
      std::string name = DrawingName();
      if (name.empty()) name = LoadStringText(IDS_UNTITLED);
      char docName[kDocNameChars];
      std::snprintf(docName, sizeof docName, LoadStringText(IDS_PRINT_JOB_NAME).c_str(), name.c_str());
      DOCINFO di{sizeof(DOCINFO), docName, outputFile};
      if (StartDoc(job.dc, &di) < 0) job.error = SP_ERROR;
      int plates = jobSettings.separations ? PlatesToPrint() : 1;
      if (jobSettings.separations) BeginPlateOrder();
      // Copies are grouped by plate: with 4 plates and 2 copies sent by the program, plate one is
      // printed twice, then plate two, 8 pages in all.
      for (int plate = 0; plate < plates && !job.error && !PrintUserAbort; ++plate) {
        PrintPlate(job, pageCopies, scale, postScript, printer, bounds);
        if (jobSettings.separations) NextPlateInOrder();
      }
      if (job.error || PrintUserAbort) {
        AbortDoc(job.dc);
      } else {
        int r = EndDoc(job.dc);
        if (r < 0) job.error = r;
      }
      // The frame is enabled before the dialog goes away. In the other order Windows would find no
      // enabled window of this program to activate and would bring another program's window to the
      // front.
      if (FrameWindow) EnableWindow(FrameWindow, TRUE);
      if (PrintCancelDialog) DestroyWindow(PrintCancelDialog);
      PrintCancelDialog = HWND();
      g_jobPrinter = nullptr;
      if (job.error) ReportJobError(job.error);
      DeleteDC(job.dc);
    }
  }
  PrintingInProgress = 0;
  // Repainting waits until the job is over and PrintingInProgress is cleared.
  if (PrintRepaintPending) {
    RepaintAllViews();
    PrintRepaintPending = 0;
  }
  DeviceAbortCallback = nullptr;
  if (PrintUserAbort) return kPrintCancelled;
  // The context is deleted by now, and its handle is used only to tell whether one was ever made.
  return job.dc && !job.error ? kPrintDone : kPrintFailed;
}
