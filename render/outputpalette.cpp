#include "render/outputpalette.h"

#include <cstring>
#include <vector>

#include "base/preferences.h"
#include "render/dither.h"
#include "render/renderstate.h"

ApplicationPaletteState AppPalette{{}, HPALETTE(), HPALETTE(), -1, false};
HPALETTE CurrentOutputPalette;
short MaxFillSteps = 64;

namespace {

constexpr WORD kPaletteVersion = 0x300;
constexpr int kStaticLow = 10;      // entries 0..9 are static colours
constexpr int kStaticHigh = 246;    // and so are 246..255
constexpr int kCubeLevels = 6;
constexpr int kGreyLevels = 16;
constexpr int kCubeStep = 51;       // cube level values 0, 51, .. 255
constexpr int kGreyStep = 17;       // grey level values 0, 17, .. 255
constexpr int kLastCubeEntry = 235; // the cube and its extra greys end here
constexpr int kFirstReservedTail = 238;
constexpr int kLastReservedTail = 245;
constexpr int kLightTarget = 1280;  // 3r + 6g + b at or above this is light
constexpr int kBasicColorCount = 20;
constexpr int kFullColors = 256;

// The pattern block: header, 256 palette-index words, 8 rows of 8 bytes.
constexpr int kPatternSide = 8;
constexpr int kPatternHeaderBytes = 40;
constexpr int kPatternTableBytes = 2 * kFullColors;
constexpr int kPatternBytes = kPatternHeaderBytes + kPatternTableBytes + kPatternSide * kPatternSide;

// Fill steps per output mode.
constexpr short kStepsSixteenGreys = 16;
constexpr short kStepsFullGreys = 256;
constexpr short kStepsCubeCoarse = 21;
constexpr short kStepsCubeFine = 81;
constexpr short kStepsDefault = 64;

// The brush cache: no colour has the initial value.
struct BrushCache {
  HBRUSH brush;
  COLORREF colour;
};
BrushCache FillBrushCache{HBRUSH(), kNoCachedColor};

struct PatternBlock {
  HGLOBAL handle;
  uint8_t* bytes;  // locked for the block's life
};
PatternBlock PatternDib{HGLOBAL(), nullptr};

// The display's colour count when the application palette was last brought
// up to date by ChooseOutputMode.
int16_t PaletteDisplayColors = 0;

const uint8_t kBasicColors[kBasicColorCount][3] = {
    {0, 0, 0},       {128, 128, 128}, {160, 160, 160}, {255, 255, 255}, {255, 0, 0},
    {255, 255, 0},   {0, 255, 0},     {0, 255, 255},   {0, 0, 255},     {255, 0, 255},
    {128, 0, 0},     {128, 128, 0},   {0, 128, 0},     {0, 128, 128},   {0, 0, 128},
    {128, 0, 128},   {192, 220, 192}, {166, 202, 240}, {255, 246, 240}, {160, 160, 164}};

// The grey levels the cube layout adds besides its diagonal: 17 m for these m.
const uint8_t kExtraGreyLevels[10] = {1, 2, 4, 5, 7, 8, 10, 11, 13, 14};

uint8_t Red(COLORREF c) { return GetRValue(c); }
uint8_t Green(COLORREF c) { return GetGValue(c); }
uint8_t Blue(COLORREF c) { return GetBValue(c); }
bool IsGrey(uint8_t r, uint8_t g, uint8_t b) { return r == g && g == b; }
bool IsGreyEntry(const PALETTEENTRY& e) { return IsGrey(e.peRed, e.peGreen, e.peBlue); }

PALETTEENTRY Entry(uint8_t r, uint8_t g, uint8_t b, uint8_t flags) { return PALETTEENTRY{r, g, b, flags}; }

// The 1028-byte LOGPALETTE of a table of entries, for CreatePalette.
HPALETTE PaletteOf(const PALETTEENTRY* entries, int count) {
  std::vector<uint8_t> bytes(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * (count - 1));
  auto* lp = reinterpret_cast<LOGPALETTE*>(bytes.data());
  lp->palVersion = kPaletteVersion;
  lp->palNumEntries = WORD(count);
  std::memcpy(lp->palPalEntry, entries, sizeof(PALETTEENTRY) * count);
  return CreatePalette(lp);
}

// The display's system palette (its static colours on every depth).
void ReadSystemPalette(PALETTEENTRY* entries, int first, int count) {
  HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  if (!display) return;
  GetSystemPaletteEntries(display, UINT(first), UINT(count), entries + first);
  DeleteDC(display);
}

bool DisplayIsPaletteDevice() {
  HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  if (!display) return false;
  bool palette = (GetDeviceCaps(display, RASTERCAPS) & RC_PALETTE) != 0;
  DeleteDC(display);
  return palette;
}

// The cube index of levels 0..5.
int CubeIndex(int r, int g, int b) { return kCubeFirstEntry + 36 * r + 6 * g + b; }

// Entry i (10..235) of the colour-cube layout.
PALETTEENTRY CubeEntry(int i) {
  if (i >= kCubeFirstGrey) {
    uint8_t v = uint8_t(kGreyStep * kExtraGreyLevels[i - kCubeFirstGrey]);
    return Entry(v, v, v, PC_NOCOLLAPSE);
  }
  int k = i - kCubeFirstEntry;
  return Entry(uint8_t(kCubeStep * (k / 36)), uint8_t(kCubeStep * (k / 6 % 6)), uint8_t(kCubeStep * (k % 6)),
               PC_NOCOLLAPSE);
}

// The search of FindNearestPaletteEntry: the best and second best entry,
// the second taking the old best whenever a strictly nearer entry is found.
struct NearestSearch {
  uint8_t r, g, b;
  int best, second;
  int32_t bestDistance;

