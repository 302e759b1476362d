// The Named Colors dialog. One dialog runs at a time (it is modal), so its
// working state is one module record; the set itself lives in its list of
// the object store and outlasts the dialog, the per-set records keep the
// file name and the dialog's placement between openings.
#include "app/dialogs/namedcolorsdlg.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "app/document/filedialogs.h"
#include "app/dialogs/mixcolors.h"
#include "app/dialogs/swatches.h"
#include "base/busy.h"
#include "base/dlghelp.h"
#include "base/msgbox.h"
#include "base/msgframe.h"
#include "base/preferences.h"
#include "base/readoutcalls.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/threedlook.h"
#include "base/uihelp.h"
#include "base/utilities.h"
#include "base/filename.h"
#include "color/attributeapply.h"
#include "model/atoms.h"
#include "model/attributes.h"
#include "model/colormodel.h"
#include "model/liststore.h"
#include "render/outputpalette.h"
#include "app/document/docwindow.h"
#include "app/frame/menustate.h"
#include "text/ui/texttool.h"
#include "base/coord.h"
#include "base/toolevent.h"

// Runs a modal dialog that shows one of two colour sets as an owner-drawn list with a page strip,
// a swatch, and name and tint fields. List items carry entry indices rather than text: painting,
// searching and sorting turn a list position into an index and read that entry through a cache,
// which operations that change the set discard. Opening, switching or clearing a set ends in one
// refresh that refills the controls, while deleting and sorting touch just the list box until a
// save rebuilds the set from it. Selections and tint edits write straight into the caller's
// colour. The end of the file holds the file dialogs with their hooks, the entry mixer and a menu
// built in memory.
NamedColorSetRecord NamedColorSets[kNamedColorsSets];

void ResetNamedColorSets() {
  for (NamedColorSetRecord& r : NamedColorSets) r = NamedColorSetRecord{};
}

namespace {

// Private messages: refresh from the set (wParam 1 the first time).
constexpr UINT kMsgRefresh = WM_USER + 13;

// Menu commands.
enum NamedColorsCommand : UINT {
  NCC_NEW = 200,
  NCC_OPEN = 201,
  NCC_SAVE = 203,
  NCC_SAVE_AS = 204,
  NCC_EXIT = 205,
  NCC_ADD = 300,
  NCC_MIX = 301,
  NCC_DELETE = 302,
  NCC_SORT_HUE = 303,
  NCC_SORT_NAME = 304,
};
// Positions of the two popups in the menu bar, as WM_INITMENUPOPUP reports them; they have to
// follow the order of the popups in kNamedColorsMenu.
constexpr int kFileMenu = 0;
constexpr int kEditMenu = 1;
constexpr const char* kMenuName = "NAMMENU";

constexpr int16_t kHelpDialog = 1231;
constexpr int16_t kHelpOpenSet = 1247;
constexpr int16_t kHelpSaveSet = 1248;

// Where resource failures are reported from.
constexpr int kLocFont = 6701;
constexpr int kLocStripContext = 6702;
constexpr int kLocOpenRecord = 6707;
constexpr int kLocSaveRecord = 6708;

constexpr int kListFontHeight = 11;
constexpr const char* kListFontFace = "Small Fonts";
constexpr const char* kWidestItemText = "PANTONE 0000 CV";
constexpr int kMeasureRows = 9;    // WM_MEASUREITEM: the list's height in rows
constexpr int kTintChars = 3;
constexpr int kMaxTintPercent = 100;
constexpr int kTintStep = 10;
// Tints are stored in half percents, so 200 stands for 100 percent and a field value of 45 is
// stored as 90.
constexpr int16_t kFullTint = 200;
// NameHasWordStarting compares at most this many characters of the typed text; anything typed
// beyond them has no influence on the match.
constexpr int kSearchChars = 23;
constexpr int kTitleChars = kSetTitleChars - 1;
constexpr int kSwatchInset = 2;
constexpr int kStripLineFromRight = 5;
constexpr int kMarkerColumn = 4;
constexpr int kMinBandHeight = 2;
constexpr int kProSimBandOffset = 3;  // a ProSim page's band shows its fourth colour
// SetBoxChosen cuts a default set's base name to this length before it joins it to the directory
// and extension of the current file.
constexpr int kSetBaseChars = 8;
constexpr int kPaletteFull = 239;     // the swatch's two animated entries on 256 colours
constexpr int kPaletteTinted = 238;
constexpr int kPaletteColours = 256;
constexpr UINT kCtl3dBorderQuery = 4591;
constexpr UINT kCtl3dSubclassQuery = 4592;
constexpr int kSpinUp = 0, kSpinDown = 1, kSpinThumbPosition = 4, kSpinThumbTrack = 5;
constexpr int kFileChars = 256;
constexpr int kFilterChars = 256;
constexpr int kCaptionChars = 160;

// The dialog's working state.
struct DialogState {
  HWND dialog;
  int16_t set;
  // Points at the caller's colour, or at DialogColor when none was given. Selecting, tinting and
  // the nearest-entry lookup write through it at once, not when OK is pressed.
  ColorValue* colour;
  // What Apply changes: 1 the line colour, 2 the fill. 0 disables the button.
  int16_t target;
  // Taken from the set's header by Refresh, and from the list box after an entry was added or
  // deleted.
  int16_t count;
  // Entries on one page, at least 1 after a refresh, so it can be divided by. It sets the item
  // height, the Page Up and Page Down step and whether the strip is shown.
  int16_t rows;
  int16_t kind;
  // The list position NameTyped last scrolled to, -1 before the first match. The arrow keys start
  // from it when nothing is selected.
  int16_t found;
  // Nonzero while the list differs from its file; it decides whether closing, New and Open ask
  // about saving and whether Save is enabled.
  int16_t modified;
  bool layoutReady;    // WM_SIZE is laid out from the first refresh on
  bool settingName;    // the name field is written by the dialog, not typed
  int lastWidth, lastHeight;
  HFONT listFont;
  // Pixel width of kWidestItemText in the list font. DrawListItem keeps this much of each row free
  // for the name, to the right of the colour.
  int itemTextWidth;
  std::vector<int> stripTable;  // each band's last pixel row, then the screen height
  // List entries per band as last painted; a band number times this is the position of the band's
  // first entry.
  int groupSize;
  HPALETTE stripPrevious;
  bool stripPaletteSelected;
  bool stripCaptured;
  // The window procedures the two controls had before InitDialog replaced them. The replacements
  // pass on what they don't handle, and EndNamedColorsDialog puts the originals back.
  WNDPROC editProc;
  WNDPROC listProc;
};
DialogState g;

// The request every operation of the dialog goes through, reinitialised by
// every refresh; file name and text flag are the shown set's.
ColorSetRequest g_request;
// Number of the common dialogs' "file name accepted" message. It is registered at run time, so it
// is 0 until first needed and the hooks compare it with an if rather than a case label.
UINT g_fileNameOk;

// The title the file dialogs show and take (their custom data).
char* g_fileDialogTitle;

HWND Item(int id) { return GetDlgItem(g.dialog, id); }
NamedColorSetRecord& Record() { return NamedColorSets[g.set]; }
int16_t SetList(int16_t set) { return set == NCS_NAMED ? int16_t(LIST_COLOR_SET_259) : int16_t(LIST_COLOR_SET_258); }
bool IsMatchingKind(int16_t kind) { return kind == CSK_PROSIM || kind == CSK_PROCESS; }

void CopyText(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text ? text : ""); }

// The request holds pointers into the set's record, not copies. A file dialog run on g_request
// therefore writes the chosen name and the text flag directly into the record, and a later save or
// load through g_request picks them up. g.set has to be decided before this is called.
void PrepareRequest() {
  ColorSetRequest rq{};
  rq.fileName = Record().fileName;
  rq.textFlag = &Record().textFlag;
  rq.list = SetList(g.set);
  g_request = rq;
}

// A request on the shown set that leaves the shared one as it is.
ColorSetRequest EntryRequest(int16_t index) {
  ColorSetRequest rq = g_request;
  rq.index = index;
  return rq;
}

// The shown set's entries, read once and again after every operation that
// changes the set, so that painting and searching a large set stay quick.
std::vector<ColorSetEntry> g_entries;
bool g_entriesRead;

// Names the operations that leave the entries as they are. An operation that isn't listed counts
// as changing, so a new one costs at most an extra read of the set and can't leave stale colours
// on the screen.
bool ChangesEntries(int16_t op) {
  return op != CSO_GET_ENTRY && op != CSO_FIND_VALUE && op != CSO_FIND_NEAREST && op != CSO_READ_HEADER &&
         op != CSO_FILE_INFO && op != CSO_SAVE_BINARY && op != CSO_SAVE_TEXT;
}

// The dialog's own set operations go through here so that the cache is dropped with them. It is
// dropped even when the operation fails, because a failed load may already have altered the set.
uint16_t SetCommand(int16_t op, ColorSetRequest* rq) {
  uint16_t result = NamedColorSetCommand(op, rq);
  if (ChangesEntries(op)) g_entriesRead = false;
  return result;
}

// The index is that of the entry in the set, not a list position; callers with a position convert
// it through ItemEntry first. Once the list was sorted or had items deleted the two differ.
// Returns false for an index outside the set and then leaves rq untouched.
bool ReadEntry(int16_t index, ColorSetRequest* rq) {
  if (!g_entriesRead) {
    ReadColorSetEntries(SetList(g.set), &g_entries);
    g_entriesRead = true;
  }
  if (index < 0 || size_t(index) >= g_entries.size()) return false;
  *rq = EntryRequest(index);
  const ColorSetEntry& e = g_entries[size_t(index)];
  rq->color = e.color;
  rq->hue = e.hue;
  rq->lightness = e.lightness;
  rq->saturation = e.saturation;
  CopyText(rq->name, sizeof rq->name, e.name);
  return true;
}

COLORREF EntryColour(const ColorValue& v) {
  int16_t r, gr, b;
  CmykToRgb(v.cyan, v.magenta, v.yellow, v.black, v.tint, v.marker, &r, &gr, &b);
  return RGB(uint8_t(r), uint8_t(gr), uint8_t(b));
}

