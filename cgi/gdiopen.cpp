// The built-in device's life: opening it (records, buffers, set-up and the
// output context: a metafile in a file or in memory, a printer job, or a
// DC the host hands over), the open-device element, and closing it (the
// job ended or the metafile closed, the placeable header written, the
// results handed back, everything freed).
#include "cgi/atmbinding.h"
#include "cgi/gdihandlers.h"
#include "cgi/gdipicture.h"
#include "cgi/library.h"
#include "cgi/streams.h"

#include <cgipacket.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace cgi {

namespace {

constexpr uint16_t kObjectBlockBytes = 18;
constexpr int kPlaceholderBytes = 12;  // data of the comment the placeable header replaces
constexpr int kMetaHeaderBytes = 18;
constexpr int kPlaceableBytes = 22;
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr int16_t kMaxUnitsPerInch = 1440;
constexpr double kMillimetresPerInch = 25.4;

// The eight built-in fill patterns, rows of 8 cells, entry 1 first.
constexpr uint8_t kPatterns[8][8] = {
    {0x00, 0x00, 0x00, 0x88, 0x00, 0x00, 0x00, 0x88}, {0x00, 0xAA, 0x44, 0xAA, 0x00, 0xAA, 0x44, 0xAA},
    {0x00, 0x22, 0x00, 0xAA, 0x00, 0x22, 0x00, 0xAA}, {0x11, 0xAA, 0x55, 0xAA, 0x11, 0xAA, 0x55, 0xAA},
    {0x55, 0xAA, 0x55, 0xEE, 0x55, 0xAA, 0x55, 0xEE}, {0x55, 0xBB, 0x55, 0xFF, 0x55, 0xBB, 0x55, 0xFF},
    {0x55, 0xFF, 0xDD, 0xFF, 0x55, 0xFF, 0xDD, 0xFF}, {0x77, 0xFF, 0xFF, 0xFF, 0x77, 0xFF, 0xFF, 0xFF},
};

void CopyText(char* dest, size_t size, const char* src) {
  dest[0] = '\0';
  if (!src) return;
  size_t n = strnlen(src, size - 1);
  std::memcpy(dest, src, n);
  dest[n] = '\0';
}

bool FitsText(const char* src, size_t size) { return !src || strnlen(src, size) < size; }

template <typename T>
T* AllocLocked(HGLOBAL* handle, DWORD bytes) {
  *handle = GlobalAlloc(GHND, std::max<DWORD>(bytes, 1));
  if (!*handle) return nullptr;
  auto* p = static_cast<T*>(GlobalLock(*handle));
  if (!p) {
    GlobalFree(*handle);
    *handle = HGLOBAL();
  }
  return p;
}

template <typename T>
void FreeLocked(HGLOBAL* handle, T** pointer) {
  if (*handle) {
    GlobalUnlock(*handle);
    GlobalFree(*handle);
  }
  *handle = HGLOBAL();
  *pointer = nullptr;
}

bool AllocBuffer(GdiBuffer& b, uint16_t capacity) {
  b.capacity = capacity;
  b.data = AllocLocked<uint8_t>(&b.handle, capacity);
  return b.data != nullptr;
}

void FreeBuffer(GdiBuffer& b) {
  FreeLocked(&b.handle, &b.data);
  b.capacity = 0;
}

// Adobe Type Manager's fonts are usable from version 1.5 on; a manager that
// says it is not up counts as absent.
bool AtmUsable() {
  if (!BindTypeManager()) return false;
  WORD v = TypeManagerVersion();
  if (!v) return false;
  int major = v & 0xFF, minor = v >> 8;
  return major > 1 || minor >= 5;
}

bool BandRasterSetting() {
  char value[16] = {};
  std::string ini = LibraryIniPath();
  GetPrivateProfileString(kGdiSection, "Band Raster Data", "TRUE", value, sizeof value, ini.c_str());
  return std::strcmp(value, "TRUE") == 0;
}

// The digits (at most 3) after the first '.' of the device string's first
// part (before any ';'); -1 when there are none or they give 0.
int16_t ParseDeviceType(const char* spec) {
  std::string first = spec;
  first = first.substr(0, first.find(';'));
  size_t dot = first.find('.');
  if (dot == std::string::npos) return -1;
  int value = 0, digits = 0;
  for (size_t i = dot + 1; i < first.size() && digits < 3 && first[i] >= '0' && first[i] <= '9'; ++i, ++digits)
    value = value * 10 + (first[i] - '0');
  return value > 0 ? int16_t(value) : int16_t(-1);
}

bool IsPrinterType(int16_t type) { return type == kTypePrinter || type == kTypeHostDc; }
bool IsMetafileType(int16_t type) { return type >= kTypeMetafile && type <= kTypeMetafileReference; }

void DeleteNamedFile(const char* name) {
  if (name && *name) VksOpen(name, nullptr, kVksDelete);
}

// The printer job's abort procedure: it keeps the program's windows alive
// while a page is written and never stops the job. A quit is left for the
// host's own loop.
BOOL KeepPrinting(HDC, int) {
  MSG msg;
  while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(int(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return TRUE;
}

void FillProcedures(GdiDevice* d) {
  d->procs = {DrawDisjointPolyline,  DrawStyledPolyline,    DrawFilledPolygon,     DrawRectangleShape,
              ResolveEdgeAttributes, ResolveFillAttributes, ResolveLineAttributes, [] {}};
  SetTransform(&d->transform, 1, 1, 0, 0, 1, 0, 1, 1);
  d->figureProcs = {CloseSubpath, BeginFigure, EndFigure};
}

// ---- Open, step by step ---------------------------------------------------------
int16_t TakeSetup(DeviceOpenBlock* b, GdiDrawState* s) {
  if (!b->setup) {
    HGLOBAL own = CreateDefaultSetup();
    if (!own) return CGI_ERR_MEMORY;
    b->setup = own.value;
    s->setupCreated = 1;
  }
  s->setupHandle = HGLOBAL(b->setup);
  s->setup = static_cast<FilterSetup*>(GlobalLock(s->setupHandle));
  if (!s->setup) return CGI_ERR_MEMORY;
  s->setup->callback = b->callback;
  s->setup->paletteCount = 0;
  return CGI_OK;
}

int16_t AllocateBuffers(DeviceOpenBlock* b, GdiDevice* d, GdiDrawState* s) {
  s->objectBlock = GlobalAlloc(GHND, kObjectBlockBytes);
  if (!s->objectBlock) return CGI_ERR_MEMORY;
  EmptyErrorStack(d->frame);
  bool ok = AllocBuffer(d->packetBuffer, b->packetSize) && AllocBuffer(d->figureBuffer, b->overflowSize) &&
            AllocBuffer(d->workBuffer, std::max(b->packetSize, b->overflowSize)) &&
            (s->frames = AllocLocked<GdiAttributeFrame>(&s->framesHandle, sizeof(GdiAttributeFrame))) &&
            (s->colorTable = AllocLocked<uint8_t>(&s->colorTableHandle, kColorTableBytes)) &&
            (s->drawnTable = AllocLocked<uint8_t>(&s->drawnTableHandle, kColorTableBytes)) &&
            (s->colorList = AllocLocked<uint8_t>(&s->colorListHandle, kColorTableBytes));
  if (!ok) return CGI_ERR_MEMORY;
  DeviceFrame& f = d->frame;
  f.packet = d->packetBuffer.data;
  f.packetCapacity = d->packetBuffer.capacity;
  f.overflow = d->figureBuffer.data;
  f.overflowCapacity = d->figureBuffer.capacity;
  b->packetBuffer = f.packet;
  b->overflowBuffer = f.overflow;
  return CGI_OK;
}

// Names: the printer driver after the device string's ':', the
// directories, the output name and the set-up's device string. A
// name longer than its field is refused rather than cut to another name.
int16_t CopyNames(DeviceOpenBlock* b, GdiDevice* d, GdiDrawState* s) {
  if (b->driverSpec) {
    if (char* colon = std::strchr(b->driverSpec, ':')) {
      *colon = '\0';
      if (!FitsText(colon + 1, sizeof s->printerDriver)) return CGI_ERR_NO_DEVICE;
      CopyText(s->printerDriver, sizeof s->printerDriver, colon + 1);
    }
  }
  d->frame.instance = HGLOBAL(b->cgiInstance);
  d->frame.callback = b->callback;
  CopyText(d->filterDirectory, sizeof d->filterDirectory, b->filterDirectory);
  CopyText(d->fontDirectory, sizeof d->fontDirectory, b->fontDirectory);
  CopyText(d->driverPath, sizeof d->driverPath, b->driverPath);
  CopyText(d->secondDirectory, sizeof d->secondDirectory, b->secondDirectory);
  if (!FitsText(b->outputName, sizeof d->outputName) || !FitsText(s->setup->deviceSpec, sizeof d->deviceSpec))
    return CGI_ERR_NO_DEVICE;
  CopyText(d->outputName, sizeof d->outputName, b->outputName);
  CopyText(d->deviceSpec, sizeof d->deviceSpec, s->setup->deviceSpec);
  return CGI_OK;
}

HDC HostOutputDc(const CgiCallbackBlock* cb) { return cb ? HDC(cb->outputDc) : HDC(); }

int16_t OpenPrinterOutput(GdiDevice* d, GdiDrawState* s) {
  if (HDC host = HostOutputDc(d->frame.callback)) {
    s->outputDc = host;
    s->hostDc = 1;
    return CGI_OK;
  }
  HDC dc = CreateDC(s->printerDriver, "", d->outputName, nullptr);
  if (!dc) return CGI_ERR_NO_DEVICE;
  s->outputDc = dc;
  s->referenceDc = dc;
  s->printerDcCreated = 1;
  return CGI_OK;
}

int16_t OpenMetafileOutput(GdiDevice* d, GdiDrawState* s) {
  // The extension is the file name's: a point in a directory is not one.
  const char* fileName = d->outputName;
  for (const char* p = d->outputName; *p; ++p)
    if (*p == '/' || *p == '\\') fileName = p + 1;
  if (fileName[0] && !std::strchr(fileName, '.')) {
    if (std::strlen(d->outputName) + 4 >= sizeof d->outputName) return CGI_ERR_NO_DEVICE;
    std::strcat(d->outputName, ".wmf");
  }
  if (HDC host = HostOutputDc(d->frame.callback)) {
    s->outputDc = host;
    s->hostDc = 1;
    return CGI_OK;
  }
  HDC dc = CreateMetaFile(d->outputName[0] ? d->outputName : nullptr);
  if (!dc) return CGI_ERR_NO_DEVICE;
  s->outputDc = dc;
  s->fileCreated = d->outputName[0] ? 1 : 0;
  if (d->deviceType == kTypePlaceable) {
    // Its 22-byte record follows the 18-byte header and becomes the
    // placeable header at close.
    const uint8_t placeholder[kPlaceholderBytes] = {};
    Escape(dc, MFCOMMENT, kPlaceholderBytes, placeholder, nullptr);
  }
  return CGI_OK;
}

void SetDisplaySurface(GdiDevice* d, GdiDrawState* s) {
  if (s->printerDcCreated) {
    HDC ref = s->referenceDc;
    d->deviceClass = 0;
    s->deviceWidth = int16_t(GetDeviceCaps(ref, HORZRES));
    s->deviceHeight = int16_t(GetDeviceCaps(ref, VERTRES));
    d->surfaceWidth = s->deviceWidth;
    d->surfaceHeight = s->deviceHeight;
    d->colorsH = d->colorsV = int16_t(GetDeviceCaps(ref, NUMCOLORS));
    int technology = GetDeviceCaps(ref, TECHNOLOGY);
    // Raster displays and character streams, metafiles and display files
    // keep their colours; plotters are the only devices without a raster.
    d->retainsColors = (technology == DT_RASDISPLAY || technology >= 4) ? 1 : 0;
    d->raster = technology == DT_PLOTTER ? 0 : 1;
  } else {
    d->deviceClass = 4;
    d->colorsH = d->colorsV = 255;
    d->retainsColors = 0;
    d->raster = 1;
  }
  d->surfaceLimits[0] = d->surfaceLimits[1] = 0;
  d->surfaceLimits[2] = d->surfaceLimits[3] = 32767;
  s->originX = s->originY = 0;
}

int16_t OpenSteps(DeviceOpenBlock* b, GdiDevice* d, GdiDrawState* s) {
  if (int16_t st = TakeSetup(b, s)) return st;
  s->bandRaster = BandRasterSetting() ? 1 : 0;
  s->atmUsable = AtmUsable() ? 1 : 0;
  if (s->setup->fontCount) UseSetupFonts(&d->fonts, s->setup->fonts, s->setup->fontCount);
  s->referenceDc = b->callback ? HDC(b->callback->referenceDc) : HDC();
  int16_t mode = s->setup->colorMode;
  s->colorTranslation = (mode >= kColorNormal && mode <= kColorInverseGrayScale) ? int16_t(mode - kColorNormal) : 0;
  // A cancel at this point still completes the records, so that closing
  // them frees everything.
  int16_t result = CGI_OK;
  if (b->callback && b->callback->status && b->callback->status(b->callback->hostWord, 0, -2, 100, 0, 0, nullptr) != 0)
    result = CGI_ERR_CANCEL;
  if (int16_t st = AllocateBuffers(b, d, s)) return st;
  if (int16_t st = CopyNames(b, d, s)) return st;
  d->deviceType = ParseDeviceType(d->deviceSpec);
  if (d->deviceType < kTypeMetafile || d->deviceType > kTypeHostDc) return CGI_ERR_NO_DEVICE;
  if (IsPrinterType(d->deviceType)) {
    if (int16_t st = OpenPrinterOutput(d, s)) return st;
  } else if (result == CGI_OK) {
    if (int16_t st = OpenMetafileOutput(d, s)) return st;
  }
  if (result == CGI_OK) SetDisplaySurface(d, s);
  s->drawingMode = 3;  // copy
  ResetAttributeFrame(s->frames[0]);
  d->defaults = DefaultAttributeBlocks();
  d->attributes = d->defaults;
  s->brushCache.kind = -1;
  d->hatchMin = -37;
  d->hatchMax = 6;
  d->patternMin = 0;
  d->patternMax = 32767;
  for (int i = 0; i < 8; ++i)
    if (!AppendOneBitPattern(int16_t(i + 1), kPatterns[i])) return CGI_ERR_MEMORY;
  FillProcedures(d);
  ResetCellArrays();
  d->frame.state = kStateInitialised;
  return result;
}

// ---- Close ----------------------------------------------------------------------
struct PlaceableHeader {
  uint8_t bytes[kPlaceableBytes];
};

void PutWord(uint8_t* at, uint16_t w) {
  at[0] = uint8_t(w);
  at[1] = uint8_t(w >> 8);
}

PlaceableHeader BuildPlaceableHeader(const int16_t bounds[4], uint16_t unitsPerInch) {
  PlaceableHeader h{};
  PutWord(h.bytes, uint16_t(kPlaceableKey));
  PutWord(h.bytes + 2, uint16_t(kPlaceableKey >> 16));
  for (int i = 0; i < 4; ++i) PutWord(h.bytes + 6 + 2 * i, uint16_t(bounds[i]));
  PutWord(h.bytes + 14, unitsPerInch);
  uint16_t sum = 0;
  for (int i = 0; i < 10; ++i) sum ^= uint16_t(h.bytes[2 * i] | h.bytes[2 * i + 1] << 8);
  PutWord(h.bytes + 20, sum);
  return h;
}

// Millimetre mode: the factor is taken over to the VDC's scale, and a
// picture finer than 1440 units per inch is scaled down to that.
uint16_t RescaleMillimetres(GdiDevice* d, GdiDrawState* s) {
  int16_t* v = d->deviceViewport;
  int32_t viewportX = std::abs(int32_t(v[2]) - v[0]);
  int32_t vdcX = std::abs(int32_t(d->vdcExtent[2]) - d->vdcExtent[0]);
  if (viewportX > 0) s->metricScale *= double(vdcX) / double(viewportX);
  if (!(s->metricScale > 0)) return uint16_t(kMaxUnitsPerInch);
  double limit = kMillimetresPerInch / kMaxUnitsPerInch;
  // A factor so coarse that not one unit falls in an inch still tells 1:
  // readers divide by the units per inch.
  if (kMillimetresPerInch / s->metricScale <= kMaxUnitsPerInch)
    return uint16_t(std::max(1.0, kMillimetresPerInch / s->metricScale));
  double r = limit / s->metricScale;
  s->metricScale = limit;
  int32_t width = std::abs(int32_t(v[0]) - v[2]), height = std::abs(int32_t(v[1]) - v[3]);
  v[0] = 0;
  v[3] = 0;
  v[2] = int16_t(std::min(32767.0, double(width) / r));
  v[1] = int16_t(std::min(32767.0, double(height) / r));
  return uint16_t(kMaxUnitsPerInch);
}

// The largest record after the placeholder, in words (0 when none): the
// header's largest-record field must not name the placeholder, which goes,
// or readers that size their record buffer by it read past the file's end.
uint32_t LargestRecordAfterPlaceholder(WORD stream) {
  uint32_t largest = 0;
  int32_t at = kMetaHeaderBytes + kPlaceableBytes;
  uint8_t head[6];
  while (VksSeek(stream, at, 0) == at && VksRead(stream, head, 6) == 6) {
    uint32_t words = uint32_t(head[0] | head[1] << 8 | head[2] << 16 | uint32_t(head[3]) << 24);
    if (words < 3 || words > 0x3FFFFFFF) break;
    largest = std::max(largest, words);
    if ((head[4] | head[5] << 8) == 0) break;  // the end record
    at += int32_t(words * 2);
  }
  return largest;
}

uint32_t ReadLong(const uint8_t* at) { return uint32_t(at[0] | at[1] << 8 | at[2] << 16 | uint32_t(at[3]) << 24); }
void PutLong(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}

// Turns the first 40 bytes (the metafile header and the placeholder
// record) into the placeable header and the header, whose size loses the
// placeholder's 11 words. False when the stream fails.
bool WritePlaceableHeader(const PlaceableHeader& placeable, WORD stream) {
  uint8_t header[kMetaHeaderBytes];
  if (VksRead(stream, header, kMetaHeaderBytes) != kMetaHeaderBytes) return false;
  PutLong(header + 6, ReadLong(header + 6) - kPlaceableBytes / 2);
  PutLong(header + 12, LargestRecordAfterPlaceholder(stream));
  return VksSeek(stream, 0, 0) == 0 && VksWrite(stream, placeable.bytes, kPlaceableBytes) == kPlaceableBytes &&
         VksWrite(stream, header, kMetaHeaderBytes) == kMetaHeaderBytes;
}

bool RewritePlaceable(GdiDevice* d, HMETAFILE metafile, const PlaceableHeader& placeable) {
  if (d->outputName[0]) {
    WORD stream = VksOpen(d->outputName, nullptr, 2);
    if (!stream) return false;
    bool ok = WritePlaceableHeader(placeable, stream);
    return VksClose(stream) == 0 && ok;
  }
  HGLOBAL bits = GetMetaFileBits(metafile);
  void* data = bits ? GlobalLock(bits) : nullptr;
  if (!data) return false;
  VksOpenDescriptor desc{};
  desc.block = &data;
  desc.size = GlobalSize(bits);
  desc.growth = 1024;
  WORD stream = VksOpen(nullptr, &desc, 2);
  bool ok = stream && WritePlaceableHeader(placeable, stream);
  if (stream && VksClose(stream) != 0) ok = false;
  GlobalUnlock(bits);
  return ok;
}

void DeleteFrameObjects(GdiDrawState* s) {
  if (!s->frames) return;
  GdiAttributeFrame& f = s->frames[0];
  // A host's DC outlives the device: it gets its stock objects back first.
  if (s->hostDc && s->outputDc) {
    SelectObject(s->outputDc, GetStockObject(BLACK_PEN));
    SelectObject(s->outputDc, GetStockObject(WHITE_BRUSH));
    if (f.font) SelectObject(s->outputDc, GetStockObject(SYSTEM_FONT));
  }
  if (f.font) DeleteObject(f.font);
  if (f.pen) DeleteObject(f.pen);
  if (f.brush) DeleteObject(f.brush);
  if (f.patternBitmap) DeleteObject(f.patternBitmap);
  f = GdiAttributeFrame{};
}

void EndPrinterJob(GdiDrawState* s) {
  if (!s->outputDc) return;
  EndDoc(s->outputDc);
  if (s->abortProc) FreeProcInstance(reinterpret_cast<FARPROC>(s->abortProc));
  s->abortProc = nullptr;
  if (!s->hostDc) DeleteDC(s->outputDc);
  s->outputDc = HDC();
}

void HandResults(GdiDevice* d, GdiDrawState* s, HMETAFILE metafile, const int16_t bounds[4], uint16_t upi) {
  if (CgiCallbackBlock* cb = d->frame.callback) {
    cb->unitsPerInch = upi;
    for (int i = 0; i < 4; ++i) cb->bounds[i] = bounds[i];
  }
  if (s->setup && s->setup->hostResult)
    s->setup->hostResult->metafile = metafile.value;
  else if (CgiCallbackBlock* cb = d->frame.callback)
    cb->memory = metafile.value;
  else if (metafile)
    DeleteMetaFile(metafile);  // nobody to take it: the file (if any) is the result
}

// Closes the job or the metafile and hands the results back; pushes 303
// when the metafile cannot be closed or rewritten. After a refused open
// the metafile is discarded instead: the host never saw the device.
bool FinishOutput(GdiDevice* d, GdiDrawState* s, bool discard = false) {
  FreePatternTable();
  d->pendingText[0] = d->pendingText[1] = 0;
  // A second close device after another open device has no output left:
  // the results of the first stay where the host has them.
  bool hadOutput = bool(s->outputDc);
  bool failed = false;
  if (IsPrinterType(d->deviceType)) EndPrinterJob(s);
  uint16_t upi = uint16_t(kMaxUnitsPerInch);
  bool millimetres = s->devVpSpecMode == 1;
  if (IsMetafileType(d->deviceType) && millimetres) upi = RescaleMillimetres(d, s);
  HMETAFILE metafile;
  if (s->outputDc && !s->hostDc) {
    metafile = CloseMetaFile(s->outputDc);
    if (!metafile) failed = true;
  }
  DeleteFrameObjects(s);
  const int16_t* v = d->deviceViewport;
  const int16_t bounds[4] = {v[0], int16_t(v[3] + 1), v[2], int16_t(v[1] + 1)};
  if (d->deviceType == kTypePlaceable && metafile && !RewritePlaceable(d, metafile, BuildPlaceableHeader(bounds, upi)))
    failed = true;
  if (discard) {
    if (metafile) DeleteMetaFile(metafile);
  } else if (hadOutput) {
    HandResults(d, s, metafile, bounds, millimetres ? upi : 0);
  }
  if (failed) PushError(d->frame, OP_ENDMF, CGI_ERR_GDI);
  d->frame.state = kStateInitialised;
  if (failed && s->fileCreated) DeleteNamedFile(d->outputName);
  s->outputDc = HDC();
  s->referenceDc = HDC();
  return !failed;
}

void FreeObjectBlock(GdiDrawState* s) {
  if (!s->objectBlock) return;
  if (auto* words = static_cast<uint16_t*>(GlobalLock(s->objectBlock))) {
    for (int i = 0; i < 3; ++i)
      if (words[i]) GlobalFree(HGLOBAL(words[i]));
    GlobalUnlock(s->objectBlock);
  }
  GlobalFree(s->objectBlock);
  s->objectBlock = HGLOBAL();
}

void ReleaseSetup(GdiDrawState* s) {
  if (!s->setupHandle) return;
  if (s->setup) {
    s->setup->callback = nullptr;
    GlobalUnlock(s->setupHandle);
  }
  if (s->setupCreated) DestroySetup(s->setupHandle);
  s->setupHandle = HGLOBAL();
  s->setup = nullptr;
}

void ReleaseDevice(GdiDevice* d, GdiDrawState* s, bool discard) {
  // An output context still held (the device was opened but never told to
  // open and close) is finished too, so no metafile or job is left open.
  if (d->frame.state != kStateInitialised || s->outputDc) FinishOutput(d, s, discard);
  FreePatternTable();
  FreeCellArrayState();
  d->frame.packet = d->frame.overflow = nullptr;
  d->frame.packetCapacity = d->frame.overflowCapacity = 0;
  FreeBuffer(d->packetBuffer);
  FreeBuffer(d->figureBuffer);
  FreeBuffer(d->workBuffer);
  FreeLocked(&s->framesHandle, &s->frames);
  FreeLocked(&s->colorTableHandle, &s->colorTable);
  FreeLocked(&s->drawnTableHandle, &s->drawnTable);
  FreeLocked(&s->colorListHandle, &s->colorList);
  FreeObjectBlock(s);
  ReleaseSetup(s);
  _CTERMFONT(d);
  ReleaseDeviceFonts(&d->fonts);
  ReleaseDeviceRecord();
}

}  // namespace

int16_t OpenGdiDevice(DeviceOpenBlock* block) {
  if (!block) return CGI_ERR_NO_DEVICE;
  if (CreateDeviceRecord() != CGI_OK) return CGI_ERR_MEMORY;
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  // A system font table that could not be read whole keeps what it read.
  _CINITFONT(d);
  d->backgroundMode = 1;
  s->devVpSpecMode = 2;
  d->vdcExtent[2] = d->vdcExtent[3] = 32767;
  int16_t result = OpenSteps(block, d, s);
  if (result == CGI_OK) return CGI_OK;
  // Only a file this device wrote is removed: a file that was there before
  // a refused open stays as it was.
  std::string created = s->fileCreated ? d->outputName : "";
  ReleaseDevice(d, s, true);
  DeleteNamedFile(created.c_str());
  return result;
}

int16_t CloseGdiDevice() {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  if (d && s) ReleaseDevice(d, s, false);
  return CGI_OK;
}

namespace {

const BuiltinDeviceOps kGdiDeviceOps = {OpenGdiDevice, CloseGdiDevice, FindElementHandler, DirectElementHandler};

// The library carries its device: it is there as soon as the library is.
[[maybe_unused]] const bool kInstalled = (InstallBuiltinDevice(&kGdiDeviceOps), true);

}  // namespace

const BuiltinDeviceOps* GdiDeviceOps() { return &kGdiDeviceOps; }

void FinishGdiOutput(const uint8_t*) {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  if (d && s) FinishOutput(d, s);
}

void HandleOpenDevice(const uint8_t*) {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  if (!d || !s) return;
  EmptyErrorStack(d->frame);
  d->frame.state = kStateOpen;
  if (IsPrinterType(d->deviceType))
    s->abortProc = reinterpret_cast<ABORTPROC>(MakeProcInstance(reinterpret_cast<FARPROC>(KeepPrinting), OwnModule()));
}

void HandleSetupMessage(const uint8_t* packet) {
  uint16_t length = PacketLength(packet);
  if (length < 2) return;
  const uint8_t* payload = PacketPayload(packet);
  uint16_t n = std::min<uint16_t>(uint16_t(payload[0] | payload[1] << 8), uint16_t(length - 2));
  char text[kDeviceNameChars] = {};
  std::memcpy(text, payload + 2, std::min<uint16_t>(n, kDeviceNameChars - 1));
  MessageBox(HWND(), text, "d_setup", MB_OK);
}

}  // namespace cgi
