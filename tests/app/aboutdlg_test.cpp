// The About box's version line and picture, Paste Special over the formats
// on the clipboard, and the Insert drawing question's buttons.
#include "app/dialogs/aboutdlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/clipboard.h"
#include "base/dlghelp.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "tests/support/dialog_script.h"
#include "app/document/filedialogs.h"
#include "text/ui/texttool.h"

namespace {

// Runs small modal dialogs through RunScripted: the steps are called in turn with a window, read
// texts or press buttons, and the dialog's answer comes back as the result. What the steps read
// goes into locals of the test, which are compared once the run has returned. The clipboard is
// shared state that outlives a dialog, so the fixture empties it before and after a test. The
// Paste Special tests announce formats on it first and then compare the list's entries or the
// format handed back.
class SmallDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserTestReset();
    RegisterProgramStrings();
    PutOnClipboard({});
  }
  void TearDown() override {
    UserTestSetIdleHook(nullptr);
    PutOnClipboard({});
    UserTestReset();
  }
  // Empties the clipboard and announces the formats (rendered on request).
  static void PutOnClipboard(const std::vector<UINT>& formats) {
    // A failed assertion leaves just this helper; the calling test goes on.
    ASSERT_TRUE(OpenClipboard(HWND()));
    EmptyClipboard();
    for (UINT format : formats) SetClipboardData(format, HANDLE());
    CloseClipboard();
  }
  static std::vector<std::string> ListEntries(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_PASTE_FORMATS);
    std::vector<std::string> entries;
    LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      // LB_GETTEXT is not told the size of the buffer, so an entry with its ending zero has to fit
      // in these 64 bytes.
      char text[64] = "";
      SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      entries.push_back(text);
    }
    return entries;
  }
};

TEST_F(SmallDialogsTest, VersionLineIsCutToTheRoomGiven) {
  struct Case {
    int maximum;
    const char* expected;
  };
  // The maximum counts the ending zero: 8 leaves room for the seven letters of "Orlavan", and 1
  // for the zero alone, which gives an empty string.
  for (const Case& c : {Case{kVersionLineChars, "Orlavan Vexo 1.10"}, Case{8, "Orlavan"}, Case{1, ""}}) {
    // Filled beforehand, so the empty result for a maximum of 1 shows that the ending zero was
    // really written.
    char out[kVersionLineChars] = "untouched";
    FormatVersionString(out, c.maximum);
    EXPECT_STREQ(out, c.expected) << c.maximum;
  }
}

