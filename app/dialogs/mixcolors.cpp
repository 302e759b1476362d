/*
 * Runs a modal dialog that mixes one colour in RGB, CMYK, HSL or HSV through number fields,
 * channel bars and a hue and saturation wheel. Each dialog's MixerState lies in a linked list of
 * global memory blocks keyed by the window; the dialog procedure copies it out for a message, lets
 * the handlers change it and copies it back. Edits, spins and bar picks go through the fields into
 * the channels, wheel picks go into the channels directly, and swatch, bars and marker are then
 * redrawn. The two pictures are shared by the module and exist only while the dialog is open.
 */
#include "app/dialogs/mixcolors.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "app/bars/colorbar.h"
#include "app/dialogs/coloredit.h"
#include "app/dialogs/swatches.h"
#include "base/coord.h"
#include "base/dlgfields.h"
#include "base/dlghelp.h"
#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/msgframe.h"
#include "base/preferences.h"
#include "base/res/dialogs.h"
#include "base/res/settingstrings.h"
#include "base/res/strings.h"
#include "base/settingsaccess.h"
#include "base/threedlook.h"
#include "base/trace.h"
#include "base/uihelp.h"
#include "base/viewtable.h"
#include "color/attributeapply.h"
#include "color/drawingpalette.h"
#include "model/atoms.h"
#include "model/attributes.h"
#include "model/geometry.h"
#include "model/select.h"
#include "render/dither.h"
#include "render/outputpalette.h"

// Head of the record list. A null handle is an empty list, and new records are put in front.
HGLOBAL MixerInstances;

// ---- The working record and the instance list -----------------------------------------

void InitMixerState(MixerState* s) {
  *s = MixerState{};
  // No model yet. ChannelsToRgb would take -1 as RGB, so a real model has to be set before the
  // channels are converted.
  s->model = -1;
  // Black as CMYK channels: no cyan, magenta or yellow, then black and tint at their full 200,
  // then the fixed sixth value.
  const int16_t black[kMixChannels] = {0, 0, 0, 200, 200, 128};
  std::copy(std::begin(black), std::end(black), s->channels);
  s->pivot = IDC_MIX_PIVOT1;
  // Negative means that no marker is drawn yet, and EraseMarker then leaves the wheel alone.
  s->markerX = s->markerY = -1;
}

namespace {

// A node: the key, the data block, the next node.
enum NodeWord { NW_KEY = 0, NW_DATA = 1, NW_NEXT = 2, kNodeWords = 3 };

// A node is three 16-bit words, so handles are stored as plain words and turned back into handles
// here; 0 ends the list.
HGLOBAL NodeHandle(uint16_t word) { return HGLOBAL(word); }

// Walks the list to the node of the key; the node's handle, 0 when absent
// or a node cannot be locked (traced under the caller's name).
HGLOBAL FindNode(HGLOBAL head, HWND key, const char* caller) {
  for (HGLOBAL node = head; node;) {
    // The lock lasts for one turn of the loop, so the node found is returned unlocked and the
    // caller must lock it again.
    GlobalLockRef lock(node);
    auto* words = lock.As<uint16_t>();
    if (!words) {
      Trace("mixcolor: %s() unable to lock record in list", caller);
      return HGLOBAL();
    }
    if (words[NW_KEY] == key.value) return node;
    node = NodeHandle(words[NW_NEXT]);
  }
  return HGLOBAL();
}

HGLOBAL DataOf(HGLOBAL node) {
  GlobalLockRef lock(node);
  auto* words = lock.As<uint16_t>();
  return words ? NodeHandle(words[NW_DATA]) : HGLOBAL();
}

// Copies the record out, in, or both, according to which pointer is given. Returns 0 when done and
// 1 when the key is absent or the block cannot be used, in which case neither side is changed.
uint16_t CopyData(HGLOBAL head, HWND key, void* out, const void* in, uint16_t bytes, const char* caller) {
  HGLOBAL node = FindNode(head, key, caller);
  if (!node) return 1;
  HGLOBAL data = DataOf(node);
  GlobalLockRef lock(data);
  auto* block = lock.As<uint8_t>();
  // A block smaller than the caller's size is refused, since the copy would run past its end.
  if (!block || GlobalSize(data) < bytes) {
    Trace("mixcolor: %s() unable to lock record in list", caller);
    return 1;
  }
  if (out) std::memcpy(out, block, bytes);
  if (in) std::memcpy(block, in, bytes);
  return 0;
}

}  // namespace

// Allocates a node and a data block and links the node at the head. Until Release the two owners
// free their blocks, so each early return leaves the list as it was. The key is not checked for
// duplicates: a second record of the same window would hide the first from the search.
uint16_t AddInstData(HGLOBAL* head, HWND key, const void* data, uint16_t bytes) {
  OwnedGlobal node(GlobalAlloc(GMEM_MOVEABLE, kNodeWords * sizeof(uint16_t)));
  OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE, bytes));
  if (!node.handle || !block.handle) return 1;
  {
    GlobalLockRef dataLock(block.handle);
    auto* to = dataLock.As<uint8_t>();
    if (!to) return 1;
    std::memcpy(to, data, bytes);
  }
  GlobalLockRef nodeLock(node.handle);
  auto* words = nodeLock.As<uint16_t>();
  if (!words) return 1;
  words[NW_KEY] = key.value;
  // Only now, with nothing left that can fail, does the node take over the data block.
  words[NW_DATA] = block.Release().value;
  words[NW_NEXT] = head->value;
  // The node is unlocked before its handle becomes the head of the list.
  nodeLock.Release();
  *head = node.Release();
  return 0;
}

uint16_t GetInstData(HGLOBAL head, HWND key, void* data, uint16_t bytes) {
  return CopyData(head, key, data, nullptr, bytes, "GetInstData");
}

uint16_t SetInstData(HGLOBAL head, HWND key, const void* data, uint16_t bytes) {
  return CopyData(head, key, nullptr, data, bytes, "SetInstData");
}

// Unlinks the window's node and frees it with its data. Returns 1 when the key is absent or a lock
// fails, and the list is then unchanged.
uint16_t DelInstData(HGLOBAL* head, HWND key) {
  HGLOBAL previous{};
  for (HGLOBAL node = *head; node;) {
    GlobalLockRef lock(node);
    auto* words = lock.As<uint16_t>();
    if (!words) {
      Trace("mixcolor: DelInstData() unable to lock record in list");
      return 1;
    }
    // Read before anything is freed, because the link to the rest of the list lies inside the
    // node.
    HGLOBAL next = NodeHandle(words[NW_NEXT]);
    if (words[NW_KEY] != key.value) {
      previous = node;
      node = next;
      continue;
    }
    HGLOBAL data = NodeHandle(words[NW_DATA]);
    // With a previous node its link skips the removed one; without one the removed node was the
    // head, so the head itself moves on.
    if (previous) {
      GlobalLockRef prevLock(previous);
      auto* prev = prevLock.As<uint16_t>();
      if (!prev) {
        Trace("mixcolor: DelInstData() failed to lock prev link");
        return 1;
      }
      prev[NW_NEXT] = next.value;
    } else {
      *head = next;
    }
    // The node must be unlocked before it is freed, as GlobalFree does not free a locked block.
    lock.Release();
    GlobalFree(data);
    GlobalFree(node);
    return 0;
  }
  return 1;
}

// ---- Conversions -------------------------------------------------------------------------

void ChannelsToRgb(int16_t model, const int16_t* c, int16_t* r, int16_t* g, int16_t* b) {
  switch (model) {
    case CM_CMYK: CmykToRgb(c[MC_CYAN], c[MC_MAGENTA], c[MC_YELLOW], c[MC_BLACK], c[MC_TINT], c[MC_SIXTH], r, g, b); return;
    case CM_HSL: HslToRgb(c[0], c[1], c[2], r, g, b); return;
    case CM_HSV: HsvToRgb(c[0], c[1], c[2], r, g, b); return;
    default: *r = c[0], *g = c[1], *b = c[2]; return;
  }
}

void ChannelsToHsl(int16_t model, const int16_t* c, int16_t* h, int16_t* s, int16_t* l) {
  // HSL channels are handed over as they are. Going through RGB would lose the hue of a grey,
  // which RGB cannot hold.
  if (model == CM_HSL) {
    *h = c[0], *s = c[1], *l = c[2];
    return;
  }
  int16_t r, g, b;
  ChannelsToRgb(model, c, &r, &g, &b);
  RgbToHsl(r, g, b, h, s, l);
}

// Writes all six CMYK channels. blackLimit matters only when the colour comes from another model;
// CMYK channels are copied unchanged.
void ChannelsToCmyk(int16_t model, const int16_t* c, double blackLimit, int16_t* out) {
  if (model == CM_CMYK) {
    std::copy(c, c + kMixChannels, out);
    return;
  }
  int16_t r, g, b;
  ChannelsToRgb(model, c, &r, &g, &b);
  RgbToCmykBlackLimit(r, g, b, int16_t(blackLimit), &out[0], &out[1], &out[2], &out[3], &out[4], &out[5]);
}

void ConvertChannels(int16_t newModel, MixerState* s) {
  int16_t r, g, b;
  // RGB is worked out first, since the new channels overwrite the old ones in the same array.
  ChannelsToRgb(s->model, s->channels, &r, &g, &b);
  int16_t* c = s->channels;
  switch (newModel) {
    // CMYK fills all six channels. The other models write three and leave the last three as they
    // were, so those mean nothing outside CMYK.
    case CM_CMYK: RgbToCmykBlackLimit(r, g, b, int16_t(s->blackLimit), &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]); break;
    case CM_HSL: RgbToHsl(r, g, b, &c[0], &c[1], &c[2]); break;
    case CM_HSV: RgbToHsv(r, g, b, &c[0], &c[1], &c[2]); break;
    default: c[0] = r, c[1] = g, c[2] = b; break;
  }
  s->model = newModel;
}

// ---- The pictures ------------------------------------------------------------------------

namespace {

// One pixel per colour of the ramp: the picture is a single row of 32 pixels, stretched or
// dithered to the size of the bar.
constexpr int kRangePictureWidth = 32;
constexpr int kPictureColours = 256;
constexpr int kDibHeaderBytes = 40;
constexpr double kDegreesPerRadian = 57.29577951;
// Ten degrees in radians, the angle one sector of the wheel covers.
constexpr double kRadiansPerSector = 0.17453292519888888;
constexpr int kDegreesInTurn = 360;
constexpr int16_t kFullSaturation = 200;
constexpr int16_t kMidLightness = 100;

// Writes the value low byte first, as the DIB header wants it, at any offset and without an
// aligned access.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
// DIB rows are padded to a multiple of four bytes: a width of 32 stays 32, a width of 33 takes 36.
int RowBytes8(int width) { return (width + 3) & ~3; }

// A packed 8-bit DIB with a table of 256 entries, bottom-up rows.
std::vector<uint8_t> EightBitPicture(int width, int height) {
  // Header, 1024 bytes of colour table and the rows in one zeroed block. The zeros also stand for
  // header fields not set below, among them the compression (none), and for a table that is black
  // until it is filled.
  std::vector<uint8_t> b(kDibHeaderBytes + 4 * kPictureColours + size_t(RowBytes8(width)) * height, 0);
  Put32(b, 0, kDibHeaderBytes);
  Put32(b, 4, uint32_t(width));
  Put32(b, 8, uint32_t(height));
  Put16(b, 12, 1);
  Put16(b, 14, 8);
  Put32(b, 20, uint32_t(RowBytes8(width) * height));
  Put32(b, 32, kPictureColours);
  return b;
}
uint8_t* PixelRow(std::vector<uint8_t>& b, int width, int height, int y) {
  // y counts from the top while the rows are stored from the bottom, so y 0 is the last row in
  // memory.
  return b.data() + kDibHeaderBytes + 4 * kPictureColours + size_t(RowBytes8(width)) * (height - 1 - y);
}

std::vector<uint8_t> BuildRangePicture() {
  std::vector<uint8_t> b = EightBitPicture(kRangePictureWidth, 1);
  uint8_t* row = PixelRow(b, kRangePictureWidth, 1, 0);
  // Each pixel's index is its own position, so a new ramp needs only new table colours and the
  // pixels never change.
  for (int k = 0; k < kRangePictureWidth; ++k) row[k] = uint8_t(k);
  return b;
}

std::vector<uint8_t> BuildWheelPicture() {
  std::vector<uint8_t> b = EightBitPicture(kWheelPictureSide, kWheelPictureSide);
  for (int y = 0; y < kWheelPictureSide; ++y) {
    uint8_t* row = PixelRow(b, kWheelPictureSide, kWheelPictureSide, y);
    for (int x = 0; x < kWheelPictureSide; ++x) row[x] = WheelPictureIndex(x, y);
  }
  return b;
}

}  // namespace

