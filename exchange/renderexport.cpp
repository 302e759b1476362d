/*
 * Renders the drawing, or just its selection, into DIBs, metafiles and Encapsulated PostScript,
 * and runs the dialogs that choose the options. Bitmap export reads ExportOptions, which the
 * Bitmap Options dialog sets, has RenderToDib draw one DIB or three colour planes, and hands them
 * to the file writers. CreateDib leaves its colour table in g_dibPalette, from which DrawIntoDib
 * makes the palette it draws with, so no other DIB may be created between the two. Metafiles for
 * files, pictures, the clipboard and EPS previews all come from RecordMetafile. The exporters
 * return kExportReported once the user has been told of a failure, so that the caller need not
 * tell it again.
 */
#include "exchange/renderexport.h"

#include "exchange/clipboard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/busy.h"
#include "base/bytes.h"
#include "base/dlgfields.h"
#include "base/dlghelp.h"
#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "exchange/clipboard.h"
#include "model/drawfile.h"
#include "model/select.h"
#include "render/bitmapobjects.h"
#include "render/device.h"
#include "render/outputpalette.h"
#include "render/print.h"
#include "exchange/importexport.h"
#include "exchange/rasterwrite.h"

// Shared by the dialog and ExportBitmapFile. A negative resolution or colour type means not chosen
// yet, and both then use the defaults.
BitmapExportOptions ExportOptions;

namespace {

constexpr int kDibHeaderBytes = 40;
// The largest DIB made: the display layer's own limit on a DIB's pixels.
constexpr int64_t kMostDibPixels = 64LL * 1024 * 1024;
constexpr int kDisplayPaletteColours = 256;
// This and the next number tell ErrorBox which step failed: no block for the picture, or no
// metafile.
constexpr int kLocMetafileBlock = 10410;
constexpr int kLocMetafileDc = 10411;
constexpr int16_t kBitmapOptionsHelp = 1242;
constexpr int16_t kEpsOptionsHelp = 1245;
// Hundredths of a millimetre in a drawing unit (25.4 mm / 1152 x 100).
constexpr double kHundredthsMmPerUnit = 2.2048611;

// The DIB palette: the colour table CreateDib made last.
std::vector<PALETTEENTRY> g_dibPalette;

PALETTEENTRY Entry(int r, int g, int b) { return PALETTEENTRY{uint8_t(r), uint8_t(g), uint8_t(b), 0}; }

// The order is the pixel value: this table goes as it stands into the DIB's colour table and the
// drawing palette.
const PALETTEENTRY kBasic16[16] = {
    Entry(0, 0, 0),     Entry(128, 128, 128), Entry(160, 160, 160), Entry(255, 255, 255),
    Entry(255, 0, 0),   Entry(255, 255, 0),   Entry(0, 255, 0),     Entry(0, 255, 255),
    Entry(0, 0, 255),   Entry(255, 0, 255),   Entry(128, 0, 0),     Entry(128, 128, 0),
    Entry(0, 128, 0),   Entry(0, 128, 128),   Entry(0, 0, 128),     Entry(128, 0, 128),
};

// Must agree with TableOfType, whose tables have 2, 16 or 256 colours for 1, 4 and 8 bits.
int BitsOfType(int16_t type) {
  switch (type) {
    case 1: case 6: case 10: return 4;
    case 2: case 3: case 4: case 5: case 7: case 8: case 11: case 12: return 8;
    default: return 1;  // 0, 9 and every type outside 1 to 12
  }
}

std::vector<PALETTEENTRY> TableOfType(int16_t type) {
  std::vector<PALETTEENTRY> t;
  switch (type) {
    case 1:
      // 17 * i spreads 16 greys over the whole range, from 0 up to 17 * 15 = 255.
      for (int i = 0; i < 16; ++i) t.push_back(Entry(17 * i, 17 * i, 17 * i));
      break;
    case 2: case 3: case 4: case 5:
      for (int i = 0; i < 256; ++i) t.push_back(Entry(i, i, i));
      break;
    case 6: case 10:
      t.assign(std::begin(kBasic16), std::end(kBasic16));
      break;
    case 7: case 11: case 12:
      // The application palette may not have been set up yet, and its entries are needed here.
      if (AppPalette.lastAllocated < 0) InitLogicalPalette();
      t.assign(std::begin(AppPalette.entries), std::end(AppPalette.entries));
      break;
    case 8:
      t.assign(kAppPaletteEntries, PALETTEENTRY{});
      BuildColorCubePalette(t.data());
      break;
    default:
      t = {Entry(0, 0, 0), Entry(255, 255, 255)};
  }
  // Flags copied from the application palette are dropped; CreateDibPalette sets its own.
  for (PALETTEENTRY& e : t) e.peFlags = 0;
  return t;
}

// A palette object of the DIB palette (flag PC_RESERVED, as for animation);
// 0 when none can be made.
HPALETTE CreateDibPalette() {
  const int n = int(g_dibPalette.size());
  // A LOGPALETTE is 4 bytes of version and count, followed by 4 bytes for each entry.
  std::vector<uint8_t> block(4 + 4 * size_t(n));
  LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = WORD(n);
  for (int i = 0; i < n; ++i) {
    lp->palPalEntry[i] = g_dibPalette[size_t(i)];
    lp->palPalEntry[i].peFlags = PC_RESERVED;
  }
  return CreatePalette(lp);
}

// The drawing's bounds (the selection's with selectedOnly) grown by the
// line widths, as the device renderer's area: xmin, ymax, xmax, ymin.
void DrawingBounds(int16_t selectedOnly, Coord area[4]) { StrokedBounds(selectedOnly != 0, area); }

// The print settings with the draw-selected-only flag of this rendition.
PrintSettings SettingsWithSelection(int16_t selectedOnly) {
  // Works on a copy, so CurrentPrintSettings itself is not changed by a rendition.
  PrintSettings own = CurrentPrintSettings;
  own.selectedOnly = selectedOnly ? 1 : 0;
  return own;
}

// For its lifetime, the palette is the renderer's output palette.
class OutputPaletteScope {
 public:
  // The old palette is saved before the new one is set, so scopes may nest. Copying is deleted
  // because a copy would restore the palette a second time.
  explicit OutputPaletteScope(HPALETTE palette) : previous_(CurrentOutputPalette) { CurrentOutputPalette = palette; }
  ~OutputPaletteScope() { CurrentOutputPalette = previous_; }
  OutputPaletteScope(const OutputPaletteScope&) = delete;
  OutputPaletteScope& operator=(const OutputPaletteScope&) = delete;