  bool Try(int index, const PALETTEENTRY& e) {
    int32_t d = ColorDistance(r, g, b, e.peRed, e.peGreen, e.peBlue);
    if (d < bestDistance) {
      second = best;
      best = index;
      bestDistance = d;
    }
    return bestDistance == 0;
  }
};

int16_t Brightness(int r, int g, int b) { return int16_t(3 * r + 6 * g + b); }

// Between the two nearest entries of a coloured (or unmatched grey) target:
// on one side of the target's brightness the nearer wins; on opposite sides
// a light target takes the lighter, a dark one the darker.
bool PreferSecond(int16_t w, int16_t o, int16_t p) {
  if (w >= kLightTarget) return (o <= w && p <= w && p > o) || (o >= w && p >= w && p < o) || (o <= w && w < p);
  return (o >= w && p >= w && p < o) || (o <= w && p <= w && p > o) || (p < w && w <= o);
}

// The entry of the palette table the search reads: in the cube layout the
// layout itself, so that cube modes find cube entries whatever the logical
// palette holds at the moment.
const PALETTEENTRY& SearchEntry(bool cube, int i, PALETTEENTRY* scratch) {
  if (!cube) return AppPalette.entries[i];
  *scratch = CubeEntry(i);
  return *scratch;
}

void SearchCube(NearestSearch& s) {
  PALETTEENTRY scratch;
  for (int i = kCubeFirstEntry + 1; i <= kLastCubeEntry; ++i)
    if (s.Try(i, SearchEntry(true, i, &scratch))) return;
}

void SearchPlain(NearestSearch& s) {
  for (int i = kPlainLastAllocated + 1; i <= AppPalette.lastAllocated && i < kAppPaletteEntries; ++i)
    if (s.Try(i, AppPalette.entries[i])) return;
  for (int i = 0; i < kStaticLow; ++i)
    if (s.Try(i, AppPalette.entries[i])) return;
  for (int i = kStaticHigh; i < kAppPaletteEntries; ++i)
    if (s.Try(i, AppPalette.entries[i])) return;
}

// Whether the nearest-entry search works on the cube layout: when the
// logical palette is in that layout, and always for the cube modes, whose
// pens are drawn through a cube palette (the screen's, or the cube output
// palette of a bitmap).
bool SearchesCube() {
  return AppPalette.cubeLayout || Render.colorMode == kColorModeCube || Render.colorMode == kColorModeCubeFine;
}

// The plain colour the grey modes 3, 4 and 5 make of one channel.
COLORREF ChannelGrey(short mode, COLORREF c) {
  uint8_t v = mode == kColorModeRedGrey ? Red(c) : mode == kColorModeGreenGrey ? Green(c) : Blue(c);
  return RGB(v, v, v);
}

// The colour a pen or a solid brush gets in the output mode.
COLORREF ColorForMode(short mode, COLORREF c) {
  switch (mode) {
    case kColorModeSixteenGreys:
    case kColorModeFullGreys:
    case kColorModeRelative:
      if (!CurrentOutputPalette) return c;
      return PALETTEINDEX(GetNearestPaletteIndex(CurrentOutputPalette, c));
    case kColorModeRedGrey:
    case kColorModeGreenGrey:
    case kColorModeBlueGrey: return ChannelGrey(mode, c);
    case kColorModePalette: return AllocAnimatedEntry(c);
    case kColorModeCube:
    case kColorModeCubeFine: return PALETTEINDEX(FindNearestPaletteEntry(Red(c), Green(c), Blue(c)));
    default: return c;
  }
}

// ---- Dither brushes ----

// The 2x2 or 4x4 threshold at row i, column j of a cell.
unsigned Threshold(int n, int i, int j) {
  const uint8_t* matrix = n == 2 ? kDitherMatrix2 : kDitherMatrix4;
  return matrix[(i % n) * n + (j % n)];
}

// One channel's 4x4 block of levels: the cell of size n with level q + 1
// where the threshold is below the remainder, read from (offset, offset);
// 2x2 cells widened so that remainders 1 and 3 shift sideways every two rows.
void ChannelBlock(int n, int q, int remainder, int offset, uint8_t block[4][4]) {
  uint8_t cell[4][4];
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      cell[i][j] = uint8_t(q + (Threshold(n, i + offset, j + offset) < unsigned(remainder) ? 1 : 0));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      if (n == 4 || remainder == 2 || i < 2)
        block[i][j] = cell[i % n][j % n];
      else
        block[i][j] = cell[i - 2][(j % 2) ^ 1];
    }
}

