// The import object sink: one import is one undo step and one group, long
// and blank texts, and the line and fill a figure takes at its end.
#include "exchange/importsink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../model/enginefixture.h"
#include "base/settings.h"
#include "exchange/drawstate.h"
#include "model/attributes.h"
#include "model/bounds.h"
#include "model/currentattributes.h"
#include "text/catalog.h"
#include "text/fonts.h"

namespace {

class ImportSink : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The font check builds the outlines into the glyph cache.
    ListRequest rq{};
    rq.list = LIST_GLYPH_CACHE;
    ASSERT_EQ(ListMgr(LM_CREATE, &rq), 0);
    BuildFontCatalog();
    FontRequest none{};
    FontEngine(FE_PROBE, &none);
    ASSERT_EQ(FontEngine(FE_RESET_CACHE, &none), 0);
    savedFont_ = CurrentFont;
    savedAttributes_ = CurrentAttributes;
    savedText_ = TextSettings;
    ASSERT_EQ(FindFontByName("Arial", &CurrentFont), 0);
    MessageBoxJournalClear();
  }
  void TearDown() override {
    EXPECT_EQ(OpenImportObject.buffer, nullptr);
    CurrentFont = savedFont_;
    CurrentAttributes = savedAttributes_;
    SetTextSettings(savedText_);
    FontRequest none{};
    FontEngine(FE_DISCARD_CACHE, &none);
    FontEngine(FE_RELEASE_BACKENDS, &none);
    FreeFontCatalog();
    EngineTest::TearDown();
  }

  // A path object through the sink: a move-to and a line-to.
  static uint16_t ImportPath(Coord x, Coord y) {
    if (BeginImportObject()) return 1;
    ImportObject& o = OpenImportObject;
    GrowImportObject(MakeMoveToAtom(o.buffer + o.position, PackPoint(x, y), 0));
    GrowImportObject(MakeLineToAtom(o.buffer + o.position, PackPoint(Coord(x + 500), Coord(y + 300)), 0));
    return EndImportObject();
  }

  // The character codes of a text object's line.
  static std::string Characters(const uint16_t* object) {
    std::string out;
    const uint16_t* end = object + AtomLength(object);
    for (const uint16_t* a = object + kInstHeaderWords + kTextLineHeaderWords; a < end; a += AtomLength(a))
      if (AtomTypeByte(a) == AT_TEXT_CHAR) out += char(AtomWord(a, kCharCode));
    return out;
  }

  static uint16_t* OnlyLiveObject() {
    std::vector<uint16_t*> live = Live(1);
    EXPECT_EQ(live.size(), 1u);
    return live.empty() ? nullptr : live[0];
  }

  FontCatalogEntry savedFont_{};
  AttributeState savedAttributes_{};
  TextDrawingSettings savedText_{};
};

// A path, a text and a bitmap of one import carry the next free group id and
// go away together with one Undo, and come back with one Redo.
TEST_F(ImportSink, OneImportIsOneUndoStepAndOneGroup) {
  Buffer(PathWords(0, 0, 2, 1004));
  ModifyRequest rq{};
  ASSERT_EQ(Modify(MK_DRAW, &rq), 0);
  const Drawing before = Shown();

  SaveDrawingState();
  EXPECT_EQ(ImportGroupId, 1005);
  EXPECT_EQ(ImportPath(100, 100), 0);
  EXPECT_EQ(InsertImportedText(1000, 2000, 0, 0, 400, "Imported"), 0);
  HGLOBAL header = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 64);
  HGLOBAL bits = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 64);
  EXPECT_EQ(InsertImportedBitmap(header, bits, -300, 400, 200, 100), 0);
  RestoreDrawingState();
  EXPECT_EQ(ImportGroupId, 0);

  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 4u);
  for (size_t i = 1; i < live.size(); ++i) EXPECT_EQ(AtomShort(live[i], kInstGroupId), 1005) << "object " << i;
  EXPECT_EQ(AtomTypeByte(live[2]), AT_INSTTEXT);
  EXPECT_EQ(Characters(live[2]), "Imported");
  const uint16_t* subpath = live[3] + kInstHeaderWords;
  EXPECT_EQ(AtomWord(subpath, kSubpathFlags), SF_BITMAP);
  const uint16_t* bitmap = subpath + kSubpathHeaderWords;
  ASSERT_EQ(AtomTypeByte(bitmap), AT_BITMAP);
  const int16_t placement[8] = {-300, -100, 300, 400, 0, 0, 200, 100};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(AtomShort(bitmap, kBitmapPlacement + i), placement[i]) << "word " << i;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bitmap) + kBitmapKeyByte), "noname");

  ASSERT_LT(Modify(MK_UNDO, &rq), 0x4000u);
  EXPECT_EQ(Shown(), before) << "one Undo takes the whole import";
  ASSERT_LT(Modify(MK_REDO, &rq), 0x4000u);
  EXPECT_EQ(Live(1).size(), 4u);
}