// The table entry of a wheel pixel: rings from the centre outwards, sectors anticlockwise from the
// right. FillWheelPalette fills the table by the same formula, so the two must change together.
uint8_t WheelPictureIndex(int x, int y) {
  double half = kWheelPictureSide / 2.0;
  // Measured from the middle of the pixel, with y turned to point up as angles expect.
  double dx = x + 0.5 - half, dy = half - (y + 0.5);
  double distance = std::sqrt(dx * dx + dy * dy);
  // Pixels outside the disc share entry 0 with the first sector's centre; DrawWheelPart clips them
  // away, so that colour does not show there.
  if (distance >= half) return 0;
  int ring = std::min(int(distance / kWheelRingPixels), kWheelRings - 1);
  double degrees = std::atan2(dy, dx) * kDegreesPerRadian;
  if (degrees < 0) degrees += kDegreesInTurn;
  // Rounded to the nearest ten degrees, so each sector lies around its hue: 14 degrees gives
  // sector 1, 16 gives sector 2. The modulo brings angles that round up to a full turn back to the
  // start.
  int sector = int(std::floor(degrees / 10.0 + 0.5)) % kWheelSectors;
  return uint8_t(kWheelRings * sector + ring);
}

int16_t WheelSectorHue(int sector) {
  // The product stays a hair under ten degrees a sector and is cut, not rounded, so sector 1 has
  // hue 9 and sector 9 has hue 89.
  double hue = kDegreesPerRadian * (sector * kRadiansPerSector);
  return int16_t(std::trunc(std::min(std::max(hue, 0.0), double(kDegreesInTurn))));
}

// Runs evenly from 0 in the innermost ring, a grey, to 200 in the outermost.
int16_t WheelRingSaturation(int ring) { return int16_t(ring * kFullSaturation / (kWheelRings - 1)); }

void RegisterMixerPictures() {
  // Building and registering happens once per run, however often the dialog is opened.
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Static, because the resource entries point into these vectors and their bytes have to outlive
  // this call.
  static std::vector<uint8_t> range = BuildRangePicture();
  static std::vector<uint8_t> wheel = BuildWheelPicture();
  const ResourceEntry entries[] = {
      {RT_BITMAP, "MC_RANGE", range.data(), DWORD(range.size())},
      {RT_BITMAP, "MC_HxS", wheel.data(), DWORD(wheel.size())},
  };
  KernelRegisterResources(AppInstance, entries, std::size(entries));
}

// ---- The dialog --------------------------------------------------------------------------

