// Reading the settings file into the program's settings at start-up and
// writing them back at shut-down and from the Preferences and Display
// dialogs. The accessors and the key names are in base/settingsfile.h.
#pragma once

#include <cstdint>

// The built-in defaults of every setting, the locale ones from WIN.INI
// [intl]: "iMeasure" 0 gives the metric units, grid and distances;
// "sDecimal" the decimal character ('.' when missing).
void SetBuiltInSettings();
// Reads every start-up key into the settings; missing keys keep their
// defaults and malformed values the built-in ones.
void LoadSettings();
// Builds the font catalogue, then makes [Files] "Font name" ("%lu %u %u":
// font id, weight, italic flag) the current font, in the catalogue's nearest
// style; anything but three numbers keeps the current font.
void LoadFontSetting();
// [Files] "Named colors": the name of the named colour set to open.
void LoadNamedColorsSetting();

// What shut-down writes: the five [Paths] directories (also unchanged ones),
// [Files] "Font name", "Palette name", "Named colors" and "Draw0" to "Draw3"
// (the recent-file list, packed; unused entries written empty).
void SaveSettings();
// What the Preferences dialog writes on OK, and the Display dialog, each in
// the file's order. While another program holds the file nothing is
// written: message 4085 is shown and the result is false.
bool WritePreferencesSettings();
bool WriteDisplaySettings();

// The page sizes of "Default page size" in drawing units, Letter to B5 and
// Custom, indexed by the page kind.
struct PageSize {
  int16_t width;
  int16_t height;
};
PageSize DefaultPageSize(int16_t pageKind);
