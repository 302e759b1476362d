/*
 * Moves the program's settings between the settings file and the global values the program works
 * with. SetBuiltInSettings comes first, since unreadable entries keep the value already in place;
 * LoadSettings then reads page size, preferences, paths and files over it. The font and the named
 * colours have loaders of their own, the font's needing the frame's menu. SaveSettings writes
 * paths, font, palette, colour set and recent drawings, while the two dialog writers store
 * preferences and display options only when the file is free. Choices are kept as texts, and
 * shared tables and helpers translate them in both directions.
 */
#include "app/frame/programsettings.h"
#include "app/dialogs/textmenu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "base/menuitems.h"
#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/res/settingstrings.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/settingsaccess.h"
#include "base/uihelp.h"
#include "base/units.h"
#include "base/viewtable.h"
#include "base/filename.h"
#include "color/namedcolors.h"
#include "model/drawsettings.h"
#include "model/liststore.h"
#include "model/textservices.h"
#include "render/views.h"
#include "text/catalog.h"

namespace {

constexpr int kValueChars = 1024;  // longer than any value the program keeps, so none is read cut
constexpr int kPageNameCount = 6;  // Letter to B5; Custom is told by its prefix
constexpr int kCustomPrefixChars = 6;
constexpr int kCustomMin = 288;
// Limits for a custom page side; the upper one is 27648, so a clamped value fits the int16_t
// fields of PageSize.
constexpr int kCustomMax = 0x6C00;
// The page's lower left corner lies this far below and left of the origin.

PageSize pageSizes[PK_CUSTOM + 1] = {
    {9792, 12672}, {9792, 16128}, {13470, 19049}, {9524, 13470}, {6712, 9524}, {7982, 11339}, {9792, 12672},
};

// A text choice and the value it stands for.
struct Choice {
  // The text is both what is recognised on reading and what is written back, so changing one
  // changes the file's format.
  const char* text;
  int16_t value;
};
constexpr Choice kBlendChoices[] = {{"100%", 1}, {"50%", 2}, {"25%", 4}, {"10%", 10}};
constexpr Choice kUndoChoices[] = {{"2", 2}, {"4", 4}, {"8", 8}, {"16", 16}};

// A boolean key and the preference it sets.
struct BooleanKey {
  UINT key;
  // A pointer to member, so that one loop can write any of the listed preferences from the current
  // FramePreferences.
  int16_t FramePreferenceValues::*value;
};
// The keys the Preferences and Display dialogs write, in the file's order.
constexpr BooleanKey kPreferenceWrites[] = {
    {IDS_KEY_DITHER, &FramePreferenceValues::dither},
    {IDS_KEY_REMOVE_EXCESS_POINTS, &FramePreferenceValues::removeExcessPoints},
    {IDS_KEY_SKIP_STARTUP_BOX, &FramePreferenceValues::skipStartupBox},
    {IDS_KEY_HOTLINK, &FramePreferenceValues::hotlink},
    {IDS_KEY_TOOL_LOCK, &FramePreferenceValues::toolLock},
};
constexpr BooleanKey kDisplayWrites[] = {
    {IDS_KEY_SMALL_ICONS, &FramePreferenceValues::smallIcons},
    {IDS_KEY_DISPLAY_BAR, &FramePreferenceValues::displayBar},
    {IDS_KEY_RULERS, &FramePreferenceValues::rulers},
    {IDS_KEY_STATUS_BAR, &FramePreferenceValues::statusBar},
    {IDS_KEY_GRID, &FramePreferenceValues::grid},
    {IDS_KEY_SELECTION_MARKS, &FramePreferenceValues::selectionMarks},
    {IDS_KEY_BITMAPS_IN_OUTLINE, &FramePreferenceValues::bitmapsInOutline},
};

// A [Paths] key and the directory it keeps.
struct PathKey {
  UINT key;
  char* value;
  int size;
};
// The table is rebuilt on each call and one row is returned by value. Its value pointer leads into
// ProgramPaths, so writing through it changes the setting itself. The index must lie between 0 and
// kPathKeyCount - 1.
PathKey PathKeys(int i) {
  ProgramPathValues& p = ProgramPaths;
  const PathKey keys[] = {
      {IDS_KEY_COLOR_PATH, p.colorPath, sizeof p.colorPath},
      {IDS_KEY_PATTERN_PATH, p.patternPath, sizeof p.patternPath},
      {IDS_KEY_DOCUMENT_PATH, p.documentPath, sizeof p.documentPath},
      {IDS_KEY_IMPORT_PATH, p.importPath, sizeof p.importPath},
      {IDS_KEY_EXPORT_PATH, p.exportPath, sizeof p.exportPath},
  };
  return keys[i];
}
// Must equal the number of rows in PathKeys: a larger number would read past the table, a smaller
// one would leave the last paths unread and unsaved.
constexpr int kPathKeyCount = 5;

// Wrapping the array in a struct lets Read return the text by value, without a shared buffer that
// the next read would overwrite.
struct Value {
  char text[kValueChars];
};

Value Read(UINT section, UINT key, const char* defaultText) {
  Value v;
  ReadSetting(section, key, defaultText, v.text, sizeof v.text);
  return v;
}

Value ReadPreference(UINT key, const char* defaultText) { return Read(IDS_SECTION_PREFERENCES, key, defaultText); }

// At most size - 1 characters and the terminator.
void CopyInto(char* out, int size, const char* text) {
  // The size must be at least 1, as size - 1 would otherwise wrap round to a huge limit. Size 7
  // takes just "Custom" from "Custom 9000 12000".
  size_t n = strnlen(text, static_cast<size_t>(size) - 1);
  std::memcpy(out, text, n);
  out[n] = '\0';
}

const char* StringOf(UINT id) { return LoadStringStatic(id); }

// Compares with a string resource without regard to case, so "ON" and "on" in the file are the
// same.
bool SameText(const char* a, UINT id) {
  char b[kSettingNameChars];
  LoadStringInto(id, b, sizeof b);
  return lstrcmpi(a, b) == 0;
}

// The index of the first of count consecutive strings from firstId equal
// to the text, -1 when none.
int IndexOfString(const char* text, UINT firstId, int count) {
  // Relies on the resource ids being consecutive and in the order of the stored values: a match
  // with firstId + 2 returns 2.
  for (int i = 0; i < count; ++i) {
    if (SameText(text, firstId + static_cast<UINT>(i))) return i;
  }
  return -1;
}

// Returns a pointer into the table, which stays valid after the text read from the file is gone,
// or null when no entry matches.
template <size_t N>
const Choice* FindChoice(const Choice (&choices)[N], const char* text, bool exact) {
  for (const Choice& c : choices) {
    if (exact ? std::strcmp(c.text, text) == 0 : lstrcmpi(c.text, text) == 0) return &c;
  }
  return nullptr;
}

// The way back from value to text for the writers; null for a value without a text.
template <size_t N>
const Choice* FindValue(const Choice (&choices)[N], int16_t value) {
  for (const Choice& c : choices) {
    if (c.value == value) return &c;
  }
  return nullptr;
}

int16_t ReadBoolean(UINT key, bool defaultOn) {
  Value v = ReadPreference(key, StringOf(defaultOn ? IDS_ON : IDS_OFF));
  // Any text other than "On" counts as off, even for a key whose default is on; the default serves
  // only when the key is missing.
  return SameText(v.text, IDS_ON) ? 1 : 0;
}

void WriteBoolean(UINT key, int16_t on) { WriteSettingId(IDS_SECTION_PREFERENCES, key, on ? IDS_ON : IDS_OFF); }

// An index into a choice of three strings; other texts keep the current one.
void ReadThreeWay(UINT key, UINT firstId, UINT defaultId, int16_t* value) {
  Value v = ReadPreference(key, StringOf(defaultId));
  int i = IndexOfString(v.text, firstId, 3);
  // An index from 0 to 2 is stored. The callers give firstId + 1 as the default, so a missing key
  // gives the middle choice, 1.
  if (i >= 0) *value = static_cast<int16_t>(i);
}

void WriteThreeWay(UINT key, UINT firstId, int16_t value) {
  // A value outside 0 to 2 would select an unrelated string, so nothing is written and the file
  // keeps its entry.
  if (value < 0 || value > 2) return;
  WriteSettingId(IDS_SECTION_PREFERENCES, key, firstId + static_cast<UINT>(value));
}

// "Custom" followed by the width and height, the name in any case.
bool StartsWithCustom(const char* text) {
  // Holds the six letters and the terminator; the text is cut to that length so that the numbers
  // after it do not spoil the comparison.
  char prefix[kCustomPrefixChars + 1];
  CopyInto(prefix, sizeof prefix, text);
  return SameText(prefix, IDS_PAGE_CUSTOM);
}

// The kind is used as an index unchecked and must lie between 0 and PK_CUSTOM. Starting from a
// copy of the current print settings keeps the fields not set here.
void SelectPage(int16_t kind) {
  PrintSettings p = CurrentPrintSettings;
  p.pageKind = kind;
  p.pageWidth = pageSizes[kind].width;
  p.pageHeight = pageSizes[kind].height;
  // The custom size is handed over whichever page is chosen, so it is remembered while a standard
  // page is in use.
  p.customWidth = pageSizes[PK_CUSTOM].width;
  p.customHeight = pageSizes[PK_CUSTOM].height;
  SetPrintSettings(p);
  // The stored last point starts at the middle of the page, shifted by the page's offset from the
  // origin: for Letter that is 4896 - kPageBias across and 6336 - kPageBias up.
  StoreLastPoint(CoordPoint{Coord(p.pageWidth / 2 - kPageBias), Coord(p.pageHeight / 2 - kPageBias)});
}

void ReadPageSize() {
  Value v = ReadPreference(IDS_KEY_DEFAULT_PAGE_SIZE, StringOf(IDS_PAGE_LETTER));
  int kind = IndexOfString(v.text, IDS_PAGE_LETTER, kPageNameCount);
  if (kind < 0 && StartsWithCustom(v.text)) {
    // The present custom size is filled in first, so a number that is missing or unreadable keeps
    // its old value.
    int width = pageSizes[PK_CUSTOM].width, height = pageSizes[PK_CUSTOM].height;
    std::sscanf(v.text, "%*s %d %d", &width, &height);
    // Each side is clamped on its own: "Custom 100 30000" becomes 288 by 27648.
    pageSizes[PK_CUSTOM] = PageSize{int16_t(std::clamp(width, kCustomMin, kCustomMax)),
                                    int16_t(std::clamp(height, kCustomMin, kCustomMax))};
    kind = PK_CUSTOM;
  }
  // A text that is neither a known name nor a custom size selects Letter.
  SelectPage(static_cast<int16_t>(kind < 0 ? PK_LETTER : kind));
}

void ReadPreferences() {
  FramePreferenceValues& f = FramePreferences;
  f.toolLock = ReadBoolean(IDS_KEY_TOOL_LOCK, false);
  // The text read lives only until the end of this initialisation; the pointer kept is to the
  // constant table. A text without a match leaves the divisor as it was.
  if (const Choice* c = FindChoice(kBlendChoices, ReadPreference(IDS_KEY_BLEND_ON_SCREEN, "100%").text, false)) {
    f.blendDivisor = c->value;
  }
  if (const Choice* c = FindChoice(kUndoChoices, ReadPreference(IDS_KEY_UNDO_STEPS, "8").text, true)) {
    f.undoSteps = c->value;
  }
  ReadThreeWay(IDS_KEY_BEZIER_ON_SCREEN, IDS_BEZIER_FAST, IDS_BEZIER_FAST + 1, &f.bezierOnScreen);
  ReadThreeWay(IDS_KEY_SENSITIVITY, IDS_SENSITIVITY_LOW, IDS_SENSITIVITY_LOW + 1, &SensitivityChoice);
  ReadThreeWay(IDS_KEY_HANDLE_SIZE, IDS_HANDLE_SMALL, IDS_HANDLE_SMALL + 1, &HandleSizeChoice);
  // Has to follow the reading of HandleSizeChoice, as it is called to bring the handle sizes in
  // line with that choice.
  UpdateHandleSizes();
  // Small icons are on for any text but "Off".
  f.smallIcons = SameText(ReadPreference(IDS_KEY_SMALL_ICONS, StringOf(IDS_OFF)).text, IDS_OFF) ? 0 : 1;
  f.rulers = ReadBoolean(IDS_KEY_RULERS, false);
  f.displayBar = ReadBoolean(IDS_KEY_DISPLAY_BAR, true);
  f.statusBar = ReadBoolean(IDS_KEY_STATUS_BAR, true);
  f.bitmapsInOutline = ReadBoolean(IDS_KEY_BITMAPS_IN_OUTLINE, false);
  f.selectionMarks = ReadBoolean(IDS_KEY_SELECTION_MARKS, true);
  f.grid = ReadBoolean(IDS_KEY_GRID, false);
  f.dither = ReadBoolean(IDS_KEY_DITHER, false);
  f.removeExcessPoints = ReadBoolean(IDS_KEY_REMOVE_EXCESS_POINTS, true);
  f.sound = ReadBoolean(IDS_KEY_SOUND, true);
  f.skipStartupBox = ReadBoolean(IDS_KEY_SKIP_STARTUP_BOX, false);
  f.hotlink = ReadBoolean(IDS_KEY_HOTLINK, false);
}

// A [Paths] value is taken only when present and free of wildcards.
void ReadPaths() {
  for (int i = 0; i < kPathKeyCount; ++i) {
    PathKey k = PathKeys(i);
    Value v = Read(IDS_SECTION_PATHS, k.key, "");
    // A path that does not fit with its terminator is skipped whole, since a cut one would name
    // another directory.
    if (v.text[0] && !HasWildcard(v.text) && std::strlen(v.text) < static_cast<size_t>(k.size)) {
      CopyInto(k.value, k.size, v.text);
    }
  }
}

void ReadFiles() {
  Value palette = Read(IDS_SECTION_FILES, IDS_KEY_PALETTE_NAME, "");
  // The same conditions as for the paths; a rejected name leaves the palette name already set.
  if (palette.text[0] && !HasWildcard(palette.text) &&
      std::strlen(palette.text) < sizeof ProgramPaths.paletteName) {
    CopyInto(ProgramPaths.paletteName, sizeof ProgramPaths.paletteName, palette.text);
  }
  // Entries naming files that are gone are dropped, so the list stays
  // packed; an entry too long for the list's 79 characters is dropped too.
  RecentFiles = RecentFileValues{};
  for (int i = 0; i < kRecentFileCount; ++i) {
    Value v = Read(IDS_SECTION_FILES, IDS_KEY_DRAW0 + static_cast<UINT>(i), "");
    if (v.text[0] && std::strlen(v.text) < static_cast<size_t>(kRecentFileChars) && FileExists(v.text)) {
      AddRecentFile(v.text);
    }
  }
}

}  // namespace

