/*
 * Drives the selection service through SelectObjects and checks the flags, counts, boxes and hit
 * fields it leaves behind. Builder functions make atom records stamped with serial numbers,
 * BuildFixture appends them to lists in the store, and Run or RunWith sends one query. Records
 * then walks the store to lead from a serial number back to the live record. View, tool,
 * preferences, selection flags and lists are global, so SetUp puts them in a known state before
 * each test, and the tests fill the lists themselves before querying.
 */
#include "model/select.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/atombuffer.h"
#include "base/preferences.h"
#include "base/settings.h"
#include "base/viewtable.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/colormodel.h"
#include "model/drawsettings.h"
#include "model/liststore.h"
#include "model/upcalls.h"
#include "objectwriter.h"
#include "render/views.h"

namespace {

// Every object of the fixture carries a serial number in its undo-mask word,
// which the selection manager never reads, so that tests can name objects.
enum Id : uint16_t {
  kSquare = 1,    // layer 1: closed square 0..1000, red fill
  kOpenPath,      // open path: line 2000,0 -> 3000,0, curve to 4000,1000
  kMember1,       // group 1001
  kMember2,       // group 1001
  kText,          // "H i" on a line 0..2000 x 3000..3400
  kBitmap,        // bitmap holder 8000..9000 x 0..1000
  kLocked,        // locked object 10000..10500
  kUpper,         // square 500..1500 drawn over kSquare, blue fill
  kOnLockedLayer, // layer 2 (locked)
  kOnHiddenLayer, // layer 3 (hidden)
  kOnLayer4,      // layer 4
  kFrame,         // link frame on list 251
};

// Blue is the first byte of a display colour and red the third.
constexpr DisplayColor kRed{0, 0, 255, 0};
constexpr DisplayColor kBlue{255, 0, 0, 0};

void SetFillColour(uint16_t* fill, const DisplayColor& c) { SetAtomDisplayColor(fill, kColorDisplayByte, c); }

// A closed square path; its subpath box is recomputed from the points.
std::vector<uint16_t> Square(uint16_t id, Coord x0, Coord y0, Coord side, int16_t group = 0,
                             const DisplayColor& colour = kRed) {
  ObjectWriter w;
  w.Path(group);
  w.Subpath();
  w.Style(FK_COLOR);
  int fill = w.Fill(FK_COLOR);
  // Fill hands back an index, which at() turns into an address at the moment of use.
  SetFillColour(w.at(fill), colour);
  w.Move(x0, y0);
  w.LineTo(Coord(x0 + side), y0);
  w.LineTo(Coord(x0 + side), Coord(y0 + side));
  w.LineTo(x0, Coord(y0 + side));
  // Returning to the start makes five point atoms, with (x0, y0) present twice. The point tests
  // count both.
  w.LineTo(x0, y0);
  w.CloseAll();
  SetAtomWord(w.object(), kInstUndoMask, id);
  RecalcObjectBounds(w.object());
  return w.words();
}

std::vector<uint16_t> OpenPath() {
  ObjectWriter w;
  w.Path();
  w.Subpath();
  w.Style(FK_COLOR);
  w.Fill(FK_NONE);
  w.Start(2000, 0);
  w.LineTo(3000, 0);
  // At t = 0.6 the curve passes through about (3734, 518), which the click tests use: x = 0.064 *
  // 3000 + 0.288 * 3300 + 0.432 * 4000 + 0.216 * 4000 = 3734, and y = 0.432 * 700 + 0.216 * 1000 =
  // 518.
  w.Curve(3300, 0, 4000, 700, 4000, 1000);
  w.CloseAll();
  SetAtomWord(w.object(), kInstUndoMask, kOpenPath);
  RecalcObjectBounds(w.object());
  return w.words();
}

std::vector<uint16_t> TextObject() {
  ObjectWriter w;
  w.Text();
  w.Line(Box{0, 2000, 3000, 3400});
  w.Style(FK_NONE);
  w.Fill(FK_COLOR);
  int run = w.Raw(0, AT_TEXT_RUN, kTextRunWords);
  SetAtomWord(w.at(run), kRunSize, 200);
  // The characters stand at x = 100, 400 and 700 in a line box that reaches to 2000. That leaves
  // empty room on the right, where a click meets the box but no character.
  w.Char(100, 3200, 'H');
  w.Char(400, 3200, ' ');
  w.Char(700, 3200, 'i');
  w.CloseAll();
  SetAtomWord(w.object(), kInstUndoMask, kText);
  return w.words();
}

std::vector<uint16_t> BitmapHolder() {
  ObjectWriter w;
  w.Path();
  // The box is given outright, with the same rectangle as the bitmap atom, because this subpath
  // has no points to compute it from.
  w.Subpath(Box{8000, 9000, 0, 1000}, SF_BITMAP);
  w.Style(FK_NONE);
  w.Fill(FK_NONE);
  w.Bitmap(8000, 9000, 0, 1000);
  w.CloseAll();
  SetAtomWord(w.object(), kInstUndoMask, kBitmap);
  return w.words();
}

std::vector<uint16_t> Frame(const char* name, Box b) {
  std::vector<uint16_t> f(kLinkFrameWords);
  // MakeLinkFrameAtom is given the box as xmin, xmax, ymin, ymax, not in the order that SelBox
  // uses.
  Coord box[4] = {b.xmin, b.xmax, b.ymin, b.ymax};
  MakeLinkFrameAtom(f.data(), name, box, 0);
  SetAtomWord(f.data(), kFrameUndoMask, kFrame);
  return f;
}

// The box words of the selection service, xmin, ymax, xmax, ymin.
struct SelBox {
  int16_t w[4];
  bool operator==(const SelBox& o) const { return std::equal(w, w + 4, o.w); }
};
// Lets a failed comparison print the four words in readable form instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const SelBox& b) {
  return os << "(" << b.w[0] << ", " << b.w[1] << ", " << b.w[2] << ", " << b.w[3] << ")";
}
// The limits are inverted, minimum above maximum, so the first box merged in by minimum and
// maximum replaces all four words.
constexpr SelBox kEmptySel{{32670, -32670, -32670, 32670}};
// Reorders the words: Box{0, 2000, 3000, 3400} becomes (0, 3400, 2000, 3000).
SelBox Sel(Box b) { return SelBox{{b.xmin, b.ymax, b.xmax, b.ymin}}; }
SelBox Result(const SelectionQuery& q) { return SelBox{{q.box[0], q.box[1], q.box[2], q.box[3]}}; }

class Select : public ::testing::Test {
 protected:
  void SetUp() override {
    ListRequest rq{};
    // Whatever an earlier test left in the store is released before the lists are set up anew.
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    ASSERT_EQ(AllocAtomBuffer(), 0u);
    ResetViewTable();
    UseStandInViewWindows();
    ResetSelectServices();
    InitDrawingSettings(false);
    ViewSlots[0].inUse = 1;
    ViewSlots[0].viewKind = kViewOutline;
    ViewSlots[0].zoomIndex = 3;  // 100 %: 16 drawing units a pixel
    CurrentViewSlot = 0;
    DrawingOpen = 1;
    UpdateHandleSizes();         // pick 3 pixels, snap 4 pixels
    ListCurrentLayer = 1;
    CurrentToolId = 0;
    FramePreferences.selectionMarks = 1;
    FramePreferences.bitmapsInOutline = 0;
    ObjectsSelected = PointsSelected = 0;
    marks.clear();
    menuUpdates = 0;
    // The hooks go in after ResetSelectServices, which would otherwise undo them. Redraws are
    // counted by the object's serial number.
    SelectServices.renderAllViews = [](const uint16_t* o) { ++marks[AtomWord(o, kInstUndoMask)]; };
    SelectServices.updateEditMenus = [] { ++menuUpdates; };
  }
  void TearDown() override {
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    ResetSelectServices();
    // This can be the second release in a row, since one test frees the buffer itself.
    FreeAtomBuffer();
  }

