// The one table of GDI objects (pens, brushes, bitmaps, regions, palettes,
// fonts) so that SelectObject, GetObject, DeleteObject and GetObjectType
// know each handle's kind; the stock objects; failure injection.
#include "gdi/gdi_internal.h"

#include <cstring>

namespace gdi {
namespace {

// Handle values of GDI objects; DC handles use the range above.
// Handles start above 21 so that a class background of COLOR_* + 1 (1..21)
// never names a real brush.
constexpr uint16_t kFirstObject = 0x0020;
constexpr uint16_t kLastObject = 0x7FFF;

std::vector<GdiObject> g_objects;  // index = handle - kFirstObject
uint16_t g_nextHandle = kFirstObject;
bool g_stockMade = false;
uint16_t g_stock[17];
uint16_t g_defaultBitmap;
UINT g_failNext[16];

GdiObject* Slot(uint16_t h) {
  if (h < kFirstObject || h > kLastObject) return nullptr;
  size_t i = h - kFirstObject;
  if (i >= g_objects.size() || g_objects[i].type == 0) return nullptr;
  return &g_objects[i];
}

uint16_t Allocate(UINT type) {
  // Handles are handed out in a rising sequence and reused only after the
  // range wraps, so a stale handle is unlikely to name a new object.
  const size_t range = kLastObject - kFirstObject + 1;
  for (size_t tries = 0; tries < range; ++tries) {
    uint16_t h = g_nextHandle;
    g_nextHandle = h == kLastObject ? kFirstObject : static_cast<uint16_t>(h + 1);
    size_t i = h - kFirstObject;
    if (i >= g_objects.size()) g_objects.resize(i + 1);
    if (g_objects[i].type == 0) {
      g_objects[i] = GdiObject{};
      g_objects[i].type = type;
      return h;
    }
  }
  return 0;
}

void MakeStock() {
  if (g_stockMade) return;
  g_stockMade = true;
  auto brush = [](int index, UINT style, COLORREF color) {
    uint16_t h = Allocate(OBJ_BRUSH);
    g_objects[h - kFirstObject].stock = true;
    g_objects[h - kFirstObject].brush.style = style;
    g_objects[h - kFirstObject].brush.color = color;
    g_stock[index] = h;
  };
  auto pen = [](int index, UINT style, COLORREF color) {
    uint16_t h = Allocate(OBJ_PEN);
    g_objects[h - kFirstObject].stock = true;
    g_objects[h - kFirstObject].pen.lp = LOGPEN{style, {0, 0}, color};
    g_stock[index] = h;
  };
  brush(WHITE_BRUSH, BS_SOLID, RGB(255, 255, 255));
  brush(LTGRAY_BRUSH, BS_SOLID, RGB(192, 192, 192));
  brush(GRAY_BRUSH, BS_SOLID, RGB(128, 128, 128));
  brush(DKGRAY_BRUSH, BS_SOLID, RGB(64, 64, 64));
  brush(BLACK_BRUSH, BS_SOLID, RGB(0, 0, 0));
  brush(NULL_BRUSH, BS_NULL, 0);
  pen(WHITE_PEN, PS_SOLID, RGB(255, 255, 255));
  pen(BLACK_PEN, PS_SOLID, RGB(0, 0, 0));
  pen(NULL_PEN, PS_NULL, 0);
  for (int index : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT,
                    SYSTEM_FIXED_FONT}) {
    uint16_t h = Allocate(OBJ_FONT);
    g_objects[h - kFirstObject].stock = true;
    g_objects[h - kFirstObject].font.stockIndex = index;
    g_stock[index] = h;
  }
  // The default palette holds the 20 static colours.
  uint16_t h = Allocate(OBJ_PAL);
  GdiObject& p = g_objects[h - kFirstObject];
  p.stock = true;
  p.pal = std::make_unique<PaletteObj>();
  for (int i = 0; i < 20; ++i) p.pal->entries.push_back({kStatic20[i].r, kStatic20[i].g, kStatic20[i].b, 0});
  g_stock[DEFAULT_PALETTE] = h;
  g_defaultBitmap = Allocate(OBJ_BITMAP);
  GdiObject& b = g_objects[g_defaultBitmap - kFirstObject];
  b.stock = true;
  b.bitmap = std::make_unique<BitmapObj>();
  b.bitmap->surf.Resize(1, 1, 1, 0);
}

}  // namespace