// Kinds outside the table get the Letter size. For PK_CUSTOM the answer is the size last read from
// the settings, or Letter's if none was read.
PageSize DefaultPageSize(int16_t pageKind) {
  bool known = pageKind >= PK_LETTER && pageKind <= PK_CUSTOM;
  return pageSizes[known ? pageKind : int16_t(PK_LETTER)];
}

void SetBuiltInSettings() {
  char measure[8], decimal[4];
  GetProfileString("intl", "iMeasure", "1", measure, sizeof measure);
  GetProfileString("intl", "sDecimal", ".", decimal, sizeof decimal);
  // Windows keeps "0" for metric and "1" for English measure; the default passed here is "1", so a
  // missing entry means not metric.
  bool metric = std::strcmp(measure, "0") == 0;
  InitDrawingSettings(metric);
  ResetFramePreferences();
  SensitivityChoice = 1;
  HandleSizeChoice = 1;
  // Gives the custom page a definite size, which ReadPageSize falls back on when the entry lacks
  // its numbers.
  pageSizes[PK_CUSTOM] = pageSizes[PK_LETTER];
  // Only the first character counts, and an empty entry gives a point.
  DecimalSeparator = decimal[0] ? decimal[0] : '.';
}

// Each reader replaces only what it finds usable, so SetBuiltInSettings has to run before this;
// run afterwards, it would undo what was loaded.
void LoadSettings() {
  ReadPageSize();
  ReadPreferences();
  ReadPaths();
  ReadFiles();
}

