// The metafile import over metafiles recorded with the platform's GDI:
// placement and size of placeable and standard files, the pens, brushes and
// the object slots, texts, bitmaps, PolyPolygon as one object, the gradient
// bands, the clipboard picture, and the files and records it must refuse.
#include "exchange/metafileimport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../model/enginefixture.h"
#include "base/bytes.h"
#include "base/settings.h"
#include "base/viewtable.h"
#include "exchange/importsink.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "text/catalog.h"
#include "text/fonts.h"

namespace {

using Recorder = std::function<void(HDC)>;

// The bytes of a memory metafile recorded by the function. A black pen of
// width 1 (the import's first line) is selected first: a metafile that
// creates no object is not taken.
std::vector<uint8_t> Record(const Recorder& draw) {
  HDC dc = CreateMetaFile(nullptr);
  SelectObject(dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
  draw(dc);
  HMETAFILE mf = CloseMetaFile(dc);
  HGLOBAL g = GetMetaFileBits(mf);
  const auto* p = static_cast<const uint8_t*>(GlobalLock(g));
  std::vector<uint8_t> bytes(p, p + GlobalSize(g));
  GlobalUnlock(g);
  DeleteMetaFile(mf);
  return bytes;
}

// The 22-byte placeable header in front of the metafile.
std::vector<uint8_t> Placeable(const std::vector<uint8_t>& metafile, int16_t left, int16_t top, int16_t right,
                               int16_t bottom, uint16_t unitsPerInch) {
  std::vector<uint8_t> out(22, 0);
  PutLe32(out.data(), 0x9AC6CDD7);
  PutLe16(out.data() + 6, uint16_t(left));
  PutLe16(out.data() + 8, uint16_t(top));
  PutLe16(out.data() + 10, uint16_t(right));
  PutLe16(out.data() + 12, uint16_t(bottom));
  PutLe16(out.data() + 14, unitsPerInch);
  out.insert(out.end(), metafile.begin(), metafile.end());
  return out;
}

struct Bounds {
  int xmin = 32767, xmax = -32767, ymin = 32767, ymax = -32767;
  int Width() const { return xmax - xmin; }
  int Height() const { return ymax - ymin; }
};

// The box of an object's point atoms (curve ends and controls included).
Bounds PointBounds(const uint16_t* object) {
  Bounds b;
  const uint16_t* subpath = object + kInstHeaderWords;
  const uint16_t* end = subpath + AtomLength(subpath);
  auto add = [&](Coord x, Coord y) {
    b.xmin = std::min<int>(b.xmin, x), b.xmax = std::max<int>(b.xmax, x);
    b.ymin = std::min<int>(b.ymin, y), b.ymax = std::max<int>(b.ymax, y);
  };
  for (const uint16_t* a = subpath + kSubpathHeaderWords; a < end; a += AtomLength(a)) {
    uint8_t t = AtomTypeByte(a);
    if (t >= AT_START_POINT && t <= AT_CURVE_TO) add(AtomShort(a, kPointX), AtomShort(a, kPointY));
    if (t == AT_CURVE_TO) {
      add(AtomShort(a, kCurveC1X), AtomShort(a, kCurveC1Y));
      add(AtomShort(a, kCurveC2X), AtomShort(a, kCurveC2Y));
    }
  }
  return b;
}

std::string AtomKinds(const uint16_t* object) {
  std::string s;
  const uint16_t* subpath = object + kInstHeaderWords;
  const uint16_t* end = subpath + AtomLength(subpath);
  for (const uint16_t* a = subpath + kSubpathHeaderWords; a < end; a += AtomLength(a)) switch (AtomTypeByte(a)) {
      case AT_MOVE_TO: s += 'M'; break;
      case AT_START_POINT: s += 'S'; break;
      case AT_LINE_TO: s += 'L'; break;
      case AT_CURVE_TO: s += 'C'; break;
    }
  return s;
}

// The object's first atom of the type inside its subpath (or text line).
const uint16_t* FindAtom(const uint16_t* object, uint8_t type) {
  const uint16_t* child = object + kInstHeaderWords;
  const uint16_t* end = child + AtomLength(child);
  for (const uint16_t* a = child + kSubpathHeaderWords; a < end; a += AtomLength(a))
    if (AtomTypeByte(a) == type) return a;
  return nullptr;
}

class MetafileImport : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Texts need the catalogue and the glyph cache.
    ListRequest rq{};
    rq.list = LIST_GLYPH_CACHE;
    ASSERT_EQ(ListMgr(LM_CREATE, &rq), 0);
    BuildFontCatalog();
    FontRequest none{};
    FontEngine(FE_PROBE, &none);
    ASSERT_EQ(FontEngine(FE_RESET_CACHE, &none), 0);
    savedFont_ = CurrentFont;
    savedAttributes_ = CurrentAttributes;
    savedPage_ = CurrentPrintSettings;
    ASSERT_EQ(FindFontByName("Arial", &CurrentFont), 0);
    PrintSettings print = CurrentPrintSettings;
    print.pageWidth = 9792;  // 8.5 x 11 inches
    print.pageHeight = 12672;
    SetPrintSettings(print);
    savedView_ = CurrentViewSlot;
    CurrentViewSlot = -1;
    savedTolerance_ = PickTolerance;
    PickTolerance = 3;  // the program's medium sensitivity
    dir_ = std::filesystem::temp_directory_path() / ("kwz-wmf-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    MessageBoxJournalClear();
  }
  void TearDown() override {
    EXPECT_EQ(OpenImportObject.buffer, nullptr);
    EXPECT_EQ(ImportGroupId, 0) << "the drawing state is back";
    CurrentFont = savedFont_;
    CurrentAttributes = savedAttributes_;
    SetPrintSettings(savedPage_);
    CurrentViewSlot = savedView_;
    PickTolerance = savedTolerance_;
    std::filesystem::remove_all(dir_);
    FontRequest none{};
    FontEngine(FE_DISCARD_CACHE, &none);
    FontEngine(FE_RELEASE_BACKENDS, &none);
    FreeFontCatalog();
    EngineTest::TearDown();
  }

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = (dir_ / name).string();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
      if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return path;
  }

