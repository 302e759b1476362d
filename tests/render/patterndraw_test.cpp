// Pattern fills: a tile of two objects (a red square and a blue ring with a
// hole) filling a rectangle and an ellipse, checked pixel by pixel against a
// model of the tiling at both alignments, on the screen, through a
// metafile and as PostScript rendered by Ghostscript; the tile size limit,
// the user stop, the point budget and the brush and colour rules.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/busy.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "object_fixture.h"
#include "render/fills.h"
#include "render/psoperators.h"
#include "render/viewmapping.h"
#include "render_fixture.h"

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// The tile: a 480-unit square holding a red square and a blue ring.
constexpr Coord kTile = 480;
constexpr Coord kSquareLo = 40, kSquareHi = 200;
constexpr Coord kRingLo = 240, kRingHi = 440, kHoleLo = 300, kHoleHi = 380;
constexpr int kPageCorner = -13824;

std::vector<uint16_t> TileSquare(Coord lo, Coord hi, COLORREF c, std::vector<uint16_t> line = LineStyle(FK_NONE)) {
  Object o;
  o.Subpath(lo, hi, lo, hi).Add(line).Add(SolidFill(c)).Rect(lo, lo, hi, hi);
  return o.Words();
}

std::vector<uint16_t> TileRing() {
  Object o;
  o.Subpath(kRingLo, kRingHi, kRingLo, kRingHi)
      .Add(LineStyle(FK_NONE))
      .Add(SolidFill(kBlue))
      .Rect(kRingLo, kRingLo, kRingHi, kRingHi)
      .Rect(kHoleLo, kHoleLo, kHoleHi, kHoleHi);
  return o.Words();
}

std::vector<uint16_t> PatternFill(const std::vector<std::vector<uint16_t>>& objects, Coord ox = 0, Coord oy = 0,
                                  uint16_t align = 0, Coord w = kTile, Coord h = kTile) {
  return PatternFillAtom(objects, w, h, ox, oy, align);
}

std::vector<uint16_t> StandardPattern(Coord ox, Coord oy, uint16_t align) {
  return PatternFill({TileSquare(kSquareLo, kSquareHi, kRed), TileRing()}, ox, oy, align);
}

// A circle of four curves, counter-clockwise from its rightmost point.
Object& Circle(Object& o, Coord cx, Coord cy, Coord r) {
  const Coord d = Coord(r * 0.5523);
  o.Add(PointAtom(AT_MOVE_TO, Coord(cx + r), cy));
  auto curve = [&o](Coord x, Coord y, Coord x1, Coord y1, Coord x2, Coord y2) {
    std::vector<uint16_t> a(kCurveWords, 0);
    MakeCurveToAtomXY(a.data(), x, y, x1, y1, x2, y2, 3);
    o.Add(a);
  };
  curve(cx, Coord(cy + r), Coord(cx + r), Coord(cy + d), Coord(cx + d), Coord(cy + r));
  curve(Coord(cx - r), cy, Coord(cx - d), Coord(cy + r), Coord(cx - r), Coord(cy + d));
  curve(cx, Coord(cy - r), Coord(cx - r), Coord(cy - d), Coord(cx - d), Coord(cy - r));
  curve(Coord(cx + r), cy, Coord(cx + d), Coord(cy - r), Coord(cx + r), Coord(cy - d));
  return o;
}

// The filled shapes: a rectangle and an ellipse, both in view of slot 0.
struct Shape {
  bool circle;
  Coord xmin, xmax, ymin, ymax;
  Coord cx() const { return Coord((xmin + xmax) / 2); }
  Coord cy() const { return Coord((ymin + ymax) / 2); }
  Coord r() const { return Coord((xmax - xmin) / 2); }
};
constexpr Shape kRect{false, -14200, -12040, -12600, -10440};
constexpr Shape kCircle{true, -11200, -8800, -13200, -10800};

