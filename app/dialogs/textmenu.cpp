// The Text menu's popups and commands, and the font items and lists.
#include "app/dialogs/textmenu.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/bars/iconbar.h"
#include "app/res/dibimage.h"
#include "app/dialogs/swatches.h"
#include "base/dlgfields.h"
#include "base/dlghelp.h"
#include "base/globalblock.h"
#include "base/menuitems.h"
#include "base/msgbox.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/uihelp.h"
#include "base/units.h"
#include "base/status.h"
#include "model/atoms.h"
#include "model/geometry.h"
#include "model/liststore.h"
#include "text/catalog.h"
#include "text/fonts.h"
#include "text/ui/textattributes.h"
#include "text/textobject.h"
#include "app/document/docwindow.h"
#include "app/document/filedialogs.h"
#include "app/frame/menustate.h"
#include "text/ui/texttool.h"
#include "base/coord.h"
#include "base/toolevent.h"

namespace {

constexpr uint16_t kRegularWeight = 400;
// A style word holds the weight in its low 16 bits and italic in bit 16: 700 italic is 65536 + 700
// = 66236.
constexpr uint32_t kItalicStyleBit = 1u << 16;
// An entry's index serves both as its offset from kSizeCommandFirst and as its place in the size
// combo, so the menu commands and the combo follow this order.
constexpr double kSizePoints[] = {7, 8, 9, 10, 11, 12, 14, 18, 24, 36, 48, 72};
constexpr int kSizeItems = int(std::size(kSizePoints));
// Room left of a font item's name for its technology glyph.
constexpr int kGlyphRoom = 15;
// Report locations of the used-font walk.
constexpr int kLocUsedFontsWalk = 5904, kLocUsedFontsOpen = 5905;
// Help contexts of the dialogs: their menu commands.
constexpr int16_t kSelectFontHelp = 362, kSelectSizeHelp = 375, kTextAttributesHelp = 165;

// Only the first fontCount and styleCount entries are valid. Fonts are kept in order of face name
// and styles in order of weight, and an entry's index is also the position at which its menu item
// is inserted. A checked command of 0 means that no item is checked.
struct TextMenuState {
  int fontCount = 0;
  FontMenuEntry fonts[kFontMenuEntries]{};
  int styleCount = 0;
  StyleMenuEntry styles[kStyleMenuEntries]{};
  uint16_t checkedFont = 0, checkedSize = 0, checkedStyle = 0;
  // What the last FillSummary found. A group's bit in mask says that the selection has one common
  // value for it. The menu updates and the dialogs read this record, so it must be refreshed
  // before they start.
  TextAttributeRecord summary{};
};
TextMenuState g;

uint32_t CurrentStyleWord() { return CurrentFont.weight | ((CurrentFont.style & 1u) ? kItalicStyleBit : 0u); }
uint32_t StyleWordOf(uint16_t weight, bool italic) { return weight | (italic ? kItalicStyleBit : 0u); }

// A null menu stands for the frame's own menu. The result is null when there is no menu or no Text
// popup, and callers carry on without one.
HMENU TextPopup(HMENU menu) {
  HMENU bar = menu ? menu : FrameMenu();
  return bar ? FindSubMenu(kTextPopupTitle, bar) : HMENU();
}
HMENU PopupOf(UINT title, HMENU menu) {
  HMENU text = TextPopup(menu);
  return text ? FindSubMenu(title, text) : HMENU();
}

// Moves the check mark from the recorded item to the new one; command 0 only takes it away. The
// record changes even without a popup, so the tables stay right when no menu is at hand.
void Check(HMENU popup, uint16_t* checked, uint16_t command) {
  if (*checked == command) return;
  if (popup && *checked) CheckMenuItem(popup, *checked, MF_BYCOMMAND | MF_UNCHECKED);
  if (popup && command) CheckMenuItem(popup, command, MF_BYCOMMAND | MF_CHECKED);
  *checked = command;
}

// The summary of the selection's attributes, from the text tool.
void FillSummary() {
  g.summary = TextAttributeRecord{};
  TextToolRequestBlock rq{nullptr, &g.summary};
  TextToolRequest(kTextGetAttributes, &rq);
}

// A face of one technology by name, at its regular style.
bool FindFace(char technology, const char* name, FontCatalogEntry* out) {
  uint16_t count = 0;
  const CatalogRecord* records = CatalogRecords(technology, &count);
  for (uint16_t i = 0; i < count; ++i)
    if (std::strcmp(records[i].head.faceName, name) == 0) {
      // The record found fixes the face; the entry returned is its style nearest to regular
      // upright.
      FindNearestFontStyle(&records[i].head, kRegularWeight, false, out);
      return true;
    }
  return false;
}

int FontIndexOfCommand(uint16_t command) {
  for (int i = 0; i < g.fontCount; ++i)
    if (g.fonts[i].command == command) return i;
  return -1;
}

// Deletes by command, so the items' positions do not matter. The table is emptied even when there
// is no popup. The style table is left alone.
void RemoveFontItems(HMENU popup) {
  for (int i = 0; i < g.fontCount; ++i)
    if (popup) DeleteMenu(popup, g.fonts[i].command, MF_BYCOMMAND);
  g.fontCount = 0;
  g.checkedFont = 0;
}

// ---- Commands ------------------------------------------------------------------------

void FontCommand(uint16_t command) {
  // Command 0 leaves the current font as it is and only applies it, which is how the Select Font
  // dialog uses this. A command that is not in the table selects the default font. The current
  // weight and slant are carried over to the new face.
  if (command) {
    int i = FontIndexOfCommand(command);
    FontCatalogEntry face{};
    if (i >= 0)
      face = g.fonts[i].entry;
    else
      SetDefaultCatalogFont(&face);
    SelectCurrentFont(face.id, CurrentStyleWord());
  }
  ApplyTextAttributes(kTAttrFont);
}

// The size of new text; with auto-update spacing the spacings follow it.
void SetSize(int16_t size) {
  // Works on a copy, and rescales the spacings while t.size still holds the old size, since the
  // ratio needs both.
  TextDrawingSettings t = TextSettings;
  if (AutoUpdateSpacing()) RescaleSpacings(&t, t.size, size);
  t.size = size;
  SetTextSettings(t);
}

// The sixth command, kSizeCommandFirst + 5, sets 12 points. Command 0 applies the size already
// set, as after TakeSize; a command outside the list returns without applying anything.
void SizeCommand(uint16_t command) {
  if (command) {
    int i = command - kSizeCommandFirst;
    if (i < 0 || i >= kSizeItems) return;
    SetSize(SizeFromPoints(kSizePoints[i]));
  }
  ApplyTextAttributes(kTAttrSize);
}

// The style's own record is selected, as each style can have its own font id, but only the weight
// group is applied. An unknown command does nothing.
void StyleCommand(uint16_t command) {
  for (int i = 0; i < g.styleCount; ++i)
    if (g.styles[i].command == command) {
      const FontCatalogEntry& e = g.styles[i].entry;
      SelectCurrentFont(e.id, StyleWordOf(e.weight, e.style & 1));
      ApplyTextAttributes(kTAttrWeight);
      return;
    }
}

// Fonts that differ across the selection clear the check mark. A common font missing from the menu
// is added first, because AddFontMenuItem returns the command of the old or the new item alike.
void UpdateFontPopup(HMENU popup) {
  if (!(g.summary.mask & kTAttrFont)) {
    Check(popup, &g.checkedFont, 0);
    return;
  }
  FontCatalogEntry face{};
  FindFontById(g.summary.fontId, &face);
  Check(popup, &g.checkedFont, AddFontMenuItem(&face, popup, true));
}

// With one common font the popup is rebuilt from that font's styles, and an item is checked only
// if the weight is common too. With mixed fonts the items stay as they are and only the check mark
// moves.
void UpdateStylePopup(HMENU popup) {
  const TextAttributeRecord& s = g.summary;
  if (s.mask & kTAttrFont) {
    FontCatalogEntry face{}, style{};
    FindFontById(s.fontId, &face);
    FindNearestFontStyle(&face, s.weight, s.italic != 0, &style);
    AddFontMenuItems(&style, popup, (s.mask & kTAttrWeight) != 0, true);
    return;
  }
  uint16_t command = 0;
  if (s.mask & kTAttrWeight)
    for (int i = 0; i < g.styleCount; ++i)
      if (g.styles[i].entry.weight == s.weight && (g.styles[i].entry.style & 1) == (s.italic & 1))
        command = g.styles[i].command;
  Check(popup, &g.checkedStyle, command);
}

// A common size of 12 points checks its own item; one that matches no entry, such as 10.5, checks
// kSizeCommandOther. Mixed sizes leave everything unchecked.
void UpdateSizePopup(HMENU popup) {
  uint16_t command = 0;
  if (g.summary.mask & kTAttrSize) {
    command = kSizeCommandOther;
    double points = g.summary.size / kUnitsPerPoint;
    for (int i = 0; i < kSizeItems; ++i)
      if (kSizePoints[i] == points) command = uint16_t(kSizeCommandFirst + i);
  }
  Check(popup, &g.checkedSize, command);
}

// ---- Menu items -------------------------------------------------------------------------

struct StyleFill {
  HMENU popup;
  const FontCatalogEntry* entry;
  // When false, the styles are added with none of them checked.
  bool useEntry;
};

int AddStyleCallback(FontCatalogEntry* record, void* context) {
  auto* fill = static_cast<StyleFill*>(context);
  bool checked = fill->useEntry && record->weight == fill->entry->weight &&
                 (record->style & 1) == (fill->entry->style & 1);
  AddStyleMenuItem(fill->popup, record, checked);
  return 1;
}

// ---- Technology glyphs -----------------------------------------------------------------

// Each glyph is a letter on the left of its cell; the strip holds the
// glyph, its mask (black where the letter is) and the disabled shape.
constexpr const char* kGlyphRows[3][kFontGlyphSide] = {
    {"              ", " XXXXXXXXXXX  ", " XXXXXXXXXXX  ", "     XXX      ", "     XXX      ",
     "     XXX      ", "     XXX      ", "     XXX      ", "     XXX      ", "     XXX      ",
     "     XXX      ", "     XXX      ", "              ", "              "},
    {"              ", "     XXX      ", "    XX XX     ", "    XX XX     ", "   XX   XX    ",
     "   XX   XX    ", "  XX     XX   ", "  XXXXXXXXX   ", " XX       XX  ", " XX       XX  ",
     "XX         XX ", "XX         XX ", "              ", "              "},
    {"              ", " XXXXXXXX     ", " XX     XX    ", " XX     XX    ", " XX     XX    ",
     " XXXXXXXX     ", " XX     XX    ", " XX      XX   ", " XX      XX   ", " XX     XX    ",
     " XXXXXXXX     ", "              ", "              ", "              "},
};
// In the same order as kGlyphRows and the ids in RegisterFontGlyphs: TrueType, Type 1, other.
constexpr Rgb kGlyphColours[3] = {{0, 0, 160}, {160, 0, 0}, {0, 112, 0}};

// Lays three square cells side by side. Where a row has an X, the first cell gets the colour on
// black, and the second and third get black on white.
std::vector<uint8_t> BuildGlyphStrip(int which) {
  constexpr int kSide = kFontGlyphSide;
  DibImage image(3 * kSide, kSide);
  image.Fill(0, 0, 3 * kSide, kSide, Rgb{0, 0, 0});
  image.Fill(kSide, 0, kSide, kSide, Rgb{255, 255, 255});
  image.Fill(2 * kSide, 0, kSide, kSide, Rgb{255, 255, 255});
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      if (kGlyphRows[which][y][x] == 'X') {
        image.Set(x, y, kGlyphColours[which]);
        image.Set(kSide + x, y, Rgb{0, 0, 0});
        image.Set(2 * kSide + x, y, Rgb{0, 0, 0});
      }
  return image.Take();
}

UINT GlyphOf(char technology) {
  if (technology == kTrueTypeLetter) return IDB_GLYPH_TRUETYPE;
  if (technology == kType1Letter) return IDB_GLYPH_TYPE1;
  return IDB_GLYPH_OTHER;
}

// ---- Used fonts ------------------------------------------------------------------------

bool HoldsId(const uint32_t* ids, uint16_t count, uint32_t id) { return std::find(ids, ids + count, id) != ids + count; }

// Adds the run's id; false when the block could not grow.
bool AddUsedId(UsedFontList* list, uint32_t id) {
  // The ids are locked only for the length of this call, so the block can move between calls. An
  // id already held counts as success.
  GlobalLockRef lock(list->ids);
  auto* ids = lock.As<uint32_t>();
  if (!ids) return false;
  if (HoldsId(ids, list->count, id)) return true;
  DWORD room = GlobalSize(list->ids) / sizeof(uint32_t);
  if (list->count >= room) {
    // The lock is let go before the block is resized, so that it may move, and the pointer is
    // taken anew afterwards. If the resize fails, the old block is still in list->ids for the
    // caller to free.
    lock.Release();
    HGLOBAL grown = GlobalReAlloc(list->ids, (room + kUsedFontLimit) * sizeof(uint32_t), GMEM_MOVEABLE);
    if (!grown) return false;
    list->ids = grown;
    if (!lock.Lock(list->ids)) return false;
    ids = lock.As<uint32_t>();
  }
  ids[list->count++] = id;
  return true;
}

// With limit 0 the list is never full and AddUsedId enlarges the block as needed.
bool Full(const UsedFontList* list) { return list->limit && list->count >= kUsedFontLimit; }

// Steps through the atoms after the object's header, counting in words, and looks for text runs
// inside the text lines. Returns false only when an id could not be stored.
bool CollectFromObject(UsedFontList* list, const uint16_t* object) {
  uint16_t length = AtomLength(object);
  for (uint32_t at = kInstHeaderWords; at + 2 <= length;) {
    const uint16_t* line = object + at;
    uint16_t n = AtomLength(line);
    // A length under 2 would keep the walk from moving on properly, and one that passes the
    // object's end would lead outside it. Either ends the walk, and the ids found so far are kept.
    if (n < 2 || at + n > length) break;
    if (AtomTypeByte(line) == AT_TEXT_LINE)
      for (uint16_t* a = NextChild(const_cast<uint16_t*>(line), nullptr); a && !Full(list);
           a = NextChild(const_cast<uint16_t*>(line), a))
        if (IsTextRun(a) && !AddUsedId(list, AtomLong(a, kRunFontId))) return false;
    at += n;
  }
  return true;
}

// ---- Dialog helpers -------------------------------------------------------------------------

char g_sample = 'A';

// Points with one decimal, in the locale's decimal character.
void FormatPoints(double points, char* out, size_t size) {
  // The width of 4 pads small sizes on the left: 7 gives a blank and then 7.0, while 10.5 fills
  // the width.
  std::snprintf(out, size, "%4.1f", points);
  for (char* p = out; *p; ++p)
    if (*p == '.') *p = DecimalSeparator;
}
void SetFieldPoints(HWND dialog, int control, double points) {
  char text[32];
  FormatPoints(points, text, sizeof text);
  SetDlgItemText(dialog, control, text);
}
double ClampPoints(double points) { return std::clamp(points, kSmallestPoints, kLargestPoints); }

void RedrawSample(HWND dialog) { InvalidateRect(GetDlgItem(dialog, IDC_TEXT_SAMPLE_PICTURE), nullptr, TRUE); }

// An empty field keeps the last character, so the sample always has something to show. The
// character is shared by the Select Font and Text Attributes dialogs and outlives both.
void TakeSampleCharacter(HWND dialog) {
  char text[8] = {};
  GetDlgItemText(dialog, IDC_TEXT_SAMPLE, text, sizeof text);
  if (text[0]) g_sample = text[0];
  RedrawSample(dialog);
}

void SetSampleField(HWND dialog) {
  char text[2] = {g_sample, 0};
  SetDlgItemText(dialog, IDC_TEXT_SAMPLE, text);
}

// The items carry catalog ids, not strings, so the faces are looked up and compared by name. The
// result is brought to -1, 0 or 1, the answers WM_COMPAREITEM expects.
int CompareFaces(const COMPAREITEMSTRUCT* item) {
  FontCatalogEntry a{}, b{};
  FindFontById(item->itemData1, &a);
  FindFontById(item->itemData2, &b);
  int c = std::strcmp(a.faceName, b.faceName);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void MeasureListItem(MEASUREITEMSTRUCT* item, HWND dialog) {
  HDC dc = GetDC(dialog);
  TEXTMETRIC tm{};
  if (dc) {
    GetTextMetrics(dc, &tm);
    ReleaseDC(dialog, dc);
  }
  // High enough for the text or the technology glyph, whichever is taller, plus 2 pixels. Without
  // a DC the text height stays 0 and the glyph decides.
  item->itemHeight = UINT(std::max<int>(tm.tmHeight, kFontGlyphSide) + 2);
}

// The list's or combo's item whose data is the id; -1 when none.
int ItemOfId(HWND dialog, int control, bool combo, uint32_t id) {
  HWND list = GetDlgItem(dialog, control);
  int count = int(SendMessage(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (DWORD(SendMessage(list, combo ? CB_GETITEMDATA : LB_GETITEMDATA, WPARAM(i), 0)) == id) return i;
  return -1;
}

// Passing kNoFontId as current is how the caller leaves a mixed selection without a chosen face.
void FillFaces(HWND dialog, bool combo, uint32_t current) {
  FontListContext ctx{};
  ctx.dialog = dialog;
  ctx.control = IDC_TEXT_FACE;
  ctx.combo = combo;
  ctx.currentId = current;
  ctx.found = -1;
  EnumCatalogFaces(FontFaceListCallback, &ctx);
  // Searched for only when the list is complete: an index noted while adding would be out of date
  // once a later face was sorted in ahead of it.
  int at = ItemOfId(dialog, IDC_TEXT_FACE, combo, current);
  if (at >= 0) SendMessage(GetDlgItem(dialog, IDC_TEXT_FACE), combo ? CB_SETCURSEL : LB_SETCURSEL, WPARAM(at), 0);
}

// Reads the summary, so FillSummary must have run first.
void EnableApply(HWND dialog) {
  EnableWindow(GetDlgItem(dialog, IDC_TEXT_APPLY), !(g.summary.mask & kTAttrNothingSelected));
}

// ---- Select Font -----------------------------------------------------------------------------

struct SelectFontState {
  FontCatalogEntry saved{};
  // The weight and slant at opening. Every face tried in the dialog is selected with them, so
  // browsing through faces does not lose the style.
  uint32_t savedStyle = 0;
};
SelectFontState g_font;

// Returns kNoFontId when nothing is selected, since LB_GETCURSEL then answers a negative number.
uint32_t ChosenFaceId(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_TEXT_FACE);
  LRESULT at = SendMessage(list, LB_GETCURSEL, 0, 0);
  return at < 0 ? kNoFontId : DWORD(SendMessage(list, LB_GETITEMDATA, WPARAM(at), 0));
}

BOOL InitSelectFont(HWND dialog) {
  CenterDialog(dialog);
  SetSampleField(dialog);
  // Saved before the selection's font replaces the current one, so that Cancel returns to the font
  // from before the dialog.
  g_font.saved = CurrentFont;
  g_font.savedStyle = CurrentStyleWord();
  FillSummary();
  if (g.summary.mask & kTAttrFont) SelectCurrentFont(g.summary.fontId, g_font.savedStyle);
  FillFaces(dialog, false, CurrentFont.id);
  EnableApply(dialog);
  return TRUE;
}

void ChooseFont(HWND dialog, bool apply) {
  uint32_t id = ChosenFaceId(dialog);
  if (id == kNoFontId) return;
  // OK on the font that the whole selection already has changes nothing. Mixed fonts, another
  // face, or the Apply button go ahead.
  if (!(g.summary.mask & kTAttrFont) || id != g.summary.fontId || apply) {
    SelectCurrentFont(id, g_font.savedStyle);
    AddFontMenuItem(&CurrentFont, PopupOf(kFontPopupTitle, nullptr), true);
    // Command 0 applies the font just made current without choosing one from the menu table.
    TextMenuCommand(kTextMenuFont, 0, nullptr);
  }
}

// ---- Select Size -----------------------------------------------------------------------------

struct SelectSizeState {
  // The size of new text when the dialog opened; Cancel goes back to it.
  int16_t kept = 0;
};
SelectSizeState g_size;

// Parses the text without a check or a message. It suits fields that are still being edited;
// values to be applied go through GetDlgFieldReal.
double FieldPoints(HWND dialog, int control) {
  char text[32] = {};
  GetDlgItemText(dialog, control, text, sizeof text);
  return ParseLocaleNumber(text);
}

// Steps by whole points from the whole part of the value: 12.5 becomes 13 going up and 11 going
// down. At either limit a whole value stays put and the field is not rewritten.
void SpinSize(HWND dialog, WPARAM code) {
  if (code != SB_LINEUP && code != SB_LINEDOWN) return;
  double value = FieldPoints(dialog, IDC_TEXT_SIZE_EDIT);
  int whole = int(value);
  int next = std::clamp(whole + (code == SB_LINEUP ? 1 : -1), int(kSmallestPoints), int(kLargestPoints));
  if (next != whole || value != whole) SetFieldPoints(dialog, IDC_TEXT_SIZE_EDIT, next);
}

BOOL InitSelectSize(HWND dialog) {
  CenterDialog(dialog);
  FillSummary();
  EnableApply(dialog);
  g_size.kept = TextSettings.size;
  // Mixed sizes leave the field empty.
  if (g.summary.mask & kTAttrSize) SetFieldPoints(dialog, IDC_TEXT_SIZE_EDIT, g.summary.size / kUnitsPerPoint);
  SendDlgItemMessage(dialog, IDC_TEXT_SIZE_EDIT, EM_LIMITTEXT, 6, 0);
  return TRUE;
}

// false when the field holds no number (refused: the dialog stays).
bool TakeSize(HWND dialog) {
  char text[32] = {};
  GetDlgItemText(dialog, IDC_TEXT_SIZE_EDIT, text, sizeof text);
  double points = 0;
  // A nonzero answer means that the field was refused. Nothing has been set by then.
  if (GetDlgFieldReal(&points, text, dialog, IDC_TEXT_SIZE_EDIT) != 0) return false;
  SetSize(SizeFromPoints(points));
  TextMenuCommand(kTextMenuSize, 0, nullptr);
  return true;
}

// ---- Text Attributes ------------------------------------------------------------------------

struct AttributesState {
  TextDrawingSettings saved{};
  FontCatalogEntry savedFont{};
  // Set by Apply. Until then the dialog has changed no setting, and Cancel has nothing to put
  // back.
  bool applied = false;
  double shownSize = 0;  // the size the spacing fields were shown for
};
AttributesState g_attr;

constexpr int kWidthItems[] = {70, 80, 85, 95, 100, 110, 120, 125, 150};
constexpr int kAlignments = 4, kCapitalizations = 3;
constexpr uint8_t kJustifyIndex = 3;

uint32_t ChosenComboFace(HWND dialog) {
  HWND combo = GetDlgItem(dialog, IDC_TEXT_FACE);
  LRESULT at = SendMessage(combo, CB_GETCURSEL, 0, 0);
  return at < 0 ? kNoFontId : DWORD(SendMessage(combo, CB_GETITEMDATA, WPARAM(at), 0));
}

// What the face and style combos name: none, a face (each run then takes
// its nearest style), or a face and one of its styles.
enum ChosenFont { kNoFaceChosen, kFaceChosen, kStyleChosen };

// The style the style combo names, among the records of the chosen face.
ChosenFont ChosenStyle(HWND dialog, FontCatalogEntry* out) {
  uint32_t id = ChosenComboFace(dialog);
  if (id == kNoFontId) return kNoFaceChosen;
  FontCatalogEntry face{};
  FindFontById(id, &face);
  HWND combo = GetDlgItem(dialog, IDC_TEXT_STYLE);
  LRESULT at = SendMessage(combo, CB_GETCURSEL, 0, 0);
  if (at < 0) {
    // No style is chosen, so the one nearest to the summary's weight and slant stands in; a weight
    // of 0 there counts as regular.
    FindNearestFontStyle(&face, g.summary.weight ? g.summary.weight : kRegularWeight, g.summary.italic != 0, out);
    return kFaceChosen;
  }
  char name[sizeof face.styleName] = {};
  SendMessage(combo, CB_GETLBTEXT, WPARAM(at), reinterpret_cast<LPARAM>(name));
  FontListContext ctx{};
  ctx.styleName = name;
  // The combo holds only names, so the style's record is found again by enumerating the face's
  // styles. If the name is not among them, the face's own record is used.
  EnumFaceStyles(&face, FindStyleByNameCallback, &ctx);
  *out = ctx.foundStyle ? ctx.entry : face;
  return kStyleChosen;
}

// Rebuilds the style combo for the face chosen in the face combo, which must therefore be set
// first; without a face it stays empty. The weight and slant only mark which entry to select, and
// select says whether to do so.
void FillStyles(HWND dialog, uint16_t weight, bool italic, bool select) {
  SendDlgItemMessage(dialog, IDC_TEXT_STYLE, CB_RESETCONTENT, 0, 0);
  uint32_t id = ChosenComboFace(dialog);
  if (id == kNoFontId) return;
  FontCatalogEntry face{};
  FindFontById(id, &face);
  FontListContext ctx{};
  ctx.dialog = dialog;
  ctx.control = IDC_TEXT_STYLE;
  ctx.combo = true;
  ctx.weight = weight;
  ctx.italic = italic ? 1 : 0;
  ctx.found = -1;
  EnumFaceStyles(&face, FontStyleListCallback, &ctx);
  if (select && ctx.found >= 0) SendDlgItemMessage(dialog, IDC_TEXT_STYLE, CB_SETCURSEL, WPARAM(ctx.found), 0);
}

void AddComboTexts(HWND dialog, int control, UINT firstString, int count) {
  for (int i = 0; i < count; ++i)
    SendDlgItemMessage(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadStringStatic(firstString + i)));
}

void AddComboNumbers(HWND dialog, int control, const double* values, int count) {
  for (int i = 0; i < count; ++i) {
    char text[16];
    // Prints whole sizes without decimals, so 12 is listed as 12 and not as 12.0.
    std::snprintf(text, sizeof text, "%g", values[i]);
    SendDlgItemMessage(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
}

// Justifying the last line can be chosen only while the alignment at kJustifyIndex is selected, so
// this runs at the start and after each change of alignment.
void EnableJustifyLast(HWND dialog) {
  LRESULT at = SendDlgItemMessage(dialog, IDC_TEXT_ALIGNMENT, CB_GETCURSEL, 0, 0);
  EnableWindow(GetDlgItem(dialog, IDC_TEXT_JUSTIFY_LAST), at == kJustifyIndex);
}

// One row per spacing field, used alike to fill the fields, to rescale them and to read them back.
// The group is the mask bit and word the index of the value in the settings.
struct SpacingField {
  int control;
  uint16_t group;
  int word;  // in TextDrawingSettings::words
};
constexpr SpacingField kSpacingFields[] = {
    {IDC_TEXT_LINE_SPACING, kTAttrLineSpacing, kTextLineSpacingWord},
    {IDC_TEXT_LETTER_SPACING, kTAttrLetterSpacing, kTextLetterSpacingWord},
    {IDC_TEXT_WORD_SPACING, kTAttrWordSpacing, kTextWordSpacingWord},
    {IDC_TEXT_BASELINE_SHIFT, kTAttrBaselineShift, kTextBaselineShiftWord},
};
int16_t SummarySpacing(int word) {
  const TextAttributeRecord& s = g.summary;
  switch (word) {
    case kTextLetterSpacingWord: return s.letterSpacing;
    case kTextWordSpacingWord: return s.wordSpacing;
    case kTextLineSpacingWord: return s.lineSpacing;
    // Baseline shift is reached by default, so a further row in kSpacingFields would need a case
    // of its own here.
    default: return s.baselineShift;
  }
}

// Expects g.summary to be fresh; RunTextDialog fills it before the dialog is created. Only groups
// with a common value are shown, and the other fields stay empty or unselected.
BOOL InitTextAttributes(HWND dialog) {
  const TextAttributeRecord& s = g.summary;
  g_attr = AttributesState{};
  g_attr.saved = TextSettings;
  g_attr.savedFont = CurrentFont;
  FillFaces(dialog, true, (s.mask & kTAttrFont) ? s.fontId : kNoFontId);
  // Must follow FillFaces, because FillStyles asks the face combo which face is chosen.
  FillStyles(dialog, s.weight, s.italic != 0, (s.mask & kTAttrWeight) != 0);
  AddComboNumbers(dialog, IDC_TEXT_SIZE, kSizePoints, kSizeItems);
  if (s.mask & kTAttrSize) {
    // With mixed sizes shownSize stays 0, and the spacings are not rescaled until a first size has
    // been entered.
    g_attr.shownSize = s.size / kUnitsPerPoint;
    SetFieldPoints(dialog, IDC_TEXT_SIZE, g_attr.shownSize);
  }
  AddComboTexts(dialog, IDC_TEXT_CAPITALIZATION, IDS_CAPITALIZATION_FIRST, kCapitalizations);
  if (s.mask & kTAttrCapitalization)
    SendDlgItemMessage(dialog, IDC_TEXT_CAPITALIZATION, CB_SETCURSEL, WPARAM(s.capitalization / 2), 0);
  for (int w : kWidthItems) {
    char text[8];
    std::snprintf(text, sizeof text, "%d", w);
    SendDlgItemMessage(dialog, IDC_TEXT_WIDTH, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  if (s.mask & kTAttrWidthScale) SetDlgItemInt(dialog, IDC_TEXT_WIDTH, UINT(s.widthPercent), FALSE);
  AddComboTexts(dialog, IDC_TEXT_ALIGNMENT, IDS_ALIGNMENT_FIRST, kAlignments);
  if (s.mask & kTAttrAlignment) SendDlgItemMessage(dialog, IDC_TEXT_ALIGNMENT, CB_SETCURSEL, WPARAM(s.alignment), 0);
  if (s.mask & kTAttrJustifyLast) CheckDlgButton(dialog, IDC_TEXT_JUSTIFY_LAST, s.justifyLast ? 1 : 0);
  EnableJustifyLast(dialog);
  for (const SpacingField& f : kSpacingFields)
    if (s.mask & f.group) SetFieldPoints(dialog, f.control, SummarySpacing(f.word) / kUnitsPerPoint);
  CheckDlgButton(dialog, IDC_TEXT_AUTO_SPACING, AutoUpdateSpacing() ? 1 : 0);
  SetSampleField(dialog);
  CenterDialog(dialog);
  EnableApply(dialog);
  return TRUE;
}

// With auto-update spacing, a new size rescales the spacings shown.
void SizeFieldChanged(HWND dialog, bool fromList) {
  double size = 0;
  if (fromList) {
    // While CBN_SELCHANGE is handled, the edit part still holds the old text, so a size picked
    // from the list is taken by index.
    LRESULT at = SendDlgItemMessage(dialog, IDC_TEXT_SIZE, CB_GETCURSEL, 0, 0);
    if (at < 0 || at >= kSizeItems) return;
    size = kSizePoints[at];
  } else {
    size = FieldPoints(dialog, IDC_TEXT_SIZE);
  }
  if (size <= 0) return;
  // Going from 12 to 24 points, a spacing of 14.4 becomes 28.8. Empty fields, which stand for
  // mixed values, stay empty.
  if (IsDlgButtonChecked(dialog, IDC_TEXT_AUTO_SPACING) && g_attr.shownSize > 0)
    for (const SpacingField& f : kSpacingFields) {
      char text[32] = {};
      GetDlgItemText(dialog, f.control, text, sizeof text);
      if (text[0]) SetFieldPoints(dialog, f.control, ParseLocaleNumber(text) * size / g_attr.shownSize);
    }
  // Recorded even when nothing was rescaled, so that the next change is measured from the size now
  // in the field.
  g_attr.shownSize = size;
}

// A field that stays empty over a mixed value, or shows the common value,
// changes nothing: its group leaves the mask.
enum FieldResult { kFieldTaken, kFieldUnchanged, kFieldRefused };

FieldResult ReadPoints(HWND dialog, int control, bool common, int16_t commonValue, int16_t* out, bool size) {
  char text[32] = {};
  GetDlgItemText(dialog, control, text, sizeof text);
  if (!text[0] && !common) return kFieldUnchanged;
  double points = 0;
  // Reached with an empty text only when there was a common value, that is, when the user has
  // cleared the field; GetDlgFieldReal then decides about it.
  if (GetDlgFieldReal(&points, text, dialog, control) != 0) return kFieldRefused;
  // Spacings are held within the range of 16 bits before the conversion, and sizes are held within
  // the permitted points by SizeFromPoints.
  int16_t units = size ? SizeFromPoints(points) : int16_t(std::clamp(points * kUnitsPerPoint, -32767.0, 32767.0));
  // Compared after conversion to units, so different spellings of one number count as unchanged.
  if (common && units == commonValue) return kFieldUnchanged;
  *out = units;
  return kFieldTaken;
}

FieldResult ReadWidth(HWND dialog, int16_t* out) {
  char text[32] = {};
  GetDlgItemText(dialog, IDC_TEXT_WIDTH, text, sizeof text);
  bool common = g.summary.mask & kTAttrWidthScale;
  if (!text[0] && !common) return kFieldUnchanged;
  int16_t width = 0;
  if (GetDlgFieldInt(&width, text, 0, dialog, IDC_TEXT_WIDTH) != 0) return kFieldRefused;
  // Clamped before the comparison, so an entry beyond a limit counts as unchanged when the text
  // already has the limiting width.
  width = std::clamp(width, kSmallestWidth, kLargestWidth);
  if (common && width == g.summary.widthPercent) return kFieldUnchanged;
  *out = width;
  return kFieldTaken;
}

// A choice of a drop list: -1 when none is chosen.
FieldResult ReadChoice(HWND dialog, int control, bool common, int commonIndex, uint8_t* out) {
  LRESULT at = SendDlgItemMessage(dialog, control, CB_GETCURSEL, 0, 0);
  // No choice means the values are mixed and were left alone; the common value chosen again is no
  // change either.
  if (at < 0 || (common && at == commonIndex)) return kFieldUnchanged;
  *out = uint8_t(at);
  return kFieldTaken;
}

// Reads every field into the current attributes and applies the changed
// groups; false when a field was refused.
bool TakeTextAttributes(HWND dialog) {
  const TextAttributeRecord& s = g.summary;
  // All fields are read into a copy. A refused field returns before SetTextSettings, so the
  // current settings are not left half changed.
  TextDrawingSettings t = TextSettings;
  uint16_t mask = 0;
  // Adds the group of a changed field to the mask and answers false only for a refused one.
  // Unchanged fields pass without a mark.
  auto take = [&](FieldResult r, uint16_t group) {
    if (r == kFieldTaken) mask |= group;
    return r != kFieldRefused;
  };
  if (!take(ReadPoints(dialog, IDC_TEXT_SIZE, s.mask & kTAttrSize, s.size, &t.size, true), kTAttrSize)) return false;
  if (!take(ReadWidth(dialog, &t.widthPercent), kTAttrWidthScale)) return false;
  for (const SpacingField& f : kSpacingFields)
    if (!take(ReadPoints(dialog, f.control, s.mask & f.group, SummarySpacing(f.word), &t.words[f.word], false),
              f.group))
      return false;
  // The result is not tested, because ReadChoice never refuses.
  take(ReadChoice(dialog, IDC_TEXT_CAPITALIZATION, s.mask & kTAttrCapitalization, s.capitalization / 2,
                  &t.byteSetting),
       kTAttrCapitalization);
  take(ReadChoice(dialog, IDC_TEXT_ALIGNMENT, s.mask & kTAttrAlignment, s.alignment, &t.byte1), kTAttrAlignment);
  // Over mixed values only a checked box changes the paragraphs.
  uint8_t justify = IsDlgButtonChecked(dialog, IDC_TEXT_JUSTIFY_LAST) ? 1 : 0;
  if ((s.mask & kTAttrJustifyLast) ? justify != (s.justifyLast ? 1 : 0) : justify != 0) {
    t.byte2 = justify;
    mask |= kTAttrJustifyLast;
  }
  t.byte3 = IsDlgButtonChecked(dialog, IDC_TEXT_AUTO_SPACING) ? 1 : 0;
  FontCatalogEntry style{};
  ChosenFont chosen = ChosenStyle(dialog, &style);
  // The font counts as changed when the chosen record's id differs, which also holds for another
  // style of the same face if it has its own id.
  if (chosen != kNoFaceChosen && (!(s.mask & kTAttrFont) || style.id != s.fontId)) mask |= kTAttrFont;
  // Only a style that was actually chosen marks the weight group. With just a face chosen, the
  // weight stays out of the mask and each run keeps its own.
  if (chosen == kStyleChosen &&
      (!(s.mask & kTAttrWeight) || style.weight != s.weight || (style.style & 1) != (s.italic & 1)))
    mask |= kTAttrWeight;
  // The settings and then the font are made current before ApplyTextAttributes, which is told only
  // the groups and not the values.
  SetTextSettings(t);
  if (mask & (kTAttrFont | kTAttrWeight)) {
    // Weight and slant come from the chosen record, not from the font that was current before.
    SelectCurrentFont(style.id, StyleWordOf(style.weight, style.style & 1));
    AddFontMenuItem(&CurrentFont, PopupOf(kFontPopupTitle, nullptr), true);
  }
  ApplyTextAttributes(mask);
  return true;
}

// ---- Sample drawing -----------------------------------------------------------------------------

constexpr double kSampleHeightShare = 0.7;
constexpr int kBezierSteps = 3;  // level: 9 points per curve

// The glyph's subpaths as polygons with the origin at (x0, baseline), y up.
void FillGlyph(HDC dc, const uint16_t* glyph, int x0, int baseline) {
  // All the outlines' points go into one array, and counts holds how many belong to each polygon,
  // as PolyPolygon wants them.
  std::vector<POINT> points;
  std::vector<int> counts;
  CoordPoint last{};
  // Glyph coordinates have y pointing up and the screen has it pointing down, hence the
  // subtraction from the baseline.
  auto add = [&](int x, int y) { points.push_back(POINT{x0 + x, baseline - y}); };
  // The atom's own length is held to the size of the buffer that DrawSampleOutline provides.
  int length = std::min<int>(AtomLength(glyph), kMaxAtomWords);
  for (const uint16_t* a : AtomsBetween(glyph + kGlyphHeaderWords, glyph + length)) {
    const int n = AtomLength(a);
    uint8_t type = AtomTypeByte(a);
    // Each start or move opens a new polygon. Lines and curves that come before the first one are
    // skipped, since there is no count to add them to.
    if ((type == AT_START_POINT || type == AT_MOVE_TO) && n >= kPointWords) {
      counts.push_back(0);
      last = CoordPoint{AtomShort(a, kPointX), AtomShort(a, kPointY)};
      add(last.x, last.y);
      ++counts.back();
    } else if (type == AT_LINE_TO && n >= kPointWords && !counts.empty()) {
      last = CoordPoint{AtomShort(a, kPointX), AtomShort(a, kPointY)};
      add(last.x, last.y);
      ++counts.back();
    } else if (type == AT_CURVE_TO && n >= kCurveWords && !counts.empty()) {
      CoordPoint c1{AtomShort(a, kCurveC1X), AtomShort(a, kCurveC1X + 1)};
      CoordPoint c2{AtomShort(a, kCurveC2X), AtomShort(a, kCurveC2X + 1)};
      CoordPoint end{AtomShort(a, kCurveEndX), AtomShort(a, kCurveEndX + 1)};
      CoordPoint flat[(1 << kBezierSteps) + 1];
      FlattenBezier(last, c1, c2, end, kBezierSteps, flat);
      // Starts at 1 because flat[0] is the point where the curve begins, which is already in the
      // polygon. Each curve therefore adds 8 points.
      for (int i = 1; i <= (1 << kBezierSteps); ++i) {
        add(flat[i].x, flat[i].y);
        ++counts.back();
      }
      last = end;
    }
  }
  if (counts.empty()) return;
  // With the alternate rule an outline inside another one is left open, such as the counter of an
  // A.
  SetPolyFillMode(dc, ALTERNATE);
  PolyPolygon(dc, points.data(), counts.data(), int(counts.size()));
}

void DrawSampleOutline(HDC dc, const RECT& r, int baseline, char sample, const FontCatalogEntry& font) {
  int width = r.right - r.left, height = r.bottom - r.top;
  // Holds the largest atom possible. The engine writes through rq.destination, so the buffer has
  // to outlive the request.
  std::vector<uint16_t> glyph(kMaxAtomWords, 0);
  FontRequest rq{};
  rq.font = font;
  // In a box 100 pixels high the glyph is asked for at 70.
  rq.word1 = int16_t(kSampleHeightShare * height);
  rq.word3 = rq.word1;
  rq.character = uint8_t(sample);
  rq.destination = glyph.data();
  HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT));
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
  HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
  if (FontEngine(FE_GLYPH_OUTLINE, &rq) == 0 && AtomLength(glyph.data()) >= kGlyphHeaderWords) {
    FillGlyph(dc, glyph.data(), r.left + width / 3, baseline);
  } else {
    // Without an outline a grey box stands in for the character, from the middle of the box down
    // to the baseline.
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    Rectangle(dc, r.left + width / 3, r.top + height / 2, r.left + 2 * width / 3, baseline);
  }
  // The old brush and pen go back first, as objects still selected in a DC must not be deleted.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

void DrawFontSampleIn(HWND picture, char sample, const FontCatalogEntry& font) {
  // Draws straight into the control's window, erasing its inside first, so it can be called
  // whenever the sample changes.
  HDC dc = GetDC(picture);
  if (!dc) return;
  RECT inside{};
  GetClientRect(picture, &inside);
  DrawSwatchFrame(dc, &inside);
  HBRUSH back = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  FillRect(dc, &inside, back);
  DeleteObject(back);
  // The sample stands in the box one pixel outside the cleared area.
  RECT r = inside;
  InflateRect(&r, 1, 1);
  int height = r.bottom - r.top;
  // The baseline lies two thirds of the way down: at 40 in a box 60 pixels high.
  int baseline = r.top + 2 * height / 3;
  FontRequest rq{};
  rq.font = font;
  rq.word2 = int16_t(kSampleHeightShare * height);
  // A GDI font is tried first. If the engine gives none, the character is drawn from its outline
  // instead.
  if (FontEngine(FE_MAKE_GDI_FONT, &rq) == 0 && rq.gdiFont) {
    HGDIOBJ old = SelectObject(dc, rq.gdiFont);
    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    char text[2] = {sample, 0};
    TextOut(dc, (r.left + r.right) / 2, baseline, text, 1);
    SelectObject(dc, old);
    // The font was made for this one sample, so it is deleted here, once it is no longer selected.
    DeleteObject(rq.gdiFont);
  } else {
    DrawSampleOutline(dc, inside, baseline, sample, font);
  }
  ReleaseDC(picture, dc);
}

// The font the Text Attributes sample shows: the chosen face and style.
FontCatalogEntry AttributesSampleFont(HWND dialog) {
  // Starts from the current font because ChosenStyle leaves its output untouched when no face is
  // chosen.
  FontCatalogEntry style = CurrentFont;
  ChosenStyle(dialog, &style);
  return style;
}

// The font list's sorting, item height and first-letter search; the
// dialog procedure returns *result (these messages take the procedure's
// own answer).
bool FontListMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* result) {
  switch (message) {
    case WM_COMPAREITEM:
      *result = CompareFaces(reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam));
      return true;
    case WM_MEASUREITEM:
      MeasureListItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam), dialog);
      *result = TRUE;
      return true;
    case WM_CHARTOITEM:
      *result = BOOL(FontListBoxProc(GetDlgItem(dialog, IDC_TEXT_FACE), message, wParam, lParam));
      return true;
  }
  return false;
}

}  // namespace