namespace {

constexpr int16_t kMixHelpContext = 1230;
constexpr int kModelNameChars = 40;
constexpr int kFieldChars = 16;
// Three digits are enough for the largest numbers the fields accept, 100 and 360.
constexpr int kFieldLimit = 3;
constexpr int16_t kPercent = 100;
// The percent fields hold half of what the channel holds: 100 percent is 200 in the inks,
// saturation, lightness and value.
constexpr int16_t kHueFieldMax = 360;
// A hue field accepts 360, but the hue bar ends at 359 and the spin goes from 359 to 0.
constexpr int16_t kHueMax = 359;
constexpr int16_t kRgbMax = 255;
constexpr int16_t kInkMax = 200;
constexpr int16_t kCmykSixth = 128;
constexpr int kSpinPage = 10;
constexpr int kBarWidth = 102;
constexpr int kRowGap = 6;
constexpr int kFrameHeight = 5;
constexpr int kBarSteps = 12;
constexpr int kHueBarSteps = 32;
constexpr int kMarkerBox = 14;
constexpr int kDitherDisplayColours = 256;
constexpr int kBrushDisplayColours = 16;
constexpr int16_t kDitherPaletteMode = 8;
constexpr int16_t kDitherPlainMode = 10;
// Palette entries given over to the two halves of the swatch, whose colours SwatchBrush changes in
// place.
constexpr int kSwatchCurrentEntry = 242;
constexpr int kSwatchStartEntry = 243;
constexpr double kDegreesToRadians = 0.01745329252;
constexpr double kHalfDegreeToRadians = 0.008726646259944444;

const char* const kModelNames[] = {"RGB", "CMYK", "HSL", "HSV"};
constexpr int kModels = 4;

// The cached pictures: the two resources and their dithered copies.
struct MixerPictures {
  HGLOBAL range, wheel, rangeDithered, wheelDithered;
};
MixerPictures g_pictures;
// Whether the button is held on a bar or the wheel, and which control took it.
bool g_dragging;
int g_dragControl;
// A refused field waits for its focus to come back: the focus that leaves
// another field on the way is not checked again (that would beep twice).
bool g_refusalPending;

int Row(int id, int first) { return (id - first) / kMixRowStep; }
// Bar, spin, field and unit ids of a row lie kMixRowStep apart, while label, frame and pivot ids
// follow each other by one.
int FieldId(int row) { return IDC_MIX_FIELD1 + kMixRowStep * row; }
int SpinId(int row) { return IDC_MIX_SPIN1 + kMixRowStep * row; }
int BarId(int row) { return IDC_MIX_BAR1 + kMixRowStep * row; }
int UnitId(int row) { return IDC_MIX_UNIT1 + kMixRowStep * row; }
int RowOfField(int id) {
  for (int row = 0; row < kMixRows; ++row)
    if (FieldId(row) == id) return row;
  return -1;
}
// A bar and the frame above it answer to the same row, so a press on the indicator strip works
// like one on the bar.
int RowOfBar(int id) {
  for (int row = 0; row < kMixRows; ++row)
    if (BarId(row) == id || id == IDC_MIX_FRAME1 + row) return row;
  return -1;
}
int ModelRows(int16_t model) { return model == CM_CMYK ? 4 : 3; }
bool HueModel(int16_t model) { return model == CM_HSL || model == CM_HSV; }

// Makes a block of its own from the resource because the colour table is rewritten while the
// dialog runs. Returns a null handle when the picture is not found or memory is short; the drawing
// then skips it.
HGLOBAL CopyResourceToMemory(const char* name) {
  HRSRC found = FindResource(AppInstance, name, RT_BITMAP);
  if (!found) return HGLOBAL();
  HGLOBAL loaded = LoadResource(AppInstance, found);
  if (!loaded) return HGLOBAL();
  DWORD size = SizeofResource(AppInstance, found);
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  const void* from = LockResource(loaded);
  if (copy && from) {
    GlobalLockRef to(copy);
    if (to.As<uint8_t>()) std::memcpy(to.As<uint8_t>(), from, size);
  }
  if (from) UnlockResource(loaded);
  FreeResource(loaded);
  return copy;
}

void FreePicture(HGLOBAL* h) {
  // The handle is cleared after the free, so freeing twice does no harm. Closing relies on that:
  // CloseMixer and Destroyed both free the pictures.
  if (*h) GlobalFree(*h);
  *h = HGLOBAL();
}
void FreeMixerPictures() {
  FreePicture(&g_pictures.range);
  FreePicture(&g_pictures.wheel);
  FreePicture(&g_pictures.rangeDithered);
  FreePicture(&g_pictures.wheelDithered);
}

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

// The child's rectangle in the dialog's client coordinates, which MoveWindow needs; a control that
// does not exist gives an empty rectangle.
RECT ChildRect(HWND dialog, int id) {
  RECT r{};
  HWND child = Item(dialog, id);
  if (!child) return r;
  GetWindowRect(child, &r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  MapWindowPoints(HWND(), dialog, corners, 2);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}
int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }
void Place(HWND dialog, int id, int x, int y, int w, int h) {
  // Moves without repainting, as the layout is done while the dialog is being set up.
  if (HWND child = Item(dialog, id)) MoveWindow(child, x, y, w, h, FALSE);
}
void Show(HWND dialog, int id, bool shown) {
  if (HWND child = Item(dialog, id)) ShowWindow(child, shown ? SW_SHOW : SW_HIDE);
}

COLORREF Background() { return GetSysColor(ThreeDLookOn() ? COLOR_BTNFACE : COLOR_WINDOW); }
bool UsesPalette() { return AppPalette.palette != HPALETTE(); }
// Pictures are dithered to the palette's colour cube when it has one, else
// to the 16 standard colours.
int16_t DitherMode() { return UsesPalette() && AppPalette.cubeLayout ? kDitherPaletteMode : kDitherPlainMode; }

// ---- Fields ------------------------------------------------------------------------------

// The number a field shows, false when it holds none.
bool FieldNumber(HWND dialog, int id, int16_t* out) {
  char text[kFieldChars] = "";
  GetDlgItemText(dialog, id, text, sizeof text);
  return GetDlgFieldInt(out, text, 1, HWND(), id) == 0;
}
// Writes the number unless the field shows it already (an empty field,
// which reads as 0, gets its 0 written).
void SetFieldNumber(HWND dialog, int id, int16_t value) {
  char text[kFieldChars], shown[kFieldChars] = "";
  std::snprintf(text, sizeof text, "%d", value);
  GetDlgItemText(dialog, id, shown, sizeof shown);
  int16_t number;
  // Matching text stays untouched, so a field being edited keeps its caret and selection when the
  // values are shown again.
  if (shown[0] && FieldNumber(dialog, id, &number) && number == value) return;
  SetDlgItemText(dialog, id, text);
}

int16_t FieldMax(int16_t model, int row) { return HueModel(model) && row == 0 ? kHueFieldMax : kPercent; }

// The channel as its field shows it.
int16_t ShownValue(int16_t model, int16_t value) {
  // RGB goes from 0 to 255 onto percent: 128 shows as 50. The other channels are halved, so 200
  // shows as 100.
  if (model == CM_RGB) return RoundToShort(value * 100 * (1.0 / kRgbMax));
  return RoundToShort(value * 0.5);
}
int16_t RowShownValue(int16_t model, int row, int16_t value) {
  // Hue is held and shown in degrees, without scaling.
  return HueModel(model) && row == 0 ? value : ShownValue(model, value);
}

// The channel a field's number stands for.
int16_t ChannelFromField(int16_t model, int row, int16_t field, bool clamp) {
  // The inverse of RowShownValue, except for rounding: an RGB channel of 129 shows as 51 and is
  // read back as 130. Reading the fields can therefore move a colour slightly.
  if (HueModel(model) && row == 0) return field;
  if (model == CM_RGB) {
    int16_t v = RoundToShort(field * kRgbMax * 0.01);
    return clamp ? std::clamp<int16_t>(v, 0, kRgbMax) : v;
  }
  int16_t v = int16_t(2 * field);
  return clamp ? std::clamp<int16_t>(v, 0, kInkMax) : v;
}

void MoveWheelMarker(HWND dialog, MixerState& s);
void PaintChannelBars(HWND dialog, const MixerState& s, int onlyBar, bool paintNotice, HDC dc = HDC());
void RepaintSwatch(HWND dialog, const MixerState& s);

// Writes the channels into their fields and redraws the bars that follow changes. In CMYK a
// changed or unreadable black field also moves the wheel marker.
void ShowChannelValues(HWND dialog, MixerState& s) {
  bool blackChanged = false;
  for (int row = 0; row < ModelRows(s.model); ++row) {
    // The old number is read before the field is overwritten, as it is the only trace of a change
    // of black.
    int16_t before = 0;
    bool read = FieldNumber(dialog, FieldId(row), &before);
    int16_t value = RowShownValue(s.model, row, s.channels[row]);
    SetFieldNumber(dialog, FieldId(row), value);
    if (s.model == CM_CMYK && row == MC_BLACK && (!read || before != value)) blackChanged = true;
  }
  if (s.model == CM_CMYK) SetFieldNumber(dialog, IDC_MIX_TINT, int16_t(s.channels[MC_TINT] / 2));
  if (blackChanged) MoveWheelMarker(dialog, s);
  PaintChannelBars(dialog, s, 0, false);
}

// The wheel colour is kept apart from the channels because black and white have no hue of their
// own. The lightness bar uses it to come back to the same hue after reaching either end.
void RefreshWheelColour(MixerState& s) {
  int16_t l;
  ChannelsToHsl(s.model, s.channels, &s.wheelHue, &s.wheelSaturation, &l);
}

// The fields read into the state (every one must hold a number).
void ReadChannelEdits(HWND dialog, MixerState& s, bool clamp) {
  // Overwrites the channels with what the fields hold. Without clamp the caller must have checked
  // the ranges or written the fields itself.
  for (int row = 0; row < ModelRows(s.model); ++row) {
    int16_t field = 0;
    FieldNumber(dialog, FieldId(row), &field);
    s.channels[row] = ChannelFromField(s.model, row, field, clamp);
  }
  if (s.model == CM_CMYK) {
    int16_t tint = 0;
    FieldNumber(dialog, IDC_MIX_TINT, &tint);
    s.channels[MC_TINT] = clamp ? std::clamp<int16_t>(int16_t(2 * tint), 0, kInkMax) : int16_t(2 * tint);
    // Conversions that start from typed CMYK values expect the fixed sixth value, which no field
    // shows.
    s.channels[MC_SIXTH] = kCmykSixth;
  }
}

// The first field of the model that does not hold a number in its range;
// 0 when all do.
int FirstRefusedField(HWND dialog, const MixerState& s) {
  // Checks in the order of the rows, the tint last, so the topmost wrong field is the one that
  // gets the focus back.
  for (int row = 0; row < ModelRows(s.model); ++row) {
    int16_t v;
    if (!FieldNumber(dialog, FieldId(row), &v) || v < 0 || v > FieldMax(s.model, row)) return FieldId(row);
  }
  if (s.model == CM_CMYK) {
    int16_t v;
    if (!FieldNumber(dialog, IDC_MIX_TINT, &v) || v < 0 || v > kPercent) return IDC_MIX_TINT;
  }
  return 0;
}

// After the fields changed: the wheel colour, the fields again, the swatch
// and the marker follow.
void ColourChanged(HWND dialog, MixerState& s, bool wheelToo) {
  // Must come first: ShowChannelValues paints the lightness bar from the wheel colour.
  if (wheelToo) RefreshWheelColour(s);
  ShowChannelValues(dialog, s);
  RepaintSwatch(dialog, s);
  MoveWheelMarker(dialog, s);
}

// Runs when a number field loses the focus. Either all fields are valid and are read, or the
// record stays as it was and the focus is sent back to the first wrong one.
void ValidateAndRead(HWND dialog, MixerState& s) {
  if (g_refusalPending) return;
  if (int refused = FirstRefusedField(dialog, s)) {
    g_refusalPending = true;
    // The focus is in the middle of changing here, so setting it back is posted and happens once
    // that change is complete.
    PostMessage(dialog, kMixRefocus, WPARAM(refused), 0);
    MessageBeep(0);
    return;
  }
  ReadChannelEdits(dialog, s, false);
  ColourChanged(dialog, s, true);
}

// ---- Settings ----------------------------------------------------------------------------

void PivotKey(int16_t model, char* key, int size) {
  char suffix[kSettingNameChars];
  LoadStringInto(IDS_PIVOT_SUFFIX, suffix, sizeof suffix);
  // The key is the model name followed by the suffix, so each model remembers its own pivot.
  std::snprintf(key, size_t(size), "%s%s", kModelNames[model], suffix);
}

int16_t ReadPivotSetting(int16_t model) {
  if (IsIniFileBusy()) return IDC_MIX_PIVOT1;
  char section[kSettingNameChars], key[kSettingNameChars], value[kModelNameChars] = "";
  LoadStringInto(IDS_SECTION_PREFERENCES, section, sizeof section);
  PivotKey(model, key, sizeof key);
  GetPrivateProfileString(section, key, "", value, sizeof value, kSettingsFile);
  char first = char(std::toupper(static_cast<unsigned char>(value[0])));
  const char* name = kModelNames[model];
  // The setting holds a letter of the model's name. For HSL an L picks the third button and an S
  // the second; anything else, an empty value included, picks the first.
  if (first && first == name[2]) return IDC_MIX_PIVOT3;
  if (first && first == name[1]) return IDC_MIX_PIVOT1 + 1;
  return IDC_MIX_PIVOT1;
}

int16_t ReadModelSetting() {
  char value[kModelNameChars] = "";
  // A missing setting gives HSL, while a text that names none of the four models falls through to
  // CMYK below.
  ReadSetting(IDS_SECTION_PREFERENCES, IDS_KEY_COLOR_MODEL, kModelNames[CM_HSL], value, sizeof value);
  for (char* c = value; *c; ++c) *c = char(std::toupper(static_cast<unsigned char>(*c)));
  for (int16_t m = 0; m < kModels; ++m)
    if (std::strcmp(value, kModelNames[m]) == 0) return m;
  return CM_CMYK;
}

void WriteModelSettings(const MixerState& s) {
  if (IsIniFileBusy()) return;
  WriteSetting(IDS_SECTION_PREFERENCES, IDS_KEY_COLOR_MODEL, kModelNames[s.model]);
  char section[kSettingNameChars], key[kSettingNameChars];
  LoadStringInto(IDS_SECTION_PREFERENCES, section, sizeof section);
  PivotKey(s.model, key, sizeof key);
  // The pivot's position picks the letter of the model name, as ReadPivotSetting expects it: the
  // third button in HSV stores V.
  char letter[2] = {kModelNames[s.model][s.pivot - IDC_MIX_PIVOT1], 0};
  WritePrivateProfileString(section, key, letter, kSettingsFile);
}

// ---- Painting: bars ----------------------------------------------------------------------

struct Ramp {
  // A straight run from start to end in the channels of one model. The colours between come from
  // converting the mixed channels, not from mixing RGB.
  int16_t model;
  int16_t start[kMixChannels];
  int16_t end[kMixChannels];
  int steps;
  int16_t value, max;  // the indicator's value and range
};

COLORREF RampColour(const Ramp& ramp, double t) {
  int16_t c[kMixChannels];
  // t is the share of the way from start (0) to end (1), applied to all channels alike; those
  // equal at both ends stay fixed.
  for (int i = 0; i < kMixChannels; ++i) c[i] = RoundToShort(ramp.start[i] + t * (ramp.end[i] - ramp.start[i]));
  int16_t r, g, b;
  if (ramp.model == CM_CMYK)
    CmykToRgb(c[0], c[1], c[2], c[3], c[4], 0, &r, &g, &b);
  else
    ChannelsToRgb(ramp.model, c, &r, &g, &b);
  // Clamped before packing, since a value outside 0 to 255 would wrap within its byte of the
  // colour.
  return RGB(std::clamp<int>(r, 0, 255), std::clamp<int>(g, 0, 255), std::clamp<int>(b, 0, 255));
}

// The ramp a channel bar shows; the other channels at their defaults
// unless the range check box asks for the current values.
Ramp ChannelRamp(HWND dialog, const MixerState& s, int row) {
  Ramp ramp{};
  ramp.model = s.model;
  ramp.steps = kBarSteps;
  bool current = IsDlgButtonChecked(dialog, IDC_MIX_SHOW_RANGE) != 0;
  // The default base is black in RGB and no ink at full tint in CMYK, so a bar runs from there to
  // the pure channel.
  int16_t base[kMixChannels] = {0, 0, 0, 0, kInkMax, 0};
  if (HueModel(s.model)) {
    // HSL and HSV bars keep the current hue. Saturation is full except on the third row, where 0
    // makes the bar a grey ramp from black to white.
    base[0] = s.channels[0];
    base[1] = row == 2 ? 0 : kInkMax;
    base[2] = s.model == CM_HSL ? kMidLightness : kInkMax;
  }
  // With the box checked the other channels take their current values, so the bar shows the
  // colours that moving this channel alone would give.
  if (current) std::copy(s.channels, s.channels + kMixChannels, base);
  std::copy(base, base + kMixChannels, ramp.start);
  std::copy(base, base + kMixChannels, ramp.end);
  ramp.start[row] = 0;
  ramp.max = s.model == CM_RGB ? kRgbMax : kInkMax;
  // The hue bar runs to 359 instead of 200 and has more steps, as it passes through the whole
  // circle of colours.
  if (HueModel(s.model) && row == 0) {
    ramp.max = kHueMax;
    ramp.steps = kHueBarSteps;
    if (!current) ramp.start[1] = ramp.end[1] = kInkMax;
  }
  ramp.end[row] = ramp.max;
  ramp.value = s.channels[row];
  return ramp;
}

Ramp LightnessRamp(const MixerState& s) {
  Ramp ramp{};
  ramp.model = CM_HSL;
  ramp.steps = kBarSteps;
  // Hue and saturation come from the wheel colour, not from the channels, so the bar stays
  // coloured while the current colour is black or white.
  ramp.start[0] = ramp.end[0] = s.wheelHue;
  ramp.start[1] = ramp.end[1] = s.wheelSaturation;
  ramp.end[2] = kInkMax;
  int16_t h, sat, l;
  ChannelsToHsl(s.model, s.channels, &h, &sat, &l);
  // Only the indicator follows the channels: it shows the lightness of the colour as it is now.
  ramp.value = l;
  ramp.max = kInkMax;
  return ramp;
}

void FrameLine(HDC dc, const RECT& r, bool right) {
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
  HGDIOBJ old = SelectObject(dc, pen);
  // LineTo leaves out its end point, which is why the last stroke runs to r.right in order to
  // cover the corner pixel.
  MoveTo(dc, r.right - 1, r.top);
  LineTo(dc, r.left, r.top);
  LineTo(dc, r.left, r.bottom - 1);
  LineTo(dc, r.right, r.bottom - 1);
  if (right) {
    MoveTo(dc, r.right - 1, r.top);
    LineTo(dc, r.right - 1, r.bottom - 1);
  }
  // The pen is taken out of the DC before it is deleted, since GDI does not delete a selected
  // object properly.
  SelectObject(dc, old);
  DeleteObject(pen);
}

// The packed DIB's header, table and rows.
struct LockedDib {
  // The pointers below lead into the locked block and are valid only as long as this object lives.
  // When the lock fails they stay null, so info has to be tested first.
  GlobalLockRef lock;
  BITMAPINFO* info = nullptr;
  const uint8_t* bits = nullptr;
  UINT usage = DIB_RGB_COLORS;
  explicit LockedDib(HGLOBAL h, UINT tableEntryBytes = 4) : lock(h) {
    auto* p = lock.As<uint8_t>();
    if (!p) return;
    BITMAPINFOHEADER header = ReadDibHeader(p);
    uint32_t colours = DibColorCount(header);
    info = reinterpret_cast<BITMAPINFO*>(p);
    // The pixels follow the header and its table. Table entries are four bytes as colours but two
    // as palette indexes, and a wrong size would shift the whole picture.
    bits = p + header.biSize + tableEntryBytes * colours;
    usage = tableEntryBytes == 2 ? DIB_PAL_COLORS : DIB_RGB_COLORS;
  }
};

// Draws a picture into the rectangle: dithered for displays of at most 256
// colours (the copy kept in *dithered, or freed at once when dithered is
// null), stretched as it is above.
void DrawPicture(HDC dc, HGLOBAL picture, const RECT& r, HGLOBAL* dithered) {
  if (!picture || Width(r) <= 0 || Height(r) <= 0) return;
  // Displays with more colours take the picture as it is, and GDI stretches it to the rectangle.
  if (DisplayColors > kDitherDisplayColours) {
    LockedDib dib(picture);
    if (!dib.info) return;
    BITMAPINFOHEADER h = ReadDibHeader(reinterpret_cast<const uint8_t*>(dib.info));
    StretchDIBits(dc, r.left, r.top, Width(r), Height(r), 0, 0, h.biWidth, h.biHeight, dib.bits, dib.info,
                  DIB_RGB_COLORS, SRCCOPY);
    return;
  }
  int16_t mode = DitherMode();
  // The dithered copy is made at the final size, so it is copied pixel for pixel; stretching it
  // would spoil the pattern.
  HGLOBAL copy = DitherDIBToDisplay(picture, int16_t(Width(r)), int16_t(Height(r)), mode);
  if (!copy) return;
  {
    LockedDib dib(copy, mode == kDitherPaletteMode ? 2 : 4);
    if (dib.info)
      SetDIBitsToDevice(dc, r.left, r.top, Width(r), Height(r), 0, 0, 0, UINT(Height(r)), dib.bits, dib.info,
                        dib.usage);
  }
  if (dithered) {
    // The copy of the previous draw is freed before the new one takes its place, so only one is
    // held.
    FreePicture(dithered);
    *dithered = copy;
  } else {
    GlobalFree(copy);
  }
}

// Rewrites the first 32 table entries of the range picture for one bar. All bars share that
// picture, so this has to run right before each draw.
void FillRampColors(const Ramp& ramp) {
  GlobalLockRef lock(g_pictures.range);
  auto* p = lock.As<uint8_t>();
  if (!p) return;
  uint8_t* table = p + kDibHeaderBytes;
  for (int k = 0; k < kRangePictureWidth; ++k) {
    // Each channel moves by a 32nd of its range per entry.
    int16_t c[kMixChannels];
    for (int i = 0; i < kMixChannels; ++i)
      c[i] = RoundToShort(ramp.start[i] + k * (double(ramp.end[i] - ramp.start[i]) / kRangePictureWidth));
    int16_t r, g, b;
    if (ramp.model == CM_CMYK)
      CmykToRgb(c[0], c[1], c[2], c[3], c[4], 0, &r, &g, &b);
    else
      ChannelsToRgb(ramp.model, c, &r, &g, &b);
    // A DIB table entry is stored as blue, green, red and a zero byte.
    table[4 * k] = uint8_t(b), table[4 * k + 1] = uint8_t(g), table[4 * k + 2] = uint8_t(r), table[4 * k + 3] = 0;
  }
}

void PaintRampBarDib(HDC dc, const RECT& client, const Ramp& ramp) {
  if (ramp.steps < 1 || !g_pictures.range) return;
  FillRampColors(ramp);
  // Leaves out the pixels where FrameLine draws the left, top and bottom lines. The right side
  // stays open and the picture runs to its edge.
  DrawPicture(dc, g_pictures.range, RECT{client.left + 1, client.top + 1, client.right, client.bottom - 1}, nullptr);
  FrameLine(dc, client, false);
}

void PaintRampBarBrushes(HDC dc, const RECT& client, const Ramp& ramp) {
  int width = Width(client);
  for (int i = 0; i < ramp.steps; ++i) {
    // Steps overlap by a pixel so that rounding leaves no gap: at width 100 with 12 steps the
    // first covers 0 to 9 and the second starts at 8.
    RECT step{client.left + int(std::trunc(double(i) * width / ramp.steps)), client.top,
              int(std::trunc(client.left + double(i + 1) * width / ramp.steps + 1.0)), client.bottom};
    // The colour is taken at the start of each step, so the last of 12 steps shows 11/12 of the
    // ramp.
    COLORREF colour = RampColour(ramp, double(i) / ramp.steps);
    HBRUSH brush = UsesPalette() ? CreatePaletteBrush(colour) : CreateSolidBrush(colour);
    FillRect(dc, &step, brush);
    DeleteObject(brush);
  }
  FrameLine(dc, client, true);
}

// Paints into the DC given (a paint notice's), or into one of the control.
void PaintRamp(HWND control, HDC given, const Ramp& ramp) {
  // A hidden control is skipped, which keeps the fourth row from being painted in the models with
  // three channels.
  if (!control || !IsWindowVisible(control)) return;
  RECT client;
  GetClientRect(control, &client);
  HDC dc = given ? given : GetDC(control);
  if (UsesPalette()) SelectRealizePalette(dc);
  // With 16 colours or fewer the bar is made of plain brush steps; otherwise the range picture is
  // used.
  if (DisplayColors > kBrushDisplayColours)
    PaintRampBarDib(dc, client, ramp);
  else
    PaintRampBarBrushes(dc, client, ramp);
  if (UsesPalette()) RestoreOldPalette(dc);
  // Only a DC obtained here is released; one that was handed in belongs to the paint notice.
  if (!given) ReleaseDC(control, dc);
}

void DrawBarIndicator(HWND frame, HDC given, int16_t value, int16_t max) {
  if (!frame || !IsWindowVisible(frame)) return;
  RECT r;
  GetClientRect(frame, &r);
  HDC screen = given ? given : GetDC(frame);
  // The strip is drawn between the two OffscreenPaint calls, so background and triangle reach the
  // screen together and the triangle does not flicker while dragged.
  HDC dc = OffscreenPaint(screen, &r, TRUE);
  HBRUSH back = CreateSolidBrush(Background());
  FillRect(dc, &r, back);
  DeleteObject(back);
  // Leaves room for the triangle, whose tip is at x + 4. In a frame 108 wide x runs from 0 to 100
  // and the tip from 4 to 104; as the frame starts 3 pixels left of its bar, that is 1 to 101 on
  // the 102 pixel bar.
  int right = r.right - 7;
  int x = RoundToShort((right - r.left - 1.0) * value / max) + r.left;
  POINT tri[3] = {{x + 4, r.bottom - 2}, {x + 1, r.bottom - 5}, {x + 7, r.bottom - 5}};
  COLORREF frameColour = GetSysColor(COLOR_WINDOWFRAME);
  HBRUSH brush = CreateSolidBrush(frameColour);
  HPEN pen = CreatePen(PS_SOLID, 1, frameColour);
  HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
  Polygon(dc, tri, 3);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
  OffscreenPaint(dc, &r, FALSE);
  if (!given) ReleaseDC(frame, screen);
}

// Which bars follow every change: with the range check box all of them,
// else the saturation and lightness or value bars of HSL and HSV.
bool BarFollowsChanges(HWND dialog, const MixerState& s, int row) {
  if (IsDlgButtonChecked(dialog, IDC_MIX_SHOW_RANGE)) return true;
  return HueModel(s.model) && row > 0;
}

// onlyBar 0: every bar; else the bar or frame of that id, painted into
// the paint notice's DC when one is given. A paint notice repaints the
// ramps whatever they show.
void PaintChannelBars(HWND dialog, const MixerState& s, int onlyBar, bool paintNotice, HDC dc) {
  for (int row = 0; row < ModelRows(s.model); ++row) {
    if (onlyBar && onlyBar != BarId(row) && onlyBar != IDC_MIX_FRAME1 + row) continue;
    Ramp ramp = ChannelRamp(dialog, s, row);
    // A DC belongs to one control, so with a DC given only the control named by onlyBar is
    // painted: the ramp here, the indicator in the next step.
    if ((paintNotice || BarFollowsChanges(dialog, s, row)) && (!dc || onlyBar == BarId(row)))
      PaintRamp(Item(dialog, BarId(row)), dc, ramp);
    if (!dc || onlyBar == IDC_MIX_FRAME1 + row)
      DrawBarIndicator(Item(dialog, IDC_MIX_FRAME1 + row), dc, ramp.value, ramp.max);
  }
  // The lightness bar is not tied to a model and is offered for painting in all four; PaintRamp
  // drops it while it is hidden.
  if (!onlyBar || onlyBar == IDC_MIX_LIGHTNESS || onlyBar == IDC_MIX_LIGHTNESS_FRAME) {
    Ramp ramp = LightnessRamp(s);
    if (!dc || onlyBar == IDC_MIX_LIGHTNESS) PaintRamp(Item(dialog, IDC_MIX_LIGHTNESS), dc, ramp);
    if (!dc || onlyBar == IDC_MIX_LIGHTNESS_FRAME)
      DrawBarIndicator(Item(dialog, IDC_MIX_LIGHTNESS_FRAME), dc, ramp.value, ramp.max);
  }
}

// ---- Painting: the wheel and its marker ----------------------------------------------

void FillWheelPalette() {
  GlobalLockRef lock(g_pictures.wheel);
  auto* p = lock.As<uint8_t>();
  if (!p) return;
  uint8_t* table = p + kDibHeaderBytes;
  for (int s = 0; s < kWheelSectors; ++s)
    for (int r = 0; r < kWheelRings; ++r) {
      int16_t red, green, blue;
      HslToRgb(WheelSectorHue(s), WheelRingSaturation(r), kMidLightness, &red, &green, &blue);
      // The same numbering as in WheelPictureIndex, so the pixels of a ring and sector get the
      // colour of its hue and saturation at middle lightness.
      uint8_t* e = table + 4 * (kWheelRings * s + r);
      e[0] = uint8_t(blue), e[1] = uint8_t(green), e[2] = uint8_t(red), e[3] = 0;
    }
}

// The largest square that fits, centred in the control, so the disc stays round in a control that
// is not square.
RECT WheelSquare(HWND wheel) {
  RECT c;
  GetClientRect(wheel, &c);
  int side = std::min(Width(c), Height(c));
  int x = (Width(c) - side) / 2, y = (Height(c) - side) / 2;
  return RECT{x, y, x + side, y + side};
}

// The disc within the clip rectangle: the background, then the picture
// clipped to the ellipse, then its outline.
void DrawWheelPart(HWND wheel, HDC dc, const RECT& part) {
  // Redraws only the given part, but by drawing the whole picture under a clip. EraseMarker can
  // thus wipe the marker without repainting the wheel.
  RECT sq = WheelSquare(wheel);
  HBRUSH back = CreateSolidBrush(Background());
  FillRect(dc, &part, back);
  DeleteObject(back);
  HRGN disc = CreateEllipticRgn(sq.left, sq.top, sq.right, sq.bottom);
  HRGN clip = CreateRectRgn(part.left, part.top, part.right, part.bottom);
  if (!disc || !clip) {
    if (disc) DeleteObject(disc);
    if (clip) DeleteObject(clip);
    return;
  }
  // The picture is limited to what lies in both the part and the disc, since its corners hold no
  // useful colour.
  CombineRgn(clip, clip, disc, RGN_AND);
  SaveDC(dc);
  SelectClipRgn(dc, clip);
  if (UsesPalette()) SelectRealizePalette(dc);
  DrawPicture(dc, g_pictures.wheel, sq, &g_pictures.wheelDithered);
  if (UsesPalette()) RestoreOldPalette(dc);
  // Lifts the clip before the outline is drawn, as the region would cut it at the edge of the
  // disc.
  RestoreDC(dc, -1);
  SaveDC(dc);
  // The outline is drawn for the whole disc, so it is held to the part being painted.
  IntersectClipRect(dc, part.left, part.top, part.right, part.bottom);
  FrameRgn(dc, disc, HBRUSH(GetStockObject(BLACK_BRUSH)), 1, 1);
  RestoreDC(dc, -1);
  DeleteObject(clip);
  DeleteObject(disc);
}

void DrawMarkerLine(HDC dc, int x1, int y1, int x2, int y2) {
  MoveTo(dc, x1, y1);
  LineTo(dc, x2, y2);
}

void DrawWheelMarker(HDC dc, int x, int y) {
  // A cross with an open middle, so the colour under it stays visible. Its arms reach less than 7
  // pixels from the centre; kMarkerBox is twice that, and a larger marker without a larger box
  // would leave traces behind.
  constexpr int kInner = 3, kOuter = 7, kWhiteOuter = 5;
  HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
  for (int side : {-1, 1}) {
    for (int offset : {-1, 1}) {
      DrawMarkerLine(dc, x + side * kInner, y + offset, x + side * kOuter, y + offset);
      DrawMarkerLine(dc, x + offset, y + side * kInner, x + offset, y + side * kOuter);
    }
  }
  // White goes on last, between the two black lines of each arm, so the marker shows on light and
  // dark colours alike.
  SelectObject(dc, GetStockObject(WHITE_PEN));
  for (int side : {-1, 1}) {
    DrawMarkerLine(dc, x + side * kInner, y, x + side * kWhiteOuter, y);
    DrawMarkerLine(dc, x, y + side * kInner, x, y + side * kWhiteOuter);
  }
  SelectObject(dc, old);
}

POINT WheelCentre(HWND wheel) {
  RECT c;
  GetClientRect(wheel, &c);
  return POINT{Width(c) / 2, Height(c) / 2};
}

// Where the current colour lies on the wheel.
POINT PlaceWheelMarker(HWND wheel, const MixerState& s) {
  RECT c;
  GetClientRect(wheel, &c);
  int16_t h, sat, l;
  ChannelsToHsl(s.model, s.channels, &h, &sat, &l);
  // The circle for full saturation lies a pixel inside the rim. In a control of side 102, d is
  // 100, so saturation 200 gives a radius of 50 and 100 gives 25.
  double d = std::min(Width(c), Height(c)) - 2;
  double r = RoundToShort(d * 0.5 * sat * 0.005);
  double a = 2 * h * kHalfDegreeToRadians;
  POINT centre = WheelCentre(wheel);
  // The sine is subtracted because y grows downwards on the screen; hue 90 lies straight above the
  // centre.
  return POINT{centre.x + RoundToShort(std::cos(a) * r), centre.y - RoundToShort(std::sin(a) * r)};
}

void EraseMarker(HWND wheel, HDC dc, int x, int y) {
  // There is no marker to erase before the first one has been drawn.
  if (x < 0 || y < 0) return;
  RECT box{x - kMarkerBox / 2, y - kMarkerBox / 2, x + kMarkerBox / 2, y + kMarkerBox / 2};
  DrawWheelPart(wheel, dc, box);
}

void ShowMarkerAt(HWND dialog, MixerState& s, POINT at) {
  HWND wheel = Item(dialog, IDC_MIX_WHEEL);
  if (!wheel || !IsWindowVisible(wheel)) return;
  HDC dc = GetDC(wheel);
  // The old marker goes first; the other order would wipe part of the new one where the two are
  // close. The new place is recorded for the next erasing.
  EraseMarker(wheel, dc, s.markerX, s.markerY);
  DrawWheelMarker(dc, at.x, at.y);
  ReleaseDC(wheel, dc);
  s.markerX = int16_t(at.x);
  s.markerY = int16_t(at.y);
}

void MoveWheelMarker(HWND dialog, MixerState& s) {
  HWND wheel = Item(dialog, IDC_MIX_WHEEL);
  if (wheel) ShowMarkerAt(dialog, s, PlaceWheelMarker(wheel, s));
}

void PaintColorWheel(HWND dialog, HDC dc, MixerState& s) {
  HWND wheel = Item(dialog, IDC_MIX_WHEEL);
  RECT client;
  GetClientRect(wheel, &client);
  // The table has to be filled before drawing, because the dithered copy is made from its colours.
  // Later partial redraws use the table as it was left here.
  FillWheelPalette();
  DrawWheelPart(wheel, dc, client);
  POINT at = PlaceWheelMarker(wheel, s);
  DrawWheelMarker(dc, at.x, at.y);
  s.markerX = int16_t(at.x);
  s.markerY = int16_t(at.y);
}

// Paints a shown control at once through a DC of its own.
template <typename Paint>
void PaintNow(HWND dialog, int id, Paint paint) {
  HWND control = Item(dialog, id);
  if (!control || !IsWindowVisible(control)) return;
  HDC dc = GetDC(control);
  paint(control, dc);
  ReleaseDC(control, dc);
}

void RepaintWheel(HWND dialog, MixerState& s) {
  PaintNow(dialog, IDC_MIX_WHEEL, [&](HWND, HDC dc) { PaintColorWheel(dialog, dc, s); });
}

// ---- Painting: the swatch ----------------------------------------------------------------

HBRUSH SwatchBrush(COLORREF colour, int entry) {
  // On a 256 colour palette display the swatch uses its own palette entry, so an exact colour is
  // shown without dithering and a change animates the entry in place.
  if (DisplayColors > kBrushDisplayColours && DisplayColors <= kDitherDisplayColours && UsesPalette()) {
    AnimatePaletteEntry(entry, colour, PC_RESERVED);
    return CreateSolidBrush(PALETTEINDEX(entry));
  }
  return CreateSolidBrush(colour);
}

void PaintSwatch(HWND swatch, HDC dc, const MixerState& s) {
  RECT r;
  GetClientRect(swatch, &r);
  DrawSwatchFrame(dc, &r);
  int16_t red, green, blue;
  ChannelsToRgb(s.model, s.channels, &red, &green, &blue);
  // Fields read without clamping or conversions may leave the byte range, so each part is limited
  // before packing.
  COLORREF current = RGB(std::clamp<int>(red, 0, 255), std::clamp<int>(green, 0, 255), std::clamp<int>(blue, 0, 255));
  CmykToRgb(s.start.cyan, s.start.magenta, s.start.yellow, s.start.black, s.start.tint, s.start.marker, &red, &green,
            &blue);
  COLORREF start = RGB(red, green, blue);
  if (UsesPalette()) SelectRealizePalette(dc);
  int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
  HBRUSH now = SwatchBrush(current, kSwatchCurrentEntry);
  HBRUSH before = SwatchBrush(start, kSwatchStartEntry);
  // The colour the dialog opened with fills the top left quarter and the current one the rest, so
  // the two meet along two edges for comparison.
  RECT topLeft{r.left, r.top, midX, midY}, topRight{midX, r.top, r.right, midY}, bottom{r.left, midY, r.right, r.bottom};
  FillRect(dc, &topLeft, before);
  FillRect(dc, &topRight, now);
  FillRect(dc, &bottom, now);
  DeleteObject(now);
  DeleteObject(before);
  if (UsesPalette()) RestoreOldPalette(dc);
}

void RepaintSwatch(HWND dialog, const MixerState& s) {
  PaintNow(dialog, IDC_MIX_SWATCH, [&](HWND swatch, HDC dc) { PaintSwatch(swatch, dc, s); });
}

// ---- Labels and model --------------------------------------------------------------------

void SetChannelLabels(HWND dialog, int16_t model) {
  // Both tables are indexed by the model number and have blanks where a model has no fourth
  // channel; \xB0 is the degree sign.
  static const char* const kLabels[kModels][kMixRows] = {
      {"R", "G", "B", " "}, {"C", "M", "Y", "K"}, {"H", "S", "L", " "}, {"H", "S", "V", " "}};
  static const char* const kUnits[kModels][kMixRows] = {
      {"%", "%", "%", " "}, {"%", "%", "%", "%"}, {"\xB0", "%", "%", " "}, {"\xB0", "%", "%", " "}};
  for (int row = 0; row < kMixRows; ++row) {
    SetDlgItemText(dialog, IDC_MIX_LABEL1 + row, kLabels[model][row]);
    SetDlgItemText(dialog, UnitId(row), kUnits[model][row]);
  }
}

void ShowModelRows(HWND dialog, int16_t model) {
  bool cmyk = model == CM_CMYK;
  for (int id : {IDC_MIX_TINT_LABEL, IDC_MIX_TINT, IDC_MIX_TINT_SPIN, IDC_MIX_TINT_UNIT}) Show(dialog, id, cmyk);
  for (int id : {IDC_MIX_LABEL1 + 3, IDC_MIX_FRAME1 + 3, BarId(3), SpinId(3), FieldId(3), UnitId(3)})
    Show(dialog, id, cmyk);
}

void CheckPivot(HWND dialog, int16_t pivot) { CheckRadioButton(dialog, IDC_MIX_PIVOT1, IDC_MIX_PIVOT3, pivot); }

void InvalidateBars(HWND dialog) {
  for (int row = 0; row < kMixRows; ++row) {
    InvalidateRect(Item(dialog, BarId(row)), nullptr, TRUE);
    InvalidateRect(Item(dialog, IDC_MIX_FRAME1 + row), nullptr, TRUE);
  }
}

void ModelChosen(HWND dialog, MixerState& s) {
  int16_t model = int16_t(SendDlgItemMessage(dialog, IDC_MIX_MODEL, CB_GETCURSEL, 0, 0));
  // Choosing nothing (a negative index) or the model already in use is ignored, so the colour is
  // not put through a needless conversion that would round it.
  if (model < 0 || model >= kModels || model == s.model) return;
  // Converts first, while s.model still names the old model. The rest works on the new one: pivot,
  // visible rows, labels, numbers, pictures.
  ConvertChannels(model, &s);
  s.pivot = ReadPivotSetting(model);
  CheckPivot(dialog, s.pivot);
  ShowModelRows(dialog, model);
  SetChannelLabels(dialog, model);
  ShowChannelValues(dialog, s);
  InvalidateBars(dialog);
  RepaintSwatch(dialog, s);
  MoveWheelMarker(dialog, s);
}

// ---- Opening -------------------------------------------------------------------------------

void LoadCmykChannels(MixerState& s, const ColorValue& c) {
  s.channels[MC_CYAN] = c.cyan;
  s.channels[MC_MAGENTA] = c.magenta;
  s.channels[MC_YELLOW] = c.yellow;
  s.channels[MC_BLACK] = c.black;
  s.channels[MC_TINT] = c.tint;
  s.channels[MC_SIXTH] = c.marker;
  // The black of the loaded colour becomes the limit for black when a later pick is turned back
  // into CMYK.
  s.blackLimit = c.black;
}

// The CMYK channels into the model.
void ChannelsFromCmyk(MixerState& s, int16_t model) {
  // Expects CMYK in the channels whatever s.model says, and sets s.model itself. A caller that has
  // another model loaded uses ConvertChannels instead.
  int16_t* c = s.channels;
  int16_t a, b, d;
  switch (model) {
    case CM_HSL: CmykToHsl(c[0], c[1], c[2], c[3], c[4], c[5], &a, &b, &d); break;
    case CM_HSV: CmykToHsv(c[0], c[1], c[2], c[3], c[4], c[5], &a, &b, &d); break;
    case CM_RGB: CmykToRgb(c[0], c[1], c[2], c[3], c[4], c[5], &a, &b, &d); break;
    default: s.model = model; return;
  }
  c[0] = a, c[1] = b, c[2] = d;
  s.model = model;
}

HWND CreateDialogColorBar(HWND dialog) {
  RECT client;
  GetClientRect(dialog, &client);
  int16_t w, h;
  GetColorBarCellSize(&w, &h);
  constexpr int kBorders = 2;
  // The bar spans the top of the dialog. Without the 3-D look it starts at -1, so its left border
  // falls outside the client area.
  return CreateWindow(kColorBarClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER,
                      ThreeDLookOn() ? 1 : -1, 0, Width(client) - 2, h + kBorders, dialog,
                      HMENU(uint16_t(IDC_MIX_COLOR_BAR)), AppInstance, nullptr);
}

void PlaceChannelRow(HWND dialog, int row, int top) {
  RECT bar = ChildRect(dialog, BarId(row));
  int h = Height(bar), left = bar.left, right = left + kBarWidth;
  Place(dialog, BarId(row), left, top, kBarWidth, h);
  // The frame sticks out by 3 pixels on both sides of the bar. DrawBarIndicator and BarPosition
  // count on those 3 pixels, so the numbers belong together.
  Place(dialog, IDC_MIX_FRAME1 + row, left - 3, top - kFrameHeight, kBarWidth + 6, kFrameHeight);
  RECT label = ChildRect(dialog, IDC_MIX_LABEL1 + row);
  // Everything in the row hangs on the bar's left edge: label and pivot button end there or
  // further left, and spin, field and unit follow its right end.
  int labelLeft = left - Width(label);
  Place(dialog, IDC_MIX_LABEL1 + row, labelLeft, top + h - Height(label), Width(label), Height(label));
  // There are three pivot buttons for four rows, so the last row has none.
  if (row < kMixRows - 1) {
    RECT pivot = ChildRect(dialog, IDC_MIX_PIVOT1 + row);
    Place(dialog, IDC_MIX_PIVOT1 + row, labelLeft - Width(pivot), top + h - Height(pivot), Width(pivot), Height(pivot));
  }
  RECT spin = ChildRect(dialog, SpinId(row));
  int spinTop = top + h - Height(spin);
  Place(dialog, SpinId(row), right, spinTop, Width(spin), Height(spin));
  RECT field = ChildRect(dialog, FieldId(row));
  int fieldLeft = right + Width(spin) + 2;
  Place(dialog, FieldId(row), fieldLeft, spinTop + (Height(spin) - Height(field)) / 2, Width(field), Height(field));
  RECT unit = ChildRect(dialog, UnitId(row));
  int unitLeft = fieldLeft + Width(field) + (ThreeDLookOn() ? 2 : 0);
  Place(dialog, UnitId(row), unitLeft, top + (h - Height(unit)) / 2, Width(unit), Height(unit));
}

void LayOutRows(HWND dialog) {
  RECT first = ChildRect(dialog, IDC_MIX_BAR1);
  // Position and step are read from the first bar before any row is moved, so the template decides
  // only where the first row is; the others follow at its height plus 6.
  int top = first.top, step = Height(first) + kRowGap;
  for (int row = 0; row < kMixRows; ++row) PlaceChannelRow(dialog, row, top + row * step);
  RECT wheel = ChildRect(dialog, IDC_MIX_WHEEL);
  int side = std::min(Width(wheel), Height(wheel));
  Place(dialog, IDC_MIX_WHEEL, wheel.left, wheel.top, side, side);
  RECT frame = ChildRect(dialog, IDC_MIX_LIGHTNESS_FRAME);
  // The lightness frame sits one pixel under the squared wheel and its bar right below it, both
  // following the new side of the wheel.
  int frameTop = wheel.top + side + 1;
  Place(dialog, IDC_MIX_LIGHTNESS_FRAME, wheel.left - 3, frameTop, side + 6, Height(frame));
  RECT light = ChildRect(dialog, IDC_MIX_LIGHTNESS);
  Place(dialog, IDC_MIX_LIGHTNESS, wheel.left, frameTop + Height(frame), side, Height(light));
}

// The Name row and the colour bar take room at the top: the dialog grows
// and the other children move down.
void MakeRoomAtTop(HWND dialog, HWND bar, bool nameShown) {
  RECT barRect{};
  if (bar) GetWindowRect(bar, &barRect);
  int barHeight = Height(barRect);
  // -2 cancels the gap of 2 added below, so a hidden name row takes no room. With a bar of 20 and
  // a name of 12, the name row moves down by 20, the rest by 34, and the dialog grows by 34.
  int nameHeight = nameShown ? Height(ChildRect(dialog, IDC_MIX_NAME)) : -2;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (child == bar) continue;
    int id = GetDlgCtrlID(child);
    int down = barHeight + (id == IDC_MIX_NAME || id == IDC_MIX_NAME_LABEL ? 0 : nameHeight + 2);
    RECT r = ChildRect(dialog, id);
    // Controls without an id of their own cannot be told apart by GetDlgItem, so their rectangle
    // is taken from the window itself.
    if (id <= 0) {
      GetWindowRect(child, &r);
      POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
      MapWindowPoints(HWND(), dialog, corners, 2);
      r = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    }
    MoveWindow(child, r.left, r.top + down, Width(r), Height(r), FALSE);
  }
  RECT window;
  GetWindowRect(dialog, &window);
  MoveWindow(dialog, window.left, window.top, Width(window), Height(window) + barHeight + nameHeight + 2, FALSE);
}