  void Create(int16_t list) {
    ListRequest rq{};
    rq.list = list;
    ASSERT_EQ(ListMgr(LM_CREATE, &rq), 0u);
  }
  void Append(int16_t list, const std::vector<uint16_t>& a) {
    ListRequest rq{};
    rq.list = list;
    rq.data = a.data();
    rq.count = uint16_t(a.size());
    ASSERT_EQ(ListMgr(LM_APPEND, &rq), 0u);
  }
  // Reads the descriptor before changing two of its fields, so that the remaining ones are written
  // back as they were.
  void SetLayer(int16_t list, bool locked, bool hidden) {
    ListDescriptor d{};
    ListRequest rq{};
    rq.list = list;
    rq.descriptor = &d;
    ASSERT_EQ(ListMgr(LM_GET_DESCRIPTOR, &rq), 0u);
    d.locked = locked;
    d.hidden = hidden;
    rq.firstList = 0;
    rq.lastList = list;
    ASSERT_EQ(ListMgr(LM_SET_DESCRIPTOR, &rq), 0u);
  }

  // The drawing every test starts from.
  void BuildFixture() {
    for (int16_t l : {1, 2, 3, 4, 251}) Create(l);
    Append(1, Square(kSquare, 0, 0, 1000));
    Append(1, OpenPath());
    Append(1, Square(kMember1, 5000, 0, 500, 1001));
    Append(1, Square(kMember2, 6000, 0, 500, 1001));
    Append(1, TextObject());
    Append(1, BitmapHolder());
    std::vector<uint16_t> locked = Square(kLocked, 10000, 0, 500);
    // SetAtomFlagByte replaces the whole byte, so AF_BUILT has to be given again together with the
    // lock.
    SetAtomFlagByte(locked.data(), AF_BUILT | AF_LOCKED);
    Append(1, locked);
    // Appended last on layer 1, so it is the topmost there. Its lower edge crosses the right edge
    // of kSquare at (1000, 500), where a first-hit click and a topmost click must give different
    // objects.
    Append(1, Square(kUpper, 500, 500, 1000, 0, kBlue));
    Append(2, Square(kOnLockedLayer, 0, -2000, 100));
    Append(3, Square(kOnHiddenLayer, -3000, -3000, 1000));
    Append(4, Square(kOnLayer4, 20000, 0, 500));
    Append(251, Frame("Frame One", Box{-500, -100, 5000, 5400}));
    SetLayer(2, true, false);
    SetLayer(3, false, true);
  }

  // Every object and frame of the drawing by its serial number.
  std::map<uint16_t, uint16_t*> Records() {
    // The map holds pointers into the store, not copies. That lets Force change a record in place
    // and lets tests see flags that a query has changed.
    std::map<uint16_t, uint16_t*> out;
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
    rq.firstList = 1;
    rq.lastList = 251;
    rq.filter = LF_ALL;
    for (uint16_t st = ListMgr(LM_FIRST, &rq); st == 0; st = ListMgr(LM_NEXT, &rq)) {
      // The type is compared as a whole byte, so a record with bit 0x80 added to its type, as the
      // statistics test makes, is passed over.
      uint8_t t = AtomTypeByte(rq.atom);
      // Word 2 is read for objects and frames alike, which relies on kInstUndoMask and
      // kFrameUndoMask both being that word.
      if (t == AT_INST || t == AT_INSTTEXT || t == AT_LINK_FRAME) out[AtomWord(rq.atom, 2)] = rq.atom;
    }
    ListMgr(LM_CLOSE_CURSOR, &rq);
    return out;
  }
  // An unknown serial number makes at() throw, so a test fails there instead of going on with a
  // null pointer. The result outlives the temporary map because it points into the store.
  uint16_t* Record(uint16_t id) { return Records().at(id); }
  uint8_t FlagsOf(uint16_t id) { return AtomFlagByte(Record(id)); }
  // The argument is a mask and one shared bit is enough, so 0x46 finds records carrying any of
  // three bits.
  std::set<uint16_t> WithFlag(uint8_t bit) {
    std::set<uint16_t> s;
    for (auto& [id, r] : Records())
      if (AtomFlagByte(r) & bit) s.insert(id);
    return s;
  }
  std::set<uint16_t> Selected() { return WithFlag(AF_SELECTED); }
  // The point atoms of a path's first subpath, in order.
  std::vector<uint16_t*> Points(uint16_t id) {
    uint16_t* r = Record(id);
    uint16_t* sub = r + kInstHeaderWords;
    std::vector<uint16_t*> out;
    // Steps from atom to atom by their lengths, past the subpath header and up to its end. Style
    // and fill atoms are walked over but not collected, so indexes into the result count points
    // alone.
    for (uint16_t* a = sub + kSubpathHeaderWords; a < sub + AtomLength(sub); a += AtomLength(a)) {
      uint8_t t = AtomTypeByte(a);
      if ((t >= AT_START_POINT && t <= AT_CURVE_TO) || t == AT_BITMAP) out.push_back(a);
    }
    return out;
  }
  // Overwrites the complete flag byte, so callers include AF_BUILT. ObjectsSelected and
  // PointsSelected are left as they were.
  void Force(uint16_t id, uint8_t flags) { SetAtomFlagByte(Record(id), flags); }

  SelectionQuery Run(int16_t kind, std::vector<int16_t> data = {}, uint16_t extend = 0, uint16_t* status = nullptr) {
    // The data is kept in a member because the returned query still points to it, and some kinds
    // write to it. Padding to eight words gives zeros to a kind that reads more than the caller
    // supplied.
    data_ = data;
    data_.resize(8);
    SelectionQuery q{};
    q.extend = extend;
    q.data = data_.data();
    uint16_t st = SelectObjects(kind, &q);
    if (status) *status = st;
    return q;
  }
  // Takes the query by value: the caller's own copy changes only if the result is assigned to it.
  // Structures and buffers behind its pointers are written directly either way.
  SelectionQuery RunWith(int16_t kind, SelectionQuery q) {
    SelectObjects(kind, &q);
    return q;
  }

  // Static, since the hooks set in SetUp capture no fixture. The values would otherwise carry over
  // from test to test, so SetUp clears both.
  static std::map<uint16_t, int> marks;
  static int menuUpdates;
  std::vector<int16_t> data_;
};
std::map<uint16_t, int> Select::marks;
int Select::menuUpdates;

// ---- The empty drawing --------------------------------------------------------------

