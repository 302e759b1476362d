// RenderView: the walk over the document lists (or a caller's records) that
// hands each object to the drawer of its style, with the set-up and the
// clean-up of the renderer's state around it.
//
// A Preview view is drawn in two passes: every object filled and stroked,
// then, in exclusive-or, the marks of the selected objects (the outline
// drawers see previewFlag and draw marks only). Every other view is drawn in
// outline style in one pass.
#include <optional>

#include "base/busy.h"
#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/res/strings.h"
#include "base/viewtable.h"
#include "base/status.h"
#include "model/atoms.h"
#include "model/liststore.h"
#include "render/hooks.h"
#include "render/outputpalette.h"
#include "render/print.h"
#include "render/renderer.h"
#include "render/views.h"

HGLOBAL PointBlock;
HGLOBAL GlyphBlock;

namespace {

constexpr short kRopCopy = R2_COPYPEN;
constexpr short kRopXor = R2_NOTXORPEN;
constexpr int kFilterSkipHidden = LF_SKIP_HIDDEN;
constexpr short kThumbnailSide = 12672;  // 11 inches, centred on the page
// Where the reports come from, and how they look.
constexpr int kFirstRecordLocation = 3601, kNextRecordLocation = 3602, kViewDcLocation = 3604;
constexpr UINT kReportIcon = MB_ICONEXCLAMATION;
// A store result above this is an error.
// Mode 3, bit 0 of the request's flags: stop at the last layer, without the
// link frames.
constexpr uint8_t kThumbnailLayersOnly = 0x01;
// Layer colours are plain RGB; the top byte of a descriptor's colour is not.
constexpr COLORREF kRgbMask = 0x00FFFFFF;
// Above this many palette entries in use a change of zoom makes the
// logical palette anew.
constexpr int kPaletteCrowded = 237;

bool WalksDocument(short mode) { return mode == RM_DOCUMENT || mode == RM_THUMBNAIL || mode == RM_SELECTED; }

// Where the records come from: the store through a cursor, or the caller's
// array.
struct RecordSource {
  bool document;
  std::optional<StoreCursor> walk;  // document walks, opened by the pass's set-up
  const uint16_t* first;   // caller's records
  uint16_t count;
  const uint16_t* current;
  uint16_t done;
};

// The record a store step of a document walk gave: 1 for a record, 0 for
// the end; a store error is reported.
int StoreRecord(const RecordSource& src, uint16_t st, int location, const uint16_t** record) {
  if (IsStatusError(st)) {
    ReportFileStatus(IDS_CAP_DRAWING, nullptr, location, kReportIcon, st);
    return 0;
  }
  if (st != LS_OK) return 0;
  *record = src.walk->rq.atom;
  return 1;
}

// 1 for a record, 0 for the end; a store error is reported.
int FirstRecord(RecordSource& src, const uint16_t** record) {
  if (src.document) return StoreRecord(src, ListMgr(LM_FIRST, &src.walk->rq), kFirstRecordLocation, record);
  src.current = src.first;
  src.done = 0;
  if (!src.current || src.count == 0) return 0;
  *record = src.current;
  return 1;
}

int NextRecord(RecordSource& src, const uint16_t** record) {
  if (src.document) return StoreRecord(src, ListMgr(LM_NEXT, &src.walk->rq), kNextRecordLocation, record);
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
    Render.layerColor = LayerDisplayColor(layer) & kRgbMask;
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

short ColorModeOfDisplay() { return DisplayOutputMode(); }

void PageClipOfRect(const ViewPlacement& placement, int left, int top, int right, int bottom) {
  short a[2], b[2];
  DeviceToPagePointAt(placement, short(left), short(top), a);
  DeviceToPagePointAt(placement, short(right), short(bottom), b);
  Render.pageClip[kClipXMin] = a[0];
  Render.pageClip[kClipYMax] = a[1];
  Render.pageClip[kClipXMax] = b[0];
  Render.pageClip[kClipYMin] = b[1];
  Render.deviceClip = RECT{left, top, right, bottom};
}

// The lists a view walks: the symbol and pattern windows their own list,
// every other view the layers and the link frames.
void ListRange(short slot, short mode, uint8_t flags, ListRequest* lr) {
  if (slot == kSymbolSlot) {
    lr->firstList = lr->lastList = LIST_SYMBOLS;
  } else if (slot == kPatternSlot) {
    lr->firstList = lr->lastList = LIST_PATTERN;
  } else {
    lr->firstList = LIST_FIRST_LAYER;
    lr->lastList = mode == RM_THUMBNAIL && (flags & kThumbnailLayersOnly) ? LIST_LAST_LAYER : LIST_LINK_FRAMES;
  }
  lr->filter = kFilterSkipHidden;
}

// The point and glyph blocks, locked for the length of one pass (made
// first when the start-up has not); unlocked on every way out.
struct RenderBlocksLock {
  bool locked = Lock();
  RenderBlocksLock() = default;
  RenderBlocksLock(const RenderBlocksLock&) = delete;
  RenderBlocksLock& operator=(const RenderBlocksLock&) = delete;
  ~RenderBlocksLock() {
    if (Render.pointBufferA) GlobalUnlock(PointBlock);
    if (Render.glyphBuffer) GlobalUnlock(GlyphBlock);
    Render.pointBufferA = Render.pointBufferB = nullptr;
    Render.glyphBuffer = nullptr;
  }

  static bool Lock() {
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
};

// A thumbnail is the 11-inch square centred on the page at 12.5 %.
ViewPlacement ThumbnailPlacement() {
  const PrintSettings& ps = CurrentPrintSettings;
  return ViewPlacement{kThumbnailZoom, short((ps.pageWidth - kThumbnailSide) / 2 + kPageCorner),
                       short((kThumbnailSide - ps.pageHeight) / 2 + ps.pageHeight + kPageCorner)};
}

// The DC of the view's window for a pass (given back at the end); 0, with
// the report made, when the window gives none.
HDC ViewWindowDC(const ViewSlot& view) {
  HDC dc = ViewWindows.getDC(view.window);
  if (!dc) {
    ErrorBox(IDS_CAP_DRAWING, IDS_WINDOWS_RESOURCE_ERROR, nullptr, kViewDcLocation, kReportIcon);
    return HDC();
  }
  Render.releaseDc = 1;
  return dc;
}

// A pass over the document lists: into the request's DC or the window's,
// clipped to the request rectangle. False when there is no DC to draw in;
// *draw false when nothing is to be drawn.
bool SetUpDocumentPass(short mode, const RenderRequest& request, const ViewSlot& view, RecordSource& src,
                       bool* draw) {
  const short slot = request.viewSlot;
  HDC dc = request.dc ? request.dc : ViewWindowDC(view);
  if (!dc) return false;
  Render.dc = dc;
  ListRequest& lr = src.walk.emplace().rq;
  ListRange(slot, mode, request.flags, &lr);
  if (!lr.cursor) {
    ReportFileStatus(IDS_CAP_DRAWING, nullptr, kFirstRecordLocation, kReportIcon, LS_BAD_CURSOR);
    *draw = false;
  }
  const ViewPlacement placement = mode == RM_THUMBNAIL ? ThumbnailPlacement() : PlacementOfView(slot);
  if (mode == RM_THUMBNAIL) Render.previewFlag = 1;
  SetupViewTransformAt(placement);
  PageClipOfRect(placement, request.rect[0], request.rect[1], request.rect[2], request.rect[3]);
  if (mode != RM_THUMBNAIL) ClipToViewArea(slot, dc);
  Render.ropCode = kRopCopy;
  if (request.rect[0] == request.rect[2] && request.rect[1] == request.rect[3]) *draw = false;
  if (slot == CurrentViewSlot) {
    if (view.zoomIndex != LastRenderZoomIndex && RenderServices.paletteEntriesInUse() > kPaletteCrowded &&
        !ColorCubeOptionActive()) {
      RenderServices.initLogicalPalette();
      InvalidateOtherViews();
    }
    LastRenderZoomIndex = view.zoomIndex;
  }
  Render.colorMode = ColorModeOfDisplay();
  RenderServices.setMaxFillSteps(Render.colorMode);
  Render.baseRegion = CreateRectRgn(view.drawing.left, view.drawing.top, view.drawing.right, view.drawing.bottom);
  RenderServices.selectRealizePalette(dc);
  SetBkMode(dc, TRANSPARENT);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  return true;
}

// A pass over the caller's records, into the window's DC with the
// request's ROP2 code. False when there is no DC to draw in.
bool SetUpRecordsPass(short mode, const RenderRequest& request, const ViewSlot& view, RecordSource& src) {
  const short slot = request.viewSlot;
  HDC dc = ViewWindowDC(view);
  if (!dc) return false;
  Render.dc = dc;
  ClipToViewArea(slot, dc);
  src.first = request.records;
  src.count = request.count;
  const ViewPlacement placement = PlacementOfView(slot);
  SetupViewTransformAt(placement);
  PageClipOfRect(placement, view.drawing.left, view.drawing.top, view.drawing.right, view.drawing.bottom);
  Render.ropCode = request.rop;
  Render.colorMode = ColorModeOfDisplay();
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(255, 255, 255));
  if (Render.ropCode == kRopXor) {
    Render.pensOff = 1;
    SetBkMode(dc, TRANSPARENT);
  }
  if (mode == RM_RECORDS && !Render.pensOff) RenderServices.selectRealizePalette(dc);
  return true;
}

// The end of a pass: every GDI object made in it is deleted, the cursor
// closed and the DC given back.
void FinishPass(HDC dc, RecordSource& src, const ViewSlot& view, int previousRop) {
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
  src.walk.reset();
  if (Render.releaseDc) ViewWindows.releaseDC(view.window, dc);
  Render.releaseDc = 0;
  if (Render.referenceLocked) {
    RenderServices.unlockReferenceBitmap();
    Render.referenceLocked = 0;
  }
  Render.dc = HDC();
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
  if (colorMode == kColorModePalette || colorMode == kColorModeCube) return 0x01000000 | RenderServices.nearestPaletteIndex(colour);
  return colour;
}

uint16_t RenderView(short mode, RenderRequest* request) {
  if (!request || !IsViewSlotIndex(request->viewSlot)) return 0;
  return RenderViewOfKind(mode, request, ViewSlots[request->viewSlot].viewKind);
}

uint16_t RenderViewOfKind(short mode, RenderRequest* request, short viewKind) {
  if (!request || !IsViewSlotIndex(request->viewSlot)) return 0;
  ViewSlot view = ViewSlots[request->viewSlot];
  view.viewKind = viewKind;
  return RenderViewThrough(mode, request, view);
}

uint16_t RenderViewThrough(short mode, RenderRequest* request, const ViewSlot& view) {
  if (!request || !IsViewSlotIndex(request->viewSlot)) return 0;
  if (mode < RM_DOCUMENT || mode > RM_MARKS) return 0;
  const short slot = request->viewSlot;
  const short viewKind = view.viewKind;
  if (!ViewWindows.windowShown(view.window)) return 0;
  // While a job prints, the colours map onto its current plate: the view is
  // drawn again once the job has ended.
  if (PrintingInProgress) {
    PrintRepaintPending = 1;
    return 0;
  }

  bool twoPass = viewKind == kViewPreview && mode != RM_SELECTED && mode != RM_MARKS;
  ResetRenderState(HDC());
  Render.viewSlot = slot;
  Render.previewFlag = viewKind == kViewPreview ? 1 : 0;
  RenderBlocksLock blocks;
  if (!blocks.locked) return 0;

  RecordSource src{};
  src.document = WalksDocument(mode);
  HDC dc = HDC();
  int previousRop = 0;
  {
    WaitCursor busy;
    bool draw = true;
    bool ready = src.document ? SetUpDocumentPass(mode, *request, view, src, &draw)
                              : SetUpRecordsPass(mode, *request, view, src);
    if (!ready) return 0;
    dc = Render.dc;
    previousRop = SetROP2(dc, Render.ropCode);
    SetTextAlign(dc, TA_BASELINE);
    Render.requestedWidth = 0;
    if (twoPass && Render.ropCode != kRopCopy) draw = false;

    if (draw) {
      bool previewPass = twoPass || mode == RM_THUMBNAIL;
      bool stopped = Walk(src, mode, previewPass);
      // The second pass of a Preview view: the marks of the selected objects
      // in exclusive-or (never in a thumbnail or the full-screen preview).
      if (!stopped && twoPass && mode != RM_THUMBNAIL && slot != kFullScreenPreviewSlot) {
        Render.requestedWidth = 0;
        SetROP2(dc, kRopXor);
        Render.ropCode = kRopXor;
        Walk(src, mode, false);
      }
    }
  }
  FinishPass(dc, src, view, previousRop);
  return 0;
}
