/*
 * Drives the text editor through its commands, caret moves and mouse selection, and checks the
 * text object it keeps in the edit buffer. A test opens a block, types into it key by key, and
 * then compares characters, line positions or the object's raw words. The main yardstick is that
 * the words after an edit equal those of a copy laid out afresh from its first character. Further
 * fixtures add a drawing surface, for the caret, highlight and frame, and a list store with undo,
 * for committing blocks. Direct changes to the atoms must be followed by updating the buffer's
 * count and locating the caret again.
 */
#include "model/documentrecord.h"
#include "text/textedit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "model/atomedit.h"
#include "base/atombuffer.h"
#include "base/frameservices.h"
#include "base/iconbarcalls.h"
#include "base/preferences.h"
#include "model/modify.h"
#include "base/menuitems.h"
#include "model/viewservices.h"
#include "tests/render/view_fixture.h"
#include "textfixture.h"

namespace {

// Holds one edit state and the helpers that fill and read it. Editing is ended before the base
// class takes its settings down.
class TextEditor : public textfixture::TextSettingsTest {
 protected:
  void TearDown() override {
    EndTextEditing(&state);
    TextSettingsTest::TearDown();
  }
  // A new block in the frame, point text when asked.
  void Open(Coord left = 0, Coord top = 3000, Coord right = 3000, Coord bottom = 2000, bool point = false) {
    // Starting comes first, because the frame and origin set next belong to the state that the
    // new-block command reads. A failed assertion here leaves only Open, not the calling test.
    ASSERT_EQ(TextEditCommand(kEditStart, &state, 0), 0);
    state.frame = {left, top, right, bottom};
    state.origin = {left, Coord(top - 384)};
    ASSERT_EQ(TextEditCommand(kEditNewBlock, &state, 0), 0);
    if (point) state.flags |= kEditPointText;
  }
  void Type(const std::string& text) {
    // Each character goes through the editor as a separate key press, so every one is wrapped, or
    // refused, on its own. The result is not checked here; tests look at the text and the message
    // journal.
    for (char ch : text) {
      state.lastKey = uint8_t(ch);
      TextEditCommand(kEditInsert, &state, 0);
    }
  }
  std::string Text() {
    std::string s;
    // A null previous character asks for the first one, and a null result ends the walk. An empty
    // block gives an empty string.
    for (uint16_t* c = NextCharacter(state.block, nullptr, nullptr); c; c = NextCharacter(state.block, c, nullptr))
      s += char(CharCode(c));
    return s;
  }
  // The pointers lead into the object itself. An insertion or deletion moves the atoms behind it,
  // so tests call this again after an edit.
  std::vector<uint16_t*> Chars() {
    std::vector<uint16_t*> out;
    for (uint16_t* c = NextCharacter(state.block, nullptr, nullptr); c; c = NextCharacter(state.block, c, nullptr))
      out.push_back(c);
    return out;
  }
  // Turns the caret into the number of characters before it. The state points at the character in
  // front of the caret, and 0 stands for the start of the block.
  int Caret() {
    auto chars = Chars();
    for (size_t i = 0; i < chars.size(); ++i)
      if (chars[i] == state.caret) return int(i) + 1;
    return 0;
  }
  std::vector<uint16_t> Words() { return {state.object, state.object + AtomLength(state.object)}; }
  // The block laid out afresh from its first character.
  std::vector<uint16_t> Fresh() {
    // The copy gets the largest atom size because a new layout may need more words than the
    // present one. The object being edited stays untouched.
    std::vector<uint16_t> copy(kMaxAtomWords, 0);
    std::copy(state.object, state.object + AtomLength(state.object), copy.begin());
    uint16_t* line = FirstTextLineAtom(copy.data());
    uint16_t* first = NextCharacter(line, nullptr, nullptr);
    // An empty block has nothing to wrap and is compared as it stands.
    if (first) {
      RewrapRequest rq{};
      // The wrapping width is taken from the block's own corner points, so it follows a frame that
      // has changed since Open.
      rq.limit = AtomShort(line, kP2X) - AtomShort(line, kP3X);
      rq.baseline = AtomShort(line, kP1Y);
      rq.firstLineDone = 1;
      rq.wholeBlock = 1;
      EXPECT_EQ(RewrapFrom(line, first, FindRunBefore(line, first), &rq), 0);
    }
    // Cut to the final length, since comparing vectors also compares their sizes.
    copy.resize(AtomLength(copy.data()));
    return copy;
  }
  TextEditState state{};
};

// Throws 600 mixed edits at one block and checks after each that wrapping just the changed part
// gave the same words as wrapping everything.
TEST_F(TextEditor, RandomEditsKeepTheGreedyLayout) {
  Open(0, 3000, 2400, 2000);
  // The fixed seed makes a failing step come back when the test is run again.
  std::mt19937 random(4711);
  const std::string keys = "abcdefgh ij  kl\r";
  size_t longest = 0;
  Coord lowest = 2000;
  for (int step = 0; step < 600; ++step) {
    // Of twelve outcomes, seven type a key, one is Backspace, one Delete, two move the caret and
    // one uses the mouse. Typing dominates so that the text grows long enough to wrap.
    int what = int(random() % 12);
    if (what < 7) {
      state.lastKey = uint8_t(keys[random() % keys.size()]);
      TextEditCommand(kEditInsert, &state, 0);
    } else if (what == 7) {
      TextEditCommand(kEditBackspace, &state, 0);
    } else if (what == 8) {
      TextEditCommand(kEditDelete, &state, 0);
    } else if (what < 11) {
      MoveCaret(&state, int16_t(1 + random() % 6), int(random() % 3 == 0), int(random() % 4 == 0));
    } else {
      // Heights run from 1500 to 2999, so some points lie below the original frame, whose bottom
      // is at 2000.
      MouseSelectRequest rq{{Coord(random() % 2400), Coord(1500 + random() % 1500)},
                            {Coord(random() % 2400), Coord(1500 + random() % 1500)}};
      SelectByMouse(int16_t(random() % 4), &rq, &state);
    }
    SCOPED_TRACE("step " + std::to_string(step) + " text \"" + Text() + "\"");
    // The buffer's first word counts itself as well as the object, hence the one extra.
    ASSERT_EQ(state.buffer[0], AtomLength(state.object) + 1);
    ASSERT_TRUE(ObjectIsWellFormed(state.object));
    ASSERT_EQ(Words(), Fresh());
    ASSERT_LE(Caret(), int(Text().size()));
    longest = std::max(longest, Text().size());
    lowest = std::min(lowest, AtomShort(state.block, kP3Y));
  }
  // These last checks prove that the random edits really produced several lines, without which the
  // layout comparison would show little.
  EXPECT_GT(longest, 30u);
  EXPECT_LT(lowest, 2000) << "the frame grew down with the text";
}

// Compares whole objects, so even a changed run or line would be noticed, not just changed text.
// The last steps then remove one character from each side of the caret.
TEST_F(TextEditor, BackspaceAtTheStartAndDeleteAtTheEndDoNothing) {
  Open();
  Type("ab");
  MoveCaret(&state, kCaretHome, 0, 1);
  std::vector<uint16_t> before = Words();
  TextEditCommand(kEditBackspace, &state, 0);
  EXPECT_EQ(Words(), before);
  MoveCaret(&state, kCaretEnd, 0, 1);
  TextEditCommand(kEditDelete, &state, 0);
  EXPECT_EQ(Words(), before);
  TextEditCommand(kEditBackspace, &state, 0);
  EXPECT_EQ(Text(), "a");
  MoveCaret(&state, kCaretLeft, 0, 0);
  TextEditCommand(kEditDelete, &state, 0);
  EXPECT_EQ(Text(), "");
}

TEST_F(TextEditor, ReturnInAJustifiedParagraphMakesALastLine) {
  // The alignment must be set before Open, as the new block takes it from the current settings.
  TextDrawingSettings text = TextSettings;
  text.byte1 = kAlignJustify;
  SetTextSettings(text);
  Open(0, 3000, 2000, 2000);
  Type("aaa bbb ccc ddd eee fff");
  auto chars = Chars();
  ASSERT_NE(LineKey(chars[0]), LineKey(chars.back())) << "the paragraph wraps";
  // The fifth character is the first 'b'. Its position contains the extra width that justifying
  // put into the gap before it.
  int32_t stretched = AtomShort(chars[4], kCharX);
  // The caret after "bbb", then a CR.
  MoveCaret(&state, kCaretHome, 0, 1);
  // Seven steps pass "aaa", the space and "bbb". The space before "ccc" therefore opens the second
  // paragraph.
  for (int i = 0; i < 7; ++i) MoveCaret(&state, kCaretRight, 0, 0);
  Type("\r");
  EXPECT_EQ(Text(), "aaa bbb\r ccc ddd eee fff");
  chars = Chars();
  // "aaa bbb" now ends its paragraph: left-aligned, no extra in its gap.
  EXPECT_LT(AtomShort(chars[4], kCharX), stretched);
  EXPECT_EQ(AtomShort(chars[4], kCharX),
            AtomShort(chars[3], kCharX) + AtomShort(chars[3], kCharAdvance) + AtomShort(chars[4], kCharKerning));
  EXPECT_EQ(Words(), Fresh());
}

// A paragraph's alignment lives in its runs. Once the CR between two paragraphs is replaced, the
// runs that remain must agree, and the first paragraph's value wins.
TEST_F(TextEditor, ReplacingASelectionAcrossParagraphsMergesThemWithTheFirstAlignment) {
  TextDrawingSettings text = TextSettings;
  text.byte1 = kAlignCentre;
  SetTextSettings(text);
  Open();
  Type("abc\rdef");
  // The second paragraph is right-aligned.
  uint16_t done = 0;
  TextRunValues right = RunValuesOf(state.insertRun);
  right.alignment = kAlignRight;
  // The run goes in front of 'd', the fifth character, since the CR counts as the fourth.
  InsertRunAtom(state.object, Chars()[4], &done, right);
  ASSERT_EQ(done, 1);
  // The run was inserted without the editor knowing. The count in the buffer has to catch up, and
  // the caret pointer has to be found again because atoms have moved.
  UpdateEditBufferCount(&state);
  LocateCaret(&state, Chars().back());
  // From after 'a' to after 'e'.
  MoveCaret(&state, kCaretHome, 0, 1);
  MoveCaret(&state, kCaretRight, 0, 0);
  // The five steps cover 'b', 'c', the CR, 'd' and 'e', leaving 'a' and 'f' around the typed
  // letter.
  for (int i = 0; i < 5; ++i) MoveCaret(&state, kCaretRight, 1, 0);
  EXPECT_EQ(CountSelectedCharacters(state.object), 5);
  Type("x");
  EXPECT_EQ(Text(), "axf");
  for (uint16_t* a = NextChild(state.block, nullptr); a; a = NextChild(state.block, a))
    if (IsTextRun(a)) {
      EXPECT_EQ(AtomByte(a, kRunAlignmentByte), kAlignCentre);
    }
  EXPECT_EQ(CountSelectedCharacters(state.object), 0);
  EXPECT_EQ(Words(), Fresh());
}

// Point text never wraps but widens its frame. Left-aligned text pushes the right edge out,
// right-aligned text the left edge, and centred text both.
TEST_F(TextEditor, PointTextWidensOnTheSideOfItsAlignment) {
  struct Case {
    uint8_t alignment;
    bool leftMoves, rightMoves;
  } cases[] = {{kAlignLeft, false, true}, {kAlignCentre, true, true}, {kAlignRight, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.alignment));
    TextDrawingSettings text = TextSettings;
    text.byte1 = c.alignment;
    SetTextSettings(text);
    Open(1000, 3000, 1384, 2800, true);
    Type("Point text never wraps");
    auto chars = Chars();
    EXPECT_EQ(LineKey(chars.front()), LineKey(chars.back()));
    EXPECT_EQ(AtomShort(state.block, kP1X) < 1000, c.leftMoves);
    EXPECT_EQ(AtomShort(state.block, kP2X) > 1384, c.rightMoves);
    // Editing ends in each pass so that the next Open starts from a fresh state with the new
    // alignment.
    EndTextEditing(&state);
  }
}