TEST_F(Select, EveryKindOnAnEmptyDrawingCountsNothingAndGivesTheEmptyLimits) {
  for (int16_t l : {1, 251}) Create(l);
  for (int16_t kind = 0; kind <= 31; ++kind) {
    // One zeroed block serves as points for some kinds and as a structure such as SelectionBounds
    // or SelectionStats for others.
    std::vector<uint16_t> data(64, 0);
    std::vector<uint16_t> buffer(kLinkFrameWords, 0);
    SelectionQuery q{};
    q.data = data.data();
    q.buffer = buffer.data();
    // The output fields start with junk, so the zeros and empty limits checked below prove that
    // the service cleared them.
    q.count = 77;
    q.box[0] = 5;
    q.hit = q.handle = q.segment = q.curve = q.selectedPoint = 9;
    uint16_t st = SelectObjects(kind, &q);
    EXPECT_LE(st, 1u) << "kind " << kind;
    // The copy's count is in words and includes the count word itself, so it is checked
    // separately.
    if (kind != SK_COPY_SELECTION) {
      EXPECT_EQ(q.count, 0) << "kind " << kind;
    }
    EXPECT_EQ(Result(q), kEmptySel) << "kind " << kind;
    EXPECT_EQ(q.hit + q.handle + q.segment + q.curve + q.selectedPoint, 0) << "kind " << kind;
  }
  // The copy of an empty selection is its count word alone.
  SelectionQuery q = Run(SK_COPY_SELECTION);
  EXPECT_EQ(q.count, 1);
  // The bounds use the selection limits, not the object-box limits.
  SelectionBounds b{};
  b.options = BO_ALL | BO_SELECTED;
  SelectionQuery bq{};
  bq.data = &b;
  SelectObjects(SK_BOUNDS, &bq);
  EXPECT_EQ((SelBox{{b.all[0], b.all[1], b.all[2], b.all[3]}}), kEmptySel);
  EXPECT_EQ((SelBox{{b.selected[0], b.selected[1], b.selected[2], b.selected[3]}}), kEmptySel);
  Coord x0, y0, x1, y1;
  EXPECT_EQ(SelectionDrawingExtent(&x0, &y0, &x1, &y1), 0);
}

TEST_F(Select, NoAtomBufferMeansNothingHappens) {
  BuildFixture();
  FreeAtomBuffer();
  SelectionQuery q{};
  // A preset count that survives shows that the query is left untouched without a buffer. With a
  // buffer, even a query that finds nothing resets its count.
  q.count = 5;
  EXPECT_EQ(SelectObjects(SK_SELECT_ALL, &q), 0u);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(q.count, 5);
  EXPECT_EQ(menuUpdates, 0);
}

// ---- A table of selecting queries --------------------------------------------------------

struct SelectCase {
  const char* name;
  int16_t kind;
  std::vector<int16_t> data;
  uint16_t extend;
  std::set<uint16_t> selected;  // the whole-object selection afterwards
  uint16_t count;
  SelBox box;
  uint16_t hit;
};

TEST_F(Select, QueriesSelectTheExpectedObjects) {
  // The boxes are written out here instead of being read from the store, so the results are
  // checked against independent numbers.
  const Box square{0, 1000, 0, 1000}, upper{500, 1500, 500, 1500};
  const Box openPath{2000, 4000, 0, 1000}, text{0, 2000, 3000, 3400}, bitmap{8000, 9000, 0, 1000};
  const Box m1{5000, 5500, 0, 500}, m2{6000, 6500, 0, 500}, layer4{20000, 20500, 0, 500};
  Box all = square;
  // The union runs from 0 to 20500 in x, where layer 4 ends, and from 0 to 3400 in y, where the
  // text ends.
  for (const Box& b : {upper, openPath, text, bitmap, m1, m2, layer4}) UnionBox(&all, &b);
  Box members = m1;
  UnionBox(&members, &m2);
  // An object marquee accepts a box that touches its edges. The rectangle (1, 1) to (1000, 1000)
  // misses the square's left and lower sides by one unit, so the plain kind refuses it while the
  // grown kind takes it.
  const SelectCase cases[] = {
      // Locked objects, the locked layer, the hidden layer and link frames stay out.
      {"select all", SK_SELECT_ALL, {}, 0,
       {kSquare, kOpenPath, kMember1, kMember2, kText, kBitmap, kUpper, kOnLayer4}, 8, Sel(all), 0},
      {"marquee around the square", SK_MARQUEE, {-100, -100, 1100, 1100}, 0, {kSquare}, 1, Sel(square), 0},
      {"marquee from the other corners", SK_MARQUEE, {1100, 1100, -100, -100}, 0, {kSquare}, 1, Sel(square), 0},
      {"marquee on the box's edges", SK_MARQUEE, {0, 0, 1000, 1000}, 0, {kSquare}, 1, Sel(square), 0},
      {"marquee one unit short", SK_MARQUEE, {1, 1, 1000, 1000}, 0, {}, 0, kEmptySel, 0},
      {"grown marquee one unit short", SK_MARQUEE_GROWN, {1, 1, 1000, 1000}, 0, {kSquare}, 1, Sel(square), 0},
      {"marquee over a locked object", SK_MARQUEE, {9000, -100, 11000, 600}, 0, {}, 0, kEmptySel, 0},
      {"click on both outlines, first", SK_CLICK_FIRST, {1000, 500}, 0, {kSquare}, 1, Sel(square), 1},
      {"click on both outlines, topmost", SK_CLICK_TOP, {1000, 500}, 0, {kUpper}, 1, Sel(upper), 1},
      {"click on a group member", SK_CLICK_TOP, {5250, 500}, 0, {kMember1, kMember2}, 2, Sel(members), 1},
      {"click inside the square, outline view", SK_CLICK_TOP, {250, 250}, 0, {}, 0, kEmptySel, 0},
      {"click on a character", SK_CLICK_FIRST, {150, 3250}, 0, {kText}, 1, Sel(text), 1},
      {"click on a space", SK_CLICK_FIRST, {400, 3200}, 0, {}, 0, kEmptySel, 0},
      {"click on the curve", SK_CLICK_FIRST, {3734, 518}, 0, {kOpenPath}, 1, Sel(openPath), 1},
      {"click on a bitmap's edge", SK_CLICK_FIRST, {8000, 500}, 0, {kBitmap}, 1, Sel(bitmap), 1},
      {"click inside a bitmap", SK_CLICK_FIRST, {8500, 500}, 0, {}, 0, kEmptySel, 0},
      {"click on a locked object", SK_CLICK_FIRST, {10000, 250}, 0, {}, 0, kEmptySel, 0},
      {"click on the locked layer", SK_CLICK_FIRST, {0, -1950}, 0, {}, 0, kEmptySel, 0},
      {"click on the hidden layer", SK_CLICK_FIRST, {-3000, -2500}, 0, {}, 0, kEmptySel, 0},
  };
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.name);
    ListRequest rq{};
    // Each case gets a fresh drawing, so no selection or flag from the previous row can help it
    // pass.
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    BuildFixture();
    // Rebuilding the lists does not touch this global, which could still be 1 from the row before.
    ObjectsSelected = 0;
    SelectionQuery q = Run(c.kind, c.data, c.extend);
    EXPECT_EQ(Selected(), c.selected);
    EXPECT_EQ(q.count, c.count);
    EXPECT_EQ(Result(q), c.box);
    EXPECT_EQ(q.hit, c.hit);
    EXPECT_EQ(ObjectsSelected, c.selected.empty() ? 0 : 1);
  }
}

// ---- Clicks ---------------------------------------------------------------------------------

TEST_F(Select, ClickToleranceFollowsTheZoom) {
  BuildFixture();
  struct {
    int16_t zoom;
    Coord dy;
    bool hit;
  } cases[] = {
      {3, 40, true},   // 3 pixels at 100 % are 48 units
      {3, 60, false},
      {7, 10, true},   // at 400 % they are 12 units
      {7, 40, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " dy " << c.dy);
    // Only the zoom changes; UpdateHandleSizes is not run again. The pick size therefore has to be
    // held in pixels and converted at the click, with 16 units a pixel at 100 % and 4 at 400 %.
    ViewSlots[0].zoomIndex = c.zoom;
    Run(SK_DESELECT_ALL);
    // x = 2500 lies over the middle of the line at y = 0, so dy is the distance to the path.
    SelectionQuery q = Run(SK_CLICK_FIRST, {2500, c.dy});
    EXPECT_EQ(q.hit, c.hit ? 1 : 0);
    EXPECT_EQ(Selected(), c.hit ? std::set<uint16_t>{kOpenPath} : std::set<uint16_t>{});
  }
}