// An import that delivers nothing leaves the last step to undo as it was,
// and puts back the state it changed for its duration.
TEST_F(ImportSink, AnEmptyImportLeavesNoUndoStepAndTheStateAsItWas) {
  ModifyRequest rq{};
  Buffer(PathWords(0, 0));
  ASSERT_EQ(Modify(MK_DRAW, &rq), 0);
  CurrentAttributes.cap = 1;
  CurrentAttributes.dash[0] = 3;
  CurrentAttributes.fillOption = 1;
  SetTracePoints(4);
  SetRectangleCornerRadius(77);
  TextDrawingSettings text = TextSettings;
  text.words[0] = 12;
  text.words[2] = 460;
  text.byteSetting = 1;
  SetTextSettings(text);
  const FontCatalogEntry font = CurrentFont;

  SaveDrawingState();
  EXPECT_EQ(CurrentAttributes.cap, 0);
  EXPECT_EQ(CurrentAttributes.dash[0], 0) << "solid lines";
  EXPECT_EQ(CurrentAttributes.fillOption, 0);
  EXPECT_EQ(TracePoints, 10);
  EXPECT_EQ(TextSettings.words[0], 0);
  EXPECT_EQ(TextSettings.words[2], 460) << "the line spacing stays";
  EXPECT_EQ(TextSettings.byteSetting, 0);
  SetRectangleCornerRadius(5);  // as a rounded rectangle of the import sets it
  CurrentAttributes.lineWidth = 999;
  RestoreDrawingState();

  EXPECT_EQ(CurrentAttributes.cap, 1);
  EXPECT_EQ(CurrentAttributes.dash[0], 3);
  EXPECT_EQ(CurrentAttributes.fillOption, 1);
  EXPECT_EQ(CurrentAttributes.lineWidth, savedAttributes_.lineWidth);
  EXPECT_EQ(TracePoints, 4);
  EXPECT_EQ(RectangleCornerRadius, 77);
  EXPECT_EQ(TextSettings.words[0], 12);
  EXPECT_EQ(TextSettings.byteSetting, 1);
  EXPECT_EQ(CurrentFont.id, font.id);

  ASSERT_LT(Modify(MK_UNDO, &rq), 0x4000u);
  EXPECT_TRUE(Live(1).empty()) << "the Undo still takes the drawn path";
}

// 2000 characters: as many as keep the object below the limit, one warning,
// and the characters measured.
TEST_F(ImportSink, ALongTextKeepsWhatFitsWithOneWarning) {
  SaveDrawingState();
  EXPECT_EQ(InsertImportedText(-10000, 0, 0, 0, 200, std::string(2000, 'a').c_str()), 0);
  RestoreDrawingState();
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].caption, "Import");
  EXPECT_NE(MessageBoxJournal()[0].text.find("maximum number of characters"), std::string::npos);
  uint16_t* text = OnlyLiveObject();
  ASSERT_NE(text, nullptr);
  EXPECT_LT(AtomLength(text), kImportObjectLimit);
  EXPECT_GE(AtomLength(text) + kTextCharWords, kImportObjectLimit) << "no room was left unused";
  std::string chars = Characters(text);
  EXPECT_GT(chars.size(), 1000u);
  EXPECT_EQ(chars, std::string(chars.size(), 'a'));
  const uint16_t* last = text + AtomLength(text) - kTextCharWords;
  EXPECT_GT(AtomShort(last, kCharAdvance), 0) << "measured";
}

