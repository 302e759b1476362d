#include "text/ui/texttool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/atombuffer.h"
#include "base/frameservices.h"
#include "base/msgbox.h"
#include "model/viewservices.h"
#include "base/preferences.h"
#include "base/readoutcalls.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/viewtable.h"
#include "color/attributeapply.h"
#include "model/atomedit.h"
#include "model/currentattributes.h"
#include "model/liststore.h"
#include "model/modify.h"
#include "model/select.h"
#include "text/textedit.h"
#include "text/textobject.h"
#include "texttool_fixture.h"

namespace {

// The text tool driven by its events, over a drawing with the undo ring.
class TextTool : public textfixture::TextToolTest {
 protected:
  void SetUp() override {
    TextToolTest::SetUp();
    savedReadout = ReadoutMessageService;
    ReadoutMessageService = [](const char* text, int16_t mode) {
      Readout() = mode == kToolReadoutClear || !text ? "" : text;
    };
  }
  static std::string& Readout() {
    static std::string text;
    return text;
  }
  void TearDown() override {
    ReadoutMessageService = savedReadout;
    TextToolTest::TearDown();
  }
  void Drag(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    Send(TE_LEFT_DOWN, kKeyLeftBit, x0, y0);
    Send(TE_MOVE, kKeyLeftBit, x1, y1);
    Send(TE_LEFT_UP, 0, x1, y1);
  }
  void Delete() { Send(TE_CHARACTER, kDeleteKeyCode, 0, 0, kKeyPressed); }
  void End() { Send(TE_FINISH); }
  TextEditState& Edit() { return *OpenTextEditState(); }
  std::vector<uint16_t*> Chars() {
    std::vector<uint16_t*> out;
    uint16_t* line = Edit().block;
    for (uint16_t* c = NextCharacter(line, nullptr, nullptr); c; c = NextCharacter(line, c, nullptr)) out.push_back(c);
    return out;
  }
  std::string Text() {
    std::string s;
    for (uint16_t* c : Chars()) s += char(CharCode(c));
    return s;
  }
  // The text of every text object of layer 1.
  std::vector<std::string> Objects() {
    std::vector<std::string> out;
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.firstList = rq.lastList = 1;
    rq.filter = LF_ALL;
    rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
    for (uint16_t st = ListMgr(LM_FIRST, &rq); st == 0; st = ListMgr(LM_NEXT, &rq)) {
      if (AtomTypeByte(rq.atom) != AT_INSTTEXT) continue;
      std::string s;
      uint16_t* line = FirstTextLineAtom(rq.atom);
      for (uint16_t* c = NextCharacter(line, nullptr, nullptr); c; c = NextCharacter(line, c, nullptr))
        s += char(CharCode(c));
      out.push_back(s);
    }
    ListMgr(LM_CLOSE_CURSOR, &rq);
    return out;
  }
  // Selects every text object of layer 1 (angle word set when given).
  void SelectTexts(int16_t angle = 0) {
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.firstList = rq.lastList = 1;
    rq.filter = LF_ALL;
    rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
    for (uint16_t st = ListMgr(LM_FIRST, &rq); st == 0; st = ListMgr(LM_NEXT, &rq)) {
      if (AtomTypeByte(rq.atom) != AT_INSTTEXT) continue;
      SetAtomFlagByte(rq.atom, uint8_t(AtomFlagByte(rq.atom) | AF_SELECTED));
      if (angle) SetAtomWord(FirstTextLineAtom(rq.atom), kLineSetting, uint16_t(angle));
    }
    ListMgr(LM_CLOSE_CURSOR, &rq);
    ObjectsSelected = 1;
  }
  int16_t AngleOfFirstObject() {
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.firstList = rq.lastList = 1;
    rq.filter = LF_ALL;
    rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
    int16_t angle = 0;
    for (uint16_t st = ListMgr(LM_FIRST, &rq); st == 0; st = ListMgr(LM_NEXT, &rq))
      if (AtomTypeByte(rq.atom) == AT_INSTTEXT) {
        angle = AtomShort(FirstTextLineAtom(rq.atom), kLineSetting);
        break;
      }
    ListMgr(LM_CLOSE_CURSOR, &rq);
    return angle;
  }
  void (*savedReadout)(const char*, int16_t) = nullptr;
};

TEST_F(TextTool, NewBlocksFromAClickAndADrag) {
  // Pressed at (1000, y0); the frame's top and bottom relative to y0.
  struct Case {
    const char* name;
    int16_t y0, dx, dy;
    Coord right, top, bottom;
    bool point;
  };
  const Case cases[] = {
      {"click", 2000, 0, 0, 1384, 384, -192, true},
      {"10 x 10 drag", 6000, 10, -10, 1384, 0, -576, false},
      {"wide drag", 10000, 2000, -1000, 3000, 0, -1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drag(1000, c.y0, int16_t(1000 + c.dx), int16_t(c.y0 + c.dy));
    ASSERT_EQ(TextToolState(), kTextEditing);
    ASSERT_TRUE(TextBlockOpen());
    EXPECT_EQ(TextToolBlockOpen(), kBlockOpen);
    uint16_t* line = Edit().block;
    EXPECT_EQ(AtomShort(line, kP1X), 1000);
    EXPECT_EQ(AtomShort(line, kP1Y), c.y0 + c.top);
    EXPECT_EQ(AtomShort(line, kP4X), c.right);
    EXPECT_EQ(AtomShort(line, kP4Y), c.y0 + c.bottom);
    EXPECT_EQ((Edit().flags & kEditPointText) != 0, c.point);
    Type("A");
    if (c.point) {
      EXPECT_EQ(AtomShort(Chars()[0], kCharY), c.y0) << "the first baseline is the click's y";
    }
    End();
    EXPECT_FALSE(TextBlockOpen());
  }
  EXPECT_EQ(Objects().size(), 3u);
}

// The open block is not in the store yet: after a repaint of the views the
// tool draws it over them.
TEST_F(TextTool, TheOpenBlockIsDrawnAfterEachRepaint) {
  static std::vector<RenderRequest> drawn;
  drawn.clear();
  ViewServiceTable saved = ViewServices;
  ViewServices.renderAllViews = [](short mode, RenderRequest* rq) {
    if (mode == RM_RECORDS) drawn.push_back(*rq);
  };
  Click(1000, 2000);
  Type("AB");
  drawn.clear();
  Send(TE_BEFORE_PAINT);
  Send(TE_AFTER_PAINT);
  ViewServices = saved;
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].records, Edit().object);
  EXPECT_EQ(drawn[0].count, 1);
  EXPECT_EQ(drawn[0].rop, R2_COPYPEN);
  End();
}