// ---- Entries: commands --------------------------------------------------------------------

TextMenuView TextMenuSnapshot() {
  TextMenuView v{};
  v.fontCount = g.fontCount;
  // The whole arrays are copied; only as many entries as the counts say are meaningful.
  std::copy(g.fonts, g.fonts + kFontMenuEntries, v.fonts);
  v.styleCount = g.styleCount;
  std::copy(g.styles, g.styles + kStyleMenuEntries, v.styles);
  v.checkedFont = g.checkedFont;
  v.checkedSize = g.checkedSize;
  v.checkedStyle = g.checkedStyle;
  return v;
}

// The points are clamped before the conversion, which keeps the product in the intended range; the
// fraction of a unit is dropped.
int16_t SizeFromPoints(double points) { return int16_t(ClampPoints(points) * kUnitsPerPoint); }

// For kTextMenuUpdatePopup the command is the popup's title id and menu is the popup itself. For
// the font and size operations command 0 means to apply what is already current; for a style, 0
// matches no item.
void TextMenuCommand(int16_t op, uint16_t command, HMENU menu) {
  switch (op) {
    case kTextMenuFinishEditing:
      if (TextBlockOpen()) TextToolRequest(kTextEndBlock, nullptr);
      break;
    case kTextMenuUpdatePopup:
      // The selection can have changed since the popup was last open, so the summary is taken
      // again each time.
      FillSummary();
      if (command == kFontPopupTitle)
        UpdateFontPopup(menu);
      else if (command == kStylePopupTitle)
        UpdateStylePopup(menu);
      else if (command == kSizePopupTitle)
        UpdateSizePopup(menu);
      break;
    case kTextMenuFont: FontCommand(command); break;
    case kTextMenuSize: SizeCommand(command); break;
    case kTextMenuStyle: StyleCommand(command); break;
    default: break;
  }
}

