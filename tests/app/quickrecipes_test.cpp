// The quick-effect recipes through the apply sequence, each on its fixture
// (a filled rectangle, a line of text in Arial served by Liberation Sans, a
// bitmap object): the group each leaves, one Undo taking it all back, and
// the refusals, which change nothing and say so once.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/quickeffectsdlg.h"
#include "app/startup.h"
#include "base/settings.h"
#include "base/standins.h"
#include "effects/extrudeorder.h"
#include "effects/quickeffects.h"
#include "effects/upcalls.h"
#include "frame_fixture.h"
#include "model/bounds.h"
#include "model/combine.h"
#include "model/select.h"
#include "model/shapebuild.h"
#include "model/textservices.h"
#include "tests/model/objectwriter.h"
#include "tests/tools/tool_fixture.h"
#include "text/catalog.h"
#include "text/fonts.h"

namespace {

using Object = std::vector<uint16_t>;

// ---- Reading the objects ---------------------------------------------------------------

struct Look {
  uint8_t type;
  int16_t group;
  Box box;
  uint16_t fillKind = 0xFFFF;   // of the first fill atom, none: 0xFFFF
  uint16_t lineKind = 0xFFFF;   // of the first line style
  uint16_t lineWidth = 0;
  ColorValue fill{};
  uint16_t textureStyle = 0;
  bool bitmap = false;
};

Look LookAt(const Object& o) {
  Look l{};
  l.type = AtomTypeByte(o.data());
  l.group = AtomShort(o.data(), kInstGroupId);
  l.box = kEmptyBox;
  const uint16_t* end = o.data() + AtomLength(o.data());
  for (const uint16_t* c = o.data() + kInstHeaderWords; c < end; c += AtomLength(c)) {
    const uint8_t t = AtomTypeByte(c);
    if (t != AT_SUBPATH && t != AT_TEXT_LINE) continue;
    Box b = StoredBox(c, kSubpathBox);
    if (t == AT_SUBPATH) {
      l.box.xmin = std::min(l.box.xmin, b.xmin);
      l.box.xmax = std::max(l.box.xmax, b.xmax);
      l.box.ymin = std::min(l.box.ymin, b.ymin);
      l.box.ymax = std::max(l.box.ymax, b.ymax);
      if (AtomWord(c, kSubpathFlags) & SF_BITMAP) l.bitmap = true;
    }
    const int header = t == AT_SUBPATH ? kSubpathHeaderWords : kTextLineHeaderWords;
    for (const uint16_t* a = c + header; a < c + AtomLength(c); a += AtomLength(a)) {
      if (AtomTypeByte(a) == AT_FILL && l.fillKind == 0xFFFF && AtomLength(a) >= kSolidFillWords) {
        l.fillKind = AtomFlagByte(a);
        l.fill = AtomColorValue(a, kColorValueByte);
      }
      if (AtomTypeByte(a) == AT_FILL && AtomFlagByte(a) == FK_TEXTURE && AtomLength(a) >= kTextureWords &&
          AtomWord(a, kTexColorCount) == 2)
        l.textureStyle = AtomWord(a, kTexStyle);
      if (AtomTypeByte(a) == AT_LINE_STYLE && l.lineKind == 0xFFFF) {
        l.lineKind = AtomFlagByte(a);
        l.lineWidth = AtomWord(a, kLineWidth);
      }
    }
  }
  return l;
}

// ---- The fixture ---------------------------------------------------------------------------

constexpr int16_t kTextSize = 400, kTextAdvance = 300;

class QuickRecipes : public DrawingToolTest {
 public:
  void SetUp() override {
    DrawingToolTest::SetUp();
    FramePreferences.toolLock = 0;
    UserTestReset();
    ResetFrameState();
    savedSounds_ = SoundServices;
    SoundServices.playSound = RecordSound;
    frame_ = CreateTestFrame();
    ASSERT_TRUE(frame_);
    RegisterQuickEffectStrings();
    BuildFontCatalog();
    FontRequest none{};
    FontEngine(FE_PROBE, &none);
    ASSERT_EQ(FontEngine(FE_RESET_CACHE, &none), 0);
    ASSERT_EQ(FindFontByName("Arial", &font_), 0);
    MessageBoxJournalClear();
    savedOffset_[0] = DuplicateOffset[0];
    savedOffset_[1] = DuplicateOffset[1];
  }
  void TearDown() override {
    SetDuplicateOffset(savedOffset_[0], savedOffset_[1]);
    FontRequest none{};
    FontEngine(FE_DISCARD_CACHE, &none);
    FontEngine(FE_RELEASE_BACKENDS, &none);
    FreeFontCatalog();
    SoundServices = savedSounds_;
    UserTestReset();
    ResetFrameState();
    DrawingToolTest::TearDown();
  }

