// The font tables of the built-in device: the system table of outline font
// files (from the library's settings file, or twelve built-in entries), the
// device font list (the set-up's, or made from the first FONT LIST), and
// the record of each font of the last FONT LIST with the entries chosen
// for it. Also the small font services the program and filters call.
#pragma once

#include "cgi/fontspec.h"

#include <win16/win16.h>

#include <cstdint>

namespace cgi {

constexpr int kFontFileChars = 12;
constexpr int kSystemFontEntries = 64;
constexpr int kDeviceFontEntries = 32;
constexpr int kFontPathChars = 144;
constexpr int16_t kFontAllocError = 300;

struct SystemFontEntry {
  FontDescriptor descriptor;
  char file[kFontFileChars + 1];
};

struct DeviceFontEntry {
  FontDescriptor descriptor;
  char description[kFontSpecChars + 1];
  char mappedName[kFontSpecChars + 1];  // empty unless given
};

// The entries chosen for one font of the last FONT LIST.
struct FontChoice {
  int16_t systemIndex;
  int16_t deviceIndex;
};

struct GdiFontTables {
  uint16_t systemCount;
  SystemFontEntry* system[kSystemFontEntries];
  HGLOBAL systemHandles[kSystemFontEntries];
  uint16_t deviceCount;
  DeviceFontEntry* device[kDeviceFontEntries];
  HGLOBAL deviceHandles[kDeviceFontEntries];  // 0 for entries the set-up owns
  uint16_t choiceCount;
  FontChoice choices[kDeviceFontEntries];
};

// Loads the system table; 0, or 1 when an entry could not be allocated (the
// entries read so far stay).
int16_t LoadSystemFonts(GdiFontTables* tables);
// Frees the system table; returns the entries freed.
int16_t FreeSystemFonts(GdiFontTables* tables);

// Adds (or replaces) the device font list entry at index from a
// font description and a mapped name (either may be null); the count becomes
// index + 1. 0, or 300 (pushed) when it cannot be allocated.
int16_t AddDeviceFont(GdiFontTables* tables, int16_t index, const char* description, const char* mappedName);
// Frees the entries made here and empties the list.
void ReleaseDeviceFonts(GdiFontTables* tables);
// Points the device font list at the set-up's entries (up to 32).
void UseSetupFonts(GdiFontTables* tables, DeviceFontEntry* entries, uint16_t count);
// The device font list entry nearest to a FONT LIST name; 0 when the list
// is empty. (Inline: the program's import device chooses from its own list
// without the library's table code.)
inline int16_t NearestDeviceFont(const GdiFontTables& tables, const char* name) {
  const FontDescriptor* descriptors[kDeviceFontEntries] = {};
  const int16_t count = tables.deviceCount < kDeviceFontEntries ? int16_t(tables.deviceCount) : int16_t(kDeviceFontEntries);
  for (int16_t i = 0; i < count; ++i) descriptors[i] = tables.device[i] ? &tables.device[i]->descriptor : nullptr;
  return NearestDeviceDescriptor(name, count, descriptors);
}
// The FONT LIST payload (counted names: a length word and the characters)
// chooses the entries of each name. Bytes past the payload are never read.
void ChooseFontsForList(GdiFontTables* tables, const uint8_t* payload, uint16_t length);

// The exported entries, on the process's built-in device (null: none).
struct GdiDevice;
int16_t _CINITFONT(GdiDevice* device);
int16_t _CTERMFONT(GdiDevice* device);
int16_t _LOADFONT();
int16_t __VFSIZE(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t);
int16_t _ALTFONTSAVAILABLE();
// out (kFontPathChars + 1 bytes): the outline font directory.
void _GETFONTPATH(char* out);

}  // namespace cgi