int RunTextAttributesForSelection() { return RunTextDialog(IDD_TEXT_ATTRIBUTES, GetActiveWindow()); }

// ---- Entries: menu upkeep --------------------------------------------------------------------

void BuildFontMenu(HMENU menu, bool settingsFont) {
  // Starts from empty tables even if no popup is found. No items are deleted from the menu here,
  // so the popup is expected to hold none of ours.
  g = TextMenuState{};
  HMENU popup = PopupOf(kFontPopupTitle, menu);
  if (!popup) return;
  uint8_t technologies = 0;
  EnumCatalogFaces(CountTechnologiesCallback, &technologies);
  struct Preferred {
    uint8_t bit;
    char letter;
    UINT first;
    int count;
  };
  // In order of preference. Only the first technology present is used: the break below ends the
  // search even if none of its faces was found.
  const Preferred kPreferred[] = {{kHasType1, kType1Letter, IDS_FACE_TYPE1_FIRST, 2},
                                  {kHasTrueType, kTrueTypeLetter, IDS_FACE_TRUETYPE_FIRST, 3},
                                  {kHasSpeedo, kSpeedoLetter, IDS_FACE_SPEEDO_FIRST, 3}};
  bool added = false;
  FontCatalogEntry first{};
  for (const Preferred& p : kPreferred) {
    if (!(technologies & p.bit)) continue;
    for (int i = 0; i < p.count; ++i) {
      FontCatalogEntry face{};
      if (!FindFace(p.letter, LoadStringStatic(p.first + UINT(i)), &face)) continue;
      // Remembers the first face found, which becomes the current font when the settings do not
      // supply one.
      if (!added) first = face;
      added = true;
      AddFontMenuItem(&face, popup, true);
    }
    break;
  }
  if (!added) SelectFirstAvailableFont();
  // A font from the settings stays current and is put into the menu unless it is already there. If
  // no preferred face was found, this branch adds the first available font just selected.
  if (!settingsFont && added)
    SelectCurrentFont(first.id, kRegularWeight);
  else
    AddFontMenuItem(&CurrentFont, popup, true);
}

