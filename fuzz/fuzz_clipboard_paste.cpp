// Arbitrary clipboard data pasted into an empty drawing: the private
// extents with a Native drawing, CF_TEXT, or a CF_DIB. None may crash, hang
// or read outside its block; a short or broken block is refused.
#include "fuzz_support.h"

#include <algorithm>
#include <cstring>

#include "base/atombuffer.h"
#include "exchange/clipboard.h"
#include "model/liststore.h"

namespace {

void FreshDrawing() {
  fuzzsupport::WindowsDir();
  ListRequest rq{};
  ListMgr(LM_FREE_ALL, &rq);
  ListMgr(LM_INIT, &rq);
  rq.list = LIST_FIRST_LAYER;
  ListMgr(LM_CREATE, &rq);
  ListCurrentLayer = LIST_FIRST_LAYER;
  AllocAtomBuffer();
  MessageBoxJournalClear();
}


}  // namespace

// The input: a selector byte (0 the drawing: the private block's size, the
// private block, then the Native block; 1 CF_TEXT; 2 CF_DIB), then the data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > fuzzsupport::kMaxInput) return 0;
  FreshDrawing();
  const uint8_t kind = data[0] % 3;
  const uint8_t* body = data + 1;
  const size_t bytes = size - 1;
  if (!OpenClipboard(HWND())) return 0;
  EmptyClipboard();
  UINT format = 0;
  if (kind == 0) {
    const size_t privateBytes = std::min<size_t>(body[0], bytes - 1);
    SetClipboardData(ClipboardFormatOfSlot(kPrivateFormatSlot), fuzzsupport::BlockOf(body + 1, privateBytes));
    SetClipboardData(ClipboardFormatOfSlot(kNativeFormatSlot),
                     fuzzsupport::BlockOf(body + 1 + privateBytes, bytes - 1 - privateBytes));
    format = ClipboardFormatOfSlot(kPrivateFormatSlot);
  } else {
    format = kind == 1 ? UINT(CF_TEXT) : UINT(CF_DIB);
    SetClipboardData(format, fuzzsupport::BlockOf(body, bytes));
  }
  CloseClipboard();
  PasteClipboardFormat(format);
  OpenClipboard(HWND());
  EmptyClipboard();
  CloseClipboard();
  return 0;
}
