// The Bitmap Attributes dialog over a selection of bitmap objects: the
// check box's three states, OK setting or clearing the outline flag on
// every selected bitmap (the colour-reference flag kept) as one step,
// Cancel changing nothing, and a beep without a selected bitmap.
#include "app/dialogs/bitmapdlg.h"

#include <gtest/gtest.h>

#include "../model/enginefixture.h"
#include "base/res/dialogs.h"
#include "model/bitmaps.h"
#include "tests/support/dialog_script.h"

namespace {

// Builds path objects word by word, runs the dialog from a list of scripted steps and reads the
// subpath flags back from the list.
class BitmapDialogTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UserTestReset();
    ResetBitmapTable();
  }
  void TearDown() override {
    UserTestSetIdleHook(nullptr);
    UserTestReset();
    ResetBitmapTable();
    EngineTest::TearDown();
  }
  // A path object holding one bitmap subpath with the flags given.
  static void AddBitmap(int16_t list, uint16_t subpathFlags) {
    // One buffer holds the instance header, the subpath header and the bitmap atom back to back.
    std::vector<uint16_t> w(kInstHeaderWords + kSubpathHeaderWords + kBitmapWords);
    uint16_t* length = nullptr;
    MakePathInstHeader(w.data(), &length, 0);
    uint16_t* sub = w.data() + kInstHeaderWords;
    uint16_t* subLength = nullptr;
    MakeSubpathAtom(sub, &subLength, int16_t(subpathFlags), 0, 100, 0, 100);
    // Stores the flags word whole, so it holds exactly the caller's flags whatever the subpath
    // maker put there.
    SetAtomWord(sub, kSubpathFlags, subpathFlags);
    uint8_t key[kBitmapKeyBytes] = {'A'};
    int16_t placement[8] = {0, 100, 0, 100, 0, 0, 100, 100};
    MakeBitmapAtom(sub + kSubpathHeaderWords, key, placement, HGLOBAL(), HGLOBAL(), 0);
    // Lengths nest: the subpath grows by the bitmap atom, the object by the subpath header and the
    // bitmap atom together.
    GrowAtomLength(subLength, kBitmapWords);
    GrowAtomLength(length, uint16_t(kSubpathHeaderWords + kBitmapWords));
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.list = list;
    rq.data = w.data();
    rq.count = uint16_t(w.size());
    ASSERT_EQ(ListMgr(LM_APPEND, &rq), LS_OK);
  }
  static std::vector<uint16_t> SubpathFlags(int16_t list) {
    std::vector<uint16_t> out;
    for (uint16_t* r : Live(list)) out.push_back(AtomWord(r + kInstHeaderWords, kSubpathFlags));
    return out;
  }
  static int Run(std::vector<DialogStep> steps, UINT* shown) {
    // Put in front of the caller's steps, this reads the box before any click, so it reports the
    // state the dialog opened with.
    auto read = [shown](HWND d) { *shown = IsDlgButtonChecked(d, IDC_BITMAP_IN_OUTLINE); };
    steps.insert(steps.begin(), read);
    return RunScripted(std::move(steps), [] { return RunBitmapAttributesDialog(HWND()); });
  }
};

constexpr uint16_t kOutline = kBitmapInOutline;

TEST_F(BitmapDialogTest, TheBoxShowsTheSelectionAndOkAppliesItToEveryBitmap) {
  struct Case {
    const char* what;
    std::vector<uint16_t> flags;  // of the two bitmaps
    UINT shown;
    std::vector<DialogStep> clicks;
    std::vector<uint16_t> after;
  };
  const uint16_t plain = SF_BITMAP, outlined = SF_BITMAP | kOutline, reference = SF_BITMAP | SF_COLOR_REFERENCE;
  // In the last case a single click on the grey box has to check it, so both bitmaps end up
  // outlined.
  const Case cases[] = {
      {"both shown: unchecked by a click", {outlined, outlined}, BST_CHECKED, {Press(int(IDC_BITMAP_IN_OUTLINE))},
       {plain, plain}},
      {"none shown: checked by a click", {plain, plain}, BST_UNCHECKED, {Press(int(IDC_BITMAP_IN_OUTLINE))},
       {outlined, outlined}},
      {"they differ: grey, and OK clears it", {outlined, plain}, BST_INDETERMINATE, {}, {plain, plain}},
      {"the colour reference is kept", {reference, outlined}, BST_INDETERMINATE, {Press(int(IDC_BITMAP_IN_OUTLINE))},
       {reference | kOutline, outlined}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.list = 1;
    // Deleting and creating list 1 again drops the bitmaps of the case before.
    ListMgr(LM_DELETE_LIST, &rq);
    ListMgr(LM_CREATE, &rq);
    for (uint16_t f : c.flags) AddBitmap(1, f);
    // A hidden layer's bitmap is neither read nor changed.
    AddBitmap(2, outlined);
    // Were this outlined bitmap read, the case with two plain ones would open grey instead of
    // unchecked.
    ListDescriptorOf(2)->hidden = 1;
    SelectWhere([](int16_t, int, uint16_t*) { return true; });
    std::vector<DialogStep> steps = c.clicks;
    steps.push_back(Press(IDOK));
    // 99 is none of the three button states, so a dialog that never ran its first step fails the
    // comparison below.
    UINT shown = 99;
    EXPECT_EQ(Run(steps, &shown), 1);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(SubpathFlags(1), c.after);
    // List 2 is shown again and emptied, so the next case adds its hidden bitmap to a fresh list.
    ListDescriptorOf(2)->hidden = 0;
    rq.list = 2;
    ListMgr(LM_DELETE_LIST, &rq);
    ListMgr(LM_CREATE, &rq);
  }
}

TEST_F(BitmapDialogTest, CancelChangesNothingAndWithoutBitmapsApplyingBeeps) {
  AddBitmap(1, SF_BITMAP | kOutline);
  SelectWhere([](int16_t, int, uint16_t*) { return true; });
  UINT shown = 0;
  // The click changes the box before Cancel, so the flag checked next shows that the change stayed
  // in the dialog.
  EXPECT_EQ(Run({Press(int(IDC_BITMAP_IN_OUTLINE)), Press(IDCANCEL)}, &shown), 0);
  EXPECT_EQ(SubpathFlags(1), std::vector<uint16_t>{SF_BITMAP | kOutline});

  SelectionQuery none{};
  SelectObjects(SK_DESELECT_ALL, &none);
  // The journal may hold earlier beeps, so the test compares against its size at this point.
  size_t beeps = MessageBeepJournal().size();
  // These flags lack the outline bit that the bitmap has, so the last check can tell an untouched
  // bitmap from one that was given them.
  ApplyBitmapAttributes(SF_BITMAP);
  EXPECT_EQ(MessageBeepJournal().size(), beeps + 1);
  EXPECT_EQ(SubpathFlags(1), std::vector<uint16_t>{SF_BITMAP | kOutline});
}

}  // namespace