  uint16_t ImportBytes(const std::vector<uint8_t>& bytes) {
    return ImportMetafile(HGLOBAL(), Write("PICTURE.WMF", bytes).c_str());
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const MessageBoxRecord& m : MessageBoxJournal()) out.push_back(m.text);
    return out;
  }

  std::filesystem::path dir_;
  FontCatalogEntry savedFont_{};
  AttributeState savedAttributes_{};
  PrintSettings savedPage_{};
  int16_t savedView_ = -1;
  int16_t savedTolerance_ = 0;
};

// The page's centre, and its top-left corner, in drawing units.
constexpr int kCentreX = 9792 / 2 - 13824, kCentreY = 12672 / 2 - 13824;
constexpr int kTopLeftX = -13824, kTopLeftY = 12672 - 13824;

void FullRectangle(HDC dc, int width, int height) {
  SetWindowOrg(dc, 0, 0);
  SetWindowExt(dc, width, height);
  Rectangle(dc, 0, 0, width, height);
}

// A placeable file is centred on the page at its size in inches: 1440 x 720
// units at 1440 to the inch are 1152 x 576 drawing units. Too large, or too
// small both ways, and it is two inches square; no units per inch is treated
// as no size.
TEST_F(MetafileImport, PlaceableFilesAreCentredAtTheirSize) {
  const struct {
    const char* name;
    int16_t right, bottom;
    uint16_t unitsPerInch;
    int width, height;
  } cases[] = {
      {"1440 x 720 at 1440", 1440, 720, 1440, 1152, 576},
      {"20000 drawing units", 20000, 20000, 1152, 2304, 2304},
      {"small both ways", 100, 100, 1440, 2304, 2304},
      {"small one way only", 2000, 100, 1152, 2000, 100},
      {"no units per inch", 1440, 720, 0, 2304, 2304},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = Live(1).size();
    std::vector<uint8_t> mf = Record([&](HDC dc) { FullRectangle(dc, c.right, c.bottom); });
    ASSERT_EQ(ImportBytes(Placeable(mf, 0, 0, c.right, c.bottom, c.unitsPerInch)), 0);
    ASSERT_EQ(Live(1).size(), before + 1);
    Bounds b = PointBounds(Live(1).back());
    // Both axes take one factor in anisotropic mode: the smaller side of the
    // size over the smaller extent.
    const double factor = double(std::min(c.width, c.height)) / std::min(c.right, c.bottom);
    EXPECT_NEAR(b.Width(), c.right * factor, 1);
    EXPECT_NEAR(b.Height(), c.bottom * factor, 1);
    EXPECT_EQ(b.xmin, kCentreX - c.width / 2);
    EXPECT_EQ(b.ymax, kCentreY + c.height / 2);
  }
  EXPECT_TRUE(Messages().empty());
}