TEST_F(Select, ExtendTogglesAndAClickReplacesTheSelection) {
  BuildFixture();
  Run(SK_CLICK_FIRST, {0, 500});
  EXPECT_EQ(Selected(), (std::set<uint16_t>{kSquare}));
  // Shift-click adds the whole group, a second one toggles the whole group off.
  Run(SK_CLICK_FIRST, {6000, 250}, 1);
  EXPECT_EQ(Selected(), (std::set<uint16_t>{kSquare, kMember1, kMember2}));
  // The second click lands on the other member, so toggling must go by the group and not by the
  // object that was hit.
  Run(SK_CLICK_FIRST, {5000, 250}, 1);
  EXPECT_EQ(Selected(), (std::set<uint16_t>{kSquare}));
  // A plain click replaces the selection.
  SelectionQuery q = Run(SK_CLICK_FIRST, {2500, 0});
  EXPECT_EQ(Selected(), (std::set<uint16_t>{kOpenPath}));
  EXPECT_EQ(q.count, 1);
}

// Shift with a marquee toggles each object once, whatever number of
// subpaths lie inside: an object of two subpaths changes its state.
TEST_F(Select, ExtendedMarqueeTogglesAnObjectOnce) {
  for (int16_t l : {1, 251}) Create(l);
  ObjectWriter w;
  w.Path();
  // Two separate triangles, at x 0 to 100 and 300 to 400, in a single object. Its box is therefore
  // 0 to 400.
  for (Coord x : {Coord(0), Coord(300)}) {
    w.Subpath();
    w.Style(FK_COLOR);
    w.Move(x, 0);
    w.LineTo(Coord(x + 100), 0);
    w.LineTo(Coord(x + 100), 100);
    w.Close();
  }
  w.CloseAll();
  SetAtomWord(w.object(), kInstUndoMask, kSquare);
  RecalcObjectBounds(w.object());
  Append(1, w.words());
  Append(1, Square(kUpper, 2000, 0, 100));
  // Both subpaths inside: on, then off again.
  SelectionQuery q = Run(SK_MARQUEE, {-10, -10, 500, 200}, 1);
  // Toggling once per subpath would switch the object on and straight off again, leaving nothing
  // selected here.
  EXPECT_EQ(Selected(), (std::set<uint16_t>{kSquare}));
  EXPECT_EQ(q.count, 1);
  EXPECT_EQ(Result(q), Sel(Box{0, 400, 0, 100}));
  q = Run(SK_MARQUEE, {-10, -10, 500, 200}, 1);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(q.count, 0);
  // One subpath inside toggles the object too; the other object stays.
  Force(kUpper, AF_BUILT | AF_SELECTED);
  // The rectangle ends at x = 150, beyond the first triangle and short of the second.
  Run(SK_MARQUEE, {-10, -10, 150, 200}, 1);
  EXPECT_EQ(Selected(), (std::set<uint16_t>{kSquare, kUpper}));
}

TEST_F(Select, PreviewViewsAndTheBitmapPreferenceHitInsides) {
  BuildFixture();
  FramePreferences.bitmapsInOutline = 1;
  Run(SK_CLICK_FIRST, {8500, 500});
  EXPECT_EQ(Selected(), (std::set<uint16_t>{kBitmap}));
  FramePreferences.bitmapsInOutline = 0;
  ViewSlots[0].viewKind = kViewPreview;
  // (250, 250) is 250 units from the nearest edge, far outside the 48-unit tolerance, so the fill
  // alone can answer. The same click misses in the outline view.
  Run(SK_CLICK_FIRST, {250, 250});
  EXPECT_EQ(Selected(), (std::set<uint16_t>{kSquare}));
  // Inside both filled squares: the topmost is the upper one.
  Run(SK_CLICK_TOP, {750, 750});
  EXPECT_EQ(Selected(), (std::set<uint16_t>{kUpper}));
}

TEST_F(Select, MarksAreRedrawnAroundEveryChange) {
  BuildFixture();
  Run(SK_CLICK_FIRST, {0, 500});
  // Erased before and drawn after: an even number of exclusive-or redraws.
  EXPECT_EQ(marks[kSquare], 2);
  EXPECT_EQ(marks.count(kOpenPath), 0u);
  Run(SK_DESELECT_ALL);
  // The counts add up over the queries: two redraws for selecting and two more for deselecting.
  EXPECT_EQ(marks[kSquare], 4);
  // With the preference off only objects open for point editing are redrawn.
  FramePreferences.selectionMarks = 0;
  Run(SK_CLICK_FIRST, {0, 500});
  // The object has been selected again, yet the count stays at 4 because the preference suppresses
  // its marks.
  EXPECT_EQ(marks[kSquare], 4);
}

TEST_F(Select, MenusFollowEveryKindThatCanChangeTheSelection) {
  BuildFixture();
  for (int16_t kind = 0; kind <= 31; ++kind) {
    menuUpdates = 0;
    std::vector<uint16_t> data(64, 0), buffer(kLinkFrameWords, 0);
    SelectionQuery q{};
    q.data = data.data();
    q.buffer = buffer.data();
    SelectObjects(kind, &q);
    // The kinds listed here must leave the menus alone. Each other kind from 0 to 31 must update
    // them exactly once, even when the zeroed data finds nothing. A kind added to the service
    // needs the loop bound raised, and an entry here if it merely looks.
    bool query = kind == 5 || kind == 6 || kind == 7 || kind == 11 || kind == 15 || kind == 16 || kind == 21 ||
                 kind == 24;
    EXPECT_EQ(menuUpdates, query ? 0 : 1) << "kind " << kind;
  }
}

TEST_F(Select, NewSelectionsResetTheDuplicateOffset) {
  BuildFixture();
  SetGridSpacing(0, 100.9);
  SetGridSpacing(1, -50.7);
  SetDuplicateOffset(7, 7);
  // A hit test is no new selection, so the offset of 7 stays.
  Run(SK_HIT_TEST, {0, 0});
  EXPECT_EQ(DuplicateOffset[0], 7);
  // This marquee encloses no object, but it still counts as a new selection and resets the offset.
  Run(SK_MARQUEE, {0, 0, 1, 1});
  // Grid spacings are cut towards zero, not rounded or floored: 100.9 gives 100 and -50.7 gives
  // -50.
  EXPECT_EQ(DuplicateOffset[0], 100);
  EXPECT_EQ(DuplicateOffset[1], -50);
}

// ---- Deselect, lock, unlock, layers --------------------------------------------------------