void FillSystemColour(HDC dc, const RECT& r, int index) {
  HBRUSH brush = CreateSolidBrush(GetSysColor(index));
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void FillColourRect(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreatePaletteBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// ---- The list box ---------------------------------------------------------------------

LRESULT ListSend(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendMessage(Item(IDC_NAMED_LIST), message, wParam, lParam);
}
int ListCount() { return int(ListSend(LB_GETCOUNT)); }
// LB_GETCURSEL answers -1 when nothing is selected. The cast to 16 bits keeps that negative even
// if the answer arrives as 0xFFFF.
int ListSelection() { return int(int16_t(ListSend(LB_GETCURSEL))); }
// The item data is the entry's index in the set. Refresh and AddCommand hand it over as the lParam
// of the add and insert messages, which an owner-drawn list without strings stores as item data.
int16_t ItemEntry(int position) { return int16_t(ListSend(LB_GETITEMDATA, WPARAM(position))); }
int ListTop() { return int(ListSend(LB_GETTOPINDEX)); }

// ---- The page strip -------------------------------------------------------------------

bool StripShown() { return g.count > g.rows; }
// The matching sets get one band for each page of the list, an ordinary set one for each entry.
// PaintStrip may enlarge the group when the strip is too short.
int StripGroup() { return IsMatchingKind(g.kind) ? g.rows : 1; }

int BandTop(size_t band) { return band == 0 ? 0 : g.stripTable[band - 1] + 1; }

// The marker: a left-pointing triangle in the rightmost pixels, at the
// middle of the band holding the list's top item.
void DrawPageMarker(HDC dc, const RECT& client) {
  RECT column{client.right - kMarkerColumn, client.top, client.right, client.bottom};
  FillSystemColour(dc, column, COLOR_WINDOW);
  // The table ends with one extra value after the last band, hence the count is one less than its
  // size.
  size_t bands = g.stripTable.size() > 0 ? g.stripTable.size() - 1 : 0;
  if (!bands || g.groupSize <= 0) return;
  // The entries left over by the division into groups have no band of their own; the minimum puts
  // them on the last one.
  size_t band = std::min(size_t(ListTop() / g.groupSize), bands - 1);
  int y = (BandTop(band) + g.stripTable[band]) / 2;
  HBRUSH brush = CreateSolidBrush(ThreeDLookOn() ? RGB(0, 0, 0) : GetSysColor(COLOR_WINDOWFRAME));
  // The triangle is two filled rectangles: one pixel as its tip, then a block two pixels wide and
  // three high to the right of it.
  RECT tip{client.right - 3, y, client.right - 2, y + 1};
  RECT body{client.right - 2, y - 1, client.right, y + 2};
  FillRect(dc, &tip, brush);
  FillRect(dc, &body, brush);
  DeleteObject(brush);
}

void MoveStripMarker() {
  HWND strip = Item(IDC_NAMED_STRIP);
  if (!StripShown() || !strip) return;
  HDC dc = GetDC(strip);
  if (!dc) return;
  RECT client;
  GetClientRect(strip, &client);
  DrawPageMarker(dc, client);
  ReleaseDC(strip, dc);
}

// Besides painting, this builds g.stripTable and g.groupSize, from which DrawPageMarker and
// StripTracked work. After the number of entries changes the strip has to be invalidated, or
// clicks and the marker would still follow the old bands.
void PaintStrip(HDC dc, HWND strip) {
  RECT client;
  GetClientRect(strip, &client);
  FillSystemColour(dc, client, COLOR_WINDOW);
  g.stripTable.clear();
  if (!StripShown()) return;
  int height = client.bottom - client.top;
  int group = StripGroup();
  int bands = std::max(1, int(g.count) / group);
  // Bands are halved and groups doubled until a band is at least two pixels high. With 700 entries
  // of an ordinary set on a strip of 200 pixels the bands go 700, 350, 175, 87 and the group 1, 2,
  // 4, 8; 200 / 87 is 2, so the loop stops there.
  while (bands > 1 && height / bands < kMinBandHeight) {
    bands /= 2;
    group *= 2;
  }
  g.groupSize = group;
  int right = client.right - kStripLineFromRight;
  int y = client.top;
  for (int i = 0; i < bands; ++i) {
    // The pixels left over by the division go one each to the first bands, so that the bands fill
    // the strip exactly. For 87 bands on 200 pixels the first 26 are 3 pixels high and the other
    // 61 are 2: 78 + 122 = 200.
    int bandHeight = height / bands + (i < height % bands ? 1 : 0);
    int position = i * group + (g.kind == CSK_PROSIM ? kProSimBandOffset : 0);
    // The offset into a page can point past the end of a short list; the last entry then gives the
    // colour. For an empty list this yields -1, which the next test rejects.
    position = std::min(position, ListCount() - 1);
    ColorSetRequest e;
    if (position >= 0 && ReadEntry(ItemEntry(position), &e)) {
      RECT band{client.left, y, right, y + bandHeight};
      FillColourRect(dc, band, EntryColour(e.color));
    }
    y += bandHeight;
    g.stripTable.push_back(y - 1);
  }
  g.stripTable.push_back(GetSystemMetrics(SM_CYSCREEN));
  RECT line{right, client.top, right + 1, client.bottom};
  FillSystemColour(dc, line, COLOR_WINDOWFRAME);
  DrawPageMarker(dc, client);
}

// A press or drag on the strip scrolls the list to the band under it.
void StripTracked(HWND strip, int y) {
  RECT client;
  GetClientRect(strip, &client);
  // While the mouse is captured y may lie above or below the strip; clamping makes such a drag
  // stop at the first or last band.
  y = std::clamp(y, 1, std::max(1, int(client.bottom) - 2));
  size_t bands = g.stripTable.size() > 0 ? g.stripTable.size() - 1 : 0;
  size_t band = 0;
  while (band < bands && g.stripTable[band] < y) ++band;
  band = std::min(band, bands ? bands - 1 : 0);
  ListSend(LB_SETTOPINDEX, WPARAM(int(band) * g.groupSize));
  MoveStripMarker();
}

// ---- The swatch -----------------------------------------------------------------------

bool PaletteDisplay(HDC dc) { return GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) == 8; }

// On a palette display the colour goes into its own animated entry.
COLORREF SwatchColour(HDC dc, int entry, COLORREF colour) {
  if (!PaletteDisplay(dc) || !AppPalette.palette) return colour;
  AnimatePaletteEntry(entry, colour, PC_RESERVED);
  return PALETTEINDEX(entry);
}

// The whole swatch is filled with the colour at full tint, then the upper half is painted over
// with the tinted colour. At full tint the second step is skipped because both halves would be
// equal. Without a selection the swatch has the window's background colour.
void PaintSwatch(HDC dc, HWND swatch) {
  RECT r;
  GetClientRect(swatch, &r);
  DrawSwatchFrame(dc, &r);
  if (ListSelection() < 0) {
    FillSystemColour(dc, r, COLOR_WINDOW);
    return;
  }
  // Works on a copy: the tint in the caller's colour has to survive painting.
  ColorValue full = *g.colour;
  full.tint = uint8_t(kFullTint);
  HBRUSH brush = CreateSolidBrush(SwatchColour(dc, kPaletteFull, EntryColour(full)));
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  if (g.colour->tint == kFullTint) return;
  RECT upper = r;
  upper.bottom = r.top + (r.bottom - r.top) / 2;
  brush = CreateSolidBrush(SwatchColour(dc, kPaletteTinted, EntryColour(*g.colour)));
  FillRect(dc, &upper, brush);
  DeleteObject(brush);
}

void RepaintSwatch() { InvalidateRect(Item(IDC_NAMED_SWATCH), nullptr, TRUE); }

// ---- Fields ---------------------------------------------------------------------------

void SetNameText(const char* text) {
  g.settingName = true;
  SetDlgItemText(g.dialog, IDC_NAMED_NAME, text);
  g.settingName = false;
}

// Walks the control ids from the label to the unit, so the ids of the tint row must stay
// consecutive.
void EnableTintRow(bool on) {
  for (int id = IDC_NAMED_TINT_LABEL; id <= IDC_NAMED_TINT_UNIT; ++id) EnableWindow(Item(id), on);
}

// Writing the field sends EN_CHANGE, which runs TintChanged. Setting 100 here therefore also
// stores 200 in the caller's colour and repaints the swatch.
void SetTintField(int percent) { SetDlgItemInt(g.dialog, IDC_NAMED_TINT, UINT(percent), FALSE); }

// The selected item's entry becomes the caller's colour at full tint.
void SelectionChanged() {
  int position = ListSelection();
  ColorSetRequest e;
  if (position < 0 || !ReadEntry(ItemEntry(position), &e)) return;
  SetNameText(e.name);
  *g.colour = e.color;
  EnableTintRow(true);
  SetTintField(kMaxTintPercent);
  RepaintSwatch();
  // The name field's procedure selects its whole text on receiving the focus, so the next typed
  // character replaces the name and the arrow keys go on working from there.
  SetFocus(Item(IDC_NAMED_NAME));
}

void TintChanged() {
  BOOL ok = FALSE;
  UINT percent = GetDlgItemInt(g.dialog, IDC_NAMED_TINT, &ok, FALSE);
  // The percentage is doubled into the stored scale: 45 becomes 90. An empty, unreadable or too
  // large value counts as full tint, so clearing the field while typing shows the full colour.
  g.colour->tint = uint8_t(ok && percent <= UINT(kMaxTintPercent) ? 2 * percent : kFullTint);
  RepaintSwatch();
}

// Steps to the next multiple of ten in the chosen direction: from 45 up gives 50 and down gives
// 40, from 50 up gives 60 and down gives 40. The result stays within 0 to 100. Thumb codes carry
// no direction and are ignored.
void TintSpun(int code) {
  if (code == kSpinThumbPosition || code == kSpinThumbTrack) return;
  BOOL ok = FALSE;
  int percent = std::clamp(int(GetDlgItemInt(g.dialog, IDC_NAMED_TINT, &ok, FALSE)), 0, kMaxTintPercent);
  if (code == kSpinUp)
    percent = (percent / kTintStep + 1) * kTintStep;
  else if (code == kSpinDown)
    percent = percent % kTintStep ? percent - percent % kTintStep : percent - kTintStep;
  percent = std::clamp(percent, 0, kMaxTintPercent);
  g.colour->tint = uint8_t(2 * percent);
  SetTintField(percent);
  SendDlgItemMessage(g.dialog, IDC_NAMED_TINT, EM_SETSEL, 0, MAKELPARAM(0, -1));
}

// Typing in the name field scrolls to the first entry with a word that
// starts with the text.
void NameTyped() {
  ListSend(LB_SETCURSEL, WPARAM(-1));
  SetDlgItemText(g.dialog, IDC_NAMED_TINT, "");
  EnableTintRow(false);
  RepaintSwatch();
  char typed[kSetEntryNameChars] = "";
  GetDlgItemText(g.dialog, IDC_NAMED_NAME, typed, sizeof typed);
  // For the two matching kinds the first word of a name is left out of the search, so that typing
  // has to match one of the words after it.
  bool skipFirst = IsMatchingKind(g.kind);
  int count = ListCount();
  for (int position = 0; position < count; ++position) {
    ColorSetRequest e;
    if (!ReadEntry(ItemEntry(position), &e) || !NameHasWordStarting(e.name, typed, skipFirst)) continue;
    ListSend(LB_SETTOPINDEX, WPARAM(position));
    MoveStripMarker();
    g.found = int16_t(position);
    return;
  }
}

// ---- Layout ---------------------------------------------------------------------------

RECT ChildRect(HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  ScreenToClient(g.dialog, &corners[0]);
  ScreenToClient(g.dialog, &corners[1]);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// Moves by differences and without repainting; LayOut invalidates the whole dialog once at its
// end. A control that doesn't exist is skipped.
void MoveChild(int id, int dx, int dy, int dw, int dh) {
  HWND child = Item(id);
  if (!child) return;
  RECT r = ChildRect(child);
  MoveWindow(child, r.left + dx, r.top + dy, r.right - r.left + dw, r.bottom - r.top + dh, FALSE);
}

// Controls are shifted by the change since the last layout, not placed absolutely. g.lastWidth and
// g.lastHeight must therefore match the size the controls are laid out for, and each size change
// must pass through here once.
void LayOut() {
  RECT client;
  GetClientRect(g.dialog, &client);
  int dx = client.right - g.lastWidth, dy = client.bottom - g.lastHeight;
  g.lastWidth = client.right;
  g.lastHeight = client.bottom;
  HWND list = Item(IDC_NAMED_LIST);
  RECT r = ChildRect(list);
  // Four vertical dialog units are half the height of a text line in the dialog's font;
  // MapDialogRect turns them into pixels, the margin kept below the list.
  RECT halfLine{0, 0, 0, 4};
  MapDialogRect(g.dialog, &halfLine);
  int border = GetSystemMetrics(SM_CYBORDER);
  int rows = std::max<int>(1, g.rows);
  int inside = client.bottom - halfLine.bottom - r.top - 2 * border;
  // The inner height is cut to a multiple of the row count so that a page shows whole rows: 200
  // pixels for 7 rows become 196, with items 28 pixels high. The lower limit gives each row at
  // least one pixel.
  inside = std::max(rows, inside - inside % rows);
  ListSend(LB_SETITEMHEIGHT, 0, MAKELPARAM(inside / rows, 0));
  MoveWindow(list, r.left, r.top, std::max(1, int(r.right - r.left) + dx), inside + 2 * border, FALSE);
  MoveChild(IDC_NAMED_STRIP, 0, 0, 0, dy);
  for (int id : {int(IDOK), int(IDCANCEL)}) MoveChild(id, dx, 0, 0, 0);
  // Relies on consecutive ids from the Apply button to the set label; these controls keep their
  // distance from the right edge.
  for (int id = IDC_NAMED_APPLY; id <= IDC_NAMED_SET_LABEL; ++id) MoveChild(id, dx, 0, 0, 0);
  MoveChild(IDC_NAMED_NOTE, dx, dy, 0, 0);
  InvalidateRect(g.dialog, nullptr, TRUE);
}

// Besides the window's rectangle it keeps the list's inner height, which GrowForRows compares with
// the height its rows need.
void StorePlacement() {
  RECT w;
  GetWindowRect(g.dialog, &w);
  NamedColorSetRecord& rec = Record();
  rec.left = int16_t(w.left);
  rec.top = int16_t(w.top);
  rec.width = int16_t(w.right - w.left);
  rec.height = int16_t(w.bottom - w.top);
  RECT list;
  GetClientRect(Item(IDC_NAMED_LIST), &list);
  rec.listHeight = int16_t(list.bottom);
}

// ---- Refresh --------------------------------------------------------------------------

void SetCaption() {
  char caption[kCaptionChars];
  if (g.set == NCS_NAMED) {
    char name[kSetFileNameChars];
    if (Record().fileName[0]) {
      char directory[kFileChars];
      SplitPathName(directory, name, Record().fileName);
      AnsiLower(name);
    } else {
      LoadStringInto(IDS_UNTITLED, name, sizeof name);
    }
    std::snprintf(caption, sizeof caption, LoadStringStatic(IDS_NAMED_COLORS_CAPTION), name);
    SetDlgItemText(g.dialog, IDC_NAMED_TITLE, g_request.title);
  } else {
    LoadStringInto(IDS_PANTONE_CAPTION, caption, sizeof caption);
    // The numbers are positions in the box as FillSetBox fills it, the matching set of kind
    // CSK_PROSIM first. -1 leaves the box without a selection.
    int item = g.kind == CSK_PROSIM ? 0 : g.kind == CSK_PROCESS ? 1 : -1;
    SendDlgItemMessage(g.dialog, IDC_NAMED_SET_BOX, CB_SETCURSEL, WPARAM(item), 0);
  }
  SetWindowText(g.dialog, caption);
}

// The caller's colour is looked up; the nearest entry becomes the caller's
// colour (keeping its last byte) and is shown. The entry's position, -1.
int ShowNearestEntry() {
  if (g.count == 0) return -1;
  ColorSetRequest rq = EntryRequest(0);
  rq.color = *g.colour;
  // The request goes in with the colour to look for and comes back with the index, name and colour
  // of the entry found; a negative index means there is none.
  SetCommand(CSO_FIND_NEAREST, &rq);
  if (rq.index < 0) return -1;
  uint8_t marker = g.colour->marker;
  *g.colour = rq.color;
  g.colour->marker = marker;
  SetNameText(rq.name);
  // Back from the stored scale to percent: 200 / 2 is 100.
  SetTintField(rq.color.tint / 2);
  return rq.index;
}

// The first time the list gets room for its rows in the list font.
void GrowForRows() {
  HWND list = Item(IDC_NAMED_LIST);
  HDC dc = GetDC(list);
  if (!dc) return;
  HGDIOBJ old = SelectObject(dc, g.listFont);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  // Each row needs two lines of text with two spare pixels per line. With a font height of 11, no
  // external leading and 7 rows that is 26 x 7 = 182; if the list has 150, the stored dialog
  // height grows by 32. Refresh then moves the window to that size.
  int needed = (2 * (tm.tmHeight + 2) + tm.tmExternalLeading) * g.rows;
  if (Record().listHeight < needed) Record().height = int16_t(Record().height + needed - Record().listHeight);
}

// Shows the set as it now is in the store. The request must be prepared before the header is read,
// and count, rows and kind must be taken from the header before anything that depends on them: the
// strip, the list, the lookup and the layout.
void Refresh(bool first) {
  g_entriesRead = false;
  ListSend(LB_RESETCONTENT);
  PrepareRequest();
  SetCommand(CSO_READ_HEADER, &g_request);
  // The header operation returns the number of entries in the index field; a negative answer is
  // treated as an empty set.
  g.count = std::max<int16_t>(0, g_request.index);
  g.rows = std::clamp<int16_t>(g_request.rowsPerPage, 1, kDefaultRowsPerPage);
  g.kind = g_request.kind;
  SetCaption();
  SetDlgItemText(g.dialog, IDC_NAMED_NOTE, g_request.note);
  HWND strip = Item(IDC_NAMED_STRIP);
  EnableWindow(strip, StripShown());
  ShowWindow(strip, StripShown() ? SW_SHOW : SW_HIDE);
  // Items are added in entry order, so right after a refresh position and entry index are the
  // same. That is why the index from ShowNearestEntry can serve as a list position below.
  for (int16_t i = 0; i < g.count; ++i) ListSend(LB_ADDSTRING, 0, LPARAM(i));
  int position = ShowNearestEntry();
  if (position < 0) {
    SetNameText("");
    SetDlgItemText(g.dialog, IDC_NAMED_TINT, "");
  }
  EnableTintRow(position >= 0);
  if (first && g.listFont) GrowForRows();
  // Has to be set before the window is moved, because the WM_SIZE sent by MoveWindow is what runs
  // LayOut.
  g.layoutReady = true;
  const NamedColorSetRecord& rec = Record();
  RECT before;
  GetWindowRect(g.dialog, &before);
  MoveWindow(g.dialog, rec.left, rec.top, rec.width, rec.height, TRUE);
  // A window moved to the size it already has gets no WM_SIZE, so the layout is done here
  // directly; the row count may have changed with the set.
  if (before.right - before.left == rec.width && before.bottom - before.top == rec.height) LayOut();
  HWND name = Item(IDC_NAMED_NAME);
  if (g.count == 0) {
    EnableWindow(name, FALSE);
    if (g.set == NCS_NAMED) {
      SetFocus(Item(IDOK));
    } else {
      SetFocus(Item(IDC_NAMED_SET_BOX));
      SendDlgItemMessage(g.dialog, IDC_NAMED_SET_BOX, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    }
  } else {
    EnableWindow(name, TRUE);
    SetFocus(name);
    if (position >= 0) {
      ListSend(LB_SETCURSEL, WPARAM(position));
      // Puts the start of the entry's page at the top: position 17 with 7 rows gives 14.
      ListSend(LB_SETTOPINDEX, WPARAM(position / g.rows * g.rows));
    }
  }
  InvalidateRect(strip, nullptr, TRUE);
  RepaintSwatch();
}

// Refresh moves the dialog to the recorded placement, so the present one is stored first;
// otherwise the window would jump back to where it was before the user moved or sized it.
void StoreAndRefresh() {
  StorePlacement();
  Refresh(false);
}

// ---- Saving and the save question -----------------------------------------------------

bool SaveSet() {
  ColorSetRequest& rq = g_request;
  rq.listBox = Item(IDC_NAMED_LIST);
  if (!SetCommand(CSO_REBUILD, &rq)) return false;
  uint16_t saved = SetCommand(Record().textFlag ? CSO_SAVE_TEXT : CSO_SAVE_BINARY, &rq);
  g.modified = saved ? 0 : 1;
  return saved != 0;
}

// Discards the changes by loading the set's file again, in the format the record notes. A set that
// never had a file is emptied instead.
bool ReloadSet() {
  ColorSetRequest& rq = g_request;
  if (!Record().fileName[0]) return SetCommand(CSO_CLEAR, &rq) != 0;
  return SetCommand(Record().textFlag ? CSO_LOAD_TEXT : CSO_LOAD_BINARY, &rq) != 0;
}

// true when the dialog may go on (the set was saved, reloaded, or needs
// neither); false keeps the dialog as it is.
bool AskSaveColorSet() {
  if (!g.modified) return true;
  int answer = MessageBoxById(IDS_CAP_NAMED_COLORS_FILE, IDS_SAVE_CHANGES, nullptr, MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return false;
  if (answer == IDYES) {
    // The dialog writes the name and the format through the request into the record, which SaveSet
    // then reads. Cancelling it also cancels whatever led to the question.
    if (!Record().fileName[0] && !RunColorSetFileDialog(g.dialog, &g_request, kColorSetSaveAs)) return false;
    return SaveSet();
  }
  if (!ReloadSet()) return false;
  g.modified = 0;
  return true;
}

void SaveCommand() {
  if (!Record().fileName[0]) {
    if (!RunColorSetFileDialog(g.dialog, &g_request, kColorSetSaveAs)) return;
    SaveSet();
    // The caption shows the file name, which the set has just received.
    SetCaption();
    return;
  }
  SaveSet();
}

void SaveAsCommand() {
  if (!RunColorSetFileDialog(g.dialog, &g_request, kColorSetSaveAs)) return;
  SaveSet();
  SetCaption();
}

void NewCommand() {
  if (!AskSaveColorSet()) return;
  SetCommand(CSO_CLEAR, &g_request);
  g.modified = 0;
  StoreAndRefresh();
}

void OpenCommand() {
  if (!AskSaveColorSet()) return;
  // The set's own name stays until a file was chosen.
  char chosen[kSetFileNameChars];
  int16_t textFlag = 0;
  ColorSetRequest rq = g_request;
  // The request for the dialog points at local copies, so cancelling leaves the record alone.
  // After a choice they are copied to the record, and the load runs on g_request, whose pointers
  // lead there.
  CopyText(chosen, sizeof chosen, Record().fileName);
  rq.fileName = chosen;
  rq.textFlag = &textFlag;
  if (!RunColorSetFileDialog(g.dialog, &rq, kColorSetOpen)) return;
  CopyText(Record().fileName, sizeof Record().fileName, chosen);
  Record().textFlag = textFlag;
  SetCommand(textFlag ? CSO_LOAD_TEXT : CSO_LOAD_BINARY, &g_request);
  g.modified = 0;
  StoreAndRefresh();
}

// ---- Editing the set ------------------------------------------------------------------

void AfterListChange() {
  g.count = int16_t(ListCount());
  bool shown = StripShown();
  HWND strip = Item(IDC_NAMED_STRIP);
  EnableWindow(strip, shown);
  ShowWindow(strip, shown ? SW_SHOW : SW_HIDE);
  InvalidateRect(strip, nullptr, TRUE);
  g.modified = 1;
}

// Computes the sort key from the colour at full tint, so entries that differ just in tint get the
// same hue, lightness and saturation.
void KeyOfColour(ColorSetRequest* rq) {
  const ColorValue& v = rq->color;
  CmykToHsl(v.cyan, v.magenta, v.yellow, v.black, kFullTint, v.marker, &rq->hue, &rq->saturation, &rq->lightness);
}

// Starts the mixer with white and no name. The new entry's index comes back in rq.index and
// becomes the item data; the item goes in right after the selected one, or at the end when nothing
// is selected.
void AddCommand() {
  ColorSetRequest rq = EntryRequest(-1);
  InitWhiteColor(&rq.color);
  rq.name[0] = 0;
  if (!MixNamedColor(g.dialog, &rq)) return;
  if (!SetCommand(CSO_ADD_ENTRY, &rq)) return;
  int selection = ListSelection();
  int position = selection >= 0 ? selection + 1 : ListCount();
  position = int(ListSend(LB_INSERTSTRING, WPARAM(position), LPARAM(rq.index)));
  ListSend(LB_SETCURSEL, WPARAM(position));
  EnableWindow(Item(IDC_NAMED_NAME), TRUE);
  AfterListChange();
  // Adding dropped the cache, so this reads the set again and finds the new entry; it then shows
  // its name and makes it the caller's colour.
  SelectionChanged();
}

void MixCommand() {
  int position = ListSelection();
  ColorSetRequest rq;
  if (position < 0 || !ReadEntry(ItemEntry(position), &rq)) return;
  // The mixer opens with the tint set in the dialog, but the entry is stored at full tint: the
  // tint belongs to the use of a colour, not to the set.
  rq.color.tint = g.colour->tint;
  if (!MixNamedColor(g.dialog, &rq)) return;
  rq.color.tint = uint8_t(kFullTint);
  if (!SetCommand(CSO_SET_ENTRY, &rq)) return;
  g.modified = 1;
  InvalidateRect(Item(IDC_NAMED_LIST), nullptr, TRUE);
  InvalidateRect(Item(IDC_NAMED_STRIP), nullptr, TRUE);
  SelectionChanged();
}

// Takes the item out of the list box and leaves the entry in the store, so the indices held by the
// other items remain valid. The selection goes with the item, hence the swatch is repainted empty.
void DeleteCommand() {
  int position = ListSelection();
  if (position < 0) return;
  ListSend(LB_DELETESTRING, WPARAM(position));
  AfterListChange();
  RepaintSwatch();
  if (ListCount() == 0) {
    // An empty list has nothing to search, and a disabled field mustn't keep the focus, so OK gets
    // it.
    EnableWindow(Item(IDC_NAMED_NAME), FALSE);
    SetFocus(Item(IDOK));
  }
}

struct SortKey {
  int16_t hue, lightness, saturation;
  std::string name;
};

// Sorts the entry indices held by the list items and writes them back as item data; the entries
// themselves aren't moved. By hue, ties are decided by lightness and then by saturation.
void SortCommand(bool byHue) {
  int count = ListCount();
  std::vector<int16_t> items(size_t(std::max(count, 0)));
  std::vector<SortKey> keys(size_t(std::max<int>(g.count, count)) + 1);
  for (int i = 0; i < count; ++i) {
    items[size_t(i)] = ItemEntry(i);
    ColorSetRequest e;
    if (ReadEntry(items[size_t(i)], &e) && size_t(items[size_t(i)]) < keys.size())
      keys[size_t(items[size_t(i)])] = SortKey{e.hue, e.lightness, e.saturation, e.name};
  }
  auto key = [&](int16_t item) -> const SortKey& { return keys[std::min(size_t(std::max<int16_t>(item, 0)), keys.size() - 1)]; };
  // A strict comparison: equal keys answer false both ways, so the insertion loop stops at an
  // equal item instead of moving past it. Names are compared by character codes, which puts
  // capital letters before small ones.
  auto before = [&](int16_t a, int16_t b) {
    const SortKey &x = key(a), &y = key(b);
    if (!byHue) return x.name < y.name;
    if (x.hue != y.hue) return x.hue < y.hue;
    if (x.lightness != y.lightness) return x.lightness < y.lightness;
    return x.saturation < y.saturation;
  };
  int selection = ListSelection();
  // The selection is remembered by entry, since its position may change with the sort.
  int16_t selectedEntry = selection >= 0 ? ItemEntry(selection) : int16_t(-1);
  int top = ListTop();
  std::vector<int16_t> sorted = items;
  int gaps[16];
  int gapCount = ShellSortGaps(count, gaps, int(std::size(gaps)));
  {
    WaitCursor busy(0);
    // A Shell sort: one insertion sort per gap, from the widest down to 1. The wide gaps bring
    // items near their places, so the last pass has little left to move. Progress is reported
    // after each gap.
    for (int k = 0; k < gapCount; ++k) {
      int gap = gaps[k];
      for (int i = gap; i < count; ++i) {
        int16_t v = sorted[size_t(i)];
        int j = i;
        for (; j >= gap && before(v, sorted[size_t(j - gap)]); j -= gap) sorted[size_t(j)] = sorted[size_t(j - gap)];
        sorted[size_t(j)] = v;
      }
      ShowReadoutProgress(0, k + 1, gapCount);
    }
    ShowReadoutProgress(0, gapCount, gapCount);
  }
  // An order that was already right leaves the list untouched and the set unmodified.
  if (sorted == items) return;
  for (int i = 0; i < count; ++i) {
    ListSend(LB_SETITEMDATA, WPARAM(i), LPARAM(sorted[size_t(i)]));
    if (sorted[size_t(i)] == selectedEntry) ListSend(LB_SETCURSEL, WPARAM(i));
  }
  // Selecting an item may scroll it into view, so the old top is set again afterwards.
  ListSend(LB_SETTOPINDEX, WPARAM(top));
  InvalidateRect(Item(IDC_NAMED_LIST), nullptr, TRUE);
  InvalidateRect(Item(IDC_NAMED_STRIP), nullptr, TRUE);
  // The order of a matching set isn't counted as a change, so sorting one doesn't lead to the save
  // question.
  if (g.kind == CSK_ORDINARY) g.modified = 1;
}

// The other of the two matching sets: its default base name with the
// current file's directory and extension, or the default file itself when
// none was loaded yet; the file is searched for by that name.
void SetBoxChosen() {
  int item = int(SendDlgItemMessage(g.dialog, IDC_NAMED_SET_BOX, CB_GETCURSEL, 0, 0));
  int16_t wanted = item == 0 ? int16_t(CSK_PROSIM) : item == 1 ? int16_t(CSK_PROCESS) : int16_t(-1);
  // Nothing is loaded when the box has no selection or the set of that kind is already shown.
  if (wanted < 0 || wanted == g.kind) return;
  char file[kSetFileNameChars];
  LoadStringInto(wanted == CSK_PROSIM ? IDS_PROSIM_SET_FILE : IDS_PROCESS_SET_FILE, file, sizeof file);
  NamedColorSetRecord& rec = Record();
  std::string built = file;
  if (rec.fileName[0]) {
    char base[kSetFileNameChars];
    CopyText(base, sizeof base, file);
    if (char* dot = std::strchr(base, '.')) *dot = 0;
    base[kSetBaseChars] = 0;
    char directory[kFileChars], name[kFileChars];
    SplitPathName(directory, name, rec.fileName);
    const char* dot = std::strrchr(name, '.');
    // With C:\SETS\OLD.TXT loaded and NEW.ABC as the other default name the result is
    // C:\SETS\NEW.TXT. The parts are simply joined, so the directory has to come with its closing
    // separator.
    built = std::string(directory) + base + (dot ? dot : "");
  }
  // A name that does not fit is no file: the set is left empty.
  if (built.size() < sizeof rec.fileName) {
    CopyText(rec.fileName, sizeof rec.fileName, built.c_str());
    SetCommand(CSO_OPEN, &g_request);
  } else {
    SetCommand(CSO_CLEAR, &g_request);
  }
  StoreAndRefresh();
}

// ---- Apply ----------------------------------------------------------------------------

void ApplyCommand() {
  if (ListSelection() < 0) return;
  AttributeSet saved;
  SaveAttributes(&saved);
  AttributeMask mask;
  ClearAttributeMask(&mask);
  AttributeState& s = CurrentAttributes;
  uint8_t kind = g.set == NCS_NAMED ? uint8_t(FK_NAMED_259) : uint8_t(FK_NAMED_258);
  if (g.target == 1) {
    s.lineKind = kind;
    SetAtomFlagByte(s.lineColour, kind);
    SetAtomColor(s.lineColour, kColorDisplayByte, kColorValueByte, *g.colour);
    // Marks just this group, so the selected objects keep their other attributes. With another
    // target nothing is marked.
    mask.group[AG_LINE_COLOUR] = 1;
  } else if (g.target == 2) {
    s.fillKind = kind;
    SetAtomHeader(s.startColour, kind, AT_FILL, kSolidFillWords);
    SetAtomColor(s.startColour, kColorDisplayByte, kColorValueByte, *g.colour);
    mask.group[AG_FILL] = 1;
  }
  ApplyAttributesToSelection(AK_MASK, &mask);
  RestoreAttributes(&saved);
}

// ---- Opening and ending ---------------------------------------------------------------

void CreateListFont() {
  g.listFont = CreateFont(kListFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, kListFontFace);
  if (!g.listFont) {
    ErrorBox(IDS_CAP_NAMED_COLORS, IDS_WINDOWS_RESOURCE_ERROR, nullptr, kLocFont, MB_ICONEXCLAMATION);
    return;
  }
  SendDlgItemMessage(g.dialog, IDC_NAMED_LIST, WM_SETFONT, WPARAM(g.listFont.value), 0);
  SendDlgItemMessage(g.dialog, IDC_NAMED_NOTE, WM_SETFONT, WPARAM(g.listFont.value), 0);
  HWND list = Item(IDC_NAMED_LIST);
  if (HDC dc = GetDC(list)) {
    HGDIOBJ old = SelectObject(dc, g.listFont);
    // The low word of the extent is the text's width; the high word would be its height.
    g.itemTextWidth = LOWORD(GetTextExtent(dc, kWidestItemText, int(std::strlen(kWidestItemText))));
    SelectObject(dc, old);
    ReleaseDC(list, dc);
  }
}

// The strip's DC (its class keeps one) shows the program's palette.
void SelectStripPalette() {
  HWND strip = Item(IDC_NAMED_STRIP);
  if (!AppPalette.palette || !strip) return;
  HDC dc = GetDC(strip);
  if (!dc) {
    ErrorBox(IDS_CAP_NAMED_COLORS, IDS_WINDOWS_RESOURCE_ERROR, nullptr, kLocStripContext, MB_ICONEXCLAMATION);
    return;
  }
  // The DC keeps the palette after ReleaseDC because it belongs to the strip. The previous palette
  // is kept so that EndNamedColorsDialog can put it back.
  g.stripPrevious = SelectPalette(dc, AppPalette.palette, FALSE);
  g.stripPaletteSelected = true;
  RealizePalette(dc);
  AnimatePalette(AppPalette.palette, 0, kPaletteColours, AppPalette.entries);
  ReleaseDC(strip, dc);
}

void KeepOnlySizeMoveClose() {
  HMENU menu = GetSystemMenu(g.dialog, FALSE);
  if (!menu) return;
  // Runs from the last item to the first, since deleting by position shifts the items after it.
  // Separators don't have one of the three ids and go too.
  for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
    UINT id = GetMenuItemID(menu, i);
    if (id != SC_SIZE && id != SC_MOVE && id != SC_CLOSE) DeleteMenu(menu, UINT(i), MF_BYPOSITION);
  }
}

void RegisterNamedColorsMenu();

// The order of the two items is a contract: SetCaption and SetBoxChosen take item 0 for CSK_PROSIM
// and item 1 for CSK_PROCESS.
void FillSetBox() {
  HWND box = Item(IDC_NAMED_SET_BOX);
  SendMessage(box, CB_RESETCONTENT, 0, 0);
  SendMessage(box, CB_ADDSTRING, 0, LPARAM(LoadStringStatic(IDS_PROSIM_SET)));
  SendMessage(box, CB_ADDSTRING, 0, LPARAM(LoadStringStatic(IDS_PROCESS_SET)));
}

// The user's set starts from the file the settings name (or the default
// one), as start-up loaded it; the matching set is loaded when its list
// holds none.
void FirstUseOfSet() {
  NamedColorSetRecord& rec = Record();
  // Done once per set record; later openings keep the file name and format the record has
  // gathered.
  if (rec.named) return;
  rec.named = 1;
  if (g.set == NCS_NAMED) {
    const char* setting = ProgramPaths.namedColors[0] ? ProgramPaths.namedColors : LoadStringStatic(IDS_NAMED_COLORS_FILE);
    OFSTRUCT of{};
    // OF_EXIST just tests whether the file is there and closes it again; the useful result is the
    // full path left in the structure.
    if (OpenFile(setting, &of, OF_EXIST | OF_SHARE_DENY_NONE) != HFILE_ERROR && of.szPathName[0])
      CopyText(rec.fileName, sizeof rec.fileName, of.szPathName);
    const char* dot = std::strrchr(rec.fileName, '.');
    // Any extension but the set's own, or none at all, means the text format. Without a file name
    // the flag is 0.
    rec.textFlag = rec.fileName[0] && !(dot && lstrcmpi(dot, LoadStringStatic(IDS_SET_EXTENSION)) == 0) ? 1 : 0;
    return;
  }
  const ListDescriptor* d = ListDescriptorOf(LIST_COLOR_SET_258);
  if (d && d->inUse) return;
  // Refresh hasn't run yet at this point, so the shared request doesn't point at the record until
  // this call.
  PrepareRequest();
  SetCommand(CSO_OPEN, &g_request);
}

BOOL InitDialog(HWND dialog, const NamedColorsRequest* request) {
  // Clears what an earlier run left behind; g.dialog must be set next, since the helpers find
  // their controls through it.
  g = DialogState{};
  g.dialog = dialog;
  g.set = request && request->set == NCS_NAMED ? int16_t(NCS_NAMED) : int16_t(NCS_MATCHING);
  g.colour = request && request->colour ? request->colour : &DialogColor;
  g.target = request ? request->target : 0;
  g.found = -1;
  FirstUseOfSet();
  RECT client;
  GetClientRect(dialog, &client);
  // Records the size the template's controls are laid out for, before the window changes; the
  // first layout measures its differences from here.
  g.lastWidth = client.right;
  g.lastHeight = client.bottom;
  NamedColorSetRecord& rec = Record();
  // A width of 0 marks a record that never held a placement. Then the dialog is centred and its
  // size also becomes the smallest the user can shrink it to.
  bool fresh = rec.width == 0;
  if (fresh) {
    CenterDialog(dialog);
    RECT w;
    GetWindowRect(dialog, &w);
    // The named set gets a menu bar, which takes its height from the client area; the window is
    // made taller by as much.
    int extra = g.set == NCS_NAMED ? GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYBORDER) : 0;
    rec.left = int16_t(w.left);
    rec.top = int16_t(w.top);
    rec.width = int16_t(w.right - w.left);
    rec.height = int16_t(w.bottom - w.top + extra);
    rec.minWidth = rec.width;
    rec.minHeight = rec.height;
    RECT list;
    GetClientRect(GetDlgItem(dialog, IDC_NAMED_LIST), &list);
    rec.listHeight = int16_t(list.bottom);
  }
  g.editProc = WNDPROC(SetWindowLongPtr(Item(IDC_NAMED_NAME), GWL_WNDPROC, LONG_PTR(NAMEDCOLORSEDITPROC)));
  g.listProc = WNDPROC(SetWindowLongPtr(Item(IDC_NAMED_LIST), GWL_WNDPROC, LONG_PTR(NAMEDCOLORSLBPROC)));
  if (!g_fileNameOk) g_fileNameOk = RegisterWindowMessage(FILEOKSTRING);
  SelectStripPalette();
  KeepOnlySizeMoveClose();
  CreateListFont();
  SendDlgItemMessage(dialog, IDC_NAMED_TINT, EM_LIMITTEXT, kTintChars, 0);
  SetupPenEdit(Item(IDC_NAMED_TINT), 0);
  if (g.set == NCS_NAMED) {
    // The menu exists just in memory, so it must be registered before LoadMenu can find it by
    // name.
    RegisterNamedColorsMenu();
    SetMenu(dialog, LoadMenu(AppInstance, kMenuName));
    EnableWindow(Item(IDC_NAMED_SET_BOX), FALSE);
    ShowWindow(Item(IDC_NAMED_SET_BOX), SW_HIDE);
  } else {
    EnableWindow(Item(IDC_NAMED_TITLE), FALSE);
    ShowWindow(Item(IDC_NAMED_TITLE), SW_HIDE);
    FillSetBox();
  }
  EnableWindow(Item(IDC_NAMED_APPLY), g.target != 0);
  // Sent rather than posted, so the list is filled and the window placed before InitDialog
  // returns. The 1 asks for the list to grow to its rows at the first opening.
  SendMessage(dialog, kMsgRefresh, fresh ? 1 : 0, 0);
  return FALSE;  // the refresh has put the focus
}

// Undoes InitDialog while the controls still exist. The placement comes first, because taking the
// menu away changes the client area and would lay the list out anew.
void EndNamedColorsDialog(int result) {
  StorePlacement();
  // The user's set file is the one the settings name at the next start.
  if (g.set == NCS_NAMED && std::strlen(Record().fileName) < sizeof ProgramPaths.namedColors)
    CopyText(ProgramPaths.namedColors, sizeof ProgramPaths.namedColors, Record().fileName);
  if (g.editProc) SetWindowLongPtr(Item(IDC_NAMED_NAME), GWL_WNDPROC, LONG_PTR(g.editProc));
  if (g.listProc) SetWindowLongPtr(Item(IDC_NAMED_LIST), GWL_WNDPROC, LONG_PTR(g.listProc));
  g.editProc = nullptr;
  g.listProc = nullptr;
  if (g.listFont) {
    // The controls let go of the font before it is deleted; otherwise they would hold a handle to
    // an object that is gone.
    SendDlgItemMessage(g.dialog, IDC_NAMED_LIST, WM_SETFONT, 0, 0);
    SendDlgItemMessage(g.dialog, IDC_NAMED_NOTE, WM_SETFONT, 0, 0);
    DeleteObject(g.listFont);
    g.listFont = HFONT();
  }
  g.stripTable.clear();
  if (g.stripPaletteSelected) {
    HWND strip = Item(IDC_NAMED_STRIP);
    if (HDC dc = GetDC(strip)) {
      SelectPalette(dc, g.stripPrevious, FALSE);
      ReleaseDC(strip, dc);
    }
    g.stripPaletteSelected = false;
  }
  if (g.stripCaptured) ReleaseCapture();
  if (HMENU menu = GetMenu(g.dialog)) {
    // A menu still attached is destroyed along with its window. Detaching it first makes the
    // DestroyMenu below the one that frees it.
    SetMenu(g.dialog, HMENU());
    DestroyMenu(menu);
  }
  EndDialog(g.dialog, result);
}

// ---- Messages -------------------------------------------------------------------------

void InitMenuPopup(HMENU popup, int index) {
  if (index == kFileMenu) {
    EnableMenuItem(popup, NCC_SAVE, MF_BYCOMMAND | (g.modified ? MF_ENABLED : MF_GRAYED));
  } else if (index == kEditMenu) {
    bool matching = IsMatchingKind(g.kind);
    bool selected = ListSelection() >= 0;
    EnableMenuItem(popup, NCC_ADD, MF_BYCOMMAND | (matching ? MF_GRAYED : MF_ENABLED));
    for (UINT id : {UINT(NCC_MIX), UINT(NCC_DELETE)})
      EnableMenuItem(popup, id, MF_BYCOMMAND | (!matching && selected ? MF_ENABLED : MF_GRAYED));
  }
}

void Command(WORD id, WORD code) {
  switch (id) {
    case IDOK:
      // The result is 1 just when an entry is selected, so callers don't take over a colour from a
      // text that matched nothing. When the save question is cancelled the dialog stays open.
      if (AskSaveColorSet()) EndNamedColorsDialog(ListSelection() >= 0 ? 1 : 0);
      return;
    case IDCANCEL:
      if (AskSaveColorSet()) EndNamedColorsDialog(0);
      return;
    // Posted, so the menu command is finished before closing the dialog destroys the menu it came
    // from.
    case NCC_EXIT: PostMessage(g.dialog, WM_COMMAND, IDCANCEL, 0); return;
    case IDC_NAMED_APPLY: ApplyCommand(); return;
    case IDC_NAMED_HELP: ShowHelp(kHelpContext, kHelpDialog); return;
    case NCC_NEW: NewCommand(); return;
    case NCC_OPEN: OpenCommand(); return;
    case NCC_SAVE: SaveCommand(); return;
    case NCC_SAVE_AS: SaveAsCommand(); return;
    case NCC_ADD: AddCommand(); return;
    case NCC_MIX: MixCommand(); return;
    case NCC_DELETE: DeleteCommand(); return;
    case NCC_SORT_HUE: SortCommand(true); return;
    case NCC_SORT_NAME: SortCommand(false); return;
    case IDC_NAMED_NAME:
      // Reacts to typing alone: changes made through SetNameText are marked by the flag, and the
      // focus test leaves out changes that arrive while another control is in use.
      if (code == EN_CHANGE && !g.settingName && GetFocus() == Item(IDC_NAMED_NAME)) NameTyped();
      return;
    case IDC_NAMED_TINT:
      if (code == EN_CHANGE) TintChanged();
      return;
    case IDC_NAMED_LIST:
      if (code == LBN_SELCHANGE) SelectionChanged();
      if (code == LBN_DBLCLK) Command(IDOK, 0);
      return;
    case IDC_NAMED_SET_BOX:
      if (code == CBN_SELCHANGE) SetBoxChosen();
      return;
  }
}

void MsgFrameNotice(UINT message, const MsgFrameRecord* notice) {
  if (!notice) return;
  if (notice->id == IDC_NAMED_SWATCH) {
    if (message == WM_PAINT) PaintSwatch(notice->dc, notice->control);
    if (message == WM_LBUTTONDBLCLK && g.set == NCS_NAMED) Command(ListSelection() < 0 ? NCC_ADD : NCC_MIX, 0);
    return;
  }
  if (notice->id != IDC_NAMED_STRIP) return;
  // The coordinate is signed: during a drag the mouse can be above the strip, and read as unsigned
  // that would be a huge value, scrolling to the end instead of the start.
  int y = int16_t(HIWORD(notice->lParam));
  switch (message) {
    case WM_PAINT: PaintStrip(notice->dc, notice->control); return;
    case WM_LBUTTONDOWN:
      if (!StripShown()) return;
      // Capturing the mouse keeps the moves coming when the pointer leaves the narrow strip, until
      // the button is released.
      SetCapture(notice->control);
      g.stripCaptured = true;
      StripTracked(notice->control, y);
      return;
    case WM_MOUSEMOVE:
      if (g.stripCaptured) StripTracked(notice->control, y);
      return;
    case WM_LBUTTONUP:
      if (!g.stripCaptured) return;
      StripTracked(notice->control, y);
      ReleaseCapture();
      g.stripCaptured = false;
      return;
  }
}

void DrawListItem(const DRAWITEMSTRUCT* item) {
  // An empty list asks for item -1 to be drawn, for its focus; there is no entry to read then.
  if (int16_t(item->itemID) < 0) return;
  if (!(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
  ColorSetRequest e;
  if (!ReadEntry(int16_t(item->itemData), &e)) return;
  bool selected = item->itemState & ODS_SELECTED;
  RECT r = item->rcItem;
  FillSystemColour(item->hDC, r, selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  // The colour takes the row's left part and leaves g.itemTextWidth for the name. In a list
  // narrower than that no colour is drawn and the text starts near the left edge.
  RECT swatch{r.left + kSwatchInset, r.top + kSwatchInset, r.right - kSwatchInset - g.itemTextWidth,
              r.bottom - kSwatchInset};
  if (swatch.right > swatch.left) FillColourRect(item->hDC, swatch, EntryColour(e.color));
  RECT text{std::max(swatch.right, r.left) + kSwatchInset, r.top, r.right, r.bottom};
  HGDIOBJ old = g.listFont ? SelectObject(item->hDC, g.listFont) : HGDIOBJ();
  SetBkMode(item->hDC, TRANSPARENT);
  SetTextColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  DrawText(item->hDC, e.name, -1, &text, DT_WORDBREAK | DT_NOPREFIX);
  if (g.listFont) SelectObject(item->hDC, old);
}

void MeasureListItem(MEASUREITEMSTRUCT* item) {
  RECT r;
  GetClientRect(Item(IDC_NAMED_LIST), &r);
  item->itemHeight = UINT(std::max<int>(1, r.bottom / kMeasureRows));
}

}  // namespace

// ---- The dialog procedure -------------------------------------------------------------

BOOL NAMEDCOLORSDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return InitDialog(dialog, reinterpret_cast<const NamedColorsRequest*>(lParam));
  // g.dialog is set by InitDialog and cleared after the run, so messages that arrive earlier, or
  // for another window, get the default treatment instead of reaching a state that doesn't belong
  // to them.
  if (dialog != g.dialog) return FALSE;
  switch (message) {
    case kMsgRefresh: Refresh(wParam == 1); return TRUE;
    case MSGFRAME_NOTIFY: MsgFrameNotice(UINT(wParam), reinterpret_cast<const MsgFrameRecord*>(lParam)); return TRUE;
    case WM_SIZE:
      if (g.layoutReady) LayOut();
      return TRUE;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      // The limit applies once the record has a smallest size; before that the system's own limits
      // stand.
      if (info && Record().minWidth) info->ptMinTrackSize = POINT{Record().minWidth, Record().minHeight};
      return TRUE;
    }
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (item && item->CtlID == UINT(IDC_NAMED_LIST)) MeasureListItem(item);
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item && item->CtlID == UINT(IDC_NAMED_LIST)) DrawListItem(item);
      return TRUE;
    }
    case WM_VSCROLL:
      if (HWND{HIWORD(lParam)} == Item(IDC_NAMED_TINT_SPIN)) TintSpun(int(wParam));
      return TRUE;
    case WM_INITMENUPOPUP:
      // A nonzero high word means the system menu, whose position numbers would be mistaken for
      // those of File and Edit.
      if (!HIWORD(lParam)) InitMenuPopup(HMENU(wParam), LOWORD(lParam));
      return TRUE;
    case WM_COMMAND: Command(WORD(wParam), HIWORD(lParam)); return TRUE;
    case WM_CLOSE: Command(IDCANCEL, 0); return TRUE;
    case WM_KEYDOWN:
      if (wParam == VK_F1) ShowHelp(kHelpContext, kHelpDialog);
      return TRUE;
    case WM_ERASEBKGND: {
      if (!ThreeDLookOn()) return FALSE;
      RECT r;
      GetClientRect(dialog, &r);
      FillSystemColour(HDC(wParam), r, COLOR_BTNFACE);
      return TRUE;
    }
    case kCtl3dBorderQuery:
    case kCtl3dSubclassQuery: return FALSE;
  }
  return FALSE;
}

