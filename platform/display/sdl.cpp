// The SDL2 display: a host window that shows the screen, the host's mouse
// and keyboard turned into raw input for USER's queue, and a resize of the
// host window made into a new screen of that size.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "user/user_internal.h"

namespace user {
namespace {

SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;
int g_w = 0, g_h = 0, g_bpp = 24;
std::vector<DWORD> g_pixels;  // the screen as the window shows it
std::vector<DWORD> g_next;
bool g_shown = false;  // g_pixels is in the texture
Uint32 g_lastPresent = 0;
std::map<uint16_t, SDL_Cursor*> g_cursors;
// The video subsystem as SdlFittingSize leaves it for the window's opening,
// so that the host display is connected to once.
bool g_videoHeld = false;

int VirtualKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return VK_NUMPAD1 + (k - SDLK_KP_1);
  switch (k) {
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_CLEAR: return VK_CLEAR;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_SEMICOLON: return 0xBA;
    case SDLK_EQUALS: return 0xBB;
    case SDLK_COMMA: return 0xBC;
    case SDLK_MINUS: return 0xBD;
    case SDLK_PERIOD: return 0xBE;
    case SDLK_SLASH: return 0xBF;
    case SDLK_BACKQUOTE: return 0xC0;
    case SDLK_LEFTBRACKET: return 0xDB;
    case SDLK_BACKSLASH: return 0xDC;
    case SDLK_RIGHTBRACKET: return 0xDD;
    case SDLK_QUOTE: return 0xDE;
  }
  return 0;
}

bool MakeTexture() {
  if (g_texture) SDL_DestroyTexture(g_texture);
  g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, g_w, g_h);
  g_pixels.assign(static_cast<size_t>(g_w) * g_h, 0);
  g_shown = false;
  return g_texture != nullptr;
}

// CF_TEXT shared with the host's clipboard while the window is up.
void SetHostText(const char* text) { SDL_SetClipboardText(text); }

// One request to the host: SDL answers an empty text when it holds none,
// and asking SDL_HasClipboardText first would fetch the text twice.
BOOL GetHostText(std::string* text) {
  char* t = SDL_GetClipboardText();
  if (!t) return FALSE;
  *text = t;
  SDL_free(t);
  return text->empty() ? FALSE : TRUE;
}

const HostClipboard kHostClipboard{SetHostText, GetHostText};

void Close() {
  SetHostClipboard(nullptr);
  for (auto& c : g_cursors) SDL_FreeCursor(c.second);
  g_cursors.clear();
  if (g_texture) SDL_DestroyTexture(g_texture);
  if (g_renderer) SDL_DestroyRenderer(g_renderer);
  if (g_window) SDL_DestroyWindow(g_window);
  g_texture = nullptr;
  g_renderer = nullptr;
  g_window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Open(int width, int height, int bpp) {
  if (!g_videoHeld && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  g_videoHeld = false;  // the window's own now: Close quits it
  g_w = width;
  g_h = height;
  g_bpp = bpp;
  g_window = SDL_CreateWindow("kwz", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_RESIZABLE);
  if (!g_window) {
    Close();
    return false;
  }
  // The screen is drawn in memory and only copied to the window: the
  // software renderer does that straight into the window's own pixels,
  // without loading and starting a GL driver (which took most of the
  // display's opening). The host's settings of either hint still rule;
  // a host whose windows have no pixels of their own gets the default.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_SOFTWARE);
  if (!g_renderer) g_renderer = SDL_CreateRenderer(g_window, -1, 0);
  if (!g_renderer || !MakeTexture()) {
    Close();
    return false;
  }
  g_lastPresent = 0;
  SetHostClipboard(&kHostClipboard);
  return true;
}

// Shows the screen when its colours differ from what the window shows, or
// always when the host asks for the window to be drawn again.
void Show(bool always) {
  if (!g_texture) return;
  const gdi::Surface& s = gdi::Screen();
  if (s.width != g_w || s.height != g_h) return;
  g_lastPresent = SDL_GetTicks();
  g_next.resize(g_pixels.size());
  GdiReadScreenRGB(g_next.data(), g_w, g_h);
  bool changed = !g_shown || g_next != g_pixels;
  if (!changed && !always) return;
  if (changed) {
    g_pixels.swap(g_next);
    SDL_UpdateTexture(g_texture, nullptr, g_pixels.data(), g_w * 4);
    g_shown = true;
  }
  SDL_RenderClear(g_renderer);
  SDL_RenderCopy(g_renderer, g_texture, nullptr, nullptr);
  SDL_RenderPresent(g_renderer);
}

void Present() { Show(false); }

void Resize(int w, int h) {
  if (w <= 0 || h <= 0 || (w == g_w && h == g_h)) return;
  g_w = w;
  g_h = h;
  GdiCreateScreen(w, h, g_bpp);
  MakeTexture();
  ScreenResized();
}

void Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: {
      // Closing the host window closes the program's top-level windows.
      bool any = false;
      for (HWND h : W(Desktop())->children)
        if (IsWindowVisible(h)) {
          PostMessage(h, WM_CLOSE, 0, 0);
          any = true;
        }
      if (!any) PostQuitMessage(0);
      break;
    }
    case SDL_CLIPBOARDUPDATE: HostClipboardChanged(); break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Resize(e.window.data1, e.window.data2);
      else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Show(true);
      break;
    case SDL_MOUSEMOTION: {
      RawEvent r{RawEvent::MOVE};
      r.x = e.motion.x;
      r.y = e.motion.y;
      PushRaw(r);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      RawEvent m{RawEvent::MOVE};
      m.x = e.button.x;
      m.y = e.button.y;
      PushRaw(m);
      RawEvent r{RawEvent::BUTTON};
      r.vk = e.button.button == SDL_BUTTON_LEFT ? VK_LBUTTON : e.button.button == SDL_BUTTON_RIGHT ? VK_RBUTTON : VK_MBUTTON;
      r.down = e.type == SDL_MOUSEBUTTONDOWN;
      PushRaw(r);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int vk = VirtualKey(e.key.keysym.sym);
      if (!vk) break;
      RawEvent r{RawEvent::KEY};
      r.vk = vk;
      r.down = e.type == SDL_KEYDOWN;
      PushRaw(r);
      break;
    }
  }
}