// The font catalogue is built here, once the frame exists, so that the
// font named in the settings becomes current as the catalogue has it.
void LoadFontSetting() {
  FontRequest catalog{};
  // The catalogue has to be built before SelectCurrentFont is called below with an id from the
  // settings.
  TextServices.fontEngine(FE_BUILD_CATALOG, &catalog);
  Value v = Read(IDS_SECTION_FILES, IDS_KEY_FONT_NAME, "");
  unsigned long id = 0;
  unsigned weight = 0, style = 0;
  // All three numbers must be present: "12 700" yields only two, so no font is selected and the
  // font menu is told so.
  bool named = std::sscanf(v.text, "%lu%u%u", &id, &weight, &style) == 3;
  // The weight takes the low 16 bits and the lowest style bit goes to bit 16: weight 700 with
  // style 1 gives 65536 + 700 = 66236. The mask keeps an oversized weight out of the style bit.
  if (named) SelectCurrentFont(static_cast<uint32_t>(id), (weight & 0xFFFFu) | (style & 1u) << 16);
  BuildFontMenu(FrameMenu(), named);
  // The style popup is refreshed last, after the font has been selected and the font menu built;
  // without a frame menu or a Text popup the step is skipped.
  HMENU text = FrameMenu() ? FindSubMenu(kTextPopupTitle, FrameMenu()) : HMENU();
  if (HMENU styles = text ? FindSubMenu(kStylePopupTitle, text) : HMENU())
    TextMenuCommand(kTextMenuUpdatePopup, kStylePopupTitle, styles);
}