// The name field: the page and arrow keys move the list's selection.
LRESULT NAMEDCOLORSEDITPROC(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC original = g.editProc ? g.editProc : DefWindowProc;
  if (message == WM_SETFOCUS) {
    LRESULT r = CallWindowProc(original, edit, message, wParam, lParam);
    // Comes after the original procedure has handled the focus, so that its own treatment of the
    // selection doesn't undo this one.
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, -1));
    return r;
  }
  if (message != WM_KEYDOWN || (wParam != VK_PRIOR && wParam != VK_NEXT && wParam != VK_UP && wParam != VK_DOWN))
    return CallWindowProc(original, edit, message, wParam, lParam);
  int count = ListCount();
  if (count == 0) return 0;
  int step = wParam == VK_PRIOR || wParam == VK_NEXT ? g.rows : 1;
  if (wParam == VK_PRIOR || wParam == VK_UP) step = -step;
  int selection = ListSelection();
  // Without a selection the first key press selects the entry found by typing, or the first one,
  // without adding the step. With position 10 selected and 7 rows, Page Down goes to 17, limited
  // to the last item.
  int position = selection < 0 ? std::max<int>(g.found, 0) : selection + step;
  position = std::clamp(position, 0, count - 1);
  ListSend(LB_SETCURSEL, WPARAM(position));
  // SelectionChanged gives the focus back to the name field. The detour through the list makes
  // that a real change of focus, so the field selects the whole new name. LB_SETCURSEL sends no
  // LBN_SELCHANGE, hence the direct call.
  SetFocus(Item(IDC_NAMED_LIST));
  SelectionChanged();
  MoveStripMarker();
  return 0;
}

