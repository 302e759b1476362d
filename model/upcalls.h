// The calls the drawing model makes on folders above it, one table each,
// with who installs it. InstallProgramServices (app/services.cpp) runs the
// installers at start-up and before every test program.
//
//   ViewServices      the renderer: InstallViewServices
//                     (render/installviewservices.cpp)
//   TextServices      the text subsystem: InstallTextServices
//                     (text/ui/installtextservices.h)
//   EnvelopeServices  the envelope effects: InstallEnvelopeServices
//                     (effects/envelope.h), the dispatcher and the hit tests
//                     of warped objects
//   ExchangeServices  import and export: InstallExchangeServices
//                     (exchange/drawstate.h)
//   ArrangeServices   the blend: InstallBlendServices (effects/blend.h); the
//                     circular copies: InstallCopyServices (effects/copies.h),
//                     until then none, and the command changes nothing
//   ModifyServices    the OLE link clients (exchange/), once built
//   SelectServices    the Edit menu update: InstallMenuStateServices
//                     (app/frame/menustate.cpp); the mark redraws and box
//                     invalidations reach the views through ViewServices by
//                     default; the envelope hit tests call those of
//                     EnvelopeServices
//   GuideViews        a seam for tests: its defaults are the view table, the
//                     view mapping through ViewServices and the window calls
//                     of ViewWindows, which is what the program uses
//
// The defaults of ViewServices, TextServices, EnvelopeServices and
// ExchangeServices name their table (ServiceNotInstalled, base/standins.h),
// which stops the test build: a forgotten install is a fault, not a silent
// change. The others, and the envelope hit tests, do the least (nothing
// changes, nothing is hit) and tests rely on that.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"

struct AttributeMask;
struct FontCatalogEntry;
struct FontRequest;
struct RenderRequest;
struct WarpRequest;

// ---- ViewServices (the request block and modes in model/viewservices.h) ---------------

struct ViewServiceTable {
  // RenderAllViews: the request in every drawing view (the symbol or pattern
  // window instead while that one is active).
  void (*renderAllViews)(short mode, RenderRequest* request);
  // As renderAllViews over the drawing views 0 to 5 only, Preview views drawn
  // as Outline.
  void (*renderViewsAsOutline)(short mode, RenderRequest* request);
  // Makes the slot's mapping the current one (SetupViewTransform).
  void (*setupViewTransform)(short slot);
  // A page point in the slot's device pixels.
  void (*pageToDevicePoint)(short slot, Coord x, Coord y, short out[2]);
  // A length of pixels in the slot, in drawing units.
  short (*deviceToPageLength)(short slot, short pixels);
  // Draws the slot's page frame (on its own window DC when dc is 0).
  void (*drawPageArea)(short slot, HDC dc);
  // Scrolls the slot so that the page point is the centre of its drawing
  // area, at the zoom level given (SetViewZoom).
  void (*setViewZoom)(short zoomIndex, Coord cx, Coord cy, short slot);
};

extern ViewServiceTable ViewServices;

// ---- TextServices (the font records and requests in model/textservices.h) -------------

struct TextServiceTable {
  // SetDefaultCatalogFont: the default face.
  void (*setDefaultCatalogFont)(FontCatalogEntry* entry);
  // The catalogue font of one technology ('A', 'B' or 'T') with the given 8.3
  // file name (compared without regard to case); the id kNoFontId when none.
  void (*findFontByFile)(char technology, const char* fileName, FontCatalogEntry* entry);
  // The font engine: 0 on success, else an error status.
  uint16_t (*fontEngine)(uint16_t code, FontRequest* request);
  // Recomputes the boxes of a text object's lines from the glyph outlines;
  // returns the number of characters.
  uint16_t (*recalcTextInkBounds)(uint16_t* object);
  // Recomputes the boxes of unrotated lines from their character cells.
  void (*recalcTextCellBounds)(uint16_t* object);
  // Fits a text line's frame, origin and bottom to its laid-out characters.
  void (*recalcTextBlock)(uint16_t* object, uint16_t* line);
  // While the text tool has a block open: applying (the mask is an
  // AttributeMask) and matching work on its selected characters; each
  // answers 1 when it took the request, 0 when no block is open.
  int16_t (*applyToSelectedCharacters)(const AttributeMask* mask);
  int16_t (*matchSelectedCharacters)();
  // Turns a text object's frame corners, origins and characters
  // counter-clockwise about the centre by degrees and recomputes its boxes;
  // the lines' rotation words are the caller's.
  void (*rotateTextObject)(uint16_t* object, Coord cx, Coord cy, double degrees);
};

extern TextServiceTable TextServices;

// ---- EnvelopeServices (the codes and request in model/envelopeservices.h) -------------

struct EnvelopeServiceTable {
  // -1 when an add command refused the selection, otherwise 0.
  int16_t (*warpCommand)(uint16_t code, WarpRequest* request);
  // The hit tests of warped objects (the selection manager's defaults call
  // them): inside a character outline of a warped text, within the
  // tolerance of its mapped outlines, within the tolerance of a warped
  // path's mapped segments; 1 = hit.
  uint16_t (*pointInWarpedText)(const uint16_t* text, Coord x, Coord y);
  uint16_t (*pointNearWarpedText)(const uint16_t* text, Coord x, Coord y, int16_t tolerance);
  uint16_t (*pointNearWarpedPath)(const uint16_t* path, Coord x, Coord y, int16_t tolerance);
};