  // A new drawing, the fonts kept.
  void Fresh() {
    // Simple emboss makes the selection's attributes current.
    InitAttributeDefaults();
    CurrentAttributes.lineKind = FK_COLOR;
    CurrentAttributes.fillKind = FK_NONE;
    FontRequest none{};
    FontEngine(FE_DISCARD_CACHE, &none);
    FreshDrawing();
    ASSERT_EQ(FontEngine(FE_RESET_CACHE, &none), 0);
    MessageBoxJournalClear();
  }

  static void Insert(const Object& object) {
    Buffer(object);
    ModifyRequest rq{};
    ASSERT_LT(Modify(MK_DRAW, &rq), 0x4000);
  }
  static void SelectAll() {
    SelectionQuery q{};
    SelectObjects(SK_SELECT_ALL, &q);
  }
  static void DeselectAll() {
    SelectionQuery q{};
    SelectObjects(SK_DESELECT_ALL, &q);
  }

  // A rectangle with the default attributes: a plain light blue fill and a
  // black line of one point.
  static void Rectangle(Coord xmin, Coord ymin, Coord xmax, Coord ymax) {
    ShapeRequest rq{};
    rq.shapeKind = SK_RECTANGLE;
    rq.x1 = xmin;
    rq.x2 = xmax;
    rq.y1 = ymin;
    rq.y2 = ymax;
    ASSERT_LT(ShapeBuild(kShapeBuildEvent, &rq), 0x4000);
  }
  // One line of text every 300 units from (x, y), size 400, filled.
  Object Text(const char* characters, Coord x, Coord y) {
    ObjectWriter o;
    o.Text();
    const int n = int(std::strlen(characters));
    o.Line({x, Coord(x + kTextAdvance * n), Coord(y - 90), Coord(y + 300)});
    uint16_t run[kTextRunWords];
    MakeTextRunAtom(run, kTextSize, 0, &font_, 0, 0, 0, 0, 1.0, 0, 0);
    for (uint16_t w : run) o.buf[size_t(o.n++)] = w;
    o.Fill(FK_COLOR);
    o.Style(FK_COLOR);
    for (int i = 0; i < n; ++i) o.Char(Coord(x + kTextAdvance * i), y, uint16_t(uint8_t(characters[i])), kTextAdvance);
    o.CloseAll();
    Object w = o.words();
    RecalcObjectBounds(w.data());
    return w;
  }
  // A path object holding one bitmap, 3200 by 1600 units.
  static Object Bitmap() {
    ObjectWriter o;
    o.Path();
    o.Subpath({0, 3200, 0, 1600}, SF_BITMAP);
    o.Bitmap(0, 3200, 0, 1600);
    o.CloseAll();
    return o.words();
  }

  static const QuickEffectRow& Row(const char* text) {
    for (const QuickEffectRow& row : QuickEffectTable)
      if (std::string(row.text) == text) return row;
    ADD_FAILURE() << text;
    return QuickEffectTable[0];
  }