 private:
  HPALETTE previous_;
};

// Draws the area into the locked DIB through the DIB device; false when
// the device or its palette cannot be had.
bool DrawIntoDib(void* dib, int width, int height, int16_t type, int16_t dpi, const Coord area[4],
                 int16_t selectedOnly, int16_t source) {
  // The device draws straight into the packed DIB at this address, so the caller must keep the
  // block locked until the DC is deleted.
  HDC dc = CreateDC("DIB", nullptr, nullptr, dib);
  if (!dc) return false;
  // Made from g_dibPalette, so the DIB drawn into must be the last one CreateDib made.
  HPALETTE palette = CreateDibPalette();
  if (!palette) {
    DeleteDC(dc);
    return false;
  }
  HPALETTE old = SelectPalette(dc, palette, FALSE);
  RealizePalette(dc);
  // CreateDib leaves the bits zero, and colour 0 is black in most of its tables, so the ground
  // must be painted white first.
  PatBlt(dc, 0, 0, width, height, WHITENESS);
  {
    // The inner block ends both scopes before the palette is deleted, so the renderer is never
    // left with a dead handle.
    OutputPaletteScope output(palette);
    const PrintSettings own = SettingsWithSelection(selectedOnly);
    RenditionSettingsScope settings(own);
    char target[16];
    // The colour type becomes part of the target's name: type 7 gives "BITMAP7". Even the longest
    // int16_t fits in 16 characters.
    std::snprintf(target, sizeof target, "BITMAP%d", type);
    // The renderer takes the resolution in pixels per metre and truncates
    // it back to whole dots per inch; half a dot more lands it on dpi.
    RenderToDC(dc, (dpi + 0.5) * kInchesPerMetre, source, target, area);
  }
  // The palette must be out of the DC before DeleteObject can remove it.
  SelectPalette(dc, old, FALSE);
  DeleteDC(dc);
  DeleteObject(palette);
  return true;
}

// The index counts 16-bit words, not bytes: index 3 is byte 6.
void WriteWord(uint8_t* at, int index, uint16_t v) { PutLe16(at + 2 * index, v); }

// The 22-byte placeable header of a metafile over the box.
void PlaceableHeader(uint8_t* h, const Coord area[4]) {
  WriteWord(h, 0, uint16_t(kPlaceableKey & 0xFFFF));
  WriteWord(h, 1, uint16_t(kPlaceableKey >> 16));
  WriteWord(h, 2, 0);
  // The box goes in as left, lowest y, right, highest y, while `area` itself is ordered xmin,
  // ymax, xmax, ymin.
  WriteWord(h, 3, uint16_t(area[kSelXMin]));
  WriteWord(h, 4, uint16_t(area[kSelYMin]));
  WriteWord(h, 5, uint16_t(area[kSelXMax]));
  WriteWord(h, 6, uint16_t(area[kSelYMax]));
  WriteWord(h, 7, kPlaceableUnitsPerInch);
  WriteWord(h, 8, 0);
  WriteWord(h, 9, 0);
  // The checksum is the exclusive or of the ten words before it, so it has to be worked out after
  // they are set.
  uint16_t sum = 0;
  for (int i = 0; i < 10; ++i) sum ^= Le16(h + 2 * i);
  WriteWord(h, 10, sum);
}

// The drawing as a memory metafile for the "METAFILE" target; 0 when no
// metafile DC could be had.
HMETAFILE RecordMetafile(const Coord area[4], int16_t selectedOnly, int16_t source = kRenderDrawing) {
  // Without a file name the metafile is recorded in memory. The caller owns the handle that comes
  // back.
  HDC mdc = CreateMetaFile(nullptr);
  if (!mdc) return HMETAFILE();
  {
    const PrintSettings own = SettingsWithSelection(selectedOnly);
    // The settings are restored at the end of this block, before the metafile is closed.
    RenditionSettingsScope settings(own);
    RenderToDC(mdc, 1.0, source, "METAFILE", area);
  }
  return CloseMetaFile(mdc);
}

// Write statuses of the metafile file.
constexpr uint16_t kWriteFailed = 0xF002;
// Kept apart from the other two because it means that no file was made, so there is none to
// delete.
constexpr uint16_t kCreateFailed = 0xF005;
constexpr uint16_t kDiskFull = 0xF007;

// Returns 0 when all was written. A count that falls short without an error is taken as a full
// disk.
uint16_t WriteAll(HFILE file, const uint8_t* bytes, uint32_t count) {
  UINT n = _lwrite(file, reinterpret_cast<LPCSTR>(bytes), UINT(count));
  if (n == UINT(HFILE_ERROR)) return kWriteFailed;
  return n == count ? 0 : kDiskFull;
}

uint16_t WritePlaceableFile(const char* path, const Coord area[4], HGLOBAL bits) {
  OFSTRUCT of{};
  HFILE file = OpenFile(path, &of, OF_CREATE | OF_READWRITE | OF_SHARE_EXCLUSIVE);
  if (file == HFILE_ERROR) return kCreateFailed;
  uint8_t header[kPlaceableHeaderBytes];
  PlaceableHeader(header, area);
  // The placeable header must come first, directly followed by the metafile's own bytes.
  uint16_t st = WriteAll(file, header, sizeof header);
  if (!st) {
    GlobalLockRef lock(bits);
    st = lock.data ? WriteAll(file, static_cast<const uint8_t*>(lock.data), uint32_t(GlobalSize(bits)))
                   : kWriteFailed;
  }
  _lclose(file);
  // A file only partly written is removed, after it has been closed.
  if (st) OpenFile(path, &of, OF_DELETE);
  return st;
}

void ReportMetafileStatus(uint16_t st) {
  // Any status other than the two named ones is reported as a write error.
  UINT text = st == kCreateFailed ? IDS_ERROR_CREATING_FILE : st == kDiskFull ? IDS_DISK_FULL : IDS_ERROR_WRITING_FILE;
  MessageBoxById(IDS_TITLE_EXPORT, text, nullptr, MB_OK | MB_ICONEXCLAMATION);
}

uint16_t MetafilePictureOf(const Coord area[4], int16_t selectedOnly, int16_t source, HGLOBAL* out) {
  // The bounds include both edges, hence the 1: an area from 10 to 19 is 10 units wide.
  const int width = area[kSelXMax] - area[kSelXMin] + 1, height = area[kSelYMax] - area[kSelYMin] + 1;
  WaitCursor busy(3);
  HMETAFILE mf = RecordMetafile(area, selectedOnly, source);
  if (!mf) {
    ErrorBox(IDS_CAP_IMPORT, IDS_WINDOWS_RESOURCE_ERROR, nullptr, kLocMetafileDc, MB_ICONEXCLAMATION);
    return 1;
  }
  OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(METAFILEPICT)));
  GlobalLockRef lock(block.handle);
  if (!lock.data) {
    // Nothing refers to the metafile yet, so it has to be deleted here or it would be lost.
    DeleteMetaFile(mf);
    ErrorBox(IDS_CAP_IMPORT, IDS_WINDOWS_RESOURCE_ERROR, nullptr, kLocMetafileBlock, MB_ICONEXCLAMATION);
    return 1;
  }
  METAFILEPICT* picture = static_cast<METAFILEPICT*>(lock.data);
  picture->mm = MM_ANISOTROPIC;
  // The extents are truncated: 1152 units come to 2539.99 and are stored as 2539.
  picture->xExt = int(width * kHundredthsMmPerUnit);
  picture->yExt = int(height * kHundredthsMmPerUnit);
  // From here on the block carries the metafile: whoever gets the block must delete the metafile
  // as well as free the block.
  picture->hMF = mf;
  lock.Release();
  *out = block.Release();
  return 0;
}