// A standard file plays in text mode at scale 1 from the page's top left.
TEST_F(MetafileImport, AStandardFileStartsAtThePagesTopLeft) {
  ASSERT_EQ(ImportBytes(Record([](HDC dc) { Rectangle(dc, 10, 20, 110, 70); })), 0);
  const std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 1u);
  Bounds b = PointBounds(live[0]);
  EXPECT_EQ(b.xmin, kTopLeftX + 10);
  EXPECT_EQ(b.xmax, kTopLeftX + 110);
  EXPECT_EQ(b.ymin, kTopLeftY + 20);
  EXPECT_EQ(b.ymax, kTopLeftY + 70);
}

// A solid pen sets the line, a dashed one keeps the line before it, a null
// pen takes it away; brushes likewise for the fill. Objects are found by
// GDI's slot numbers: a pattern brush takes a slot, and a deleted slot is
// taken again by the next object.
TEST_F(MetafileImport, PensBrushesAndObjectSlots) {
  std::vector<uint8_t> mf = Record([](HDC dc) {
    SetWindowExt(dc, 1000, 1000);
    HPEN wide = CreatePen(PS_SOLID, 40, RGB(255, 0, 0));
    HPEN dashed = CreatePen(PS_DASH, 1, RGB(0, 0, 255));
    // An 8 x 8 monochrome pattern for the pattern brush's slot.
    std::vector<uint8_t> dib(40 + 8 + 32, 0);
    PutLe32(dib.data(), 40);
    PutLe32(dib.data() + 4, 8);
    PutLe32(dib.data() + 8, 8);
    PutLe16(dib.data() + 12, 1);
    PutLe16(dib.data() + 14, 1);
    HGLOBAL packed = GlobalAlloc(GMEM_MOVEABLE, DWORD(dib.size()));
    std::memcpy(GlobalLock(packed), dib.data(), dib.size());
    GlobalUnlock(packed);
    HBRUSH pattern = CreateDIBPatternBrush(packed, DIB_RGB_COLORS);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    SelectObject(dc, wide);
    SelectObject(dc, pattern);
    Rectangle(dc, 0, 0, 100, 100);  // red line 40 wide, fill unchanged
    SelectObject(dc, dashed);
    SelectObject(dc, green);
    Rectangle(dc, 200, 0, 300, 100);  // the red line kept, green fill
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 400, 0, 500, 100);  // neither
    DeleteObject(pattern);
    GlobalFree(packed);
  });
  ASSERT_EQ(ImportBytes(mf), 0);
  const std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 3u);
  struct Expect {
    uint8_t lineKind;
    int lineWidth;
    uint8_t fillKind;
    DisplayColor fill;
  };
  const Expect expect[] = {
      {FK_COLOR, 40, FK_COLOR, {255, 0, 255, 255}},  // the import's first fill: white
      {FK_COLOR, 40, FK_COLOR, {0, 0, 0, 255}},
      {FK_NONE, -1, FK_NONE, {}},
  };
  for (size_t i = 0; i < live.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "rectangle " << i);
    const uint16_t* style = FindAtom(live[i], AT_LINE_STYLE);
    const uint16_t* fill = FindAtom(live[i], AT_FILL);
    ASSERT_TRUE(style && fill);
    EXPECT_EQ(AtomByte(style, 0), expect[i].lineKind);
    if (expect[i].lineWidth >= 0) {
      EXPECT_EQ(AtomShort(style, kLineWidth), expect[i].lineWidth);
      DisplayColor line = AtomDisplayColor(style, kLineColorDisplayByte);
      EXPECT_GT(line.red, 200);
      EXPECT_LT(line.green, 60);
    }
    EXPECT_EQ(AtomByte(fill, 0), expect[i].fillKind);
    if (expect[i].fillKind == FK_COLOR) {
      DisplayColor d = AtomDisplayColor(fill, kColorDisplayByte);
      EXPECT_NEAR(d.red, expect[i].fill.red, 8);
      EXPECT_NEAR(d.green, expect[i].fill.green, 8);
      EXPECT_NEAR(d.blue, expect[i].fill.blue, 8);
    }
  }
}

