// Mapping modes: logical to device coordinates through the window and
// viewport origins and extents. Point conversions round to nearest with
// halves up; the isotropic extent rounds halves away from zero, as MulDiv
// does. The fixed modes use this screen's 96 pixels per inch, with y
// growing upwards.
#include "gdi/gdi_internal.h"

#include <cstdlib>

namespace gdi {
namespace {

// Rounds halves away from zero by adding half the divisor to a non-negative numerator and putting
// the sign back: 5 / 2 gives (5 + 1) / 2 = 3, and -5 / 2 gives -3. den must not be zero.
int64_t RoundDiv(int64_t num, int64_t den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
}

// A mapped coordinate: num / den to nearest, halves up (towards positive
// infinity) whichever way the axis runs.
int64_t HalfUpDiv(int64_t num, int64_t den) {
  if (den < 0) num = -num, den = -den;
  const int64_t n2 = 2 * num + den, d2 = 2 * den;  // floor(num / den + 1/2)
  // Integer division truncates towards zero, so a negative numerator needs its floor built by
  // rounding the magnitude up. For -5 / 2, n2 is -8 and d2 is 4, giving -((8 + 3) / 4) = -2, where
  // RoundDiv would give -3.
  return n2 >= 0 ? n2 / d2 : -((-n2 + d2 - 1) / d2);
}

bool Scalable(const Dc& dc) { return dc.st.mapMode == MM_ISOTROPIC || dc.st.mapMode == MM_ANISOTROPIC; }

// In MM_ISOTROPIC the viewport extent shrinks so that a logical unit has
// the same size in x and y (pixels are square here).
void Isotropic(DcState& st) {
  if (st.mapMode != MM_ISOTROPIC) return;
  int64_t wx = std::llabs(st.wExt.x), wy = std::llabs(st.wExt.y);
  int64_t vx = std::llabs(st.vExt.x), vy = std::llabs(st.vExt.y);
  if (!wx || !wy || !vx || !vy) return;
  int sx = st.vExt.x < 0 ? -1 : 1, sy = st.vExt.y < 0 ? -1 : 1;
  // Compares the scales vx / wx and vy / wy by cross-multiplying, which avoids fractions; the
  // larger scale shrinks to the smaller. With a 100x100 window and a 200x300 viewport, 20000 <
  // 30000, so vExt.y becomes 200. The sign taken above keeps the axis direction.
  if (vx * wy < vy * wx)
    st.vExt.y = sy * static_cast<int>(RoundDiv(vx * wy, wx));
  else
    st.vExt.x = sx * static_cast<int>(RoundDiv(vy * wx, wy));
}

DWORD Pack(POINT p) { return MAKELONG(p.x, p.y); }

// Shared body of the origin and extent setters; the member pointer chooses the pair. The old pair
// comes back packed to 16 bits a coordinate, and in full through oldOut. A 0 result can mean
// failure or an old pair of (0, 0).
DWORD SetPair(HDC h, POINT DcState::*field, int x, int y, bool extent, POINT* oldOut) {
  Dc* dc = GetDcPtr(h);
  if (!dc) return 0;
  POINT old = dc->st.*field;
  if (oldOut) *oldOut = old;
  if (!extent || (x != 0 && y != 0)) {
    uint16_t fn = field == &DcState::wOrg   ? META_SETWINDOWORG
                  : field == &DcState::vOrg ? META_SETVIEWPORTORG
                  : field == &DcState::wExt ? META_SETWINDOWEXT
                                            : META_SETVIEWPORTEXT;
    MetaRecord(h, fn, {y, x});
  }
  // Extents are divisors in ToDevice and ToLogical, so a zero one is refused with the mapping
  // unchanged.
  if (extent) {
    if (x == 0 || y == 0) return 0;
    if (!Scalable(*dc)) return Pack(old);
  }
  dc->st.*field = POINT{x, y};
  // Must follow the store: a new window extent also changes which viewport extent has to shrink.
  if (extent) Isotropic(dc->st);
  return Pack(old);
}

DWORD GetPair(HDC h, POINT DcState::*field) {
  Dc* dc = GetDcPtr(h);
  return dc ? Pack(dc->st.*field) : 0;
}

DWORD ScaleExt(HDC h, POINT DcState::*field, int xn, int xd, int yn, int yd) {
  Dc* dc = GetDcPtr(h);
  if (!dc || xd == 0 || yd == 0) return 0;
  POINT old = dc->st.*field;
  if (!Scalable(*dc)) return Pack(old);
  // Multiplies in 64 bits before dividing, and truncates towards zero: 5 scaled by 1/2 becomes 2.
  // An extent that would reach zero is refused below.
  POINT e{static_cast<int>(int64_t(old.x) * xn / xd), static_cast<int>(int64_t(old.y) * yn / yd)};
  if (e.x == 0 || e.y == 0) return 0;
  dc->st.*field = e;
  Isotropic(dc->st);
  return Pack(old);
}

}  // namespace

POINT ToDevice(const Dc& dc, int x, int y) {
  const DcState& s = dc.st;
  if (s.mapMode == MM_TEXT) return POINT{x - s.wOrg.x + s.vOrg.x, y - s.wOrg.y + s.vOrg.y};
  // Origins are added after rounding, so a viewport origin shifts the result without changing how
  // it rounds. In MM_LOMETRIC, 254 units from the window origin give 254 * 96 / 254 = 96 pixels in
  // x and -96 in y.
  return POINT{static_cast<int>(HalfUpDiv(int64_t(x - s.wOrg.x) * s.vExt.x, s.wExt.x) + s.vOrg.x),
               static_cast<int>(HalfUpDiv(int64_t(y - s.wOrg.y) * s.vExt.y, s.wExt.y) + s.vOrg.y)};
}

// The inverse of ToDevice, with the extents' roles swapped. Rounding makes it inexact: with zero
// origins, logical x 1 in MM_LOMETRIC maps to pixel 0, which maps back to 0.
POINT ToLogical(const Dc& dc, int x, int y) {
  const DcState& s = dc.st;
  if (s.mapMode == MM_TEXT) return POINT{x - s.vOrg.x + s.wOrg.x, y - s.vOrg.y + s.wOrg.y};
  return POINT{static_cast<int>(HalfUpDiv(int64_t(x - s.vOrg.x) * s.wExt.x, s.vExt.x) + s.wOrg.x),
               static_cast<int>(HalfUpDiv(int64_t(y - s.vOrg.y) * s.wExt.y, s.vExt.y) + s.wOrg.y)};
}

int LengthToDevice(const Dc& dc, int w) {
  if (dc.st.mapMode == MM_TEXT) return std::abs(w);
  // The distance between the mapped points 0 and w: each end rounds on its
  // own, so the window origin changes the length by up to a pixel.
  return std::abs(ToDevice(dc, w, 0).x - ToDevice(dc, 0, 0).x);
}

// The corners are sorted after mapping because an axis may run backwards: in MM_LOMETRIC with zero
// origins, top 0 and bottom 254 map to 0 and -96, so the result's top is -96.
RECT RectToDevice(const Dc& dc, int l, int t, int r, int b) {
  POINT a = ToDevice(dc, l, t), c = ToDevice(dc, r, b);
  RECT rc{a.x < c.x ? a.x : c.x, a.y < c.y ? a.y : c.y, a.x < c.x ? c.x : a.x, a.y < c.y ? c.y : a.y};
  return rc;
}

}  // namespace gdi

