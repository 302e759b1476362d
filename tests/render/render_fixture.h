// A drawing built with the atom constructors into the object store, an
// Outline view in slot 0 bound to a white memory DC, and pixel helpers for
// the renderer's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/preferences.h"
#include "model/atoms.h"
#include "model/liststore.h"
#include "render/dither.h"
#include "render/hooks.h"
#include "render/outputpalette.h"
#include "render/renderer.h"
#include "render/renderstate.h"
#include "view_fixture.h"

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGrey = RGB(127, 127, 127);

// One path object under construction: subpaths of points, curves and a
// line in a display colour.
class PathBuilder {
 public:
  // The buffer gets its full 16384 words at once and is never resized, because instLength_, sub_
  // and subLength_ point into it and a reallocation would leave them dangling. Moving a builder
  // keeps them valid, as a moved vector hands over its storage. A copy would still point into the
  // source's buffer, so add atoms only to the original.
  explicit PathBuilder(uint8_t objectFlags = AF_BUILT) {
    w_.resize(16384);
    n_ = MakePathInstHeader(w_.data(), &instLength_, 0);
    SetAtomFlagByte(w_.data(), objectFlags);
  }
  // A subpath with its box; the line (kind 10) in the colour given.
  PathBuilder& Subpath(Coord xmin, Coord xmax, Coord ymin, Coord ymax, COLORREF line = kRed, uint8_t kind = FK_COLOR) {
    // sub_ is set before Add runs, so Add can tell the subpath atom itself from the atoms inside
    // it.
    sub_ = w_.data() + n_;
    Add(MakeSubpathAtom(sub_, &subLength_, 0, xmin, xmax, ymin, ymax));
    uint16_t* l = w_.data() + n_;
    Add(MakeLineStyleAtom(l, kind));
    // The display colour is stored as blue, black, red, green, not in COLORREF order: kRed becomes
    // 0, 0, 255, 0.
    SetAtomByte(l, kLineColorDisplayByte, GetBValue(line));
    SetAtomByte(l, kLineColorDisplayByte + 1, 0);
    SetAtomByte(l, kLineColorDisplayByte + 2, GetRValue(line));
    SetAtomByte(l, kLineColorDisplayByte + 3, GetGValue(line));
    return *this;
  }
  // The default flag 0x80 keeps segments visible: one is left out only when both of its end points
  // lack that bit.
  PathBuilder& Start(Coord x, Coord y, uint8_t flags = 0x80) {
    return Add(MakeStartPointAtom(w_.data() + n_, PackPoint(x, y), flags));
  }
  PathBuilder& Closed(Coord x, Coord y, uint8_t flags = 0x80) {
    return Add(MakeMoveToAtom(w_.data() + n_, PackPoint(x, y), flags));
  }
  PathBuilder& Line(Coord x, Coord y, uint8_t flags = 0x80) {
    return Add(MakeLineToAtom(w_.data() + n_, PackPoint(x, y), flags));
  }
  // The end point comes first, then the two control points.
  PathBuilder& Curve(Coord x, Coord y, Coord x1, Coord y1, Coord x2, Coord y2, uint8_t flags = 0x80, short level = 0) {
    return Add(MakeCurveToAtom(w_.data() + n_, PackPoint(x, y), PackPoint(x1, y1), PackPoint(x2, y2), level, flags));
  }
  // Takes an atom that is already encoded. The copy has no bounds check, so the object must stay
  // within 16384 words. Before the first Subpath only the object's own length grows.
  PathBuilder& Raw(const std::vector<uint16_t>& atom) {
    for (uint16_t v : atom) w_[n_++] = v;
    GrowAtomLength(instLength_, uint16_t(atom.size()));
    if (sub_) GrowAtomLength(subLength_, uint16_t(atom.size()));
    return *this;
  }
  const uint16_t* data() const { return w_.data(); }
  uint16_t words() const { return n_; }
  // Copies only the words in use, so the results for several objects can be joined end to end into
  // one record list.
  std::vector<uint16_t> Words() const { return std::vector<uint16_t>(w_.begin(), w_.begin() + n_); }

 private:
  // The atom is already written at n_ when this runs; here it is only counted. Its words go into
  // the object's length, and into the subpath's length unless it is the subpath atom itself.
  PathBuilder& Add(uint16_t words) {
    uint16_t* at = w_.data() + n_;
    n_ = uint16_t(n_ + words);
    GrowAtomLength(instLength_, words);
    if (sub_ && at != sub_) GrowAtomLength(subLength_, words);
    return *this;
  }
  std::vector<uint16_t> w_;
  uint16_t n_ = 0;
  uint16_t* instLength_ = nullptr;
  uint16_t* sub_ = nullptr;
  uint16_t* subLength_ = nullptr;
};

// A horizontal red line on the page from (x1, y) to (x2, y).
inline PathBuilder HorizontalLine(Coord x1, Coord x2, Coord y, uint8_t objectFlags = AF_BUILT,
                                  COLORREF colour = kRed) {
  PathBuilder p(objectFlags);
  // The box has no height, since both y limits are y. In the fixture's 100 % view 16 units make a
  // pixel: x from -12000 to -9000 starts at (14400 - 12000) / 16 = 150 and ends before 338, which
  // gives the 188 pixels the tests count.
  p.Subpath(x1, x2, y, y, colour).Start(x1, y).Line(x2, y);
  return p;
}