// PolyPolygon is one object of closed contours; arcs and lines are drawn
// whatever the raster operation, polygons not in XOR mode.
TEST_F(MetafileImport, PolyPolygonIsOneObjectAndXorShapesAreSkipped) {
  std::vector<uint8_t> mf = Record([](HDC dc) {
    const POINT pts[] = {{0, 0}, {100, 0}, {100, 100}, {200, 0}, {300, 0}, {300, 100}, {250, 150}};
    const int counts[] = {3, 4};
    PolyPolygon(dc, pts, counts, 2);
    SetROP2(dc, R2_XORPEN);
    Rectangle(dc, 0, 0, 10, 10);
    Arc(dc, 0, 0, 2000, 2000, 2000, 600, 2000, 600);
    SetROP2(dc, R2_COPYPEN);
  });
  ASSERT_EQ(ImportBytes(mf), 0);
  const std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(AtomKinds(live[0]), "MLLLMLLLL");
  EXPECT_EQ(AtomKinds(live[1]), "SCCCCC") << "the whole circle";
}

// Bands in XOR mode around a black mask in copy mode make one object: a
// linear gradient from the first band's colour to the last one's over as
// many steps as bands; an ellipse as the first band makes it radial.
TEST_F(MetafileImport, GradientBandsBecomeOneGradientObject) {
  const int kBands = 6;
  auto bands = [&](HDC dc, bool ellipse) {
    auto band = [&](int i) {
      HBRUSH b = CreateSolidBrush(RGB(40 * i, 0, 255 - 40 * i));
      HGDIOBJ old = SelectObject(dc, b);
      if (ellipse)
        Ellipse(dc, 10 * i, 10 * i, 1000 - 10 * i, 1000 - 10 * i);
      else
        Polygon(dc, std::vector<POINT>{{0, 100 * i}, {1000, 100 * i}, {1000, 100 * i + 100}, {0, 100 * i + 100}}.data(), 4);
      SelectObject(dc, old);
      DeleteObject(b);
    };
    SelectObject(dc, GetStockObject(NULL_PEN));
    SetROP2(dc, R2_XORPEN);
    for (int i = 0; i < kBands; ++i) band(i);
    SetROP2(dc, R2_COPYPEN);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Rectangle(dc, 0, 0, 1000, 600);
    SetROP2(dc, R2_XORPEN);
    for (int i = 0; i < kBands; ++i) band(i);
    SetROP2(dc, R2_COPYPEN);
    // After the pattern the fill is the last band's colour.
    Rectangle(dc, 2000, 0, 2100, 100);
  };
  for (bool ellipse : {false, true}) {
    SCOPED_TRACE(ellipse ? "radial" : "linear");
    const size_t before = Live(1).size();
    ASSERT_EQ(ImportBytes(Record([&](HDC dc) { bands(dc, ellipse); })), 0);
    const std::vector<uint16_t*> live = Live(1);
    ASSERT_EQ(live.size(), before + 2);
    const uint16_t* object = live[before];
    EXPECT_EQ(AtomKinds(object), "MLLLL") << "the mask only";
    const uint16_t* fill = FindAtom(object, AT_FILL);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(AtomByte(fill, 0), ellipse ? FK_RADIAL : FK_GRADIENT);
    EXPECT_EQ(AtomWord(fill, ellipse ? kRadSteps : kGradSteps), kBands);
    EXPECT_EQ(AtomWord(fill, ellipse ? kRadEndBlend : kGradEndBlend), kBands);
    if (!ellipse) {
      // In text mode the bands step up the drawing as they step down the
      // metafile's y.
      EXPECT_EQ(AtomShort(fill, kGradAngle), 900);
    }
    ColorValue v{};
    RgbkToCmyk(PackDisplayColor(DisplayColor{55, 0, 200, 0}), &v, 0.5f);
    const uint16_t* after = FindAtom(live[before + 1], AT_FILL);
    EXPECT_EQ(AtomColorValue(after, kColorValueByte).cyan, v.cyan);
    EXPECT_EQ(AtomColorValue(after, kColorValueByte).yellow, v.yellow);
  }
}