TEST_F(Select, DeselectLockAndUnlock) {
  BuildFixture();
  Run(SK_SELECT_ALL);
  SelectionQuery q = Run(SK_DESELECT_ALL);
  // A deselecting query counts the objects it took out of the selection.
  EXPECT_EQ(q.count, 8);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(ObjectsSelected, 0);

  Run(SK_CLICK_FIRST, {0, 500});
  q = Run(SK_LOCK);
  EXPECT_EQ(q.count, 1);
  EXPECT_EQ(Result(q), Sel(Box{0, 1000, 0, 1000}));
  // The mask also covers the selected and open bits, so equality with AF_LOCKED proves that
  // locking deselected the object.
  EXPECT_EQ(FlagsOf(kSquare) & 0x31, AF_LOCKED);
  // Locked objects stay out of select all, marquee, click and select by colour.
  Run(SK_SELECT_ALL);
  EXPECT_EQ(Selected().count(kSquare), 0u);
  Run(SK_CLICK_FIRST, {0, 500});
  EXPECT_EQ(Selected().count(kSquare), 0u);
  SelectByColorRecord = ColorRecord{};
  SelectByColorRecord.kind = FK_COLOR;
  SetAtomHeader(SelectByColorRecord.start, FK_COLOR, AT_FILL, kSolidFillWords);
  // Red is the square's own fill, so the lock is what keeps it out of the result.
  SetFillColour(SelectByColorRecord.start, kRed);
  Run(SK_BY_COLOUR);
  EXPECT_EQ(Selected().count(kSquare), 0u);

  // Unlock: the locked objects become the selection, the rest is deselected.
  Run(SK_SELECT_ALL);
  q = Run(SK_UNLOCK);
  EXPECT_EQ(Selected(), (std::set<uint16_t>{kSquare, kLocked}));
  EXPECT_EQ(WithFlag(AF_LOCKED), std::set<uint16_t>{});
  EXPECT_EQ(ObjectsSelected, 1);
  // Two objects were unlocked and seven deselected, the eight of a full selection less the locked
  // square.
  EXPECT_EQ(q.count, 2u + 7u);
}

TEST_F(Select, DeselectingAListRangeLeavesOtherLayersSelected) {
  BuildFixture();
  Run(SK_SELECT_ALL);
  // Set by hand, because select all passes over the locked layer.
  Force(kOnLockedLayer, AF_BUILT | AF_SELECTED);
  SelectionQuery q{};
  q.firstList = q.lastList = 4;
  q = RunWith(SK_DESELECT_LISTS, q);
  EXPECT_EQ(q.count, 1);
  EXPECT_EQ(Selected().count(kOnLayer4), 0u);
  EXPECT_EQ(Selected().count(kSquare), 1u);
  // The flag describes the whole drawing, so it must stay set while other layers still hold
  // selected objects.
  EXPECT_EQ(ObjectsSelected, 1);
  // The locked layer is reached too.
  q = SelectionQuery{};
  q.firstList = q.lastList = 2;
  q = RunWith(SK_DESELECT_LISTS, q);
  EXPECT_EQ(q.count, 1);
  EXPECT_EQ(FlagsOf(kOnLockedLayer) & 0x30, 0);
  // Nothing left anywhere: both state flags drop.
  q = SelectionQuery{};
  q.firstList = 1;
  q.lastList = 251;
  RunWith(SK_DESELECT_LISTS, q);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(ObjectsSelected, 0);
}

TEST_F(Select, SelectAllOfOneListTakesItWithoutTheLayerFilter) {
  BuildFixture();
  SelectionQuery q{};
  // Naming a list range changes the rule: the locked layer's object is taken here, though a query
  // whose list fields are zero leaves it out.
  q.firstList = q.lastList = 2;
  q = RunWith(SK_SELECT_ALL, q);
  EXPECT_EQ(Selected(), std::set<uint16_t>{kOnLockedLayer});
  EXPECT_EQ(q.count, 1);
}

TEST_F(Select, SymbolWindowWalksItsOwnList) {
  BuildFixture();
  Create(LIST_SYMBOLS);
  Append(LIST_SYMBOLS, Square(42, 0, 0, 100));
  ViewSlots[6].inUse = 1;
  ViewSlots[6].zoomIndex = 3;
  // Making slot 6 current is what sends the query to the symbol list; nothing in the query names
  // it.
  CurrentViewSlot = 6;
  // Preset so that the last check can tell a flag left alone from one that was cleared by
  // deselecting.
  ObjectsSelected = 1;
  SelectionQuery q = Run(SK_SELECT_ALL);
  EXPECT_EQ(q.count, 1);
  EXPECT_TRUE(Selected().empty());  // the layers are untouched
  Run(SK_DESELECT_ALL);
  // The state flags belong to the drawing views.
  EXPECT_EQ(ObjectsSelected, 1);
}

// ---- Points -----------------------------------------------------------------------------------

TEST_F(Select, PointMarqueeTakesOnlyPointsStrictlyInside) {
  BuildFixture();
  struct {
    std::vector<int16_t> rect;
    uint16_t count;
  } cases[] = {
      {{0, 0, 1000, 1000}, 0},      // every corner lies on the edge
      {{-1, -1, 1001, 1000}, 3},    // (0,0), (1000,0) and the closing (0,0); y = 1000 is on the edge
      {{-1, -1, 1001, 1001}, 5},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.count);
    Run(SK_DESELECT_ALL);
    SelectionQuery q = Run(SK_POINTS_MARQUEE, c.rect);
    // The upper square's start and closing point (500, 500) lie inside each.
    EXPECT_EQ(q.count, c.count + 2);
    int selected = 0;
    // Counts the square's points from their flags, since the query's own count also includes the
    // upper square.
    for (uint16_t* p : Points(kSquare)) selected += (AtomFlagByte(p) & PF_SELECTED) ? 1 : 0;
    EXPECT_EQ(selected, c.count);
    // Selecting a point opens its object for point editing and takes away whole-object selection;
    // an object without a selected point is not opened.
    EXPECT_EQ((FlagsOf(kSquare) & 0x30) == AF_OPEN, c.count > 0);
    EXPECT_EQ(PointsSelected, 1);
  }
  // With extend the selected points are deselected instead.
  SelectionQuery q = Run(SK_POINTS_MARQUEE, {-1, -1, 1001, 500}, 1);
  // The points at y = 0 are deselected. The edge y = 500 runs through the upper square's start and
  // closing points, which are therefore not strictly inside.
  EXPECT_EQ(q.count, 0);
  for (uint16_t* p : Points(kSquare))
    if (AtomShort(p, kPointY) == 0) {
      EXPECT_EQ(AtomFlagByte(p) & PF_SELECTED, 0);
    }
}

TEST_F(Select, PointsToolClickClassifiesWhatItHits) {
  BuildFixture();
  CurrentToolId = kToolSelectPoints;
  // The line-to's end point.
  SelectionQuery q = Run(SK_POINTS_CLICK_FIRST, {3000, 10});
  // These pointers lead into the store, so they show the new flags after each of the following
  // queries.
  std::vector<uint16_t*> p = Points(kOpenPath);
  EXPECT_EQ(q.hit, 1);
  EXPECT_EQ(q.selectedPoint, 1);
  EXPECT_EQ(q.count, 1);
  EXPECT_EQ(FlagsOf(kOpenPath) & 0x30, AF_OPEN);
  // 0x20 marks a selected point and 0x01 a selected segment, so the masked value 0x20 means the
  // point was taken without its line.
  EXPECT_EQ(AtomFlagByte(p[1]) & 0x21, 0x20);
  EXPECT_EQ(PointsSelected, 1);
  // The middle of the line segment: the segment and both its ends.
  q = Run(SK_POINTS_CLICK_FIRST, {2500, 0});
  EXPECT_EQ(q.segment, 1);
  // A segment's bit sits on the atom that ends it: the line from p[0] to p[1] is marked on p[1].
  EXPECT_EQ(AtomFlagByte(p[1]) & 0x21, 0x21);
  EXPECT_EQ(AtomFlagByte(p[0]) & 0x20, 0x20);
  EXPECT_EQ(AtomFlagByte(p[2]) & 0x04, 0x04);  // the following curve's first control moves too
  // The middle of the curve: its control points become active.
  q = Run(SK_POINTS_CLICK_FIRST, {3734, 518});
  EXPECT_EQ(q.segment, 1);
  EXPECT_EQ(q.curve, 1);
  // 0x07 joins the segment bit with the two control bits, 0x02 and 0x04, on the curve's own atom.
  EXPECT_EQ(AtomFlagByte(p[2]) & 0x07, 0x07);
  // The point where the curve begins gets a control bit too, although its atom belongs to the line
  // before.
  EXPECT_EQ(AtomFlagByte(p[1]) & 0x02, 0x02);
  EXPECT_EQ(AtomFlagByte(p[0]) & 0x20, 0);  // without extend the other points were cleared
  // The curve's end point.
  q = Run(SK_POINTS_CLICK_FIRST, {4000, 1000});
  EXPECT_EQ(AtomFlagByte(p[2]) & 0x22, 0x22);
  // Clicking another object leaves this one's point editing.
  Run(SK_POINTS_CLICK_FIRST, {0, 500});
  EXPECT_EQ(FlagsOf(kOpenPath) & 0x30, 0);
  // 0x27 gathers the point, segment and control bits, so nothing of the earlier editing may
  // remain.
  for (uint16_t* a : Points(kOpenPath)) EXPECT_EQ(AtomFlagByte(a) & 0x27, 0);
  EXPECT_EQ(FlagsOf(kSquare) & 0x30, AF_OPEN);
}

