// The handler's measuring from Native data as a client sees it: the
// header extents in 0.01 mm, the answer for data it cannot read, and each
// object's own bounds behind the private format.
#include <fstream>
#include <iterator>

#include "handler_fixture.h"

namespace handlertest {
namespace {

struct Extent {
  int xmin, xmax, ymin, ymax;
};

TEST_F(HandlerClient, BoundsAreTheHeaderExtentsInHundredthsOfAMillimetre) {
  struct Case {
    const char* what;
    Extent extent;
    RECT expected;
  } cases[] = {
      {"an inch by half an inch", {0, 1151, 0, 575}, {0, 0, 2540, -1270}},
      {"off the origin", {-576, 575, 100, 675}, {0, 0, 2540, -1270}},
      {"too wide for 16 bits: the larger side is cut to 32767", {0, 15999, 0, 7999}, {0, 0, 32767, -16383}},
      {"too tall", {0, 7999, 0, 15999}, {0, 0, 16383, -32767}},
      {"an inverted extent measures nothing", {100, 0, 0, 575}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clip clip;
    clip.form = DrawingForm(c.extent.xmin, c.extent.xmax, c.extent.ymin, c.extent.ymax);
    LPOLEOBJECT o;
    ASSERT_EQ(Paste(clip, false, olerender_draw, &o), OLE_OK);
    RECT r{9, 9, 9, 9};
    EXPECT_EQ(OleQueryBounds(o, &r), OLE_OK);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
}

// A linked object is measured by its whole drawing, whatever its item.
TEST_F(HandlerClient, ALinkIsMeasuredByItsWholeDrawing) {
  Clip clip;
  clip.objectLink = true;
  LPOLEOBJECT link;
  ASSERT_EQ(Paste(clip, true, olerender_draw, &link), OLE_OK);
  RECT r{};
  EXPECT_EQ(OleQueryBounds(link, &r), OLE_OK);
  EXPECT_EQ(r.right, 2540);
  EXPECT_EQ(r.bottom, -1270);
}

// Each object's private data holds the bounds its own drawing was last
// measured or drawn with, as xmin, xmax, ymin, ymax.
TEST_F(HandlerClient, TwoObjectsKeepTheirOwnBounds) {
  Clip small, large;
  small.form = DrawingForm(0, 1151, 0, 575);
  large.form = DrawingForm(-10, 15999, 20, 7999);
  LPOLEOBJECT a, b;
  ASSERT_EQ(Paste(small, false, olerender_draw, &a), OLE_OK);
  ASSERT_EQ(Paste(large, false, olerender_draw, &b), OLE_OK);
  RECT r;
  ASSERT_EQ(OleQueryBounds(a, &r), OLE_OK);
  EXPECT_EQ(PrivateWords(b), (std::vector<int16_t>{0, 0, 0, 0})) << "b was not measured yet";
  ASSERT_EQ(OleQueryBounds(b, &r), OLE_OK);
  EXPECT_EQ(PrivateWords(a), (std::vector<int16_t>{0, 1151, 0, 575}));
  EXPECT_EQ(PrivateWords(b), (std::vector<int16_t>{-10, 15999, 20, 7999}));

  // Drawing refreshes them too.
  MemoryCanvas canvas(20, 20);
  RECT into{0, 0, 20, 20};
  LPOLEOBJECT c;
  ASSERT_EQ(Paste(small, false, olerender_draw, &c), OLE_OK);
  OleDraw(c, canvas.dc(), &into, nullptr, HDC());
  EXPECT_EQ(PrivateWords(c), (std::vector<int16_t>{0, 1151, 0, 575}));
}

// Native data with no metafile draws as a grey box and says so.
TEST_F(HandlerClient, NativeDataWithoutAMetafileDrawsAGreyBox) {
  MemoryCanvas canvas(20, 20);
  RECT into{0, 0, 20, 20};
  LPOLEOBJECT drawing;
  ASSERT_EQ(Paste({}, false, olerender_draw, &drawing), OLE_OK);
  EXPECT_EQ(OleDraw(drawing, canvas.dc(), &into, nullptr, HDC()), OLE_ERROR_MEMORY);
  EXPECT_EQ(canvas.At(10, 10), RGB(128, 128, 128));
}

Bytes SavedDrawing(const char* name) {
  std::ifstream in(std::string(KWZ_HANDLER_DRAWINGS) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Drawings the program saved (one filled rectangle over the whole extent):
// measured from their header, drawn from their metafile.
TEST_F(HandlerClient, DrawingsTheProgramSavedAreMeasuredAndDrawnFromTheirNativeData) {
  struct Case {
    const char* file;
    RECT bounds;
    COLORREF fill;
  } cases[] = {{"inch.kwz", {0, 0, 2540, -1270}, RGB(255, 0, 0)}, {"band.kwz", {0, 0, 32767, -16383}, RGB(0, 0, 0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Clip clip;
    clip.form = SavedDrawing(c.file);
    ASSERT_FALSE(clip.form.empty());
    LPOLEOBJECT o;
    ASSERT_EQ(Paste(clip, false, olerender_draw, &o), OLE_OK);
    RECT r{};
    EXPECT_EQ(OleQueryBounds(o, &r), OLE_OK);
    EXPECT_EQ(r.right, c.bounds.right);
    EXPECT_EQ(r.bottom, c.bounds.bottom);
    MemoryCanvas canvas(40, 20);
    RECT into{0, 0, 40, 20};
    EXPECT_EQ(OleDraw(o, canvas.dc(), &into, nullptr, HDC()), OLE_OK);
    EXPECT_EQ(canvas.At(20, 10), c.fill);
  }
}

}  // namespace
}  // namespace handlertest