void OpenInModel(HWND dialog, MixerState& s, const MixColorsRequest* rq) {
  int16_t model = CM_CMYK;
  // The user's stored model is used only when the request asks for it. That form of the dialog
  // hides the pivot buttons and the range box and shows the lightness bar instead.
  if (rq && rq->model == kMixPreferredModel && !IsIniFileBusy()) {
    model = ReadModelSetting();
    s.pivot = ReadPivotSetting(model);
    CheckPivot(dialog, s.pivot);
    for (int id = IDC_MIX_PIVOT1; id <= IDC_MIX_PIVOT3; ++id) Show(dialog, id, false);
    Show(dialog, IDC_MIX_SHOW_RANGE, false);
    Show(dialog, IDC_MIX_LIGHTNESS, true);
    Show(dialog, IDC_MIX_LIGHTNESS_FRAME, true);
  } else {
    CheckPivot(dialog, s.pivot);
  }
  // Comes last, as the loaded colour is CMYK until here; with the CMYK model the channels stay as
  // loaded.
  ChannelsFromCmyk(s, model);
}

void SelectWheelPalette(HWND dialog, MixerState& s) {
  HWND wheel = Item(dialog, IDC_MIX_WHEEL);
  if (!wheel || !UsesPalette()) return;
  HDC dc = GetDC(wheel);
  // The palette that was selected before is kept in the record, where RestoreWheelPalette finds it
  // when the dialog closes.
  s.savedPalette = SelectPalette(dc, AppPalette.palette, FALSE);
  RealizePalette(dc);
  AnimatePalette(AppPalette.palette, 0, kAppPaletteEntries, AppPalette.entries);
  ReleaseDC(wheel, dc);
}