void RebuildFontMenu() {
  HMENU popup = PopupOf(kFontPopupTitle, nullptr);
  // A count of 0 and the limit switched on, so the walk stops once kUsedFontLimit ids are held.
  UsedFontList list{0, 1, HGLOBAL()};
  if (!CollectUsedFontIds(&list)) return;
  // A document that uses no fonts leaves the menu as it is.
  if (list.count) {
    RemoveFontItems(popup);
    bool known = false;
    // Lives only within this block, so the ids are unlocked before FreeUsedFontIds frees them.
    GlobalLockRef lock(list.ids);
    const auto* ids = lock.As<uint32_t>();
    for (uint16_t i = 0; ids && i < list.count; ++i) {
      FontCatalogEntry face{};
      FindFontByIdOrNone(ids[i], &face);
      // Ids the catalog does not know are skipped. If that leaves none, the first available font
      // keeps the menu from being empty.
      if (face.id == kNoFontId) continue;
      known = true;
      AddFontMenuItem(&face, popup, true);
    }
    if (!known) {
      SelectFirstAvailableFont();
      AddFontMenuItem(&CurrentFont, popup, true);
    }
  }
  FreeUsedFontIds(&list);
}

// Returns the command of the font's item, whether it was there or has just been added. The tables
// are updated even with a null popup; only the menu calls are skipped then.
uint16_t AddFontMenuItem(const FontCatalogEntry* entry, HMENU popup, bool checkExisting) {
  if (checkExisting)
    for (int i = 0; i < g.fontCount; ++i)
      if (g.fonts[i].entry.id == entry->id) return g.fonts[i].command;
  uint16_t reused = 0;
  // A full table gives up its oldest entry. Ages run from 0 for the oldest to the newest, so with
  // ages 0, 1 and 2 the entry with 0 goes, the others drop to 0 and 1, and the new one gets 2.
  if (g.fontCount == kFontMenuEntries) {
    int victim = kFontMenuEntries - 1;
    for (int i = 0; i < g.fontCount; ++i)
      if (g.fonts[i].age == 0) {
        victim = i;
        break;
      }
    reused = g.fonts[victim].command;
    if (popup) DeleteMenu(popup, reused, MF_BYCOMMAND);
    // The new item takes over this command, so a record left standing would wrongly count it as
    // checked.
    if (g.checkedFont == reused) g.checkedFont = 0;
    std::copy(g.fonts + victim + 1, g.fonts + g.fontCount, g.fonts + victim);
    --g.fontCount;
    for (int i = 0; i < g.fontCount; ++i)
      if (g.fonts[i].age > 0) --g.fonts[i].age;
  }
  int at = 0;
  while (at < g.fontCount && std::strcmp(g.fonts[at].entry.faceName, entry->faceName) <= 0) ++at;
  // Makes room at the place in name order; a face whose name equals an existing one goes after it.
  std::copy_backward(g.fonts + at, g.fonts + g.fontCount, g.fonts + g.fontCount + 1);
  FontMenuEntry& e = g.fonts[at];
  e.age = uint8_t(g.fontCount);
  // While the table fills up, commands are handed out in sequence. After a removal the freed
  // command is the only one not in use, and counting on from fontCount would give one that another
  // item already has.
  e.command = reused ? reused : uint16_t(kFontCommandFirst + g.fontCount);
  e.entry = *entry;
  e.familyClass = uint8_t(GetCatalogFontFamily(entry->technology, entry));
  ++g.fontCount;
  if (popup)
    InsertMenu(popup, UINT(at), MF_BYPOSITION | MF_OWNERDRAW, e.command,
               reinterpret_cast<LPCSTR>(uintptr_t(entry->id)));
  return e.command;
}

