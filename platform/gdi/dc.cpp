// Device contexts: the DC table, memory DCs, the screen surface and its
// DCs, SaveDC/RestoreDC, the attribute setters, SelectObject and the
// device capabilities.
#include "gdi/gdi_internal.h"
#include "print/print_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace gdi {
namespace {

// Keeps every DC in one table and names it by its index plus kFirstDc; creation takes the first
// free slot and DeleteDC resets the slot for reuse. A DC holds a pointer to the surface it paints,
// its current state and a stack of saved states. Changes to the surface, origin, visible region or
// clip only mark the effective clip dirty through ClipChanged, and EffectiveClip rebuilds it when
// it is next asked for. The screen is a single surface, made on first use or by GdiCreateScreen,
// and screen DCs point at it.
constexpr uint16_t kFirstDc = 0x8000;
// The last index, 0x7FFE, gives the handle 0xFFFE, so handles stay within 16 bits.
constexpr size_t kMaxDcs = 0x7FFF;

std::vector<Dc> g_dcs;
Surface g_screen;
bool g_screenMade = false;
HDC g_testScreenDc;

void EnsureScreen() {
  if (g_screenMade) return;
  int w = 640, h = 480, d = 24;
  // The headless display setting names the screen's size and depth.
  if (const char* env = std::getenv("KWZ_DISPLAY")) {
    int ew, eh, ed;
    // All three numbers must be present: "headless:800x600" matches only two and leaves the
    // default size and depth.
    if (std::sscanf(env, "headless:%dx%dx%d", &ew, &eh, &ed) == 3) {
      w = ew;
      h = eh;
      d = ed;
    }
  }
  GdiCreateScreen(w, h, d);
}

// The bitmap stays unset here; only memory DCs get one, through SelectBitmap.
DcState DefaultState() {
  DcState st;
  st.pen = HPEN(GetStockObject(BLACK_PEN));
  st.brush = HBRUSH(GetStockObject(WHITE_BRUSH));
  st.font = HFONT(GetStockObject(SYSTEM_FONT));
  st.pal = DefaultPalette();
  return st;
}

HDC NewDc(DcKind kind) {
  if (TakeInjectedFailure(OBJ_DC)) return HDC();
  // Free slots are reused before the table grows, so the handle value of a deleted DC can come
  // back for a new one.
  size_t i = 0;
  while (i < g_dcs.size() && g_dcs[i].used) ++i;
  if (i >= kMaxDcs) return HDC();
  if (i == g_dcs.size()) g_dcs.emplace_back();
  Dc& dc = g_dcs[i];
  dc = Dc{};
  dc.used = true;
  dc.kind = kind;
  dc.st = DefaultState();
  return HDC(kFirstDc + i);
}

// -1 stands for more colours than can be counted; an 8-bit device reports only its 20 reserved
// colours, and a 4-bit one 1 << 4 = 16.
int NumColors(int bpp) { return bpp == 24 ? -1 : bpp == 8 ? 20 : 1 << bpp; }

// Selecting a bitmap changes what a memory DC paints.
HBITMAP SelectBitmap(Dc& dc, HDC handle, HBITMAP bm) {
  GdiObject* o = Obj(bm.value, OBJ_BITMAP);
  if (!o || dc.kind != DC_MEMORY) return HBITMAP();
  // The default 1x1 bitmap sits in every new memory DC; any other bitmap
  // lives in one DC at a time.
  if (!o->stock && o->bitmap->selectedIn && o->bitmap->selectedIn != handle) return HBITMAP();
  // The old bitmap is released before the new one is claimed. When both are the same bitmap, the
  // reverse order would leave it selected here but marked as free for other DCs.
  HBITMAP old = dc.st.bitmap;
  if (GdiObject* prev = Obj(old.value, OBJ_BITMAP)) prev->bitmap->selectedIn = HDC();
  if (!o->stock) o->bitmap->selectedIn = handle;
  dc.st.bitmap = bm;
  // The DC borrows the surface inside the bitmap object, so the bitmap must stay alive while it is
  // selected.
  dc.surf = &o->bitmap->surf;
  ClipChanged(dc);
  return old;
}

}  // namespace

