// Editing fills and line colours through the dialog of their kind, with
// stand-in dialogs that change what they are given.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <cstring>

#include "app/dialogs/coloredit.h"
#include "model/atoms.h"
#include "model/attributes.h"
#include "model/geometry.h"
#include "app/document/docwindow.h"
#include "app/document/filedialogs.h"
#include "text/ui/texttool.h"

namespace {

UINT g_template;
HWND g_destroy;
// Plays a user who edits and presses OK. The request is ignored: the edits go into the globals
// CurrentAttributes and DialogColor, and the callers under test must carry them from there into
// the record or line.
int StandIn(UINT templateId, HWND, const ColorDialogRequest*) {
  g_template = templateId;
  if (templateId == CDT_GRADIENT_FILL) {
    SetAtomWord(CurrentAttributes.gradient, kGradSteps, 33);
    SetAtomColor(CurrentAttributes.endColour, kColorDisplayByte, kColorValueByte, ColorValue{0, 200, 0, 0, 200, 128});
  }
  if (templateId == CDT_MIX_COLORS) DialogColor = ColorValue{200, 0, 0, 200, 200, 128};
  // Destroying the window before returning 1 makes the dialog report success to an owner that no
  // longer exists.
  if (g_destroy) DestroyWindow(g_destroy);
  return 1;
}
// Returns -1, as DialogBox does when it cannot create the dialog, and leaves all attributes
// untouched.
int NotMade(UINT templateId, HWND, const ColorDialogRequest*) {
  g_template = templateId;
  return -1;
}

class ColorEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitAttributeDefaults();
    ColorDialogRunner = StandIn;
    g_template = 0;
    g_destroy = HWND();
    owner_ = CreateWindow("STATIC", "owner", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 50, HWND(), HMENU(), HINSTANCE(),
                          nullptr);
  }
  void TearDown() override {
    ColorDialogRunner = RunColorDialogByTemplate;
    // One test has its owner destroyed while the dialog runs, hence the IsWindow check.
    if (owner_ && IsWindow(owner_)) DestroyWindow(owner_);
    InitAttributeDefaults();
  }
  HWND owner_{};
};

TEST_F(ColorEditTest, AGradientComesBackEditedWhileTheCurrentAttributesStay) {
  ColorRecord r{};
  r.kind = FK_GRADIENT;
  CopyWords(r.gradient, CurrentAttributes.gradient, kGradientWords);
  CopyWords(r.start, CurrentAttributes.startColour, kSolidFillWords);
  CopyWords(r.end, CurrentAttributes.startColour, kSolidFillWords);
  // StandIn writes its 33 steps and end colour straight into CurrentAttributes, so equal snapshots
  // prove that EditFillColor put the old attributes back after copying the result into r.
  AttributeSet before;
  SaveAttributes(&before);
  EXPECT_NE(EditFillColor(owner_, &r), 0);
  EXPECT_EQ(g_template, CDT_GRADIENT_FILL);
  EXPECT_EQ(AtomWord(r.gradient, kGradSteps), 33);
  EXPECT_EQ(AtomColorValue(r.end, kColorValueByte).cyan, 200);
  AttributeSet after;
  SaveAttributes(&after);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  // An owner left disabled would take no more input once the dialog is gone.
  EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(ColorEditTest, NoneComesBackFromTheMixerAsAMixedColour) {
  ColorRecord r{};
  r.kind = FK_NONE;
  EXPECT_NE(EditFillColor(owner_, &r), 0);
  EXPECT_EQ(g_template, CDT_MIX_COLORS);
  EXPECT_EQ(r.kind, FK_COLOR);
  // The kind is held twice, in the record and in the flag byte of its start atom, and both must
  // change from none to colour.
  EXPECT_EQ(AtomFlagByte(r.start), FK_COLOR);
  EXPECT_EQ(AtomColorValue(r.start, kColorValueByte).magenta, 200);
  uint16_t line[kLineEffectWords] = {};
  MakeLineStyleAtom(line, FK_NONE);
  EXPECT_EQ(EditLineColor(owner_, line), 1);
  EXPECT_EQ(AtomFlagByte(line), FK_COLOR);
  EXPECT_EQ(AtomColorValue(line, kLineColorValueByte).yellow, 200);
}

// StandIn returns 1 here, yet the result must be 0 and the record must stay the same byte for
// byte.
TEST_F(ColorEditTest, AnOwnerDestroyedWhileTheDialogRunsIsACancel) {
  ColorRecord r{};
  r.kind = FK_COLOR;
  CopyWords(r.start, CurrentAttributes.startColour, kSolidFillWords);
  ColorRecord before = r;
  g_destroy = owner_;
  EXPECT_EQ(EditFillColor(owner_, &r), 0);
  EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
}

TEST_F(ColorEditTest, ADialogThatCannotBeMadeIsReportedAndChangesNothing) {
  ColorDialogRunner = NotMade;
  // The location is a number looked for in the message text: both fill kinds share 6102, while
  // lines report 6101.
  struct Case {
    uint16_t kind;
    bool line;
    const char* location;
  } cases[] = {{FK_COLOR, false, "6102"}, {FK_GRADIENT, false, "6102"}, {FK_COLOR, true, "6101"}};
  for (const Case& c : cases) {
    // Cleared for each case, so that the count of one below covers this case alone.
    MessageBoxJournalClear();
    ColorRecord r{};
    r.kind = c.kind;
    CopyWords(r.start, CurrentAttributes.startColour, kSolidFillWords);
    ColorRecord before = r;
    uint16_t line[kLineEffectWords] = {};
    MakeLineStyleAtom(line, uint8_t(c.kind));
    if (c.line) {
      EXPECT_EQ(EditLineColor(owner_, line), 0);
    } else {
      EXPECT_EQ(EditFillColor(owner_, &r), 0);
      EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
    }
    // Fatal, because back() on an empty journal would be undefined.
    ASSERT_EQ(MessageBoxJournal().size(), 1u) << c.location;
    EXPECT_EQ(MessageBoxJournal().back().caption, "Attributes");
    EXPECT_NE(MessageBoxJournal().back().text.find(c.location), std::string::npos);
    EXPECT_TRUE(IsWindowEnabled(owner_));
  }
}

}  // namespace