using namespace gdi;

int SetMapMode(HDC h, int mode) {
  Dc* dc = GetDcPtr(h);
  if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  MetaRecord(h, META_SETMAPMODE, {mode});
  DcState& s = dc->st;
  int old = s.mapMode;
  s.mapMode = mode;
  // Logical units per inch of the fixed modes, against 96 pixels per inch.
  int unitsPerInch = 0;
  switch (mode) {
    case MM_TEXT: s.wExt = {1, 1}; s.vExt = {1, 1}; break;
    case MM_LOMETRIC: unitsPerInch = 254; break;
    case MM_HIMETRIC: unitsPerInch = 2540; break;
    case MM_LOENGLISH: unitsPerInch = 100; break;
    case MM_HIENGLISH: unitsPerInch = 1000; break;
    case MM_TWIPS: unitsPerInch = 1440; break;
    // Starts from the extents the previous mode left, as does MM_ANISOTROPIC, which keeps them
    // unadjusted. The origins survive every mode change.
    case MM_ISOTROPIC: Isotropic(s); break;
    default: break;
  }
  if (unitsPerInch) {
    s.wExt = {unitsPerInch, unitsPerInch};
    s.vExt = {96, -96};
  }
  return old;
}

int GetMapMode(HDC h) {
  Dc* dc = GetDcPtr(h);
  return dc ? dc->st.mapMode : 0;
}

