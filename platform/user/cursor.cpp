// Cursors and icons: the system set, images read from a module's cursor
// and icon resources (the Windows 3.x formats: a group directory naming
// images, each image a DIB of twice the height holding the XOR colours and
// the AND mask), the current cursor and its show count, the cursor
// position, DrawIcon and LoadBitmap.
#include "user/user_internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

namespace user {
namespace {

// Keeps cursors and icons as decoded pixel arrays in g_images, under 16-bit handles that both
// kinds share. LoadCursor and LoadIcon go through LoadShared, which first looks in g_loaded, then
// draws a system picture or parses a resource and registers the result with Add. CreateCursor and
// CreateIcon register private images, which DestroyCursor can erase. In px, 0 is black, 1 is white
// or the icon's own colour, 2 leaves the screen alone and 3 inverts it; DrawIconImage turns these
// codes into drawing calls.
struct Entry {
  CursorImage img;
  bool shared = true;  // loaded from resources or the system set: never destroyed
};
std::map<uint16_t, Entry> g_images;
uint16_t g_next = 0x4000;
// Module 0 in the key stands for the system set. An entry here and its image in g_images are
// erased together by ForgetModuleImages.
std::map<std::pair<uint16_t, std::string>, uint16_t> g_loaded;  // (module, kind + name) -> handle
HCURSOR g_cursor;
int g_showCount = 0;
RECT g_clip{};
bool g_clipSet = false;

// Takes the next unused handle from g_next upward. After 0xFFFF the counter wraps to 0, which is
// skipped because 0 means no handle.
uint16_t Add(CursorImage img, bool shared) {
  while (g_images.count(g_next) || g_next == 0) g_next = static_cast<uint16_t>(g_next + 1);
  uint16_t h = g_next++;
  g_images[h] = Entry{std::move(img), shared};
  return h;
}

// Both readers assemble little-endian values byte by byte, so the data may lie at an odd address.
uint16_t Rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The top byte is widened before the shift, as shifting it as an int could run into the sign bit.
uint32_t Rd32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// An image DIB: header, colour table, XOR rows then AND rows, bottom-up.
bool ParseImage(const uint8_t* p, size_t n, bool cursor, CursorImage* out) {
  size_t off = 0;
  if (cursor) {
    // A cursor image starts with two 16-bit hot spot words ahead of the DIB header; an icon image
    // starts with the header itself.
    if (n < 4) return false;
    out->hotX = Rd16(p);
    out->hotY = Rd16(p + 2);
    off = 4;
  }
  if (n < off + 40) return false;
  const uint8_t* h = p + off;
  uint32_t hsize = Rd32(h);
  int32_t w = static_cast<int32_t>(Rd32(h + 4)), h2 = static_cast<int32_t>(Rd32(h + 8));
  int bpp = Rd16(h + 14);
  uint32_t used = Rd32(h + 32);
  // These limits keep the size arithmetic below small: at most 256 pixels wide and, after halving,
  // 256 high.
  if (hsize < 40 || w <= 0 || w > 256 || h2 <= 0 || h2 > 512 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24))
    return false;
  int ht = h2 / 2;
  // A colour count of 0 means the full table for the depth, so 4 bits per pixel gives 16 entries;
  // 24-bit images have no table here.
  size_t colors = bpp <= 8 ? (used ? used : (1u << bpp)) : 0;
  if (colors > 256) return false;
  size_t tableAt = off + hsize;
  size_t xorAt = tableAt + colors * 4;
  // Rows are padded to 32 bits. For a 32 by 32 icon with 4 bits per pixel and a 40-byte header,
  // the table starts at 40 and the colours at 104; 32 rows of 16 bytes put the mask at 616, and
  // its 32 rows of 4 bytes end at 744.
  size_t xorStride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
  size_t andStride = ((static_cast<size_t>(w) + 31) / 32) * 4;
  size_t andAt = xorAt + xorStride * ht;
  if (andAt + andStride * ht > n || tableAt > n) return false;
  out->width = w;
  out->height = ht;
  out->isIcon = !cursor;
  out->px.assign(static_cast<size_t>(w) * ht, 2);
  out->rgb.assign(static_cast<size_t>(w) * ht, 0);
  for (int y = 0; y < ht; ++y) {
    // The file stores the bottom row first while px runs from the top, so row 0 of the output
    // reads stored row ht - 1.
    const uint8_t* xr = p + xorAt + xorStride * (ht - 1 - y);
    const uint8_t* ar = p + andAt + andStride * (ht - 1 - y);
    for (int x = 0; x < w; ++x) {
      bool andBit = (ar[x / 8] >> (7 - x % 8)) & 1;
      uint32_t rgb;
      if (bpp == 24) {
        // DIB colours are stored blue, green, red and are packed here as 0xRRGGBB.
        rgb = (xr[x * 3 + 2] << 16) | (xr[x * 3 + 1] << 8) | xr[x * 3];
      } else {
        // The leftmost pixel sits in the highest bits. At 4 bits per pixel, x = 3 reads the low
        // half of byte 1.
        int idx = bpp == 1 ? (xr[x / 8] >> (7 - x % 8)) & 1 : bpp == 4 ? (xr[x / 2] >> (x % 2 ? 0 : 4)) & 15 : xr[x];
        // A pixel may name an entry beyond a shortened table; entry 0 then keeps the read inside
        // the table.
        if (static_cast<size_t>(idx) >= colors) idx = 0;
        const uint8_t* q = p + tableAt + idx * 4;
        rgb = (q[2] << 16) | (q[1] << 8) | q[0];
      }
      size_t i = static_cast<size_t>(y) * w + x;
      out->rgb[i] = rgb;
      // A clear mask bit makes the pixel opaque: an icon keeps its colour, while a cursor is
      // reduced to black or, for anything other than black, white. With the mask bit set, black
      // leaves the screen alone and another colour inverts it.
      if (!andBit) out->px[i] = cursor ? (rgb ? 1 : 0) : 1;
      else out->px[i] = rgb ? 3 : 2;
    }
  }
  return true;
}

// The image a group directory picks: the first of the standard size, else
// the first one.
int PickFromGroup(const uint8_t* p, size_t n, bool cursor) {
  if (n < 6) return -1;
  int count = Rd16(p + 4);
  int best = -1;
  for (int i = 0; i < count; ++i) {
    // The directory has a 6-byte header, with the count at offset 4, followed by 14-byte entries
    // that end in the image id.
    size_t e = 6 + static_cast<size_t>(i) * 14;
    // The count may promise more than the data holds, so the scan stops at the last whole entry.
    if (e + 14 > n) break;
    // Cursor entries hold a 16-bit width, icon entries a single byte.
    int w = cursor ? Rd16(p + e) : p[e];
    int id = Rd16(p + e + 12);
    if (best < 0) best = id;
    // Widths 16, 32, 48 give the second image; widths 16, 48 give the first. An empty directory
    // gives -1.
    if (w == 32) return id;
  }
  return best;
}

// Tries a group directory first and falls back to a single image of that name only when no group
// exists. A group that is present but cannot be read makes the load fail.
bool LoadImageResource(HINSTANCE inst, LPCSTR name, bool cursor, CursorImage* out) {
  // Copies the resource into the vector, so it can be unlocked and freed before the parsing
  // starts.
  auto bytes = [&](HRSRC r, std::vector<uint8_t>* v) {
    HGLOBAL g = LoadResource(inst, r);
    if (!g) return false;
    const uint8_t* p = static_cast<const uint8_t*>(LockResource(g));
    DWORD n = SizeofResource(inst, r);
    if (p) v->assign(p, p + n);
    GlobalUnlock(g);
    FreeResource(g);
    return p != nullptr;
  };
  std::vector<uint8_t> data;
  if (HRSRC g = FindResource(inst, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON)) {
    if (!bytes(g, &data)) return false;
    int id = PickFromGroup(data.data(), data.size(), cursor);
    if (id < 0) return false;
    HRSRC r = FindResource(inst, MAKEINTRESOURCE(id), cursor ? RT_CURSOR : RT_ICON);
    // The buffer is reused for the image; the directory in it is no longer needed once the id has
    // been taken out.
    if (!r || !bytes(r, &data)) return false;
    return ParseImage(data.data(), data.size(), cursor, out);
  }
  if (HRSRC r = FindResource(inst, name, cursor ? RT_CURSOR : RT_ICON)) {
    if (!bytes(r, &data)) return false;
    return ParseImage(data.data(), data.size(), cursor, out);
  }
  return false;
}

std::string Key(bool cursor, LPCSTR name) {
  std::string k = cursor ? "C" : "I";
  if (IS_INTRESOURCE(name)) return k + "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  for (const char* c = name; *c; ++c) k.push_back(static_cast<char>(toupper(static_cast<unsigned char>(*c))));
  return k;
}

// ---- The system set, drawn from simple shapes ------------------------------------------------

CursorImage Blank(int hotX, int hotY, bool icon) {
  CursorImage c;
  c.width = c.height = 32;
  c.hotX = hotX;
  c.hotY = hotY;
  c.isIcon = icon;
  c.px.assign(32 * 32, 2);
  c.rgb.assign(32 * 32, 0);
  return c;
}
void Put(CursorImage& c, int x, int y, uint8_t v, uint32_t rgb = 0) {
  // Points outside the image are dropped, so the shapes below may run over the edge.
  if (x < 0 || y < 0 || x >= c.width || y >= c.height) return;
  c.px[static_cast<size_t>(y) * c.width + x] = v;
  c.rgb[static_cast<size_t>(y) * c.width + x] = rgb;
}
void Line(CursorImage& c, int x0, int y0, int x1, int y1, uint8_t v) {
  // Steps along the longer axis, which leaves no gaps. From (16,2) to (10,10) there are 8 steps,
  // and step 4 lands on (13,6). A single point has n = 0, hence the guard against dividing by it.
  int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i <= n; ++i) Put(c, x0 + (n ? (x1 - x0) * i / n : 0), y0 + (n ? (y1 - y0) * i / n : 0), v);
}
// A line drawn white with a black outline.
void Stroke(CursorImage& c, int x0, int y0, int x1, int y1) {
  // Nine black copies, shifted by up to one pixel each way, form the outline. The white line must
  // come last or they would cover it. A later stroke likewise lays its outline over the strokes it
  // crosses.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) Line(c, x0 + dx, y0 + dy, x1 + dx, y1 + dy, 0);
  Line(c, x0, y0, x1, y1, 1);
}