extern EnvelopeServiceTable EnvelopeServices;

// ---- ExchangeServices (KeptDrawingState in model/exchangeservices.h) ----------------

struct ExchangeServiceTable {
  // Saves the current attributes, font and text settings and starts an
  // import's group and undo step; restoreDrawingState puts them back and
  // repaints the selection. Calls pair up; they do not nest.
  void (*saveDrawingState)();
  void (*restoreDrawingState)();
  // Reads the raster image of an open file into a DIB: the header block
  // (BITMAPINFOHEADER and colour table) and the rows block, both moveable
  // and the caller's. 0 on success, else 1 out of memory, 2 read error, 3 not
  // a format it reads, 4 too large, 5 an unsupported variant, 6 an
  // unsupported compression (then no block is returned).
  uint16_t (*readRasterFile)(HINSTANCE instance, HFILE file, HGLOBAL* header, HGLOBAL* bits);
};

extern ExchangeServiceTable ExchangeServices;

// ---- SelectServices (the selection manager, model/select.h) --------------------------

// What the selection manager needs of other subsystems: the renderer's
// redraw of selection marks (RenderAllViews mode 5 by default), the frame's
// Edit menu update and window invalidation, and the envelope hit tests of
// the effects (by default those of EnvelopeServices). The current tool
// (CurrentToolId, base/toolevent.h) decides whether selecting works on
// points or on objects; the "Selection marks" and "Draw bitmaps in outline"
// preferences are the frame's (FramePreferences).
struct SelectServiceTable {
  // RenderAllViews mode 5 with ROP2 10 (exclusive or) and the one record:
  // draws the object's selection marks and handles in every drawing view
  // (only the symbol or pattern window when that is active). Drawing twice
  // erases, so a change of selection bits is bracketed by two calls.
  void (*renderAllViews)(const uint16_t* object);
  // UpdateEditMenus: greys or enables the Edit, Arrange and Effects items by
  // ObjectsSelected and PointsSelected.
  void (*updateEditMenus)();
  // InvalidateBox: invalidates a box in drawing units in every drawing view,
  // inflated by a number of pixels; nothing for an empty box.
  void (*invalidateBox)(const Box* box, int16_t inflate);
  // PointInWarpedText: 1 when the point lies inside a character outline of
  // the text mapped through its envelope.
  uint16_t (*pointInWarpedText)(const uint16_t* text, Coord x, Coord y);
  // PointNearWarpedText and PointNearWarpedPath: 1 when the point lies within
  // the tolerance of the mapped outlines or segments.
  uint16_t (*pointNearWarpedText)(const uint16_t* text, Coord x, Coord y, int16_t tolerance);
  uint16_t (*pointNearWarpedPath)(const uint16_t* path, Coord x, Coord y, int16_t tolerance);
};

extern SelectServiceTable SelectServices;
void ResetSelectServices();

// ---- ArrangeServices (the engine's kind 15, model/arrange.h) -------------------------

// The effects that kind 15 hands its gathered objects to.
struct ArrangeHooks {
  // Builds the intermediate objects of a blend from the first path (a copy)
  // to the second and inserts them into the drawing.
  void (*blendPaths)(const uint16_t* first, const uint16_t* second);
  // Copies the objects of list 256 about the set centre; resets and grows
  // afterBox by their extent (effects/copies.h).
  void (*circularCopy)(Box* afterBox);
};
extern ArrangeHooks ArrangeServices;
void ResetArrangeHooks();

// ---- ModifyServices (the engine, model/modify.h) -------------------------------------

struct ModifyHooks {
  // Tells the OLE link clients that the drawing changed.
  void (*notifyLinkClients)();
};
extern ModifyHooks ModifyServices;
void ResetModifyHooks();

// ---- GuideViews (the guides, model/layers.h) -----------------------------------------

// The view slots, their mapping and the window DCs the guides are drawn in;
// the defaults are the view table, the view mapping and the window calls of
// ViewWindows. Tests install fakes.
struct GuideViewServices {
  // The slot's in-use word (slots 0 to 9).
  bool (*viewInUse)(int16_t slot);
  // The slot's ViewKind: 0 Outline ... 5 Projection+2D, 6 Symbol, 7 Preview.
  int16_t (*viewKind)(int16_t slot);
  // A DC for the view's window, 0 when none can be had, and its release.
  HDC (*getViewDC)(int16_t slot);
  void (*releaseViewDC)(int16_t slot, HDC dc);
  // Sets up the view's mapping for the conversions below.
  void (*setupViewMapping)(int16_t slot);
  POINT (*pageToDevicePoint)(Coord x, Coord y);
  Coord (*deviceToPageLength)(int16_t slot, int16_t pixels);
  // Invalidates a device rectangle of the view's window with erasing.
  void (*invalidateViewRect)(int16_t slot, const RECT* rect);
  // Draws the page frame of the view again.
  void (*drawPageFrame)(int16_t slot);
  // Redraws every view.
  void (*redrawAllViews)();
  // The page size in drawing units.
  Coord (*pageWidth)();
  Coord (*pageHeight)();
  // The selection-mark size in pixels (4, 3 or 2 by the display preference).
  int16_t (*selectionMarkPixels)();
};

extern GuideViewServices GuideViews;
void ResetGuideViewServices();
