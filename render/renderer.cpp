// RenderView: the walk over the document lists (or a caller's records) that
// hands each object to the drawer of its style, with the set-up and the
// clean-up of the renderer's state around it.
//
// A Preview view is drawn in two passes: every object filled and stroked,
// then, in exclusive-or, the marks of the selected objects (the outline
// drawers see previewFlag and draw marks only). Every other view is drawn in
// outline style in one pass.
#include "base/busy.h"
#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/viewtable.h"
#include "model/atoms.h"
#include "model/liststore.h"
#include "render/hooks.h"
#include "render/renderer.h"
#include "render/views.h"

HGLOBAL PointBlock;
HGLOBAL GlyphBlock;

namespace {

constexpr short kRopCopy = R2_COPYPEN;
constexpr short kRopXor = R2_NOTXORPEN;
constexpr int kFilterSkipHidden = LF_SKIP_HIDDEN;
constexpr short kThumbnailSide = 12672;  // 11 inches, centred on the page
constexpr UINT kCaptionDrawing = 3013;
constexpr UINT kResourceError = 4033;

bool WalksDocument(short mode) { return mode == RM_DOCUMENT || mode == RM_THUMBNAIL || mode == RM_SELECTED; }

// Where the records come from: the store through a cursor, or the caller's
// array.
struct RecordSource {
  bool document;
  ListRequest lr;          // document walks
  const uint16_t* first;   // caller's records
  uint16_t count;
  const uint16_t* current;
  uint16_t done;
};

// 1 for a record, 0 for the end; a store error is reported.
int FirstRecord(RecordSource& src, const uint16_t** record) {
  if (src.document) {
    uint16_t st = ListMgr(LM_FIRST, &src.lr);
    if (st > 0x4000) {
      ReportFileStatus(kCaptionDrawing, nullptr, 3601, 0x30, st);
      return 0;
    }
    if (st != LS_OK) return 0;
    *record = src.lr.atom;
    return 1;
  }
  src.current = src.first;
  src.done = 0;
  if (!src.current || src.count == 0) return 0;
  *record = src.current;
  return 1;
}

int NextRecord(RecordSource& src, const uint16_t** record) {
  if (src.document) {
    uint16_t st = ListMgr(LM_NEXT, &src.lr);
    if (st > 0x4000) {
      ReportFileStatus(kCaptionDrawing, nullptr, 3602, 0x30, st);
      return 0;
    }
    if (st != LS_OK) return 0;
    *record = src.lr.atom;
    return 1;
  }
  // A record shorter than its header would never move the walk on.
  uint16_t length = AtomLength(src.current);
  if (length < 2) return 0;
  if (++src.done >= src.count) return 0;
  src.current += length;
  *record = src.current;
  return 1;
}

// A list head: the layer colour takes over the pens and brushes of a layer
// drawn in its colour (never of the current layer); a clip outline's clip
// and a colour-reference bitmap end with the layer before.
void LayerHead(const uint16_t* head) {
  short layer = AtomShort(head, 2);
  ListDescriptor d{};
  ListRequest lr{};
  lr.list = layer;
  lr.descriptor = &d;
  bool layerColour = layer != ListCurrentLayer && ListMgr(LM_GET_DESCRIPTOR, &lr) == LS_OK && d.drawInLayerColour;
  if (layerColour) {
    Render.layerColor = LayerDisplayColor(layer) & 0x00FFFFFF;
    Render.layerOverride = 1;
    SelectRenderPen(0, 0, 0, 0, 0);
    SelectRenderBrush(Render.layerColor);
  } else {
    Render.layerOverride = 0;
  }
  if (Render.fillClipActive) {
    SelectClipRgn(Render.dc, Render.baseRegion);
    if (!Render.baseRegion) ClipToViewArea(Render.viewSlot, Render.dc);
    if (Render.fillClipRegion) DeleteObject(Render.fillClipRegion);
    Render.fillClipRegion = HRGN();
    Render.fillClipActive = 0;
  }
  if (Render.referenceLocked) {
    RenderServices.unlockReferenceBitmap();
    Render.referenceLocked = 0;
  }
}

// One object. Returns true when a Preview drawer asked to stop.
bool DrawObject(const uint16_t* record, bool text, short mode, bool previewPass) {
  if (previewPass) {
    uint16_t stop = text ? DrawTextPreview(record, Render.viewSlot) : DrawPathPreview(record, Render.viewSlot);
    return stop != 0;
  }
  uint8_t flags = AtomFlagByte(record);
  bool marked = (flags & (kObjectOpen | kObjectSelected)) != 0;
  if (!marked && (Render.previewFlag || mode == RM_SELECTED || mode == RM_MARKS)) return false;
  if (text)
    DrawTextOutline(record, mode);
  else
    DrawPathOutline(record, mode);
  return false;
}

// The walk over every record. Returns true when it was stopped by the user.
bool Walk(RecordSource& src, short mode, bool previewPass) {
  const uint16_t* record = nullptr;
  int more = FirstRecord(src, &record);
  while (more) {
    uint8_t type = AtomTypeByte(record);
    bool stop = false;
    if (type >= AT_DELETED) {
      // Dropped records and old versions kept for undo.
    } else if (type == AT_END_LIST) {
      return false;
    } else if ((type == AT_INST || type == AT_INSTTEXT) && (AtomFlagByte(record) & kObjectShown)) {
      stop = DrawObject(record, type == AT_INSTTEXT, mode, previewPass);
    } else if (type == AT_HEAD) {
      LayerHead(record);
    }
    if (stop || CheckUserAbort()) return true;
    more = NextRecord(src, &record);
  }
  return false;
}

short ColorModeOfDisplay() {
  if (DisplayColors > 256) return 11;
  if (DisplayColors > 16) return FramePreferences.dither ? 8 : 7;
  return 10;
}

void PageClipOfRect(short slot, int left, int top, int right, int bottom) {
  short a[2], b[2];
  DeviceToPagePoint2(slot, short(left), short(top), a);
  DeviceToPagePoint2(slot, short(right), short(bottom), b);
  Render.pageClip[kClipXMin] = a[0];
  Render.pageClip[kClipYMax] = a[1];
  Render.pageClip[kClipXMax] = b[0];
  Render.pageClip[kClipYMin] = b[1];
  Render.deviceClip = RECT{left, top, right, bottom};
}

// The lists a view walks: the symbol and pattern windows their own list,
// every other view the layers and the link frames.
void ListRange(short slot, short mode, uint8_t flags, ListRequest* lr) {
  if (slot == 6) {
    lr->firstList = lr->lastList = LIST_SYMBOLS;
  } else if (slot == 7) {
    lr->firstList = lr->lastList = LIST_PATTERN;
  } else {
    lr->firstList = LIST_FIRST_LAYER;
    lr->lastList = mode == RM_THUMBNAIL && (flags & 1) ? LIST_LAST_LAYER : LIST_LINK_FRAMES;
  }
  lr->filter = kFilterSkipHidden;
}

bool LockBlocks() {
  if ((!PointBlock || !GlyphBlock) && AllocRenderBlocks()) return false;
  auto* points = static_cast<POINT*>(GlobalLock(PointBlock));
  auto* glyphs = static_cast<uint8_t*>(GlobalLock(GlyphBlock));
  if (!points || !glyphs) {
    if (points) GlobalUnlock(PointBlock);
    if (glyphs) GlobalUnlock(GlyphBlock);
    return false;
  }
  Render.pointBufferA = points;
  Render.pointBufferB = points + kPointBufferRoom;
  Render.glyphBuffer = glyphs;
  return true;
}

void UnlockBlocks() {
  if (Render.pointBufferA) GlobalUnlock(PointBlock);
  if (Render.glyphBuffer) GlobalUnlock(GlyphBlock);
  Render.pointBufferA = Render.pointBufferB = nullptr;
  Render.glyphBuffer = nullptr;
}

}  // namespace

