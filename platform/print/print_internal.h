// The printing layer's records: the two drivers, the settings a device mode
// carries, the printer devices behind printer DCs and information contexts,
// and the job each one runs. The GDI hands printer DCs' calls here
// (CreateDC, CreateIC, DeleteDC, GetDeviceCaps, Escape).
#pragma once

#include <win16/win16.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gdi/gdi_internal.h"
#include "kernel/builtins.h"

namespace print {

enum class DriverKind { kPostScript, kRaster };

// What a device mode says, as the drivers use it.
struct Settings {
  int orientation = DMORIENT_PORTRAIT;
  int paper = DMPAPER_LETTER;
  int dpi = 300;
  int copies = 1;
  bool color = true;
  bool eps = false;       // PostScript only: write an EPS file
  std::string epsFile;
};

struct Driver {
  const char* name;        // module name: "PSCRIPT", "RASTER"
  DriverKind kind;
  const char* technology;  // GETTECHNOLOGY's text; null when not answered
  int defaultDpi;
  WORD driverExtra;        // private device-mode bytes after the 68 public ones
};

// The driver of a driver or module name ("PSCRIPT", "pscript.drv"); null
// for none.
const Driver* FindDriver(LPCSTR name);
// The settings of a printer: the driver's defaults, then what WIN.INI
// section "device,port" keeps for it.
Settings SavedSettings(const Driver& driver, LPCSTR device, LPCSTR port);
void SaveSettings(const Settings& s, LPCSTR device, LPCSTR port);
// Overlays the fields a device mode names; the private fields only as far
// as its sizes reach.
void ApplyDevMode(const Driver& driver, const DEVMODE* dm, Settings* s);
// Writes the whole device mode (68 bytes and the driver's private ones).
void WriteDevMode(const Driver& driver, const Settings& s, LPCSTR device, uint8_t* out);
// The driver's set-up dialog over the settings; true on OK.
bool RunSetupDialog(HWND owner, const Driver& driver, LPCSTR device, Settings* s);

// The page geometry in device pixels.
struct Geometry {
  int physWidth, physHeight;  // the whole sheet
  int offsetX, offsetY;       // the printable area's top-left corner on it
  int width, height;          // the printable area
};
Geometry PageGeometry(const Driver& driver, const Settings& s);

struct Job {
  bool open = false;      // between StartDoc and EndDoc or AbortDoc
  bool inPage = false;
  bool failed = false;    // aborted, or an error: only AbortDoc or EndDoc remains
  std::FILE* spool = nullptr;  // the job as it is written; handed on at EndDoc
  std::string destination;     // a host file, or empty for the spool command
  std::string docName;
  int pages = 0;
  std::string pageText;        // PostScript: the PASSTHROUGH data of this page
  bool implicitPage = false;   // the page NEWFRAME began: dropped at the end when nothing was drawn
  bool ignoring = false;       // POSTSCRIPT_IGNORE on
  gdi::PixelVector keptPage;  // the page as it was when POSTSCRIPT_IGNORE went on
  COLORREF background = 0x00FFFFFF;  // SET_BACKGROUND_COLOR
  bool inPath = false;               // between BEGIN_PATH and END_PATH
  gdi::Region path;                  // device coordinates
  std::vector<std::pair<bool, gdi::Region>> savedClips;  // CLIP_SAVE: has a clip, the clip
};

struct Device {
  HDC dc;
  const Driver* driver = nullptr;
  std::string device, port;
  Settings settings;
  Geometry geometry{};
  bool info = false;           // an information context: no surface, no job
  gdi::Surface page;           // the printable area
  ABORTPROC abort = nullptr;
  int copies = 1;              // SETCOPYCOUNT
  bool hasBounds = false;      // SET_BOUNDS
  RECT bounds{};
  Job job;
};

// The device of a printer DC or information context; null for other DCs.
Device* DeviceOf(HDC dc);
HDC CreatePrinterDc(LPCSTR driver, LPCSTR device, LPCSTR port, const void* devMode, bool info);
void ReleasePrinterDc(HDC dc);
int PrinterDeviceCaps(const Device& d, int index);
int PrinterEscape(Device& d, int escape, int inBytes, const uint8_t* in, void* out);

// The job's writers (PostScript or raster), called by the document calls.
void WriteJobHeader(Device& d);
// False when the spool file could not be written.
bool WritePage(Device& d);
// PostScript: what GDI drew on the page so far, written into the page's
// data as an image where the data stand, and the page made white again. A
// graphics state that pass-through data save and restore (a clip among them)
// then applies to the GDI drawing made between, as it would on a printer
// that draws each call as it comes.
void WriteDrawingSoFar(Device& d);
bool WriteJobTrailer(Device& d);
// True when nothing was drawn on the page and no PostScript was written into it.
bool PageBlank(const Device& d);
// A PostScript page notes every rectangle drawn on the printer DC as "w h x
// y B" (after the clip box as "w h x y CB" when the DC clips), in device
// pixels. Other DCs are left alone.
void NoteRectangle(HDC dc, int l, int t, int r, int b);
// Inside path brackets on a PostScript printer DC the shapes also make up
// the path: polygons (counts null: one polygon of n points), ellipses and
// round rectangles in logical coordinates.
void NotePathPolygons(HDC dc, const POINT* points, const int* counts, int polys, int n);
void NotePathEllipse(HDC dc, int l, int t, int r, int b, int ew, int eh);

// The built-in modules of the drivers.
kernel::BuiltinLibrary PostScriptLibrary();
kernel::BuiltinLibrary RasterLibrary();

}  // namespace print