uint16_t MetafilePicture(HGLOBAL* out, int16_t selectedOnly) {
  Coord area[4];
  DrawingBounds(selectedOnly, area);
  return MetafilePictureOf(area, selectedOnly, kRenderDrawing, out);
}

// The clipboard's drawing inside its extents, put on the clipboard as the
// picture.
uint16_t ClipboardMetafile() {
  // These extents are used as they are; no line widths are added, unlike in DrawingBounds.
  const Box e = ClipboardExtents();
  const Coord area[4] = {e.xmin, e.ymax, e.xmax, e.ymin};
  HGLOBAL picture = HGLOBAL();
  if (uint16_t st = MetafilePictureOf(area, 0, kRenderClipboardCopy, &picture)) return st;
  // On success the clipboard owns the block and its metafile. It must already be open, as it is
  // not opened here.
  if (!SetClipboardData(CF_METAFILEPICT, picture)) {
    GlobalLockRef lock(picture);
    // The metafile goes first, because its handle can only be read from the block that is freed
    // next.
    if (lock.data) DeleteMetaFile(lock.As<METAFILEPICT>()->hMF);
    lock.Release();
    GlobalFree(picture);
    return 1;
  }
  return 0;
}

uint16_t MetafileFile(const char* path, int16_t selectedOnly) {
  Coord area[4];
  DrawingBounds(selectedOnly, area);
  WaitCursor busy(3);
  HMETAFILE mf = RecordMetafile(area, selectedOnly);
  if (!mf) {
    ErrorBox(IDS_CAP_IMPORT, IDS_WINDOWS_RESOURCE_ERROR, nullptr, kLocMetafileDc, MB_ICONEXCLAMATION);
    return 1;
  }
  // A memory metafile's handle is the block of its bytes.
  HGLOBAL bits = GetMetaFileBits(mf);
  uint16_t st = WritePlaceableFile(path, area, bits);
  // Freeing the block also disposes of the metafile, so `mf` is not deleted separately.
  GlobalFree(bits);
  if (st) {
    ReportMetafileStatus(st);
    return 1;
  }
  return 0;
}

// ---- Bitmap export ---------------------------------------------------------------------

// One rendered image, halved when it was rendered at twice the resolution;
// 0 when it cannot be had (RenderToDib has said so).
HGLOBAL RenderPlane(int16_t dpi, int16_t type, bool doubled, int16_t selectedOnly) {
  // The doubled value must fit an int16_t; ExportBitmapFile refuses larger resolutions before it
  // calls this.
  HGLOBAL dib = RenderToDib(int16_t(doubled ? dpi * 2 : dpi), type, nullptr, selectedOnly);
  if (!dib || !doubled) return dib;
  // After this only `halved` may be used, as the block may have moved. On 0 the old handle is
  // still owned here and is freed.
  HGLOBAL halved = HalveDibResolution(dib);
  if (!halved) GlobalFree(dib);
  return halved;
}

