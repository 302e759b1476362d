// Delayed clipboard rendering: the program puts its private drawing format
// on the clipboard and renders the other formats only when someone asks.
#include <win16/win16.h>

#include <cstring>

#include "render/applicationpalette.h"
#include "app/frame/framewindow.h"
#include "exchange/clipboard.h"
#include "exchange/renderexport.h"
#include "app/frame/frameinternal.h"
#include "base/busy.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/status.h"
#include "model/liststore.h"
#include "app/document/docwindow.h"
#include "app/document/filedialogs.h"
#include "app/frame/menustate.h"
#include "text/ui/texttool.h"

namespace {

constexpr UINT kCapRenderClipboard = 3028;
constexpr UINT kCapClipboardFile = 3031;
constexpr UINT kMsgClipboardChanged = 4038;
constexpr UINT kMsgInterchangeFailed = 4001;
constexpr UINT kMsgKeepClipboard = 4079;
constexpr int kLocRenderFormat = 8302;
constexpr int kLocDeleteCopy = 8305;

constexpr int16_t kClipboardDibDpi = 75;
constexpr int16_t kClipboardDibFormat = 8;
constexpr uint16_t kExportCancelled = 2;

constexpr const char* kInterchangeFilter = "MOCGM.6";

// The clipboard owns a handle once it is set, so it is given a copy and the program keeps its own
// palette.
void SetPaletteCopy() {
  if (HPALETTE palette = CopyApplicationPalette()) SetClipboardData(CF_PALETTE, HANDLE(palette.value));
}

void RenderInterchange() {
  const std::string module = InterchangeExportDriver();
  // Without an export driver the format is left unrendered and no message appears.
  if (module.empty()) return;
  uint16_t status = 0;
  HGLOBAL block = ExportInterchange(kInterchangeFilter, module.c_str(), &status);
  if (block)
    SetClipboardData(Frame.interchangeFormat, block);
  else if (status != kExportCancelled)
    ErrorBox(kCapClipboardFile, kMsgInterchangeFailed, nullptr, status, MB_ICONEXCLAMATION);
}

}  // namespace

// The other formats are made from the program's own clipboard copy, so rendering stops if the
// private format is no longer there. The clipboard is already open during a render request, and
// for that reason it is not opened here.
void RenderClipboardFormat(HWND, UINT format) {
  if (!IsPrivateFormatOnClipboard()) {
    ErrorBox(kCapRenderClipboard, kMsgClipboardChanged, nullptr, kLocRenderFormat, MB_ICONEXCLAMATION);
    return;
  }
  if (format == CF_METAFILEPICT) {
    RenderToMetafile(kMetafileClipboard, nullptr, nullptr);
    // A metafile request also supplies the palette, without waiting for a separate request.
    SetPaletteCopy();
  } else if (format == CF_PALETTE) {
    SetPaletteCopy();
  } else if (format == CF_DIB) {
    HGLOBAL dib = HGLOBAL();
    {
      WaitCursor busy;
      const Box extents = ClipboardExtents();
      dib = RenderToDib(kClipboardDibDpi, kClipboardDibFormat, &extents, 0, kRenderClipboardCopy);
    }
    if (dib) SetClipboardData(CF_DIB, dib);
  } else if (format == Frame.interchangeFormat && format) {
    // Format 0 was excluded by the test above, so an interchange format that is still 0 is not
    // matched.
    RenderInterchange();
  }
}

void RenderAllClipboardFormats(HWND frame) {
  if (!IsPrivateFormatOnClipboard()) return;
  // Asked before the clipboard is opened, so other programs are not locked out while the question
  // waits.
  int answer = MessageBoxById(IDS_PROGRAM_TITLE, kMsgKeepClipboard, nullptr,
                              MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL);
  if (!OpenClipboard(frame)) return;
  // Yes renders the picture, and the palette with it; the bitmap and interchange formats are not
  // rendered. The message is sent because the clipboard must stay open until the rendering has
  // finished.
  if (answer == IDYES)
    SendMessage(frame, WM_RENDERFORMAT, CF_METAFILEPICT, 0);
  else
    EmptyClipboard();
  CloseClipboard();
}

// Does nothing when no copy is in use, and reports only a failed deletion.
void DeleteClipboardCopy() {
  const ListDescriptor* copy = ListDescriptorOf(LIST_CLIPBOARD);
  if (!copy || !copy->inUse) return;
  ListRequest request{};
  request.list = LIST_CLIPBOARD;
  uint16_t status = ListMgr(LM_DELETE_LIST, &request);
  if (IsStatusError(status)) ReportFileStatus(kCapClipboardFile, nullptr, kLocDeleteCopy, MB_ICONEXCLAMATION, status);
}
