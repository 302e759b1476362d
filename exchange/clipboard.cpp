#include "exchange/clipboard.h"

#include "base/standins.h"

namespace {

constexpr uint16_t kClipboardNotBuilt = uint16_t(-1);

}  // namespace

uint16_t ClipboardCommand(uint16_t command) {
  RecordEntryCall("ClipboardCommand", command);
  return kClipboardNotBuilt;
}
BOOL ClipboardAvailable() { return FALSE; }
void PasteClipboardFormat(UINT format) { RecordEntryCall("PasteClipboardFormat", static_cast<int32_t>(format)); }
BOOL IsPrivateFormatOnClipboard() { return FALSE; }
// The two formats the program registers by name; the window system gives
// the same number to every registration of a name.
UINT ClipboardFormatOfSlot(int16_t slot) {
  if (slot == kPrivateFormatSlot) return RegisterClipboardFormat("ORLAVAN_DRAW");
  if (slot == kInterchangeFormatSlot) return RegisterClipboardFormat("ZMC Interchange");
  return 0;
}
HGLOBAL RenderToMetafile(int16_t mode) {
  RecordEntryCall("RenderToMetafile", mode);
  return HGLOBAL();
}
HGLOBAL ExportInterchange(const char*, const char*, uint16_t* status) {
  RecordEntryCall("ExportInterchange");
  *status = 0;
  return HGLOBAL();
}