CursorImage SystemCursor(int id) {
  switch (id) {
    case 32513: {  // I-beam
      CursorImage c = Blank(16, 16, false);
      Line(c, 16, 8, 16, 24, 3);
      Line(c, 13, 8, 19, 8, 3);
      Line(c, 13, 24, 19, 24, 3);
      return c;
    }
    case 32514: {  // hourglass
      CursorImage c = Blank(16, 16, false);
      for (int y = 4; y < 28; ++y) {
        // The half width shrinks from 10 at y = 4 to 0 at y = 16 and grows again to 9 at y = 27;
        // one black pixel is added on either side.
        int half = y < 16 ? (16 - y) * 10 / 12 : (y - 16) * 10 / 12;
        for (int x = 16 - half - 1; x <= 16 + half + 1; ++x) Put(c, x, y, (x == 16 - half - 1 || x == 16 + half + 1) ? 0 : 1);
      }
      Line(c, 5, 3, 27, 3, 0);
      Line(c, 5, 28, 27, 28, 0);
      return c;
    }
    case 32515: {  // cross
      CursorImage c = Blank(16, 16, false);
      Stroke(c, 16, 4, 16, 28);
      Stroke(c, 4, 16, 28, 16);
      return c;
    }
    case 32516: {  // up arrow
      CursorImage c = Blank(16, 2, false);
      Stroke(c, 16, 2, 16, 28);
      Stroke(c, 16, 2, 10, 10);
      Stroke(c, 16, 2, 22, 10);
      return c;
    }
    case 32640:  // size (four ways)
    case 32641: {
      CursorImage c = Blank(16, 16, false);
      Stroke(c, 16, 3, 16, 29);
      Stroke(c, 3, 16, 29, 16);
      return c;
    }
    case 32642: {
      CursorImage c = Blank(16, 16, false);
      Stroke(c, 7, 7, 25, 25);
      return c;
    }
    case 32643: {
      CursorImage c = Blank(16, 16, false);
      Stroke(c, 25, 7, 7, 25);
      return c;
    }
    case 32644: {
      CursorImage c = Blank(16, 16, false);
      Stroke(c, 4, 16, 28, 16);
      Stroke(c, 4, 16, 9, 11);
      Stroke(c, 4, 16, 9, 21);
      Stroke(c, 28, 16, 23, 11);
      Stroke(c, 28, 16, 23, 21);
      return c;
    }
    case 32645: {
      CursorImage c = Blank(16, 16, false);
      Stroke(c, 16, 4, 16, 28);
      Stroke(c, 16, 4, 11, 9);
      Stroke(c, 16, 4, 21, 9);
      Stroke(c, 16, 28, 11, 23);
      Stroke(c, 16, 28, 21, 23);
      return c;
    }
    default: {  // the arrow
      CursorImage c = Blank(0, 0, false);
      for (int y = 0; y < 17; ++y)
        for (int x = 0; x <= y && x < 11; ++x) Put(c, x, y, (x == 0 || x == y || y == 16) ? 0 : 1);
      // The tail is two black lines that move right by one pixel every two rows, from x = 5 and 8
      // at y = 16 to x = 7 and 10 at y = 21.
      for (int y = 16; y < 22; ++y) {
        Put(c, 5 + (y - 16) / 2, y, 0);
        Put(c, 8 + (y - 16) / 2, y, 0);
      }
      return c;
    }
  }
}