TEST_F(TextTool, EveryEditIsOneUndoStep) {
  Click(1000, 2000);
  Type("Hello");
  End();
  ASSERT_EQ(Objects(), std::vector<std::string>{"Hello"});
  Undo();
  EXPECT_TRUE(Objects().empty()) << "undo removes the new block in one step";
  ASSERT_LT(Modify(MK_REDO, nullptr), 0x4000);
  ASSERT_EQ(Objects(), std::vector<std::string>{"Hello"});

  // A click on the object opens it; the caret goes to the click.
  Click(1200, 2100);
  ASSERT_TRUE(TextBlockOpen());
  EXPECT_EQ(TextToolBlockOpen(), kBlockOpen | kBlockExisting);
  EXPECT_EQ(Text(), "Hello");
  Send(TE_NUDGE, kNudgeEnd, kNudgeStepCtrl);
  Type(" you");
  End();
  EXPECT_EQ(Objects(), std::vector<std::string>{"Hello you"}) << "the edit replaces the object";
  Undo();
  EXPECT_EQ(Objects(), std::vector<std::string>{"Hello"}) << "undo restores the old text";

  // Emptied, an existing block is deleted; an empty new block records nothing.
  Click(1200, 2100);
  ASSERT_TRUE(TextBlockOpen());
  Send(TE_NUDGE, kNudgeEnd, kNudgeStepCtrl);
  Send(TE_SHIFT_NUDGE, kNudgeHome, kNudgeStepCtrl);
  Delete();
  End();
  EXPECT_TRUE(Objects().empty());
  Click(5000, 5000);
  End();
  EXPECT_TRUE(Objects().empty());
}