// Centred text with the update-position flag: centred, and the next line
// starts where the text was placed.
TEST_F(MetafileImport, CentredTextUpdatesThePosition) {
  std::vector<uint8_t> mf = Record([](HDC dc) {
    SetTextAlign(dc, TA_CENTER | TA_UPDATECP);
    SetTextColor(dc, RGB(0, 0, 255));
    TextOut(dc, 100, 200, "Hello", 5);
    LineTo(dc, 300, 200);
  });
  ASSERT_EQ(ImportBytes(mf), 0);
  const std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 2u);
  ASSERT_EQ(AtomTypeByte(live[0]), AT_INSTTEXT);
  const uint16_t* line = live[0] + kInstHeaderWords;
  // Centred on the position.
  const int centre = (AtomShort(line, kLineBox) + AtomShort(line, kLineBox + 1)) / 2;
  EXPECT_NEAR(centre, kTopLeftX + 100, 8);
  EXPECT_LT(AtomShort(line, kLineBox), kTopLeftX + 50);
  EXPECT_EQ(AtomShort(line, kLineRefY), kTopLeftY + 200);
  const uint16_t* run = nullptr;
  for (const uint16_t* a = line + kTextLineHeaderWords; a < line + AtomLength(line); a += AtomLength(a))
    if (AtomTypeByte(a) == AT_TEXT_RUN) run = a;
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(AtomByte(run, kRunAlignmentByte), 1) << "centred";
  EXPECT_EQ(AtomKinds(live[1]), "SL");
  Bounds b = PointBounds(live[1]);
  EXPECT_EQ(b.xmin, kTopLeftX + 100) << "from the text's position";
}