struct DitherLevels {
  bool grey;
  int channels;
  int q[3];
  int remainder[3];
};

DitherLevels LevelsOf(COLORREF c, int n) {
  DitherLevels d{};
  const uint8_t v[3] = {Red(c), Green(c), Blue(c)};
  d.grey = IsGrey(v[0], v[1], v[2]);
  d.channels = d.grey ? 1 : 3;
  const int cells = n * n;
  const int subLevels = ((d.grey ? kGreyLevels : kCubeLevels) - 1) * cells + 1;
  for (int k = 0; k < d.channels; ++k) {
    int s = (subLevels * v[k]) >> 8;
    d.q[k] = s / cells;
    d.remainder[k] = s % cells;
  }
  return d;
}

uint8_t IndexOfLevels(bool grey, const int* level) {
  if (grey) return uint8_t(kGreyMap[level[0] & 15] + kCubeFirstEntry);
  return uint8_t(CubeIndex(level[0], level[1], level[2]));
}

// Writes the 4x4 block tiled twice each way into the pattern's pixel rows.
void WritePattern(const DitherLevels& d, int n) {
  uint8_t blocks[3][4][4];
  for (int k = 0; k < d.channels; ++k) ChannelBlock(n, d.q[k], d.remainder[k], k, blocks[k]);
  uint8_t* pixels = PatternDib.bytes + kPatternHeaderBytes + kPatternTableBytes;
  for (int i = 0; i < kPatternSide; ++i)
    for (int j = 0; j < kPatternSide; ++j) {
      int level[3] = {0, 0, 0};
      for (int k = 0; k < d.channels; ++k) level[k] = blocks[k][i % 4][j % 4];
      pixels[i * kPatternSide + j] = IndexOfLevels(d.grey, level);
    }
}

void WritePatternHeader(uint8_t* p) {
  BITMAPINFOHEADER h{};
  h.biSize = kPatternHeaderBytes;
  h.biWidth = kPatternSide;
  h.biHeight = kPatternSide;
  h.biPlanes = 1;
  h.biBitCount = 8;
  h.biCompression = BI_RGB;
  h.biClrUsed = kFullColors;
  h.biClrImportant = kFullColors;
  WriteDibHeader(p, h);
  for (int i = 0; i < kFullColors; ++i) {
    p[kPatternHeaderBytes + 2 * i] = uint8_t(i);
    p[kPatternHeaderBytes + 2 * i + 1] = 0;
  }
}

// ---- Output palettes ----

void FillGreys(PALETTEENTRY* entries, int count, int step) {
  for (int i = 0; i < count; ++i) entries[i] = Entry(uint8_t(step * i), uint8_t(step * i), uint8_t(step * i), 0);
}

void FillStandardColors(PALETTEENTRY* entries) {
  for (int i = 0; i < 16; ++i) entries[i] = Entry(kStandardRed[i], kStandardGreen[i], kStandardBlue[i], 0);
}

bool ApplicationLayoutChanged() {
  return AppPalette.lastAllocated < 0 || AppPalette.cubeLayout != ColorCubeOptionActive() ||
         PaletteDisplayColors != DisplayColors;
}

}  // namespace