TEST_F(TextTool, DeleteClearAndTypedInput) {
  Click(1000, 2000);
  Type("abc.de");
  EXPECT_EQ(Text(), "abc.de") << "a typed '.' is a character";
  // Select "c." and delete: exactly the selection goes; a second Delete the next one.
  Send(TE_NUDGE, kNudgeHome, kNudgeStepCtrl);
  Send(TE_NUDGE, kNudgeRight, kNudgeStepPlain);
  Send(TE_NUDGE, kNudgeRight, kNudgeStepPlain);
  Send(TE_SHIFT_NUDGE, kNudgeRight, kNudgeStepPlain);
  Send(TE_SHIFT_NUDGE, kNudgeRight, kNudgeStepPlain);
  EXPECT_TRUE(TextBlockHasSelection());
  Delete();
  EXPECT_EQ(Text(), "abde");
  Delete();
  EXPECT_EQ(Text(), "abe");
  // The frame's Clear with selected characters: character 0 deletes them.
  Send(TE_SHIFT_NUDGE, kNudgeLeft, kNudgeStepPlain);
  Send(TE_CHARACTER, 0, 0, 0, kCharacterTyped);
  EXPECT_EQ(Text(), "ae");
  // Control codes other than Backspace and CR never reach the engine.
  for (int16_t code : {1, 9, 10, 27, 31}) Send(TE_CHARACTER, code, 0, 0, kCharacterTyped);
  EXPECT_EQ(Text(), "ae");
  Send(TE_CHARACTER, kBackspaceCode, 0, 0, kCharacterTyped);
  EXPECT_EQ(Text(), "e");
  // Keys of other codes than Delete are no characters.
  Send(TE_CHARACTER, 'x', 0, 0, kKeyPressed);
  EXPECT_EQ(Text(), "e");
}

TEST_F(TextTool, AfterARefusedInsertionTypingIsIgnored) {
  Click(1000, 2000);
  Type("a");
  Edit().inserted = 0;
  Type("bc");
  EXPECT_EQ(Text(), "a");
  End();
  Click(3000, 3000);
  Type("new");
  EXPECT_EQ(Text(), "new") << "a new block takes typing again";
}

TEST_F(TextTool, KerningTrackingAndBaselineShift) {
  Click(1000, 2000);
  Type("AV");
  Send(TE_NUDGE, kNudgeLeft, kNudgeStepPlain);
  int16_t kerning = AtomShort(Chars()[1], kCharKerning);
  Coord x = AtomShort(Chars()[1], kCharX);
  Send(TE_ALT_NUDGE, kNudgeRight, kNudgeStepCtrl);
  Send(TE_ALT_NUDGE, kNudgeRight, kNudgeStepCtrl);
  EXPECT_EQ(TextToolState(), kTextKerning);
  EXPECT_EQ(AtomShort(Chars()[1], kCharKerning), kerning + 76);
  EXPECT_EQ(AtomShort(Chars()[1], kCharX), x + 76);
  EXPECT_EQ(Readout(), std::string("Kerning:     0.20ems") + std::string(20, ' '));
  // Up raises the character after the caret one point.
  Coord y = AtomShort(Chars()[1], kCharY);
  Send(TE_ALT_NUDGE, kNudgeUp, kNudgeStepPlain);
  EXPECT_EQ(TextToolState(), kTextShifting);
  EXPECT_EQ(AtomShort(Chars()[1], kCharShift), 16);
  EXPECT_EQ(AtomShort(Chars()[1], kCharY), y + 16);
  EXPECT_EQ(Readout().substr(0, 19), "Baseline shift: 1pt");
  // Ctrl+Space takes both back.
  Send(TE_CTRL_SPACE);
  EXPECT_EQ(AtomShort(Chars()[1], kCharShift), 0);
  EXPECT_EQ(AtomShort(Chars()[1], kCharKerning), kerning);
  EXPECT_EQ(TextToolState(), kTextEditing);
}