TEST_F(TextEditor, CaretMovesByCharacterWordLineAndBlock) {
  Open();
  Type("one two");
  MoveCaret(&state, kCaretEnd, 0, 0);
  std::vector<uint16_t> before = Words();
  MoveCaret(&state, kCaretRight, 1, 0);
  EXPECT_EQ(Words(), before) << "Shift+Right at the end changes nothing";
  // A move that goes nowhere must not leave an anchor behind, or the next plain edit could act on
  // a selection.
  EXPECT_EQ(state.anchor, nullptr);
  MoveCaret(&state, kCaretHome, 0, 0);
  MoveCaret(&state, kCaretRight, 0, 0);
  // From after 'o', the word move passes "ne" and the space and stops at 4, in front of "two".
  MoveCaret(&state, kCaretRight, 0, 1);
  EXPECT_EQ(Caret(), 4) << "Ctrl+Right stops before the next word";
  MoveCaret(&state, kCaretLeft, 0, 1);
  EXPECT_EQ(Caret(), 0);
  MoveCaret(&state, kCaretEnd, 1, 1);
  EXPECT_EQ(CountSelectedCharacters(state.object), 7);
  // The anchor stays at the block's start. The caret goes back from 7 to 4, which leaves "one "
  // selected.
  MoveCaret(&state, kCaretLeft, 1, 1);
  EXPECT_EQ(CountSelectedCharacters(state.object), 4) << "the selection shrinks back from the anchor";
  MoveCaret(&state, kCaretLeft, 0, 0);
  EXPECT_EQ(CountSelectedCharacters(state.object), 0);
}

