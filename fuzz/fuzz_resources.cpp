// Arbitrary bytes as a module's resources, loaded the way the program loads
// them: icon and cursor group directories with their images, images named
// directly, an accelerator table, a string-table block and a bitmap. The
// input is cut into pieces at each "KWZ!": the first piece is the group
// directory (and the directly named images), the next ones the images with
// ids 1 to 4; the accelerators, strings and bitmap take the whole input.
#include "fuzz_support.h"

#include <array>
#include <vector>

namespace {

constexpr char kSeparator[] = "KWZ!";
constexpr size_t kSeparatorBytes = sizeof kSeparator - 1;
constexpr size_t kImages = 4;
constexpr WORD kGroupId = 1, kDirectId = 100, kBlockId = 1;
constexpr int kStringsPerBlock = 16;

std::vector<std::vector<uint8_t>> Pieces(const uint8_t* data, size_t size) {
  std::vector<std::vector<uint8_t>> pieces(1 + kImages);
  size_t piece = 0, start = 0;
  for (size_t i = 0; i + kSeparatorBytes <= size && piece < kImages; ++i) {
    if (std::memcmp(data + i, kSeparator, kSeparatorBytes) != 0) continue;
    pieces[piece++].assign(data + start, data + i);
    start = i + kSeparatorBytes;
    i = start - 1;
  }
  pieces[piece].assign(data + start, data + size);
  return pieces;
}

struct Canvas {
  HDC dc;
  Canvas() {
    dc = CreateCompatibleDC(HDC());
    SelectObject(dc, CreateBitmap(64, 64, 1, 24, nullptr));
  }
};

void Show(const Canvas& canvas, HICON icon) {
  if (icon) DrawIcon(canvas.dc, 0, 0, icon);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = !fuzzsupport::WindowsDir().empty();
  static Canvas canvas;
  // The module keeps its resource bytes alive; these live until the next input
  // registers its own under the same names.
  static std::vector<std::vector<uint8_t>> pieces;
  static std::vector<uint8_t> whole;
  if (!ready || size > fuzzsupport::kMaxInput) return 0;
  const HINSTANCE module(0x7E01);
  pieces = Pieces(data, size);
  whole.assign(data, data + size);

  std::vector<ResourceEntry> entries = {
      {RT_GROUP_ICON, MAKEINTRESOURCE(kGroupId), pieces[0].data(), static_cast<DWORD>(pieces[0].size())},
      {RT_GROUP_CURSOR, MAKEINTRESOURCE(kGroupId), pieces[0].data(), static_cast<DWORD>(pieces[0].size())},
      {RT_ICON, MAKEINTRESOURCE(kDirectId), pieces[0].data(), static_cast<DWORD>(pieces[0].size())},
      {RT_CURSOR, MAKEINTRESOURCE(kDirectId), pieces[0].data(), static_cast<DWORD>(pieces[0].size())},
      {RT_ACCELERATOR, MAKEINTRESOURCE(kGroupId), whole.data(), static_cast<DWORD>(whole.size())},
      {RT_STRING, MAKEINTRESOURCE(kBlockId), whole.data(), static_cast<DWORD>(whole.size())},
      {RT_BITMAP, MAKEINTRESOURCE(kGroupId), whole.data(), static_cast<DWORD>(whole.size())},
  };
  for (size_t i = 1; i <= kImages; ++i) {
    LPCSTR id = MAKEINTRESOURCE(i);
    entries.push_back({RT_ICON, id, pieces[i].data(), static_cast<DWORD>(pieces[i].size())});
    entries.push_back({RT_CURSOR, id, pieces[i].data(), static_cast<DWORD>(pieces[i].size())});
  }
  KernelRegisterResources(module, entries.data(), entries.size());

  Show(canvas, LoadIcon(module, MAKEINTRESOURCE(kGroupId)));
  Show(canvas, LoadIcon(module, MAKEINTRESOURCE(kDirectId)));
  HCURSOR cursor = LoadCursor(module, MAKEINTRESOURCE(kGroupId));
  HCURSOR direct = LoadCursor(module, MAKEINTRESOURCE(kDirectId));
  Show(canvas, HICON(cursor.value));
  Show(canvas, HICON(direct.value));

  if (HACCEL accel = LoadAccelerators(module, MAKEINTRESOURCE(kGroupId))) {
    MSG msg{};
    msg.message = WM_KEYDOWN;
    msg.wParam = 'A';
    TranslateAccelerator(HWND(), accel, &msg);
  }
  char text[300];
  for (int i = 0; i < kStringsPerBlock; ++i) {
    LoadString(module, static_cast<UINT>((kBlockId - 1) * kStringsPerBlock + i), text, sizeof text);
    LoadString(module, static_cast<UINT>((kBlockId - 1) * kStringsPerBlock + i), text, 2);
  }
  if (HBITMAP bitmap = LoadBitmap(module, MAKEINTRESOURCE(kGroupId))) {
    BITMAP info;
    GetObject(bitmap, sizeof info, &info);
    HDC dc = CreateCompatibleDC(HDC());
    HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(canvas.dc, 0, 0, 64, 64, dc, 0, 0, SRCCOPY);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  UserTestForgetModuleResources(module);
  return 0;
}