void AddStyleMenuItem(HMENU popup, const FontCatalogEntry* entry, bool checked) {
  uint16_t reused = 0;
  // A full table drops its last entry, which has the greatest weight, and the new item inherits
  // its command.
  if (g.styleCount == kStyleMenuEntries) {
    reused = g.styles[kStyleMenuEntries - 1].command;
    if (popup) DeleteMenu(popup, reused, MF_BYCOMMAND);
    if (g.checkedStyle == reused) g.checkedStyle = 0;
    --g.styleCount;
  }
  bool italic = entry->style & 1;
  // Searched from the end, so the place found is after every style of the same or a smaller
  // weight.
  int at = g.styleCount;
  while (at > 0 && g.styles[at - 1].entry.weight > entry->weight) --at;
  // A weight has at most an upright and an italic entry, so the two places before this one are
  // enough to find a duplicate. A duplicate is not added.
  for (int k = at - 1; k >= 0 && k >= at - 2; --k)
    if (g.styles[k].entry.weight == entry->weight && ((g.styles[k].entry.style & 1) != 0) == italic) return;
  // Within a weight the upright comes first: adding 400 upright when only 400 italic is there
  // moves the place from 1 to 0.
  if (!italic && at > 0 && g.styles[at - 1].entry.weight == entry->weight && (g.styles[at - 1].entry.style & 1)) --at;
  std::copy_backward(g.styles + at, g.styles + g.styleCount, g.styles + g.styleCount + 1);
  StyleMenuEntry& e = g.styles[at];
  e.command = reused ? reused : uint16_t(kStyleCommandFirst + g.styleCount);
  e.entry = *entry;
  ++g.styleCount;
  if (popup)
    InsertMenu(popup, UINT(at), MF_BYPOSITION | MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED), e.command,
               entry->styleName);
  // The item was inserted with its check mark; this takes the mark off the item checked before and
  // records the new command.
  if (checked) Check(popup, &g.checkedStyle, e.command);
}