void RestoreWheelPalette(HWND dialog, const MixerState& s) {
  HWND wheel = Item(dialog, IDC_MIX_WHEEL);
  if (!wheel || !s.savedPalette) return;
  HDC dc = GetDC(wheel);
  SelectPalette(dc, s.savedPalette, FALSE);
  ReleaseDC(wheel, dc);
}

// Builds the record in a local copy, adds it to the list, then lays out and fills the controls.
// The pictures are copied first because painting needs them, and the rows are laid out before the
// name row and colour bar push them down.
BOOL InitMixColors(HWND dialog, MixColorsRequest* rq) {
  g_refusalPending = false;
  g_dragging = false;
  // Writable copies of the registered pictures, freed again when the dialog closes.
  g_pictures.range = CopyResourceToMemory("MC_RANGE");
  g_pictures.wheel = CopyResourceToMemory("MC_HxS");
  MixerState s;
  InitMixerState(&s);
  s.request = rq;
  ColorValue start{};
  InitBlackColor(&start);
  if (rq) {
    s.mode = rq->mode;
    s.applyTarget = rq->applyTarget;
    std::snprintf(s.name, sizeof s.name, "%.*s", kMixNameChars - 1, rq->name);
    start = rq->colour;
  }
  LoadCmykChannels(s, start);
  s.model = CM_CMYK;
  // Kept unchanged while the dialog runs, for the swatch's top left quarter and for the colour
  // that Cancel gives back.
  s.start = start;
  RefreshWheelColour(s);

  MixColorsOpen = 1;
  MixColorsDialog = dialog;
  if (ColorBarWindow) InvalidateRect(ColorBarWindow, nullptr, TRUE);
  s.colorBar = CreateDialogColorBar(dialog);
  // From here on the dialog procedure finds a record. Messages sent while the controls are being
  // set up work on this stored copy, not on the local s.
  if (AddInstData(&MixerInstances, dialog, &s, sizeof s)) {
    // Without its record the dialog cannot run: it ends as cancelled and
    // gives the colour bar back.
    MixColorsOpen = 0;
    MixColorsDialog = HWND();
    FreeMixerPictures();
    EndDialog(dialog, 0);
    return TRUE;
  }

  LayOutRows(dialog);
  // Modes 0 and 1 have a name to edit; the others hide the row, and MakeRoomAtTop then leaves no
  // room for it.
  bool nameShown = s.mode == 0 || s.mode == 1;
  Show(dialog, IDC_MIX_NAME_LABEL, nameShown);
  Show(dialog, IDC_MIX_NAME, nameShown);
  if (nameShown) SetDlgItemText(dialog, IDC_MIX_NAME, s.name);
  MakeRoomAtTop(dialog, s.colorBar, nameShown);
  // Places the lightness bar right after the wheel in the window order, which is also the order of
  // the Tab key.
  if (HWND light = Item(dialog, IDC_MIX_LIGHTNESS))
    SetWindowPos(light, Item(dialog, IDC_MIX_WHEEL), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  OpenInModel(dialog, s, rq);
  ShowModelRows(dialog, s.model);

  HWND box = Item(dialog, IDC_MIX_MODEL);
  // The names are added in the order of the model numbers, since the list index is used directly
  // as the model.
  for (const char* name : kModelNames) SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  SendMessage(box, CB_SETCURSEL, WPARAM(s.model), 0);
  for (int row = 0; row < kMixRows; ++row) SendDlgItemMessage(dialog, FieldId(row), EM_LIMITTEXT, kFieldLimit, 0);
  SendDlgItemMessage(dialog, IDC_MIX_TINT, EM_LIMITTEXT, kFieldLimit, 0);
  SendDlgItemMessage(dialog, IDC_MIX_NAME, EM_LIMITTEXT, kMixNameChars, 0);
  if (s.applyTarget == MIX_APPLY_NONE) EnableWindow(Item(dialog, IDC_MIX_APPLY), FALSE);

  SetChannelLabels(dialog, s.model);
  ShowChannelValues(dialog, s);
  // Posted, because the swatch is painted only once it is visible and the dialog is still hidden
  // at this point.
  PostMessage(dialog, kMixRepaintSwatch, 0, 0);
  HWND first = Item(dialog, IDC_MIX_FIELD1);
  SetFocus(first);
  SendMessage(first, EM_SETSEL, 0, MAKELPARAM(0, -1));
  if (rq && rq->caption) SetWindowText(dialog, rq->caption);
  CenterDialog(dialog);
  SelectWheelPalette(dialog, s);
  Show(dialog, IDC_MIX_ADVANCED, false);
  // Stores the final local state over the copy added earlier, so the model, the marker position
  // and the saved palette are not lost.
  SetInstData(MixerInstances, dialog, &s, sizeof s);
  return FALSE;  // the focus was set here
}

// ---- Spin buttons --------------------------------------------------------------------------

int16_t StepValue(int16_t value, WPARAM code, LPARAM lParam, bool* changed) {
  *changed = true;
  // Lines step by one, pages to the next multiple of ten: from 37 a page up gives 30 and a page
  // down 40, from 40 they give 30 and 50. The result may leave the range, which the caller limits.
  switch (code) {
    case SB_LINEUP: return int16_t(value - 1);
    case SB_LINEDOWN: return int16_t(value + 1);
    case SB_PAGEUP: return int16_t(value % kSpinPage == 0 ? value - kSpinPage : value / kSpinPage * kSpinPage);
    case SB_PAGEDOWN: return int16_t((value / kSpinPage + 1) * kSpinPage);
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return int16_t(LOWORD(lParam));
    default: *changed = false; return value;
  }
}

void StepChannelValue(HWND dialog, MixerState& s, int row, WPARAM code, LPARAM lParam) {
  if (row < 0 || row >= ModelRows(s.model)) return;
  int16_t value = 0;
  FieldNumber(dialog, FieldId(row), &value);
  bool changed;
  value = StepValue(value, code, lParam, &changed);
  if (!changed) return;
  bool hue = HueModel(s.model) && row == 0;
  // The hue goes round: a step up from 359 gives 0, and a step below 0 gives 359. Percent values
  // stop at their ends instead.
  if (hue && value >= kHueFieldMax) value = 0;
  if (hue && value < 0) value = kHueMax;
  value = std::clamp<int16_t>(value, 0, hue ? kHueFieldMax : kPercent);
  SetFieldNumber(dialog, FieldId(row), value);
  ReadChannelEdits(dialog, s, true);
  // Moving black by hand also sets the limit for black in later conversions to CMYK, so a pick on
  // the wheel keeps to the user's choice.
  if (s.model == CM_CMYK && row == MC_BLACK) s.blackLimit = s.channels[MC_BLACK];
  ColourChanged(dialog, s, true);
}

void StepTint(HWND dialog, MixerState& s, WPARAM code) {
  // The tint takes only the two line codes, and here line up raises the number.
  if (s.model != CM_CMYK || (code != SB_LINEUP && code != SB_LINEDOWN)) return;
  int16_t tint = 0;
  FieldNumber(dialog, IDC_MIX_TINT, &tint);
  tint = std::clamp<int16_t>(tint, 0, kPercent);
  // Goes to the next multiple of ten: from 35 up to 40 or down to 30, from 40 to 50 or 30. The
  // clamp below holds 0 and 100.
  tint = code == SB_LINEUP ? int16_t((tint / kSpinPage + 1) * kSpinPage)
                           : int16_t(tint % kSpinPage == 0 ? tint - kSpinPage : tint / kSpinPage * kSpinPage);
  tint = std::clamp<int16_t>(tint, 0, kPercent);
  SetFieldNumber(dialog, IDC_MIX_TINT, tint);
  s.channels[MC_TINT] = int16_t(2 * tint);
  ColourChanged(dialog, s, true);
}

// ---- Picking ------------------------------------------------------------------------------

// A colour of HSL written into the fields of the model.
void WriteHslToFields(HWND dialog, const MixerState& s, int16_t h, int16_t sat, int16_t l) {
  // Changes the fields only; the channels follow when the caller reads the fields back.
  int16_t f[3] = {h, sat, l};
  int16_t r, g, b;
  HslToRgb(h, sat, l, &r, &g, &b);
  switch (s.model) {
    case CM_RGB:
      f[0] = RoundToShort(r * 100.0 / kRgbMax), f[1] = RoundToShort(g * 100.0 / kRgbMax),
      f[2] = RoundToShort(b * 100.0 / kRgbMax);
      break;
    case CM_CMYK: {
      int16_t c[kMixChannels];
      RgbToCmykBlackLimit(r, g, b, int16_t(s.blackLimit), &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]);
      // The sixth channel and the tint have no part here: only the four inks go into the fields,
      // and the tint field keeps its number.
      for (int i = 0; i < 4; ++i) SetFieldNumber(dialog, FieldId(i), int16_t(c[i] / 2));
      return;
    }
    case CM_HSL: f[1] = int16_t(sat / 2), f[2] = int16_t(l / 2); break;
    default: {
      int16_t vh, vs, vv;
      RgbToHsv(r, g, b, &vh, &vs, &vv);
      // Hue and saturation are passed on as picked and only the value comes from the conversion,
      // since RGB would lose the hue at black.
      f[0] = h, f[1] = int16_t(sat / 2), f[2] = int16_t(vv / 2);
      break;
    }
  }
  for (int i = 0; i < 3; ++i) SetFieldNumber(dialog, FieldId(i), f[i]);
}

