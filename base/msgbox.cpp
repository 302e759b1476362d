#include "base/msgbox.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/dlghelp.h"
#include "base/oleservices.h"
#include "base/res/strings.h"
#include "base/status.h"

namespace {

constexpr int kCaptionChars = 50;
constexpr int kMessageChars = 160;
constexpr size_t kExtraChars = 70;

// Message boxes belong to the active window while the frame is up, and
// to no window before it shows (start-up) or after it is gone.
HWND MessageOwner() {
  return FrameWindow && IsWindow(FrameWindow) && IsWindowVisible(FrameWindow) ? GetActiveWindow() : HWND();
}

// Error boxes belong to the frame itself while it exists.
HWND ErrorOwner() { return FrameWindow && IsWindow(FrameWindow) ? FrameWindow : HWND(); }

bool LoadCaptionAndMessage(UINT captionId, UINT textId, char (&caption)[kCaptionChars + 1],
                           char (&message)[kMessageChars + 1]) {
  RegisterProgramStrings();
  return LoadString(AppInstance, captionId, caption, sizeof caption) > 0 &&
         LoadString(AppInstance, textId, message, sizeof message) > 0;
}

// What every box turns into when its strings cannot be loaded.
int OutOfMemoryBox(HWND owner) {
  char title[kCaptionChars + 1];
  if (LoadString(AppInstance, IDS_PROGRAM_TITLE, title, sizeof title) == 0) std::strcpy(title, "Orlavan Vexo");
  return MessageBox(owner, "Out of Memory.", title, MB_ICONEXCLAMATION);
}

std::string Clip(const char* extra) {
  if (!extra) return std::string();
  return std::string(extra, strnlen(extra, kExtraChars));
}

}  // namespace

int MessageBoxById(UINT captionId, UINT textId, const char* extra, UINT type) {
  HWND owner = MessageOwner();
  char caption[kCaptionChars + 1], message[kMessageChars + 1];
  if (!LoadCaptionAndMessage(captionId, textId, caption, message)) return OutOfMemoryBox(owner);
  std::string text = message;
  text.append(Clip(extra));
  // No OLE callback may run while the box is up.
  BlockOleServer();
  return MessageBox(owner, text.c_str(), caption, type);
}

int FileMessageBox(UINT captionId, UINT textId, const char* path, UINT type) {
  HWND owner = MessageOwner();
  char caption[kCaptionChars + 1], message[kMessageChars + 1];
  if (!LoadCaptionAndMessage(captionId, textId, caption, message)) return OutOfMemoryBox(owner);
  std::string text = message;
  if (path && *path) text.append("\n").append(path);
  BlockOleServer();
  return MessageBox(owner, text.c_str(), caption, type);
}

int ErrorBox(UINT captionId, UINT textId, const char* extra, int location, UINT type) {
  HWND owner = ErrorOwner();
  char caption[kCaptionChars + 1], message[kMessageChars + 1];
  if (!LoadCaptionAndMessage(captionId, textId, caption, message)) return OutOfMemoryBox(owner);
  const char* separator = (type & 0x10) ? " " : "\n";
  std::string text = message;
  if (extra) text.append(separator).append(Clip(extra));
  if (location >= 0) text.append(separator).append(std::to_string(location));
  BlockOleServer();
  return MessageBox(owner, text.c_str(), caption, type | MB_SYSTEMMODAL);
}

int ReportFileStatus(UINT captionId, const char* extra, int location, UINT, uint16_t status) {
  // Everything above 0x4000 is an error, the store's own codes from 0x8000
  // included; only success and "done" pass silently.
  if (!IsStatusError(status)) return 1;
  if (status <= 0xF000) return ErrorBox(captionId, IDS_INTERNAL_MEMORY_ERROR, extra, location, MB_ICONEXCLAMATION);
  switch (status) {
    case 0xF001: return MessageBoxById(captionId, IDS_ERROR_READING_FILE, nullptr, MB_ICONEXCLAMATION);
    case 0xF002: return MessageBoxById(captionId, IDS_ERROR_WRITING_FILE, nullptr, MB_ICONEXCLAMATION);
    case 0xF005: return MessageBoxById(captionId, IDS_ERROR_CREATING_FILE, nullptr, MB_ICONEXCLAMATION);
    case 0xF007: return MessageBoxById(captionId, IDS_DISK_FULL, nullptr, MB_ICONEXCLAMATION);
    case 0xF049: return MessageBoxById(captionId, IDS_FILE_PROTECTED, nullptr, MB_ICONEXCLAMATION);
    default: return ErrorBox(captionId, IDS_DISK_FILE_ERROR, extra, location, MB_ICONEXCLAMATION);
  }
}

char* LoadStringStatic(UINT id) {
  static char buffer[256];
  RegisterProgramStrings();
  LoadString(AppInstance, id, buffer, sizeof buffer);
  return buffer;
}

char* LoadStringInto(UINT id, char* buffer, int size) {
  if (!buffer || size <= 0) return buffer;
  std::memset(buffer, 0, static_cast<size_t>(size));
  RegisterProgramStrings();
  LoadString(AppInstance, id, buffer, size);
  return buffer;
}

int MessageBoxPrintf(UINT type, const char* caption, const char* format, ...) {
  // Formatted into a 256-byte buffer; a longer text is cut.
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  BlockOleServer();
  return MessageBox(ErrorOwner(), text, caption, type);
}