Object FilledShape(const Shape& s, const std::vector<uint16_t>& fill) {
  Object o;
  o.Subpath(s.xmin, s.xmax, s.ymin, s.ymax).Add(LineStyle(FK_NONE)).Add(fill);
  if (s.circle)
    Circle(o, s.cx(), s.cy(), s.r());
  else
    o.Rect(s.xmin, s.ymin, s.xmax, s.ymax);
  return o;
}

// The subpath container inside a built object's words.
const uint16_t* ContainerOf(const std::vector<uint16_t>& object) { return object.data() + kInstHeaderWords; }
const uint16_t* FillOf(const std::vector<uint16_t>& object) {
  const uint16_t* c = ContainerOf(object);
  return c + kSubpathHeaderWords + kLineStyleWords;
}

int FloorMod(int a, int b) { return ((a % b) + b) % b; }

// The model: the colour the tiling gives a drawing point, and whether the
// point lies at least `margin` units from every edge of the tile's shapes
// (pixels closer than that are left unchecked).
struct TileModel {
  int originX, originY;  // where a copy of the tile box starts
  COLORREF At(int x, int y) const {
    int u = FloorMod(x - originX, kTile), v = FloorMod(y - originY, kTile);
    auto in = [](int a, int lo, int hi) { return a > lo && a < hi; };
    if (in(u, kSquareLo, kSquareHi) && in(v, kSquareLo, kSquareHi)) return kRed;
    if (in(u, kRingLo, kRingHi) && in(v, kRingLo, kRingHi) && !(in(u, kHoleLo, kHoleHi) && in(v, kHoleLo, kHoleHi)))
      return kBlue;
    return kWhite;
  }
  bool Clear(int x, int y, int margin) const {
    int u = FloorMod(x - originX, kTile), v = FloorMod(y - originY, kTile);
    for (int e :
         {0, int(kSquareLo), int(kSquareHi), int(kRingLo), int(kRingHi), int(kHoleLo), int(kHoleHi), int(kTile)})
      if (std::abs(u - e) < margin || std::abs(v - e) < margin) return false;
    return true;
  }
};

// Path alignment starts the copies at the object's lower-left corner plus
// the offset, page alignment at the page's corner plus the offset.
TileModel ModelFor(const Shape& s, Coord ox, Coord oy, uint16_t align) {
  return align ? TileModel{kPageCorner + ox, kPageCorner + oy} : TileModel{s.xmin + ox, s.ymin + oy};
}

bool InsideShape(const Shape& s, int x, int y, int margin) {
  if (s.circle) return std::hypot(x - s.cx(), y - s.cy()) < s.r() - margin;
  return x > s.xmin + margin && x < s.xmax - margin && y > s.ymin + margin && y < s.ymax - margin;
}
bool OutsideShape(const Shape& s, int x, int y, int margin) {
  if (s.circle) return std::hypot(x - s.cx(), y - s.cy()) > s.r() + margin;
  return x < s.xmin - margin || x > s.xmax + margin || y < s.ymin - margin || y > s.ymax + margin;
}

// Samples every 40 units over the shape's box and a band round it; a
// reader gives the colour a drawing point shows. Returns the mismatches.
template <typename Reader>
int Mismatches(const Shape& s, const TileModel& m, Reader read, bool checkOutside, int* checked) {
  constexpr int kMargin = 40, kStep = 40;
  int bad = 0;
  for (int y = s.ymin - 200; y <= s.ymax + 200; y += kStep)
    for (int x = s.xmin - 200; x <= s.xmax + 200; x += kStep) {
      COLORREF want;
      if (InsideShape(s, x, y, kMargin) && m.Clear(x, y, kMargin))
        want = m.At(x, y);
      else if (checkOutside && OutsideShape(s, x, y, kMargin))
        want = kWhite;
      else
        continue;
      ++*checked;
      if (read(x, y) != want) {
        if (bad < 5)
          ADD_FAILURE() << "at (" << x << ", " << y << ") want " << std::hex << want << " got " << read(x, y);
        ++bad;
      }
    }
  return bad;
}