// Frees the planes already rendered when a later one fails, as well as all of them after the
// write.
struct OwnedDibs {
  HGLOBAL dib[3]{};
  ~OwnedDibs() {
    for (HGLOBAL h : dib)
      if (h) GlobalFree(h);
  }
};

// ---- The Bitmap Options dialog -----------------------------------------------------------

struct FormatButton {
  int id;
  int16_t colourType;
};
// The dithered 16-colour type has no button; ShowBitmapOptions shows a type not listed here as
// monochrome.
constexpr FormatButton kFormats[] = {
    {IDC_BITOPT_MONOCHROME, RT_MONOCHROME},   {IDC_BITOPT_GREYS16, RT_GREYS16},
    {IDC_BITOPT_COLOURS16, RT_COLOURS16},     {IDC_BITOPT_GREYS256, RT_GREYS256},
    {IDC_BITOPT_COLOURS256, RT_COLOURS256},   {IDC_BITOPT_TRUE_COLOUR, RT_TRUE_COLOUR},
};
struct ValueButton {
  int id;
  int16_t value;
};
// Any other resolution is shown as custom, with its number in the field.
constexpr ValueButton kResolutions[] = {{IDC_BITOPT_DPI75, 75}, {IDC_BITOPT_DPI150, 150}, {IDC_BITOPT_DPI300, 300}};
constexpr ValueButton kCompressions[] = {
    {IDC_BITOPT_NO_COMPRESSION, kTiffNoCompression}, {IDC_BITOPT_LZW, kTiffLzw}, {IDC_BITOPT_PACKBITS, kTiffPackBits}};

// Whether the dialog was opened for a file type with compression options.
bool g_compressionOptions = false;

void CheckFormat(HWND dialog, int id) {
  // CheckRadioButton clears the whole id range, so the ids of a group must be consecutive.
  CheckRadioButton(dialog, IDC_BITOPT_MONOCHROME, IDC_BITOPT_TRUE_COLOUR, id);
  // Only true colour is rendered at twice the resolution, so the option is greyed for the other
  // formats.
  EnableWindow(GetDlgItem(dialog, IDC_BITOPT_ANTI_ALIASED), id == IDC_BITOPT_TRUE_COLOUR);
}

void ShowBitmapOptions(HWND dialog) {
  BitmapExportOptions& o = ExportOptions;
  // The defaults are stored in ExportOptions itself, so they stay there even if the dialog is
  // cancelled.
  if (o.resolution < 0) o.resolution = kDefaultExportResolution;
  if (o.colourType < 0) o.colourType = kDefaultExportColourType;
  int format = IDC_BITOPT_MONOCHROME;
  for (const FormatButton& f : kFormats)
    if (f.colourType == o.colourType) format = f.id;
  CheckFormat(dialog, format);
  CheckDlgButton(dialog, IDC_BITOPT_ANTI_ALIASED, o.antiAliased ? 1 : 0);
  // Custom is the starting value and stays if no fixed resolution matches: 200 selects custom and
  // fills the field, 150 selects its own button.
  int resolution = IDC_BITOPT_DPI_CUSTOM;
  for (const ValueButton& r : kResolutions)
    if (r.value == o.resolution) resolution = r.id;
  CheckRadioButton(dialog, IDC_BITOPT_DPI75, IDC_BITOPT_DPI_CUSTOM, resolution);
  if (resolution == IDC_BITOPT_DPI_CUSTOM) SetDlgItemInt(dialog, IDC_BITOPT_DPI_FIELD, UINT(o.resolution), FALSE);
  if (g_compressionOptions) {
    int compression = IDC_BITOPT_NO_COMPRESSION;
    for (const ValueButton& c : kCompressions)
      if (c.value == o.compression) compression = c.id;
    CheckRadioButton(dialog, IDC_BITOPT_NO_COMPRESSION, IDC_BITOPT_PACKBITS, compression);
    CheckDlgButton(dialog, IDC_BITOPT_MOTOROLA, o.byteOrder ? 1 : 0);
  }
  // All four are greyed for file types without compression options; their stored values are
  // neither shown nor changed.
  for (int id : {IDC_BITOPT_NO_COMPRESSION, IDC_BITOPT_LZW, IDC_BITOPT_PACKBITS, IDC_BITOPT_MOTOROLA})
    EnableWindow(GetDlgItem(dialog, id), g_compressionOptions);
}

// The resolution the dialog shows; false (the field refused) when the
// custom field holds no whole number above 0.
bool ChosenResolution(HWND dialog, int16_t* dpi) {
  // A checked fixed button wins, and whatever the custom field holds is then not read.
  for (const ValueButton& r : kResolutions)
    if (IsDlgButtonChecked(dialog, r.id)) {
      *dpi = r.value;
      return true;
    }
  char text[16];
  GetDlgItemText(dialog, IDC_BITOPT_DPI_FIELD, text, sizeof text);
  int16_t typed = 0;
  if (GetDlgFieldInt(&typed, text, 0, dialog, IDC_BITOPT_DPI_FIELD)) return false;
  // 0 and negative numbers are whole numbers too, so they are refused separately, with the dialog
  // left open.
  if (typed <= 0) {
    RefuseField(dialog, IDC_BITOPT_DPI_FIELD);
    return false;
  }
  *dpi = typed;
  return true;
}

