// Colours and palettes: how a COLORREF (RGB, PALETTEINDEX, PALETTERGB)
// becomes a device value on each depth, the system palette of the 8-bit
// palette device with its 20 static colours, logical palettes, their
// realization and animation.
#include "gdi/gdi_internal.h"

#include <cstring>

namespace gdi {

// The static colours: system palette entries 0-9 and 246-255. They are
// placed so that an index and its complement (i ^ 0xFF) hold inverse
// colours, which keeps XOR drawing visible.
const Rgb kStatic20[20] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

// The 16 colours of the 4-bit device; index ^ 15 is again the inverse.
const Rgb kVga16[16] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
                        {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                        {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

namespace {

struct SysEntry {
  PALETTEENTRY e{0, 0, 0, 0};
  bool used = false;
  bool reserved = false;  // taken by a PC_RESERVED entry: never shared
};
SysEntry g_sys[256];
bool g_sysMade = false;
uint32_t g_stamp = 1;
uint16_t g_realized = 0;

int StaticIndex(int i) { return i < 10 ? i : 236 + i; }

void ResetSystemPalette() {
  for (SysEntry& s : g_sys) s = SysEntry{};
  for (int i = 0; i < 20; ++i) {
    SysEntry& s = g_sys[StaticIndex(i)];
    s.e = PALETTEENTRY{kStatic20[i].r, kStatic20[i].g, kStatic20[i].b, 0};
    s.used = true;
  }
  g_sysMade = true;
}

void EnsureSys() {
  if (!g_sysMade) ResetSystemPalette();
}

int Dist(int r1, int g1, int b1, int r2, int g2, int b2) {
  return (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2);
}

int NearestStatic(uint8_t r, uint8_t g, uint8_t b) {
  int best = 0, bestD = 1 << 30;
  for (int i = 0; i < 20; ++i) {
    int d = Dist(r, g, b, kStatic20[i].r, kStatic20[i].g, kStatic20[i].b);
    if (d < bestD) bestD = d, best = i;
  }
  return StaticIndex(best);
}

// Nearest system entry in use; shared (non-reserved) entries are preferred
// for an exact match so that plain colours never land on an animated slot.
int NearestSystem(uint8_t r, uint8_t g, uint8_t b, bool allowReserved) {
  EnsureSys();
  int best = 0, bestD = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    const SysEntry& s = g_sys[i];
    if (!s.used || (s.reserved && !allowReserved)) continue;
    int d = Dist(r, g, b, s.e.peRed, s.e.peGreen, s.e.peBlue);
    if (d < bestD) bestD = d, best = i;
  }
  return best;
}

int NearestEntry(const PaletteObj& p, uint8_t r, uint8_t g, uint8_t b) {
  int best = 0, bestD = 1 << 30;
  for (size_t i = 0; i < p.entries.size(); ++i) {
    const PALETTEENTRY& e = p.entries[i];
    int d = Dist(r, g, b, e.peRed, e.peGreen, e.peBlue);
    if (d < bestD) bestD = d, best = static_cast<int>(i);
    if (d == 0) break;
  }
  return best;
}

bool Realized(const PaletteObj& p) { return p.realizedStamp == g_stamp && p.sysIndex.size() == p.entries.size(); }

// The system index of logical entry i: through the realization when the
// palette is realized, else the nearest colour the device shows.
uint32_t SysIndexOf(const PaletteObj& p, size_t i) {
  if (i >= p.entries.size()) i = 0;
  if (p.entries.empty()) return 0;
  if (Realized(p)) return p.sysIndex[i];
  const PALETTEENTRY& e = p.entries[i];
  if (e.peFlags & PC_EXPLICIT) return e.peRed;
  return static_cast<uint32_t>(NearestSystem(e.peRed, e.peGreen, e.peBlue, false));
}

uint32_t MonoOf(uint8_t r, uint8_t g, uint8_t b) { return r * 30 + g * 59 + b * 11 >= 128 * 100 ? 1u : 0u; }

int NearestVga(uint8_t r, uint8_t g, uint8_t b) {
  int best = 0, bestD = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    int d = Dist(r, g, b, kVga16[i].r, kVga16[i].g, kVga16[i].b);
    if (d < bestD) bestD = d, best = i;
  }
  return best;
}

}  // namespace

uint32_t& SystemPaletteStamp() { return g_stamp; }

void NewScreenPalette() {
  ResetSystemPalette();
  ++g_stamp;
  g_realized = 0;
}

PALETTEENTRY SystemPaletteEntry(int i) {
  EnsureSys();
  return g_sys[i & 0xFF].e;
}

const PaletteObj* PalPtr(HPALETTE pal) {
  const GdiObject* o = Obj(pal.value, OBJ_PAL);
  if (!o) o = Obj(DefaultPalette().value, OBJ_PAL);
  return o->pal.get();
}

COLORREF ResolveRgb(HPALETTE pal, COLORREF c) {
  if ((c >> 24) == 1) {
    const PaletteObj* p = PalPtr(pal);
    size_t i = c & 0xFFFF;
    if (i >= p->entries.size()) i = 0;
    if (p->entries.empty()) return 0;
    const PALETTEENTRY& e = p->entries[i];
    if (e.peFlags & PC_EXPLICIT) {
      PALETTEENTRY s = SystemPaletteEntry(e.peRed);
      return RGB(s.peRed, s.peGreen, s.peBlue);
    }
    return RGB(e.peRed, e.peGreen, e.peBlue);
  }
  return c & 0x00FFFFFF;
}

uint32_t NearestPixelForRgb(int bpp, uint8_t r, uint8_t g, uint8_t b) {
  switch (bpp) {
    case 24: return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
    case 8: return static_cast<uint32_t>(NearestSystem(r, g, b, false));
    case 4: return static_cast<uint32_t>(NearestVga(r, g, b));
    default: return MonoOf(r, g, b);
  }
}

uint32_t ColorToPixelFor(int bpp, HPALETTE pal, COLORREF c) {
  unsigned kind = c >> 24;
  if (bpp == 8) {
    const PaletteObj* p = PalPtr(pal);
    if (kind == 1) return SysIndexOf(*p, c & 0xFFFF);
    uint8_t r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    // A PALETTERGB colour takes the nearest entry of the selected palette;
    // a plain RGB colour only ever gets one of the static colours.
    if (kind == 2) return SysIndexOf(*p, static_cast<size_t>(NearestEntry(*p, r, g, b)));
    return static_cast<uint32_t>(NearestStatic(r, g, b));
  }
  COLORREF rgb = ResolveRgb(pal, c);
  return NearestPixelForRgb(bpp, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

uint32_t ColorToPixel(const Dc& dc, COLORREF c) { return ColorToPixelFor(dc.surf ? dc.surf->bpp : dc.deviceBpp, dc.st.pal, c); }

COLORREF PixelToColor(const Surface& s, uint32_t px) {
  switch (s.bpp) {
    case 24: return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
    case 8: {
      PALETTEENTRY e = SystemPaletteEntry(static_cast<int>(px & 0xFF));
      return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    case 4: {
      const Rgb& v = kVga16[px & 15];
      return RGB(v.r, v.g, v.b);
    }
    default: return (px & 1) ? RGB(255, 255, 255) : RGB(0, 0, 0);
  }
}

}  // namespace gdi

using namespace gdi;

HPALETTE CreatePalette(const LOGPALETTE* lp) {
  if (!lp || lp->palNumEntries == 0 || lp->palNumEntries > 1024) return HPALETTE();
  uint16_t h = NewObj(OBJ_PAL);
  if (!h) return HPALETTE();
  GdiObject* o = Obj(h, OBJ_PAL);
  o->pal = std::make_unique<PaletteObj>();
  o->pal->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return HPALETTE(h);
}

HPALETTE SelectPalette(HDC h, HPALETTE pal, BOOL) {
  Dc* dc = GetDcPtr(h);
  if (!dc || !Obj(pal.value, OBJ_PAL)) return HPALETTE();
  MetaSelectPalette(h, pal);
  HPALETTE old = dc->st.pal;
  dc->st.pal = pal;
  return old;
}

// Realizing maps every logical entry to a system entry: an explicit entry
// names its slot; a reserved or no-collapse entry takes a free slot of its
// own; any other entry shares an equal colour already shown, else takes a
// free slot. When the free slots are gone, the nearest colour is used.
// Every realization is a foreground one: it starts from the static colours.
UINT RealizePalette(HDC h) {
  Dc* dc = GetDcPtr(h);
  if (!dc) return 0;
  if (MetaRecord(h, META_REALIZEPALETTE, {})) return 0;
  GdiObject* o = Obj(dc->st.pal.value, OBJ_PAL);
  if (!o) return 0;
  PaletteObj& p = *o->pal;
  int bpp = dc->surf ? dc->surf->bpp : dc->deviceBpp;
  if (bpp != 8 && dc->deviceBpp != 8) return 0;
  EnsureSys();
  if (g_realized == dc->st.pal.value && Realized(p)) return 0;
  ResetSystemPalette();
  ++g_stamp;
  p.sysIndex.assign(p.entries.size(), 0);
  UINT fresh = 0;
  int nextFree = 10;
  auto takeFree = [&](const PALETTEENTRY& e, bool reserved) -> int {
    while (nextFree < 246 && g_sys[nextFree].used) ++nextFree;
    if (nextFree >= 246) return -1;
    SysEntry& s = g_sys[nextFree];
    s.e = PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, 0};
    s.used = true;
    s.reserved = reserved;
    ++fresh;
    return nextFree;
  };
  for (size_t i = 0; i < p.entries.size(); ++i) {
    const PALETTEENTRY& e = p.entries[i];
    int idx = -1;
    if (e.peFlags & PC_EXPLICIT) {
      idx = e.peRed;
    } else if (e.peFlags & (PC_RESERVED | PC_NOCOLLAPSE)) {
      idx = takeFree(e, (e.peFlags & PC_RESERVED) != 0);
    } else {
      for (int k = 0; k < 256 && idx < 0; ++k)
        if (g_sys[k].used && !g_sys[k].reserved && g_sys[k].e.peRed == e.peRed && g_sys[k].e.peGreen == e.peGreen &&
            g_sys[k].e.peBlue == e.peBlue)
          idx = k;
      if (idx < 0) idx = takeFree(e, false);
    }
    if (idx < 0) idx = NearestSystem(e.peRed, e.peGreen, e.peBlue, false);
    p.sysIndex[i] = static_cast<uint8_t>(idx);
  }
  p.realizedStamp = g_stamp;
  g_realized = dc->st.pal.value;
  return fresh;
}

void AnimatePalette(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* entries) {
  GdiObject* o = Obj(pal.value, OBJ_PAL);
  if (!o || !entries || o->stock) return;
  PaletteObj& p = *o->pal;
  bool live = Realized(p) && g_realized == pal.value;
  for (UINT k = 0; k < count && start + k < p.entries.size(); ++k) {
    PALETTEENTRY& e = p.entries[start + k];
    // Only reserved entries may change under what is already drawn.
    if (!(e.peFlags & PC_RESERVED)) continue;
    e.peRed = entries[k].peRed;
    e.peGreen = entries[k].peGreen;
    e.peBlue = entries[k].peBlue;
    if (live) {
      SysEntry& s = g_sys[p.sysIndex[start + k]];
      if (s.reserved) s.e = PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, 0};
    }
  }
}

UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF c) {
  GdiObject* o = Obj(pal.value, OBJ_PAL);
  if (!o || o->pal->entries.empty()) return CLR_INVALID & 0xFFFF;
  if ((c >> 24) == 1) return (c & 0xFFFF) < o->pal->entries.size() ? (c & 0xFFFF) : 0;
  return static_cast<UINT>(NearestEntry(*o->pal, GetRValue(c), GetGValue(c), GetBValue(c)));
}

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* out) {
  GdiObject* o = Obj(pal.value, OBJ_PAL);
  if (!o) return 0;
  const auto& e = o->pal->entries;
  if (!out) return static_cast<UINT>(e.size());
  UINT n = 0;
  for (; n < count && start + n < e.size(); ++n) out[n] = e[start + n];
  return n;
}

UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* in) {
  GdiObject* o = Obj(pal.value, OBJ_PAL);
  if (!o || !in || o->stock) return 0;
  auto& e = o->pal->entries;
  UINT n = 0;
  for (; n < count && start + n < e.size(); ++n) e[start + n] = in[n];
  o->pal->realizedStamp = 0;  // takes effect at the next RealizePalette
  return n;
}

BOOL ResizePalette(HPALETTE pal, UINT entries) {
  GdiObject* o = Obj(pal.value, OBJ_PAL);
  if (!o || o->stock || entries == 0 || entries > 1024) return FALSE;
  o->pal->entries.resize(entries, PALETTEENTRY{0, 0, 0, 0});
  o->pal->realizedStamp = 0;
  return TRUE;
}

UINT GetSystemPaletteEntries(HDC h, UINT start, UINT count, PALETTEENTRY* out) {
  if (!GetDcPtr(h)) return 0;
  EnsureSys();
  if (!out) return 256;
  UINT n = 0;
  for (; n < count && start + n < 256; ++n) out[n] = g_sys[start + n].e;
  return n;
}

int UpdateColors(HDC h) { return GetDcPtr(h) ? 1 : 0; }