void LoadNamedColorsSetting() {
  Value v = Read(IDS_SECTION_FILES, IDS_KEY_NAMED_COLORS, "");
  CopyInto(ProgramPaths.namedColors, sizeof ProgramPaths.namedColors, v.text);
  // The set is opened from a copy: the setting keeps the name as written.
  char fileName[kSetFileNameChars];
  CopyInto(fileName, sizeof fileName, ProgramPaths.namedColors);
  int16_t textFlag = 0;
  ColorSetRequest rq{};
  // The request points at local variables, so it is good only for the duration of this call.
  rq.fileName = fileName;
  rq.textFlag = &textFlag;
  rq.list = LIST_COLOR_SET_259;
  NamedColorSetCommand(CSO_OPEN, &rq);
}

void SaveSettings() {
  for (int i = 0; i < kPathKeyCount; ++i) {
    PathKey k = PathKeys(i);
    WriteSetting(IDS_SECTION_PATHS, k.key, k.value);
  }
  char font[kValueChars];
  // Identifier, weight and style in the order LoadFontSetting scans them; the two formats have to
  // change together.
  std::snprintf(font, sizeof font, "%lu %u %u", static_cast<unsigned long>(CurrentFont.id),
                static_cast<unsigned>(CurrentFont.weight), static_cast<unsigned>(CurrentFont.style));
  WriteSetting(IDS_SECTION_FILES, IDS_KEY_FONT_NAME, font);
  WriteSetting(IDS_SECTION_FILES, IDS_KEY_PALETTE_NAME, ProgramPaths.paletteName);
  WriteSetting(IDS_SECTION_FILES, IDS_KEY_NAMED_COLORS, ProgramPaths.namedColors);
  for (int i = 0; i < kRecentFileCount; ++i) {
    // Unused slots are written as empty texts, which clears names left from a longer list;
    // ReadFiles skips them.
    const char* name = i < RecentFiles.count ? RecentFiles.names[i] : "";
    WriteSetting(IDS_SECTION_FILES, IDS_KEY_DRAW0 + static_cast<UINT>(i), name);
  }
}