// The list: Page Up and Page Down move the top by a page; every scroll
// moves the strip's marker.
LRESULT NAMEDCOLORSLBPROC(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC original = g.listProc ? g.listProc : DefWindowProc;
  if (message == WM_KEYDOWN && (wParam == VK_PRIOR || wParam == VK_NEXT)) {
    // Moves just the top of the list, not the selection. The top is kept between 0 and the last
    // full page: with 20 entries and 7 rows it stops at 13.
    int top = ListTop() + (wParam == VK_NEXT ? g.rows : -g.rows);
    top = std::clamp(top, 0, std::max(0, ListCount() - g.rows));
    ListSend(LB_SETTOPINDEX, WPARAM(top));
    MoveStripMarker();
    return 0;
  }
  // The list scrolls first; the marker is drawn from the new top index afterwards.
  LRESULT r = CallWindowProc(original, list, message, wParam, lParam);
  if (message == WM_VSCROLL || message == WM_KEYDOWN) MoveStripMarker();
  return r;
}

// Returns 1 for OK with a selected entry, 0 when closed without one, and a negative value when the
// dialog couldn't be run. The request may be null; the matching set and DialogColor are used then.
int RunNamedColorsDialog(HWND owner, const ColorDialogRequest* request) {
  RegisterProgramDialogs();
  RegisterMsgFrameClass(AppInstance);
  NamedColorsRequest rq{NCS_MATCHING, &DialogColor, 0};
  if (request) {
    rq.set = request->setSelector == NCS_NAMED ? int16_t(NCS_NAMED) : int16_t(NCS_MATCHING);
    if (request->colour) rq.colour = request->colour;
    rq.target = request->target;
  }
  int result = RunDialogParam(AppInstance, IDD_NAMED_COLORS, owner, NAMEDCOLORSDLG, LPARAM(&rq));
  g.dialog = HWND();
  return result == 1 ? 1 : result < 0 ? result : 0;
}