// The frame is narrow enough that "these" starts a new line, so one step down from after 'w' must
// land on that line and one step up must return.
TEST_F(TextEditor, UpAndDownKeepTheColumn) {
  Open(0, 3000, 1200, 2000);
  Type("wrap these words\rx");
  auto chars = Chars();
  ASSERT_NE(LineKey(chars[0]), LineKey(chars[5]));
  MoveCaret(&state, kCaretHome, 0, 1);
  MoveCaret(&state, kCaretRight, 0, 0);
  MoveCaret(&state, kCaretDown, 0, 0);
  EXPECT_EQ(LineKey(state.caret), LineKey(chars[5]));
  MoveCaret(&state, kCaretUp, 0, 0);
  EXPECT_EQ(LineKey(state.caret), LineKey(chars[0]));
  int top = Caret();
  MoveCaret(&state, kCaretUp, 0, 0);
  EXPECT_EQ(Caret(), top) << "nothing above the first line";
}

TEST_F(TextEditor, MouseSelection) {
  Open(0, 3000, 3000, 2000);
  Type("first line\rsecond");
  auto chars = Chars();
  // The line's key serves as its height on the page, which puts the click on the first line.
  Coord y1 = LineKey(chars[0]);
  MouseSelectRequest rq{{0, 0}, {Coord(2990), y1}};
  SelectByMouse(kMousePlace, &rq, &state);
  // Ten characters precede the caret, so it stands before the CR and not after it.
  EXPECT_EQ(Caret(), 10) << "a click right of the line's end puts the caret at its end";
  // A point just inside a character's left edge puts the caret in front of it. Dragging from the
  // second character to the thirteenth therefore selects the eleven from 'i' to 's', CR included.
  rq = {{Coord(AtomShort(chars[1], kCharX) + 1), y1}, {Coord(AtomShort(chars[12], kCharX) + 1), LineKey(chars[12])}};
  SelectByMouse(kMouseExtend, &rq, &state);
  EXPECT_EQ(CountSelectedCharacters(state.object), 11);
  // A double-click selects the word and the space after it.
  rq.point = {Coord(AtomShort(chars[2], kCharX) + 1), y1};
  SelectByMouse(kMousePlace, &rq, &state);
  // The word command follows an ordinary click at the same place, as in a real double-click.
  SelectByMouse(kMouseSelectWord, &rq, &state);
  EXPECT_EQ(CountSelectedCharacters(state.object), 6);
  EXPECT_TRUE(state.flags & kEditWordSelection);
  // Typing over a word-wise selection keeps its last space.
  Type("a");
  // Of the six selected characters of "first ", only five are replaced, so the next word stays
  // separate.
  EXPECT_EQ(Text(), "a line\rsecond");
}