TEST_F(Select, SelectAllInThePointsToolSelectsThePointsOfOpenObjects) {
  BuildFixture();
  CurrentToolId = kToolSelectPoints;
  // Just one object is open, which separates it from those that must keep their points unselected.
  Force(kSquare, AF_BUILT | AF_OPEN);
  SelectionQuery q = Run(SK_SELECT_ALL);
  // The count is the number of objects covered, as in a plain select all, and not the five points
  // that were selected.
  EXPECT_EQ(q.count, 8);
  for (uint16_t* a : Points(kSquare)) EXPECT_EQ(AtomFlagByte(a) & 0x26, 0x26);
  for (uint16_t* a : Points(kOpenPath)) EXPECT_EQ(AtomFlagByte(a) & 0x26, 0);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(PointsSelected, 1);
}

TEST_F(Select, FindingPointsNearThePointer) {
  BuildFixture();
  // Open ends only: the open path's start and end.
  SelectionQuery q = Run(SK_FIND_OPEN_ENDS, {2030, -20});
  EXPECT_EQ(q.count, 1);
  // The first two words of the box carry the point found and not a box: a pointer at (2030, -20)
  // gets the exact start, (2000, 0).
  EXPECT_EQ(q.box[0], 2000);
  EXPECT_EQ(q.box[1], 0);
  q = Run(SK_FIND_OPEN_ENDS, {3000, 0});
  EXPECT_EQ(q.count, 0);  // an inner point
  q = Run(SK_FIND_OPEN_ENDS, {0, 0});
  EXPECT_EQ(q.count, 0);  // a closed subpath
  // Any point: the square's start and closing point both match.
  q = Run(SK_FIND_POINT, {40, 40});
  EXPECT_EQ(q.count, 2);
  EXPECT_EQ(q.box[0], 0);
  // The text line's corner points.
  q = Run(SK_FIND_POINT, {1990, 3390});
  EXPECT_EQ(q.count, 1);
  EXPECT_EQ(q.box[0], 2000);
  EXPECT_EQ(q.box[1], 3400);
  // The snap tolerance is 4 pixels: 64 units at 100 %.
  EXPECT_EQ(Run(SK_FIND_POINT, {2064, 0}).count, 1);
  EXPECT_EQ(Run(SK_FIND_POINT, {2065, 0}).count, 0);
}

TEST_F(Select, SwitchingBetweenObjectsAndPoints) {
  BuildFixture();
  Run(SK_CLICK_FIRST, {0, 500});
  EXPECT_EQ(ObjectsSelected, 1);
  // Adds a second object directly, as a plain click would have replaced the first.
  Force(kText, AF_BUILT | AF_SELECTED);
  SelectionQuery q = Run(SK_SWITCH_MODE);
  // The text is counted although its flags do not change.
  EXPECT_EQ(q.count, 2);
  EXPECT_EQ(FlagsOf(kSquare) & 0x30, AF_OPEN);
  EXPECT_EQ(FlagsOf(kText) & 0x30, AF_SELECTED);  // plain text keeps its state
  EXPECT_EQ(ObjectsSelected, 0);
  EXPECT_EQ(PointsSelected, 1);
  Run(SK_SWITCH_MODE);
  EXPECT_EQ(FlagsOf(kSquare) & 0x30, AF_SELECTED);
  // Nothing selected: both flags drop.
  Run(SK_DESELECT_ALL);
  // A stale value: nothing is selected any more, so the switch must clear it and not carry it over
  // into PointsSelected.
  ObjectsSelected = 1;
  Run(SK_SWITCH_MODE);
  EXPECT_EQ(ObjectsSelected + PointsSelected, 0);
}

// ---- Hit test --------------------------------------------------------------------------------

TEST_F(Select, HitTestLooksOnlyAtTheSelection) {
  BuildFixture();
  EXPECT_EQ(Run(SK_HIT_TEST, {0, 500}).hit, 0);
  Run(SK_CLICK_FIRST, {0, 500});
  SelectionQuery q = Run(SK_HIT_TEST, {10, 500});
  EXPECT_EQ(q.hit, 1);
  EXPECT_EQ(q.count, 1);
  EXPECT_EQ(q.segment, 0);
  // The upper square has a corner exactly here but is not selected, and the selected square's
  // outline is 500 units away.
  EXPECT_EQ(Run(SK_HIT_TEST, {500, 500}).hit, 0);
  // Open for point editing: a selected point is hit; its line segment is
  // hit only once the segment is selected.
  CurrentToolId = kToolSelectPoints;
  Run(SK_POINTS_CLICK_FIRST, {1000, 0});
  q = Run(SK_HIT_TEST, {1010, 10});
  EXPECT_EQ(q.hit, 1);
  EXPECT_EQ(q.selectedPoint, 1);
  // The corner (1000, 0) is selected but the line through (500, 0) is not, so the line does not
  // answer yet.
  EXPECT_EQ(Run(SK_HIT_TEST, {500, 0}).hit, 0);
  Run(SK_POINTS_CLICK_FIRST, {500, 0});
  q = Run(SK_HIT_TEST, {500, 0});
  EXPECT_EQ(q.hit, 1);
  EXPECT_EQ(q.segment, 1);
  // A text selected as a whole is hit inside its line box.
  Force(kText, AF_BUILT | AF_SELECTED);
  // No character stands at x = 1500, so this differs from a selecting click, which has to meet a
  // character.
  EXPECT_EQ(Run(SK_HIT_TEST, {1500, 3100}).hit, 1);
}

TEST_F(Select, HitTestFindsAnActiveControlHandle) {
  BuildFixture();
  CurrentToolId = kToolSelectPoints;
  Run(SK_POINTS_CLICK_FIRST, {3734, 518});  // the curve: both controls active
  // The curve's first control point is (3300, 0), 10 units away on each axis. An active control is
  // reported in handle while hit stays 0.
  SelectionQuery q = Run(SK_HIT_TEST, {3310, 10});
  EXPECT_EQ(q.handle, 1);
  EXPECT_EQ(q.hit, 0);
  EXPECT_EQ(data_[0], 3300);  // the query's point moved onto the handle
  EXPECT_EQ(data_[1], 0);
  EXPECT_EQ(LastPoint.x, 3000);  // the handle's anchor, the curve's start
  EXPECT_EQ(LastPoint.y, 0);
}

// ---- Colour, marks, text, first type ---------------------------------------------------------