// The dialogs write only when no other program holds the file; otherwise
// the user is told that the settings were not saved.
bool SettingsFileFree() {
  // The question comes before the first write, so a dialog's settings are either all attempted or
  // not begun.
  if (!IsIniFileBusy()) return true;
  MessageBoxById(IDS_CAP_SETTINGS_FILE_BUSY, IDS_SETTINGS_NOT_SAVED, nullptr, MB_OK);
  return false;
}

// False means that nothing was written and the user has already been told.
bool WritePreferencesSettings() {
  if (!SettingsFileFree()) return false;
  const FramePreferenceValues& f = FramePreferences;
  // A divisor or step count without a text in its table leaves the file's entry as it is.
  if (const Choice* c = FindValue(kBlendChoices, f.blendDivisor)) {
    WriteSetting(IDS_SECTION_PREFERENCES, IDS_KEY_BLEND_ON_SCREEN, c->text);
  }
  if (const Choice* c = FindValue(kUndoChoices, f.undoSteps)) {
    WriteSetting(IDS_SECTION_PREFERENCES, IDS_KEY_UNDO_STEPS, c->text);
  }
  WriteThreeWay(IDS_KEY_BEZIER_ON_SCREEN, IDS_BEZIER_FAST, f.bezierOnScreen);
  WriteThreeWay(IDS_KEY_SENSITIVITY, IDS_SENSITIVITY_LOW, SensitivityChoice);
  WriteThreeWay(IDS_KEY_HANDLE_SIZE, IDS_HANDLE_SMALL, HandleSizeChoice);
  // Yes-or-no preferences go through the table, so a new one needs a row there as well as a line
  // in ReadPreferences.
  for (const BooleanKey& b : kPreferenceWrites) WriteBoolean(b.key, f.*b.value);
  return true;
}

// Checks the file for itself and does not rely on WritePreferencesSettings, so the two can be
// called independently.
bool WriteDisplaySettings() {
  if (!SettingsFileFree()) return false;
  const FramePreferenceValues& f = FramePreferences;
  for (const BooleanKey& b : kDisplayWrites) WriteBoolean(b.key, f.*b.value);
  return true;
}