// x within the bar's client rectangle narrowed by a pixel on the left and
// right, clamped to 0..width.
int BarPosition(HWND dialog, int id, int x, int* width) {
  // Bar and frame give the same position for the same place on screen: a bar of 102 pixels has a
  // width of 100 here, and a frame of 108 comes down to the same after its 3 pixel margins are
  // taken off.
  bool frame = (id >= IDC_MIX_FRAME1 && id < IDC_MIX_FRAME1 + kMixRows) || id == IDC_MIX_LIGHTNESS_FRAME;
  RECT r;
  GetClientRect(Item(dialog, id), &r);
  if (frame) InflateRect(&r, -3, -3);
  *width = std::max(Width(r) - 2, 1);
  // A pointer dragged past an end counts as being at that end. The width is at least 1, so callers
  // can divide by it.
  return std::clamp(x - r.left - 1, 0, *width);
}

void PickFromBar(HWND dialog, MixerState& s, int id, int x) {
  int width;
  int pos = BarPosition(dialog, id, x, &width);
  bool lightness = id == IDC_MIX_LIGHTNESS || id == IDC_MIX_LIGHTNESS_FRAME;
  if (lightness) {
    // Full lightness is 200 at the right end, so the middle of the bar gives 100.
    int16_t l = RoundToShort(pos * 200.0 / width);
    WriteHslToFields(dialog, s, s.wheelHue, s.wheelSaturation, l);
  } else {
    int row = RowOfBar(id);
    if (row < 0 || row >= ModelRows(s.model)) return;
    bool hue = HueModel(s.model) && row == 0;
    int16_t field = RoundToShort(pos * (hue ? double(kHueMax) : 100.0) / width);
    SetFieldNumber(dialog, FieldId(row), field);
    // Set before the fields are read and shown again, so the new black already counts as the
    // limit.
    if (s.model == CM_CMYK && row == MC_BLACK) s.blackLimit = 2 * field;
  }
  ReadChannelEdits(dialog, s, false);
  // A lightness pick leaves the wheel colour alone. Were it worked out again at black, hue and
  // saturation would be gone and dragging back would give grey.
  ColourChanged(dialog, s, !lightness);
}

