// Objects for the renderer's tests written atom by atom: top-level atoms
// with their children, the lengths set when the words are taken, and the
// fill, line, point and bitmap atoms they hold.
#pragma once

#include <vector>

#include "model/atoms.h"
#include "model/textservices.h"
#include "render_fixture.h"

inline void SetDisplayForm(uint16_t* a, int byte, COLORREF c) {
  SetAtomByte(a, byte, GetBValue(c));
  SetAtomByte(a, byte + 1, 0);
  SetAtomByte(a, byte + 2, GetRValue(c));
  SetAtomByte(a, byte + 3, GetGValue(c));
}

inline std::vector<uint16_t> SolidFill(COLORREF c, uint8_t kind = FK_COLOR) {
  std::vector<uint16_t> a(kSolidFillWords, 0);
  SetAtomHeader(a.data(), kind, AT_FILL, kSolidFillWords);
  SetDisplayForm(a.data(), kColorDisplayByte, c);
  return a;
}

inline std::vector<uint16_t> LineStyle(uint8_t kind, COLORREF c = kBlack, int width = 0) {
  std::vector<uint16_t> a(kLineStyleWords, 0);
  SetAtomHeader(a.data(), kind, AT_LINE_STYLE, kLineStyleWords);
  SetDisplayForm(a.data(), kLineColorDisplayByte, c);
  a[kLineWidth] = uint16_t(width);
  return a;
}

// A blended fill's parameter atom (gradient or radial) and its two colour
// atoms.
inline std::vector<uint16_t> BlendedFill(uint8_t kind, COLORREF from, COLORREF to) {
  const int words = kind == FK_RADIAL ? kRadialWords : kGradientWords;
  std::vector<uint16_t> a(size_t(words), 0);
  SetAtomHeader(a.data(), kind, AT_FILL, uint16_t(words));
  a[kGradColorCount] = 2;
  for (COLORREF c : {from, to})
    for (uint16_t v : SolidFill(c)) a.push_back(v);
  return a;
}
inline std::vector<uint16_t> GradientFill(COLORREF from, COLORREF to) { return BlendedFill(FK_GRADIENT, from, to); }

// A textured fill: its parameter atom, then Color 1 and Color 2.
inline std::vector<uint16_t> TextureFillAtoms(short style, std::vector<uint8_t> params, COLORREF c1, COLORREF c2,
                                              uint16_t flags = 0) {
  std::vector<uint16_t> a(kTextureWords, 0);
  SetAtomHeader(a.data(), FK_TEXTURE, AT_FILL, kTextureWords);
  a[kTexStyle] = uint16_t(style);
  a[kTexColorCount] = 2;
  a[kTexFlags] = flags;
  params.resize(8, 0);
  for (int i = 0; i < 8; ++i) SetAtomByte(a.data(), kTexParamsByte + i, params[i]);
  for (COLORREF c : {c1, c2})
    for (uint16_t v : SolidFill(c)) a.push_back(v);
  return a;
}

// A pattern fill atom: tile box, offsets, alignment, the objects, the end of
// the list and a spare word.
inline std::vector<uint16_t> PatternFillAtom(const std::vector<std::vector<uint16_t>>& objects, Coord w, Coord h,
                                             Coord ox = 0, Coord oy = 0, uint16_t align = 0) {
  std::vector<uint16_t> a(kPatternHeaderWords, 0);
  a[kPatternBox + kBoxXMin] = 0;
  a[kPatternBox + kBoxXMax] = uint16_t(w);
  a[kPatternBox + kBoxYMin] = 0;
  a[kPatternBox + kBoxYMax] = uint16_t(h);
  a[kPatternOffsetX] = uint16_t(ox);
  a[kPatternOffsetY] = uint16_t(oy);
  a[kPatternAlign] = align;
  for (const auto& o : objects) a.insert(a.end(), o.begin(), o.end());
  uint16_t end[2];
  MakeEndListAtom(end);
  a.insert(a.end(), end, end + 2);
  a.push_back(0);
  SetAtomHeader(a.data(), FK_PATTERN, AT_FILL, uint16_t(a.size()));
  return a;
}

inline std::vector<uint16_t> BitmapAtom() {
  std::vector<uint16_t> a(kBitmapWords, 0);
  SetAtomHeader(a.data(), AF_BUILT, AT_BITMAP, kBitmapWords);
  return a;
}

inline std::vector<uint16_t> PointAtom(uint8_t type, Coord x, Coord y) {
  std::vector<uint16_t> a(kPointWords, 0);
  SetAtomHeader(a.data(), AF_BUILT, type, kPointWords);
  a[kPointX] = uint16_t(x);
  a[kPointY] = uint16_t(y);
  return a;
}