CursorImage SystemIcon(int id) {
  CursorImage c = Blank(0, 0, true);
  // Colours are 0xRRGGBB: red for 32513, yellow for 32515, blue for 32514 and 32516, white
  // otherwise.
  uint32_t fill = id == 32513 ? 0xFF0000u : id == 32515 ? 0xFFFF00u : id == 32514 || id == 32516 ? 0x0000FFu : 0xFFFFFFu;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      bool inside;
      // The triangle widens by one pixel per side every two rows, from 1 either side of x = 16 at
      // y = 2 to 14 at y = 29.
      if (id == 32512) inside = x >= 2 && x < 30 && y >= 4 && y < 28;  // a window
      else if (id == 32515) inside = y >= 2 && y < 30 && std::abs(x - 16) <= (y - 2) / 2 + 1;  // a triangle
      else inside = (x - 16) * (x - 16) + (y - 16) * (y - 16) <= 14 * 14;  // a disk
      if (!inside) continue;
      Put(c, x, y, 1, fill);
    }
  // The mark inside: a bar and dot of the sign.
  uint32_t mark = id == 32515 ? 0x000000u : id == 32512 ? 0x000080u : 0xFFFFFFu;
  // The window picture gets a title bar in place of the sign.
  if (id == 32512) {
    for (int x = 2; x < 30; ++x)
      for (int y = 4; y < 8; ++y) Put(c, x, y, 1, mark);
  } else {
    for (int y = 9; y < 20; ++y)
      for (int x = 15; x < 18; ++x) Put(c, x, y, 1, mark);
    for (int y = 22; y < 25; ++y)
      for (int x = 15; x < 18; ++x) Put(c, x, y, 1, mark);
  }
  return c;
}

