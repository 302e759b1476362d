// The pattern tile and the Pattern Fill dialog: the default tile, taking the
// selection into the tile (refusals, a pattern-filled object, objects left
// out), a pattern from a drawing that does not fit the buffer, placing the
// tile's objects, and the dialog run on the headless screen.
#include "app/dialogs/patternfilldlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../model/enginefixture.h"
#include "app/frame/msgfilter.h"
#include "base/dlghelp.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/viewtable.h"
#include "color/patterntile.h"
#include "model/atomedit.h"
#include "model/attributes.h"
#include "model/bounds.h"
#include "render/renderer.h"
#include "tests/support/dialog_script.h"

namespace {

using Words = std::vector<uint16_t>;

// Checks the pattern tile, a fill atom in the global word buffer CurrentPatternFill, and the
// dialog that edits it. Tests copy the tile out as word vectors, run a command, a rescale or a
// scripted dialog, and compare the words, boxes and message texts. PatternTileTest saves the
// global state, starts from the default tile and puts the state back. Tests that need a selection
// add objects to layer 1 first.
Words TileWords() { return Words(CurrentPatternFill, CurrentPatternFill + kPatternTileWords); }

// The tile's objects, one word vector each.
std::vector<Words> TileObjects() {
  std::vector<Words> out;
  const uint16_t* tile = CurrentPatternFill;
  const uint16_t* end = tile + AtomLength(tile);
  // The objects follow the tile's header back to back, each as long as its own AtomLength says.
  // The walk stops at the first atom that is not an object, such as the end mark, or at the tile's
  // end.
  for (const uint16_t* o = tile + kPatternObjects; o < end && AtomTypeByte(o) == AT_INST; o += AtomLength(o))
    out.emplace_back(o, o + AtomLength(o));
  return out;
}

// A path object with one subpath: a line style, a fill of the kind and a
// line from (x, y) to (x + width, y + height).
Words PathObject(Coord x, Coord y, Coord width, Coord height, int16_t fill = FK_NONE) {
  // The box takes both x values and then both y values. PathObject(-200, -100, 400, 50) has the
  // box -200, 200, -100, -50 and a line from (-200, -100) to (200, -50).
  ObjectWriter w;
  w.Path();
  w.Subpath({x, Coord(x + width), y, Coord(y + height)});
  w.Style(FK_COLOR);
  w.Fill(fill);
  w.Move(x, y);
  w.LineTo(Coord(x + width), Coord(y + height));
  w.CloseAll();
  return w.words();
}

// A text object with one line, the kind that makes the copy of a selection refuse.
Words TextObject() {
  ObjectWriter w;
  w.Text();
  w.Line({0, 100, 0, 100});
  w.CloseAll();
  return w.words();
}

// Saves the tile, pattern settings, attributes and first view slot around a test, since the code
// under test changes them in place.
class PatternTileTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    InitSettingsGlobals(false);
    UserTestReset();
    SaveAttributes(&attributes_);
    // Must come before PT_BUILD_DEFAULT below, which overwrites the tile.
    std::memcpy(tile_, CurrentPatternFill, sizeof tile_);
    settings_ = CurrentPatternSettings;
    slot_ = CurrentViewSlot;
    view_ = ViewSlots[0];
    MessageBoxJournalClear();
    // Done last, so that a test begins with the default tile whatever the one before left in the
    // buffer.
    PatternTileCommand(PT_BUILD_DEFAULT);
  }
  void TearDown() override {
    UserTestSetIdleHook(nullptr);
    PatternTileCommand(PT_FREE);
    FreeRenderBlocks();
    RestoreAttributes(&attributes_);
    // Copied back after the engine calls above, so that anything they do to the tile is
    // overwritten.
    std::memcpy(CurrentPatternFill, tile_, sizeof tile_);
    CurrentPatternSettings = settings_;
    CurrentViewSlot = slot_;
    ViewSlots[0] = view_;
    UserTestReset();
    InitSettingsGlobals(false);
    EngineTest::TearDown();
  }
  // Adds each object to layer 1 and selects those the mask says.
  void AddObjects(const std::vector<Words>& objects, const std::vector<bool>& selected) {
    for (const Words& o : objects) {
      Buffer(o);
      ModifyRequest rq{};
      // Results from 0x4000 up count as failures here.
      ASSERT_LT(Modify(MK_DRAW, &rq), 0x4000);
    }
    // The index is checked against the mask's size first, so objects beyond a short mask stay
    // unselected.
    SelectWhere([&](int16_t, int i, uint16_t*) { return i < int(selected.size()) && selected[i]; });
  }
  // Deletes the layer's list and creates it again, so that the next case's object indices start
  // from the beginning.
  static void EmptyLayer() {
    ListRequest rq{};
    rq.list = 1;
    ASSERT_EQ(ListMgr(LM_DELETE_LIST, &rq), 0);
    ASSERT_EQ(ListMgr(LM_CREATE, &rq), 0);
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const MessageBoxRecord& r : MessageBoxJournal()) out.push_back(r.text);
    return out;
  }

  AttributeSet attributes_;
  uint16_t tile_[kPatternTileWords];
  PatternSettings settings_;
  int16_t slot_;
  ViewSlot view_;
};

