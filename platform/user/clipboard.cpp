// The clipboard: formats in the order they were set, delayed rendering by
// the owner and the chain of clipboard viewers. Only the window that
// opened the clipboard may change it; a change is announced to the first
// viewer with WM_DRAWCLIPBOARD when the clipboard closes, and each viewer
// passes it on to the next one it was given by SetClipboardViewer.
#include "user/user_internal.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>

namespace user {
namespace {

struct Entry {
  UINT format;
  HANDLE data;  // null: promised, rendered on demand
};

struct Board {
  std::vector<Entry> entries;
  bool open = false;
  HWND openedBy;
  HWND owner;
  HWND viewer;
  bool changed = false;
  bool rendering = false;
};
Board g_board;
std::map<UINT, std::string> g_names;  // registered formats
UINT g_nextFormat = 0xC000;

Entry* Find(UINT format) {
  for (Entry& e : g_board.entries)
    if (e.format == format) return &e;
  return nullptr;
}

void FreeData(UINT format, HANDLE data) {
  if (!data) return;
  switch (format) {
    case CF_BITMAP:
    case CF_DSPBITMAP:
    case CF_PALETTE: DeleteObject(HGDIOBJ(data.value)); return;
    case CF_METAFILEPICT:
    case CF_DSPMETAFILEPICT: {
      HGLOBAL g(data.value);
      if (auto* mfp = static_cast<METAFILEPICT*>(GlobalLock(g))) {
        if (GlobalSize(g) >= sizeof(METAFILEPICT)) DeleteMetaFile(mfp->hMF);
        GlobalUnlock(g);
      }
      GlobalFree(g);
      return;
    }
  }
  if (format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST) {
    DeleteObject(HGDIOBJ(data.value));
    return;
  }
  // Private formats belong to the owner, who frees them at WM_DESTROYCLIPBOARD.
  if (format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST) return;
  GlobalFree(HGLOBAL(data.value));
}

void FreeAll() {
  std::vector<Entry> old;
  old.swap(g_board.entries);
  for (const Entry& e : old) FreeData(e.format, e.data);
}

void Render(Entry* e) {
  if (e->data || !g_board.owner || !IsWindow(g_board.owner) || g_board.rendering) return;
  UINT format = e->format;
  g_board.rendering = true;
  // The owner answers with SetClipboardData, which the open check lets
  // through while it renders.
  Send(g_board.owner, WM_RENDERFORMAT, format, 0);
  g_board.rendering = false;
}

// The entry with its data: a promise is rendered first. Null when the
// owner did not keep it.
Entry* Rendered(Entry* e) {
  if (e->data) return e;
  UINT format = e->format;
  Render(e);
  e = Find(format);
  return e && e->data ? e : nullptr;
}

// Frees every entry, telling the owner first (WM_DESTROYCLIPBOARD).
void DropContents() {
  if (g_board.owner && IsWindow(g_board.owner)) Send(g_board.owner, WM_DESTROYCLIPBOARD, 0, 0);
  FreeAll();
}

// Text copied on the host since we last looked replaces what the clipboard
// holds, as that program's copy would have emptied it here; the viewers
// hear of the change as of any other.
void TakeHostText() {
  std::string text;
  if (g_board.open || g_board.rendering || !HostClipboardTake(&text)) return;
  DropContents();
  g_board.owner = HWND();
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
  if (auto* p = static_cast<char*>(GlobalLock(g))) {
    std::memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(g);
    g_board.entries.push_back({CF_TEXT, HANDLE(g.value)});
  }
  if (g_board.viewer && IsWindow(g_board.viewer)) Send(g_board.viewer, WM_DRAWCLIPBOARD, 0, 0);
}

// The program's text goes to the host when it closes the clipboard; a
// promise is kept at once, since the host asks no one later.
void PutHostText() {
  Entry* e = Find(CF_TEXT);
  if (!e || !HostClipboardPresent()) return;
  e = Rendered(e);
  if (!e) return;
  HGLOBAL g(e->data.value);
  const auto* p = static_cast<const char*>(GlobalLock(g));
  if (!p) return;
  // The text ends at its NUL or at the end of the block, whichever is first.
  HostClipboardPut(std::string(p, strnlen(p, GlobalSize(g))));
  GlobalUnlock(g);
}

}  // namespace

void ClipboardWindowDestroying(HWND hwnd) {
  if (g_board.owner == hwnd) {
    bool promised = std::any_of(g_board.entries.begin(), g_board.entries.end(), [](const Entry& e) { return !e.data; });
    if (promised) {
      g_board.rendering = true;
      Send(hwnd, WM_RENDERALLFORMATS, 0, 0);
      g_board.rendering = false;
      // What is still only promised can never be rendered now.
      g_board.entries.erase(std::remove_if(g_board.entries.begin(), g_board.entries.end(),
                                           [](const Entry& e) { return !e.data; }),
                            g_board.entries.end());
    }
    g_board.owner = HWND();
  }
  if (g_board.open && g_board.openedBy == hwnd) CloseClipboard();
  if (g_board.viewer == hwnd) g_board.viewer = HWND();
}

void HostClipboardChanged() { TakeHostText(); }

void ResetClipboard() {
  FreeAll();
  g_board = Board{};
}

}  // namespace user