void CommitBitmapOptions(HWND dialog) {
  int16_t dpi = 0;
  // Checked before anything is stored, so a refused resolution leaves the options as they were.
  if (!ChosenResolution(dialog, &dpi)) return;
  BitmapExportOptions& o = ExportOptions;
  for (const FormatButton& f : kFormats)
    if (IsDlgButtonChecked(dialog, f.id)) o.colourType = f.colourType;
  // For the other formats the check box is disabled, so the earlier choice is kept for the next
  // true-colour export.
  if (IsDlgButtonChecked(dialog, IDC_BITOPT_TRUE_COLOUR))
    o.antiAliased = IsDlgButtonChecked(dialog, IDC_BITOPT_ANTI_ALIASED) ? 1 : 0;
  o.resolution = dpi;
  // A file type without these options leaves the stored TIFF choices alone.
  if (g_compressionOptions) {
    for (const ValueButton& c : kCompressions)
      if (IsDlgButtonChecked(dialog, c.id)) o.compression = c.value;
    o.byteOrder = IsDlgButtonChecked(dialog, IDC_BITOPT_MOTOROLA) ? kTiffMotorola : kTiffIntel;
  }
  EndDialog(dialog, IDOK);
}

BOOL BitmapOptionsCommand(HWND dialog, int id, WORD code) {
  // The three groups are recognised by id range, so the ids within each must stay consecutive and
  // the ranges must not overlap.
  if (id >= IDC_BITOPT_MONOCHROME && id <= IDC_BITOPT_TRUE_COLOUR) {
    CheckFormat(dialog, id);
    return TRUE;
  }
  if (id >= IDC_BITOPT_DPI75 && id <= IDC_BITOPT_DPI_CUSTOM) {
    CheckRadioButton(dialog, IDC_BITOPT_DPI75, IDC_BITOPT_DPI_CUSTOM, id);
    return TRUE;
  }
  if (id >= IDC_BITOPT_NO_COMPRESSION && id <= IDC_BITOPT_PACKBITS) {
    CheckRadioButton(dialog, IDC_BITOPT_NO_COMPRESSION, IDC_BITOPT_PACKBITS, id);
    return TRUE;
  }
  switch (id) {
    case IDC_BITOPT_DPI_FIELD:
      // Filling the field from the program also sends EN_CHANGE. The focus test lets only the
      // user's own typing switch to custom.
      if (code == EN_CHANGE && GetFocus() == GetDlgItem(dialog, IDC_BITOPT_DPI_FIELD))
        CheckRadioButton(dialog, IDC_BITOPT_DPI75, IDC_BITOPT_DPI_CUSTOM, IDC_BITOPT_DPI_CUSTOM);
      return TRUE;
    case IDOK: CommitBitmapOptions(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
  }
  return FALSE;
}

}  // namespace

// ---- CreateDib and RenderToDib -----------------------------------------------------------

HGLOBAL CreateDib(int width, int height, int16_t type, int32_t pixelsPerMetre) {
  // The product is taken in 64 bits. Within the limit even the narrowest 8-bit picture, 4 bytes a
  // row for one pixel, needs 256 MB, so the 32-bit sizes below cannot overflow.
  if (width <= 0 || height <= 0 || int64_t(width) * height > kMostDibPixels) return HGLOBAL();
  const int bits = BitsOfType(type);
  const int colours = 1 << bits;
  // Rows are rounded up to 32 bits: 5 pixels of 4 bits are 20 bits, so one group and 4 bytes.
  const uint32_t rowBytes = ((uint32_t(bits) * uint32_t(width) + 31) / 32) * 4;
  const uint32_t image = rowBytes * uint32_t(height);
  // The fourth byte of each colour entry is never written and must be 0, which the zeroed block
  // provides.
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kDibHeaderBytes + 4 * uint32_t(colours) + image);
  GlobalLockRef lock(dib);
  if (!lock.data) {
    if (dib) GlobalFree(dib);
    return HGLOBAL();
  }
  uint8_t* p = static_cast<uint8_t*>(lock.data);
  PutLe32(p, kDibHeaderBytes);
  PutLe32(p + 4, uint32_t(width));
  PutLe32(p + 8, uint32_t(height));
  PutLe16(p + 12, 1);
  PutLe16(p + 14, uint16_t(bits));
  PutLe32(p + 16, BI_RGB);
  PutLe32(p + 20, image);
  PutLe32(p + 24, uint32_t(pixelsPerMetre));
  PutLe32(p + 28, uint32_t(pixelsPerMetre));
  PutLe32(p + 32, uint32_t(colours));
  PutLe32(p + 36, uint32_t(colours));
  // Replaces the palette of the DIB made before; DrawIntoDib and DibPaletteEntries see this one
  // from now on.
  g_dibPalette = TableOfType(type);
  uint8_t* table = p + kDibHeaderBytes;
  for (size_t i = 0; i < g_dibPalette.size() && i < size_t(colours); ++i) {
    // The colour table is stored blue first, a PALETTEENTRY red first.
    table[4 * i] = g_dibPalette[i].peBlue;
    table[4 * i + 1] = g_dibPalette[i].peGreen;
    table[4 * i + 2] = g_dibPalette[i].peRed;
  }
  return dib;
}

int DibPaletteEntries(PALETTEENTRY* entries, int most) {
  // Copies no more than the caller has room for; the result says how many entries were filled.
  int n = std::min(most, int(g_dibPalette.size()));
  for (int i = 0; i < n; ++i) entries[i] = g_dibPalette[size_t(i)];
  return n;
}