// Turns the pointer's angle into hue and its distance into saturation, and keeps the lightness of
// the current colour. Unlike a bar pick it sets the channels directly, so they are not rounded to
// the numbers in the fields.
void PickFromWheel(HWND dialog, MixerState& s, int x, int y) {
  HWND wheel = Item(dialog, IDC_MIX_WHEEL);
  RECT c;
  GetClientRect(wheel, &c);
  POINT centre = WheelCentre(wheel);
  int dx = x - centre.x, dy = centre.y - y;
  int big = std::min(Width(c), Height(c)) / 2;
  // Outside the disc the saturation stays full while the hue still follows the pointer.
  int radius = std::clamp(int(IntHypot(short(dx), short(dy))), 0, big);
  int16_t hue = RoundToShort(std::atan2(double(dy), double(dx)) * kDegreesPerRadian);
  // The arc tangent gives -180 to 180, so the lower half is turned into 180 to 359: -90 becomes
  // 270.
  if (hue < 0) hue = int16_t(hue + kDegreesInTurn);
  // At the rim the saturation is 200, half way out 100. A wheel too small to have a radius gives
  // 0.
  int16_t sat = int16_t(big > 0 ? radius * 200 / big : 0);
  int16_t h0, s0, l;
  ChannelsToHsl(s.model, s.channels, &h0, &s0, &l);
  // At black or white each hue would look the same and a pick would change nothing visible, so the
  // lightness goes to the middle.
  if (l == 0 || l == kInkMax) l = kMidLightness;
  int16_t r, g, b;
  HslToRgb(hue, sat, l, &r, &g, &b);
  int16_t* ch = s.channels;
  switch (s.model) {
    case CM_RGB: ch[0] = r, ch[1] = g, ch[2] = b; break;
    case CM_CMYK: RgbToCmykBlackLimit(r, g, b, int16_t(s.blackLimit), &ch[0], &ch[1], &ch[2], &ch[3], &ch[4], &ch[5]); break;
    case CM_HSL: ch[0] = hue, ch[1] = sat, ch[2] = l; break;
    default: {
      int16_t vh, vs, vv;
      RgbToHsv(r, g, b, &vh, &vs, &vv);
      ch[0] = hue, ch[1] = sat, ch[2] = vv;
      break;
    }
  }
  // Taken from the pick itself rather than from the converted channels, and set before the bars
  // are painted from it.
  s.wheelHue = hue;
  s.wheelSaturation = sat;
  ShowChannelValues(dialog, s);
  RepaintSwatch(dialog, s);
  PaintChannelBars(dialog, s, IDC_MIX_LIGHTNESS, false);
  // The marker is put where the pick was, limited to the disc, and not where the converted colour
  // would place it.
  POINT at{centre.x + RoundToShort(std::cos(hue * kDegreesToRadians) * radius),
           centre.y - RoundToShort(std::sin(hue * kDegreesToRadians) * radius)};
  ShowMarkerAt(dialog, s, at);
}

bool IsBarControl(int id) {
  return RowOfBar(id) >= 0 || id == IDC_MIX_LIGHTNESS || id == IDC_MIX_LIGHTNESS_FRAME;
}

void MouseOn(HWND dialog, MixerState& s, UINT message, const MsgFrameRecord& n) {
  // The coordinates are signed: with the mouse captured the pointer can be left of or above the
  // control.
  int x = int16_t(LOWORD(n.lParam)), y = int16_t(HIWORD(n.lParam));
  if (message == WM_LBUTTONDOWN) {
    if (n.id != IDC_MIX_WHEEL && !IsBarControl(n.id)) return;
    // The press starts the drag and then goes on to the pick below, so a click without a move
    // picks too.
    g_dragging = true;
    g_dragControl = n.id;
    // With the capture, moves and the release reach the control even when the pointer has left it.
    SetCapture(n.control);
  } else if (message == WM_LBUTTONUP) {
    if (!g_dragging) return;
    g_dragging = false;
    ReleaseCapture();
    int row = RowOfBar(g_dragControl);
    bool pivotRow = row >= 0 && row == s.pivot - IDC_MIX_PIVOT1;
    // After a drag on the pivot's bar, or on black in CMYK, the marker is placed once more from
    // the final colour.
    if (pivotRow || (s.model == CM_CMYK && row == MC_BLACK)) MoveWheelMarker(dialog, s);
    return;
  } else if (message != WM_MOUSEMOVE || !g_dragging || n.id != g_dragControl) {
    return;
  }
  if (n.id == IDC_MIX_WHEEL)
    PickFromWheel(dialog, s, x, y);
  else
    PickFromBar(dialog, s, n.id, x);
}

void PaintNotice(HWND dialog, MixerState& s, const MsgFrameRecord& n) {
  if (n.id == IDC_MIX_WHEEL) {
    PaintColorWheel(dialog, n.dc, s);
  } else if (n.id == IDC_MIX_SWATCH) {
    PaintSwatch(n.control, n.dc, s);
  } else if (IsBarControl(n.id)) {
    // Paints the one control that asked, in its own DC. The ramp is drawn whatever it shows, as
    // its old pixels may be gone.
    PaintChannelBars(dialog, s, n.id, true, n.dc);
  }
}

// ---- Buttons ----------------------------------------------------------------------------------

