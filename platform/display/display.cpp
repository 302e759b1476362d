// The display: which backend shows the screen and feeds the host's input
// into USER's queue. KWZ_DISPLAY selects ("headless:WxHxD", "sdl" or "sdl:WxH[xD]");
// without it sdl is taken when a host display is present.
#include <win16/user.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fonts/catalog.h"
#include "user/user_internal.h"

namespace user {
namespace {

const DisplayOps* g_ops = nullptr;
void (*g_idleHook)() = nullptr;
bool g_opening = false;

struct Setting {
  bool sdl = false;
  bool sized = false;  // the setting named the size
  int width = 1024, height = 768, bpp = 24;
};

Setting Parse(const char* s) {
  Setting st;
  if (!s || !*s) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    st.sdl = (x11 && *x11) || (wl && *wl);
    return st;
  }
  st.sdl = std::strncmp(s, "sdl", 3) == 0;
  const char* dims = std::strchr(s, ':');
  // "WxH" or "WxHxD"; the depth stays 24 when not given.
  int w = 0, h = 0, d = st.bpp;
  if (dims && std::sscanf(dims + 1, "%dx%dx%d", &w, &h, &d) >= 2 && w > 0 && h > 0) {
    st.width = w;
    st.height = h;
    st.bpp = d;
    st.sized = true;
  }
  return st;
}

bool Open(const char* setting, bool keepScreen) {
  if (g_ops) g_ops->close();
  g_ops = nullptr;
  const char* s = setting ? setting : std::getenv("KWZ_DISPLAY");
  Setting st = Parse(s);
  // Opening a host display takes a while: the fonts are read meanwhile.
  if (st.sdl) fonts::StartFontScan();
  if (keepScreen) {
    // Opened on first use: the screen the GDI already has stays.
    const gdi::Surface& scr = gdi::Screen();
    st.width = scr.width;
    st.height = scr.height;
    st.bpp = scr.bpp;
  } else if (st.sdl && !st.sized && !SdlFittingSize(&st.width, &st.height)) {
    st.sdl = false;  // no host display to show the screen on
  }
  if (!keepScreen && !GdiCreateScreen(st.width, st.height, st.bpp)) {
    return false;
  }
  const DisplayOps* ops = st.sdl ? SdlDisplay() : HeadlessDisplay();
  if (ops && !ops->open(st.width, st.height, st.bpp)) ops = nullptr;
  bool ok = ops != nullptr;
  // Without a working host display the screen still lives in memory.
  if (!ops) {
    ops = HeadlessDisplay();
    ops->open(st.width, st.height, st.bpp);
  }
  g_ops = ops;
  if (!keepScreen) ScreenResized();
  return ok;
}

}  // namespace

void EnsureDisplay() {
  if (g_ops || g_opening) return;
  g_opening = true;
  Open(nullptr, true);
  g_opening = false;
}

void DisplayPoll() {
  if (g_ops) g_ops->poll();
}

bool DisplayWait(long timeoutMs) {
  EnsureDisplay();
  return g_ops->wait(timeoutMs);
}

void DisplayPresent() {
  if (g_ops) g_ops->present();
}

void DisplayCursorChanged() {
  if (g_ops && g_ops->cursorChanged) g_ops->cursorChanged();
}

void DisplayBeep() {
  if (g_ops && g_ops->beep) g_ops->beep();
}

void (*IdleHook())() { return g_idleHook; }

}  // namespace user

using namespace user;

BOOL DisplayOpen(LPCSTR setting) {
  g_opening = true;
  Desktop();
  bool ok = Open(setting, false);
  g_opening = false;
  return ok;
}

void DisplayClose() {
  if (g_ops) g_ops->close();
  g_ops = nullptr;
}

LPCSTR DisplayName() { return g_ops ? g_ops->name : nullptr; }

void UserTestSetIdleHook(void (*hook)()) { g_idleHook = hook; }

BOOL UserTestScreenshot(const char* path) {
  HDC dc = GdiCreateScreenDC();
  if (!dc) return FALSE;
  BOOL ok = GdiWriteBmp(dc, path);
  DeleteDC(dc);
  return ok;
}