// A DIB in a StretchDIBits record becomes a bitmap object at its place and
// size; one with a short colour table or compressed bits is skipped.
TEST_F(MetafileImport, BitmapsAndTheDibsItRefuses) {
  auto dib = [](uint32_t compression, uint32_t used) {
    std::vector<uint8_t> d(40 + 1024 + 16, 0x11);
    std::fill(d.begin(), d.begin() + 40, 0);
    PutLe32(d.data(), 40);
    PutLe32(d.data() + 4, 4);
    PutLe32(d.data() + 8, 4);
    PutLe16(d.data() + 12, 1);
    PutLe16(d.data() + 14, 8);
    PutLe32(d.data() + 16, compression);
    PutLe32(d.data() + 32, used);
    return d;
  };
  for (auto [compression, used, placed] : {std::tuple{0u, 0u, true}, {0u, 16u, false}, {1u, 0u, false}}) {
    SCOPED_TRACE(testing::Message() << "compression " << compression << ", colours " << used);
    std::vector<uint8_t> d = dib(compression, used);
    const size_t before = Live(1).size();
    std::vector<uint8_t> mf = Record([&](HDC dc) {
      StretchDIBits(dc, 50, 60, 40, 30, 0, 0, 4, 4, d.data() + 40 + 1024,
                    reinterpret_cast<const BITMAPINFO*>(d.data()), DIB_RGB_COLORS, SRCCOPY);
    });
    ASSERT_EQ(ImportBytes(mf), 0);
    ASSERT_EQ(Live(1).size(), before + (placed ? 1 : 0));
    if (!placed) continue;
    const uint16_t* bitmap = FindAtom(Live(1).back(), AT_BITMAP);
    ASSERT_NE(bitmap, nullptr);
    const int16_t placement[4] = {int16_t(kTopLeftX + 50), int16_t(kTopLeftX + 90), int16_t(kTopLeftY + 60 - 30),
                                  int16_t(kTopLeftY + 60)};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(AtomShort(bitmap, kBitmapPlacement + i), placement[i]) << i;
  }
}

// Files that are no metafile say so and import nothing; records that point
// outside the object table or scale by zero are skipped, and an unknown
// record does not stop the import.
TEST_F(MetafileImport, BadFilesAndRecords) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } files[] = {
      {"empty", {}},
      {"short", {1, 0, 9, 0}},
      {"placeable key alone", Placeable({}, 0, 0, 100, 100, 1440)},
      {"type 3", {3, 0, 9, 0, 0, 3, 12, 0, 0, 0, 1, 0, 3, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0}},
      {"no objects", {1, 0, 9, 0, 0, 3, 12, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0}},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    MessageBoxJournalClear();
    EXPECT_EQ(ImportBytes(f.bytes), 1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("Incompatible file type"), std::string::npos);
  }
  EXPECT_EQ(ImportMetafile(HGLOBAL(), (dir_ / "MISSING.WMF").string().c_str()), 1);
  EXPECT_TRUE(Live(1).empty());

  // A metafile whose records are broken on purpose, patched after recording.
  std::vector<uint8_t> mf = Record([](HDC dc) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(dc, red);                   // patched to slot 40000
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, 1000, 1000);
    ScaleWindowExt(dc, 2, 1, 2, 1);          // patched to a zero denominator
    Rectangle(dc, 0, 0, 100, 100);
    SetPixel(dc, 5, 5, RGB(0, 0, 0));        // patched to an unknown record
    Rectangle(dc, 200, 0, 300, 100);
  });
  MessageBoxJournalClear();
  for (size_t at = 18; at + 6 <= mf.size(); at += 2 * Le32(mf.data() + at)) {
    const uint32_t words = Le32(mf.data() + at);
    if (words < 3) break;
    const uint16_t fn = Le16(mf.data() + at + 4);
    if (fn == META_SELECTOBJECT) PutLe16(mf.data() + at + 6, 40000);
    if (fn == META_SCALEWINDOWEXT) PutLe16(mf.data() + at + 6, 0);
    if (fn == META_SETPIXEL) PutLe16(mf.data() + at + 4, 0x0777);
  }
  ASSERT_EQ(ImportBytes(mf), 0);
  EXPECT_TRUE(Messages().empty());
  const std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 2u);
  // The page's width over the extent of 1000, not over 2000.
  EXPECT_EQ(PointBounds(live[0]).Width(), 979) << "the extent was not scaled";
  const uint16_t* fill = FindAtom(live[0], AT_FILL);
  EXPECT_GT(AtomDisplayColor(fill, kColorDisplayByte).green, 200) << "still the white fill";
}

