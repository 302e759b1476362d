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

// This library's own set-up with its default modes and the device
// specification "cgi_gdi.3" (a standard metafile). 0 when out of memory.
HGLOBAL CreateDefaultSetup();
void DestroySetup(HGLOBAL setup);

}  // namespace cgi