// Lists all styles of the entry's face. With useEntry the style that has the entry's weight and
// slant is checked; with deleteFirst the previous face's styles are removed from both the menu and
// the table.
void AddFontMenuItems(const FontCatalogEntry* entry, HMENU popup, bool useEntry, bool deleteFirst) {
  if (deleteFirst) {
    // The popup holds the styles only (at first a separator in their place).
    while (popup && GetMenuItemCount(popup) > 0) DeleteMenu(popup, 0, MF_BYPOSITION);
    g.styleCount = 0;
    g.checkedStyle = 0;
  }
  StyleFill fill{popup, entry, useEntry};
  EnumFaceStyles(entry, AddStyleCallback, &fill);
}

void FreeFontMenuTables() { g = TextMenuState{}; }

// ---- Entries: font items ------------------------------------------------------------------

void RegisterFontGlyphs() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // The resource entries point into these vectors, so they are static and keep their bytes after
  // the call returns.
  static std::vector<uint8_t> strips[3];
  ResourceEntry entries[3];
  const UINT ids[3] = {IDB_GLYPH_TRUETYPE, IDB_GLYPH_TYPE1, IDB_GLYPH_OTHER};
  for (int i = 0; i < 3; ++i) {
    // The index ties glyph rows, colour and resource id together, so the three tables must keep
    // the same order.
    strips[i] = BuildGlyphStrip(i);
    entries[i] = ResourceEntry{RT_BITMAP, MAKEINTRESOURCE(ids[i]), strips[i].data(), DWORD(strips[i].size())};
  }
  KernelRegisterResources(AppInstance, entries, std::size(entries));
}