// Draws a system picture on first request and returns the same handle from then on.
uint16_t LoadSystem(bool cursor, int id) {
  auto key = std::make_pair(uint16_t(0), Key(cursor, MAKEINTRESOURCE(id)));
  auto it = g_loaded.find(key);
  if (it != g_loaded.end()) return it->second;
  uint16_t h = Add(cursor ? SystemCursor(id) : SystemIcon(id), true);
  g_loaded[key] = h;
  return h;
}

bool IsSystemCursorId(int id) { return (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32645); }

uint16_t LoadShared(HINSTANCE inst, LPCSTR name, bool cursor) {
  if (!name) return 0;
  if (!inst) {
    // Without a module only numeric ids of the system set are accepted; a string name or an
    // unknown id gives 0.
    if (!IS_INTRESOURCE(name)) return 0;
    int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    if (cursor && !IsSystemCursorId(id)) return 0;
    if (!cursor && (id < 32512 || id > 32516)) return 0;
    return LoadSystem(cursor, id);
  }
  auto key = std::make_pair(inst.value, Key(cursor, name));
  auto it = g_loaded.find(key);
  if (it != g_loaded.end() && g_images.count(it->second)) return it->second;
  CursorImage img;
  // A failed load is not remembered, so a later call searches the resources again.
  if (!LoadImageResource(inst, name, cursor, &img)) return 0;
  uint16_t h = Add(std::move(img), true);
  g_loaded[key] = h;
  return h;
}

}  // namespace