// A text with nothing visible becomes visible as "_"; a visible one gets none.
TEST_F(ImportSink, ABlankTextBecomesAnUnderscore) {
  const struct {
    const char* text;
    const char* visible;
  } cases[] = {{"", "_"}, {"\x01\x02\x1F", "_"}, {"\r", "_"}, {"a\x01", "a"}, {" ", " "}};
  SaveDrawingState();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "text of " << std::string(c.text).size() << " characters");
    ASSERT_EQ(InsertImportedText(0, 0, 0, 0, 400, c.text), 0);
    std::string shown;
    for (char ch : Characters(Live(1).back()))
      if (uint8_t(ch) >= 32) shown += ch;
    EXPECT_EQ(shown, c.visible);
  }
  RestoreDrawingState();
  EXPECT_TRUE(MessageBoxJournal().empty());
}

// A turned text is turned about its origin and keeps its angle.
TEST_F(ImportSink, ATurnedTextKeepsItsAngle) {
  SaveDrawingState();
  ASSERT_EQ(InsertImportedText(0, 0, 900, 0, 400, "Up"), 0);
  RestoreDrawingState();
  uint16_t* text = OnlyLiveObject();
  ASSERT_NE(text, nullptr);
  const uint16_t* line = text + kInstHeaderWords;
  EXPECT_EQ(AtomShort(line, kLineSetting), 900);
  Box box;
  ObjectBounds(text, &box);
  EXPECT_GT(box.ymax - box.ymin, box.xmax - box.xmin) << "the word runs upwards";
}

// A figure's object begun with a textured line (kind 15) keeps that line; one
// whose line is of kind 0, 10 or 11 at the end takes the line current then.
// The fill is always the one current at the end.
TEST_F(ImportSink, AFigureTakesItsLineAndFillAtTheEnd) {
  const struct {
    uint16_t endKind;
    uint8_t kindKept;
    uint16_t widthKept;
  } cases[] = {{FK_TEXTURE, FK_TEXTURE, 100}, {FK_NONE, FK_NONE, 300}, {FK_COLOR, FK_COLOR, 300},
               {FK_NAMED_259, FK_NAMED_259, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "line kind " << c.endKind << " at the end");
    TearDown();
    SetUp();
    SaveDrawingState();
    ImportMergeFlag = 1;
    CurrentAttributes.lineKind = FK_TEXTURE;
    CurrentAttributes.lineWidth = 100;
    CurrentAttributes.fillKind = FK_NONE;
    ASSERT_EQ(BeginImportObject(), 0);
    ImportObject& o = OpenImportObject;
    GrowImportObject(MakeMoveToAtom(o.buffer + o.position, PackPoint(0, 0), 0));
    GrowImportObject(MakeLineToAtom(o.buffer + o.position, PackPoint(400, 0), 0));
    GrowImportObject(MakeLineToAtom(o.buffer + o.position, PackPoint(400, 400), 0));
    CurrentAttributes.lineKind = c.endKind;
    CurrentAttributes.lineWidth = 300;
    CurrentAttributes.fillKind = FK_COLOR;
    CurrentAttributes.startColour[1] = 0x1234;
    uint16_t fill[64];
    MakeFillAtom(fill, FK_COLOR);
    ASSERT_EQ(EndImportObject(), 0);
    ImportMergeFlag = 0;
    RestoreDrawingState();

    uint16_t* path = OnlyLiveObject();
    ASSERT_NE(path, nullptr);
    const uint16_t* style = path + kInstHeaderWords + kSubpathHeaderWords;
    ASSERT_EQ(AtomTypeByte(style), AT_LINE_STYLE);
    EXPECT_EQ(AtomFlagByte(style), c.kindKept);
    EXPECT_EQ(AtomWord(style, kLineWidth), c.widthKept);
    const uint16_t* filled = style + AtomLength(style);
    ASSERT_EQ(AtomTypeByte(filled), AT_FILL);
    EXPECT_EQ(std::vector<uint16_t>(filled, filled + AtomLength(filled)),
              std::vector<uint16_t>(fill, fill + AtomLength(fill)));
    const uint16_t* after = filled + AtomLength(filled);
    EXPECT_EQ(AtomTypeByte(after), AT_MOVE_TO) << "the points follow";
  }
}