TEST_F(PatternTileTest, TheDefaultTileIsSixSlantedLinesInAnInchSquare) {
  const uint16_t* tile = CurrentPatternFill;
  EXPECT_EQ(AtomFlagByte(tile), FK_PATTERN);
  EXPECT_EQ(AtomTypeByte(tile), AT_FILL);
  // The tile is 1152 units wide and high, centred on (0, 0).
  Box box = AtomBox(tile, kPatternBox);
  EXPECT_EQ(box.xmin, -576);
  EXPECT_EQ(box.xmax, 576);
  EXPECT_EQ(box.ymin, -576);
  EXPECT_EQ(box.ymax, 576);
  std::vector<Words> objects = TileObjects();
  ASSERT_EQ(objects.size(), 6u);
  // Adds up the objects' lengths, which gives the place of the end mark and the tile's full
  // length.
  uint16_t used = 0;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const uint16_t* o = objects[i].data();
    used = uint16_t(used + objects[i].size());
    const uint16_t* subpath = o + kInstHeaderWords;
    ASSERT_EQ(AtomTypeByte(subpath), AT_SUBPATH);
    // The searches start at the subpath, just after the object's header, and stop at the object's
    // end, so they cannot find the next object's atoms.
    const uint16_t* style = FindLineStyleAtom(subpath, o + AtomLength(o));
    const uint16_t* fill = FindFillAtom(subpath, o + AtomLength(o));
    ASSERT_TRUE(style && fill);
    EXPECT_EQ(AtomFlagByte(style), FK_COLOR);
    EXPECT_EQ(AtomWord(style, kLineWidth), 16);
    EXPECT_EQ(AtomByte(style, kLineColorValueByte + 2), 200);  // black
    EXPECT_EQ(AtomFlagByte(fill), FK_NONE);
    // The points follow the fill with nothing between them, so an atom's length leads to the next
    // atom.
    const uint16_t* move = fill + AtomLength(fill);
    const uint16_t* line = move + AtomLength(move);
    EXPECT_EQ(AtomTypeByte(move), AT_MOVE_TO);
    EXPECT_EQ(AtomTypeByte(line), AT_LINE_TO);
    EXPECT_EQ(AtomShort(move, kPointX), -576);
    EXPECT_EQ(AtomShort(move, kPointY), 192 * i - 576);
    EXPECT_EQ(AtomShort(line, kPointX), 576);
    EXPECT_EQ(AtomShort(line, kPointY), 192 * i - 384);
    Box b = AtomBox(subpath, kSubpathBox);
    EXPECT_EQ(b.ymin, 192 * i - 576);
    EXPECT_EQ(b.ymax, 192 * i - 384);
  }
  // The total is the header, the objects and three words for the end mark.
  EXPECT_EQ(AtomLength(tile), kPatternHeaderWords + used + 3);
  EXPECT_EQ(AtomTypeByte(tile + kPatternObjects + used), AT_END_LIST);
  // Building it leaves the current attributes alone.
  EXPECT_EQ(std::memcmp(&CurrentAttributes, &attributes_, sizeof attributes_), 0);
}