  FontCatalogEntry font_{};
  HWND frame_{};
  decltype(SoundServices) savedSounds_{};
  Coord savedOffset_[2]{};
};

enum Fixture { kRectangle, kText, kBitmap };

struct RecipeCase {
  const char* effect;
  Fixture fixture;
  size_t objects;  // the objects the drawing holds afterwards, all in one group
  std::function<void(const std::vector<Object>&)> check;
};

std::vector<Look> Looks(const std::vector<Object>& objects) {
  std::vector<Look> out;
  for (const Object& o : objects) out.push_back(LookAt(o));
  return out;
}

Box UnionOf(const std::vector<Look>& looks) {
  Box b = kEmptyBox;
  for (const Look& l : looks) {
    b.xmin = std::min(b.xmin, l.box.xmin);
    b.xmax = std::max(b.xmax, l.box.xmax);
    b.ymin = std::min(b.ymin, l.box.ymin);
    b.ymax = std::max(b.ymax, l.box.ymax);
  }
  return b;
}

TEST_F(QuickRecipes, EachRecipeLeavesItsGroupAndOneUndoTakesItBack) {
  const std::vector<RecipeCase> cases = {
      {"  Chrome", kRectangle, 2,
       [](const std::vector<Object>& objects) {
         // Below the zig-zag and above it, each in its gradient, no line.
         for (const Look& l : Looks(objects)) {
           EXPECT_EQ(l.fillKind, FK_GRADIENT);
           EXPECT_EQ(l.lineKind, FK_NONE);
         }
       }},
      {"  Chrome", kText, 8, nullptr},  // two parts of each of four characters
      {"  Blue Steel", kRectangle, 2,
       [](const std::vector<Object>& objects) {
         // Cut at a third of the height of the box with its line:
         // -8 + 1016 / 3.
         const std::vector<Look> l = Looks(objects);
         EXPECT_EQ(std::min(l[0].box.ymax, l[1].box.ymax), 330);
       }},
      {"  Reflection", kRectangle, 8,
       [](const std::vector<Object>& objects) {
         // The source keeps its fill; over it seven skewed copies of the
         // reflection in its gradient (the reflection itself goes).
         const std::vector<Look> l = Looks(objects);
         EXPECT_EQ(l[0].fillKind, FK_COLOR);
         for (int i = 1; i < 8; ++i) EXPECT_EQ(l[size_t(i)].fillKind, FK_GRADIENT) << i;
       }},
      {"  Glow", kRectangle, 11,
       [](const std::vector<Object>& objects) {
         const std::vector<Look> l = Looks(objects);
         const uint16_t widths[10] = {432, 388, 345, 302, 259, 216, 172, 129, 86, 43};
         for (int i = 0; i < 10; ++i) {
           EXPECT_EQ(l[size_t(i)].lineWidth, widths[i]) << i;
           EXPECT_EQ(l[size_t(i)].lineKind, FK_COLOR) << i;
           EXPECT_EQ(l[size_t(i)].fillKind, FK_NONE) << i;
         }
         // The source on top keeps its fill and loses its line.
         EXPECT_EQ(l[10].fillKind, FK_COLOR);
         EXPECT_EQ(l[10].lineKind, FK_NONE);
       }},
      {"  Backlight", kRectangle, 11,
       [](const std::vector<Object>& objects) {
         const Look source = LookAt(objects.back());
         EXPECT_EQ(source.fillKind, FK_COLOR);
         EXPECT_EQ(source.fill.cyan + source.fill.magenta + source.fill.yellow + source.fill.black, 0)
             << "the source's fill turns white";
       }},
      {"  Simple emboss", kRectangle, 4,
       [](const std::vector<Object>& objects) {
         const std::vector<Look> l = Looks(objects);
         // The frame rectangle grown by a quarter of the smaller side with
         // the line (1016 / 4), the two copies 23 units off either way, the
         // source on top.
         EXPECT_EQ(l[0].box.xmin, -8 - 254);
         EXPECT_EQ(l[1].box.xmin - l[3].box.xmin, -23);
         EXPECT_EQ(l[2].box.xmin - l[3].box.xmin, 23);
       }},
      {"  Fancy emboss", kRectangle, 139, nullptr},
      {"  Shaded depth", kRectangle, 11,
       [](const std::vector<Object>& objects) {
         const std::vector<Look> l = Looks(objects);
         EXPECT_EQ(l[0].box.xmin - l[10].box.xmin, -288);
         EXPECT_EQ(l[10].lineKind, FK_COLOR);
         EXPECT_EQ(l[10].lineWidth, 0);
       }},
      {"  Drop shadow", kRectangle, 2,
       [](const std::vector<Object>& objects) {
         const std::vector<Look> l = Looks(objects);
         // d = 1016 / 8; the shadow, half black and without line, under the
         // source; the duplicate offset stays (d, d).
         EXPECT_EQ(l[0].box.xmin - l[1].box.xmin, 127);
         EXPECT_EQ(l[0].box.ymin - l[1].box.ymin, 127);
         EXPECT_EQ(l[0].fill.black, 100);
         EXPECT_EQ(l[0].lineKind, FK_NONE);
         EXPECT_EQ(DuplicateOffset[0], 127);
         EXPECT_EQ(DuplicateOffset[1], 127);
       }},
      {"  Tilted shadow", kRectangle, 2,
       [](const std::vector<Object>& objects) {
         // The source under its copy becomes the shadow: squashed, in a
         // grey gradient, without line.
         const Look shadow = LookAt(objects[0]), copy = LookAt(objects[1]);
         EXPECT_EQ(shadow.fillKind, FK_GRADIENT);
         EXPECT_EQ(shadow.lineKind, FK_NONE);
         EXPECT_EQ(copy.fillKind, FK_COLOR);
         EXPECT_EQ(shadow.box.ymax, 705);  // -8 + 1008 × 0.7071, about the box with its line
       }},
      {"  Skewed shadow", kRectangle, 2, nullptr},
      {"  Transparent", kRectangle, 3, nullptr},
      {"  Quarter sweep", kRectangle, 11, nullptr},
      {"  Full sweep", kRectangle, 25, nullptr},
      {"  Swoosh", kRectangle, 21,
       [](const std::vector<Object>& objects) {
         const std::vector<Look> l = Looks(objects);
         // The first copy three times the smaller side (1017 with the
         // line) left and up of the source, 10 % black, the last one 48 %,
         // back beside the source; the user's duplicate offset stays.
         EXPECT_EQ(l[0].box.xmin - l[20].box.xmin, -3051);
         EXPECT_EQ(l[0].box.ymin - l[20].box.ymin, 3051);
         EXPECT_EQ(DuplicateOffset[0], 160);
         EXPECT_EQ(DuplicateOffset[1], 160);
         EXPECT_EQ(l[0].fill.black, 20);
         EXPECT_EQ(l[19].fill.black, 96);
       }},
      {"  Clouds", kRectangle, 1,
       [](const std::vector<Object>& objects) { EXPECT_EQ(LookAt(objects[0]).textureStyle, 3); }},
      {"  Red stone", kRectangle, 1,
       [](const std::vector<Object>& objects) { EXPECT_EQ(LookAt(objects[0]).textureStyle, 1); }},
      {"  Spatters", kBitmap, 3,
       [](const std::vector<Object>& objects) {
         const std::vector<Look> l = Looks(objects);
         EXPECT_TRUE(l[0].bitmap);
         EXPECT_EQ(l[1].textureStyle, 65);
         EXPECT_EQ(l[1].box.xmin, -83);
         EXPECT_EQ(l[2].fillKind, FK_NONE);
       }},
      {"  Rain on glass", kBitmap, 3,
       [](const std::vector<Object>& objects) { EXPECT_EQ(LookAt(objects[1]).box.xmin, -321); }},
      {"  Mosaic", kBitmap, 1026, nullptr},
      {"  Fit between corners", kText, 4, nullptr},
      {"  Fit inside circle", kText, 4,
       [](const std::vector<Object>& objects) {
         // The characters fill a circle: as tall as they are wide.
         const Box b = UnionOf(Looks(objects));
         EXPECT_GT(b.ymax - b.ymin, (b.xmax - b.xmin) * 8 / 10);
       }},
      {"  Fit inside oval", kText, 4,
       [](const std::vector<Object>& objects) {
         // The circle's result squashed to 0.37 of its height.
         const Box b = UnionOf(Looks(objects));
         EXPECT_LT(b.ymax - b.ymin, (b.xmax - b.xmin) / 2);
         EXPECT_GT(b.ymax - b.ymin, (b.xmax - b.xmin) / 4);
       }},
      {"  Fit around circle", kText, 4, nullptr},
  };
  for (const RecipeCase& c : cases) {
    SCOPED_TRACE(c.effect);
    Fresh();
    switch (c.fixture) {
      case kRectangle:
        CurrentAttributes.fillKind = FK_COLOR;
        Rectangle(0, 0, 2000, 1000);
        CurrentAttributes.fillKind = FK_NONE;
        break;
      case kText: Insert(Text("ABCD", 0, 0)); break;
      case kBitmap: Insert(Bitmap()); break;
    }
    SelectAll();
    SetDuplicateOffset(160, 160);  // the user's
    const Drawing before = Shown();
    ClearEntryCallJournal();
    EXPECT_EQ(ApplyQuickEffect(Row(c.effect)), 0);
    for (const MessageBoxRecord& box : MessageBoxJournal()) ADD_FAILURE() << box.caption << ": " << box.text;
    std::vector<Object> objects = Shown()[1];
    EXPECT_EQ(objects.size(), c.objects);
    if (objects.size() != c.objects) continue;
    if (objects.size() > 1) {
      for (const Object& o : objects)
        EXPECT_EQ(AtomShort(o.data(), kInstGroupId), AtomShort(objects[0].data(), kInstGroupId));
      EXPECT_GE(AtomShort(objects[0].data(), kInstGroupId), kFirstGroupId);
    }
    if (c.check) c.check(objects);
    ModifyRequest undo{};
    Modify(MK_UNDO, &undo);
    EXPECT_EQ(Shown(), before) << "one Undo restores the drawing";
  }
}

// Each fill recipe is one textured fill: its style, alignment, colours and
// the four parameter bytes (2.55 × percentage + 0.5 in doubles,
// truncated: 50 % gives 127); the other four
// bytes stay those of the current textured fill.
TEST_F(QuickRecipes, FillRecipesApplyTheirTexturedFill) {
  struct Case {
    const char* effect;
    uint16_t style, alignment;
    uint8_t startCyan, endBlack;
    uint8_t params[4];
  };
  const Case cases[] = {
      {"  Clouds", 3, 0, 180, 0, {219, 199, 0, 0}},       {"  Dark wood", 4, 2, 66, 20, {229, 191, 127, 0}},
      {"  Light wood", 6, 2, 20, 38, {222, 201, 127, 0}},  {"  Fancy stuff", 4, 2, 102, 54, {191, 191, 127, 0}},
      {"  Bad reception", 2, 2, 0, 0, {176, 0, 127, 0}},   {"  Cowhide", 2, 0, 0, 0, {180, 180, 145, 0}},
      {"  Red stone", 1, 2, 50, 34, {125, 125, 127, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect);
    Fresh();
    SetAtomByte(CurrentAttributes.texture, kTexParamsByte + 5, 77);
    Rectangle(0, 0, 2000, 1000);
    SelectAll();
    EXPECT_EQ(ApplyQuickEffect(Row(c.effect)), 0);
    const std::vector<Object> objects = Shown()[1];
    ASSERT_EQ(objects.size(), 1u);
    const uint16_t* sub = objects[0].data() + kInstHeaderWords;
    const uint16_t* fill = nullptr;
    const uint16_t* params = nullptr;
    for (const uint16_t* a = sub + kSubpathHeaderWords; a < sub + AtomLength(sub); a += AtomLength(a)) {
      if (AtomTypeByte(a) != AT_FILL || AtomFlagByte(a) != FK_TEXTURE) continue;
      if (AtomLength(a) == kTextureWords)
        params = a;
      else if (!fill)
        fill = a;
    }
    ASSERT_TRUE(params);
    EXPECT_EQ(AtomWord(params, kTexStyle), c.style);
    EXPECT_EQ(AtomWord(params, kTexColorCount), 2);
    EXPECT_EQ(AtomWord(params, kTexFlags), c.alignment);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(AtomByte(params, kTexParamsByte + i), c.params[i]) << i;
    EXPECT_EQ(AtomByte(params, kTexParamsByte + 5), 77);
    // The user's current fill is untouched.
    EXPECT_EQ(CurrentAttributes.fillKind, FK_NONE);
  }
}

// The recolour pass moves each plain colour's lightness toward the target;
// with no fraction it only records the fill colour it met.
TEST_F(QuickRecipes, RecolouringWithNoFractionKeepsTheLightness) {
  CurrentAttributes.fillKind = FK_COLOR;
  Rectangle(0, 0, 2000, 1000);
  SelectAll();
  const ColorValue before = LookAt(Shown()[1][0]).fill;
  ModifyRequest open{};
  Modify(MK_BEGIN_COMPOUND, &open);
  EXPECT_EQ(RecolorSelection(0.0, 0.0), 0);
  EXPECT_EQ(SavedFillColor.cyan, before.cyan);
  EXPECT_EQ(SavedFillColor.magenta, before.magenta);
  // Fully to white, then fully to black.
  EXPECT_EQ(RecolorSelection(1.0, 1.0), 0);
  const ColorValue white = LookAt(Shown()[1][0]).fill;
  EXPECT_EQ(white.cyan + white.magenta + white.yellow + white.black, 0);
  EXPECT_EQ(RecolorSelection(0.0, 1.0), 0);
  // Black comes back with black generation 0.5: half the inks are black.
  const ColorValue black = LookAt(Shown()[1][0]).fill;
  EXPECT_EQ(black.black, 100);
  EXPECT_EQ(black.cyan, 100);
  EXPECT_EQ(black.yellow, 100);
  Modify(MK_END_COMPOUND, &open);
}

// ---- Refusals and failures -------------------------------------------------------------------

// The readout gauge's last reading at level 0 and whether it was opened.
struct GaugeReading {
  bool opened = false;
  int32_t done = 0, total = 0;
};
GaugeReading g_gauge;
uint32_t RecordGauge(int16_t level, int32_t done, int32_t total) {
  if (level != 0) return 0;
  if (done == 0) g_gauge.opened = true;
  g_gauge.done = done;
  g_gauge.total = total;
  return 0;
}

uint16_t (*g_realApply)(int16_t, const AttributeMask*);
int g_appliesLeft = 0;
uint16_t FailingApply(int16_t kind, const AttributeMask* mask) {
  if (--g_appliesLeft < 0) return 0x8004;
  return g_realApply(kind, mask);
}

TEST_F(QuickRecipes, RefusalsChangeNothingAndSayItOnce) {
  const int32_t top = CurrentPrintSettings.pageHeight - kEditFarEdgeMargin;
  struct Case {
    const char* what;
    const char* effect;
    std::function<void(QuickRecipes&)> build;
    const char* message;  // null: none
    const char* caption = nullptr;  // when not the effect's own name
  };
  const Case cases[] = {
      {"nothing selected", "  Glow", [](QuickRecipes& t) { t.Rectangle(0, 0, 2000, 1000); }, nullptr},
      {"nothing selected", "  Swoosh", [](QuickRecipes& t) { t.Rectangle(0, 0, 2000, 1000); }, nullptr},
      {"a bitmap", "  Glow", [](QuickRecipes& t) { t.Insert(t.Bitmap()); },
       "Can't perform this action on a bitmapped image."},
      {"a bitmap", "  Quarter sweep", [](QuickRecipes& t) { t.Insert(t.Bitmap()); },
       "Can't perform this action on a bitmapped image."},
      {"not one text", "  Fit inside circle", [](QuickRecipes& t) { t.Rectangle(0, 0, 2000, 1000); },
       "Select one block of text."},
      {"a refused circle, then no oval", "  Fit inside oval",
       [](QuickRecipes& t) {
         t.Insert(t.Text("AB", 0, 0));
         t.Insert(t.Text("CD", 0, 2000));
       },
       "Select one block of text.", "  Fit inside circle"},
      {"guides off the page", "  Fit between corners",
       [top](QuickRecipes& t) { t.Insert(t.Text("AB", 0, Coord(top - 350))); },
       "This action would put object too far off page."},
      {"not one text or path", "  Transparent",
       [](QuickRecipes& t) {
         t.Rectangle(0, 0, 2000, 1000);
         t.Rectangle(3000, 0, 4000, 1000);
       },
       "Select one block of text or one path."},
      {"not one bitmap", "  Mosaic", [](QuickRecipes& t) { t.Rectangle(0, 0, 2000, 1000); }, "Select one bitmap."},
      {"not one bitmap", "  Blobby", [](QuickRecipes& t) { t.Rectangle(0, 0, 2000, 1000); }, "Select one bitmap."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.effect) + ": " + c.what);
    Fresh();
    c.build(*this);
    if (std::string(c.what) == "nothing selected")
      DeselectAll();
    else
      SelectAll();
    const Drawing before = Shown();
    ClearEntryCallJournal();
    g_gauge = GaugeReading{};
    auto* savedGauge = ReadoutProgressService;
    ReadoutProgressService = RecordGauge;
    EXPECT_EQ(ApplyQuickEffect(Row(c.effect)), 0);
    ReadoutProgressService = savedGauge;
    EXPECT_EQ(Shown(), before);
    // A gauge the recipe opened is closed again.
    if (g_gauge.opened) {
      EXPECT_EQ(g_gauge.done, g_gauge.total);
    }
    if (std::string(c.effect) == "  Quarter sweep") {
      EXPECT_TRUE(g_gauge.opened) << "its gauge opens first";
    }
    ASSERT_EQ(MessageBoxJournal().size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(MessageBoxJournal()[0].caption, std::string(c.caption ? c.caption : c.effect));
      EXPECT_EQ(MessageBoxJournal()[0].text, c.message);
    }
    // A refusal is answered as a success: the row's sound plays.
    EXPECT_TRUE(EntryCalled("PlayEventSound", Row(c.effect).sound));
  }
}

TEST_F(QuickRecipes, AFailureMidwayIsReportedUnderTheEffectAndUndoneAsOneStep) {
  CurrentAttributes.fillKind = FK_COLOR;
  Rectangle(0, 0, 2000, 1000);
  SelectAll();
  const Drawing before = Shown();
  g_realApply = QuickRecipeServices.applyAttributes;
  g_appliesLeft = 6;  // the line removed, two copies made, the third one's line fails
  QuickRecipeServices.applyAttributes = FailingApply;
  const uint16_t status = ApplyQuickEffect(Row("  Glow"));
  QuickRecipeServices.applyAttributes = g_realApply;
  EXPECT_EQ(status, 0x8004);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].caption, "  Glow");
  EXPECT_EQ(MessageBoxJournal()[0].text,
            "This quick effect has failed.  Use\nUndo (under the Edit menu)\nto reverse the effect.");
  EXPECT_EQ(Shown()[1].size(), 4u) << "the partial result stays: the source and three copies";
  ModifyRequest undo{};
  Modify(MK_UNDO, &undo);
  EXPECT_EQ(Shown(), before);
}

// The extrusions add the text's side faces behind it, shaded, and one Undo
// takes the whole effect back.
TEST_F(QuickRecipes, ExtrusionsAddSideFacesAsOneStep) {
  for (const char* effect : {"  Standard extrude", "  Three dimensional"}) {
    SCOPED_TRACE(effect);
    Fresh();
    Insert(Text("AB", 0, 0));
    SelectAll();
    const Drawing before = Shown();
    EXPECT_EQ(ApplyQuickEffect(Row(effect)), 0);
    EXPECT_TRUE(MessageBoxJournal().empty());
    EXPECT_GT(Shown()[1].size(), before.at(1).size() + 2) << "faces behind the front copy";
    ModifyRequest undo{};
    Modify(MK_UNDO, &undo);
    EXPECT_EQ(Shown(), before);
  }
}

}  // namespace