TEST_F(ImportSink, RoundPointPairRoundsHalvesAwayFromZeroAndClamps) {
  const struct {
    double x, y;
    Coord px, py;
  } cases[] = {{1.5, -1.5, 2, -2}, {2.49, -0.4, 2, 0}, {1e9, -1e9, 32767, -32767}};
  for (const auto& c : cases) {
    Coord p[2];
    RoundPointPair(c.x, c.y, p);
    EXPECT_EQ(p[0], c.px);
    EXPECT_EQ(p[1], c.py);
  }
}

// A text and a bitmap that arrive inside a figure are inserted without
// disturbing the figure's open object, which ends whole after them.
TEST_F(ImportSink, ATextOrBitmapInsideAFigureLeavesTheFigureWhole) {
  SaveDrawingState();
  ImportMergeFlag = 1;
  ASSERT_EQ(BeginImportObject(), 0);
  ImportObject& o = OpenImportObject;
  GrowImportObject(MakeMoveToAtom(o.buffer + o.position, PackPoint(0, 0), 0));
  GrowImportObject(MakeLineToAtom(o.buffer + o.position, PackPoint(400, 0), 0));
  EXPECT_EQ(InsertImportedText(0, 1000, 0, 0, 400, "Inside"), 0);
  HGLOBAL header = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 64);
  HGLOBAL bits = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 64);
  EXPECT_EQ(InsertImportedBitmap(header, bits, 0, 0, 10, 10), 0);
  GrowImportObject(MakeLineToAtom(o.buffer + o.position, PackPoint(400, 400), 0));
  ASSERT_EQ(EndImportObject(), 0);
  ImportMergeFlag = 0;
  RestoreDrawingState();

  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 3u);
  EXPECT_EQ(Characters(live[0]), "Inside");
  const uint16_t* path = live[2];
  ASSERT_EQ(AtomTypeByte(path), AT_INST);
  std::vector<uint8_t> types;
  const uint16_t* subpath = path + kInstHeaderWords;
  const uint16_t* end = subpath + AtomLength(subpath);
  for (const uint16_t* a = subpath + kSubpathHeaderWords; a < end; a += AtomLength(a)) types.push_back(AtomTypeByte(a));
  ASSERT_EQ(types.size(), 5u);
  EXPECT_EQ(types[0], AT_LINE_STYLE);
  EXPECT_EQ(types[1], AT_FILL);
  EXPECT_EQ(types[2], AT_MOVE_TO);
  EXPECT_EQ(types[3], types[4]) << "both line-tos";
  Box box;
  ObjectBounds(path, &box);
  EXPECT_EQ(box.xmax, 400);
  EXPECT_EQ(box.ymax, 400);
}

// An atom buffer that cannot be locked: each operation says so with its own
// location code and inserts nothing.
TEST_F(ImportSink, ALockedAwayBufferIsReportedWithTheOperationsLocation) {
  const struct {
    const char* operation;
    const char* location;
    uint16_t (*run)();
  } cases[] = {
      {"path", "9106", [] { return BeginImportObject(); }},
      {"text", "9103", [] { return InsertImportedText(0, 0, 0, 0, 400, "x"); }},
      {"bitmap", "9104", [] { return InsertImportedBitmap(HGLOBAL(0), HGLOBAL(0), 0, 0, 10, 10); }},
  };
  SaveDrawingState();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    MessageBoxJournalClear();
    HGLOBAL buffer = AtomBuffer;
    AtomBuffer = HGLOBAL(0);
    uint16_t result = c.run();
    AtomBuffer = buffer;
    EXPECT_EQ(result, 1);
    ASSERT_EQ(MessageBoxJournal().size(), 1u);
    EXPECT_EQ(MessageBoxJournal()[0].caption, "Import");
    EXPECT_NE(MessageBoxJournal()[0].text.find("Out of memory."), std::string::npos);
    EXPECT_NE(MessageBoxJournal()[0].text.find(c.location), std::string::npos);
  }
  RestoreDrawingState();
  EXPECT_TRUE(Live(1).empty());
}

// Without an open object there is nothing to end.
TEST_F(ImportSink, EndWithoutAnOpenObjectInsertsNothing) {
  SaveDrawingState();
  EXPECT_EQ(EndImportObject(), 0);
  RestoreDrawingState();
  EXPECT_TRUE(Live(1).empty());
}

}  // namespace