ColorValue ResultColour(const MixerState& s) {
  int16_t c[kMixChannels];
  // The result is CMYK whatever model the dialog is in. CMYK channels go through unchanged, the
  // others are converted with the black limit.
  ChannelsToCmyk(s.model, s.channels, std::trunc(s.blackLimit), c);
  ColorValue v;
  v.cyan = uint8_t(c[MC_CYAN]);
  v.magenta = uint8_t(c[MC_MAGENTA]);
  v.yellow = uint8_t(c[MC_YELLOW]);
  v.black = uint8_t(c[MC_BLACK]);
  v.tint = uint8_t(c[MC_TINT]);
  v.marker = uint8_t(c[MC_SIXTH]);
  return v;
}

void CloseMixer(HWND dialog, const MixerState& s, int result) {
  // The palette is put back while the wheel still exists. The record itself stays until WM_DESTROY
  // removes it.
  RestoreWheelPalette(dialog, s);
  FreeMixerPictures();
  EndDialog(dialog, result);
}

bool FocusInEntryField(HWND dialog) {
  HWND focus = GetFocus();
  if (!focus) return false;
  int id = GetDlgCtrlID(focus);
  return GetParent(focus) == dialog && (id == IDC_MIX_NAME || id == IDC_MIX_TINT || RowOfField(id) >= 0);
}

// Moving the focus makes the field that loses it read itself into the
// stored record; the caller's copy is taken from there again.
void MoveFocus(HWND dialog, MixerState& s, HWND to) {
  // SetFocus runs the dialog procedure again before it returns, and that inner call stores a
  // changed record. Without the reload the outer call would write its older copy over it.
  SetFocus(to);
  GetInstData(MixerInstances, dialog, &s, sizeof s);
}

void Confirm(HWND dialog, MixerState& s) {
  // With the focus in a field, OK only moves it on, so the field is checked and read. The dialog
  // stays open and a second OK, with the focus elsewhere, ends it.
  if (FocusInEntryField(dialog)) {
    MoveFocus(dialog, s, GetNextDlgTabItem(dialog, GetFocus(), FALSE));
    return;
  }
  DialogColor = ResultColour(s);
  if (MixColorsRequest* rq = s.request) {
    // The caller gets a CMYK colour back, so the model in the request is changed to match it.
    rq->model = CM_CMYK;
    rq->colour = DialogColor;
    std::snprintf(rq->name, sizeof rq->name, "%s", s.name);
  }
  // Model and pivot are remembered only on OK; Cancel leaves the settings as they were.
  WriteModelSettings(s);
  CloseMixer(dialog, s, 1);
}

void ApplyColour(const MixerState& s) {
  DialogColor = ResultColour(s);
  AttributeSet saved;
  // The current attributes serve only as the carrier of the colour: they are saved, changed,
  // applied to the selection and put back, so applying does not alter the defaults.
  SaveAttributes(&saved);
  AttributeMask mask;
  ClearAttributeMask(&mask);
  AttributeState& a = CurrentAttributes;
  if (s.applyTarget == MIX_APPLY_LINE) {
    a.lineKind = FK_COLOR;
    SetAtomFlagByte(a.lineColour, FK_COLOR);
    SetAtomColor(a.lineColour, kColorDisplayByte, kColorValueByte, DialogColor);
    // The mask names a single group, so the selection takes the new line colour and keeps its
    // other attributes.
    mask.group[AG_LINE_COLOUR] = 1;
  } else if (s.applyTarget == MIX_APPLY_FILL) {
    a.fillKind = FK_COLOR;
    SetAtomFlagByte(a.startColour, FK_COLOR);
    SetAtomColor(a.startColour, kColorDisplayByte, kColorValueByte, DialogColor);
    mask.group[AG_FILL] = 1;
  } else {
    RestoreAttributes(&saved);
    return;
  }
  ApplyAttributesToSelection(AK_MASK, &mask);
  RestoreAttributes(&saved);
}

void NameEdited(HWND dialog, MixerState& s) {
  char name[kMixNameChars] = "";
  GetDlgItemText(dialog, IDC_MIX_NAME, name, kMixNameChars);
  // A name left empty is replaced in the record by the text for unnamed colours; the field itself
  // is not changed.
  if (!name[0]) LoadStringInto(IDS_UNNAMED_COLOUR, name, sizeof name);
  std::snprintf(s.name, sizeof s.name, "%s", name);
}

void FieldNotice(HWND dialog, MixerState& s, int id, int notification) {
  // Coming into a field selects its whole text, so typing replaces it. Leaving it takes the name
  // over, or checks and reads all the number fields.
  if (notification == EN_SETFOCUS) {
    SendDlgItemMessage(dialog, id, EM_SETSEL, 0, MAKELPARAM(0, -1));
  } else if (notification == EN_KILLFOCUS) {
    if (id == IDC_MIX_NAME)
      NameEdited(dialog, s);
    else
      ValidateAndRead(dialog, s);
  }
}

void Command(HWND dialog, MixerState& s, int id, int notification) {
  // Field notices are taken out first, since they share no handling with the buttons below.
  if (RowOfField(id) >= 0 || id == IDC_MIX_TINT || id == IDC_MIX_NAME) {
    FieldNotice(dialog, s, id, notification);
    return;
  }
  switch (id) {
    case IDOK: Confirm(dialog, s); return;
    case IDCANCEL:
      // Cancel puts the opening colour into DialogColor, because Apply may have changed it. The
      // request is not touched.
      DialogColor = s.start;
      CloseMixer(dialog, s, 0);
      return;
    case IDC_MIX_APPLY: ApplyColour(s); return;
    case IDC_MIX_HELP: ShowHelp(kHelpContext, kMixHelpContext); return;
    // The box changes what the ramps show, so all are forced to repaint; on clearing it, the bars
    // that do not follow changes would otherwise keep their old picture.
    case IDC_MIX_SHOW_RANGE: PaintChannelBars(dialog, s, 0, true); return;
    case IDC_MIX_MODEL:
      if (notification == CBN_SELCHANGE) ModelChosen(dialog, s);
      return;
    default:
      if (id >= IDC_MIX_PIVOT1 && id <= IDC_MIX_PIVOT3) {
        s.pivot = int16_t(id);
        CheckPivot(dialog, s.pivot);
      }
      return;
  }
}

void ColourFromBar(HWND dialog, MixerState& s) {
  DialogColor = AtomColorValue(SelectByColorRecord.start, kColorValueByte);
  // The picked colour arrives as CMYK, so it is loaded in that model and then converted to the one
  // the user is working in.
  int16_t model = s.model;
  LoadCmykChannels(s, DialogColor);
  s.model = CM_CMYK;
  if (model != CM_CMYK) ChannelsFromCmyk(s, model);
  ColourChanged(dialog, s, true);
}

void Refocus(HWND dialog, MixerState& s, int id) {
  HWND focus = GetFocus();
  // With the focus on Cancel the user is leaving, and a wrong number must not hold them back.
  if (!focus || GetDlgCtrlID(focus) != IDCANCEL) {
    HWND field = Item(dialog, id);
    MoveFocus(dialog, s, field);
    SendMessage(field, EM_SETSEL, 0, MAKELPARAM(0, -1));
  }
  // Cleared only after the focus has moved: the field that loses it on the way would otherwise be
  // checked and beep again.
  g_refusalPending = false;
}

void RealizeDialogPalette(HWND dialog, const MixerState& s) {
  if (!UsesPalette()) return;
  for (HWND w : {s.colorBar, Item(dialog, IDC_MIX_WHEEL)}) {
    if (!w) continue;
    HDC dc = GetDC(w);
    HPALETTE old = SelectPalette(dc, AppPalette.palette, FALSE);
    RealizePalette(dc);
    // The colour bar gets its old palette back at once, while the wheel keeps the program's
    // palette selected until the dialog closes.
    if (w == s.colorBar) SelectPalette(dc, old, FALSE);
    ReleaseDC(w, dc);
  }
}

void Destroyed(HWND dialog, const MixerState& s) {
  // The bar may already be gone with its parent, so it is destroyed only while its window still
  // exists.
  if (s.colorBar && IsWindow(s.colorBar)) DestroyWindow(s.colorBar);
  MixColorsOpen = 0;
  MixColorsDialog = HWND();
  if (ColorBarWindow) InvalidateRect(ColorBarWindow, nullptr, TRUE);
  // From here on the window has no record, so messages that still arrive are left unhandled.
  DelInstData(&MixerInstances, dialog);
  // A dialog that ends without OK or Cancel (its owner went away) frees
  // the pictures too.
  FreeMixerPictures();
}

// The message with the dialog's record; false when it did not act.
bool Handle(HWND dialog, MixerState& s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: Command(dialog, s, int(wParam), HIWORD(lParam)); return true;
    case WM_HSCROLL: {
      HWND spin{HIWORD(lParam)};
      int id = GetDlgCtrlID(spin);
      // Ids that are not on a spin's step of the row numbering give -1, which StepChannelValue
      // ignores.
      StepChannelValue(dialog, s, (id - IDC_MIX_SPIN1) % kMixRowStep == 0 ? Row(id, IDC_MIX_SPIN1) : -1, wParam,
                       lParam);
      return true;
    }
    case WM_VSCROLL:
      if (GetDlgCtrlID(HWND{HIWORD(lParam)}) == IDC_MIX_TINT_SPIN) StepTint(dialog, s, wParam);
      return true;
    case MSGFRAME_NOTIFY: {
      const auto* n = reinterpret_cast<const MsgFrameRecord*>(lParam);
      // The message frame controls send their paint and mouse messages here: wParam is the
      // message, lParam points to the control, its id and its DC or position.
      if (wParam == WM_PAINT)
        PaintNotice(dialog, s, *n);
      else
        MouseOn(dialog, s, UINT(wParam), *n);
      return true;
    }
    case kMixPickedColour: ColourFromBar(dialog, s); return true;
    case kMixRepaintSwatch: RepaintSwatch(dialog, s); return true;
    case kMixRepaintWheel: RepaintWheel(dialog, s); return true;
    case kMixRefocus: Refocus(dialog, s, int(wParam)); return true;
    case WM_QUERYNEWPALETTE: RealizeDialogPalette(dialog, s); return true;
    case WM_KEYDOWN:
      if (wParam != VK_F1) return false;
      ShowHelp(kHelpContext, kMixHelpContext);
      return true;
    // Reports false on purpose, so the default handling of the message goes on.
    case WM_DESTROY: Destroyed(dialog, s); return false;
  }
  return false;
}

}  // namespace

BOOL MIXCOLORSDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return InitMixColors(dialog, reinterpret_cast<MixColorsRequest*>(lParam));
  MixerState s;
  // Messages that arrive before WM_INITDIALOG has stored a record, or after WM_DESTROY has removed
  // it, end here unhandled.
  if (GetInstData(MixerInstances, dialog, &s, sizeof s)) return FALSE;
  bool done = Handle(dialog, s, message, wParam, lParam);
  // Handlers change only the local copy, so it is written back after each message. After
  // WM_DESTROY there is no record left to write to.
  if (message != WM_DESTROY) SetInstData(MixerInstances, dialog, &s, sizeof s);
  return done ? TRUE : FALSE;
}

int RunMixColorsDialog(HWND parent, MixColorsRequest* request) {
  // Dialogs, strings, window classes and pictures have to be registered before the dialog is made,
  // since its template and WM_INITDIALOG use them. The request must stay valid until this returns,
  // because the record keeps its pointer and OK writes through it.
  RegisterProgramDialogs();
  RegisterProgramStrings();
  RegisterMsgFrameClass(AppInstance);
  RegisterColorBarClass();
  RegisterMixerPictures();
  return DialogBoxParam(AppInstance, MAKEINTRESOURCE(kMixColorsTemplate), parent, MIXCOLORSDLG,
                        reinterpret_cast<LPARAM>(request));
}
