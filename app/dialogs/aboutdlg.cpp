// The About box, Paste Special, the Insert drawing question and the empty
// dialog procedure.
#include "app/dialogs/aboutdlg.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "exchange/clipboard.h"
#include "app/res/pictures.h"
#include "app/splash.h"
#include "base/dlghelp.h"
#include "base/msgbox.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/uihelp.h"
#include "app/document/docwindow.h"
#include "app/document/filedialogs.h"
#include "app/frame/menustate.h"
#include "text/ui/texttool.h"
#include "base/coord.h"

namespace {

constexpr int16_t kPasteSpecialHelpContext = 275;
constexpr int16_t kInsertDrawingHelpContext = 1249;
// Counts the terminator, so names of up to 63 characters can be read back from the list.
constexpr int kFormatNameChars = 64;
constexpr int kQuestionChars = 256;
constexpr int kDocumentNameChars = 128;

// Replaces the first `mark` in text (of size bytes) by the replacement,
// cutting what no longer fits.
void ReplaceFirst(char* text, int size, const char* mark, const char* replacement) {
  char* at = std::strstr(text, mark);
  if (!at) return;
  // The text after the mark is saved first, because the replacement is written over it in the same
  // buffer.
  char rest[kVersionLineChars + 1];
  std::snprintf(rest, sizeof rest, "%s", at + std::strlen(mark));
  // The room is counted from the mark to the end of the buffer. With size 80 and the mark at
  // offset 8, 72 bytes are left, terminator included.
  int room = size - static_cast<int>(at - text);
  std::snprintf(at, static_cast<size_t>(room), "%s%s", replacement, rest);
}

// ---- Paste Special ---------------------------------------------------------------------

// The result variable of the Paste Special box that is open.
UINT* g_pasteResult = nullptr;

// Links a list text to a clipboard format. Exactly one of slot and standard is used, and FormatOf
// decides by whether slot is 0.
struct PasteFormat {
  UINT nameId;
  int16_t slot;  // a registered format's slot, or 0 for a standard one
  UINT standard;
};
// The order the list offers them in.
constexpr PasteFormat kPasteFormats[] = {
    {IDS_PROGRAM_TITLE, kPrivateFormatSlot, 0},
    {IDS_FORMAT_INTERCHANGE, kInterchangeFormatSlot, 0},
    {IDS_FORMAT_PICTURE, 0, CF_METAFILEPICT},
    {IDS_FORMAT_DIB, 0, CF_DIB},
    {IDS_FORMAT_BITMAP, 0, CF_BITMAP},
    {IDS_FORMAT_TEXT, 0, CF_TEXT},
};

// A registered format's number is known only at run time, so the table keeps the slot and the
// number is looked up at each use.
UINT FormatOf(const PasteFormat& f) { return f.slot ? ClipboardFormatOfSlot(f.slot) : f.standard; }

void FillFormatList(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_PASTE_FORMATS);
  // Redrawing is off while the entries are added, so the list does not repaint after each one; it
  // must be switched on again at the end.
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  for (const PasteFormat& f : kPasteFormats) {
    // A format number of 0 is skipped before the clipboard is asked, so the list offers just what
    // can be pasted now.
    UINT format = FormatOf(f);
    if (format && IsClipboardFormatAvailable(format))
      SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadStringStatic(f.nameId)));
  }
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
}

// The chosen entry's format through the result variable, then the end.
void TakeFormat(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_PASTE_FORMATS);
  char name[kFormatNameChars] = "";
  LRESULT index = SendMessage(list, LB_GETCURSEL, 0, 0);
  // The length is checked before the text is copied, since LB_GETTEXT takes no buffer size.
  // Without a selection, or with too long a text, name stays empty.
  if (index != LB_ERR && SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0) < kFormatNameChars)
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(name));
  if (g_pasteResult) *g_pasteResult = PasteFormatOfName(name);
  EndDialog(dialog, IDOK);
}

}  // namespace

void FormatVersionString(char* out, int maximum) {
  if (!out || maximum < 1) return;
  char line[kVersionLineChars + 1];
  char part[kVersionLineChars + 1];
  LoadStringInto(IDS_VERSION_LINE, line, kVersionLineChars);
  // The version number is put in before the date, each at its first mark. The date is replaced
  // only when its string is not empty; otherwise "@d" stays in the line.
  ReplaceFirst(line, kVersionLineChars, "@v", LoadStringInto(IDS_VERSION_NUMBER, part, sizeof part));
  if (*LoadStringInto(IDS_VERSION_DATE, part, sizeof part)) ReplaceFirst(line, kVersionLineChars, "@d", part);
  std::snprintf(out, static_cast<size_t>(maximum), "%s", line);
}

// ---- About -------------------------------------------------------------------------------

RECT AboutPictureBox(HWND dialog) {
  RECT client{};
  GetClientRect(dialog, &client);
  // The picture gets the space between the top of the client area and the version line. WM_PAINT
  // uses the same client width and control, so this result matches what is drawn as long as both
  // are changed together.
  int top = DialogControlRect(dialog, IDC_ABOUT_VERSION).top;
  return CentredBitmapBox(kProgramPictureWidth, kProgramPictureHeight, client.right, 0, top);
}