// One object: top-level atoms, each with the children appended after it;
// the lengths are set by Done.
class Object {
 public:
  explicit Object(uint8_t type = AT_INST) : w_(kInstHeaderWords, 0) { SetAtomHeader(w_.data(), AF_BUILT, type, 0); }
  Object& Subpath(Coord xmin, Coord xmax, Coord ymin, Coord ymax, uint16_t flags = 0) {
    Top(kSubpathHeaderWords);
    MakeSubpathAtom(w_.data() + tops_.back(), nullptr, int16_t(flags), xmin, xmax, ymin, ymax);
    return *this;
  }
  Object& TextLine(Coord xmin, Coord xmax, Coord ymin, Coord ymax) {
    Top(kTextLineHeaderWords);
    MakeTextLineAtom(w_.data() + tops_.back(), nullptr, xmin, PackPoint(xmax, ymin), ymax, PackPoint(xmin, ymin));
    return *this;
  }
  Object& Flags(uint8_t flags) {
    SetAtomFlagByte(w_.data(), flags);
    return *this;
  }
  // An envelope atom (its children are added after it).
  Object& Envelope() {
    Top(kSubpathHeaderWords);
    SetAtomHeader(w_.data() + tops_.back(), 0, AT_WARP, kSubpathHeaderWords);
    return *this;
  }
  // A straight curve, its controls on the line.
  Object& StraightCurve(Coord x0, Coord y0, Coord x1, Coord y1) {
    std::vector<uint16_t> a(kCurveWords, 0);
    MakeCurveToAtomXY(a.data(), x1, y1, Coord(x0 + (x1 - x0) / 3), Coord(y0 + (y1 - y0) / 3),
                      Coord(x1 - (x1 - x0) / 3), Coord(y1 - (y1 - y0) / 3), 0);
    return Add(a);
  }
  Object& Add(const std::vector<uint16_t>& atom) {
    w_.insert(w_.end(), atom.begin(), atom.end());
    return *this;
  }
  // A closed rectangle from its lower-left corner.
  Object& Rect(Coord x0, Coord y0, Coord x1, Coord y1) {
    Add(PointAtom(AT_MOVE_TO, x0, y0)).Add(PointAtom(AT_LINE_TO, x1, y0)).Add(PointAtom(AT_LINE_TO, x1, y1));
    return Add(PointAtom(AT_LINE_TO, x0, y1)).Add(PointAtom(AT_LINE_TO, x0, y0));
  }
  Object& Run(int16_t size) {
    std::vector<uint16_t> a(kTextRunWords, 0);
    MakeTextRunAtom(a.data(), size, 0, &CurrentFont, 0, 0, 0, 0, 1.0, 0, 0);
    return Add(a);
  }
  Object& Char(Coord x, Coord y, uint16_t code) {
    std::vector<uint16_t> a(kTextCharWords, 0);
    MakeTextCharAtom(a.data(), AT_TEXT_CHAR, x, y, 0, code);
    return Add(a);
  }
  const std::vector<uint16_t>& Words() {
    for (size_t i = 0; i < tops_.size(); ++i) {
      size_t end = i + 1 < tops_.size() ? tops_[i + 1] : w_.size();
      w_[tops_[i] + 1] = uint16_t(end - tops_[i]);
    }
    w_[1] = uint16_t(w_.size());
    return w_;
  }

 private:
  void Top(size_t words) {
    tops_.push_back(w_.size());
    w_.resize(w_.size() + words, 0);
  }
  std::vector<uint16_t> w_;
  std::vector<size_t> tops_;
};

// Appends the object to list 1 of the document.
inline void AppendToLayer(Object& o) {
  const std::vector<uint16_t>& w = o.Words();
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.list = 1;
  rq.data = w.data();
  rq.count = uint16_t(w.size());
  ASSERT_EQ(ListMgr(LM_APPEND, &rq), LS_OK);
}

// A Preview view of an empty drawing with one layer, and the pixels of a
// region.
class PreviewDrawingTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    ViewSlots[0].viewKind = kViewPreview;
  }
  void AppendObject(Object& o) { AppendToLayer(o); }
  // Back to an empty drawing and a white view.
  void Reset() {
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    CreateLayer(1);
    Clear();
  }
  std::vector<COLORREF> Region(int x0, int y0, int x1, int y1) const {
    std::vector<COLORREF> v;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) v.push_back(At(x, y));
    return v;
  }
};

inline int CountOf(const std::vector<COLORREF>& pixels, COLORREF colour) {
  int n = 0;
  for (COLORREF p : pixels) n += p == colour;
  return n;
}