HDC NewDcOfKind(DcKind kind) { return NewDc(kind); }

// The pointer goes into the table's vector and may dangle once a new DC makes the vector grow;
// look it up again after creating one.
Dc* GetDcPtr(HDC h) {
  if (h.value < kFirstDc) return nullptr;
  size_t i = h.value - kFirstDc;
  if (i >= g_dcs.size() || !g_dcs[i].used) return nullptr;
  return &g_dcs[i];
}

// For calls that touch pixels. A DC without a surface, such as a metafile DC, is refused here,
// while the attribute calls accept it through GetDcPtr.
Dc* DrawDc(HDC h) {
  Dc* dc = GetDcPtr(h);
  return dc && dc->surf ? dc : nullptr;
}

Surface& Screen() {
  EnsureScreen();
  return g_screen;
}

void ClipChanged(Dc& dc) { dc.clipDirty = true; }

namespace {

// When the visible region and the clip are each one rectangle or none (a
// renderer narrows the clip to a rectangle for every object it draws), the
// effective clip is their intersection with the surface, written into the
// kept region in place. False when either has more rectangles.
bool SimpleEffectiveClip(Dc& dc, int w, int h) {
  RECT r{0, 0, w, h};
  auto meet = [&r](const RECT& o, int dx, int dy) {
    r = RECT{std::max(r.left, o.left + dx), std::max(r.top, o.top + dy), std::min(r.right, o.right + dx),
             std::min(r.bottom, o.bottom + dy)};
  };
  // A null entry means no restriction, whereas a region without rectangles hides everything; the
  // loop below keeps the two apart.
  const Region* parts[2] = {dc.hasVis ? &dc.vis : nullptr, dc.st.hasClip ? &dc.st.clip : nullptr};
  for (const Region* part : parts)
    if (part && part->rects.size() > 1) return false;
  bool empty = false;
  // The visible region is in surface coordinates, the clip relative to the DC origin. With a
  // visible rectangle (10, 10, 100, 100), origin (20, 20) and clip (0, 0, 50, 50), the clip moves
  // to (20, 20, 70, 70), which is also the result.
  for (int i = 0; i < 2; ++i) {
    if (!parts[i]) continue;
    if (parts[i]->rects.empty()) empty = true;
    else if (i == 0) meet(parts[i]->rects[0], 0, 0);
    else meet(parts[i]->rects[0], dc.origin.x, dc.origin.y);
  }
  // Rectangles that don't meet leave left >= right or top >= bottom; such an inverted rectangle
  // must not reach the painters, so the region is stored as empty.
  if (empty || r.left >= r.right || r.top >= r.bottom) {
    dc.effClip.rects.clear();
    dc.effClip.box = RECT{0, 0, 0, 0};
  } else {
    dc.effClip.rects.assign(1, r);
    dc.effClip.box = r;
  }
  return true;
}

}  // namespace

// The reference is to the region kept in the DC, so its contents change with the next rebuild.
// Whoever alters an input of the clip must call ClipChanged, or the old region is returned.
const Region& EffectiveClip(Dc& dc) {
  if (!dc.clipDirty) return dc.effClip;
  dc.clipDirty = false;
  // Without a surface the extent is 0 by 0, which makes the clip empty.
  int w = dc.surf ? dc.surf->width : 0, h = dc.surf ? dc.surf->height : 0;
  if (SimpleEffectiveClip(dc, w, h)) return dc.effClip;
  dc.effClip = RgnRect(0, 0, w, h);
  if (dc.hasVis) dc.effClip = RgnCombine(dc.effClip, dc.vis, RGN_AND);
  if (dc.st.hasClip) {
    // A copy is shifted, because the stored clip must remain relative to the origin.
    Region c = dc.st.clip;
    RgnOffset(c, dc.origin.x, dc.origin.y);
    dc.effClip = RgnCombine(dc.effClip, c, RGN_AND);
  }
  return dc.effClip;
}