TEST_F(Select, SelectByColourComparesFillsOrLines) {
  BuildFixture();
  SelectByColorRecord = ColorRecord{};
  SelectByColorRecord.kind = FK_COLOR;
  // The record holds a fill atom of the same form as the objects carry, coloured by the same
  // helper.
  SetAtomHeader(SelectByColorRecord.start, FK_COLOR, AT_FILL, kSolidFillWords);
  SetFillColour(SelectByColorRecord.start, kBlue);
  SelectionQuery q = Run(SK_BY_COLOUR);
  EXPECT_EQ(Selected(), std::set<uint16_t>{kUpper});
  EXPECT_EQ(q.count, 1);
  EXPECT_EQ(Result(q), Sel(Box{500, 1500, 500, 1500}));
  SetFillColour(SelectByColorRecord.start, kRed);
  q = Run(SK_BY_COLOUR);
  // The locked object and those on the locked and hidden layers are just as red but stay out. The
  // blue square from the query before is deselected.
  EXPECT_EQ(Selected(), (std::set<uint16_t>{kSquare, kMember1, kMember2, kOnLayer4}));
}

TEST_F(Select, MarksAreSetSelectedByAndCleared) {
  BuildFixture();
  Run(SK_CLICK_FIRST, {0, 500});
  SelectionQuery q{};
  q.marks = 0x02;
  RunWith(SK_SET_MARKS, q);
  // The mask covers the new mark, 0x02, along with the selected and open bits, so one comparison
  // checks both effects.
  EXPECT_EQ(FlagsOf(kSquare) & 0x72, 0x02);  // marked and deselected
  EXPECT_EQ(ObjectsSelected, 0);
  Run(SK_CLICK_FIRST, {2500, 0});
  q.marks = 0x04;
  q.options = SO_KEEP_SELECTION;
  RunWith(SK_SET_MARKS, q);
  // 0x24 is the selected bit 0x20 together with the mark 0x04: the option kept the selection.
  EXPECT_EQ(FlagsOf(kOpenPath) & 0x24, 0x24);
  // Select by a shared bit replaces the selection and takes the marks off.
  q = SelectionQuery{};
  q.marks = 0x06;
  // The square carries 0x02 and the open path 0x04. Each shares one bit with 0x06, which is enough
  // without SO_EXACT_MARKS.
  RunWith(SK_SELECT_BY_MARKS, q);
  EXPECT_EQ(Selected(), (std::set<uint16_t>{kSquare, kOpenPath}));
  EXPECT_EQ(FlagsOf(kSquare) & 0x46, 0);
  // Exact marks; then clearing.
  Force(kSquare, AF_BUILT | 0x06);
  Force(kOpenPath, AF_BUILT | 0x02);
  q.options = SO_EXACT_MARKS | SO_KEEP_SELECTION;
  q.marks = 0x02;
  RunWith(SK_SELECT_BY_MARKS, q);
  // The square's marks 0x06 contain 0x02 but are not equal to it, so the exact comparison leaves
  // it out.
  EXPECT_EQ(Selected(), std::set<uint16_t>{kOpenPath});
  q = SelectionQuery{};
  q.marks = 0x46;
  RunWith(SK_CLEAR_MARKS, q);
  EXPECT_TRUE(WithFlag(0x46).empty());
}

TEST_F(Select, TextForEditingIsCopiedAndTheRestStepsBack) {
  BuildFixture();
  Run(SK_CLICK_FIRST, {0, 500});
  std::vector<uint16_t> copy(kMaxAtomWords, 0);
  SelectionQuery q{};
  // The point lies in the text's line box but on no character, so the box decides which text is
  // found.
  int16_t point[2] = {1500, 3100};
  q.data = point;
  q.buffer = copy.data();
  q = RunWith(SK_TEXT_FOR_EDITING, q);
  EXPECT_EQ(q.count, 1);
  EXPECT_EQ(Result(q), Sel(Box{0, 2000, 3000, 3400}));
  EXPECT_EQ(Selected(), std::set<uint16_t>{kText});
  // The query clears AF_BUILT on the stored record, not just on the copy.
  EXPECT_EQ(FlagsOf(kText) & AF_BUILT, 0);
  EXPECT_EQ(AtomTypeByte(copy.data()), AT_INSTTEXT);
  // The buffer receives the whole record, header included, so it must have room for the largest
  // atom.
  EXPECT_EQ(AtomLength(copy.data()), AtomLength(Record(kText)));
}

TEST_F(Select, FirstSelectedTypeAndFill) {
  BuildFixture();
  FirstSelectedType t{};
  SelectionQuery q{};
  q.data = &t;
  RunWith(SK_FIRST_TYPE, q);
  // With nothing selected the answer is AT_LINK_FRAME and a fill kind of 0, so a caller cannot
  // read that type alone as a selected frame.
  EXPECT_EQ(t.type, AT_LINK_FRAME);
  EXPECT_EQ(t.fillKind, 0);
  Run(SK_CLICK_FIRST, {0, 500});
  RunWith(SK_FIRST_TYPE, q);
  EXPECT_EQ(t.type, AT_INST);
  EXPECT_EQ(t.fillKind, FK_COLOR);
}

// ---- Copy, statistics, bounds, finds ------------------------------------------------------------

TEST_F(Select, CopyOfTheSelectionIntoTheAtomBuffer) {
  BuildFixture();
  Run(SK_CLICK_FIRST, {0, 500});
  Run(SK_CLICK_FIRST, {2500, 0}, 1);
  SelectionQuery q = Run(SK_COPY_SELECTION);
  // The buffer starts with a word count that includes itself, hence 1 + lengths. The copies follow
  // from word 1 in drawing order.
  uint16_t lengths = AtomLength(Record(kSquare)) + AtomLength(Record(kOpenPath));
  auto* buffer = static_cast<uint16_t*>(GlobalLock(AtomBuffer));
  EXPECT_EQ(AtomWord(buffer, 0), 1 + lengths);
  EXPECT_EQ(q.count, 1 + lengths);
  EXPECT_EQ(AtomWord(buffer + 1, kInstUndoMask), kSquare);
  EXPECT_EQ(AtomFlagByte(buffer + 1) & AF_SELECTED, 0);  // the copies are not selected
  EXPECT_TRUE(SelectionCopyFits(AtomWord(buffer, 0)));
  GlobalUnlock(AtomBuffer);
  // The box spans both objects, 0 to 1000 and 2000 to 4000.
  EXPECT_EQ(Result(q), Sel(Box{0, 4000, 0, 1000}));
  EXPECT_EQ(FlagsOf(kSquare) & AF_SELECTED, AF_SELECTED);
}

TEST_F(Select, ASelectionTooLargeForTheBufferLeavesTheMarkerAndTheFullBox) {
  for (int16_t l : {1, 251}) Create(l);
  // Two paths of 9000 words each: together beyond the 16256-word limit.
  for (int k = 0; k < 2; ++k) {
    ObjectWriter w;
    w.Path();
    w.Subpath();
    w.Move(Coord(k * 5000), 0);
    while (w.n < 9000) w.LineTo(Coord(k * 5000 + (w.n % 1000)), Coord(w.n % 700));
    w.CloseAll();
    RecalcObjectBounds(w.object());
    // Both paths are marked as selected before they are appended, so no query is needed to select
    // them.
    SetAtomFlagByte(w.object(), AF_BUILT | AF_SELECTED);
    Append(1, w.words());
  }
  SelectionQuery q = Run(SK_COPY_SELECTION);
  auto* buffer = static_cast<uint16_t*>(GlobalLock(AtomBuffer));
  // The marker takes the place of the word count, so a reader has to ask SelectionCopyFits before
  // using that word as a length.
  EXPECT_EQ(AtomWord(buffer, 0), kSelectionTooLarge);
  EXPECT_FALSE(SelectionCopyFits(AtomWord(buffer, 0)));
  GlobalUnlock(AtomBuffer);
  EXPECT_EQ(q.box[kSelXMin], 0);
  // The second path starts at 5000 and its line points add at most 999. Reaching 5999 shows that
  // the box went on growing after the copy was given up.
  EXPECT_EQ(q.box[kSelXMax], 5999);
}