TEST_F(SmallDialogsTest, AboutShowsTheVersionAndCentresThePictureAboveIt) {
  std::string version;
  RECT box{}, client{}, line{};
  COLORREF inside = 0, outside = 0;
  int result = RunScripted(
      {[&](HWND d) {
         version = DialogItemText(d, IDC_ABOUT_VERSION);
         box = AboutPictureBox(d);
         GetClientRect(d, &client);
         GetWindowRect(GetDlgItem(d, IDC_ABOUT_VERSION), &line);
         // GetWindowRect answers in screen coordinates while the picture's box is compared in
         // client ones, so the top is converted. The other sides of the line's rectangle stay in
         // screen coordinates and must not be mixed with the box.
         POINT top{line.left, line.top};
         ScreenToClient(d, &top);
         line.top = top.y;
         // Paints at once; the pixels read below would otherwise depend on whether the paint
         // message had already been handled.
         UpdateWindow(d);
         HDC dc = GetDC(d);
         inside = GetPixel(dc, box.left + 20, box.top + 10);  // in the blue square
         outside = GetPixel(dc, box.left - 2, box.top + 10);
         ReleaseDC(d, dc);
       },
       Press(IDOK)},
      [] { return RunAboutDialog(HWND()); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(version, "Orlavan Vexo 1.10");
  EXPECT_EQ(box.right - box.left, 96);
  EXPECT_EQ(box.bottom - box.top, 48);
  EXPECT_EQ(box.left, (client.right - 96) / 2);
  // The picture stands halfway between the client area's top and the version line: with the line
  // at 80 its top would be (80 - 48) / 2 = 16.
  EXPECT_EQ(box.top, (line.top - 48) / 2);
  EXPECT_EQ(inside, RGB(0, 64, 192));
  EXPECT_EQ(outside, RGB(255, 255, 255));
}

TEST_F(SmallDialogsTest, PasteSpecialListsTheAvailableFormatsInOrder) {
  const std::vector<std::string> all = {"Orlavan Vexo", "ZMC Interchange", "Picture", "Device Independent Bitmap",
                                        "Device Dependent Bitmap", "Unformatted Text"};
  struct Case {
    std::vector<UINT> formats;
    std::vector<std::string> expected;
  };
  // The second case puts the six formats on the clipboard in exactly the reverse of the expected
  // order, so the list's order must be the dialog's own and not the clipboard's.
  const std::vector<Case> cases = {
      {{CF_TEXT}, {"Unformatted Text"}},
      {{CF_TEXT, CF_BITMAP, CF_DIB, CF_METAFILEPICT, ClipboardFormatOfSlot(kInterchangeFormatSlot),
        ClipboardFormatOfSlot(kPrivateFormatSlot)},
       all},
  };
  for (const Case& c : cases) {
    PutOnClipboard(c.formats);
    std::vector<std::string> entries;
    UINT format = 0;
    RunScripted({[&](HWND d) { entries = ListEntries(d); }, Press(IDCANCEL)},
                [&] { return RunPasteSpecialDialog(IDD_PASTE_SPECIAL, &format); });
    EXPECT_EQ(entries, c.expected);
  }
}

TEST_F(SmallDialogsTest, PasteSpecialAnswers) {
  // In the list these become 0 the private format, 1 the DIB and 2 the text, which are the indexes
  // the cases select.
  PutOnClipboard({CF_TEXT, CF_DIB, ClipboardFormatOfSlot(kPrivateFormatSlot)});
  auto select = [](int index) {
    return [index](HWND d) { SendDlgItemMessage(d, IDC_PASTE_FORMATS, LB_SETCURSEL, static_cast<WPARAM>(index), 0); };
  };
  auto doubleClick = [](HWND d) {
    // The control's handle goes in the low word and the notification code in the high word; the
    // handle is left at zero here.
    SendMessage(d, WM_COMMAND, IDC_PASTE_FORMATS, MAKELPARAM(0, LBN_DBLCLK));
  };
  struct Case {
    const char* what;
    std::vector<DialogStep> steps;
    int result;
    UINT format;
  };
  // OK with nothing selected still answers IDOK, with CF_METAFILEPICT, although that format is not
  // on the clipboard here.
  const std::vector<Case> cases = {
      {"OK without a selection", {Press(IDOK)}, IDOK, CF_METAFILEPICT},
      {"OK on the DIB", {select(1), Press(IDOK)}, IDOK, CF_DIB},
      {"double click on text", {select(2), doubleClick}, IDOK, CF_TEXT},
      {"double click on the drawing", {select(0), doubleClick}, IDOK, ClipboardFormatOfSlot(kPrivateFormatSlot)},
      {"Cancel", {select(1), Press(IDCANCEL)}, IDCANCEL, 0},
  };
  for (const Case& c : cases) {
    // Set back for each case, so the 0 expected after Cancel cannot be a format left by the case
    // before.
    UINT format = 0;
    int result = RunScripted(c.steps, [&] { return RunPasteSpecialDialog(IDD_PASTE_SPECIAL, &format); });
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(format, c.format) << c.what;
  }
  // Help has to leave the dialog open, since the second step still needs it to press Cancel.
  RunScripted({Press(IDC_DIALOG_HELP), Press(IDCANCEL)}, [] {
    UINT format = 0;
    return RunPasteSpecialDialog(IDD_PASTE_SPECIAL, &format);
  });
  EXPECT_EQ(LastHelpRequest.context, 275);
}

TEST_F(SmallDialogsTest, InsertDrawingEndsOnEachOfItsButtons) {
  // The casts give the braced list a single element type, without which the loop could not deduce
  // it.
  for (int button : {IDCANCEL, static_cast<int>(IDC_INSERT_NEW), static_cast<int>(IDC_INSERT_EXISTING)}) {
    std::string question;
    int result = RunScripted({[&](HWND d) { question = DialogItemText(d, IDC_INSERT_QUESTION); }, Press(button)},
                             [] { return RunInsertDrawingDialog(HWND(), "Report"); });
    EXPECT_EQ(result, button);
    EXPECT_NE(question.find("[Report]"), std::string::npos) << question;
  }
}

// Help, by its button or by F1, shows the dialog's help topic and leaves the
// question up until one of its buttons ends it (the help window then has
// the focus: the button is pressed in the dialog itself).
TEST_F(SmallDialogsTest, InsertDrawingHelpByButtonAndByF1) {
  for (bool key : {false, true}) {
    // Cleared on both passes, so the F1 pass cannot succeed on the request the button left behind.
    LastHelpRequest = HelpRequest{};
    // Static, so that the second step can reach it without a capture.
    static HWND question;
    int result = RunScripted({[key](HWND d) {
                                question = d;
                                if (key)
                                  SendMessage(d, WM_KEYDOWN, VK_F1, 0);
                                else
                                  SendMessage(d, WM_COMMAND, IDC_DIALOG_HELP, MAKELPARAM(0, BN_CLICKED));
                              },
                              [](HWND) { Press(IDC_INSERT_NEW)(question); }},
                             [] { return RunInsertDrawingDialog(HWND(), "Report"); });
    EXPECT_EQ(LastHelpRequest.context, 1249) << (key ? "F1" : "Help");
    EXPECT_EQ(result, static_cast<int>(IDC_INSERT_NEW)) << (key ? "F1" : "Help");
  }
}

// Any template with OK and Cancel will do for the empty procedure.
TEST_F(SmallDialogsTest, DummyDialogEndsOnOkOnly) {
  RegisterProgramDialogs();
  // Cancel comes first and must be ignored, so that the 1 is the answer OK gives.
  int result = RunScripted({Press(IDCANCEL), Press(IDOK)}, [] {
    return DialogBox(AppInstance, MAKEINTRESOURCE(IDD_PASTE_SPECIAL), HWND(), DUMMYDLG);
  });
  EXPECT_EQ(result, 1);
}

}  // namespace