TEST_F(TextEditor, ObjectNearTheLimitRefusesTypingOnce) {
  Open(0, 3000, 30000, -20000);
  Type("x\n");
  EXPECT_EQ(Text(), "x") << "a line feed is never stored";
  // Characters up to just over the typing limit, without layout.
  uint16_t done = 1;
  // Inserting atoms directly avoids a new layout for each key. The loop also ends if an insertion
  // reports that it was not done.
  while (AtomLength(state.object) <= kTypingLimitWords && done)
    InsertCharAtom(state.object, state.block, LineAtomEnd(state.block), &done, 'y');
  UpdateEditBufferCount(&state);
  LocateCaret(&state, Chars().back());
  std::vector<uint16_t> before = Words();
  MessageBoxJournalClear();
  // Two refused keys must produce a single message.
  Type("zz");
  EXPECT_EQ(Words(), before);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  // A reverse search limited to position 0 gives 0 only if the message begins with the resource
  // text, which leaves room for words after it.
  EXPECT_EQ(MessageBoxJournal()[0].text.rfind(LoadStringStatic(IDS_TEXT_TOO_MANY_CHARACTERS), 0), 0u);
  TextEditCommand(kEditBackspace, &state, 0);
  Type("z");
  EXPECT_EQ(MessageBoxJournal().size(), 1u) << "typing stays ignored until editing restarts";
  EXPECT_EQ(Text().back(), 'y');
}

}  // namespace