// ---- The file dialogs -----------------------------------------------------------------

namespace {

// A filter string whose last character separates its parts.
int LoadFilter(UINT id, char* out, int size) {
  int n = LoadString(AppInstance, id, out, size - 1);
  if (n <= 0) return 0;
  char separator = out[n - 1];
  for (int i = 0; i < n; ++i)
    if (out[i] == separator) out[i] = 0;
  out[n] = 0;
  return n;
}

bool HelpAsked(UINT message, WPARAM wParam) {
  return (message == WM_COMMAND && WORD(wParam) == pshHelp) || (message == WM_KEYDOWN && wParam == VK_F1);
}

// The file-information operation on a name; its request for the caller.
ColorSetRequest FileInfo(const char* path, uint16_t* result = nullptr) {
  // Static because the returned request still points at it; the name is good until the next call.
  static char name[kSetFileNameChars];
  CopyText(name, sizeof name, path);
  ColorSetRequest rq{};
  rq.fileName = name;
  uint16_t r = NamedColorSetCommand(CSO_FILE_INFO, &rq);
  if (result) *result = r;
  return rq;
}

// The file could be read as a set (binary or text), titled or not.
bool IsReadableSet(const ColorSetRequest& rq) { return rq.status == CSS_OK || rq.status == CSS_TEXT_FILE; }

// The search starts behind the directory, so a dot in a directory name isn't taken for an
// extension: \SETS.OLD\MINE has none. The result includes the dot, or is null.
const char* FileExtension(const char* path) {
  return std::strrchr(path + PathDirectory(path).size(), '.');
}

// Save As OK: a name without an extension gets the chosen type's.
void AddTypeExtension(HWND dialog) {
  char name[kFileChars];
  GetDlgItemText(dialog, edt1, name, sizeof name);
  if (!name[0] || FileExtension(name) || std::strpbrk(name, "*?")) return;
  int type = int(SendDlgItemMessage(dialog, cmb1, CB_GETCURSEL, 0, 0));
  char extension[8];
  LoadStringInto(type == 0 ? IDS_SET_EXTENSION : IDS_TEXT_SET_EXTENSION, extension, sizeof extension);
  AnsiLower(extension);
  size_t n = std::strlen(name);
  std::snprintf(name + n, sizeof name - n, "%s", extension);
  SetDlgItemText(dialog, edt1, name);
}

// 1 refuses the chosen name (the dialog stays).
UINT SaveNameChosen(HWND dialog, const OPENFILENAME* ofn) {
  const char* path = ofn ? ofn->lpstrFile : "";
  const char* extension = FileExtension(path);
  if (!extension || (lstrcmpi(extension, LoadStringStatic(IDS_SET_EXTENSION)) != 0 &&
                     lstrcmpi(extension, LoadStringStatic(IDS_TEXT_SET_EXTENSION)) != 0)) {
    MessageBoxById(IDS_CAP_NAMED_COLORS_FILE, IDS_INVALID_FILE_NAME, nullptr, MB_OK | MB_ICONEXCLAMATION);
    return 1;
  }
  ColorSetRequest info = FileInfo(path);
  if (IsReadableSet(info) && info.kind > 0) {
    MessageBoxById(IDS_CAP_NAMED_COLORS_FILE, IDS_RESERVED_FILE_NAME, nullptr, MB_OK | MB_ICONEXCLAMATION);
    return 1;
  }
  if (!IsReadableSet(info) && info.status != CSS_FILE_NOT_FOUND) {
    MessageBoxById(IDS_CAP_NAMED_COLORS_FILE, IDS_ERROR_READING_FILE, nullptr, MB_OK | MB_ICONEXCLAMATION);
    return 1;
  }
  // The title is fetched once the name has passed, while the field still exists; after the dialog
  // has closed it couldn't be read.
  if (g_fileDialogTitle) GetDlgItemText(dialog, IDC_COLORSET_DESCRIPTION, g_fileDialogTitle, kTitleChars + 1);
  return 0;
}

}  // namespace

