// Loading raster files into the bitmap table and placing them on the page.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/atombuffer.h"
#include "base/filename.h"
#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "model/atoms.h"
#include "model/bitmaps.h"
#include "model/exchangeservices.h"
#include "model/modify.h"
#include "render/bitmapobjects.h"
#include "render/dither.h"

namespace {

// Raster reader results.
constexpr uint16_t kReadNoMemory = 1, kReadError = 2, kReadTooLarge = 4;
constexpr double kDefaultPixelsPerInch = 75;
// Page coordinates start 12 inches left of and below the page's centre line.
// Beyond the page the pasteboard reaches 9216 units (8 inches) on each side.
constexpr int32_t kPasteboardBeyondPage = 9216;
constexpr int32_t kMaxExtent = 32767;
constexpr int kLocLockBuffer = 901;
constexpr uint16_t kBufferLockFailed = 0x8003;

UINT ReadStatusMessage(uint16_t status) {
  if (status == kReadNoMemory) return IDS_OUT_OF_MEMORY;
  if (status == kReadTooLarge) return IDS_IMAGE_TOO_LARGE;
  if (status == kReadError) return IDS_ERROR_READING_FILE;
  return IDS_INCOMPATIBLE_FILE;
}

// Scales a pair of extents down, in proportion, until each fits its limit;
// every extent stays at least 1.
void FitExtents(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight, int16_t* outWidth,
                int16_t* outHeight) {
  double factor = 1.0;
  if (width > maxWidth) factor = std::min(factor, double(maxWidth) / width);
  if (height > maxHeight) factor = std::min(factor, double(maxHeight) / height);
  int32_t w = factor < 1.0 ? int32_t(width * factor) : width;
  int32_t h = factor < 1.0 ? int32_t(height * factor) : height;
  *outWidth = int16_t(std::clamp(w, int32_t(1), maxWidth));
  *outHeight = int16_t(std::clamp(h, int32_t(1), maxHeight));
}

// The key of a path: the name after its last directory separator, cut to
// fit with its terminating zero.
void KeyFromPath(const char* path, uint8_t* key) {
  const char* name = path + PathDirectory(path).size();
  std::memset(key, 0, kBitmapKeyBytes);
  size_t n = std::min(std::strlen(name), size_t(kBitmapKeyBytes - 1));
  std::memcpy(key, name, n);
}

void FreeHandles(BitmapLoadRequest* rq) {
  if (rq->header) GlobalFree(rq->header);
  if (rq->bits) GlobalFree(rq->bits);
  rq->header = rq->bits = HGLOBAL();
}

}  // namespace

int32_t BitmapPixelsToUnits(int32_t pixels, int32_t pelsPerMetre) {
  double perInch = pelsPerMetre > 0 ? pelsPerMetre * kMetresPerInch : kDefaultPixelsPerInch;
  return int32_t(std::trunc(pixels / perInch * kUnitsPerInch + 0.5));
}

uint16_t LoadDibFile(HFILE file, BitmapLoadRequest* rq) {
  rq->header = rq->bits = HGLOBAL();
  uint16_t status = ExchangeServices.readRasterFile(AppInstance, file, &rq->header, &rq->bits);
  if (status == 0) {
    GlobalLockRef lock(rq->header);
    const auto* p = lock.As<const uint8_t>();
    if (!p || GlobalSize(rq->header) < sizeof(BITMAPINFOHEADER)) {
      status = kReadNoMemory;
    } else {
      BITMAPINFOHEADER h = ReadDibHeader(p);
      // The vertical resolution counts only where the horizontal one is given.
      int32_t xRes = h.biXPelsPerMeter, yRes = xRes ? h.biYPelsPerMeter : 0;
      int32_t width = BitmapPixelsToUnits(std::abs(h.biWidth), xRes);
      int32_t height = BitmapPixelsToUnits(std::abs(h.biHeight), yRes);
      // A picture larger than the coordinates can hold keeps its shape.
      FitExtents(width, height, kMaxExtent, kMaxExtent, &rq->width, &rq->height);
      return 1;
    }
  }
  FreeHandles(rq);
  MessageBoxById(IDS_CAP_IMPORT, ReadStatusMessage(status), nullptr, MB_ICONEXCLAMATION);
  rq->bitmapRef = 0;
  return 0;
}

