// The renditions of the drawing that the native file carries: the 100 x 100
// thumbnail the Open dialog shows, drawn like a Preview view at the
// thumbnail zoom, and the object handler's metafile, drawn by RenderToDC
// for the "OBJHANDLER" target.
#include <cstring>

#include "base/settings.h"
#include "base/viewtable.h"
#include "model/drawfile.h"
#include "model/viewservices.h"
#include "render/bitmapobjects.h"
#include "render/device.h"
#include "render/hooks.h"
#include "render/outputpalette.h"
#include "render/print.h"
#include "render/renderer.h"

namespace {

constexpr int kThumbnailPixels = 100;

// The thumbnail's depth for the display's: 24 from 24 bits up, else 8 (the
// program's palette), 4 or 1.
WORD ThumbnailDepth(HDC screen) {
  int bits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
  if (bits >= 24) return 24;
  if (bits >= 8) return 8;
  if (bits >= 4) return 4;
  return 1;
}

// The view the thumbnail is drawn through: the active drawing view, else
// the first drawing view in use; -1 when there is none.
int16_t ThumbnailSlot() {
  if (CurrentViewSlot >= kFirstDrawingSlot && CurrentViewSlot <= kLastDrawingSlot && ViewSlots[CurrentViewSlot].inUse)
    return CurrentViewSlot;
  for (int16_t slot = kFirstDrawingSlot; slot <= kLastDrawingSlot; ++slot)
    if (ViewSlots[slot].inUse) return slot;
  return -1;
}

// The drawing rendered into the 100 x 100 bitmap selected into dc, through
// a copy of the view's record made a Preview of that size; the live view
// is not touched.
void DrawThumbnail(HDC dc) {
  int16_t slot = ThumbnailSlot();
  if (slot < 0) return;
  ViewSlot view = ViewSlots[slot];
  view.drawing = WordRect{0, 0, kThumbnailPixels - 1, kThumbnailPixels - 1};
  view.viewKind = kViewPreview;
  RenderRequest rq{};
  rq.viewSlot = slot;
  rq.dc = dc;
  rq.rect[2] = kThumbnailPixels - 1;
  rq.rect[3] = kThumbnailPixels - 1;
  RenderViewThrough(RM_THUMBNAIL, &rq, view);
}

// The stroked bounds as the device renderer's area: left, top, right,
// bottom is xmin, ymax, xmax, ymin, the order the area already has.
HGLOBAL HandlerMetafile(Coord* area, uint16_t selectedOnly) {
  HDC dc = CreateMetaFile(nullptr);
  if (!dc) return HGLOBAL();
  {
    PrintSettings own = CurrentPrintSettings;
    own.selectedOnly = selectedOnly ? 1 : 0;
    RenditionSettingsScope ownSettings(own);
    RenderToDC(dc, 1.0, 0, "OBJHANDLER", area);
  }
  HMETAFILE mf = CloseMetaFile(dc);
  if (!mf) return HGLOBAL();
  return GetMetaFileBits(mf);
}

}  // namespace

HGLOBAL MakeThumbnail() {
  HDC screen = GetDC(HWND());
  if (!screen) return HGLOBAL();
  const WORD depth = ThumbnailDepth(screen);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = dc ? CreateCompatibleBitmap(screen, kThumbnailPixels, kThumbnailPixels) : HBITMAP();
  HGLOBAL dib{};
  if (bitmap) {
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, kThumbnailPixels, kThumbnailPixels, WHITENESS);
    RenderServices.selectRealizePalette(dc);
    DrawThumbnail(dc);
    SelectObject(dc, oldBitmap);
    RenderServices.restoreOldPalette(dc);
    dib = DibFromBitmap(bitmap, BI_RGB, depth, AppPalette.palette);
    DeleteObject(bitmap);
  }
  if (dc) DeleteDC(dc);
  ReleaseDC(HWND(), screen);
  return dib;
}

HGLOBAL MakeObjectHandlerMetafile(Coord* area, uint16_t selectedOnly) {
  return area ? HandlerMetafile(area, selectedOnly) : HGLOBAL();
}

void InstallFileRenditions() {
  MakeThumbnailHook = MakeThumbnail;
  MakeObjectHandlerMetafileHook = MakeObjectHandlerMetafile;
}