HGLOBAL RenderToDib(int16_t dotsPerInch, int16_t colourType, const Box* box, int16_t selectedOnly, int16_t source) {
  // A resolution of 0 would give an empty picture: it counts as not chosen.
  const int16_t dpi = dotsPerInch <= 0 ? kDefaultExportResolution : dotsPerInch;
  int16_t type = colourType < 0 ? kDefaultExportColourType : colourType;
  // On a display without 256 colours the application palette is not used; the colour cube takes
  // its place.
  if (type == RT_COLOURS256 && DisplayColors != kDisplayPaletteColours) type = kDibColourCube;
  // Pixels per drawing unit, by which the bounds are turned into the size of the picture.
  const double scale = dpi / kUnitsPerInch;
  const int32_t pixelsPerMetre = int32_t(dpi * kInchesPerMetre);
  Coord area[4];
  if (box) {
    area[kSelXMin] = box->xmin;
    area[kSelYMax] = box->ymax;
    area[kSelXMax] = box->xmax;
    area[kSelYMin] = box->ymin;
    // A box given by the caller is adjusted in place here; without one the bounds of the drawing
    // or selection are used.
    StrokeBoundsInBox(area);
  } else {
    DrawingBounds(selectedOnly, area);
  }
  // The 1 counts both edges, and the 0.5 makes the later cut to int round: 99.6 pixels become
  // 100.1 and give 100.
  const double width = (int(area[kSelXMax]) - area[kSelXMin] + 1) * scale + 0.5;
  const double height = (int(area[kSelYMax]) - area[kSelYMin] + 1) * scale + 0.5;
  // Tested as doubles, before the cast to int, since a huge area would not fit one. An area under
  // half a pixel either way is refused.
  HGLOBAL dib = width >= 1 && height >= 1 && width * height <= double(kMostDibPixels)
                    ? CreateDib(int(width), int(height), type, pixelsPerMetre)
                    : HGLOBAL();
  bool drawn = false;
  if (dib) {
    // The lock lasts for the whole drawing and ends with this block, so the DIB is returned
    // unlocked.
    GlobalLockRef lock(dib);
    drawn = lock.data && DrawIntoDib(lock.data, int(width), int(height), type, dpi, area, selectedOnly, source);
  }
  if (!drawn) {
    // Every failure ends in this one message, so callers that get 0 must not show another.
    MessageBoxById(IDS_TITLE_EXPORT, IDS_OUT_OF_MEMORY, nullptr, MB_OK | MB_ICONEXCLAMATION);
    if (dib) GlobalFree(dib);
    return HGLOBAL();
  }
  return dib;
}

// Returns 1 without a message when the kind is unknown or its target is null. The clipboard kind
// draws the clipboard's contents, so it ignores selectedOnly.
uint16_t RenderToMetafile(int16_t kind, const char* path, HGLOBAL* picture, int16_t selectedOnly) {
  if (kind == kMetafileFile && path) return MetafileFile(path, selectedOnly);
  if (kind == kMetafilePicture && picture) return MetafilePicture(picture, selectedOnly);
  if (kind == kMetafileClipboard) return ClipboardMetafile();
  return 1;
}

// ---- The exporters File Export runs ------------------------------------------------------

uint16_t ExportMetafileFile(const char* path, int16_t selectedOnly) {
  return RenderToMetafile(kMetafileFile, path, nullptr, selectedOnly) ? kExportReported : 0;
}

uint16_t ExportBitmapFile(const char* path, int16_t type, int16_t selectedOnly) {
  const BitmapExportOptions& o = ExportOptions;
  // The defaults are applied to local copies; unlike the dialog, this does not store them in
  // ExportOptions.
  const int16_t dpi = o.resolution <= 0 ? kDefaultExportResolution : o.resolution;
  int16_t colour = o.colourType < 0 ? kDefaultExportColourType : o.colourType;
  // GIF holds at most 256 colours.
  if (type == RF_GIF && colour == RT_TRUE_COLOUR) colour = RT_COLOURS256;
  OwnedDibs dibs;
  if (colour == RT_TRUE_COLOUR) {
    const bool doubled = o.antiAliased != 0;
    // Twice the resolution must fit an int16_t: 16383 gives 32766, but 16384 would overflow. No
    // message has been shown yet, hence a different result from the one below.
    if (doubled && dpi > INT16_MAX / 2) return kExportOutOfMemory;
    // Red, green, blue is the order in which WriteRasterFile expects its three DIBs.
    const int16_t planes[3] = {kDibRedPlane, kDibGreenPlane, kDibBluePlane};
    for (int i = 0; i < 3; ++i)
      if (!(dibs.dib[i] = RenderPlane(dpi, planes[i], doubled, selectedOnly))) return kExportReported;
    WaitCursor busy;
    // The resolution passed is the one asked for, not the doubled one, because the planes have
    // been halved by now.
    return WriteRasterFile(type, path, colour, dpi, o.compression, o.byteOrder, dibs.dib[0], dibs.dib[1], dibs.dib[2]);
  }
  if (!(dibs.dib[0] = RenderToDib(dpi, colour, nullptr, selectedOnly))) return kExportReported;
  WaitCursor busy;
  // The raster writer's BMP is 24-bit from three planes, so a BMP with a colour table goes to
  // WriteBmpFile instead.
  if (type == RF_BMP) return WriteBmpFile(path, dibs.dib[0]);
  return WriteRasterFile(type, path, colour, dpi, o.compression, o.byteOrder, dibs.dib[0], HGLOBAL(), HGLOBAL());
}

// ---- Encapsulated PostScript -------------------------------------------------------------