class PatternFillTest : public PreviewDrawingTest {
 protected:
  // The pixel of a page point at 100 % (origin (-14400, -10000)).
  static POINT PixelOf(int x, int y) {
    return POINT{int(std::floor((x + 14400) / 16.0)), int(std::floor((-10000 - y) / 16.0))};
  }
  COLORREF Page(int x, int y) const {
    POINT p = PixelOf(x, y);
    return At(p.x, p.y);
  }
};

struct AlignCase {
  const char* name;
  Coord ox, oy;
  uint16_t align;
  Coord shiftX, shiftY;  // the whole drawing moved by this much
};
const AlignCase kAlignCases[] = {
    {"path", 0, 0, 0, 0, 0}, {"path, offset", 100, -60, 0, 0, 0}, {"path, moved", 0, 0, 0, 136, -88},
    {"page", 0, 0, 1, 0, 0}, {"page, offset", 100, -60, 1, 0, 0}, {"page, moved", 0, 0, 1, 136, -88},
};

Shape Moved(const Shape& s, Coord dx, Coord dy) {
  return Shape{s.circle, Coord(s.xmin + dx), Coord(s.xmax + dx), Coord(s.ymin + dy), Coord(s.ymax + dy)};
}

TEST_F(PatternFillTest, TilePositionsOnScreenAtBothAlignments) {
  for (const AlignCase& c : kAlignCases) {
    SCOPED_TRACE(c.name);
    Reset();
    Shape rect = Moved(kRect, c.shiftX, c.shiftY), circle = Moved(kCircle, c.shiftX, c.shiftY);
    Object a = FilledShape(rect, StandardPattern(c.ox, c.oy, c.align));
    Object b = FilledShape(circle, StandardPattern(c.ox, c.oy, c.align));
    AppendObject(a);
    AppendObject(b);
    Paint();
    Keep("pattern.bmp");
    for (const Shape& s : {rect, circle}) {
      int checked = 0;
      auto read = [this](int x, int y) { return Page(x, y); };
      EXPECT_EQ(Mismatches(s, ModelFor(s, c.ox, c.oy, c.align), read, true, &checked), 0);
      EXPECT_GT(checked, 300);
    }
  }
}

// With path alignment the pattern moves with the object; with page
// alignment it stays where the page puts it.
TEST_F(PatternFillTest, MovingTheObjectMovesOnlyAPathAlignedPattern) {
  for (uint16_t align : {uint16_t(0), uint16_t(1)}) {
    SCOPED_TRACE(align);
    std::vector<COLORREF> before, after;
    for (Coord dx : {Coord(0), Coord(160)}) {
      Reset();
      Object a = FilledShape(Moved(kRect, dx, 0), StandardPattern(0, 0, align));
      AppendObject(a);
      Paint();
      std::vector<COLORREF>& v = dx ? after : before;
      // A row of the overlap of both positions, sampled in the object's own
      // frame (path) or on the page (page).
      int shift = align ? 0 : dx;
      for (int x = kRect.xmin + 200; x < kRect.xmax - 200; x += 16) v.push_back(Page(x + shift, kRect.ymin + 120));
    }
    EXPECT_EQ(before, after);
  }
}

