// Applying palette entries and current attributes to the selection, and
// matching them back from it.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <cstring>
#include <vector>

#include "../model/enginefixture.h"
#include "color/attributeapply.h"
#include "color/currentfill.h"
#include "color/palette.h"
#include "model/atomedit.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "model/geometry.h"

namespace {

class ApplyTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    InitAttributeDefaults();
    ClearPaletteList();
    PaletteRequest rq{};
    PaletteCommand(PO_BUILD_DEFAULT, &rq);
  }
  void TearDown() override {
    InitAttributeDefaults();
    EngineTest::TearDown();
  }
  // A closed rectangle with a line style and a plain fill, drawn as one step.
  static void DrawRectangle(Coord x, Coord width = 100) {
    ObjectWriter w;
    w.Path();
    w.Subpath({x, Coord(x + width), 0, 50});
    w.Style(FK_COLOR);
    w.Fill(FK_COLOR);
    w.Move(x, 0);
    w.LineTo(Coord(x + width), 0);
    w.LineTo(Coord(x + width), 50);
    w.LineTo(x, 50);
    w.CloseAll();
    Buffer(w.words());
    ModifyRequest rq{};
    ASSERT_LT(Modify(MK_DRAW, &rq), 0x4000);
  }
  static uint16_t* Object(int index = 0) { return Live(1)[size_t(index)]; }
  static const uint16_t* FillOf(const uint16_t* object) {
    return FindFillAtom(object + kInstHeaderWords, object + AtomLength(object));
  }
  static const uint16_t* LineOf(const uint16_t* object) {
    return FindLineStyleAtom(object + kInstHeaderWords, object + AtomLength(object));
  }
  static uint16_t Apply(int16_t entry, int16_t target) {
    PaletteRequest rq{};
    rq.index = entry;
    rq.result = target;
    return PaletteCommand(PO_APPLY_ENTRY, &rq);
  }
  static ColorRecord Entry(int16_t index) {
    ColorRecord r{};
    EXPECT_TRUE(GetPaletteEntry(index, &r));
    return r;
  }
  static ColorRecord GradientRecord() {
    ColorRecord g{};
    g.kind = FK_GRADIENT;
    CopyWords(g.gradient, CurrentAttributes.gradient, kGradientWords);
    CopyWords(g.start, CurrentAttributes.startColour, kSolidFillWords);
    CopyWords(g.end, CurrentAttributes.endColour, kSolidFillWords);
    return g;
  }
};

bool SameColour(const uint16_t* atom, int valueByte, const uint16_t* solid) {
  return std::memcmp(reinterpret_cast<const uint8_t*>(atom) + valueByte,
                     reinterpret_cast<const uint8_t*>(solid) + kColorValueByte, 5) == 0;
}

TEST_F(ApplyTest, EntriesGoToTheFillOrTheLineInOneUndoStep) {
  DrawRectangle(0);
  SelectOnly(1, 0);
  Drawing before = Shown();
  ColorRecord red = Entry(20);
  Apply(20, PA_FILL);
  const uint16_t* fill = FillOf(Object());
  ASSERT_TRUE(fill);
  EXPECT_EQ(AtomFlagByte(fill), FK_COLOR);
  EXPECT_TRUE(SameColour(fill, kColorValueByte, red.start));
  EXPECT_EQ(CurrentAttributes.fillKind, FK_COLOR);
  ASSERT_LT(Modify(MK_UNDO, nullptr), 0x4000);
  EXPECT_EQ(Shown(), before);

  SelectOnly(1, 0);
  ColorRecord blue = Entry(100);
  Apply(100, PA_LINE);
  const uint16_t* line = LineOf(Object());
  ASSERT_TRUE(line);
  EXPECT_TRUE(SameColour(line, kLineColorValueByte, blue.start));
  EXPECT_TRUE(SameColour(FillOf(Object()), kColorValueByte, Entry(1).start)) << "the fill is not touched";
  ASSERT_LT(Modify(MK_UNDO, nullptr), 0x4000);
  EXPECT_EQ(Shown(), before);
}

TEST_F(ApplyTest, KindsTheTargetCannotTakeBeepAndChangeNothing) {
  DrawRectangle(0);
  SelectOnly(1, 0);
  ColorRecord gradient = GradientRecord();
  ASSERT_TRUE(SetPaletteEntry(10, &gradient));
  CurrentAttributes.lineKind = FK_TEXTURE;
  ColorRecord textured{};
  GetCurrentLine(&textured);
  ASSERT_TRUE(SetPaletteEntry(11, &textured));
  InitAttributeDefaults();
  Drawing before = Shown();
  struct Case {
    int16_t entry, target;
  };
  for (Case c : {Case{10, PA_LINE}, Case{11, PA_FILL}}) {
    size_t beeps = MessageBeepJournal().size();
    Apply(c.entry, c.target);
    EXPECT_EQ(MessageBeepJournal().size(), beeps + 1) << c.entry;
    EXPECT_EQ(Shown(), before) << c.entry;
  }
  // A gradient is a fill: it goes in with its parameter and colour atoms.
  Apply(10, PA_FILL);
  const uint16_t* fill = FillOf(Object());
  ASSERT_TRUE(fill);
  EXPECT_EQ(AtomFlagByte(fill), FK_GRADIENT);
  EXPECT_EQ(std::memcmp(fill, gradient.gradient, kGradientWords * 2), 0);
}

}  // namespace