// ---- Pens and brushes ----

HPEN CreatePalettePen(int style, int width, COLORREF colour) {
  return CreatePen(style, width, ColorForMode(Render.colorMode, colour & 0x00FFFFFF));
}

HBRUSH CreatePaletteBrush(COLORREF colour) {
  colour &= 0x00FFFFFF;
  const short mode = Render.colorMode;
  if (mode == kColorModeCube) return CreateDitherBrush(colour, 2);
  if (mode == kColorModeCubeFine) return CreateDitherBrush(colour, 4);
  return CreateSolidBrush(ColorForMode(mode, colour));
}

HBRUSH CreateDitherBrush(COLORREF colour, int cellSize) {
  const int n = cellSize == 2 ? 2 : 4;
  const DitherLevels d = LevelsOf(colour, n);
  bool exact = true;
  for (int k = 0; k < d.channels; ++k) exact = exact && d.remainder[k] == 0;
  if (exact) return CreateSolidBrush(PALETTEINDEX(IndexOfLevels(d.grey, d.q)));
  if (!PatternDib.bytes && !AllocPatternDib()) return CreateSolidBrush(PALETTEINDEX(IndexOfLevels(d.grey, d.q)));
  WritePattern(d, n);
  return CreateDIBPatternBrush(PatternDib.handle, DIB_PAL_COLORS);
}

// ---- Nearest entries ----

int32_t ColorDistance(int r1, int g1, int b1, int r2, int g2, int b2) {
  const int32_t dr = r1 - r2, dg = g1 - g2, db = b1 - b2;
  int32_t d = dr * dr + dg * dg + db * db;
  if (r1 == g1 && g1 == b1) d += (dr + dg + db) * (dr + dg + db);
  return d;
}

uint8_t FindNearestPaletteEntry(uint8_t red, uint8_t green, uint8_t blue) {
  const bool cube = SearchesCube();
  const int start = cube ? kCubeFirstEntry : kPlainLastAllocated;
  PALETTEENTRY scratch;
  const PALETTEENTRY& first = SearchEntry(cube, start, &scratch);
  NearestSearch s{red, green, blue, start, start,
                  ColorDistance(red, green, blue, first.peRed, first.peGreen, first.peBlue)};
  if (s.bestDistance != 0) {
    if (cube)
      SearchCube(s);
    else
      SearchPlain(s);
  }
  if (s.bestDistance == 0) return uint8_t(s.best);
  const PALETTEENTRY best = SearchEntry(cube, s.best, &scratch);
  const PALETTEENTRY second = SearchEntry(cube, s.second, &scratch);
  if (IsGrey(red, green, blue)) {
    if (IsGreyEntry(best)) return uint8_t(s.best);
    if (IsGreyEntry(second)) return uint8_t(s.second);
  }
  const int16_t w = Brightness(red, green, blue);
  const int16_t o = Brightness(best.peRed, best.peGreen, best.peBlue);
  const int16_t p = Brightness(second.peRed, second.peGreen, second.peBlue);
  return uint8_t(PreferSecond(w, o, p) ? s.second : s.best);
}

// ---- Animated entries ----

COLORREF AllocAnimatedEntry(COLORREF colour) {
  colour &= 0x00FFFFFF;
  if (!AppPalette.palette) return colour;
  const uint8_t r = Red(colour), g = Green(colour), b = Blue(colour);
  for (int i = kPlainLastAllocated; i <= AppPalette.lastAllocated && i < kAppPaletteEntries; ++i) {
    const PALETTEENTRY& e = AppPalette.entries[i];
    if (e.peRed == r && e.peGreen == g && e.peBlue == b) return PALETTEINDEX(i);
  }
  if (AppPalette.lastAllocated >= kLastAnimatedEntry) return colour;
  const int index = ++AppPalette.lastAllocated;
  AnimatePaletteEntry(index, colour, PC_RESERVED);
  // A bitmap being rendered with a copy of the palette shows the new entry too.
  if (CurrentOutputPalette) SetPaletteEntries(CurrentOutputPalette, UINT(index), 1, &AppPalette.entries[index]);
  return PALETTEINDEX(index);
}

void AnimatePaletteEntry(int index, COLORREF colour, uint8_t flags) {
  if (!AppPalette.palette || index < 0 || index >= kAppPaletteEntries) return;
  AppPalette.entries[index] = Entry(Red(colour), Green(colour), Blue(colour), flags);
  AnimatePalette(AppPalette.palette, UINT(index), 1, &AppPalette.entries[index]);
}