TEST_F(PatternTileTest, TheSelectionGoesIntoTheTileOrIsRefused) {
  // Copied before the loop overwrites the tile; the refusals are compared with it.
  const std::vector<Words> defaultObjects = TileObjects();
  const Words patterned = PathObject(0, 0, 100, 100, FK_PATTERN);  // carries the default tile
  const Words plain = PathObject(-200, -100, 400, 50);
  const Words other = PathObject(1000, 1000, 10, 10);
  const Words gradient = PathObject(3000, 3000, 10, 10, FK_GRADIENT);
  const Words huge = PathWords(0, 0, 1300);
  const std::string refused = "Object type is not valid for use in a pattern fill.";
  const std::string complex = "The selected pattern is too complex.";
  struct Case {
    const char* what;
    std::vector<Words> objects;
    std::vector<bool> selected;
    bool made;
    std::vector<std::string> messages;
    // An empty vector here means that the tile must keep the words it had, not that the tile
    // becomes empty.
    std::vector<Words> expected;  // the tile's objects, selection flags cleared
  };
  // Works on a copy of the words, so the object in the table keeps its own flags.
  auto unselected = [](Words w) {
    SetAtomFlagByte(w.data(), uint8_t(AtomFlagByte(w.data()) & ~AF_SELECTION));
    return w;
  };
  // The two refusals that give a message expect the default tile back, not the tile from before; a
  // case with nothing selected gives no message and leaves the tile alone.
  const Case cases[] = {
      {"paths; a gradient is left out", {plain, gradient, other}, {true, true, true}, true, {},
       {unselected(plain), unselected(other)}},
      {"a pattern-filled object gives its pattern", {patterned, plain}, {true, true}, true, {}, defaultObjects},
      {"a text object refuses", {plain, TextObject()}, {true, true}, false, {refused}, defaultObjects},
      {"too complex", {plain, huge}, {true, true}, false, {complex}, defaultObjects},
      {"nothing selected", {plain}, {false}, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EmptyLayer();
    // Another tile first, so that a refusal's default tile shows.
    SetAtomHeader(CurrentPatternFill, FK_PATTERN, AT_FILL, kPatternHeaderWords + 3);
    // The tile is now a header and an end mark with no objects, which differs from the default
    // tile and from every result in the table.
    MakeEndListAtom(CurrentPatternFill + kPatternObjects);
    const Words before = TileWords();
    AddObjects(c.objects, c.selected);
    MessageBoxJournalClear();
    uint16_t result = PatternTileForView(PT_COPY_SELECTION, 0);
    // Zero means that the tile was made; any other value is a refusal.
    EXPECT_EQ(result == 0, c.made);
    EXPECT_EQ(Messages(), c.messages);
    if (c.expected.empty()) {
      EXPECT_EQ(TileWords(), before);
    } else {
      std::vector<Words> got = TileObjects();
      // The undo masks are cleared on both sides, so that the comparison covers the objects and
      // not their undo state.
      for (Words& w : got) SetUndoMask(w.data(), 0);
      std::vector<Words> expected = c.expected;
      for (Words& w : expected) SetUndoMask(w.data(), 0);
      EXPECT_EQ(got, expected);
    }
    if (c.made) {
      Box box = AtomBox(CurrentPatternFill, kPatternBox);
      // Starts from the empty box, so the union covers just the expected objects' bounds. The
      // tile's own box must match it exactly.
      Box want = kEmptyBox;
      for (const Words& w : c.expected) {
        Box b;
        ObjectBounds(w.data(), &b);
        UnionBox(&want, &b);
      }
      EXPECT_EQ(std::memcmp(&box, &want, sizeof box), 0);
    }
  }
}

TEST_F(PatternTileTest, APatternTooLongForTheBufferIsRefusedWhenTakenIn) {
  const Words before = TileWords();
  // A pattern atom as a drawing may hold it: more objects than the tile
  // buffer holds.
  const Words line = PathObject(0, 0, 10, 10);
  // Begins with room for the header; whole objects are then added until the length reaches that of
  // the tile buffer, so the end mark takes it past the limit.
  Words fill(kPatternObjects, 0);
  while (fill.size() < kPatternTileWords) fill.insert(fill.end(), line.begin(), line.end());
  // Three more words make room for the end mark written below.
  fill.resize(fill.size() + 3, 0);
  // The header is written last because it holds the final length.
  SetAtomHeader(fill.data(), FK_PATTERN, AT_FILL, uint16_t(fill.size()));
  MakeEndListAtom(fill.data() + fill.size() - 3);
  SetFillAttributesFromAtom(fill.data(), fill.data() + fill.size());
  EXPECT_EQ(TileWords(), before);
  // The same pattern in a selected object is too complex for the tile.
  ObjectWriter w;
  w.Path();
  w.Subpath({0, 10, 0, 10});
  w.Style(FK_COLOR);
  int at = w.Add(uint16_t(fill.size()));
  // The length is in 16-bit words, so the byte count is twice that.
  std::memcpy(w.at(at), fill.data(), fill.size() * 2);
  w.Move(0, 0);
  w.LineTo(10, 10);
  w.CloseAll();
  AddObjects({w.words()}, {true});
  EXPECT_NE(PatternTileForView(PT_COPY_SELECTION, 0), 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{"The selected pattern is too complex."});
  // The tile held before is the default one that SetUp built, so this holds as well where a
  // refusal puts the default tile back.
  EXPECT_EQ(TileWords(), before);
}

TEST_F(PatternTileTest, PlacingCentresTheTileOnTheTargetAsOneGroupAndOneStep) {
  // An object already there and selected, to show that placing the tile takes the selection away
  // from it.
  AddObjects({PathObject(5000, 5000, 10, 10)}, {true});
  const uint16_t undoBefore = ModifyEngine.undoCount;
  ASSERT_EQ(PlaceTileObjects(CoordPoint{1000, -2000}), 1);
  std::vector<uint16_t*> live = Live(1);
  // The object from before and the tile's six lines.
  ASSERT_EQ(live.size(), 7u);
  EXPECT_FALSE(AtomFlagByte(live[0]) & AF_SELECTED);
  Box placed = kEmptyBox;
  // The first placed object sets the group number that the other five must share.
  int16_t group = AtomShort(live[1], kInstGroupId);
  EXPECT_GE(group, kFirstGroupId);
  for (size_t i = 1; i < live.size(); ++i) {
    EXPECT_EQ(AtomShort(live[i], kInstGroupId), group);
    EXPECT_TRUE(AtomFlagByte(live[i]) & AF_SELECTED);
    Box b;
    ObjectBounds(live[i], &b);
    UnionBox(&placed, &b);
  }
  // The tile is centred on (0, 0), so its points move by the target: x then runs from 424 to 1576
  // and y from -2576 to -1424.
  EXPECT_EQ((placed.xmin + placed.xmax) / 2, 1000);
  EXPECT_EQ((placed.ymin + placed.ymax) / 2, -2000);
  // One undo step for six objects, so the single Undo below leaves just the first object.
  EXPECT_EQ(ModifyEngine.undoCount, undoBefore + 1);
  ModifyRequest rq{};
  Modify(MK_UNDO, &rq);
  EXPECT_EQ(Live(1).size(), 1u);
}

TEST_F(PatternTileTest, RescalingScalesPointsBoxesAndEqualWidths) {
  struct Case {
    double sx, sy;
    bool widths;
    uint16_t width;
  };
  // The line width of 16 becomes 8 only in the first case. It stays where widths are not to be
  // scaled, and also where the two factors differ.
  const Case cases[] = {{0.5, 0.5, true, 8}, {0.5, 0.5, false, 16}, {2.0, 0.5, true, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sx);
    // Built afresh for each case, as rescaling changes the tile in place.
    PatternTileCommand(PT_BUILD_DEFAULT);
    ASSERT_EQ(RescaleTile(c.sx, c.sy, c.widths), 1);
    Box box = AtomBox(CurrentPatternFill, kPatternBox);
    EXPECT_EQ(box.xmax, RoundToShort(576 * c.sx));
    EXPECT_EQ(box.ymin, RoundToShort(-576 * c.sy));
    const Words last = TileObjects().back();
    const uint16_t* subpath = last.data() + kInstHeaderWords;
    const uint16_t* style = FindLineStyleAtom(subpath, last.data() + last.size());
    EXPECT_EQ(AtomWord(style, kLineWidth), c.width);
    // The line-to atom ends the object, so it is found by counting back from the end. In the last
    // line its point is (576, 576), which factors 2.0 and 0.5 turn into (1152, 288).
    const uint16_t* line = last.data() + last.size() - kPointWords;
    EXPECT_EQ(AtomShort(line, kPointX), RoundToShort(576 * c.sx));
    EXPECT_EQ(AtomShort(line, kPointY), RoundToShort(576 * c.sy));
    EXPECT_EQ(AtomBox(subpath, kSubpathBox).ymax, RoundToShort(576 * c.sy));
    // Dropped so that one case's working copy does not reach the next.
    FreeTileWorkingCopy();
  }
  // A factor of zero is refused with 0.
  EXPECT_EQ(RescaleTile(0, 1, false), 0);
}

// ---- The dialog -----------------------------------------------------------------------------

// The sample's pixels that are not white, inside its frame.
int DarkSamplePixels(HWND dialog) {
  // Makes a waiting repaint happen now; otherwise the pixels read below could be those from before
  // the last change.
  UpdateWindow(dialog);
  HWND sample = GetDlgItem(dialog, IDC_PATTERN_SAMPLE);
  RECT r;
  GetClientRect(sample, &r);
  HDC dc = GetDC(sample);
  int dark = 0;
  // Two pixels are left out on each side to keep the frame out of the count.
  for (int y = r.top + 2; y < r.bottom - 2; ++y)
    for (int x = r.left + 2; x < r.right - 2; ++x)
      if (GetPixel(dc, x, y) != RGB(255, 255, 255)) ++dark;
  ReleaseDC(sample, dc);
  return dark;
}

// The ID is captured by value, because the step runs after this function has returned.
DialogStep FocusOn(int id) {
  return [id](HWND d) { SetFocus(GetDlgItem(d, id)); };
}

// The result is the dialog's own: 1 after OK and 0 after Cancel.
int RunDialog(std::vector<DialogStep> steps) {
  return RunScripted(std::move(steps), [] { return RunPatternFillDialog(HWND()); });
}

TEST_F(PatternTileTest, KeptProportionsScaleBothWaysAndCancelRestoresTheTile) {
  const Words before = TileWords();
  std::string width;
  Box scaled{};
  int fullSample = 0, halfSample = 0;
  int r = RunDialog({[&](HWND d) { fullSample = DarkSamplePixels(d); }, Tick(IDC_PATTERN_CONSTRAIN, true),
                     FocusOn(IDC_PATTERN_HEIGHT), TypeInto(IDC_PATTERN_HEIGHT, "0.5"),
                     [&](HWND d) {
                       // These values are read while the dialog is open, since Cancel then puts
                       // the old tile back.
                       width = DialogItemText(d, IDC_PATTERN_WIDTH);
                       scaled = AtomBox(CurrentPatternFill, kPatternBox);
                       halfSample = DarkSamplePixels(d);
                     },
                     Press(IDCANCEL)});
  EXPECT_EQ(r, 0);
  // The sample shows the six lines, and fewer of their pixels at half size.
  EXPECT_GT(fullSample, 0);
  EXPECT_GT(halfSample, 0);
  EXPECT_LT(halfSample, fullSample);
  EXPECT_EQ(width, "0.5");
  // Half of 576. Only the height was typed, so the x values show that the width followed it.
  EXPECT_EQ(scaled.xmin, -288);
  EXPECT_EQ(scaled.xmax, 288);
  EXPECT_EQ(scaled.ymin, -288);
  EXPECT_EQ(scaled.ymax, 288);
  EXPECT_EQ(TileWords(), before);
  EXPECT_FALSE(HasTileWorkingCopy());
}

TEST_F(PatternTileTest, OkTakesOffsetsAndAlignmentAndRefusesABadNumber) {
  std::string focused;
  // The first OK meets the offset "x" and leaves the dialog open with the focus on that field. The
  // second OK, after a number has been typed there, closes it.
  int r = RunDialog({TypeInto(IDC_PATTERN_OFFSET_X, "0.25"), TypeInto(IDC_PATTERN_OFFSET_Y, "x"),
                     Click(IDC_PATTERN_ALIGN_PAGE), Press(IDOK),
                     [&](HWND d) { focused = GetFocus() == GetDlgItem(d, IDC_PATTERN_OFFSET_Y) ? "vertical" : "?"; },
                     TypeInto(IDC_PATTERN_OFFSET_Y, "-0.5"), Press(IDOK)});
  EXPECT_EQ(r, 1);
  EXPECT_EQ(focused, "vertical");
  // One typed unit is 1152 tile units: 0.25 gives 288 and -0.5 gives -576.
  EXPECT_EQ(AtomShort(CurrentPatternFill, kPatternOffsetX), 288);
  EXPECT_EQ(AtomShort(CurrentPatternFill, kPatternOffsetY), -576);
  EXPECT_EQ(AtomShort(CurrentPatternFill, kPatternAlign), 1);
  EXPECT_EQ(CurrentPatternSettings.alignment, 1);
  RunDialog({Press(IDC_DIALOG_HELP), Press(IDCANCEL)});
  EXPECT_EQ(LastHelpRequest.context, 1218);
}

TEST_F(PatternTileTest, ShiftCtrlDeletePlacesTheTileInTheCurrentView) {
  ViewSlot& view = ViewSlots[0];
  // Cleared first, so that nothing an earlier test left in the slot affects where the tile goes.
  view = ViewSlot{};
  view.inUse = 1;
  view.drawing = WordRect{0, 0, 400, 300};
  view.zoomIndex = 3;
  CurrentViewSlot = 0;
  // The keys are typed into a size field; the program's message filter
  // hands them to the dialog.
  ASSERT_TRUE(InstallMessageFilter(AppInstance));
  // The script presses no button; after the focus is set, the three keys are all the dialog gets.
  int r = RunDialog({FocusOn(IDC_PATTERN_HEIGHT), [](HWND) {
                       for (int key : {VK_SHIFT, VK_CONTROL, VK_DELETE}) UserTestKey(key, TRUE);
                     }});
  // Released after the dialog has ended, so that the keys do not count as held down in later
  // tests.
  for (int key : {VK_DELETE, VK_CONTROL, VK_SHIFT}) UserTestKey(key, FALSE);
  RemoveMessageFilter();
  EXPECT_EQ(r, 0);
  // The layer was empty before, so the six objects are the tile's lines.
  EXPECT_EQ(Live(1).size(), 6u);
}

TEST_F(PatternTileTest, TheLibraryEndsTheDialogAndKeepsTheTile) {
  const Words before = TileWords();
  std::string title;
  // The width is changed first, so the comparison at the end also shows that leaving through
  // Library drops the rescaling.
  int r = RunDialog({Tick(IDC_PATTERN_CONSTRAIN, true), FocusOn(IDC_PATTERN_WIDTH),
                     TypeInto(IDC_PATTERN_WIDTH, "2"), Press(IDC_PATTERN_LIBRARY),
                     [&](HWND d) {
                       char text[64] = "";
                       GetWindowText(d, text, sizeof text);
                       title = text;
                       // By now the window passed to the step is the Get Patterns dialog.
                       // Cancelling it closes that dialog, and the run still returns 0.
                       SendMessage(d, WM_COMMAND, IDCANCEL, 0);
                     }});
  EXPECT_EQ(r, 0);
  EXPECT_EQ(title, "Get Patterns");
  EXPECT_EQ(TileWords(), before);
}

}  // namespace
