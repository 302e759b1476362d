// The quick-effect table as the Quick Vexo dialog lists it, the preview's
// placement in its frame, and the apply sequence around a recipe.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <string>

#include "app/dialogs/quickeffectsdlg.h"
#include "app/startup.h"
#include "base/commandids.h"
#include "base/dlghelp.h"
#include "base/res/dialogs.h"
#include "effects/quickeffects.h"
#include "../model/enginefixture.h"
#include "frame_fixture.h"

namespace {

// Expected values are written out here rather than derived from the table, so a change to the
// table has to be repeated by hand. Headings have zero preview and sound and no recipe; in each
// effect row the preview is the name plus 3030, as in 172 and 3202.
struct ExpectedRow {
  uint16_t name;
  const char* text;
  uint16_t preview;
  uint16_t sound;
  bool recipe;
};
// Rows are compared by index, so their order counts, and the two leading blanks belong to the
// text. An extra row fails to compile; a missing one leaves a null text that the string comparison
// rejects.
constexpr ExpectedRow kRows[kQuickEffectRows] = {
    {170, "Shading effects", 0, 0, false},   {172, "  Chrome", 3202, 5, true},
    {174, "  Blue Steel", 3204, 5, true},    {176, "  Glow", 3206, 5, true},
    {178, "  Backlight", 3208, 5, true},     {180, "  Reflection", 3210, 5, true},
    {182, "  Simple emboss", 3212, 5, true}, {184, "  Fancy emboss", 3214, 5, true},
    {186, "  Standard extrude", 3216, 5, true}, {188, "  Shaded depth", 3218, 5, true},
    {190, "Text effects", 0, 0, false},      {191, "  Three dimensional", 3221, 5, true},
    {192, "  Fit between corners", 3222, 5, true}, {194, "  Fit inside circle", 3224, 5, true},
    {196, "  Fit inside oval", 3226, 5, true}, {198, "  Fit around circle", 3228, 5, true},
    {200, "Shadows", 0, 0, false},           {202, "  Drop shadow", 3232, 5, true},
    {204, "  Tilted shadow", 3234, 5, true}, {206, "  Skewed shadow", 3236, 5, true},
    {208, "  Transparent", 3238, 5, true},   {210, "Fills", 0, 0, false},
    {212, "  Clouds", 3242, 5, true},        {214, "  Dark wood", 3244, 5, true},
    {216, "  Light wood", 3246, 5, true},    {218, "  Fancy stuff", 3248, 5, true},
    {220, "  Bad reception", 3250, 5, true}, {222, "  Cowhide", 3252, 6, true},
    {224, "  Red stone", 3254, 5, true},     {226, "Sweeps", 0, 0, false},
    {228, "  Quarter sweep", 3258, 5, true}, {230, "  Full sweep", 3260, 5, true},
    {232, "  Swoosh", 3262, 8, true},        {234, "Bitmap effects", 0, 0, false},
    {236, "  Spatters", 3266, 5, true},  {238, "  Rain on glass", 3268, 9, true},
    {240, "  Shower glass", 3270, 9, true},  {242, "  Frosted glass", 3272, 7, true},
    {244, "  Blobby", 3274, 5, true},        {246, "  Mirage", 3276, 5, true},
    {248, "  Mosaic", 3278, 5, true},
};

HWND ApplyButton() { return GetDlgItem(QuickEffectsDialog, IDC_QUICK_APPLY); }

// LB_SETCURSEL sends no LBN_SELCHANGE of its own, so the notification is sent by hand. Without it
// the dialog would not learn of the new row and the Apply button would keep its old state.
void SelectRow(int row) {
  SendDlgItemMessage(QuickEffectsDialog, IDC_QUICK_LIST, LB_SETCURSEL, row, 0);
  HWND list = GetDlgItem(QuickEffectsDialog, IDC_QUICK_LIST);
  // The 16-bit WM_COMMAND layout: the control's id alone in wParam, its handle in the low word of
  // lParam and the notification code in the high word.
  SendMessage(QuickEffectsDialog, WM_COMMAND, IDC_QUICK_LIST, MAKELPARAM(list.value, LBN_SELCHANGE));
}

TEST_F(FrameTest, QuickEffectsListTheRowsAndOfferApplyOnlyForEffects) {
  Command(CMD_QUICK_EFFECTS);
  HWND dialog = QuickEffectsDialog;
  ASSERT_TRUE(dialog);
  char title[32] = {};
  GetWindowText(dialog, title, sizeof title);
  EXPECT_STREQ(title, "Quick Vexo");
  EXPECT_EQ(SendDlgItemMessage(dialog, IDC_QUICK_LIST, LB_GETCOUNT, 0, 0), kQuickEffectRows);
  // Row 0 is a heading, so the list opens on row 1, the first one that can be applied.
  EXPECT_EQ(SendDlgItemMessage(dialog, IDC_QUICK_LIST, LB_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(IsWindowEnabled(ApplyButton()));
  for (int i = 0; i < kQuickEffectRows; ++i) {
    const QuickEffectRow& row = QuickEffectTable[i];
    EXPECT_EQ(row.name, kRows[i].name) << i;
    EXPECT_STREQ(row.text, kRows[i].text) << i;
    EXPECT_EQ(row.preview, kRows[i].preview) << i;
    EXPECT_EQ(row.sound, kRows[i].sound) << i;
    EXPECT_EQ(row.recipe != nullptr, kRows[i].recipe) << i;
    char text[64] = {};
    SendDlgItemMessage(dialog, IDC_QUICK_LIST, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, kRows[i].text) << i;
    // Each pass moves the selection, so the loop ends on the last row. The check after the second
    // command relies on that: a dialog built anew would be back on row 1.
    SelectRow(i);
    EXPECT_EQ(bool(IsWindowEnabled(ApplyButton())), kRows[i].recipe) << i;
  }
  // The command again leaves the one dialog as it is.
  Command(CMD_QUICK_EFFECTS);
  EXPECT_EQ(QuickEffectsDialog, dialog);
  EXPECT_EQ(SendDlgItemMessage(dialog, IDC_QUICK_LIST, LB_GETCURSEL, 0, 0), kQuickEffectRows - 1);
  // The handle kept in the local lets the window itself be tested after the global has been
  // cleared.
  SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(QuickEffectsDialog);
  EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(FrameTest, QuickEffectsDialogAnswersF1AndItsPrivateMessagesAndRollsUp) {
  Command(CMD_QUICK_EFFECTS);
  HWND dialog = QuickEffectsDialog;
  ASSERT_TRUE(dialog);
  for (UINT message : {4591u, 4592u}) {
    // Starts nonzero so that reading 0 afterwards proves the dialog wrote through the pointer.
    uint16_t word = 0xBEEF;
    SendMessage(dialog, message, 0, reinterpret_cast<LPARAM>(&word));
    EXPECT_EQ(word, 0) << message;
    // A dialog procedure's return value only says whether it handled the message; the answer
    // proper is left in DWL_MSGRESULT.
    EXPECT_EQ(GetWindowLong(dialog, DWL_MSGRESULT), 1) << message;
  }
  // F1 pressed in the dialog (the message filter forwards it from a
  // control) asks for the dialog's help.
  const uint32_t helpBefore = HelpRequestCount;
  SendMessage(dialog, WM_KEYDOWN, VK_F1, 0);
  EXPECT_EQ(HelpRequestCount, helpBefore + 1);
  EXPECT_EQ(LastHelpRequest.context, 477);
  EXPECT_EQ(LastHelpRequest.kind, kHelpContext);
  RECT full, rolled, back;
  GetWindowRect(dialog, &full);
  // A double click on the caption rolls the dialog up, and a press on the minimize button brings
  // back the full height. Only heights are compared.
  SendMessage(dialog, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
  Drain();
  GetWindowRect(dialog, &rolled);
  EXPECT_LT(rolled.bottom - rolled.top, full.bottom - full.top);
  SendMessage(dialog, WM_NCLBUTTONDOWN, HTMINBUTTON, 0);
  Drain();
  GetWindowRect(dialog, &back);
  EXPECT_EQ(back.bottom - back.top, full.bottom - full.top);
  SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
}

// The client loses one unit on each side to the frame, and the picture is centred in the whole
// client. For 96x64 in 122x82, x is (122 - 96) / 2 = 13 and y is 9. A client 62 wide leaves 60, so
// 120x80 is halved to 60x40 and y becomes (82 - 40) / 2 = 21. Odd remainders round down: a 1x1
// picture sits at 60, 40.
TEST(QuickEffectPreview, LargerPicturesShrinkKeepingTheirAspectSmallerOnesSitCentred) {
  struct Case {
    RECT client;
    int width, height;
    PreviewPlacement expected;
  };
  const Case cases[] = {
      {{0, 0, 122, 82}, 96, 64, {13, 9, 96, 64}},   // smaller: its own size, centred
      {{0, 0, 122, 82}, 120, 80, {1, 1, 120, 80}},  // exactly inside the white frame
      {{0, 0, 62, 82}, 120, 80, {1, 21, 60, 40}},   // too wide: halved, aspect kept
      {{0, 0, 202, 42}, 120, 80, {71, 1, 60, 40}},  // too tall
      {{0, 0, 122, 82}, 1, 1, {60, 40, 1, 1}},      // never enlarged
      {{0, 0, 122, 82}, 0, 0, {0, 0, 0, 0}},        // no picture
  };
  for (const Case& c : cases) {
    PreviewPlacement at = PlacePreview(c.client, c.width, c.height);
    EXPECT_EQ(at.x, c.expected.x) << c.width << "x" << c.height;
    EXPECT_EQ(at.y, c.expected.y) << c.width << "x" << c.height;
    EXPECT_EQ(at.width, c.expected.width) << c.width << "x" << c.height;
    EXPECT_EQ(at.height, c.expected.height) << c.width << "x" << c.height;
  }
}

// Recipes standing for the ways a recipe ends; the failing ones duplicate
// the selection twice first, so that their partial result shows.
uint16_t DuplicateTwice() {
  ModifyRequest request{};
  Modify(MK_DUPLICATE, &request);
  Modify(MK_DUPLICATE, &request);
  return 0;
}
uint16_t FailsSilently() {
  DuplicateTwice();
  return 0x8000;
}
uint16_t RefusesWithItsOwnMessage() {
  // Setting the flag tells the apply sequence that the recipe has already shown its message. No
  // box is really opened here, so the journal must stay empty; the zero status still lets the
  // sound play.
  QuickEffectFailed = 1;
  return 0;
}
uint16_t FailsAfterItsOwnMessage() {
  DuplicateTwice();
  QuickEffectFailed = 1;
  // A small nonzero status is a failure too: 2 lies below the 0x4000 bound used for Draw in SetUp,
  // yet it must silence the sound.
  return 2;
}

class QuickApply : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UserTestReset();
    ResetFrameState();
    // Saved before anything in this SetUp can assert: TearDown runs even after a fatal failure
    // here and copies this value back.
    savedSounds_ = SoundServices;
    SoundServices.playSound = RecordSound;
    frame_ = CreateTestFrame();
    ASSERT_TRUE(frame_);
    RegisterQuickEffectStrings();
    ASSERT_LT(Draw(0, 0), 0x4000);
    SelectOnly(1, 0);
    MessageBoxJournalClear();
  }
  void TearDown() override {
    SoundServices = savedSounds_;
    UserTestReset();
    ResetFrameState();
    EngineTest::TearDown();
  }
  HWND frame_;
  decltype(SoundServices) savedSounds_;
};

// The two outcomes are independent: the returned status decides the sound, while the message needs
// a failing status and a clear flag.
TEST_F(QuickApply, AFailureIsReportedOnlyWhenTheRecipeShowedNoMessageAndUndoesAsOneStep) {
  struct Case {
    QuickEffectRecipe recipe;
    bool message;
    bool sound;
    size_t objects;  // after the recipe
  };
  const Case cases[] = {
      {FailsSilently, true, false, 3},
      {RefusesWithItsOwnMessage, false, true, 1},
      {FailsAfterItsOwnMessage, false, false, 3},
      {DuplicateTwice, false, true, 3},
  };
  for (const Case& c : cases) {
    MessageBoxJournalClear();
    ClearEntryCallJournal();
    // A stale flag left standing would suppress the message expected from FailsSilently.
    QuickEffectFailed = 1;  // cleared before the recipe runs
    // Sound 7 differs from the 5 in the table's own Glow row, so the check below shows that the
    // sound comes from the row passed in.
    const QuickEffectRow glow{176, "  Glow", 3206, 7, c.recipe};
    ApplyQuickEffect(glow);
    // Fatal on a mismatch, because the entry at index 0 is read next.
    ASSERT_EQ(MessageBoxJournal().size(), c.message ? 1u : 0u) << c.objects << c.sound;
    if (c.message) {
      EXPECT_EQ(MessageBoxJournal()[0].caption, "  Glow");
      EXPECT_EQ(MessageBoxJournal()[0].text,
                "This quick effect has failed.  Use\nUndo (under the Edit menu)\nto reverse the effect.");
      EXPECT_TRUE(MessageBoxJournal()[0].type & MB_ICONEXCLAMATION);
    }
    EXPECT_EQ(EntryCalled("PlayEventSound", 7), c.sound);
    EXPECT_EQ(Live(1).size(), c.objects);
    // This recipe changed nothing, so there is no step of its own to undo.
    if (c.objects == 1) continue;
    // What the recipe did before it failed is one step.
    ModifyRequest undo{};
    // A single Undo must go from three objects to one, taking back both duplicates together.
    Modify(MK_UNDO, &undo);
    EXPECT_EQ(Live(1).size(), 1u);
    // Gives the next recipe one selected object to start from, as SetUp did for the first.
    SelectOnly(1, 0);
  }
  // A heading runs nothing and says nothing.
  MessageBoxJournalClear();
  ApplyQuickEffect(QuickEffectTable[0]);
  EXPECT_TRUE(MessageBoxJournal().empty());
}

}  // namespace