namespace {

// The key and six 4-byte numbers make 28 bytes, and the checksum word makes 30.
constexpr int kEpsHeaderBytes = 30;
constexpr uint32_t kEpsKey = 0xC6D3D0C5;  // the bytes C5 D0 D3 C6
constexpr int kEpsDpi = 300;
// These two values are also the positions of their buttons in the EPS options dialog, where 0
// stands for no preview.
constexpr int16_t kEpsPreviewMetafile = 1;
constexpr int16_t kEpsPreviewTiff = 2;
// The states of an EPS export.
constexpr uint16_t kEpsWriteFailed = 1;
constexpr uint16_t kEpsCreateFailed = 5;

// Offsets count from the start of the file. A section that is not there keeps length 0.
struct EpsHeader {
  uint32_t postScriptOffset = 0, postScriptLength = 0;
  uint32_t metafileOffset = 0, metafileLength = 0;
  uint32_t tiffOffset = 0, tiffLength = 0;
};

void EncodeEpsHeader(const EpsHeader& e, uint8_t* h) {
  PutLe32(h, kEpsKey);
  PutLe32(h + 4, e.postScriptOffset);
  PutLe32(h + 8, e.postScriptLength);
  PutLe32(h + 12, e.metafileOffset);
  PutLe32(h + 16, e.metafileLength);
  PutLe32(h + 20, e.tiffOffset);
  PutLe32(h + 24, e.tiffLength);
  PutLe16(h + 28, 0xFFFF);  // no checksum
}

// A temporary file of the prefix, deleted with its owner.
struct TempFile {
  char name[MAX_HOST_PATH] = "";
  explicit TempFile(const char* prefix) {
    // With a unique number of 0 the call also creates the file, to reserve the name. An empty name
    // means none could be had, and nothing is deleted.
    if (!GetTempFileName(0, prefix, 0, name)) name[0] = 0;
  }
  ~TempFile() {
    if (name[0]) std::remove(name);
  }
};

// Appends the whole of a file to the target; the bytes copied, or the
// state of the failure.
uint16_t AppendFile(HFILE target, const char* from, uint32_t* copied) {
  // Writes at the target's current position and leaves it behind the copied bytes. `copied` is not
  // set if the source cannot be opened.
  OFSTRUCT of{};
  HFILE in = OpenFile(from, &of, OF_READ);
  if (in == HFILE_ERROR) return kEpsCreateFailed;
  std::vector<char> chunk(32768);
  uint16_t st = 0;
  *copied = 0;
  for (;;) {
    UINT n = _lread(in, chunk.data(), UINT(chunk.size()));
    if (n == UINT(HFILE_ERROR)) {
      st = kEpsWriteFailed;
      break;
    }
    if (n == 0) break;
    // A short write counts as a failure too, so `copied` holds only chunks written in full.
    if (_lwrite(target, chunk.data(), n) != n) {
      st = kEpsWriteFailed;
      break;
    }
    *copied += n;
  }
  _lclose(in);
  return st;
}

bool PrintEps(const char* file) {
  // The printer is described by hand, a PostScript driver at 300 dots per inch, so the result does
  // not depend on which printer is set up.
  PrinterRecord p{};
  std::snprintf(p.device, sizeof p.device, "%s", "PostScript Printer");
  std::snprintf(p.driver, sizeof p.driver, "%s", "PSCRIPT");
  std::snprintf(p.port, sizeof p.port, "%s", "NUL");
  p.caps[LOGPIXELSX] = kEpsDpi;
  p.caps[LOGPIXELSY] = kEpsDpi;
  p.pageWidthInches = CurrentPrintSettings.pageWidth / kUnitsPerInch;
  p.pageHeightInches = CurrentPrintSettings.pageHeight / kUnitsPerInch;
  // The page size in device dots: 8.5 inches become 8.5 * 300 = 2550.
  p.physWidth = int16_t(p.pageWidthInches * kEpsDpi);
  p.physHeight = int16_t(p.pageHeightInches * kEpsDpi);
  p.scalingFactor = 1;
  return PrintDocument(file, 1, 1.0, 1, p) == kPrintDone;
}

uint16_t AppendTiffPreview(HFILE target, EpsHeader* e) {
  // A move of 0 from the current position just reports it; that is the end of the PostScript,
  // where the preview will start.
  e->tiffOffset = uint32_t(_llseek(target, 0, 1));
  HGLOBAL dib = RenderToDib(kDefaultExportResolution, RT_GREYS16);
  if (!dib) return 0;  // no picture: the offset stays, the length 0
  OwnedGlobal owned(dib);
  TempFile tiff("TIF");
  if (!tiff.name[0]) return kEpsCreateFailed;
  // The file is written by name and then copied, because WriteRasterFile cannot write into an open
  // file.
  if (WriteRasterFile(RF_TIFF, tiff.name, RT_GREYS16, kDefaultExportResolution, kTiffNoCompression, kTiffIntel, dib,
                      HGLOBAL(), HGLOBAL()))
    return kEpsWriteFailed;
  return AppendFile(target, tiff.name, &e->tiffLength);
}

uint16_t AppendMetafilePreview(HFILE target, EpsHeader* e) {
  Coord area[4];
  DrawingBounds(CurrentPrintSettings.selectedOnly, area);
  HMETAFILE mf = RecordMetafile(area, CurrentPrintSettings.selectedOnly);
  // Without a metafile the export goes on; the header then shows no preview, as its offset and
  // length stay 0.
  if (!mf) return 0;
  HGLOBAL bits = GetMetaFileBits(mf);
  OwnedGlobal owned(bits);
  GlobalLockRef lock(bits);
  if (!lock.data) return 0;
  const uint32_t size = uint32_t(GlobalSize(bits));
  e->metafileOffset = uint32_t(_llseek(target, 0, 1));
  // Only the metafile's bytes are written, without the placeable header that metafile files get.
  if (_lwrite(target, static_cast<LPCSTR>(lock.data), UINT(size)) != size) return kEpsWriteFailed;
  e->metafileLength = size;
  return 0;
}

uint16_t WriteEps(HFILE target, const char* postScript, int16_t preview) {
  EpsHeader e;
  uint8_t header[kEpsHeaderBytes] = {};
  const bool withPreview = preview == kEpsPreviewMetafile || preview == kEpsPreviewTiff;
  if (withPreview) {
    // This first header only keeps the 30 bytes free; the lengths are known after the parts have
    // been copied. Without a preview there is no header and the file is plain PostScript.
    EncodeEpsHeader(e, header);
    if (_lwrite(target, reinterpret_cast<LPCSTR>(header), kEpsHeaderBytes) != kEpsHeaderBytes) return kEpsWriteFailed;
    e.postScriptOffset = kEpsHeaderBytes;
  }
  if (uint16_t st = AppendFile(target, postScript, &e.postScriptLength)) return st;
  if (!withPreview) return 0;
  uint16_t st = preview == kEpsPreviewTiff ? AppendTiffPreview(target, &e) : AppendMetafilePreview(target, &e);
  if (st) return st;
  // Encoded again with the offsets and lengths now filled in, and written over the first one at
  // the start of the file.
  EncodeEpsHeader(e, header);
  _llseek(target, 0, 0);
  return _lwrite(target, reinterpret_cast<LPCSTR>(header), kEpsHeaderBytes) == kEpsHeaderBytes ? 0 : kEpsWriteFailed;
}

}  // namespace