// Puts the palette services back to their state before start-up.
inline void ResetPalette() {
  DeleteAppPalette(HDC());
  FreePatternDib();
  AppPalette.lastAllocated = -1;
  AppPalette.cubeLayout = false;
  CurrentOutputPalette = HPALETTE();
  FramePreferences.dither = 0;
  Render.colorMode = kColorModeDirect;
}


class RenderTest : public ViewTest {
 protected:
  static constexpr int kW = 400, kH = 300;
  void SetUp() override {
    ViewTest::SetUp();
    // Tests replace hooks such as RenderServices.createPalettePen, so they are reset both here and
    // in TearDown.
    ResetRenderHooks();
    ResetFramePreferences();
    ASSERT_EQ(CreateFramePens(), 0);
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    CreateLayer(1);
    ListCurrentLayer = 1;
    PrintSettings print = CurrentPrintSettings;
    print.slideBorder = 0;
    for (Coord& m : print.margins) m = 1152;
    SetPrintSettings(print);
    HDC screen = GdiTestScreenDC();
    dc = CreateCompatibleDC(screen);
    // Made from the screen DC, because a new memory DC holds a monochrome bitmap and a bitmap
    // compatible with it would have no colours.
    bitmap = CreateCompatibleBitmap(screen, kW, kH);
    old = SelectObject(dc, bitmap);
    Clear();
    // 100 %: the page's lower-left corner (-13824, -13824) at pixel (36, 239).
    OpenView(0, kViewWindow, kViewOutline, 3, -14400, -10000, kW, kH);
    // White in display order: blue, black, red, green.
    uint8_t white[4] = {255, 0, 255, 255};
    std::copy(white, white + 4, ViewSlots[0].background);
    BindWindowDC(kViewWindow, dc);
  }
  void TearDown() override {
    // A bitmap cannot be deleted properly while it is selected, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DeleteFramePens();
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    FreeRenderBlocks();
    ResetRenderHooks();
    ViewTest::TearDown();
  }
  // A failed ASSERT here leaves only this helper; the test that called it runs on.
  void CreateLayer(int16_t list) {
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.list = list;
    ASSERT_EQ(ListMgr(LM_CREATE, &rq), LS_OK);
  }
  void Append(int16_t list, const PathBuilder& p) {
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.list = list;
    rq.data = p.data();
    rq.count = p.words();
    ASSERT_EQ(ListMgr(LM_APPEND, &rq), LS_OK);
  }
  void SetLayer(int16_t list, uint8_t hidden, uint8_t layerColour, uint32_t colour) {
    // The descriptor is read first, so the fields not set below keep their values. The colour is
    // in display form with blue in the lowest byte: 0xFF000000 is green.
    ListDescriptor d{};
    ListRequest rq{};
    rq.list = list;
    rq.descriptor = &d;
    ASSERT_EQ(ListMgr(LM_GET_DESCRIPTOR, &rq), LS_OK);
    d.hidden = hidden;
    d.drawInLayerColour = layerColour;
    d.layerColour = colour;
    rq.firstList = 0;
    rq.lastList = list;
    ASSERT_EQ(ListMgr(LM_SET_DESCRIPTOR, &rq), LS_OK);
  }
  // FillRect leaves out the right and bottom edges, so this rectangle covers the bitmap exactly.
  // The brush is deleted because tests compare counts of live GDI objects.
  void Clear(COLORREF colour = kWhite) {
    HBRUSH b = CreateSolidBrush(colour);
    RECT r{0, 0, kW, kH};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  // Mode 1 over the whole view into its own DC.
  void Paint(short slot = 0) {
    RenderRequest rq{};
    rq.viewSlot = slot;
    rq.rect[2] = ViewSlots[slot].drawing.right;
    rq.rect[3] = ViewSlots[slot].drawing.bottom;
    RenderView(RM_DOCUMENT, &rq);
  }
  // The records must hold count whole objects, one after another.
  void Feedback(short mode, short rop, const std::vector<uint16_t>& records, uint16_t count) {
    RenderRequest rq{};
    rq.viewSlot = 0;
    rq.rop = rop;
    rq.records = records.data();
    rq.count = count;
    RenderView(mode, &rq);
  }
  // The mask drops the high byte. A point outside the bitmap makes GetPixel return CLR_INVALID,
  // which then reads as white.
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }
  // Row by row from the top, so two snapshots can be compared with ==.
  std::vector<COLORREF> Pixels() const {
    std::vector<COLORREF> p;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) p.push_back(At(x, y));
    return p;
  }
  int Count(COLORREF colour) const {
    int n = 0;
    for (COLORREF c : Pixels()) n += c == colour;
    return n;
  }
  // Writes the picture when KWZ_RENDER_BMP names a folder (for looking at).
  void Keep(const char* name) const {
    if (const char* dir = std::getenv("KWZ_RENDER_BMP")) GdiWriteBmp(dc, (std::string(dir) + "/" + name).c_str());
  }

  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};