// The pointer leads into g_images. Adding images leaves it valid, since a map does not move its
// elements, but erasing this one ends it.
const CursorImage* CursorImageOf(HCURSOR cursor) {
  auto it = g_images.find(cursor.value);
  return it == g_images.end() ? nullptr : &it->second.img;
}

// Drops the cached images of one module. If they stayed, a later module with the same handle value
// would be given the old pictures.
void ForgetModuleImages(HINSTANCE module) {
  for (auto it = g_loaded.begin(); it != g_loaded.end();) {
    if (it->first.first != module.value) {
      ++it;
      continue;
    }
    // Cleared before the erase so that g_cursor does not name an image that is gone.
    if (g_cursor.value == it->second) g_cursor = HCURSOR();
    g_images.erase(it->second);
    it = g_loaded.erase(it);
  }
}

const CursorImage* IconImageOf(HICON icon) { return CursorImageOf(HCURSOR(icon.value)); }
HCURSOR CurrentCursor() { return g_cursor; }
int CursorShowCount() { return g_showCount; }

void DrawIconImage(HDC dc, int x, int y, const CursorImage& img) {
  for (int j = 0; j < img.height; ++j)
    for (int i = 0; i < img.width; ++i) {
      size_t k = static_cast<size_t>(j) * img.width + i;
      switch (img.px[k]) {
        case 0: SetPixel(dc, x + i, y + j, RGB(0, 0, 0)); break;
        case 1: {
          // Cursors are black and white, so their code 1 is drawn white whatever rgb holds.
          uint32_t c = img.isIcon ? img.rgb[k] : 0xFFFFFFu;
          SetPixel(dc, x + i, y + j, RGB((c >> 16) & 255, (c >> 8) & 255, c & 255));
          break;
        }
        // Inverts the one pixel at this place; drawing the same image there again restores it.
        case 3: PatBlt(dc, x + i, y + j, 1, 1, DSTINVERT); break;
        default: break;
      }
    }
}

}  // namespace user

using namespace user;

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) { return HCURSOR(LoadShared(instance, name, true)); }
HICON LoadIcon(HINSTANCE instance, LPCSTR name) { return HICON(LoadShared(instance, name, false)); }