int PaletteEntriesInUse() { return AppPalette.lastAllocated; }

// ---- Fill steps and the brush cache ----

void SetMaxFillSteps(short colorMode) {
  switch (colorMode) {
    case kColorModeSixteenGreys: MaxFillSteps = kStepsSixteenGreys; break;
    case kColorModeFullGreys: MaxFillSteps = kStepsFullGreys; break;
    case kColorModeCube: MaxFillSteps = kStepsCubeCoarse; break;
    case kColorModeCubeFine: MaxFillSteps = kStepsCubeFine; break;
    default: MaxFillSteps = kStepsDefault; break;
  }
}

BOOL ColorsMatchAtStep(COLORREF a, COLORREF b) {
  if ((a >> 24) != (b >> 24)) return FALSE;
  const unsigned steps = unsigned(MaxFillSteps);
  auto step = [steps](uint8_t v) { return (v * steps) >> 8; };
  return step(Red(a)) == step(Red(b)) && step(Green(a)) == step(Green(b)) && step(Blue(a)) == step(Blue(b));
}

void ResetBrushCache() {
  FillBrushCache = BrushCache{HBRUSH(), kNoCachedColor};
  SetMaxFillSteps(Render.colorMode);
}

void SelectCachedBrush(HDC dc, COLORREF colour) {
  if (FillBrushCache.brush && ColorsMatchAtStep(colour, FillBrushCache.colour)) {
    SelectObject(dc, FillBrushCache.brush);
    return;
  }
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  if (FillBrushCache.brush) DeleteObject(FillBrushCache.brush);
  FillBrushCache = BrushCache{CreatePaletteBrush(colour), colour};
  if (!FillBrushCache.brush) {
    FillBrushCache.colour = kNoCachedColor;
    return;
  }
  SelectObject(dc, FillBrushCache.brush);
}

void ReleaseCachedBrush(HDC dc) {
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  if (FillBrushCache.brush) DeleteObject(FillBrushCache.brush);
  FillBrushCache = BrushCache{HBRUSH(), kNoCachedColor};
}

// ---- The logical palette ----

bool ColorCubeOptionActive() {
  return FramePreferences.dither && DisplayColors == kFullColors && PatternDib.bytes;
}

int16_t BuildColorCubePalette(PALETTEENTRY* entries) {
  if (DisplayColors == kFullColors && DisplayIsPaletteDevice()) {
    ReadSystemPalette(entries, 0, kStaticLow);
    ReadSystemPalette(entries, kStaticHigh, kAppPaletteEntries - kStaticHigh);
  }
  for (int i = kCubeFirstEntry; i <= kLastCubeEntry; ++i) entries[i] = CubeEntry(i);
  for (int i = kLastCubeEntry + 1; i < kFirstReservedTail; ++i) entries[i] = Entry(0, 0, 0, PC_NOCOLLAPSE);
  return kCubeLastAllocated;
}

int16_t InitLogicalPalette() {
  PALETTEENTRY* e = AppPalette.entries;
  std::memset(e, 0, sizeof AppPalette.entries);
  ReadSystemPalette(e, 0, kAppPaletteEntries);
  for (int i = kStaticLow; i < kLastReservedTail; ++i) e[i] = Entry(0, 0, 0, PC_NOCOLLAPSE);
  AppPalette.cubeLayout = ColorCubeOptionActive();
  if (AppPalette.cubeLayout) {
    AppPalette.lastAllocated = BuildColorCubePalette(e);
  } else {
    for (int i = kStaticLow; i < kFirstReservedTail; ++i) e[i] = Entry(0, 0, 0, PC_RESERVED);
    AppPalette.lastAllocated = kPlainLastAllocated;
  }
  for (int i = kFirstReservedTail; i <= kLastReservedTail; ++i) e[i] = Entry(0, 0, 0, PC_RESERVED);
  return AppPalette.lastAllocated;
}

void CreateAppPalette() {
  if (AppPalette.palette) return;
  if (AppPalette.lastAllocated < 0) InitLogicalPalette();
  AppPalette.palette = PaletteOf(AppPalette.entries, kAppPaletteEntries);
}

void DeleteAppPalette(HDC dc) {
  if (AppPalette.previous && dc) SelectPalette(dc, AppPalette.previous, FALSE);
  AppPalette.previous = HPALETTE();
  if (AppPalette.palette) DeleteObject(AppPalette.palette);
  AppPalette.palette = HPALETTE();
}