uint16_t AllocRenderBlocks() {
  if (!PointBlock) PointBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2 * kPointBufferRoom * sizeof(POINT));
  if (!GlyphBlock) GlyphBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kGlyphBlockBytes);
  return PointBlock && GlyphBlock ? 0 : 1;
}

void FreeRenderBlocks() {
  if (PointBlock) GlobalFree(PointBlock);
  if (GlyphBlock) GlobalFree(GlyphBlock);
  PointBlock = HGLOBAL();
  GlyphBlock = HGLOBAL();
}

COLORREF LayerDisplayColor(short layer) {
  ListDescriptor d{};
  ListRequest lr{};
  lr.list = layer;
  lr.descriptor = &d;
  if (ListMgr(LM_GET_DESCRIPTOR, &lr) != LS_OK) return 0;
  // The four bytes are a display form: blue, black, red, green.
  uint32_t c = d.layerColour;
  int blue = c & 0xFF, black = (c >> 8) & 0xFF, red = (c >> 16) & 0xFF, green = (c >> 24) & 0xFF;
  auto less = [black](int v) { return v > black ? v - black : 0; };
  return RGB(less(red), less(green), less(blue));
}

COLORREF TextColorForMode(short colorMode, COLORREF colour) {
  if (colorMode == 7 || colorMode == 8) return 0x01000000 | RenderServices.nearestPaletteIndex(colour);
  return colour;
}