UINT NAMEDCOLORSOPENHOOK(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    CenterDialog(dialog);
    return TRUE;
  }
  if (HelpAsked(message, wParam)) {
    ShowHelp(kHelpContext, kHelpOpenSet);
    return 1;
  }
  if (message == WM_COMMAND && WORD(wParam) == edt1 && HIWORD(lParam) == EN_CHANGE) {
    char name[kFileChars];
    GetDlgItemText(dialog, edt1, name, sizeof name);
    uint16_t found = 0;
    // Shows the title of the file being typed. A name that isn't a set clears the text, so it
    // doesn't describe an earlier name.
    ColorSetRequest info = FileInfo(name, &found);
    SetDlgItemText(dialog, IDC_COLORSET_DESCRIPTION_TEXT, found ? info.title : "");
    return 0;
  }
  if (g_fileNameOk && message == g_fileNameOk) {
    const auto* ofn = reinterpret_cast<const OPENFILENAME*>(lParam);
    uint16_t found = 0;
    FileInfo(ofn ? ofn->lpstrFile : "", &found);
    if (found) return 0;
    MessageBoxById(IDS_CAP_NAMED_COLORS_FILE, IDS_NOT_A_COLOR_SET, nullptr, MB_OK | MB_ICONEXCLAMATION);
    return 1;
  }
  return 0;
}