HCURSOR CreateCursor(HINSTANCE, int xHot, int yHot, int width, int height, const void* andBits, const void* xorBits) {
  if (width <= 0 || height <= 0 || width > 256 || height > 256 || !andBits || !xorBits) return HCURSOR();
  CursorImage c;
  c.width = width;
  c.height = height;
  c.hotX = xHot;
  c.hotY = yHot;
  c.px.assign(static_cast<size_t>(width) * height, 2);
  c.rgb.assign(c.px.size(), 0);
  // Device-dependent monochrome rows, each padded to a 16-bit boundary.
  size_t stride = ((static_cast<size_t>(width) + 15) / 16) * 2;
  // The rows run from the top down, unlike those of a resource image. A width of 20 takes 4 bytes
  // per row.
  const uint8_t* a = static_cast<const uint8_t*>(andBits);
  const uint8_t* x = static_cast<const uint8_t*>(xorBits);
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      bool ab = (a[j * stride + i / 8] >> (7 - i % 8)) & 1, xb = (x[j * stride + i / 8] >> (7 - i % 8)) & 1;
      c.px[static_cast<size_t>(j) * width + i] = ab ? (xb ? 3 : 2) : (xb ? 1 : 0);
    }
  // Registered as not shared, which lets DestroyCursor really erase it.
  return HCURSOR(Add(std::move(c), false));
}

HICON CreateIcon(HINSTANCE inst, int width, int height, BYTE planes, BYTE bitsPixel, const void* andBits,
                 const void* xorBits) {
  if (planes != 1 || bitsPixel != 1) return HICON();
  HCURSOR c = CreateCursor(inst, 0, 0, width, height, andBits, xorBits);
  if (!c) return HICON();
  // Marks the image as an icon, so DrawIcon ignores the hot spot and the drawing reads rgb.
  // CreateCursor left rgb black throughout, so the opaque white pixels need their colour filled in
  // below.
  g_images[c.value].img.isIcon = true;
  for (size_t i = 0; i < g_images[c.value].img.px.size(); ++i)
    g_images[c.value].img.rgb[i] = g_images[c.value].img.px[i] == 1 ? 0xFFFFFFu : 0;
  return HICON(c.value);
}

BOOL DestroyCursor(HCURSOR cursor) {
  auto it = g_images.find(cursor.value);
  if (it == g_images.end()) return FALSE;
  // Other callers may hold the same shared handle, so the call succeeds but the image stays.
  if (it->second.shared) return TRUE;
  if (g_cursor == cursor) g_cursor = HCURSOR();
  g_images.erase(it);
  return TRUE;
}

// Icons and cursors share one handle table, so the same routine serves both.
BOOL DestroyIcon(HICON icon) { return DestroyCursor(HCURSOR(icon.value)); }

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = g_cursor;
  // An unknown handle changes nothing, while a null cursor is accepted and clears the current one.
  if (cursor && !g_images.count(cursor.value)) return old;
  if (cursor != g_cursor) {
    g_cursor = cursor;
    DisplayCursorChanged();
  }
  return old;
}

HCURSOR GetCursor() { return g_cursor; }

// Calls are counted, so two hides need two shows to get back to the same count. The new count is
// returned.
int ShowCursor(BOOL show) {
  g_showCount += show ? 1 : -1;
  DisplayCursorChanged();
  return g_showCount;
}

void SetCursorPos(int x, int y) {
  if (g_clipSet) {
    // The right and bottom edges are exclusive: with a clip from 0 to 640, x = 700 becomes 639.
    x = std::clamp(x, g_clip.left, g_clip.right - 1);
    y = std::clamp(y, g_clip.top, g_clip.bottom - 1);
  }
  // The position is not stored here but queued as a raw move event.
  RawEvent e{RawEvent::MOVE};
  e.x = x;
  e.y = y;
  PushRaw(e);
}

void GetCursorPos(POINT* pt) {
  if (pt) *pt = CursorPos();
}