void Poll() {
  if (!g_window) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
  // Long modal loops (drags) still show what they draw.
  if (SDL_GetTicks() - g_lastPresent > 30) Present();
}

// Sleeps until the host has an event or the next timer is due; without a
// timer, until an event.
bool Wait(long timeoutMs) {
  if (!g_window) return false;
  int ms = timeoutMs < 0 ? -1 : static_cast<int>(std::min<long>(timeoutMs, INT32_MAX));
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, ms)) Handle(e);
  return true;
}

void CursorChanged() {
  if (!g_window) return;
  SDL_ShowCursor(CursorShowCount() >= 0 ? SDL_ENABLE : SDL_DISABLE);
  HCURSOR h = CurrentCursor();
  const CursorImage* img = CursorImageOf(h);
  if (!img) return;
  auto it = g_cursors.find(h.value);
  if (it == g_cursors.end()) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, img->width, img->height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < img->height; ++y)
      for (int x = 0; x < img->width; ++x) {
        size_t i = static_cast<size_t>(y) * img->width + x;
        uint8_t v = img->px[i];
        Uint32 c = v == 2 ? 0x00000000u : v == 1 ? (img->isIcon ? 0xFF000000u | img->rgb[i] : 0xFFFFFFFFu) : 0xFF000000u;
        px[y * (s->pitch / 4) + x] = c;
      }
    SDL_Cursor* c = SDL_CreateColorCursor(s, img->hotX, img->hotY);
    SDL_FreeSurface(s);
    if (!c) return;
    it = g_cursors.emplace(h.value, c).first;
  }
  SDL_SetCursor(it->second);
}

// MessageBeep: a short tone through the host's audio, opened on the first
// beep; without audio the beep stays silent.
constexpr int kBeepRate = 22050;
constexpr int kBeepHertz = 880;
constexpr int kBeepMilliseconds = 120;
constexpr int16_t kBeepAmplitude = 6000;
SDL_AudioDeviceID g_audio = 0;
bool g_audioTried = false;

void Beep() {
  if (!g_audioTried) {
    g_audioTried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec want{};
      want.freq = kBeepRate;
      want.format = AUDIO_S16SYS;
      want.channels = 1;
      want.samples = 1024;
      g_audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    }
  }
  if (!g_audio) return;
  std::vector<int16_t> tone(static_cast<size_t>(kBeepRate * kBeepMilliseconds / 1000));
  const int period = kBeepRate / kBeepHertz;
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] = static_cast<int>(i % static_cast<size_t>(period)) < period / 2 ? kBeepAmplitude : int16_t(-kBeepAmplitude);
  SDL_ClearQueuedAudio(g_audio);
  SDL_QueueAudio(g_audio, tone.data(), static_cast<Uint32>(tone.size() * sizeof(int16_t)));
  SDL_PauseAudioDevice(g_audio, 0);
}

const DisplayOps kSdl{"sdl", Open, Close, Poll, Wait, Present, CursorChanged, Beep};

}  // namespace

const DisplayOps* SdlDisplay() { return &kSdl; }

// Leaves the video subsystem up for the window that opens next.
bool SdlFittingSize(int* width, int* height) {
  if (!g_videoHeld && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  g_videoHeld = true;
  SDL_Rect usable{};
  bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
  if (known) {
    // Room for the host's window frame and title bar.
    constexpr int kHostFrame = 16, kHostTitle = 48;
    *width = std::min(*width, usable.w - kHostFrame);
    *height = std::min(*height, usable.h - kHostTitle);
  }
  return true;
}

}  // namespace user