UINT NAMEDCOLORSSAVEHOOK(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    CenterDialog(dialog);
    SendDlgItemMessage(dialog, IDC_COLORSET_DESCRIPTION, EM_LIMITTEXT, kTitleChars, 0);
    SetDlgItemText(dialog, IDC_COLORSET_DESCRIPTION, g_fileDialogTitle ? g_fileDialogTitle : "");
    return TRUE;
  }
  if (HelpAsked(message, wParam)) {
    ShowHelp(kHelpContext, kHelpSaveSet);
    return 1;
  }
  if (message == WM_COMMAND && WORD(wParam) == IDOK) {
    // Returning 0 afterwards lets the common dialog go on with its own OK handling, now on the
    // completed name.
    AddTypeExtension(dialog);
    return 0;
  }
  if (g_fileNameOk && message == g_fileNameOk) return SaveNameChosen(dialog, reinterpret_cast<const OPENFILENAME*>(lParam));
  return 0;
}

// Returns 1 when a name was chosen and 0 on cancelling, when the request is left as it was. It
// only settles name, format, title and model; loading or writing the set is the caller's work.
// rq->fileName has to point at a buffer of kSetFileNameChars.
int16_t RunColorSetFileDialog(HWND owner, ColorSetRequest* rq, int16_t mode) {
  if (!rq || !rq->fileName) return 0;
  RegisterProgramDialogs();
  if (!g_fileNameOk) g_fileNameOk = RegisterWindowMessage(FILEOKSTRING);
  bool save = mode == kColorSetSaveAs;
  std::vector<char> block;
  try {
    block.assign(sizeof(OPENFILENAME) + kFileChars + kFilterChars, 0);
  } catch (...) {
    ErrorBox(IDS_CAP_NAMED_COLORS, IDS_WINDOWS_RESOURCE_ERROR, nullptr, save ? kLocSaveRecord : kLocOpenRecord,
             MB_ICONEXCLAMATION);
    return 0;
  }
  char file[kFileChars] = "", directory[kFileChars] = "", name[kFileChars] = "", filter[kFilterChars];
  LoadFilter(save ? IDS_COLOR_SET_SAVE_FILTERS : IDS_COLOR_SET_OPEN_FILTERS, filter, sizeof filter);
  if (rq->fileName[0]) SplitPathName(directory, name, rq->fileName);
  size_t n = std::strlen(directory);
  if (n > 1 && (directory[n - 1] == '\\' || directory[n - 1] == '/')) directory[n - 1] = 0;
  if (save) {
    if (name[0])
      CopyText(file, sizeof file, name);
    else
      std::snprintf(file, sizeof file, "*%s", LoadStringStatic(IDS_TEXT_SET_EXTENSION));
  }
  char title[kSetTitleChars];
  CopyText(title, sizeof title, rq->title);
  g_fileDialogTitle = title;
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = AppInstance;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = rq->textFlag && *rq->textFlag ? 2 : 1;
  ofn.lpstrFile = file;
  // The limit is that of the caller's buffer, not of the larger local one, so an accepted path can
  // be copied back whole.
  ofn.nMaxFile = kSetFileNameChars;
  ofn.lpstrInitialDir = directory[0] ? directory : nullptr;
  ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_SHOWHELP | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
  ofn.Flags |= save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN : OFN_FILEMUSTEXIST;
  ofn.lpTemplateName = MAKEINTRESOURCE(save ? IDD_SAVE_COLOR_SET : IDD_OPEN_COLOR_SET);
  ofn.lpfnHook = save ? NAMEDCOLORSSAVEHOOK : NAMEDCOLORSOPENHOOK;
  ofn.lCustData = LPARAM(title);
  BOOL chosen = save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
  // The pointer leads to a local array, so it is cleared as soon as the hooks can no longer run.
  g_fileDialogTitle = nullptr;
  if (!chosen) return 0;
  CopyText(rq->fileName, kSetFileNameChars, file);
  const char* extension = FileExtension(file);
  // Decided by the extension the user ended up with, not by the chosen filter: everything except
  // the set extension is text.
  int16_t text = extension && lstrcmpi(extension, LoadStringStatic(IDS_SET_EXTENSION)) == 0 ? 0 : 1;
  if (rq->textFlag) *rq->textFlag = text;
  if (save) {
    // The save filters from the third to the fifth choose the colour model of the file; the others
    // mean CMYK.
    constexpr DWORD kRgbFilter = 3, kHslFilter = 4, kHsvFilter = 5;
    rq->model = ofn.nFilterIndex == kRgbFilter   ? int16_t(CM_RGB)
                : ofn.nFilterIndex == kHslFilter ? int16_t(CM_HSL)
                : ofn.nFilterIndex == kHsvFilter ? int16_t(CM_HSV)
                                                 : int16_t(CM_CMYK);
    CopyText(rq->title, sizeof rq->title, title);
    NamedColorSetCommand(CSO_SET_TITLE, rq);
  }
  return 1;
}

