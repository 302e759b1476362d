// The two printer drivers: what each is, the settings a device mode carries
// and where they are kept (WIN.INI section "device,port"), "ExtDeviceMode",
// "DEVICEMODE" with its set-up dialog, and the modules that export them.
#include "print/print_internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "user/dlgwriter.h"

namespace print {
namespace {

// Moves printer settings between three forms, profile entries, device-mode records and dialog
// controls, with Settings as the common form in the middle. ExtDeviceModeOf starts from the saved
// settings, overlays the caller's record, lets the dialog edit the result, and then writes it out
// or stores it, as the mode bits ask. The exported entry points only pick a row of this table by
// index, 0 for PostScript and 1 for raster, so the order of the rows matters. RunSetupDialog and
// its dialog procedure share the settings being edited through g_setup. PageGeometry turns the
// finished settings into pixel sizes.
constexpr Driver kDrivers[] = {
    {"PSCRIPT", DriverKind::kPostScript, "PostScript", 300, WORD(PSDEVMODE_SIZE - sizeof(DEVMODE))},
    {"RASTER", DriverKind::kRaster, nullptr, 150, 0},
};

constexpr int kMinDpi = 36, kMaxDpi = 1200;
constexpr int kMaxCopies = 9999;
constexpr WORD kDriverVersion = 0x0100;
constexpr int kIntBytes = 16;

// Paper sizes in tenths of a millimetre, portrait.
struct Paper {
  int code, width, height;
};
// The first entry doubles as the fallback for unknown codes, so Letter has to stay at the top.
constexpr Paper kPapers[] = {
    {DMPAPER_LETTER, 2159, 2794}, {DMPAPER_LEGAL, 2159, 3556}, {DMPAPER_A3, 2970, 4200},
    {DMPAPER_A4, 2100, 2970},     {DMPAPER_A5, 1480, 2100},    {DMPAPER_B5, 1820, 2570},
};
constexpr double kTenthMmPerInch = 254.0;
// The printable area's margin on a printer (PostScript EPS files have none).
constexpr int kMarginDivisor = 4;  // a quarter inch

// Cannot fail, and the reference stays valid because it points into a static table. Callers take
// .code from the result to turn an unsupported paper code into one the table holds.
const Paper& PaperOf(int code) {
  for (const Paper& p : kPapers)
    if (p.code == code) return p;
  return kPapers[0];
}

// Loading and saving both build the section name here, which is what lets saved values be found
// again. A null part counts as empty: device "Laser" with a null port gives "Laser,".
std::string SectionOf(LPCSTR device, LPCSTR port) {
  return std::string(device ? device : "") + "," + (port ? port : "");
}

int ReadInt(const std::string& section, const char* key, int fallback) {
  return GetProfileInt(section.c_str(), key, fallback);
}

void WriteInt(const std::string& section, const char* key, int value) {
  // Sixteen bytes hold any 32-bit value: the longest, "-2147483648", takes 11 characters and a
  // terminator.
  char text[kIntBytes];
  std::snprintf(text, sizeof text, "%d", value);
  WriteProfileString(section.c_str(), key, text);
}

int ClampDpi(int dpi) { return std::clamp(dpi, kMinDpi, kMaxDpi); }

// Low byte first, whatever the host's byte order, and with no alignment needed: the bytes 2C 01
// read as 300.
WORD Word16(const uint8_t* p) { return WORD(p[0] | (p[1] << 8)); }
void PutWord16(uint8_t* p, int v) {
  p[0] = uint8_t(v & 0xFF);
  p[1] = uint8_t((v >> 8) & 0xFF);
}

// ---- the set-up dialog ----------------------------------------------------------------

enum : int { kIdPortrait = 101, kIdLandscape = 102, kIdDpi = 103, kIdCopies = 104 };

struct SetupDialog {
  // Points at RunSetupDialog's working copy, not at its caller's settings.
  Settings* s;
};
// The dialog being shown (modal: one at a time).
SetupDialog* g_setup = nullptr;

BOOL SetupProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    (void)lp;
    SetupDialog* sd = g_setup;
    if (!sd) return TRUE;
    CheckRadioButton(dlg, kIdPortrait, kIdLandscape,
                     sd->s->orientation == DMORIENT_LANDSCAPE ? kIdLandscape : kIdPortrait);
    SetDlgItemInt(dlg, kIdDpi, UINT(sd->s->dpi), FALSE);
    SetDlgItemInt(dlg, kIdCopies, UINT(sd->s->copies), FALSE);
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  SetupDialog* sd = g_setup;
  if (wp == IDOK && sd) {
    BOOL ok = FALSE;
    UINT dpi = GetDlgItemInt(dlg, kIdDpi, &ok, FALSE);
    // Both range tests are made on the signed value, so a huge entry that turns negative fails the
    // lower one. On a bad entry EndDialog is not called, so the dialog stays up with the focus on
    // the field, and no setting has been changed yet.
    if (!ok || int(dpi) < kMinDpi || int(dpi) > kMaxDpi) {
      MessageBeep(0);
      SetFocus(GetDlgItem(dlg, kIdDpi));
      return TRUE;
    }
    UINT copies = GetDlgItemInt(dlg, kIdCopies, &ok, FALSE);
    sd->s->dpi = int(dpi);
    // Unlike the resolution, a bad copy count is corrected without asking: unreadable text or 0
    // becomes 1, and 20000 becomes 9999.
    sd->s->copies = ok ? std::clamp(int(copies), 1, kMaxCopies) : 1;
    sd->s->orientation = IsDlgButtonChecked(dlg, kIdLandscape) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    EndDialog(dlg, IDOK);
    return TRUE;
  }
  if (wp == IDCANCEL) {
    EndDialog(dlg, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

// ---- the exports ------------------------------------------------------------------

int ExtDeviceModeOf(const Driver& driver, HWND owner, DEVMODE* out, LPCSTR device, LPCSTR port,
                    const DEVMODE* in, UINT mode) {
  int size = int(sizeof(DEVMODE)) + driver.driverExtra;
  // A zero mode only asks how large a buffer the caller must provide, so it returns before any
  // settings are read.
  if (mode == 0) return size;
  Settings s = SavedSettings(driver, device, port);
  // Fields the caller's record does not name keep their saved values.
  if ((mode & DM_IN_BUFFER) && in) ApplyDevMode(driver, in, &s);
  if (mode & DM_IN_PROMPT) {
    // Cancel leaves before the output and update steps, so neither the caller's buffer nor the
    // profile is touched.
    if (!RunSetupDialog(owner, driver, device, &s)) return IDCANCEL;
  }
  if (mode & DM_OUT_BUFFER) {
    if (!out) return -1;
    WriteDevMode(driver, s, device, reinterpret_cast<uint8_t*>(out));
  }
  if (mode & DM_UPDATE) SaveSettings(s, device, port);
  return IDOK;
}

void DeviceModeOf(const Driver& driver, HWND owner, LPCSTR device, LPCSTR port) {
  Settings s = SavedSettings(driver, device, port);
  // Without a device mode to fill, the profile is the only place the edits go, and only on OK.
  if (RunSetupDialog(owner, driver, device, &s)) SaveSettings(s, device, port);
}

int PostScriptExtDeviceMode(HWND owner, HINSTANCE, DEVMODE* out, LPCSTR device, LPCSTR port, const DEVMODE* in,
                            LPCSTR, UINT mode) {
  return ExtDeviceModeOf(kDrivers[0], owner, out, device, port, in, mode);
}
void PostScriptDeviceMode(HWND owner, HINSTANCE, LPCSTR device, LPCSTR port) {
  DeviceModeOf(kDrivers[0], owner, device, port);
}
int RasterExtDeviceMode(HWND owner, HINSTANCE, DEVMODE* out, LPCSTR device, LPCSTR port, const DEVMODE* in, LPCSTR,
                        UINT mode) {
  return ExtDeviceModeOf(kDrivers[1], owner, out, device, port, in, mode);
}
void RasterDeviceMode(HWND owner, HINSTANCE, LPCSTR device, LPCSTR port) {
  DeviceModeOf(kDrivers[1], owner, device, port);
}

const KwzExport kPostScriptExports[] = {
    {90, "ExtDeviceMode", KWZ_PROC(PostScriptExtDeviceMode)},
    {13, "DEVICEMODE", KWZ_PROC(PostScriptDeviceMode)},
};
const KwzExport kRasterExports[] = {
    {90, "ExtDeviceMode", KWZ_PROC(RasterExtDeviceMode)},
    {13, "DEVICEMODE", KWZ_PROC(RasterDeviceMode)},
};

}  // namespace

const Driver* FindDriver(LPCSTR name) {
  if (!name) return nullptr;
  std::string n = name;
  // The directory goes first, because a dot in a directory name would otherwise cut the name
  // short. "C:\SYSTEM\pscript.drv" becomes "pscript.drv", then "pscript", which matches PSCRIPT
  // regardless of case.
  size_t slash = n.find_last_of("/\\");
  if (slash != std::string::npos) n = n.substr(slash + 1);
  n = n.substr(0, n.find('.'));
  for (const Driver& d : kDrivers)
    if (strcasecmp(d.name, n.c_str()) == 0) return &d;
  return nullptr;
}

// Each value read is forced into its valid range, so an odd profile entry cannot reach the
// geometry or a device mode: a resolution of 5000 becomes 1200. The EPS members are not read and
// keep their defaults.
Settings SavedSettings(const Driver& driver, LPCSTR device, LPCSTR port) {
  Settings s;
  std::string section = SectionOf(device, port);
  s.dpi = ClampDpi(ReadInt(section, "resolution", driver.defaultDpi));
  s.orientation = ReadInt(section, "orient", DMORIENT_PORTRAIT) == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE
                                                                                      : DMORIENT_PORTRAIT;
  s.paper = PaperOf(ReadInt(section, "paper", DMPAPER_LETTER)).code;
  s.copies = std::clamp(ReadInt(section, "copies", 1), 1, kMaxCopies);
  s.color = ReadInt(section, "color", 1) != 0;
  return s;
}

// The EPS flag and file name are not stored, so they last only as long as the Settings or device
// mode that holds them.
void SaveSettings(const Settings& s, LPCSTR device, LPCSTR port) {
  std::string section = SectionOf(device, port);
  WriteInt(section, "resolution", s.dpi);
  WriteInt(section, "orient", s.orientation);
  WriteInt(section, "paper", s.paper);
  WriteInt(section, "copies", s.copies);
  WriteInt(section, "color", s.color ? 1 : 0);
}

void ApplyDevMode(const Driver& driver, const DEVMODE* dm, Settings* s) {
  if (!dm) return;
  if (dm->dmFields & DM_ORIENTATION)
    s->orientation = dm->dmOrientation == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  if (dm->dmFields & DM_PAPERSIZE) s->paper = PaperOf(dm->dmPaperSize).code;
  // Zero and negative values are not dots per inch (the standard DMRES_ quality codes are
  // negative), so they leave the resolution as it was.
  if ((dm->dmFields & DM_PRINTQUALITY) && dm->dmPrintQuality > 0) s->dpi = ClampDpi(dm->dmPrintQuality);
  if (dm->dmFields & DM_COPIES) s->copies = std::clamp(int(dm->dmCopies), 1, kMaxCopies);
  if (dm->dmFields & DM_COLOR) s->color = dm->dmColor != DMCOLOR_MONOCHROME;
  if (driver.kind != DriverKind::kPostScript) return;
  // The EPS fields count only where the caller's record reaches them.
  size_t reach = size_t(dm->dmSize) + dm->dmDriverExtra;
  const auto* bytes = reinterpret_cast<const uint8_t*>(dm);
  // The private fields are read at fixed byte offsets, which hold only if the public part has
  // exactly this size. A record with dmDriverExtra 0 stops here and leaves the EPS settings
  // unchanged.
  if (dm->dmSize != sizeof(DEVMODE) || reach < size_t(PSDEVMODE_SIZE)) return;
  s->eps = Word16(bytes + PSDEVMODE_EPS_FLAG) != 0;
  const char* name = reinterpret_cast<const char*>(bytes + PSDEVMODE_EPS_FILE);
  // The length is bounded by the field, so a name that fills it without a terminator is still read
  // correctly.
  s->epsFile.assign(name, strnlen(name, PSDEVMODE_EPS_FILE_BYTES));
}

void WriteDevMode(const Driver& driver, const Settings& s, LPCSTR device, uint8_t* out) {
  // The buffer must have room for the public part and the driver's extra bytes. Clearing all of it
  // also supplies the terminator for the EPS file name copied in last.
  std::memset(out, 0, sizeof(DEVMODE) + driver.driverExtra);
  // Filled as a local and copied over as bytes, so the output pointer needs no particular
  // alignment.
  DEVMODE dm{};
  std::strncpy(dm.dmDeviceName, device ? device : "", CCHDEVICENAME - 1);
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmDriverVersion = kDriverVersion;
  dm.dmSize = sizeof(DEVMODE);
  dm.dmDriverExtra = driver.driverExtra;
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_COLOR | DM_YRESOLUTION;
  const Paper& p = PaperOf(s.paper);
  dm.dmOrientation = int16_t(s.orientation);
  dm.dmPaperSize = int16_t(p.code);
  // Length and width stay those of the portrait sheet even for landscape; only dmOrientation tells
  // the two apart.
  dm.dmPaperLength = int16_t(p.height);
  dm.dmPaperWidth = int16_t(p.width);
  dm.dmScale = 100;
  dm.dmCopies = int16_t(s.copies);
  dm.dmPrintQuality = int16_t(s.dpi);
  dm.dmYResolution = int16_t(s.dpi);
  dm.dmColor = s.color ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
  std::memcpy(out, &dm, sizeof dm);
  if (driver.kind != DriverKind::kPostScript) return;
  PutWord16(out + PSDEVMODE_EPS_FLAG, s.eps ? 1 : 0);
  std::strncpy(reinterpret_cast<char*>(out + PSDEVMODE_EPS_FILE), s.epsFile.c_str(), PSDEVMODE_EPS_FILE_BYTES - 1);
}

bool RunSetupDialog(HWND owner, const Driver& driver, LPCSTR device, Settings* s) {
  user::DialogTemplateWriter w;
  std::string caption = std::string(device && *device ? device : driver.name) + " Setup";
  w.Head(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 20, 20, 180, 92, caption.c_str(), 8, "Helv");
  w.Item(8, 6, 100, 40, -1, BS_GROUPBOX, user::kTemplateButton, "Orientation");
  // WS_GROUP here opens the radio group and the next one, on the resolution field, closes it, so
  // selecting one button clears only its partner.
  w.Item(16, 18, 80, 10, kIdPortrait, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, user::kTemplateButton, "&Portrait");
  w.Item(16, 30, 80, 10, kIdLandscape, BS_AUTORADIOBUTTON, user::kTemplateButton, "&Landscape");
  // A label comes directly before its edit field because its mnemonic key moves the focus to the
  // control that follows.
  w.Item(8, 52, 60, 10, -1, SS_LEFT, user::kTemplateStatic, "&Resolution (dpi):");
  w.Item(72, 50, 36, 12, kIdDpi, ES_LEFT | WS_BORDER | WS_TABSTOP | WS_GROUP, user::kTemplateEdit, "");
  w.Item(8, 70, 60, 10, -1, SS_LEFT, user::kTemplateStatic, "&Copies:");
  w.Item(72, 68, 36, 12, kIdCopies, ES_LEFT | WS_BORDER | WS_TABSTOP, user::kTemplateEdit, "");
  w.Item(124, 8, 48, 14, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, user::kTemplateButton, "OK");
  w.Item(124, 26, 48, 14, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, user::kTemplateButton, "Cancel");
  // The dialog works on a copy, so Cancel or a dialog that fails to open leaves the caller's
  // settings as they were.
  Settings edited = *s;
  SetupDialog sd{&edited};
  // The previous pointer is put back afterwards, so a dialog opened while another is up does not
  // leave the outer one without its settings.
  SetupDialog* outer = g_setup;
  g_setup = &sd;
  int result = user::DialogBoxFromBytes(w.b, owner, SetupProc, 0);
  g_setup = outer;
  if (result != IDOK) return false;
  *s = edited;
  return true;
}

Geometry PageGeometry(const Driver& driver, const Settings& s) {
  const Paper& p = PaperOf(s.paper);
  // Adding 0.5 rounds to the nearest pixel. Letter at 300 dpi gives 2159 * 300 / 254 = 2550 by
  // 3300, and landscape swaps the two.
  int w = int(p.width * s.dpi / kTenthMmPerInch + 0.5), h = int(p.height * s.dpi / kTenthMmPerInch + 0.5);
  if (s.orientation == DMORIENT_LANDSCAPE) std::swap(w, h);
  // The same margin is taken from all four sides: at 300 dpi it is 75, so portrait Letter keeps a
  // printable area of 2400 by 3150. Integer division rounds down, so 150 dpi gives 37.
  int margin = driver.kind == DriverKind::kPostScript && s.eps ? 0 : s.dpi / kMarginDivisor;
  return Geometry{w, h, margin, margin, w - 2 * margin, h - 2 * margin};
}

kernel::BuiltinLibrary PostScriptLibrary() {
  return {"PSCRIPT", kPostScriptExports, UINT(sizeof kPostScriptExports / sizeof kPostScriptExports[0]), nullptr};
}
kernel::BuiltinLibrary RasterLibrary() {
  return {"RASTER", kRasterExports, UINT(sizeof kRasterExports / sizeof kRasterExports[0]), nullptr};
}

}  // namespace print