void ClipCursor(const RECT* rect) {
  // A null rectangle lifts the limit. A given one is copied, so the caller need not keep it.
  g_clipSet = rect != nullptr;
  if (rect) g_clip = *rect;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  const CursorImage* img = IconImageOf(icon);
  if (!img) return FALSE;
  // A cursor is placed by its hot spot: with hot spot (16,16), drawing at (100,100) starts at
  // (84,84). An icon starts at the given point.
  DrawIconImage(dc, x - (img->isIcon ? 0 : img->hotX), y - (img->isIcon ? 0 : img->hotY), *img);
  return TRUE;
}

namespace {

// The caller's own copy of a system picture: it may delete it, while the
// window manager keeps drawing with its cached original.
HBITMAP CopyOfSystemBitmap(int id) {
  HBITMAP original = SystemBitmap(id);
  BITMAP info{};
  if (!original || !GetObject(original, sizeof info, &info)) return HBITMAP();
  HDC screen = GetDC(HWND());
  HBITMAP copy = CreateCompatibleBitmap(screen, info.bmWidth, info.bmHeight);
  HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
  if (copy && from && to) {
    HGDIOBJ oldFrom = SelectObject(from, original), oldTo = SelectObject(to, copy);
    BitBlt(to, 0, 0, info.bmWidth, info.bmHeight, from, 0, 0, SRCCOPY);
    // Puts the previous bitmaps back before the contexts are deleted, so the copy is returned
    // without being selected anywhere.
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
  }
  if (from) DeleteDC(from);
  if (to) DeleteDC(to);
  ReleaseDC(HWND(), screen);
  return copy;
}

}  // namespace

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) {
  if (!instance && IS_INTRESOURCE(name)) return CopyOfSystemBitmap(static_cast<int>(reinterpret_cast<uintptr_t>(name)));
  if (!instance || !name) return HBITMAP();
  HRSRC r = FindResource(instance, name, RT_BITMAP);
  if (!r) return HBITMAP();
  HGLOBAL g = LoadResource(instance, r);
  const uint8_t* p = g ? static_cast<const uint8_t*>(LockResource(g)) : nullptr;
  DWORD n = SizeofResource(instance, r);
  HBITMAP bm;
  if (p && n >= 40) {
    // A packed DIB: header, colour table, bits; the GDI checks the sizes.
    std::vector<uint8_t> dib(p, p + n);
    BITMAPINFOHEADER bih;
    // Copied out rather than read through a cast pointer, as a byte buffer promises no alignment
    // for the structure.
    std::memcpy(&bih, dib.data(), sizeof bih);
    if (bih.biSize >= 40 && bih.biBitCount > 0 && bih.biBitCount <= 24) {
      size_t colors = bih.biBitCount <= 8 ? (bih.biClrUsed ? bih.biClrUsed : (1u << bih.biBitCount)) : 0;
      size_t bitsAt = bih.biSize + colors * 4;
      size_t stride = ((static_cast<size_t>(bih.biWidth > 0 ? bih.biWidth : 0) * bih.biBitCount + 31) / 32) * 4;
      // A negative height marks rows stored from the top down; only its magnitude matters for the
      // size.
      size_t rows = static_cast<size_t>(bih.biHeight < 0 ? -static_cast<long>(bih.biHeight) : bih.biHeight);
      // The table and bits must fit in the resource, since the GDI call below gets bare pointers.
      // A 32 by 32 bitmap with 4 bits per pixel and a 40-byte header needs 104 + 16 * 32 = 616
      // bytes.
      if (colors <= 256 && bitsAt + stride * rows <= dib.size() && bih.biWidth > 0) {
        HDC screen = GetDC(HWND());
        bm = CreateDIBitmap(screen, &bih, CBM_INIT, dib.data() + bitsAt, reinterpret_cast<const BITMAPINFO*>(dib.data()),
                            DIB_RGB_COLORS);
        ReleaseDC(HWND(), screen);
      }
    }
  }
  // Reached by the rejected formats too, so the resource is released in either case and bm is then
  // still null.
  if (g) {
    GlobalUnlock(g);
    FreeResource(g);
  }
  return bm;
}