TEST_F(TextTool, FrameHandles) {
  Drag(0, 3000, 6000, 1000);
  Type("one two three four five six");
  uint16_t* line = Edit().block;
  auto lines = [&]() {
    std::vector<Coord> keys;
    for (uint16_t* c : Chars())
      if (keys.empty() || keys.back() != LineKey(c)) keys.push_back(LineKey(c));
    return keys.size();
  };
  size_t wide = lines();
  // The right handle (5) narrows the frame: the text wraps at the new width.
  Send(TE_LEFT_DOWN, kKeyLeftBit, int16_t(6000 + HandleHalfSize), 2000);
  ASSERT_EQ(TextToolState(), kTextDraggingHandle);
  Send(TE_LEFT_UP, 0, 2500, 2000);
  EXPECT_EQ(TextToolState(), kTextEditing);
  EXPECT_EQ(AtomShort(line, kP2X), 2500);
  EXPECT_GT(lines(), wide);
  // The top handle (7) moves every character with the top.
  std::vector<Coord> ys;
  for (uint16_t* c : Chars()) ys.push_back(AtomShort(c, kCharY));
  Send(TE_LEFT_DOWN, kKeyLeftBit, 1250, int16_t(3000 + HandleHalfSize));
  Send(TE_LEFT_UP, 0, 1250, 3500);
  EXPECT_EQ(AtomShort(line, kP1Y), 3500);
  auto chars = Chars();
  for (size_t i = 0; i < chars.size(); ++i) EXPECT_EQ(AtomShort(chars[i], kCharY), ys[i] + 500);
  End();
  // A re-wrap that would put lines below the drawing restores the block with 4023.
  Drag(0, -21000, 6000, -21500);
  Type("one two three four five six seven eight");
  std::vector<uint16_t> before(Edit().object, Edit().object + AtomLength(Edit().object));
  MessageBoxJournalClear();
  int16_t middle = int16_t((AtomShort(Edit().block, kP1Y) + AtomShort(Edit().block, kP3Y)) / 2);
  Send(TE_LEFT_DOWN, kKeyLeftBit, int16_t(6000 + HandleHalfSize), middle);
  ASSERT_EQ(TextToolState(), kTextDraggingHandle);
  Send(TE_LEFT_UP, 0, 700, middle);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].text.rfind(LoadStringStatic(IDS_TEXT_TOO_FAR_OFF_PAGE), 0), 0u);
  EXPECT_EQ(std::vector<uint16_t>(Edit().object, Edit().object + AtomLength(Edit().object)), before);
}

TEST_F(TextTool, OpeningTheSelection) {
  Click(1000, 2000);
  Type("first");
  End();
  Click(1000, 6000);
  Type("second");
  End();
  // Two text objects selected: choosing the tool opens neither.
  SelectTexts();
  Send(kTextTakeUpSelection);
  EXPECT_FALSE(TextBlockOpen());
  // One, rotated 30 degrees: opened upright and turned back at the end.
  Undo();
  ASSERT_EQ(Objects().size(), 1u);
  SelectTexts(300);
  Send(kTextTakeUpSelection);
  ASSERT_TRUE(TextBlockOpen());
  EXPECT_EQ(AtomShort(Edit().block, kLineSetting), 0);
  EXPECT_EQ(Edit().caret, Chars().back()) << "the caret at the end of the text";
  Type("!");
  End();
  EXPECT_EQ(Objects(), std::vector<std::string>{"first!"});
  EXPECT_EQ(AngleOfFirstObject(), 300);
}

