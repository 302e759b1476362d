// The Text menu: the Font, Style and Size popups with their tables, the
// menu commands that change the current text attributes and apply them,
// the Select Font, Select Size and Text Attributes dialogs, and the
// owner-drawn font items of the menu and the dialogs' font lists.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "model/textservices.h"
#include "text/ui/texttool.h"

// ---- Tables of the popups --------------------------------------------------------------

constexpr int kFontMenuEntries = 12;
constexpr int kStyleMenuEntries = 16;
constexpr uint16_t kFontCommandFirst = 350;
constexpr uint16_t kFontCommandOther = 362;
constexpr uint16_t kSizeCommandFirst = 363;
constexpr uint16_t kSizeCommandOther = 375;
constexpr uint16_t kStyleCommandFirst = 376;
// The popups' titles (string ids).
constexpr UINT kTextPopupTitle = 285;
constexpr UINT kFontPopupTitle = 286;
constexpr UINT kStylePopupTitle = 287;
constexpr UINT kSizePopupTitle = 289;

struct FontMenuEntry {
  uint8_t age;          // the count of entries when it was added: 0 is the oldest
  uint16_t command;
  FontCatalogEntry entry;
  uint8_t familyClass;
};
struct StyleMenuEntry {
  uint16_t command;
  FontCatalogEntry entry;
};

// What the menu shows: the entries in menu order and the checked items.
struct TextMenuView {
  int fontCount;
  FontMenuEntry fonts[kFontMenuEntries];
  int styleCount;
  StyleMenuEntry styles[kStyleMenuEntries];
  uint16_t checkedFont, checkedSize, checkedStyle;
};
TextMenuView TextMenuSnapshot();

// Operations of TextMenuCommand.
enum TextMenuOp : int16_t {
  kTextMenuFinishEditing = 0,
  kTextMenuUpdatePopup = 1,  // command: the popup's title id
  kTextMenuFont = 2,         // command: 350 to 361, or 0 after Select Font
  kTextMenuSize = 3,         // command: 363 to 374, or 0 after Select Size
  kTextMenuStyle = 4,        // command: 376 to 391
};
// menu: the popup for op 1, the frame's menu (or null) for the others.
void TextMenuCommand(int16_t op, uint16_t command, HMENU menu);
// The text attributes dialog over the selected text's attributes.
int RunTextAttributesForSelection();

// Start-up: the tables allocated and the Font popup given its first faces
// (settingsFont: the settings named a font, which is added; otherwise the
// first preferred face becomes the current font).
void BuildFontMenu(HMENU menu, bool settingsFont);
// A drawing opened or started: the Font popup lists the fonts its text uses.
void RebuildFontMenu();
// The entry's face in the Font popup; its command id.
uint16_t AddFontMenuItem(const FontCatalogEntry* entry, HMENU fontPopup, bool checkExisting);
// One style of the face in the Style popup, ordered by weight.
void AddStyleMenuItem(HMENU stylePopup, const FontCatalogEntry* entry, bool checked);
// The styles of the entry's face in the Style popup (deleteFirst: the old
// items removed first); with useEntry the entry's own style is checked.
void AddFontMenuItems(const FontCatalogEntry* entry, HMENU stylePopup, bool useEntry, bool deleteFirst);
void FreeFontMenuTables();

// ---- Owner-drawn font items ------------------------------------------------------------

// Item data of an empty item.
constexpr DWORD kEmptyFontItem = 0xFFFFFFFF;
// Technology glyphs, 14 pixels square: bitmap resources of the program.
enum FontGlyphId : UINT { IDB_GLYPH_TRUETYPE = 3141, IDB_GLYPH_TYPE1 = 3142, IDB_GLYPH_OTHER = 3143 };
constexpr int kFontGlyphSide = 14;
void RegisterFontGlyphs();
// Paints a font item of a menu, list or combo box (item data: the font id); 1.
int DrawFontMenuItem(const DRAWITEMSTRUCT* item);
void MeasureFontMenuItem(MEASUREITEMSTRUCT* item, HWND window);
// WM_CHARTOITEM of a font list: the index of the next face beginning with
// the typed letter, wrapping to the top; the current item when none.
LRESULT FontListBoxProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Enumeration callbacks -------------------------------------------------------------

struct FontListContext {
  HWND dialog;
  int control;
  bool combo;
  uint32_t currentId;     // in: the face to find
  uint16_t weight;        // in: the style to find
  uint8_t italic;
  const char* styleName;  // in: FindStyleByNameCallback's name
  int found;              // out: the item index, -1 when none
  int count;
  bool foundStyle;
  FontCatalogEntry entry; // out: the record found
};
int FontStyleListCallback(FontCatalogEntry* entry, void* context);
int FontFaceListCallback(FontCatalogEntry* entry, void* context);
int FindStyleByNameCallback(FontCatalogEntry* entry, void* context);
// flags: a uint8_t of the bits below.
enum TechnologyBits : uint8_t { kHasType1 = 1, kHasSpeedo = 2, kHasTrueType = 4 };
int CountTechnologiesCallback(FontCatalogEntry* entry, void* flags);

// ---- Fonts of the drawing ------------------------------------------------------------

constexpr int kUsedFontLimit = 12;
struct UsedFontList {
  uint16_t count;
  uint8_t limit;     // 1: stop at 12 fonts
  HGLOBAL ids;       // uint32_t font ids
};
// Every font id of the runs of the drawing's text; 1, or 0 when the block
// could not be had.
int CollectUsedFontIds(UsedFontList* list);
void FreeUsedFontIds(UsedFontList* list);

// ---- Dialogs -----------------------------------------------------------------------------

BOOL SELFONTDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SELSIZEDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL TEXTATTRIBDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs one of the three dialogs by its template; IDOK, IDCANCEL or -1.
int RunTextDialog(UINT templateId, HWND owner);
// The sample character in the picture control, drawn in the current font.
void DrawFontSample(HWND picture, char sample);

// Sizes the dialogs keep to, in points; the width scale in percent.
constexpr double kSmallestPoints = 2.0, kLargestPoints = 1000.0;
constexpr int16_t kSmallestWidth = 10, kLargestWidth = 250;
// A typed size in points clamped and turned into drawing units.
int16_t SizeFromPoints(double points);