BOOL ABOUTDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      CenterDialog(dialog);
      // The line is built before the box is first painted, and FormatVersionString cuts it to 79
      // characters and a terminator.
      char line[kVersionLineChars];
      FormatVersionString(line, sizeof line);
      SetDlgItemText(dialog, IDC_ABOUT_VERSION, line);
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint also validates the update region. Without this pair Windows would keep sending
      // WM_PAINT.
      HDC dc = BeginPaint(dialog, &ps);
      RECT client{};
      GetClientRect(dialog, &client);
      DrawCentredBitmap(dc, IDB_PROGRAM_PICTURE, client.right, 0, DialogControlRect(dialog, IDC_ABOUT_VERSION).top);
      EndPaint(dialog, &ps);
      return TRUE;
    }
    case WM_CTLCOLOR:
      // For this message the return value is the background brush and not a plain yes or no, so it
      // must be passed on unchanged.
      return static_cast<BOOL>(BoxColors(wParam, lParam));
    case WM_COMMAND:
      // OK and Cancel, which Escape also sends, both end the box with 1.
      if (wParam == IDOK || wParam == IDCANCEL) {
        EndDialog(dialog, 1);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

int RunAboutDialog(HWND owner) {
  // Templates and pictures are registered before the box opens, because it needs them while it is
  // being created and painted.
  RegisterProgramDialogs();
  RegisterProgramPictures();
  return RunDialog(AppInstance, IDD_ABOUT, owner, ABOUTDLG);
}

// ---- Paste Special ---------------------------------------------------------------------

UINT PasteFormatOfName(const char* name) {
  // The list hands back text only, so the format is found by comparing with the same strings that
  // filled it. If two entries had equal text, the earlier one would win.
  for (const PasteFormat& f : kPasteFormats)
    if (name && std::strcmp(name, LoadStringStatic(f.nameId)) == 0) return FormatOf(f);
  return CF_METAFILEPICT;
}

BOOL PASTESPECIALDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Help is tested before the switch, so a help request that arrives as a command is not taken for
  // one of the buttons.
  if (IsDialogHelpRequest(message, wParam)) {
    ShowHelp(kHelpContext, kPasteSpecialHelpContext);
    return TRUE;
  }
  switch (message) {
    case WM_INITDIALOG:
      CenterDialog(dialog);
      // The caller's variable must outlive the box, since TakeFormat writes through this pointer
      // later. WM_DESTROY clears it, so it does not point into a finished call.
      g_pasteResult = reinterpret_cast<UINT*>(lParam);
      FillFormatList(dialog);
      return TRUE;
    case WM_COMMAND:
      // In 16-bit Windows the notification code is in the high word of lParam. A double click on
      // an entry therefore acts like selecting it and pressing OK.
      if (wParam == IDOK || (wParam == IDC_PASTE_FORMATS && HIWORD(lParam) == LBN_DBLCLK)) {
        TakeFormat(dialog);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        // Cancel leaves the caller's format variable untouched, so the caller has to check for
        // IDOK before using it.
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
    case WM_DESTROY:
      g_pasteResult = nullptr;
      break;
  }
  return FALSE;
}

int RunPasteSpecialDialog(UINT templateId, UINT* format) {
  RegisterProgramDialogs();
  // The format pointer travels as the creation parameter and arrives as lParam of WM_INITDIALOG.
  // The box is modal, so a local variable of the caller is enough.
  return RunDialogParam(AppInstance, templateId, FrameWindow, PASTESPECIALDLG, reinterpret_cast<LPARAM>(format));
}

// ---- The empty procedure and Insert drawing ----------------------------------------

BOOL DUMMYDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  // TRUE lets Windows give the focus to the first control. Cancel is not handled here, so a box
  // that uses this procedure closes through OK.
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && wParam == IDOK) {
    EndDialog(dialog, 1);
    return TRUE;
  }
  return FALSE;
}

BOOL QWOSINSOBJDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsDialogHelpRequest(message, wParam)) {
    ShowHelp(kHelpContext, kInsertDrawingHelpContext);
    return TRUE;
  }
  switch (message) {
    case WM_INITDIALOG: {
      CenterDialog(dialog);
      char name[kDocumentNameChars] = "";
      // A null name leaves the empty string set above, and a long one is cut to 127 characters
      // before it goes into the question.
      if (const char* given = reinterpret_cast<const char*>(lParam)) std::snprintf(name, sizeof name, "%s", given);
      char question[kQuestionChars];
      std::snprintf(question, sizeof question, LoadStringStatic(IDS_INSERT_QUESTION), name);
      SetDlgItemText(dialog, IDC_INSERT_QUESTION, question);
      return TRUE;
    }
    case WM_COMMAND:
      if (wParam == IDC_INSERT_NEW || wParam == IDC_INSERT_EXISTING || wParam == IDCANCEL) {
        // The button's id is itself the result, so the caller can tell new, existing and cancel
        // apart without further state.
        EndDialog(dialog, static_cast<int>(wParam));
        return TRUE;
      }
      break;
  }
  return FALSE;
}

int RunInsertDrawingDialog(HWND owner, const char* documentName) {
  RegisterProgramDialogs();
  return RunDialogParam(AppInstance, IDD_INSERT_DRAWING, owner, QWOSINSOBJDLG,
                        reinterpret_cast<LPARAM>(documentName));
}