TEST_F(TextTool, AttributesOfTheSelection) {
  TextToolRequestBlock rq{};
  uint16_t* buffer = reinterpret_cast<uint16_t*>(1);
  TextAttributeRecord record{};
  rq.buffer = &buffer;
  rq.attributes = &record;
  // Nothing selected, no block: the current attributes, all common, and
  // nothing to apply them to.
  TextToolRequest(kTextGetAttributes, &rq);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(record.mask, kTAttrAllCommon | kTAttrNothingSelected);
  EXPECT_EQ(record.size, 384);
  // Two objects of different sizes: the size is not common, the font is.
  Click(1000, 2000);
  Type("small");
  End();
  TextDrawingSettings text = TextSettings;
  text.size = 480;
  SetTextSettings(text);
  Click(1000, 6000);
  Type("big");
  End();
  SelectTexts();
  TextToolRequest(kTextGetAttributes, &rq);
  EXPECT_EQ(record.mask & kTAttrSize, 0);
  EXPECT_EQ(record.mask & ~kTAttrSize, kTAttrAllCommon & ~kTAttrSize);
  // With a block open, the buffer is handed out and the insert run read.
  Click(1000, 8000);
  TextToolRequest(kTextGetAttributes, &rq);
  EXPECT_EQ(buffer, Edit().buffer);
  EXPECT_EQ(record.size, 480);
  EXPECT_EQ(record.widthPercent, 100);
}

TEST(TextReadout, CutTo38AndPaddedTo40) {
  char field[kTextReadoutField + 1];
  FormatTextReadout("short", field);
  EXPECT_EQ(std::string(field), "short" + std::string(35, ' '));
  FormatTextReadout(std::string(50, 'x').c_str(), field);
  EXPECT_EQ(std::string(field), std::string(38, 'x') + "  ");
}

}  // namespace

namespace {

// The fill in force at each character of the open block.
std::vector<std::vector<uint16_t>> FillsOfCharacters(uint16_t* line) {
  std::vector<std::vector<uint16_t>> out;
  const uint16_t* fill = nullptr;
  for (uint16_t* a = NextChild(line, nullptr); a; a = NextChild(line, a)) {
    if (AtomTypeByte(a) == AT_FILL) fill = a;
    if (IsTextChar(a)) out.emplace_back(fill, fill + AtomLength(fill));
  }
  return out;
}

TEST_F(TextTool, ApplyingGoesToTheSelectedCharactersOnly) {
  Click(1000, 2000);
  Type("abcd");
  Send(TE_NUDGE, kNudgeHome, kNudgeStepPlain);
  Send(TE_NUDGE, kNudgeRight, kNudgeStepPlain);
  Send(TE_SHIFT_NUDGE, kNudgeRight, kNudgeStepPlain);
  Send(TE_SHIFT_NUDGE, kNudgeRight, kNudgeStepPlain);
  auto before = FillsOfCharacters(Edit().block);
  int16_t savedTool = CurrentToolId;
  AttributeState savedAttributes = CurrentAttributes;
  CurrentToolId = kToolText;
  // Only the dash group: selected characters take no line group but
  // colour and width, so nothing changes.
  AttributeMask dash{};
  dash.group[AG_DASH] = 1;
  ApplyAttributesToSelection(AK_MASK, &dash);
  EXPECT_EQ(FillsOfCharacters(Edit().block), before);
  // A fill of another colour: the two selected characters only.
  CurrentAttributes.fillKind = FK_COLOR;
  CurrentAttributes.startColour[2] = uint16_t(CurrentAttributes.startColour[2] ^ 0x00FF);
  AttributeMask fill{};
  fill.group[AG_FILL] = 1;
  ApplyAttributesToSelection(AK_MASK, &fill);
  auto after = FillsOfCharacters(Edit().block);
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_NE(after[1], before[1]);
  EXPECT_EQ(after[2], after[1]);
  EXPECT_EQ(after[3], before[3]) << "the text after the selection keeps its fill";
  EXPECT_EQ(Text(), "abcd");
  EXPECT_EQ(Edit().buffer[0], AtomLength(Edit().object) + 1);
  CurrentAttributes = savedAttributes;
  CurrentToolId = savedTool;
}

}  // namespace