GdiObject* AnyObj(uint16_t h) {
  MakeStock();
  return Slot(h);
}

GdiObject* Obj(uint16_t h, UINT type) {
  GdiObject* o = AnyObj(h);
  return o && o->type == type ? o : nullptr;
}

bool TakeInjectedFailure(UINT type) {
  if (type >= 16 || g_failNext[type] == 0) return false;
  g_failNext[type] = 0;
  return true;
}

uint16_t NewObj(UINT type) {
  MakeStock();
  if (TakeInjectedFailure(type)) return 0;
  return Allocate(type);
}

HBITMAP DefaultBitmap() {
  MakeStock();
  return HBITMAP(g_defaultBitmap);
}

HPALETTE DefaultPalette() {
  MakeStock();
  return HPALETTE(g_stock[DEFAULT_PALETTE]);
}

}  // namespace gdi

using namespace gdi;

HGDIOBJ GetStockObject(int index) {
  MakeStock();
  if (index < 0 || index > SYSTEM_FIXED_FONT) return HGDIOBJ();
  return HGDIOBJ(g_stock[index]);
}

UINT GetObjectType(HGDIOBJ obj) {
  if (GdiObject* o = AnyObj(obj.value)) return o->type;
  if (Dc* dc = GetDcPtr(HDC(obj.value))) {
    if (dc->kind == DC_METAFILE) return OBJ_METADC;
    return dc->kind == DC_MEMORY ? OBJ_MEMDC : OBJ_DC;
  }
  return 0;
}

BOOL IsGDIObject(HGDIOBJ obj) { return AnyObj(obj.value) != nullptr; }

BOOL DeleteObject(HGDIOBJ obj) {
  GdiObject* o = AnyObj(obj.value);
  if (!o) return FALSE;
  if (o->stock) return TRUE;
  // An object still selected into a DC stays alive: deleting it would leave
  // the DC drawing with a dangling handle.
  if (o->type == OBJ_BITMAP && o->bitmap->selectedIn) return FALSE;
  if (ObjSelectedAnywhere(obj.value)) return FALSE;
  MetaObjectDeleted(obj);
  *o = GdiObject{};
  return TRUE;
}

BOOL UnrealizeObject(HGDIOBJ obj) {
  // Brush origins are applied at draw time and palettes are mapped afresh
  // by the next RealizePalette, so there is nothing cached to throw away.
  GdiObject* o = AnyObj(obj.value);
  if (o && o->type == OBJ_PAL && o->pal) o->pal->realizedStamp = 0;
  return o != nullptr;
}

int GetObject(HGDIOBJ obj, int bytes, void* out) {
  GdiObject* o = AnyObj(obj.value);
  if (!o || bytes < 0) return 0;
  auto give = [&](const void* rec, int size) {
    if (!out) return size;
    int n = bytes < size ? bytes : size;
    std::memcpy(out, rec, static_cast<size_t>(n));
    return n;
  };
  switch (o->type) {
    case OBJ_PEN:
      return give(&o->pen.lp, sizeof(LOGPEN));
    case OBJ_BRUSH: {
      LOGBRUSH lb{o->brush.style, o->brush.color, o->brush.hatch};
      if (lb.lbStyle == BS_PATTERN || lb.lbStyle == BS_DIBPATTERN) lb.lbHatch = 0;
      return give(&lb, sizeof(LOGBRUSH));
    }
    case OBJ_BITMAP: {
      const Surface& s = o->bitmap->surf;
      BITMAP bm{0, s.width, s.height, ((s.width * s.bpp + 15) / 16) * 2, 1, static_cast<BYTE>(s.bpp), nullptr};
      return give(&bm, sizeof(BITMAP));
    }
    case OBJ_PAL: {
      WORD count = static_cast<WORD>(o->pal->entries.size());
      return give(&count, sizeof(WORD));
    }
    case OBJ_FONT:
      return give(&FontLogFont(*o), sizeof(LOGFONT));
    default:
      return 0;
  }
}

void GdiTestFailNextCreate(UINT objectType) {
  if (objectType < 16) g_failNext[objectType] = 1;
  if (objectType == OBJ_MEMDC || objectType == OBJ_METADC) g_failNext[OBJ_DC] = 1;
}

unsigned GdiTestLiveObjects() {
  unsigned n = 0;
  for (const GdiObject& o : g_objects)
    if (o.type != 0 && !o.stock) ++n;
  return n;
}