// Checks the current state of each DC only; an object held just by a saved state does not count as
// selected.
bool ObjSelectedAnywhere(uint16_t h) {
  for (const Dc& dc : g_dcs) {
    // A metafile DC only remembers its selections for SelectObject's
    // answer; the recorder's object table keeps what it needs.
    if (!dc.used || dc.kind == DC_METAFILE) continue;
    const DcState& s = dc.st;
    if (s.pen.value == h || s.brush.value == h || s.font.value == h || s.pal.value == h || s.bitmap.value == h)
      return true;
  }
  return false;
}

// The DC must have a surface, since its mask is read here. The painter borrows pointers to the
// surface and the clip, so make it afresh after changing the DC.
Painter MakePainter(Dc& dc) {
  return Painter{dc.surf, &EffectiveClip(dc), dc.origin.x, dc.origin.y, dc.st.rop2, dc.surf->Mask()};
}

}  // namespace gdi

using namespace gdi;

// ---- The screen ---------------------------------------------------------------------

BOOL GdiCreateScreen(int width, int height, int bpp) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return FALSE;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return FALSE;
  // 32 bits is accepted as another name for 24, whose pixels already take a 32-bit word each.
  if (bpp == 32) bpp = 24;
  g_screenMade = true;
  uint32_t white = bpp == 24 ? 0xFFFFFFu : bpp == 8 ? 255u : bpp == 4 ? 15u : 1u;
  // The surface is resized in place, so DCs pointing at g_screen keep a valid pointer; the loop
  // below refreshes their depth and clip.
  g_screen.Resize(width, height, bpp, white);
  NewScreenPalette();
  for (Dc& dc : g_dcs)
    if (dc.used) {
      if (dc.kind == DC_SCREEN || dc.kind == DC_MEMORY) dc.deviceBpp = bpp;
      ClipChanged(dc);
    }
  if (g_testScreenDc) {
    DeleteDC(g_testScreenDc);
    g_testScreenDc = HDC();
  }
  return TRUE;
}

HDC GdiCreateScreenDC() {
  EnsureScreen();
  HDC h = NewDc(DC_SCREEN);
  if (Dc* dc = GetDcPtr(h)) {
    dc->surf = &g_screen;
    dc->deviceBpp = g_screen.bpp;
  }
  return h;
}

// Hands out the same DC on each call until it is deleted or the screen is made anew.
HDC GdiTestScreenDC() {
  EnsureScreen();
  if (!GetDcPtr(g_testScreenDc)) g_testScreenDc = GdiCreateScreenDC();
  return g_testScreenDc;
}

BOOL GdiSetDCOrigin(HDC h, int x, int y) {
  Dc* dc = GetDcPtr(h);
  if (!dc) return FALSE;
  dc->origin = POINT{x, y};
  ClipChanged(*dc);
  return TRUE;
}

BOOL GdiSetDCVisibleRgn(HDC h, HRGN rgn) {
  Dc* dc = GetDcPtr(h);
  if (!dc) return FALSE;
  GdiObject* r = Obj(rgn.value, OBJ_REGION);
  // A null or unknown region handle lifts the restriction. Otherwise the region is copied, so
  // later changes to the region object don't reach the DC.
  dc->hasVis = r != nullptr;
  dc->vis = r ? r->rgn : Region{};
  ClipChanged(*dc);
  return TRUE;
}

// The caller's buffer must hold width * height entries, and the size must match the screen
// exactly.
BOOL GdiReadScreenRGB(DWORD* out, int width, int height) {
  Surface& s = Screen();
  if (!out || width != s.width || height != s.height) return FALSE;
  if (s.bpp == 24) {  // a 24-bit value is 0x00RRGGBB already
    for (size_t i = 0; i < s.px.size(); ++i) out[i] = s.px[i] & 0x00FFFFFFu;
    return TRUE;
  }
  for (size_t i = 0; i < s.px.size(); ++i) {
    COLORREF c = PixelToColor(s, s.px[i]);
    // A COLORREF has red in its low byte, so the channels are reordered: 0x000000FF becomes
    // 0x00FF0000.
    out[i] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  }
  return TRUE;
}