// Where a font item's name starts: after the check mark's room (menus
// only) and the technology glyph.
int FontItemTextLeft(int checkWidth) { return 1 + checkWidth + kGlyphRoom; }

int DrawFontMenuItem(const DRAWITEMSTRUCT* item) {
  // An item without a font, or the id of -1 that an empty list sends, draws nothing but is still
  // answered as handled.
  if (item->itemData == kEmptyFontItem || item->itemID == UINT(-1)) return 1;
  const bool menu = item->CtlType == ODT_MENU;
  const bool selected = item->itemState & ODS_SELECTED;
  HDC dc = item->hDC;
  const RECT& r = item->rcItem;
  int saved = SaveDC(dc);
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  FontCatalogEntry face{};
  FindFontById(item->itemData, &face);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : menu ? COLOR_MENUTEXT : COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : menu ? COLOR_MENU : COLOR_WINDOW));
  SetBkMode(dc, OPAQUE);
  DWORD check = GetMenuCheckMarkDimensions();
  // Only menu items leave room for a check mark. If the mark is 13 wide, a menu item's name starts
  // at 1 + 13 + 15 = 29 pixels, and a list item's at 16.
  const int checkWidth = menu ? LOWORD(check) : 0;
  const int height = r.bottom - r.top;
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  // ETO_OPAQUE fills the whole item with the background colour as it writes the name, so the item
  // needs no separate erasing. The check mark and the glyph must therefore come afterwards.
  ExtTextOut(dc, r.left + FontItemTextLeft(checkWidth), r.top + (height - tm.tmHeight) / 2, ETO_OPAQUE, &r,
             face.faceName, UINT(std::strlen(face.faceName)), nullptr);
  if (menu && (item->itemState & ODS_CHECKED)) {
    if (HBITMAP mark = LoadBitmap(HINSTANCE(), MAKEINTRESOURCE(OBM_CHECK))) {
      HDC memory = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(memory, mark);
      int h = std::min<int>(HIWORD(check), height);
      // SRCAND leaves the item's background showing wherever the mark's bitmap is white.
      BitBlt(dc, r.left + 1, r.top + (height - h) / 2, LOWORD(check), h, memory, 0, 0, SRCAND);
      SelectObject(memory, old);
      DeleteDC(memory);
      DeleteObject(mark);
    }
  }
  // The glyph bitmaps must be registered before LoadBitmap asks for them; every call after the
  // first returns at once.
  RegisterFontGlyphs();
  if (HBITMAP glyph = LoadBitmap(AppInstance, MAKEINTRESOURCE(GlyphOf(face.technology)))) {
    int h = std::min(kFontGlyphSide, height);
    DrawButtonGlyph(dc, glyph, 0, r.left + 1 + checkWidth, r.top + (height - h) / 2, kFontGlyphSide + 1, h + 1,
                    IBS_UP);
    DeleteObject(glyph);
  }
  RestoreDC(dc, saved);
  return 1;
}

// The item data must be a font id. With a check mark 13 wide and a name of 80 pixels the width is
// 1 + 13 + 15 + 80 + 13 = 122. Without a DC the name counts as 0 wide.
void MeasureFontMenuItem(MEASUREITEMSTRUCT* item, HWND window) {
  FontCatalogEntry face{};
  FindFontById(item->itemData, &face);
  DWORD check = GetMenuCheckMarkDimensions();
  HDC dc = GetDC(window);
  TEXTMETRIC tm{};
  DWORD extent = 0;
  if (dc) {
    GetTextMetrics(dc, &tm);
    extent = GetTextExtent(dc, face.faceName, int(std::strlen(face.faceName)));
    ReleaseDC(window, dc);
  }
  // The name after the check mark and the glyph, and the check mark's room
  // again after it.
  item->itemWidth = UINT(FontItemTextLeft(LOWORD(check)) + LOWORD(extent) + LOWORD(check));
  item->itemHeight = UINT(std::max<int>(tm.tmHeight, HIWORD(check)));
}

// Answers WM_CHARTOITEM with the index to select, or -1 for any other message. In a list of Arial,
// Courier, Courier New and Times, typing C on Courier gives Courier New, and typing it again wraps
// round to Courier.
LRESULT FontListBoxProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_CHARTOITEM) return -1;
  char typed[2] = {char(LOWORD(wParam)), 0};
  AnsiUpperBuff(typed, 1);
  // Sign-extended, so that a position of -1, for no current item, makes the search start at item
  // 0.
  int current = int(int16_t(HIWORD(lParam)));
  int count = int(SendMessage(list, LB_GETCOUNT, 0, 0));
  auto initial = [&](int i) {
    FontCatalogEntry face{};
    FindFontById(DWORD(SendMessage(list, LB_GETITEMDATA, WPARAM(i), 0)), &face);
    char first[2] = {face.faceName[0], 0};
    AnsiUpper(first);
    return uint8_t(first[0]);
  };
  const uint8_t wanted = uint8_t(typed[0]);
  for (int i = current + 1; i < count; ++i) {
    uint8_t c = initial(i);
    if (c == wanted) return i;
    // The faces are sorted by name, so once a later initial turns up there is nothing more to find
    // below.
    if (c > wanted) break;
  }
  // Includes the current item, so a font that alone has its initial stays selected. If nothing
  // matches, the current item is returned as well.
  for (int i = 0; i <= current && i < count; ++i)
    if (initial(i) == wanted) return i;
  return current;
}

// ---- Entries: callbacks ----------------------------------------------------------------------

int FontStyleListCallback(FontCatalogEntry* entry, void* context) {
  auto* ctx = static_cast<FontListContext*>(context);
  LRESULT at = SendDlgItemMessage(ctx->dialog, ctx->control, CB_ADDSTRING, 0,
                                  reinterpret_cast<LPARAM>(entry->styleName));
  // Notes the index for the caller to select, which is why FillStyles starts found at -1.
  if (entry->weight == ctx->weight && (entry->style & 1) == (ctx->italic & 1)) ctx->found = int(at);
  ++ctx->count;
  return 1;
}

int FontFaceListCallback(FontCatalogEntry* entry, void* context) {
  auto* ctx = static_cast<FontListContext*>(context);
  // Disabled faces and records without a technology are not listed; returning 1 goes on to the
  // next record.
  if (entry->technology == kDisabledLetter || entry->technology == 0) return 1;
  // The id is passed where a string would go. The list is owner-drawn and keeps it as item data,
  // from which sorting, drawing and selection look up the face.
  LRESULT at = SendDlgItemMessage(ctx->dialog, ctx->control, ctx->combo ? CB_ADDSTRING : LB_ADDSTRING, 0,
                                  LPARAM(entry->id));
  if (entry->id == ctx->currentId) {
    ctx->found = int(at);
    ctx->entry = *entry;
  }
  ++ctx->count;
  return 1;
}

int FindStyleByNameCallback(FontCatalogEntry* entry, void* context) {
  auto* ctx = static_cast<FontListContext*>(context);
  if (ctx->styleName && std::strcmp(entry->styleName, ctx->styleName) == 0) {
    ctx->entry = *entry;
    ctx->foundStyle = true;
  }
  // Returns 1 even after a match, so foundStyle is what tells the caller whether the name was
  // there.
  return 1;
}

