// The set-up record a device reads its modes from: this library's own, or
// one made by a filter library that shares its layout. It lives in one
// movable, zero-initialised global block; callers hold its handle.
#pragma once

#include "cgi/fonttables.h"

#include <win16/win16.h>

#include <cstdint>

namespace cgi {

struct CgiCallbackBlock;

constexpr int kSetupTextChars = 144;
constexpr int kSetupFontEntries = 32;
constexpr int kPaletteEntries = 256;

// The section of this library's own settings and set-up.
constexpr const char* kGdiSection = "cgi_gdi";

// Control ids the set-up's modes are kept as.
enum SetupMode : int16_t {
  kColorNormal = 103,  // to 107: Normal, Inverse, Inverse Grays Only, Gray Scale, Inverse Gray Scale
  kColorInverseGrayScale = 107,
  kTextDevice = 115,
  kTextOutline = 116,
  kLineDevice = 119,
  kLineEmulated = 120,
  kFillDevice = 122,
  kFillEmulated = 123,
};

// What a host's result record holds: the metafile handle written, then the
// device viewport.
struct HostResultRecord {
  uint16_t metafile;
  int16_t deviceViewport[4];
};

struct FilterSetup {
  char profileListSection[kSetupTextChars];
  char profileName[kSetupTextChars];
  char profileFile[kSetupTextChars];
  char editedProfileFile[kSetupTextChars];
  // A name, a point and a device type number, optionally followed by ';'
  // and a second such part.
  char deviceSpec[kSetupTextChars];
  int16_t dialogResult;  // 0 running, 1 OK, 2 Cancel
  FARPROC hostHook;
  void* hostData;
  int16_t colorMode;  // kColorNormal to kColorInverseGrayScale
  uint16_t fontCount;
  DeviceFontEntry fonts[kSetupFontEntries];
  FARPROC preferenceProc;
  int16_t preferenceArgument;
  char preferenceTitle[kSetupTextChars];
  int16_t rasterFlag;
  int16_t retainBackground;
  int16_t textMode;
  int16_t lineMode;
  int16_t fillMode;
  uint16_t paletteVersion;
  uint16_t paletteCount;
  PALETTEENTRY palette[kPaletteEntries];
  // Read by the built-in device.
  int16_t gradientComment;  // a filter library's set-up may set it
  int16_t postscriptPassThrough;
  uint16_t referenceDc;
  CgiCallbackBlock* callback;    // copied in at open
  HostResultRecord* hostResult;  // or null: the results go to the callback block
};

// This library's own set-up as the built-in device makes it when its
// opener gives none: CREATESETUP on the library's own settings file.
HGLOBAL CreateDefaultSetup();
void DestroySetup(HGLOBAL setup);

// ---- The set-up entries every filter library offers ----------------------------
// A set-up on a profile file (found as given, by its name in the library's
// directory, or in the Windows directory; null: the library's own settings
// file), on the named profile (null: the "~Mode" value). The last two
// arguments are not used. 0 when out of memory.
HGLOBAL CREATESETUP(HINSTANCE module, const char* profileFile, const char* profileName, int16_t, int16_t);
// Runs the profile dialog on the set-up; 1 OK, 2 Cancel, 0 when no profile
// file is known or the dialog cannot be made, -1 when the set-up cannot be
// locked.
int16_t EDITSETUP(HGLOBAL setup, FARPROC hostHook, HWND owner);
int16_t DESTROYSETUP(HGLOBAL setup);
// Reads or sets one value; 1 done, 0 unknown type (or no palette), -1 a bad
// size or value or no set-up, or the palette's count.
int16_t ESCAPESETUP(HGLOBAL setup, int16_t type, int16_t size, const void* value, void* out, int16_t write);
// Stores the preference values and, with a host procedure, runs the raster
// or vector preference dialog; its result, or 0.
int16_t ALDUSIMPORTPREF(HGLOBAL setup, int16_t argument, HWND owner, FARPROC hostProc, int16_t raster,
                        const char* title);

// ---- Profile values --------------------------------------------------------------
constexpr int16_t kEscapeColorMode = 1;
constexpr int16_t kEscapeTextMode = 2;
constexpr int16_t kEscapeRetainBackground = 3;
constexpr int16_t kEscapeWasCancelled = 4;
constexpr int16_t kEscapeLineMode = 5;
constexpr int16_t kEscapeFillMode = 6;
constexpr int16_t kEscapePalette = 7;
constexpr int16_t kEscapeSetHostData = 25;
constexpr int16_t kEscapeGetHostData = 26;
constexpr int16_t kEscapeDisplayStatus = 27;

// Reads the profile values into the set-up; values out of range and an
// unreadable file give the defaults.
void LoadProfileValues(FilterSetup* s);
// The section the set-up's values are written to.
const char* ProfileSection(const FilterSetup* s);
// Writes one value to the profile section; nothing when no profile file is
// known.
void WriteProfileValue(const FilterSetup* s, const char* key, const char* value);
void WriteProfileNumber(const FilterSetup* s, const char* key, int value);
// Writes the device font list as "Font[%03d]" keys of the profile section.
void WriteProfileFonts(const FilterSetup* s);

// The library's one current set-up for its dialogs.
FilterSetup* CurrentSetup();
void SetCurrentSetup(FilterSetup* s);

}  // namespace cgi