// A device DC through a memory metafile, played back with the drawing's y
// turned downward, clipped as the device renderer clips.
TEST_F(PatternFillTest, MetafileShowsTheSameTiles) {
  for (const AlignCase& c : kAlignCases) {
    SCOPED_TRACE(c.name);
    Clear();
    for (const Shape& shape : {kRect, kCircle}) {
      Shape s = Moved(shape, c.shiftX, c.shiftY);
      Object o = FilledShape(s, StandardPattern(c.ox, c.oy, c.align));
      const std::vector<uint16_t>& words = o.Words();
      HDC mdc = CreateMetaFile(nullptr);
      ASSERT_TRUE(mdc);
      std::vector<POINT> buffer(kPatternBufferPoints);
      EXPECT_EQ(RenderPatternFill(mdc, ContainerOf(words), FillOf(words), s.xmin, s.xmax, s.ymin, s.ymax, nullptr, 0,
                                  1.0 / 16, 1, 0, 0, buffer.data(), nullptr, -1),
                0);
      HMETAFILE mf = CloseMetaFile(mdc);
      ASSERT_TRUE(mf);
      int saved = SaveDC(dc);
      SetMapMode(dc, MM_ANISOTROPIC);
      SetWindowOrg(dc, -900, -625);
      SetWindowExt(dc, 1, -1);
      SetViewportExt(dc, 1, 1);
      IntersectClipRect(dc, s.xmin / 16, s.ymax / 16, s.xmax / 16, s.ymin / 16);
      PlayMetaFile(dc, mf);
      RestoreDC(dc, saved);
      DeleteMetaFile(mf);
      int checked = 0;
      auto read = [this](int x, int y) { return Page(x, y); };
      EXPECT_EQ(Mismatches(s, ModelFor(s, c.ox, c.oy, c.align), read, false, &checked), 0);
      EXPECT_GT(checked, 50);
    }
  }
}

// ------------------------------------------------------------ PostScript

// The PASSTHROUGH lines a metafile recorded, in order.
std::string PassThroughText(HMETAFILE mf) {
  std::string text;
  auto collect = [](HDC, HANDLETABLE*, METARECORD* r, int, void* data) -> int {
    if (r->rdFunction == META_ESCAPE && r->rdParm[0] == PASSTHROUGH) {
      const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&r->rdParm[2]);
      int n = bytes[0] | bytes[1] << 8;
      static_cast<std::string*>(data)->append(reinterpret_cast<const char*>(bytes + 2), size_t(n));
    }
    return 1;
  };
  HDC screen = GdiTestScreenDC();
  EnumMetaFile(screen, mf, collect, &text);
  return text;
}

// The procedures the fills call, as the page prolog defines them, on a
// 400 x 300 point page whose y runs downward like the view's pixels.
const char kProlog[] =
    "%!PS\n/QWW 100 dict def QWW begin\n"
    "/@N {newpath} def /@MT {moveto} def /@LT {lineto} def /@CT {curveto} def /@CP {closepath} def\n"
    "/@FL {eofill} def /@CL {eoclip} def /@S {stroke} def /@IC {initclip} def /@SG {setgray} def\n"
    "/@CMYK {setcmykcolor} def /@LW {setlinewidth} def /@LJ {setlinejoin} def /@LC {setlinecap} def\n"
    "/@DS {setdash} def /@ML {setmiterlimit} def\n"
    "0 300 translate 1 -1 scale\n";

// The outline of the object as the page writer sends it before a special
// fill: its path, then the clip.
void ClipToShape(const Shape& s) {
  PSGSave();
  PSNewPath();
  if (s.circle) {
    PSCirclePath(s.cx(), s.cy(), s.r());
  } else {
    PSRectPath(s.xmin, s.ymin, s.xmax, s.ymax);
  }
  PSClip();
}

// Reads a binary PPM (P6) written by Ghostscript.
struct Ppm {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  bool Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Header fields, with Ghostscript's comment lines between them.
    auto field = [&in](std::string* out) {
      while (in >> *out && (*out)[0] == '#') {
        std::string rest;
        std::getline(in, rest);
      }
      return bool(in);
    };
    std::string magic, ws, hs, maxval;
    if (!field(&magic) || !field(&ws) || !field(&hs) || !field(&maxval) || magic != "P6" || maxval != "255")
      return false;
    w = std::stoi(ws);
    h = std::stoi(hs);
    in.get();
    rgb.resize(size_t(w) * h * 3);
    return bool(in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size())));
  }
  // The nearest of white, red and blue to the pixel.
  COLORREF Nearest(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return kBlack;
    const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
    COLORREF best = kBlack;
    int bestD = 1 << 30;
    for (COLORREF c : {kWhite, kRed, kBlue}) {
      int d = 0;
      for (int i = 0; i < 3; ++i) {
        int v = int((c >> (8 * i)) & 0xFF) - p[i];
        d += v * v;
      }
      if (d < bestD) bestD = d, best = c;
    }
    return best;
  }
};

