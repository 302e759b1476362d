// Reading Windows 3.x dialog templates. Every field is read through a
// cursor that stops at the end of the bytes, so a cut or corrupt template
// is refused instead of read past its end.
#include "user/user_internal.h"
#include "user/dlgwriter.h"

#include <algorithm>
#include <cstring>

namespace user {
namespace {

// Maps a template's one-byte class code to the name CreateWindowEx needs. Null for an unknown code
// makes ParseDialogTemplate refuse the whole template.
const char* PredefinedClass(uint8_t b) {
  switch (b) {
    case 0x80: return "BUTTON";
    case 0x81: return "EDIT";
    case 0x82: return "STATIC";
    case 0x83: return "LISTBOX";
    case 0x84: return "SCROLLBAR";
    case 0x85: return "COMBOBOX";
  }
  return nullptr;
}

}  // namespace

DWORD TemplateBytesAvailable(const void* data) {
  DWORD size = kUnsizedTemplateBytes;
  if (DWORD found = GlobalHandle(data)) {
    HGLOBAL g = HGLOBAL(LOWORD(found));
    const uint8_t* base = static_cast<const uint8_t*>(GlobalLock(g));
    if (base) {
      // Counts from `data`, not from the start of the block: a template 100 bytes into a 512 byte
      // block has at most 412 bytes. Memory outside a global block keeps the fixed limit.
      size = std::min<DWORD>(size, GlobalSize(g) - static_cast<DWORD>(static_cast<const uint8_t*>(data) - base));
      GlobalUnlock(g);
    }
  }
  return size;
}

bool ParseDialogTemplate(const uint8_t* data, size_t size, DialogTemplate* out) {
  if (!data || !out) return false;
  ByteCursor c{data, size};
  // Filled locally and moved out at the end, so a refused template leaves *out untouched.
  DialogTemplate t;
  t.style = c.Dword();
  int count = c.Byte();
  // Coordinates are signed words: 0xFFF6 is -10, not 65526.
  t.x = static_cast<int16_t>(c.Word());
  t.y = static_cast<int16_t>(c.Word());
  t.cx = static_cast<int16_t>(c.Word());
  t.cy = static_cast<int16_t>(c.Word());
  t.menu = c.Name(&t.hasMenu);
  bool present = false;
  t.cls = c.String();
  t.caption = c.String();
  if (t.style & DS_SETFONT) {
    t.pointSize = c.Word();
    t.face = c.String();
  }
  for (int i = 0; i < count && c.ok; ++i) {
    DialogItem it;
    it.x = static_cast<int16_t>(c.Word());
    it.y = static_cast<int16_t>(c.Word());
    it.cx = static_cast<int16_t>(c.Word());
    it.cy = static_cast<int16_t>(c.Word());
    it.id = c.Word();
    it.style = c.Dword();
    // Peeks without consuming: a set high bit marks a predefined class code, and otherwise this
    // byte is the first of a class name.
    if (c.left >= 1 && (*c.p & 0x80)) {
      const char* name = PredefinedClass(c.Byte());
      if (!name) return false;
      it.cls = name;
    } else {
      it.cls = c.String();
    }
    it.text = c.Name(&present);
    size_t n = c.Byte();
    // Checked before the copy, because the creation data is taken straight from the cursor's
    // pointer.
    if (n > c.left) return false;
    it.extra.assign(c.p, c.p + n);
    c.p += n;
    c.left -= n;
    t.items.push_back(std::move(it));
  }
  if (!c.ok) return false;
  *out = std::move(t);
  return true;
}

}  // namespace user

namespace user {

int DialogBoxFromBytes(const std::vector<uint8_t>& bytes, HWND owner, DLGPROC proc, LPARAM param,
                       bool* outOfMemory) {
  if (outOfMemory) *outOfMemory = false;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  void* p = block ? GlobalLock(block) : nullptr;
  if (!p) {
    if (block) GlobalFree(block);
    // The flag separates lack of memory from the -1 of a dialog that could not be made.
    if (outOfMemory) *outOfMemory = true;
    return -1;
  }
  std::memcpy(p, bytes.data(), bytes.size());
  GlobalUnlock(block);
  int result = DialogBoxIndirectParam(HINSTANCE(), block, owner, proc, param);
  // The block is freed after the modal loop has returned, whatever the result.
  GlobalFree(block);
  return result;
}

}  // namespace user