// A clipboard picture: its size from the picture's extents in hundredths of
// a millimetre, centred in the view (the page's centre without one); the
// picture stays the caller's.
TEST_F(MetafileImport, AClipboardPictureIsCentred) {
  std::vector<uint8_t> bytes = Record([](HDC dc) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, 200, 100);
    Rectangle(dc, 0, 0, 200, 100);
  });
  HGLOBAL bits = GlobalAlloc(GMEM_MOVEABLE, DWORD(bytes.size()));
  std::memcpy(GlobalLock(bits), bytes.data(), bytes.size());
  GlobalUnlock(bits);
  HGLOBAL picture = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
  auto* p = static_cast<METAFILEPICT*>(GlobalLock(picture));
  *p = METAFILEPICT{MM_ANISOTROPIC, 5080, 2540, SetMetaFileBits(bits)};  // 2 x 1 inches
  GlobalUnlock(picture);
  ASSERT_EQ(ImportMetafile(picture, nullptr), 0);
  const std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 1u);
  Bounds b = PointBounds(live[0]);
  EXPECT_EQ(b.Width(), 2304);
  EXPECT_EQ(b.Height(), 1152);
  EXPECT_EQ(b.xmin, kCentreX - 1152);
  EXPECT_EQ(b.ymax, kCentreY + 576);
  EXPECT_GT(GlobalSize(bits), 0u) << "still the caller's";
  GlobalFree(bits);
  GlobalFree(picture);
  // A block too small for a picture is refused.
  HGLOBAL tiny = GlobalAlloc(GMEM_MOVEABLE, 2);
  EXPECT_EQ(ImportMetafile(tiny, nullptr), 1);
  GlobalFree(tiny);
}

// CopyFileData copies from the source's position to its end.
TEST_F(MetafileImport, CopyFileDataCopiesTheRest) {
  std::vector<uint8_t> data(5000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
  std::string from = Write("FROM.BIN", data), to = Write("TO.BIN", {});
  HFILE src = _lopen(from.c_str(), OF_READ), dst = _lopen(to.c_str(), OF_READWRITE);
  ASSERT_NE(src, HFILE_ERROR);
  ASSERT_NE(dst, HFILE_ERROR);
  _llseek(src, 22, 0);
  EXPECT_EQ(CopyFileData(dst, src), 0);
  _lclose(src);
  _lclose(dst);
  std::vector<uint8_t> copied(std::filesystem::file_size(to));
  FILE* f = std::fopen(to.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fread(copied.data(), 1, copied.size(), f), copied.size());
  std::fclose(f);
  EXPECT_EQ(copied, std::vector<uint8_t>(data.begin() + 22, data.end()));
}

}  // namespace