namespace {

// Adds a drawing view, so that tests can compare the surface's pixels before and after something
// is drawn.
class TextEditorOnView : public TextEditor {
 protected:
  void SetUp() override {
    TextEditor::SetUp();
    view.Open(400, 300, 0, 3200);
  }
  void TearDown() override {
    // Caret and highlight are removed while the view is still open, because removing them draws on
    // its surface.
    ShowCaret(kCaretHide, &state);
    UpdateSelectionHighlight(kHighlightHide, &state, nullptr);
    view.Close();
    TextEditor::TearDown();
  }
  // Converts a page position to the pixel column where the view shows it, so that expected caret
  // places can be compared with changed pixels.
  int DeviceX(Coord x) {
    short out[2];
    ViewServices.pageToDevicePoint(0, x, 0, out);
    return out[0];
  }
  // The columns where pixels changed.
  std::vector<int> Columns(const std::vector<COLORREF>& before) {
    // Keeps each changed column once, in the order found. A caret one pixel wide gives a single
    // entry however tall it is.
    std::vector<int> xs;
    for (POINT p : view.surface->Changed(before))
      if (std::find(xs.begin(), xs.end(), p.x) == xs.end()) xs.push_back(p.x);
    return xs;
  }
  StripedDrawingView view;
};

TEST_F(TextEditorOnView, CaretHighlightAndFrameDrawnAndRemovedLeaveThePixels) {
  Open(100, 3000, 1900, 2600);
  Type("Shown and\rremoved");
  // This picture is the reference for both the caret and the highlight. Hiding either must bring
  // back every pixel, not just paint over it.
  std::vector<COLORREF> before = view.surface->Pixels();
  ShowCaret(kCaretShow, &state);
  EXPECT_FALSE(view.surface->Changed(before).empty());
  ShowCaret(kCaretHide, &state);
  EXPECT_TRUE(view.surface->Changed(before).empty());
  MoveCaret(&state, kCaretHome, 0, 1);
  // Twelve steps pass the nine characters of the first line and the CR, so the highlight covers
  // parts of two lines.
  for (int i = 0; i < 12; ++i) MoveCaret(&state, kCaretRight, 1, 0);
  UpdateSelectionHighlight(kHighlightShow, &state, nullptr);
  EXPECT_GT(view.surface->Changed(before).size(), 100u);
  UpdateSelectionHighlight(kHighlightHide, &state, nullptr);
  EXPECT_TRUE(view.surface->Changed(before).empty());
  // The frame is erased to white: on a white view it leaves nothing.
  RECT all{0, 0, 400, 300};
  FillRect(view.surface->dc(), &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  std::vector<COLORREF> white = view.surface->Pixels();
  // The same call draws the frame and takes it away again, and frameState records which of the two
  // comes next.
  ShowTextFrame(&state);
  EXPECT_EQ(state.frameState, 1);
  EXPECT_GT(view.surface->Changed(white).size(), 100u);
  ShowTextFrame(&state);
  EXPECT_EQ(state.frameState, 0);
  EXPECT_TRUE(view.surface->Changed(white).empty());
}

// The caret is moved off the character edge depending on its neighbours. With 384-unit text it
// stands 38 units after a last character, or 12 before a following letter. It stands 16 inside the
// frame at the right limit, and 16 from the line's start in an empty block or after a CR.
TEST_F(TextEditorOnView, CaretColumnByPlacement) {
  struct Case {
    const char* name;
    const char* text;
    int caret;  // characters before the caret
    bool rightEdge;
  } cases[] = {{"after a character", "ab", 2, false},
               {"before a letter", "ab", 1, false},
               {"after a CR", "ab\r", 3, false},
               {"empty block", "", 0, false},
               {"at the frame's right limit", "mmmmmm", 6, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(100, 3000, c.rightEdge ? 900 : 1900, 2600, c.rightEdge);
    Type(c.text);
    if (c.rightEdge) {
      // The point text's frame ends where its last character does.
      SetAtomWord(state.block, kP2X, uint16_t(AtomShort(Chars().back(), kCharX) + AtomShort(Chars().back(), kCharAdvance)));
    }
    auto chars = Chars();
    // The count becomes the pointer the editor uses: the character before the caret, or null for
    // the start of the block.
    LocateCaret(&state, c.caret ? chars[size_t(c.caret - 1)] : nullptr);
    Coord expected = 0;
    if (std::string(c.name) == "after a character")
      expected = Coord(AtomShort(chars[1], kCharX) + AtomShort(chars[1], kCharAdvance) + 384 / 10);
    else if (std::string(c.name) == "before a letter")
      expected = Coord(AtomShort(chars[1], kCharX) - 384 / 30);
    else if (std::string(c.name) == "at the frame's right limit")
      expected = Coord(AtomShort(state.block, kP2X) - 16);
    else
      expected = Coord(AtomShort(state.block, kLineRefX) + 16);
    std::vector<COLORREF> before = view.surface->Pixels();
    ShowCaret(kCaretShow, &state);
    // Demands exactly one changed column, so a caret that is too wide or misplaced by a pixel
    // fails.
    EXPECT_EQ(Columns(before), std::vector<int>{DeviceX(expected)});
    ShowCaret(kCaretHide, &state);
    EndTextEditing(&state);
  }
}

// The buttons are brought up to date by the highlight call, not by the caret move, so each move is
// followed by that call before the states are read.
TEST_F(TextEditorOnView, CutAndCopyButtonsFollowTheSelection) {
  const uint16_t commands[] = {CMD_CUT, CMD_COPY};
  CreateCommandIconBar(commands, 2);
  auto state_of = [](UINT command) { return IconButtonState(uint16_t(command)); };
  Open();
  Type("cut me");
  // Extending by a word to the left selects "me".
  MoveCaret(&state, kCaretLeft, 1, 1);
  UpdateSelectionHighlight(kHighlightShow, &state, nullptr);
  EXPECT_EQ(state_of(CMD_CUT), kIconNormal);
  EXPECT_EQ(state_of(CMD_COPY), kIconNormal);
  MoveCaret(&state, kCaretLeft, 0, 0);
  UpdateSelectionHighlight(kHighlightShow, &state, nullptr);
  EXPECT_EQ(state_of(CMD_CUT), kIconDisabled);
  EXPECT_EQ(state_of(CMD_COPY), kIconDisabled);
  DestroyCommandIconBar();
}

}  // namespace

namespace {

// The block starts close to the lower limit of the drawing, so a second line has no room. A key
// that would force one is undone completely, and the ten refused keys give one message in all.
TEST_F(TextEditor, ACharacterThatWouldLeaveTheDrawingIsTakenBack) {
  Open(0, -22400, 2000, -22900);
  Type("aaaa bbbb");
  auto chars = Chars();
  ASSERT_EQ(chars.size(), 9u);
  ASSERT_EQ(LineKey(chars.front()), LineKey(chars.back())) << "one line so far";
  std::vector<uint16_t> before = Words();
  MessageBoxJournalClear();
  // The next word no longer fits on the line; the line below would lie
  // under the drawing.
  Type("cccccccccc");
  EXPECT_EQ(Words(), before);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].text.rfind(LoadStringStatic(IDS_TEXT_TOO_FAR_OFF_PAGE), 0), 0u);
  // Taking a character back must also restore the count in front of the object.
  EXPECT_EQ(state.buffer[0], AtomLength(state.object) + 1);
}

// The CR itself is accepted, since it still stands on the first line. Only the first character
// after it needs a baseline on the new line, and that one is refused.
TEST_F(TextEditor, APointTextLineBelowTheDrawingIsTakenBack) {
  Open(0, -22400, 2000, -22900, true);
  Type("aaaa\r");
  std::vector<uint16_t> before = Words();
  MessageBoxJournalClear();
  // The new paragraph's first character would put its baseline under the
  // drawing.
  Type("b");
  EXPECT_EQ(Words(), before);
  EXPECT_EQ(Text(), "aaaa\r");
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].text.rfind(LoadStringStatic(IDS_TEXT_TOO_FAR_OFF_PAGE), 0), 0u);
  for (uint16_t* c : Chars()) EXPECT_GE(AtomShort(c, kCharY), kLowestTextCoord);
}

}  // namespace

