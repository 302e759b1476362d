// Messages to the host: the status callback of progress and messages, and
// the library's message box over its string table of error texts.
#include "cgi/gdidevice.h"
#include "cgi/instance.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace cgi {

namespace {

// The library's error texts; ids are the 16-bit two's complement of the
// negative codes.
const StringResource kErrorTexts[] = {
    {65535, "General error"},
    {65534, "Invalid function argument"},
    {65533, "Argument or result too large"},
    {65532, "Argument outside of function domain"},
    {65531, "Out of memory"},
    {65530, "Invalid handle"},
    {65529, "Unable to free memory"},
    {65520, "File already exists"},
    {65519, "File does not exist"},
    {65518, "Disk is full"},
    {65517, "No more file handles"},
    {65516, "Unable to access file or directory"},
    {65515, "Unable to read or write file"},
    {65514, "Invalid file name or directory path"},
    {65513, "Invalid file type"},
    {65512, "Invalid file version"},
    {65511, "File is invalid"},
    {65504, "Timer error"},
    {65503, "Windows resource error"},
    {65502, "Clipboard error"},
    {65488, "Invalid communications port or settings"},
    {65487, "No device connected"},
    {65486, "Unable to communicate with device"},
    {65485, "Break detected"},
    {65484, "Device is off line"},
    {65483, "Device is out of paper"},
    {65481, "Invalid Red Color:  must be 0-255."},
    {65480, "Invalid Green Color:  must be 0-255."},
    {65479, "Invalid Red & Green Colors:  must be 0-255."},
    {65478, "Invalid Blue Color:  must be 0-255."},
    {65477, "Invalid Red & Blue Colors:  must be 0-255."},
    {65476, "Invalid Green & Blue Colors:  must be 0-255."},
    {65475, "Invalid Red, Green, & Blue Colors:  must be 0-255."},
    {65474, "Invalid DPI Range: 32 to 400"},
    {65473, "Invalid Size Range: .03125 to 22.0"},
    {64512, "Message %d"},
    {64511, "Error %d"},
};

constexpr uint16_t kMessageFormatId = 64512;  // -1024
constexpr uint16_t kErrorFormatId = 64511;    // -1025
constexpr size_t kMaxBoxText = 255;

const char* OwnText(uint16_t id) {
  for (const StringResource& s : kErrorTexts)
    if (s.id == id) return s.text;
  return nullptr;
}

std::string FormatWithId(const char* format, int16_t id) {
  char buf[64];
  std::snprintf(buf, sizeof buf, std::strstr(format, "Error") ? "Error %d" : "Message %d", int(id));
  return buf;
}

// The text of an id: the caller's string table first, then the library's;
// the two format texts are formatted with the id; no text at all gives the
// format for the id's sign.
std::string BoxText(HINSTANCE instance, int16_t id) {
  char buf[kMaxBoxText + 1] = {};
  std::string text;
  if (instance && LoadString(instance, uint16_t(id), buf, sizeof buf) > 0)
    text = buf;
  else if (const char* own = OwnText(uint16_t(id)))
    text = own;
  if (text == OwnText(kMessageFormatId) || text == OwnText(kErrorFormatId)) return FormatWithId(text.c_str(), id);
  if (!text.empty()) return text;
  return FormatWithId(id >= 0 ? OwnText(kMessageFormatId) : OwnText(kErrorFormatId), id);
}

int ShowBox(HINSTANCE instance, int16_t id, const char* extra, LPCSTR caption, UINT type) {
  if (id == 0 || id == -1) return 0;
  std::string text = BoxText(instance, id);
  if (extra) {
    text += "\n\n";
    text += extra;
  }
  if (text.size() > kMaxBoxText) text.resize(kMaxBoxText);
  return MessageBox(GetFocus(), text.c_str(), caption, type);
}

struct MessageRoute {
  uint16_t code;
  int16_t operation;
  int16_t message;
};
const MessageRoute kMessageRoutes[] = {
    {301, 1, 23},    {0x8001, 1, 59}, {0x8002, 1, 58}, {0x8004, 1, 62},
    {0xC001, 0, 0},  {0xC002, 1, 60}, {0xC003, 2, 9},  {0xC004, 3, 18},
};

int16_t MessageStyle(int16_t message) {
  switch (message) {
    case 9:
    case 56:
    case 60: return 1;
    case 57:
    case 59:
    case 775:
    case 784: return 2;
  }
  return 0;
}

}  // namespace

int RESOURCEMESSAGEBOX(HINSTANCE instance, int16_t id, const char* extraText, LPCSTR caption, UINT type) {
  return ShowBox(instance, id, extraText && *extraText ? extraText : nullptr, caption, type);
}

// The same box with its extra text in a global memory block.
int RESOURCEMESSAGEBOXMEM(HINSTANCE instance, int16_t id, HGLOBAL extraText, LPCSTR caption, UINT type) {
  std::string extra;
  if (extraText) {
    if (const char* p = static_cast<const char*>(GlobalLock(extraText))) {
      // Only the block's own bytes are read, terminated or not.
      size_t size = GlobalSize(extraText);
      extra.assign(p, strnlen(p, size));
      GlobalUnlock(extraText);
    }
  }
  return ShowBox(instance, id, extra.empty() ? nullptr : extra.c_str(), caption, type);
}

int16_t __CMESSAGE(HGLOBAL h, int16_t code, int32_t* args) {
  CgiStatusProc status = nullptr;
  uint16_t hostWord = 0;
  {
    InstanceLock in(h);
    if (!in) return 0;
    status = in->status;
    hostWord = in->hostWord;
  }
  if (!status) return 0;
  int16_t operation = 1, message = 0;
  for (const MessageRoute& r : kMessageRoutes)
    if (r.code == uint16_t(code)) {
      operation = r.operation;
      message = r.message;
    }
  return status(hostWord, operation, message, 0, 0, MessageStyle(message), args);
}

int16_t _MESSAGE(int16_t code, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7,
                 int32_t a8, int32_t a9, int32_t a10) {
  int32_t args[10] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10};
  GdiDevice* d = TheDevice();
  if (!d) return 0;
  return __CMESSAGE(d->frame.instance, code, args);
}

int16_t _ESCAPE() {
  GdiDevice* d = TheDevice();
  if (!d) return 0;
  CgiCallbackBlock* cb = d->frame.callback;
  int16_t answer = 0;
  if (cb && cb->status) answer = cb->status(cb->hostWord, 0, 0, 0, int16_t(d->progress), 0, nullptr);
  // The host's messages go on while a long picture is drawn; a quit is
  // left for the host's own loop.
  MSG msg;
  while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(int(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  if (answer) {
    if ((d = TheDevice())) PushError(d->frame, d->frame.opcodeInProgress, CGI_ERR_CANCEL);
  }
  return answer;
}

}  // namespace cgi