namespace {

std::vector<uint8_t> ReadFixture(const std::filesystem::path& path) {
  std::vector<uint8_t> bytes(std::filesystem::file_size(path));
  FILE* f = std::fopen(path.string().c_str(), "rb");
  if (f) {
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
    std::fclose(f);
  }
  return bytes;
}

// Metafiles Inkscape exported from the SVGs beside them (tests/data/wmf):
// the shapes at their places and sizes, 12 drawing units to the SVG's pixel,
// the picture centred on the page.
TEST_F(MetafileImport, InkscapeMetafilesImportWithTheirShapes) {
  const std::filesystem::path dir = std::filesystem::path(KWZ_TEST_DATA) / "wmf";
  // The pictures' top-left corners: the page's centre less half of 200 x 100
  // and 300 x 150 pixels.
  constexpr int kShapesLeft = kCentreX - 1199, kShapesTop = kCentreY + 599;
  constexpr int kLinesLeft = kCentreX - 1799, kLinesTop = kCentreY + 899;
  for (int16_t fit : {0, 1}) {
    SCOPED_TRACE(fit ? "curves fitted" : "points kept");
    FramePreferences.removeExcessPoints = fit;
    const size_t before = Live(1).size();
    ASSERT_EQ(ImportBytes(ReadFixture(dir / "shapes.wmf")), 0);
    ASSERT_EQ(ImportBytes(ReadFixture(dir / "lines.wmf")), 0);
    EXPECT_TRUE(Messages().empty());
    const std::vector<uint16_t*> live = Live(1);
    ASSERT_EQ(live.size(), before + 4);
    const struct {
      const char* name;
      int left, top, width, height;  // in pixels of the SVG
      int pictureLeft, pictureTop;
    } shapes[] = {
        {"rectangle", 10, 10, 80, 40, kShapesLeft, kShapesTop},
        {"circle", 120, 20, 60, 60, kShapesLeft, kShapesTop},
        {"ellipse", 15, 35, 120, 80, kLinesLeft, kLinesTop},
        {"polyline", 160, 20, 120, 110, kLinesLeft, kLinesTop},
    };
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(shapes[i].name);
      Bounds b = PointBounds(live[before + i]);
      // Fitted curves' control points may stand out by a pixel.
      const int slack = fit ? 12 : 3;
      EXPECT_NEAR(b.xmin, shapes[i].pictureLeft + 12 * shapes[i].left, slack);
      EXPECT_NEAR(b.ymax, shapes[i].pictureTop - 12 * shapes[i].top, slack);
      EXPECT_NEAR(b.Width(), 12 * shapes[i].width, 2 * slack);
      EXPECT_NEAR(b.Height(), 12 * shapes[i].height, 2 * slack);
    }
    EXPECT_EQ(AtomKinds(live[before]), "MLLLL") << "the rectangle's polygon closes itself";
    EXPECT_EQ(AtomKinds(live[before + 3]), "SLLL");
    // The polyline's pen, solid with join and cap bits above its style, draws
    // its black stroke; the ellipse has none.
    const uint16_t* stroke = FindAtom(live[before + 3], AT_LINE_STYLE);
    ASSERT_TRUE(stroke);
    EXPECT_EQ(AtomByte(stroke, 0), FK_COLOR);
    EXPECT_NEAR(AtomShort(stroke, kLineWidth), 12 * 3, 12);
    const uint16_t* none = FindAtom(live[before + 2], AT_LINE_STYLE);
    ASSERT_TRUE(none);
    EXPECT_EQ(AtomByte(none, 0), FK_NONE);
    const std::string circle = AtomKinds(live[before + 1]);
    EXPECT_EQ(circle.find('C') != std::string::npos, fit == 1) << circle;
  }
}

// The metafiles the platform's GDI is compared on (tests/data/gdi/wmf),
// exported by another program: each imports without a message, with the
// objects it draws. That program writes texts as glyph outlines (polygons
// and polypolygons), and its picture as a 32-bit DIB, which a Windows 3.1
// metafile cannot hold and the import skips.
TEST_F(MetafileImport, OtherExportedMetafilesImport) {
  const std::filesystem::path dir = std::filesystem::path(KWZ_TEST_DATA) / "gdi" / "wmf";
  const struct {
    const char* file;
    size_t paths, texts, bitmaps;
  } files[] = {
      {"curves.wmf", 5, 0, 0}, {"holes.wmf", 3, 0, 0},  {"image.wmf", 4, 0, 0},
      {"joins.wmf", 5, 0, 0},  {"shapes.wmf", 5, 0, 0}, {"text.wmf", 21, 0, 0},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    const size_t before = Live(1).size();
    MessageBoxJournalClear();
    ASSERT_EQ(ImportBytes(ReadFixture(dir / f.file)), 0);
    EXPECT_TRUE(Messages().empty()) << Messages()[0];
    size_t paths = 0, texts = 0, bitmaps = 0;
    const std::vector<uint16_t*> live = Live(1);
    for (size_t i = before; i < live.size(); ++i) {
      if (AtomTypeByte(live[i]) == AT_INSTTEXT)
        ++texts;
      else if (FindAtom(live[i], AT_BITMAP))
        ++bitmaps;
      else
        ++paths;
    }
    EXPECT_EQ(paths, f.paths);
    EXPECT_EQ(texts, f.texts);
    EXPECT_EQ(bitmaps, f.bitmaps);
  }
}

}  // namespace