uint16_t RenderView(short mode, RenderRequest* request) {
  if (!request || !IsViewSlotIndex(request->viewSlot)) return 0;
  if (mode < RM_DOCUMENT || mode > RM_MARKS) return 0;
  const short slot = request->viewSlot;
  ViewSlot& view = ViewSlots[slot];
  if (!RenderServices.viewWindowShown(view.window)) return 0;

  bool twoPass = view.viewKind == kViewPreview && mode != RM_SELECTED && mode != RM_MARKS;
  ResetRenderState(HDC());
  Render.viewSlot = slot;
  Render.previewFlag = view.viewKind == kViewPreview ? 1 : 0;
  if (!LockBlocks()) return 0;
  BeginWaitCursor();

  RecordSource src{};
  src.document = WalksDocument(mode);
  HDC dc;
  bool draw = true;
  int previousRop = 0;
  if (src.document) {
    dc = request->dc;
    if (!dc) {
      dc = ViewWindows.getDC(view.window);
      Render.releaseDc = 1;
    }
    if (!dc) {
      Render.releaseDc = 0;
      ErrorBox(kCaptionDrawing, kResourceError, nullptr, 3604, 0x30);
      EndWaitCursor();
      UnlockBlocks();
      return 0;
    }
    Render.dc = dc;
    src.lr.owner = ListDocumentId;
    ListMgr(LM_OPEN_CURSOR, &src.lr);
    ListRange(slot, mode, request->flags, &src.lr);
    if (!src.lr.cursor) {
      ReportFileStatus(kCaptionDrawing, nullptr, 3601, 0x30, LS_BAD_CURSOR);
      draw = false;
    }
    // A thumbnail is the 11-inch square centred on the page at 12.5 %.
    short savedZoom = view.zoomIndex, savedX = view.originX, savedY = view.originY;
    if (mode == RM_THUMBNAIL) {
      Render.previewFlag = 1;
      const PrintSettings& ps = CurrentPrintSettings;
      view.zoomIndex = kThumbnailZoom;
      view.originX = short((ps.pageWidth - kThumbnailSide) / 2 - 13824);
      view.originY = short((kThumbnailSide - ps.pageHeight) / 2 + ps.pageHeight - 13824);
    }
    SetupViewTransform(slot);
    PageClipOfRect(slot, request->rect[0], request->rect[1], request->rect[2], request->rect[3]);
    if (mode != RM_THUMBNAIL) ClipToViewArea(slot, dc);
    Render.ropCode = kRopCopy;
    if (mode == RM_THUMBNAIL) {
      view.zoomIndex = savedZoom;
      view.originX = savedX;
      view.originY = savedY;
    }
    if (request->rect[0] == request->rect[2] && request->rect[1] == request->rect[3]) draw = false;
    if (slot == ActiveViewSlot) {
      if (view.zoomIndex != LastRenderZoomIndex && RenderServices.paletteEntriesInUse() > 237 &&
          !FramePreferences.dither) {
        RenderServices.initLogicalPalette();
        InvalidateOtherViews();
      }
      LastRenderZoomIndex = view.zoomIndex;
    }
    Render.colorMode = ColorModeOfDisplay();
    RenderServices.setMaxFillSteps(Render.colorMode);
    Render.baseRegion =
        CreateRectRgn(view.drawing.left, view.drawing.top, view.drawing.right, view.drawing.bottom);
    RenderServices.selectRealizePalette(dc);
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
  } else {
    dc = ViewWindows.getDC(view.window);
    if (!dc) {
      ErrorBox(kCaptionDrawing, kResourceError, nullptr, 3604, 0x30);
      EndWaitCursor();
      UnlockBlocks();
      return 0;
    }
    Render.dc = dc;
    Render.releaseDc = 1;
    ClipToViewArea(slot, dc);
    src.first = request->records;
    src.count = request->count;
    SetupViewTransform(slot);
    PageClipOfRect(slot, view.drawing.left, view.drawing.top, view.drawing.right, view.drawing.bottom);
    Render.ropCode = request->rop;
    Render.colorMode = ColorModeOfDisplay();
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 255));
    if (Render.ropCode == kRopXor) {
      Render.pensOff = 1;
      SetBkMode(dc, TRANSPARENT);
    }
    if (mode == RM_RECORDS && !Render.pensOff) RenderServices.selectRealizePalette(dc);
  }

  previousRop = SetROP2(dc, Render.ropCode);
  SetTextAlign(dc, TA_BASELINE);
  Render.requestedWidth = 0;
  if (twoPass && Render.ropCode != kRopCopy) draw = false;

  if (draw) {
    bool previewPass = twoPass || mode == RM_THUMBNAIL;
    bool stopped = Walk(src, mode, previewPass);
    // The second pass of a Preview view: the marks of the selected objects
    // in exclusive-or (never in a thumbnail or the full-screen preview).
    if (!stopped && twoPass && mode != RM_THUMBNAIL && slot != 9) {
      Render.requestedWidth = 0;
      SetROP2(dc, kRopXor);
      Render.ropCode = kRopXor;
      Walk(src, mode, false);
    }
  }

  // Clean-up: every GDI object made in the call is deleted, the blocks are
  // unlocked, the cursor closed and the DC given back.
  EndWaitCursor();
  if (src.document) {
    RenderServices.restoreOldPalette(dc);
    if (previousRop) SetROP2(dc, previousRop);
  }
  if (Render.fillClipActive) SelectClipRgn(dc, Render.baseRegion);
  if (Render.fillClipRegion) DeleteObject(Render.fillClipRegion);
  if (Render.baseRegion) DeleteObject(Render.baseRegion);
  Render.fillClipRegion = Render.baseRegion = HRGN();
  Render.fillClipActive = 0;
  ReleaseRenderObjects();
  UnlockBlocks();
  if (src.lr.cursor) {
    ListMgr(LM_CLOSE_CURSOR, &src.lr);
    src.lr.cursor = 0;
  }
  if (Render.releaseDc) ViewWindows.releaseDC(view.window, dc);
  Render.releaseDc = 0;
  if (Render.referenceLocked) {
    RenderServices.unlockReferenceBitmap();
    Render.referenceLocked = 0;
  }
  Render.dc = HDC();
  return 0;
}