void SelectRealizePalette(HDC dc) {
  if (!AppPalette.palette) return;
  HPALETTE replaced = SelectPalette(dc, AppPalette.palette, FALSE);
  // Selecting it twice must not make it its own predecessor.
  if (replaced && replaced != AppPalette.palette) AppPalette.previous = replaced;
  RealizePalette(dc);
}

void RestoreOldPalette(HDC dc) {
  if (AppPalette.previous) SelectPalette(dc, AppPalette.previous, FALSE);
}

HPALETTE CreatePaletteWithBasicColors() {
  std::vector<PALETTEENTRY> copy(AppPalette.entries, AppPalette.entries + kAppPaletteEntries);
  int placed = 0;
  for (PALETTEENTRY& e : copy) {
    if (placed == kBasicColorCount) break;
    if (e.peRed || e.peGreen || e.peBlue) continue;
    const uint8_t* basic = kBasicColors[placed++];
    e = Entry(basic[0], basic[1], basic[2], 0);
  }
  return PaletteOf(copy.data(), kAppPaletteEntries);
}

uint16_t AllocPatternDib() {
  if (PatternDib.bytes) return 1;
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kPatternBytes);
  if (!handle) return 0;
  auto* bytes = static_cast<uint8_t*>(GlobalLock(handle));
  if (!bytes) {
    GlobalFree(handle);
    return 0;
  }
  WritePatternHeader(bytes);
  PatternDib = PatternBlock{handle, bytes};
  return 1;
}

void FreePatternDib() {
  if (!PatternDib.handle) return;
  GlobalUnlock(PatternDib.handle);
  GlobalFree(PatternDib.handle);
  PatternDib = PatternBlock{HGLOBAL(), nullptr};
}

// ---- Output palettes ----

HPALETTE MakeOutputPalette(short colorType) {
  PALETTEENTRY entries[kAppPaletteEntries] = {};
  int count = kAppPaletteEntries;
  switch (colorType) {
    case 1:
      count = kGreyLevels;
      FillGreys(entries, count, kGreyStep);
      break;
    case 2: case 3: case 4: case 5: FillGreys(entries, count, 1); break;
    case 6: case 10:
      count = 16;
      FillStandardColors(entries);
      break;
    case 7: case 11: case 12:
      if (AppPalette.lastAllocated < 0) InitLogicalPalette();
      for (int i = 0; i < count; ++i) entries[i] = Entry(AppPalette.entries[i].peRed, AppPalette.entries[i].peGreen,
                                                         AppPalette.entries[i].peBlue, 0);
      break;
    case 8:
      ReadSystemPalette(entries, 0, kAppPaletteEntries);
      BuildColorCubePalette(entries);
      for (PALETTEENTRY& e : entries) e.peFlags = 0;
      break;
    default:
      count = 2;
      entries[1] = Entry(255, 255, 255, 0);
      break;
  }
  return PaletteOf(entries, count);
}

OutputPaletteScope::OutputPaletteScope(HDC dc, short colorType)
    : dc_(dc), palette_(MakeOutputPalette(colorType)), old_() {
  if (!palette_) return;
  old_ = SelectPalette(dc_, palette_, FALSE);
  RealizePalette(dc_);
  CurrentOutputPalette = palette_;
}

OutputPaletteScope::~OutputPaletteScope() {
  if (!palette_) return;
  if (old_) SelectPalette(dc_, old_, FALSE);
  DeleteObject(palette_);
  CurrentOutputPalette = HPALETTE();
}

// ---- The screen's mode ----

short DisplayOutputMode() {
  if (DisplayColors > kFullColors) return kColorModeDirect;
  if (DisplayColors > 16) return ColorCubeOptionActive() ? kColorModeCube : kColorModePalette;
  return kColorModeSixteen;
}

short ChooseOutputMode() {
  AllocPatternDib();
  HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  if (display) {
    CountDisplayColors(GetDeviceCaps(display, BITSPIXEL), GetDeviceCaps(display, PLANES));
    DeleteDC(display);
  }
  if (ApplicationLayoutChanged()) {
    DeleteAppPalette(HDC());
    InitLogicalPalette();
    CreateAppPalette();
    PaletteDisplayColors = DisplayColors;
  } else if (!AppPalette.palette) {
    CreateAppPalette();
  }
  return DisplayOutputMode();
}