bool HaveGhostscript() { return std::system("gs --version >/dev/null 2>&1") == 0; }

TEST_F(PatternFillTest, PostScriptRenderedByGhostscript) {
  if (!HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = tmp ? tmp : "/tmp";
  for (const AlignCase& c : kAlignCases) {
    SCOPED_TRACE(c.name);
    HDC mdc = CreateMetaFile(nullptr);
    ASSERT_TRUE(mdc);
    PSBeginPage(mdc, -14400, -10000, 1.0 / 16, 1.0 / 16);
    std::vector<Shape> shapes{Moved(kRect, c.shiftX, c.shiftY), Moved(kCircle, c.shiftX, c.shiftY)};
    for (const Shape& s : shapes) {
      Object o = FilledShape(s, StandardPattern(c.ox, c.oy, c.align));
      const std::vector<uint16_t>& words = o.Words();
      std::vector<POINT> buffer(kPatternBufferPoints);
      ClipToShape(s);
      EXPECT_EQ(RenderPatternFill(mdc, ContainerOf(words), FillOf(words), s.xmin, s.xmax, s.ymin, s.ymax, nullptr, 0,
                                  1.0 / 16, 2, 0, 0, buffer.data(), nullptr, -1),
                0);
      PSGRestore();
    }
    HMETAFILE mf = CloseMetaFile(mdc);
    ASSERT_TRUE(mf);
    std::string body = PassThroughText(mf);
    DeleteMetaFile(mf);
    EXPECT_NE(body.find("@FL\r\n"), std::string::npos);
    std::string ps = dir + "/kwz_pattern_" + std::to_string(getpid()) + ".ps";
    std::string ppm = dir + "/kwz_pattern_" + std::to_string(getpid()) + ".ppm";
    {
      std::ofstream out(ps, std::ios::binary);
      out << kProlog << body << "end showpage\n";
    }
    std::string cmd =
        "gs -q -dSAFER -dBATCH -dNOPAUSE -dUseFastColor -sDEVICE=ppmraw -r72 -dDEVICEWIDTHPOINTS=400 "
        "-dDEVICEHEIGHTPOINTS=300 -dFIXEDMEDIA -sOutputFile=" +
        ppm + " " + ps + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string messages;
    char chunk[256];
    while (size_t n = fread(chunk, 1, sizeof chunk, p)) messages.append(chunk, n);
    EXPECT_EQ(pclose(p), 0) << messages;
    EXPECT_EQ(messages, "");
    Ppm image;
    ASSERT_TRUE(image.Read(ppm));
    std::remove(ps.c_str());
    std::remove(ppm.c_str());
    for (const Shape& s : shapes) {
      int checked = 0;
      auto read = [&image](int x, int y) {
        POINT px = PixelOf(x, y);
        return image.Nearest(px.x, px.y);
      };
      EXPECT_EQ(Mismatches(s, ModelFor(s, c.ox, c.oy, c.align), read, true, &checked), 0);
      EXPECT_GT(checked, 300);
    }
  }
}

// ------------------------------------------------------------ rules

TEST(PositiveModulo, ResultLiesInOneToB) {
  struct {
    int a, b, want;
  } cases[] = {{0, 100, 100},    {-30, 100, 70}, {130, 100, 30}, {100, 100, 100},
               {-100, 100, 100}, {1, 100, 1},    {-1, 72, 71},   {0, 0, 0}};
  for (auto c : cases) EXPECT_EQ(PositiveModulo(c.a, c.b), c.want) << c.a << " mod " << c.b;
}

TEST(PatternContentBounds, UnionOfTheLeadingPathObjects) {
  Box b;
  PatternContentBounds(StandardPattern(0, 0, 0).data(), &b);
  EXPECT_EQ(b.xmin, kSquareLo);
  EXPECT_EQ(b.xmax, kRingHi);
  EXPECT_EQ(b.ymin, kSquareLo);
  EXPECT_EQ(b.ymax, kRingHi);
  // A text object ends the walk: the square after it does not count.
  Object text(AT_INSTTEXT);
  text.TextLine(0, 10, 0, 10);
  std::vector<uint16_t> fill =
      PatternFill({TileSquare(kSquareLo, kSquareHi, kRed), text.Words(), TileSquare(300, 900, kBlue)});
  PatternContentBounds(fill.data(), &b);
  EXPECT_EQ(b.xmax, kSquareHi);
  // No objects: the selection's empty box.
  PatternContentBounds(PatternFill({}).data(), &b);
  EXPECT_EQ(b.xmin, 32670);
  EXPECT_EQ(b.xmax, -32670);
}

// Draws one fill into the view's DC on the screen path, with the view's
// mapping selected; returns the result.
uint16_t FillOnScreen(HDC dc, const std::vector<uint16_t>& words, short override = 0, COLORREF colour = 0) {
  SetupViewTransformAt(PlacementOfView(0));
  std::vector<POINT> buffer(kPatternBufferPoints);
  const Coord clip[4] = {-32000, 32000, 32000, -32000};
  const uint16_t* c = ContainerOf(words);
  Box ob = AtomBox(c, kSubpathBox);
  return RenderPatternFill(dc, c, FillOf(words), ob.xmin, ob.xmax, ob.ymin, ob.ymax, nullptr, 0, 0.0, 0, override,
                           colour, buffer.data(), clip, -1);
}

TEST_F(PatternFillTest, TilesBelowASixteenthOfAnInchDrawNothing) {
  struct {
    Coord w, h;
    bool drawn;
  } cases[] = {{72, 72, true}, {71, 200, false}, {200, 71, false}};
  for (auto c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    Clear();
    Object o = FilledShape(kRect, PatternFill({TileSquare(0, 60, kRed)}, 0, 0, 0, c.w, c.h));
    EXPECT_EQ(FillOnScreen(dc, o.Words()), 0);
    EXPECT_EQ(Count(kRed) > 0, c.drawn);
  }
}

// A user stop ends the fill after the copy being drawn.
TEST_F(PatternFillTest, UserStopEndsTheFillAfterOneCopy) {
  Object o = FilledShape(kRect, PatternFill({TileSquare(0, 470, kRed)}));
  BeginWaitCursor();
  SetUserAbort();
  EXPECT_EQ(FillOnScreen(dc, o.Words()), 1);
  ClearUserAbort();
  EndWaitCursor();
  int one = Count(kRed);
  EXPECT_GT(one, 0);
  EXPECT_LE(one, 30 * 30);
}

// The override colour (a layer drawn in its own colour) fills every tile
// object.
TEST_F(PatternFillTest, OverrideColourFillsEveryTileObject) {
  Object o = FilledShape(kRect, StandardPattern(0, 0, 0));
  EXPECT_EQ(FillOnScreen(dc, o.Words(), 1, kGreen), 0);
  EXPECT_EQ(Count(kRed), 0);
  EXPECT_EQ(Count(kBlue), 0);
  EXPECT_EQ(Page(kRect.xmin + 120, kRect.ymin + 120), kGreen);
  EXPECT_EQ(Page(kRect.xmin + 270, kRect.ymin + 270), kGreen);
  EXPECT_EQ(Page(kRect.xmin + 340, kRect.ymin + 340), kWhite);
}

// A tile object with a line is stroked after its fill, at each copy.
TEST_F(PatternFillTest, TileLinesAreStrokedAtEachCopy) {
  Object o = FilledShape(kRect, PatternFill({TileSquare(kSquareLo, kSquareHi, kRed, LineStyle(FK_COLOR, kBlack, 32))}));
  AppendObject(o);
  Paint();
  for (int copy = 0; copy < 3; ++copy) {
    int x = kRect.xmin + copy * kTile;
    EXPECT_EQ(Page(x + 120, kRect.ymin + 120), kRed);
    EXPECT_EQ(Page(x + kSquareLo, kRect.ymin + 120), kBlack);
    EXPECT_EQ(Page(x + kSquareHi, kRect.ymin + 120), kBlack);
  }
}

// A tile subpath of many fine curves is flattened coarser until it fits
// the point budget, and is still filled.
TEST_F(PatternFillTest, ComplexTileSubpathKeepsToThePointBudget) {
  Object tile;
  tile.Subpath(0, 400, 0, 400).Add(LineStyle(FK_NONE)).Add(SolidFill(kRed));
  tile.Add(PointAtom(AT_MOVE_TO, 0, 0));
  // 200 small wiggles along the bottom edge, each at the largest level a
  // curve keeps.
  for (int i = 0; i < 200; ++i) {
    std::vector<uint16_t> a(kCurveWords, 0);
    Coord x = Coord(2 * (i + 1));
    MakeCurveToAtomXY(a.data(), x, 0, Coord(x - 1), -20, x, 20, 3);
    tile.Add(a);
  }
  tile.Add(PointAtom(AT_LINE_TO, 400, 400)).Add(PointAtom(AT_LINE_TO, 0, 400)).Add(PointAtom(AT_LINE_TO, 0, 0));
  Object o = FilledShape(kRect, PatternFill({tile.Words()}, 0, 0, 0, 480, 480));
  EXPECT_EQ(FillOnScreen(dc, o.Words()), 0);
  for (int x : {40, 200, 360})
    for (int y : {60, 200, 360}) EXPECT_EQ(Page(kRect.xmin + x, kRect.ymin + y), kRed) << x << ", " << y;
}

// Bitmaps among the tile objects are drawn moved to each copy; the tile
// itself is left as it was.
TEST_F(PatternFillTest, TileBitmapsAreDrawnAtEachCopy) {
  struct Seen {
    std::vector<std::pair<int, int>> corners;
    std::vector<short> modes;
  };
  static Seen seen;
  seen = Seen{};
  RenderServices.drawBitmapObject = [](const uint16_t* atom, HDC, double, short mode) {
    seen.corners.emplace_back(AtomShort(atom, kBitmapPlacement), AtomShort(atom, kBitmapPlacement + 2));
    seen.modes.push_back(mode);
  };
  Object bitmapObject;
  bitmapObject.Subpath(100, 300, 100, 300, SF_BITMAP);
  std::vector<uint16_t> bitmap = BitmapAtom();
  bitmap[kBitmapPlacement] = 100;
  bitmap[kBitmapPlacement + 1] = 300;
  bitmap[kBitmapPlacement + 2] = 100;
  bitmap[kBitmapPlacement + 3] = 300;
  bitmapObject.Add(bitmap);
  Shape s{false, 0, 900, 0, 400};
  Object o = FilledShape(s, PatternFill({bitmapObject.Words()}, 0, 0, 0, 480, 480));
  const std::vector<uint16_t>& words = o.Words();
  std::vector<uint16_t> before = words;
  std::vector<POINT> buffer(kPatternBufferPoints);
  EXPECT_EQ(RenderPatternFill(dc, ContainerOf(words), FillOf(words), 0, 0, 0, 0, nullptr, 0, 1.0 / 16, 5, 0, 0,
                              buffer.data(), nullptr, -1),
            0);
  // Two copies across, one up: the first at the object's corner.
  ASSERT_EQ(seen.corners.size(), 2u);
  EXPECT_EQ(seen.corners[0], std::make_pair(100, 100));
  EXPECT_EQ(seen.corners[1], std::make_pair(580, 100));
  EXPECT_EQ(seen.modes[0], 2);
  EXPECT_EQ(words, before);
}

}  // namespace