int CountTechnologiesCallback(FontCatalogEntry* entry, void* flags) {
  // Bits are only ever added, so the caller must start with 0.
  auto* bits = static_cast<uint8_t*>(flags);
  if (entry->technology == kType1Letter) *bits |= kHasType1;
  if (entry->technology == kSpeedoLetter) *bits |= kHasSpeedo;
  if (entry->technology == kTrueTypeLetter) *bits |= kHasTrueType;
  return 1;
}

// ---- Entries: used fonts ----------------------------------------------------------------------

int CollectUsedFontIds(UsedFontList* list) {
  // The caller sets limit beforehand; count and ids are overwritten, so an earlier list has to be
  // freed first. Returns 0 only when the first allocation fails. If the walk breaks off later, the
  // ids gathered so far are still returned with 1.
  list->count = 0;
  list->ids = GlobalAlloc(GMEM_MOVEABLE, kUsedFontLimit * sizeof(uint32_t));
  if (!list->ids) return 0;
  StoreCursor walk;
  ListRequest& rq = walk.rq;
  rq.firstList = 1;
  rq.lastList = 250;
  rq.filter = LF_SKIP_HIDDEN_LOCKED;
  uint16_t st = ListMgr(LM_FIRST, &rq);
  // Visits the store's objects one by one until the list is full, the objects run out or an id
  // cannot be stored. Only text objects are searched.
  for (; st == LS_OK && !Full(list); st = ListMgr(LM_NEXT, &rq))
    if (AtomTypeByte(rq.atom) == AT_INSTTEXT && !CollectFromObject(list, rq.atom)) break;
  if (IsStatusError(st)) ReportFileStatus(IDS_CAP_MEMORY_MANAGER, nullptr, kLocUsedFontsWalk, MB_OK, st);
  // A cursor the store could not give is reported as closing it would be.
  uint16_t closed = rq.cursor ? walk.Close() : uint16_t(LS_BAD_CURSOR);
  if (IsStatusError(closed))
    ReportFileStatus(IDS_CAP_MEMORY_MANAGER, nullptr, kLocUsedFontsOpen, MB_OK, closed);
  return 1;
}

// Clears the handle and the count, so a second call finds nothing to free. The limit is left as it
// is.
void FreeUsedFontIds(UsedFontList* list) {
  if (list->ids) GlobalFree(list->ids);
  list->ids = HGLOBAL();
  list->count = 0;
}

// ---- Entries: dialogs ----------------------------------------------------------------------------

void DrawFontSample(HWND picture, char sample) { DrawFontSampleIn(picture, sample, CurrentFont); }

BOOL SELFONTDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  BOOL answer = FALSE;
  // Comes first because these messages must return their own result, an order, an index or TRUE,
  // and not just whether they were handled.
  if (FontListMessage(dialog, message, wParam, lParam, &answer)) return answer;
  switch (message) {
    case WM_INITDIALOG: return InitSelectFont(dialog);
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlID == IDC_TEXT_SAMPLE_PICTURE)
        DrawFontSample(item->hwndItem, g_sample);
      else
        DrawFontMenuItem(item);
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case IDC_TEXT_FACE:
          if (HIWORD(lParam) == LBN_DBLCLK) {
            // A double-click acts like OK.
            ChooseFont(dialog, false);
            EndDialog(dialog, IDOK);
          } else if (HIWORD(lParam) == LBN_SELCHANGE) {
            // Moving through the list makes each face the current font straight away, because the
            // sample is drawn from CurrentFont. Cancel puts the saved font back for this reason.
            SelectCurrentFont(ChosenFaceId(dialog), g_font.savedStyle);
            RedrawSample(dialog);
          }
          return TRUE;
        case IDC_TEXT_SAMPLE:
          if (HIWORD(lParam) == EN_CHANGE) TakeSampleCharacter(dialog);
          return TRUE;
        case IDOK:
        case IDC_TEXT_APPLY:
          ChooseFont(dialog, wParam == IDC_TEXT_APPLY);
          if (wParam == IDOK) EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          SelectCurrentFont(g_font.saved.id, StyleWordOf(g_font.saved.weight, g_font.saved.style & 1));
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_DIALOG_HELP: ShowHelp(kHelpContext, kSelectFontHelp); return TRUE;
      }
      break;
    case WM_KEYDOWN:
      if (wParam == VK_F1) {
        ShowHelp(kHelpContext, kSelectFontHelp);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

BOOL SELSIZEDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: return InitSelectSize(dialog);
    case WM_VSCROLL:
    case WM_HSCROLL: SpinSize(dialog, wParam); return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
        case IDC_TEXT_APPLY:
          // A refused entry keeps the dialog open, even on OK.
          if (TakeSize(dialog) && wParam == IDOK) EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          // Goes through SetSize, so with auto-update spacing the spacings are scaled back along
          // with the size.
          if (TextSettings.size != g_size.kept) SetSize(g_size.kept);
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_DIALOG_HELP: ShowHelp(kHelpContext, kSelectSizeHelp); return TRUE;
      }
      break;
    case WM_KEYDOWN:
      if (wParam == VK_F1) {
        ShowHelp(kHelpContext, kSelectSizeHelp);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

BOOL TEXTATTRIBDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  BOOL answer = FALSE;
  if (FontListMessage(dialog, message, wParam, lParam, &answer)) return answer;
  switch (message) {
    case WM_INITDIALOG: return InitTextAttributes(dialog);
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlID == IDC_TEXT_SAMPLE_PICTURE)
        DrawFontSampleIn(item->hwndItem, g_sample, AttributesSampleFont(dialog));
      else
        DrawFontMenuItem(item);
      return TRUE;
    }
    case WM_COMMAND: {
      const UINT code = HIWORD(lParam);
      switch (wParam) {
        case IDC_TEXT_FACE:
          if (code == CBN_SELCHANGE) {
            // The style combo still holds the previous face's styles at this point, so the style's
            // name is looked up in the new face before the combo is refilled.
            FontCatalogEntry style = AttributesSampleFont(dialog);
            FillStyles(dialog, style.weight, style.style & 1, true);
            // If the new face has no style of that weight and slant, its first style is chosen.
            if (SendDlgItemMessage(dialog, IDC_TEXT_STYLE, CB_GETCURSEL, 0, 0) < 0)
              SendDlgItemMessage(dialog, IDC_TEXT_STYLE, CB_SETCURSEL, 0, 0);
            RedrawSample(dialog);
          }
          return TRUE;
        case IDC_TEXT_STYLE:
          if (code == CBN_SELCHANGE) RedrawSample(dialog);
          return TRUE;
        case IDC_TEXT_ALIGNMENT:
          if (code == CBN_SELCHANGE) EnableJustifyLast(dialog);
          return TRUE;
        case IDC_TEXT_SIZE:
          // The notification says where the new size is: in the list's selection or in the edit
          // text.
          if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) SizeFieldChanged(dialog, code == CBN_SELCHANGE);
          return TRUE;
        case IDC_TEXT_SAMPLE:
          if (code == EN_CHANGE) TakeSampleCharacter(dialog);
          return TRUE;
        case IDOK:
        case IDC_TEXT_APPLY:
          // A refused field leaves the dialog open with nothing applied.
          if (!TakeTextAttributes(dialog)) return TRUE;
          if (wParam == IDOK) {
            EndDialog(dialog, IDOK);
          } else {
            g_attr.applied = true;
            // Later comparisons must be made against the values just applied; with the old
            // summary, going back to an earlier value would count as no change.
            FillSummary();
          }
          return TRUE;
        case IDCANCEL:
          if (g_attr.applied) {
            SetTextSettings(g_attr.saved);
            SelectCurrentFont(g_attr.savedFont.id, StyleWordOf(g_attr.savedFont.weight, g_attr.savedFont.style & 1));
          }
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_DIALOG_HELP: ShowHelp(kHelpContext, kTextAttributesHelp); return TRUE;
      }
      break;
    }
    case WM_KEYDOWN:
      if (wParam == VK_F1) {
        ShowHelp(kHelpContext, kTextAttributesHelp);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// Returns the dialog's result, or -1 for a template it does not know. The dialog resources are
// registered first, since DialogBox loads the template from them.
int RunTextDialog(UINT templateId, HWND owner) {
  RegisterProgramDialogs();
  DLGPROC proc = nullptr;
  switch (templateId) {
    case IDD_SELECT_FONT: proc = SELFONTDLG; break;
    case IDD_SELECT_SIZE: proc = SELSIZEDLG; break;
    case IDD_TEXT_ATTRIBUTES:
      // Text that is still being edited is finished before the summary is read. The summary has to
      // be complete before DialogBox starts, because InitTextAttributes reads it without filling
      // it; the other two dialogs fill their own.
      TextMenuCommand(kTextMenuFinishEditing, 0, nullptr);
      FillSummary();
      proc = TEXTATTRIBDLG;
      break;
    default: return -1;
  }
  return DialogBox(AppInstance, MAKEINTRESOURCE(templateId), owner, proc);
}