DWORD SetWindowOrg(HDC h, int x, int y) { return SetPair(h, &DcState::wOrg, x, y, false, nullptr); }
DWORD SetViewportOrg(HDC h, int x, int y) { return SetPair(h, &DcState::vOrg, x, y, false, nullptr); }
DWORD SetWindowExt(HDC h, int x, int y) { return SetPair(h, &DcState::wExt, x, y, true, nullptr); }
DWORD SetViewportExt(HDC h, int x, int y) { return SetPair(h, &DcState::vExt, x, y, true, nullptr); }
DWORD GetWindowOrg(HDC h) { return GetPair(h, &DcState::wOrg); }
DWORD GetWindowExt(HDC h) { return GetPair(h, &DcState::wExt); }
DWORD GetViewportOrg(HDC h) { return GetPair(h, &DcState::vOrg); }
DWORD GetViewportExt(HDC h) { return GetPair(h, &DcState::vExt); }

BOOL SetWindowOrgEx(HDC h, int x, int y, POINT* old) {
  if (!GetDcPtr(h)) return FALSE;
  SetPair(h, &DcState::wOrg, x, y, false, old);
  return TRUE;
}
BOOL SetViewportOrgEx(HDC h, int x, int y, POINT* old) {
  if (!GetDcPtr(h)) return FALSE;
  SetPair(h, &DcState::vOrg, x, y, false, old);
  return TRUE;
}
// Bad arguments are tested up front because SetPair's 0 cannot be told from an old pair of (0, 0).
// In a fixed mode the call still succeeds: *old gets the current extents, and they stay.
BOOL SetWindowExtEx(HDC h, int x, int y, SIZE* old) {
  POINT o{};
  if (!GetDcPtr(h) || x == 0 || y == 0) return FALSE;
  SetPair(h, &DcState::wExt, x, y, true, &o);
  if (old) *old = SIZE{o.x, o.y};
  return TRUE;
}
BOOL SetViewportExtEx(HDC h, int x, int y, SIZE* old) {
  POINT o{};
  if (!GetDcPtr(h) || x == 0 || y == 0) return FALSE;
  SetPair(h, &DcState::vExt, x, y, true, &o);
  if (old) *old = SIZE{o.x, o.y};
  return TRUE;
}

DWORD OffsetViewportOrg(HDC h, int x, int y) {
  Dc* dc = GetDcPtr(h);
  if (!dc) return 0;
  MetaRecord(h, META_OFFSETVIEWPORTORG, {y, x});
  POINT old = dc->st.vOrg;
  dc->st.vOrg = POINT{old.x + x, old.y + y};
  return MAKELONG(old.x, old.y);
}

DWORD OffsetWindowOrg(HDC h, int x, int y) {
  Dc* dc = GetDcPtr(h);
  if (!dc) return 0;
  MetaRecord(h, META_OFFSETWINDOWORG, {y, x});
  POINT old = dc->st.wOrg;
  dc->st.wOrg = POINT{old.x + x, old.y + y};
  return MAKELONG(old.x, old.y);
}

DWORD ScaleViewportExt(HDC h, int xn, int xd, int yn, int yd) {
  MetaRecord(h, META_SCALEVIEWPORTEXT, {yd, yn, xd, xn});
  return ScaleExt(h, &DcState::vExt, xn, xd, yn, yd);
}
DWORD ScaleWindowExt(HDC h, int xn, int xd, int yn, int yd) {
  MetaRecord(h, META_SCALEWINDOWEXT, {yd, yn, xd, xn});
  return ScaleExt(h, &DcState::wExt, xn, xd, yn, yd);
}

// Converts in place; a null array is accepted only when there is nothing to convert.
BOOL LPtoDP(HDC h, POINT* pts, int n) {
  Dc* dc = GetDcPtr(h);
  if (!dc || (!pts && n > 0)) return FALSE;
  for (int i = 0; i < n; ++i) pts[i] = ToDevice(*dc, pts[i].x, pts[i].y);
  return TRUE;
}

BOOL DPtoLP(HDC h, POINT* pts, int n) {
  Dc* dc = GetDcPtr(h);
  if (!dc || (!pts && n > 0)) return FALSE;
  for (int i = 0; i < n; ++i) pts[i] = ToLogical(*dc, pts[i].x, pts[i].y);
  return TRUE;
}