namespace {

// Adds the list store and the undo machinery that committing needs. The undo depth and current
// layer are set before the modify module is initialised.
class TextEditorCommit : public TextEditor {
 protected:
  void SetUp() override {
    TextEditor::SetUp();
    // Remembers whether the shared atom buffer was already there, so that TearDown frees it only
    // if this fixture allocated it.
    ownBuffer = !AtomBuffer;
    ASSERT_EQ(AllocAtomBuffer(), 0u);
    ListCurrentLayer = 1;
    FramePreferences.undoSteps = 8;
    ResetModifyHooks();
    ASSERT_EQ(Modify(MK_INITIALISE, nullptr), 0);
    // Starts as saved, so that a test can see typing clear the mark.
    SetDrawingSaved(1);
  }
  void TearDown() override {
    Modify(MK_FREE, nullptr);
    if (ownBuffer) FreeAtomBuffer();
    TextEditor::TearDown();
  }
  // Returns copies of the text objects on layer 1, which remain usable after a later commit or
  // undo changes the list. The cursor is closed before returning.
  std::vector<std::vector<uint16_t>> TextObjectsOfLayer() {
    std::vector<std::vector<uint16_t>> out;
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.firstList = rq.lastList = 1;
    rq.filter = LF_ALL;
    rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
    for (uint16_t st = ListMgr(LM_FIRST, &rq); st == 0; st = ListMgr(LM_NEXT, &rq))
      if (AtomTypeByte(rq.atom) == AT_INSTTEXT) out.emplace_back(rq.atom, rq.atom + AtomLength(rq.atom));
    ListMgr(LM_CLOSE_CURSOR, &rq);
    return out;
  }
  bool ownBuffer = false;
};

TEST_F(TextEditorCommit, ANewBlockIsOneUndoableDrawStep) {
  Open();
  Type("Drawn once");
  EXPECT_EQ(DrawingSaved, 0) << "typing marks the drawing changed";
  std::vector<uint16_t> typed = Words();
  ASSERT_EQ(TextEditCommand(kEditCommitNew, &state, 0), 0);
  auto objects = TextObjectsOfLayer();
  ASSERT_EQ(objects.size(), 1u);
  // Only the lengths are compared, because the commit clears the open mark and the words then
  // differ.
  EXPECT_EQ(objects[0].size(), typed.size());
  EXPECT_EQ(AtomFlagByte(objects[0].data() + kInstHeaderWords) & kLineOpenMark, 0) << "no longer open";
  // A single undo has to remove the block, which shows that typing and committing were recorded as
  // one step.
  ASSERT_LT(Modify(MK_UNDO, nullptr), 0x4000);
  EXPECT_TRUE(TextObjectsOfLayer().empty());
}

TEST_F(TextEditorCommit, AnEmptyNewBlockRecordsNothing) {
  Open();
  ASSERT_EQ(TextEditCommand(kEditCommitNew, &state, 0), 0);
  EXPECT_TRUE(TextObjectsOfLayer().empty());
}

}  // namespace