TEST_F(Select, StatisticsOfTheSelection) {
  BuildFixture();
  // An old version kept for undo holds a higher group id.
  std::vector<uint16_t> old = Square(99, 0, 0, 10, 1500);
  // Bit 0x80 in the type marks the old version. It is not counted as an object, but its group id
  // still raises the highest one, so the next id is 1501 and not 1002.
  SetAtomTypeByte(old.data(), AT_INST | 0x80);
  Append(1, old);
  // The click selects both members of the group; with the text and the bitmap holder that makes
  // four objects. Three of them are paths, as the holder is one too.
  Run(SK_CLICK_FIRST, {5000, 250});
  Force(kText, AF_BUILT | AF_SELECTED);
  Force(kBitmap, AF_BUILT | AF_SELECTED);
  // The group boxes start with inverted limits, in the same word order as SelBox.
  std::vector<std::array<int16_t, 4>> groups(600, {32670, -32670, -32670, 32670});
  SelectionStats s{};
  s.collectGroupBoxes = 1;
  s.groupBoxes = reinterpret_cast<int16_t(*)[4]>(groups.data());
  SelectionQuery q{};
  q.data = &s;
  q = RunWith(SK_STATISTICS, q);
  EXPECT_EQ(s.selected, 4);
  EXPECT_EQ(q.count, 4);
  EXPECT_EQ(s.paths, 3);
  EXPECT_EQ(s.texts, 1);
  EXPECT_EQ(s.bitmapPaths, 1);
  EXPECT_EQ(SelectedBitmapCount, 1);
  EXPECT_EQ(s.firstList, 1);
  EXPECT_EQ(s.highestGroup, 1500);
  EXPECT_EQ(s.nextGroup, 1501);
  // Group 1001 has the first entry: members at 5000 to 5500 and 6000 to 6500 give one box from
  // 5000 to 6500.
  EXPECT_EQ((std::array<int16_t, 4>{5000, 500, 6500, 0}), groups[0]);
  EXPECT_EQ(Result(q), Sel(Box{0, 9000, 0, 3400}));
  // Without a selection nothing counts and the first list is 251.
  Run(SK_DESELECT_ALL);
  s.collectGroupBoxes = 0;
  RunWith(SK_STATISTICS, q);
  EXPECT_EQ(s.selected, 0);
  EXPECT_EQ(s.firstList, 251);
}

TEST_F(Select, BoundsOfEverythingAndOfTheSelection) {
  BuildFixture();
  // A combined path: the box covers both of its subpaths.
  ObjectWriter w;
  w.Path();
  w.Subpath();
  w.Move(-8000, 0);
  w.LineTo(-7000, 0);
  w.Close();
  w.Subpath();
  w.Move(-6000, 100);
  w.LineTo(-5000, 200);
  w.CloseAll();
  RecalcObjectBounds(w.object());
  Append(4, w.words());
  Run(SK_CLICK_FIRST, {0, 500});
  SelectionBounds b{};
  b.options = BO_ALL | BO_SELECTED;
  SelectionQuery q{};
  q.data = &b;
  RunWith(SK_BOUNDS, q);
  // The locked layer counts, the hidden one does not; the frame does.
  EXPECT_EQ((SelBox{{b.all[0], b.all[1], b.all[2], b.all[3]}}), (SelBox{{-8000, 5400, 20500, -2000}}));
  EXPECT_EQ((SelBox{{b.selected[0], b.selected[1], b.selected[2], b.selected[3]}}), Sel(Box{0, 1000, 0, 1000}));
  // Line widths: the square's line of 16 units widens it by 8.
  b.options = BO_SELECTED | BO_LINE_WIDTHS;
  RunWith(SK_BOUNDS, q);
  EXPECT_EQ((SelBox{{b.selected[0], b.selected[1], b.selected[2], b.selected[3]}}), Sel(Box{-8, 1008, -8, 1008}));
  // Without BO_ALL that box is reset to the empty limits, so the values of the previous query do
  // not linger.
  EXPECT_EQ((SelBox{{b.all[0], b.all[1], b.all[2], b.all[3]}}), kEmptySel);
  Coord x0, y0, x1, y1;
  ASSERT_EQ(SelectionDrawingExtent(&x0, &y0, &x1, &y1), 1);
  EXPECT_EQ(x0, -8000);
  EXPECT_EQ(y1, 5400);
}

TEST_F(Select, FindingTheBitmapUnderAnAutotraceClick) {
  BuildFixture();
  std::vector<uint16_t> atom(kBitmapWords, 0);
  SelectionQuery q{};
  // The four words are two corners of a rectangle lying wholly inside the bitmap, so overlap is
  // enough and the bitmap need not be enclosed.
  int16_t points[4] = {8500, 500, 8600, 600};
  q.data = points;
  q.buffer = atom.data();
  q = RunWith(SK_FIND_BITMAP, q);
  EXPECT_EQ(q.count, 1);
  EXPECT_EQ(Result(q), Sel(Box{8000, 9000, 0, 1000}));
  EXPECT_EQ(AtomTypeByte(atom.data()), AT_BITMAP);
  // A rectangle spanning the whole bitmap finds it too; one beside it does not.
  int16_t around[4] = {7000, -100, 9100, 1100};
  q.data = around;
  EXPECT_EQ(RunWith(SK_FIND_BITMAP, q).count, 1);
  int16_t beside[4] = {0, 0, 100, 100};
  q.data = beside;
  EXPECT_EQ(RunWith(SK_FIND_BITMAP, q).count, 0);
}

TEST_F(Select, FindingALinkFrame) {
  BuildFixture();
  // The name differs in case and the box is all zeros, so the frame has to be found by its name
  // without regard to case.
  std::vector<uint16_t> wanted = Frame("frame ONE", Box{0, 0, 0, 0});
  // Zeroed so that finding kFrame there afterwards proves the stored record was copied into the
  // buffer.
  SetAtomWord(wanted.data(), kFrameUndoMask, 0);
  SelectionQuery q{};
  q.buffer = wanted.data();
  q = RunWith(SK_LINK_FRAME, q);
  EXPECT_EQ(q.count, 1);
  EXPECT_EQ(AtomWord(wanted.data(), kFrameUndoMask), kFrame);
  // By box.
  std::vector<uint16_t> byBox = Frame("other", Box{-500, -100, 5000, 5400});
  q.buffer = byBox.data();
  q.options = SO_FRAME_BY_BOX;
  EXPECT_EQ(RunWith(SK_LINK_FRAME, q).count, 1);
  // The first selected one: none is.
  q.options = SO_FIRST_SELECTED;
  EXPECT_EQ(RunWith(SK_LINK_FRAME, q).count, 0);
  std::vector<uint16_t> missing = Frame("Frame Two", Box{0, 0, 0, 0});
  q.buffer = missing.data();
  // Back to the search by name, which must report nothing for a name that no frame has.
  q.options = 0;
  EXPECT_EQ(RunWith(SK_LINK_FRAME, q).count, 0);
}

}  // namespace