// ---- Mixing an entry ------------------------------------------------------------------

namespace {

constexpr int16_t kMixShowName = 1;
constexpr int16_t kPreferredModel = -1;

// The name goes through the mixer's own buffer, so it is cut to kMixNameChars - 1 characters.
// Colour and name are written back just for a result of 1.
int RunMixColors(HWND owner, ColorValue* colour, char* name) {
  MixColorsRequest rq{};
  rq.mode = kMixShowName;
  rq.model = kPreferredModel;
  rq.colour = *colour;
  CopyText(rq.name, sizeof rq.name, name);
  int result = RunMixColorsDialog(owner, &rq);
  if (result != 1) return result;
  *colour = rq.colour;
  CopyText(name, kSetEntryNameChars, rq.name);
  return result;
}

}  // namespace

// MixNamedColor calls the mixer through this pointer, so another function can take its place; it
// must return 1 for an accepted colour.
int (*NamedColorMixer)(HWND owner, ColorValue* colour, char* name) = RunMixColors;

// Works on copies, so a cancelled mix leaves the request unchanged. An accepted colour gets a new
// sort key along with it, which keeps sorting by hue in step with the colour.
int16_t MixNamedColor(HWND owner, ColorSetRequest* rq) {
  if (!rq) return 0;
  ColorValue colour = rq->color;
  char name[kSetEntryNameChars];
  CopyText(name, sizeof name, rq->name);
  if (NamedColorMixer(owner, &colour, name) != 1) return 0;
  rq->color = colour;
  CopyText(rq->name, sizeof rq->name, name);
  KeyOfColour(rq);
  return 1;
}

// ---- Helpers --------------------------------------------------------------------------

bool NameHasWordStarting(const char* name, const char* typed, bool skipFirstWord) {
  size_t length = std::min(std::strlen(typed), size_t(kSearchChars));
  if (!length) return false;
  bool first = true;
  for (const char* p = name; *p;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    if (!(first && skipFirstWord) && strncasecmp(p, typed, length) == 0) return true;
    first = false;
    while (*p && *p != ' ' && *p != '\t') ++p;
  }
  return false;
}

// Gaps follow 1, 4, 13, 40 and so on as long as they don't exceed a ninth of the count, and are
// returned widest first: 100 items give 4, 1 and 1000 give 40, 13, 4, 1. Even an empty list gets
// the gap 1. The capacity must hold them all, because the smallest are written last and the final
// pass with gap 1 completes the sort.
int ShellSortGaps(int count, int* gaps, int capacity) {
  int ascending[32];
  int n = 0;
  for (int gap = 1; n < 32 && (n == 0 || gap <= count / 9); gap = 3 * gap + 1) ascending[n++] = gap;
  int written = 0;
  for (int i = n - 1; i >= 0 && written < capacity; --i) gaps[written++] = ascending[i];
  return written;
}

// ---- The menu -------------------------------------------------------------------------

namespace {

// One item of the binary menu template. MF_POPUP opens a submenu made of the lines that follow,
// and MF_END marks the last item of its level; without it the menu loader would read on past the
// end.
struct MenuLine {
  uint16_t flags;
  uint16_t id;
  const char* text;
};
constexpr MenuLine kNamedColorsMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, NCC_NEW, "&New"},
    {0, NCC_OPEN, "&Open..."},
    {0, NCC_SAVE, "&Save"},
    {0, NCC_SAVE_AS, "Save &as..."},
    {MF_SEPARATOR, 0, ""},
    {MF_END, NCC_EXIT, "E&xit"},
    {MF_POPUP | MF_END, 0, "&Edit"},
    {0, NCC_ADD, "&Add..."},
    {0, NCC_MIX, "&Mix..."},
    {0, NCC_DELETE, "&Delete"},
    {MF_SEPARATOR, 0, ""},
    {0, NCC_SORT_HUE, "Sort by &hue"},
    {MF_END, NCC_SORT_NAME, "Sort by &name"},
};

// Kept for the life of the program, since the registered resource entry points at these bytes.
std::vector<uint8_t> g_menuBytes;

void RegisterNamedColorsMenu() {
  // Registered once; the dialog may be opened many times.
  if (!g_menuBytes.empty()) return;
  {
    auto word = [](int v) {
      // Words are stored with the low byte first, as the template format requires: 300, which is
      // 0x012C, becomes 2C 01.
      g_menuBytes.push_back(uint8_t(v & 0xFF));
      g_menuBytes.push_back(uint8_t((v >> 8) & 0xFF));
    };
    word(0);  // version
    word(0);  // header size
    for (const MenuLine& line : kNamedColorsMenu) {
      word(line.flags);
      // A popup item has no id in the template; its text follows the flags directly. Writing one
      // would shift everything after it.
      if (!(line.flags & MF_POPUP)) word(line.id);
      for (const char* c = line.text; *c; ++c) g_menuBytes.push_back(uint8_t(*c));
      g_menuBytes.push_back(0);
    }
  }
  // The address is taken after the last byte was added, because a growing vector moves its
  // contents.
  const ResourceEntry entry{RT_MENU, kMenuName, g_menuBytes.data(), DWORD(g_menuBytes.size())};
  KernelRegisterResources(AppInstance, &entry, 1);
}

}  // namespace