uint16_t ExportEpsFile(const char* path, int16_t preview) {
  WaitCursor busy;
  uint16_t st = 0;
  {
    // The inner block deletes the temporary file before any message box waits for the user.
    TempFile postScript("EPS");
    if (!postScript.name[0]) {
      st = kEpsCreateFailed;
    } else if (!PrintEps(postScript.name)) {
      st = kEpsWriteFailed;
    } else {
      OFSTRUCT of{};
      HFILE target = OpenFile(path, &of, OF_CREATE | OF_READWRITE | OF_SHARE_EXCLUSIVE);
      if (target == HFILE_ERROR) {
        st = kEpsCreateFailed;
      } else {
        st = WriteEps(target, postScript.name, preview);
        _lclose(target);
        if (st == kEpsWriteFailed) OpenFile(path, &of, OF_DELETE);
      }
    }
  }
  if (!st) return 0;
  MessageBoxById(IDS_TITLE_EXPORT, st == kEpsCreateFailed ? IDS_ERROR_CREATING_FILE : IDS_ERROR_WRITING_FILE, nullptr,
                 MB_OK | MB_ICONHAND);
  return kExportReported;
}

// ---- The dialogs -------------------------------------------------------------------------

BOOL BITOPTDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsDialogHelpRequest(message, wParam)) {
    ShowHelp(kHelpContext, kBitmapOptionsHelp);
    return TRUE;
  }
  switch (message) {
    case WM_INITDIALOG:
      // The creation parameter says whether compression options apply; it must be stored before
      // ShowBitmapOptions reads it.
      g_compressionOptions = lParam != 0;
      CenterDialog(dialog);
      ShowBitmapOptions(dialog);
      return TRUE;
    // In the 16-bit message layout wParam is the control's id and the high word of lParam the
    // notification code.
    case WM_COMMAND: return BitmapOptionsCommand(dialog, int(wParam), HIWORD(lParam));
  }
  return FALSE;
}

BOOL EPSOPTDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Kept between messages, so the caller's variable must live as long as the dialog, and only one
  // such dialog can run at a time.
  static int16_t* preview = nullptr;
  if (IsDialogHelpRequest(message, wParam)) {
    ShowHelp(kHelpContext, kEpsOptionsHelp);
    return TRUE;
  }
  switch (message) {
    case WM_INITDIALOG: {
      preview = reinterpret_cast<int16_t*>(lParam);
      CenterDialog(dialog);
      // A value outside 0 to 2, or no variable at all, shows no preview; the caller's value
      // changes only on OK.
      int shown = preview && *preview >= 0 && *preview <= 2 ? *preview : 0;
      CheckRadioButton(dialog, IDC_EPSOPT_NONE, IDC_EPSOPT_TIFF, IDC_EPSOPT_NONE + shown);
      return TRUE;
    }
    case WM_COMMAND:
      switch (int(wParam)) {
        case IDOK:
          if (preview) {
            // A result past the last button means that none is checked, which is stored as 0.
            int checked = FirstCheckedButton(dialog, IDC_EPSOPT_NONE, IDC_EPSOPT_TIFF);
            *preview = int16_t(checked > IDC_EPSOPT_TIFF ? 0 : checked - IDC_EPSOPT_NONE);
          }
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

int RunBitmapOptionsDialog(UINT templateId, BOOL tiff) {
  // The dialogs must be registered before one of them is opened. The result is IDOK or IDCANCEL,
  // as passed to EndDialog.
  RegisterProgramDialogs();
  return DialogBoxParam(AppInstance, MAKEINTRESOURCE(templateId), GetActiveWindow(), BITOPTDLG, tiff ? 1 : 0);
}

int RunEpsOptionsDialog(HWND owner, int16_t* preview) {
  RegisterProgramDialogs();
  return DialogBoxParam(AppInstance, MAKEINTRESOURCE(IDD_EPS_OPTIONS), owner, EPSOPTDLG,
                        reinterpret_cast<LPARAM>(preview));
}