namespace {

// Attributes chosen without a selection wait for the next typed character. That character gets a
// run of its own, and the text after it must get its former run back.
TEST_F(TextEditor, PendingAttributesGoToTheTypedCharacterOnly) {
  Open();
  Type("ab");
  MoveCaret(&state, kCaretLeft, 0, 0);
  ApplyPendingRunAttributes = [](uint16_t* run, uint16_t mask) {
    SetAtomWord(run, kRunSize, uint16_t(AtomShort(run, kRunSize) * 2));
    SetAtomWord(run, kRunLetterSpacing, mask);
  };
  state.lastKey = 'X';
  EXPECT_EQ(TextEditCommand(kEditInsertWithAttributes, &state, 7), 0);
  // The hook is global and would otherwise act on later tests as well.
  ApplyPendingRunAttributes = nullptr;
  EXPECT_EQ(Text(), "aXb");
  auto chars = Chars();
  EXPECT_EQ(AtomShort(FindRunBefore(state.block, chars[0]), kRunSize), 384);
  EXPECT_EQ(AtomShort(FindRunBefore(state.block, chars[1]), kRunSize), 768);
  EXPECT_EQ(AtomShort(FindRunBefore(state.block, chars[1]), kRunLetterSpacing), 7);
  EXPECT_EQ(AtomShort(FindRunBefore(state.block, chars[2]), kRunSize), 384) << "the text after keeps its run";
  EXPECT_EQ(state.buffer[0], AtomLength(state.object) + 1);
  // The next key goes on in the new run.
  Type("Y");
  // The caret stands after 'X', so 'Y' becomes the third character and takes the doubled size.
  EXPECT_EQ(AtomShort(FindRunBefore(state.block, Chars()[2]), kRunSize), 768);
  EXPECT_EQ(Words(), Fresh());
}

}  // namespace