unsigned GdiTestLiveDCs() {
  unsigned n = 0;
  for (const Dc& dc : g_dcs) n += dc.used;
  return n;
}

// ---- DCs ----------------------------------------------------------------------------

HDC CreateCompatibleDC(HDC other) {
  EnsureScreen();
  int deviceBpp = g_screen.bpp;
  // A null handle means compatible with the screen; a handle that names no DC is an error.
  if (other) {
    Dc* o = GetDcPtr(other);
    if (!o) return HDC();
    deviceBpp = o->deviceBpp;
  }
  HDC h = NewDc(DC_MEMORY);
  Dc* dc = GetDcPtr(h);
  if (!dc) return HDC();
  dc->deviceBpp = deviceBpp;
  // A memory DC has no surface of its own, so the default bitmap gives it one to paint on.
  SelectBitmap(*dc, h, DefaultBitmap());
  return h;
}

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init) {
  if (!driver) return HDC();
  if (strcasecmp(driver, "DISPLAY") == 0) return GdiCreateScreenDC();
  if (strcasecmp(driver, "DIB") == 0) return CreateDibDeviceDc(init);
  return print::CreatePrinterDc(driver, device, output, init, false);
}

HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init) {
  if (driver && strcasecmp(driver, "DISPLAY") == 0) return GdiCreateScreenDC();
  return print::CreatePrinterDc(driver, device, output, init, true);
}

BOOL DeleteDC(HDC h) {
  Dc* dc = GetDcPtr(h);
  if (!dc) return FALSE;
  // The bitmap outlives the DC and becomes free for selection elsewhere.
  if (GdiObject* b = Obj(dc->st.bitmap.value, OBJ_BITMAP)) b->bitmap->selectedIn = HDC();
  // Both releases need the DC's contents, so they come before the slot is cleared.
  if (dc->kind == DC_PRINTER || dc->kind == DC_INFO) print::ReleasePrinterDc(h);
  if (dc->dibTarget) ReleaseDibDeviceDc(*dc);
  *dc = Dc{};
  // Slots are reused, so a remembered handle could otherwise come to name an unrelated DC.
  if (h == g_testScreenDc) g_testScreenDc = HDC();
  return TRUE;
}

int SaveDC(HDC h) {
  Dc* dc = GetDcPtr(h);
  if (!dc) return 0;
  MetaRecord(h, META_SAVEDC, {});
  dc->saved.push_back(dc->st);
  // The depth after the push is the level to give RestoreDC, counted from 1; 0 means failure.
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC h, int level) {
  Dc* dc = GetDcPtr(h);
  if (!dc) return FALSE;
  MetaRecord(h, META_RESTOREDC, {level});
  int n = static_cast<int>(dc->saved.size());
  // A negative level counts back from the most recent save (-1 = it).
  int target = level < 0 ? n + level + 1 : level;
  // With three saves, -1 selects level 3 and -2 level 2. Level 0 and levels beyond the stack fail
  // and leave the DC's state as it was.
  if (target < 1 || target > n) return FALSE;
  // Copied out first, because the resize destroys this entry along with all later ones; restoring
  // level 2 of 3 leaves one save.
  DcState st = dc->saved[static_cast<size_t>(target - 1)];
  dc->saved.resize(static_cast<size_t>(target - 1));
  HBITMAP bm = st.bitmap;
  // The bitmap goes through SelectBitmap so that its ownership mark and the DC's surface pointer
  // follow. If it was deleted since the save, the default bitmap takes its place.
  if (dc->kind == DC_MEMORY && bm != dc->st.bitmap) {
    if (!Obj(bm.value, OBJ_BITMAP)) bm = DefaultBitmap();
    SelectBitmap(*dc, h, bm);
  }
  // SelectBitmap may refuse a bitmap that another DC now holds, so the restored state takes
  // whatever is really selected.
  st.bitmap = dc->st.bitmap;
  dc->st = st;
  ClipChanged(*dc);
  return TRUE;
}