uint16_t LoadBitmapFile(BitmapLoadRequest* rq) {
  rq->result = 0;
  HFILE file = _lopen(rq->path, OF_READ);
  if (file == HFILE_ERROR) return 0;
  rq->result = LoadDibFile(file, rq);
  KeyFromPath(rq->path, rq->key);
  _lclose(file);
  return rq->result;
}

namespace {

// The selected bitmap object in the buffer (word 0 its word count): a path
// holding one bitmap subpath with the placement of the picture.
uint16_t BuildBitmapObject(uint16_t* buffer, const BitmapLoadRequest& rq, const int16_t* placement) {
  uint16_t* object = buffer + 1;
  uint16_t* objectLength = nullptr;
  uint16_t n = MakePathInstHeader(object, &objectLength, 0);
  SetAtomFlagByte(object, uint8_t(AtomFlagByte(object) | AF_SELECTED));
  uint16_t* subpath = object + n;
  uint16_t* subpathLength = nullptr;
  uint16_t s = MakeSubpathAtom(subpath, &subpathLength, 0, placement[0], placement[1], placement[2], placement[3]);
  SetAtomFlags(subpath, 1, SF_BITMAP);
  uint16_t b = MakeBitmapAtom(subpath + s, rq.key, placement, rq.header, rq.bits, 0);
  GrowAtomLength(subpathLength, b);
  GrowAtomLength(objectLength, uint16_t(s + b));
  uint16_t ref = AtomWord(subpath + s, kBitmapRef);
  SetAtomWord(buffer, 0, uint16_t(1 + AtomLength(object)));
  return ref;
}

}  // namespace

uint16_t InsertBitmapObject(BitmapLoadRequest* rq) {
  GlobalLockRef lock(AtomBuffer);
  auto* buffer = lock.As<uint16_t>();
  if (!buffer) {
    ReportFileStatus(IDS_CAP_BITMAP, nullptr, kLocLockBuffer, MB_ICONEXCLAMATION, kBufferLockFailed);
    return 0;
  }
  if (!BitmapTable(BT_LOAD, rq)) return rq->result;
  // Centred on the page, and kept on the pasteboard: a picture larger than
  // the pasteboard is scaled down to it.
  const int32_t pageWidth = CurrentPrintSettings.pageWidth, pageHeight = CurrentPrintSettings.pageHeight;
  int16_t w = rq->width, h = rq->height;
  FitExtents(w, h, std::min(kMaxExtent, pageWidth + 2 * kPasteboardBeyondPage),
             std::min(kMaxExtent, pageHeight + 2 * kPasteboardBeyondPage), &w, &h);
  rq->width = w;
  rq->height = h;
  int32_t x0 = pageWidth / 2 - w / 2 - kPageBias, y0 = pageHeight / 2 - h / 2 - kPageBias;
  int16_t placement[8] = {int16_t(x0), int16_t(x0 + w), int16_t(y0), int16_t(y0 + h), 0, 0, w, h};
  uint16_t ref = BuildBitmapObject(buffer, *rq, placement);
  rq->bitmapRef = ref;
  if (!ref) {
    // The table could not grow: nothing refers to the picture.
    FreeHandles(rq);
    ErrorBox(IDS_CAP_BITMAP, IDS_OUT_OF_MEMORY, nullptr, kLocLockBuffer, MB_ICONEXCLAMATION);
    return rq->result = 0;
  }
  lock.Release();
  ModifyRequest modify{};
  Modify(MK_DRAW, &modify);
  return rq->result;
}

uint16_t ImportBitmapFile(const char* path) {
  BitmapLoadRequest rq{};
  rq.path = path;
  return InsertBitmapObject(&rq) == 1 ? 0 : 1;
}