namespace {

// The two passes build on each other: the first adds to the committed object, and the second
// reopens the result and empties it.
TEST_F(TextEditorCommit, AnEditedBlockReplacesItsObjectAndAnEmptiedOneIsDeleted) {
  Open();
  Type("Before");
  ASSERT_EQ(TextEditCommand(kEditCommitNew, &state, 0), 0);
  for (bool emptied : {false, true}) {
    SCOPED_TRACE(emptied ? "emptied" : "edited");
    // Open the drawn object again as the text tool does: selected in the
    // layer, a copy in the edit buffer.
    std::vector<uint16_t> object;
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.firstList = rq.lastList = 1;
    rq.filter = LF_ALL;
    rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
    for (uint16_t st = ListMgr(LM_FIRST, &rq); st == 0; st = ListMgr(LM_NEXT, &rq)) {
      if (AtomTypeByte(rq.atom) != AT_INSTTEXT) continue;
      // The object is marked as selected in the list before it is copied, so the copy in the edit
      // buffer carries the same flag.
      SetAtomFlagByte(rq.atom, uint8_t(AtomFlagByte(rq.atom) | AF_SELECTED));
      object.assign(rq.atom, rq.atom + AtomLength(rq.atom));
    }
    ListMgr(LM_CLOSE_CURSOR, &rq);
    ASSERT_FALSE(object.empty());
    ASSERT_EQ(TextEditCommand(kEditStart, &state, 0), 0);
    // The object starts at the second word, because the first holds the buffer's count, which is
    // brought up to date once the object is in place.
    std::copy(object.begin(), object.end(), state.buffer + 1);
    state.object = state.buffer + 1;
    state.block = FirstTextLineAtom(state.object);
    UpdateEditBufferCount(&state);
    LocateCaret(&state, Chars().back());
    if (emptied) {
      // The caret is at the end, so extending to the start of the block selects all the text for
      // the one Delete.
      MoveCaret(&state, kCaretHome, 1, 1);
      TextEditCommand(kEditDelete, &state, 0);
    } else {
      Type(" and after");
    }
    std::vector<uint16_t> edited = Words();
    ASSERT_EQ(TextEditCommand(kEditCommitEdited, &state, 0), 0);
    auto objects = TextObjectsOfLayer();
    if (emptied) {
      EXPECT_TRUE(objects.empty());
    } else {
      // Exactly one object means that the edited text replaced the old one instead of being added
      // beside it.
      ASSERT_EQ(objects.size(), 1u);
      EXPECT_EQ(objects[0].size(), edited.size());
    }
    EndTextEditing(&state);
  }
}

}  // namespace