int GetDeviceCaps(HDC h, int index) {
  Dc* dc = GetDcPtr(h);
  if (!dc) return 0;
  // Printer DCs answer from their own device and never reach the table below.
  if (const print::Device* printer = print::DeviceOf(h)) return print::PrinterDeviceCaps(*printer, index);
  int bpp = dc->deviceBpp;
  // A metafile DC has no surface of its own: it answers with the screen's.
  const Surface& dev = dc->kind == DC_SCREEN || dc->kind == DC_MEMORY || !dc->surf ? Screen() : *dc->surf;
  switch (index) {
    case DRIVERVERSION: return 0x030A;
    case TECHNOLOGY: return dc->kind == DC_METAFILE ? DT_METAFILE : dc->kind == DC_PRINTER ? DT_RASPRINTER : DT_RASDISPLAY;
    // Millimetres at 96 dots per inch, 25.4 / 96 written in integers: 640 pixels give 169.
    case HORZSIZE: return dev.width * 254 / 960;
    case VERTSIZE: return dev.height * 254 / 960;
    case HORZRES: return dev.width;
    case VERTRES: return dev.height;
    case BITSPIXEL: return bpp;
    case PLANES: return 1;
    case NUMBRUSHES: return -1;
    // Five pens for each colour, so 80 on a 16-colour device.
    case NUMPENS: return bpp == 24 ? -1 : NumColors(bpp) * 5;
    case NUMMARKERS: return 0;
    case NUMFONTS: return 0;
    case NUMCOLORS: return NumColors(bpp);
    case PDEVICESIZE: return 0;
    case CURVECAPS:
      return CC_CIRCLES | CC_PIE | CC_CHORD | CC_ELLIPSES | CC_WIDE | CC_STYLED | CC_INTERIORS | CC_ROUNDRECT;
    case LINECAPS: return LC_POLYLINE | LC_WIDE | LC_STYLED | LC_INTERIORS;
    case POLYGONALCAPS:
      return PC_POLYGON | PC_RECTANGLE | PC_WINDPOLYGON | PC_SCANLINE | PC_WIDE | PC_STYLED | PC_INTERIORS;
    case TEXTCAPS: return 0;
    case CLIPCAPS: return CP_RECTANGLE;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT | RC_STRETCHBLT |
             RC_FLOODFILL | RC_STRETCHDIB | (bpp == 8 ? RC_PALETTE : 0);
    case ASPECTX: return 36;
    case ASPECTY: return 36;
    // The diagonal of a 36 by 36 pixel, rounded.
    case ASPECTXY: return 51;
    case LOGPIXELSX: return 96;
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return bpp == 8 ? 256 : 0;
    case NUMRESERVED: return bpp == 8 ? 20 : 0;
    case COLORRES: return bpp == 8 ? 18 : 24;
  }
  return 0;
}

// ---- Attributes ----------------------------------------------------------------------

#define DC_SETTER(Name, Field, Type, Check, Record) \
  Type Set##Name(HDC h, Type v) {                   \
    Dc* dc = GetDcPtr(h);                           \
    if (!dc || !(Check)) return 0;                  \
    MetaRecord(h, Record, {static_cast<int>(v)});   \
    Type old = dc->st.Field;                        \
    dc->st.Field = v;                               \
    return old;                                     \
  }                                                 \
  Type Get##Name(HDC h) {                           \
    Dc* dc = GetDcPtr(h);                           \
    return dc ? dc->st.Field : 0;                   \
  }

// Each use defines a setter and its getter. The check is expanded inside the setter, where v is
// the new value; a bad handle or a rejected value returns 0 and neither records nor changes
// anything.
DC_SETTER(ROP2, rop2, int, v >= R2_BLACK && v <= R2_WHITE, META_SETROP2)
DC_SETTER(BkMode, bkMode, int, v == TRANSPARENT || v == OPAQUE, META_SETBKMODE)
DC_SETTER(PolyFillMode, polyFill, int, v == ALTERNATE || v == WINDING, META_SETPOLYFILLMODE)
DC_SETTER(StretchBltMode, stretchMode, int, v >= BLACKONWHITE && v <= COLORONCOLOR, META_SETSTRETCHBLTMODE)
DC_SETTER(TextAlign, textAlign, UINT, true, META_SETTEXTALIGN)
DC_SETTER(RelAbs, relAbs, int, v == ABSOLUTE || v == RELATIVE, META_SETRELABS)
#undef DC_SETTER