using namespace user;

BOOL OpenClipboard(HWND hwnd) {
  if (g_board.open) return FALSE;
  TakeHostText();
  g_board.open = true;
  g_board.openedBy = hwnd;
  g_board.changed = false;
  return TRUE;
}

BOOL CloseClipboard() {
  if (!g_board.open) return FALSE;
  g_board.open = false;
  g_board.openedBy = HWND();
  if (g_board.changed) {
    g_board.changed = false;
    PutHostText();
    if (g_board.viewer && IsWindow(g_board.viewer)) Send(g_board.viewer, WM_DRAWCLIPBOARD, 0, 0);
  }
  return TRUE;
}

BOOL EmptyClipboard() {
  if (!g_board.open) return FALSE;
  DropContents();
  g_board.owner = g_board.openedBy;
  g_board.changed = true;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  if (!format || (!g_board.open && !g_board.rendering)) return HANDLE();
  Entry* e = Find(format);
  if (e) {
    if (e->data && e->data != data) FreeData(format, e->data);
    e->data = data;
  } else {
    g_board.entries.push_back({format, data});
  }
  g_board.changed |= g_board.open && !g_board.rendering;
  // A promise answers a null handle, as Windows does; data answers itself.
  return data;
}

HANDLE GetClipboardData(UINT format) {
  if (!g_board.open) return HANDLE();
  Entry* e = Find(format);
  if (!e) {
    // Text converts between the two character sets.
    UINT other = format == CF_TEXT ? CF_OEMTEXT : format == CF_OEMTEXT ? CF_TEXT : 0;
    if (!other || !(e = Find(other))) return HANDLE();
  }
  e = Rendered(e);
  return e ? e->data : HANDLE();
}

BOOL IsClipboardFormatAvailable(UINT format) {
  TakeHostText();
  if (Find(format)) return TRUE;
  if (format == CF_TEXT) return Find(CF_OEMTEXT) != nullptr;
  if (format == CF_OEMTEXT) return Find(CF_TEXT) != nullptr;
  return FALSE;
}

UINT EnumClipboardFormats(UINT format) {
  if (!g_board.open) return 0;
  if (format == 0) return g_board.entries.empty() ? 0 : g_board.entries.front().format;
  for (size_t i = 0; i + 1 < g_board.entries.size(); ++i)
    if (g_board.entries[i].format == format) return g_board.entries[i + 1].format;
  return 0;
}

int CountClipboardFormats() {
  TakeHostText();
  return static_cast<int>(g_board.entries.size());
}

UINT RegisterClipboardFormat(LPCSTR name) {
  if (!name || !*name) return 0;
  for (const auto& [id, n] : g_names)
    if (strcasecmp(n.c_str(), name) == 0) return id;
  if (g_nextFormat == 0) return 0;
  UINT id = g_nextFormat++;
  g_names[id] = name;
  return id;
}

int GetClipboardFormatName(UINT format, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  auto it = g_names.find(format);
  if (it == g_names.end()) return 0;
  int n = std::min(static_cast<int>(it->second.size()), size - 1);
  std::memcpy(buffer, it->second.data(), static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

int GetPriorityClipboardFormat(const UINT* formats, int count) {
  if (g_board.entries.empty()) return 0;
  for (int i = 0; formats && i < count; ++i)
    if (Find(formats[i])) return static_cast<int>(formats[i]);
  return -1;
}

HWND GetClipboardOwner() { return g_board.owner; }
HWND GetOpenClipboardWindow() { return g_board.open ? g_board.openedBy : HWND(); }

HWND SetClipboardViewer(HWND hwnd) {
  HWND previous = g_board.viewer;
  g_board.viewer = hwnd;
  // The new viewer draws what is there now.
  if (hwnd && IsWindow(hwnd)) Send(hwnd, WM_DRAWCLIPBOARD, 0, 0);
  return previous;
}

HWND GetClipboardViewer() { return g_board.viewer; }

BOOL ChangeClipboardChain(HWND remove, HWND next) {
  if (!g_board.viewer) return FALSE;
  if (g_board.viewer == remove) {
    g_board.viewer = next;
    return TRUE;
  }
  // Each viewer in turn passes the news on to the one after it.
  return static_cast<BOOL>(Send(g_board.viewer, WM_CHANGECBCHAIN, remove.value, MAKELPARAM(next.value, 0)));
}