COLORREF SetBkColor(HDC h, COLORREF c) {
  Dc* dc = GetDcPtr(h);
  // Failure can't be 0 here, because 0 is black.
  if (!dc) return CLR_INVALID;
  MetaRecordColor(h, META_SETBKCOLOR, c, {});
  COLORREF old = dc->st.bkColor;
  dc->st.bkColor = c;
  return old;
}
COLORREF GetBkColor(HDC h) {
  Dc* dc = GetDcPtr(h);
  return dc ? dc->st.bkColor : CLR_INVALID;
}
COLORREF SetTextColor(HDC h, COLORREF c) {
  Dc* dc = GetDcPtr(h);
  if (!dc) return CLR_INVALID;
  MetaRecordColor(h, META_SETTEXTCOLOR, c, {});
  COLORREF old = dc->st.textColor;
  dc->st.textColor = c;
  return old;
}
COLORREF GetTextColor(HDC h) {
  Dc* dc = GetDcPtr(h);
  return dc ? dc->st.textColor : CLR_INVALID;
}

DWORD SetMapperFlags(HDC h, DWORD flags) {
  Dc* dc = GetDcPtr(h);
  if (!dc) return 0;
  MetaRecordColor(h, META_SETMAPPERFLAGS, flags, {});
  DWORD old = dc->st.mapperFlags;
  dc->st.mapperFlags = flags;
  return old;
}

DWORD SetBrushOrg(HDC h, int x, int y) {
  Dc* dc = GetDcPtr(h);
  if (!dc) return 0;
  POINT old = dc->st.brushOrg;
  // Patterns repeat every 8 pixels, so only the offset within a cell is kept: 10 becomes 2 and -3
  // becomes 5.
  dc->st.brushOrg = POINT{x & 7, y & 7};
  return MAKELONG(old.x, old.y);
}
DWORD GetBrushOrg(HDC h) {
  Dc* dc = GetDcPtr(h);
  return dc ? MAKELONG(dc->st.brushOrg.x, dc->st.brushOrg.y) : 0;
}

DWORD GetCurrentPosition(HDC h) {
  Dc* dc = GetDcPtr(h);
  return dc ? MAKELONG(dc->st.cur.x, dc->st.cur.y) : 0;
}

COLORREF GetNearestColor(HDC h, COLORREF c) {
  Dc* dc = DrawDc(h);
  if (!dc) return CLR_INVALID;
  // Goes to the device value and back, which yields the colour the surface would really show.
  return PixelToColor(*dc->surf, ColorToPixel(*dc, c));
}

HGDIOBJ SelectObject(HDC h, HGDIOBJ obj) {
  Dc* dc = GetDcPtr(h);
  GdiObject* o = AnyObj(obj.value);
  if (!dc || !o) return HGDIOBJ();
  MetaSelectObject(h, obj);
  HGDIOBJ old;
  switch (o->type) {
    case OBJ_PEN: old = dc->st.pen; dc->st.pen = HPEN(obj); break;
    case OBJ_BRUSH: old = dc->st.brush; dc->st.brush = HBRUSH(obj); break;
    case OBJ_FONT: old = dc->st.font; dc->st.font = HFONT(obj); break;
    // May be refused, for instance on a DC that is not a memory DC, and then returns a null
    // handle.
    case OBJ_BITMAP: old = SelectBitmap(*dc, h, HBITMAP(obj)); break;
    // Regions return SelectClipRgn's result code in the handle, not the object selected before.
    case OBJ_REGION: return HGDIOBJ(SelectClipRgn(h, HRGN(obj)));
    default: return HGDIOBJ();  // palettes go through SelectPalette
  }
  return old;
}
