/*
 * Plays a Windows metafile, from a file or from a clipboard picture, and turns its records into
 * drawing objects through the import sink. ImportMetafile saves the drawing state and resets the
 * global import state g; ImportPicture or ImportFile then sets size, origin and mapping before
 * EnumMetaFile hands the records to METAENUMFUNC. The callback wraps a record in a bounded Params,
 * and Convert either changes g and CurrentAttributes or emits a path, text or bitmap with them.
 * Alongside, a small state machine watches raster operations and shapes for a gradient painted as
 * XOR bands, mask and XOR bands, and merges it into one object with a gradient fill. Since g and
 * the attributes are shared, imports cannot nest, and the drawing state has to be restored at the
 * end.
 */
#include "exchange/metafileimport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/bytes.h"
#include "base/coord.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/trace.h"
#include "base/viewtable.h"
#include "exchange/drawstate.h"
#include "exchange/importsink.h"
#include "exchange/metafilepaths.h"
#include "exchange/renderexport.h"
#include "model/atoms.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "model/riff.h"
#include "model/textservices.h"
#include "render/views.h"
#include "text/catalog.h"

namespace {

// ---- Constants of the file format and of the import ----------------------------------

constexpr UINT kMetaHeaderBytes = 18;
constexpr UINT kCopyPiece = 1024;
// GetTempFileName's callers give it 144 characters.
constexpr size_t kTempNameChars = 144;

// Location codes of the import's error boxes.
constexpr int kLocObjectTable = 1801;
constexpr int kLocPointBlock = 1802;
constexpr int kLocFileResources = 1806;
constexpr int kLocPictureResources = 1807;

// A picture outside this size, or below the smaller one both ways, is
// imported two inches square.
constexpr int32_t kLargestSide = 14860;
// Half an inch, at the 1152 units per inch by which 2304 is two inches.
constexpr int32_t kSmallestSide = 576;
constexpr Coord kDefaultSide = 2304;

// Mapping modes and raster operations below carry GDI's own numbers, because they are compared
// directly with the words of the records.
constexpr int16_t kTextMode = 1;
constexpr int16_t kIsotropic = 7;
constexpr int16_t kAnisotropic = 8;
constexpr int16_t kRopCopy = 13;
constexpr int16_t kRopXor = 7;

constexpr int16_t kDefaultTextSize = 192;  // 12 points
// Longer strings are cut to this many characters; the buffers that receive them are one character
// larger for the closing zero.
constexpr int kTextBufferChars = 256;
constexpr float kBlackGeneration = 0.5f;

// The text alignments InsertImportedText takes.
constexpr uint8_t kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2, kAlignDrawText = 3;

// Object kinds of the table, in GDI's numbering of what a metafile creates.
enum ObjectKind : uint16_t {
  // Pens, brushes and fonts have an effect when selected. The other kinds are kept so that they
  // occupy a slot: records name objects by slot number, and a skipped creation would shift the
  // numbers of those that follow.
  kFree = 0, kPen = 1, kBrush = 2, kFont = 3, kPalette = 5, kPatternBrush = 6, kBitmap = 7, kRegion = 8,
};

// The gradient codes: plain colour, radial; anything else is an angle.
constexpr int16_t kGradientPlain = 4000;
// Both codes lie above 3600, the largest angle in tenths of a degree, so a direction is not
// mistaken for one of them.
constexpr int16_t kGradientRadial = 5000;
// Room for a four-cornered band that repeats its first corner as a closing point.
constexpr int kReferencePoints = 5;

// ---- The import state ------------------------------------------------------------------

struct ObjectEntry {
  uint16_t kind = kFree;
  uint16_t style = 0;
  // Stays in the metafile's logical units. SelectPen scales it by the mapping in force at
  // selection, which may differ from the one at creation.
  int16_t widthX = 0;
  uint8_t red = 0, green = 0, blue = 0;
  LOGFONT font{};
};

// What SaveDC keeps and RestoreDC gives back.
struct SavedState {
  // False until the first SAVEDC record, so that a RESTOREDC without one changes nothing.
  bool valid = false;
  int16_t rop;
  CoordPoint current;
  int16_t mapMode;
  int16_t windowExt[2], windowOrg[2], viewExt[2], viewOrg[2];
  uint16_t lineKind;
  uint16_t lineColour[kSolidFillWords];
  uint16_t lineWidth;
  uint16_t fillKind;
  uint16_t fillColour[kSolidFillWords];
  DisplayColor background, text;
  FontCatalogEntry font;
  uint8_t fontFamily;
};

// Follows a gradient through its three sections. TrackGradientRop moves the state along,
// TrackGradientShape gathers count, colours and direction, and FinishGradient turns them into one
// filled object.
struct GradientTracker {
  int state = 0;  // 0 idle, 1 first XOR section, 2 mask, 3 second XOR section
  // Bands of the first XOR section; they become the steps of the gradient.
  uint16_t shapes = 0;
  // One of the two gradient codes, or the direction of the bands in tenths of a degree.
  int16_t result = kGradientPlain;
  bool firstShapeSeen = false;
  DisplayColor first{}, last{};
  // The corners of the first band, against which later bands are compared to find their shared
  // edge.
  CoordPoint reference[kReferencePoints]{};
  int referenceCount = 0;
};

struct ImportState {
  int16_t mapMode = kTextMode;
  int16_t windowExt[2] = {1, 1}, windowOrg[2] = {0, 0};
  int16_t viewExt[2] = {1, 1}, viewOrg[2] = {0, 0};
  // The mapping as one fraction per axis, kept by UpdateMetaScale. The numerators carry the
  // direction of the axis; the denominators stay positive.
  int32_t xNum = 1, xDen = 1, yNum = 1, yDen = 1;
  // The drawing point on which the metafile's window origin lands.
  CoordPoint origin{0, 0};
  Coord width = 0, height = 0;
  int16_t rop = kRopCopy;
  CoordPoint current{0, 0};
  uint8_t align = kAlignLeft;
  bool updatePosition = false;
  int16_t textAngle = 0;
  int16_t textSize = kDefaultTextSize;
  DisplayColor text{}, background{};
  // The object table is sized at the first record, as the callback is where the number of objects
  // becomes known.
  bool first = true;
  // Once set, the remaining records are passed over without being converted.
  bool stop = false;
  std::vector<ObjectEntry> table;
  // One past the highest slot handed out so far; slots from here on have not been used yet.
  size_t used = 0;
  SavedState saved;
  GradientTracker gradient;
};

ImportState g;

// ---- Colours and attributes ------------------------------------------------------------

DisplayColor ScreenColor(uint8_t red, uint8_t green, uint8_t blue) { return DisplayColor{blue, 0, red, green}; }

DisplayColor DisplayOf(const ColorValue& v) {
  DisplayColor d{};
  CmykToRgbk(&v, &d);
  return d;
}

// A solid colour atom of the kind holding the display form and its value.
void SetSolidColour(uint16_t* atom, uint8_t kind, const DisplayColor& display) {
  // The display colour is the given one here, and the colour value is derived from it, with part
  // of the common grey moved into black.
  ColorValue v{};
  RgbkToCmyk(PackDisplayColor(display), &v, kBlackGeneration);
  SetAtomHeader(atom, kind, AT_FILL, kSolidFillWords);
  SetAtomDisplayColor(atom, kColorDisplayByte, display);
  SetAtomColorValue(atom, kColorValueByte, v);
}

// The counterpart of SetSolidColour for a caller that has the colour value rather than the display
// colour.
void SetSolidValue(uint16_t* atom, uint8_t kind, const ColorValue& v) {
  SetAtomHeader(atom, kind, AT_FILL, kSolidFillWords);
  SetAtomColor(atom, kColorDisplayByte, kColorValueByte, v);
}

// Reads the start colour whatever the fill kind is, so a caller that cares whether the fill is
// solid has to test fillKind itself.
DisplayColor FillDisplay() { return AtomDisplayColor(CurrentAttributes.startColour, kColorDisplayByte); }

// The kind goes into fillKind and into the atom's header together, so that the two agree.
void SetFillColour(uint8_t kind, const DisplayColor& d) {
  CurrentAttributes.fillKind = kind;
  SetSolidColour(CurrentAttributes.startColour, kind, d);
}

// ---- Mapping ----------------------------------------------------------------------------

int32_t Wrap32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

// A coordinate far outside the drawing stops at its edge.
Coord ToCoord(int32_t v) { return Coord(std::clamp<int32_t>(v, -32767, 32767)); }

// Multiplies before dividing, so little precision is lost, and the division cuts toward zero. With
// a scale of 2304/500, a window origin of 0 and x = 100, the result is 230400 / 500 = 460, added
// to the origin.
Coord MapX(int16_t x) {
  if (g.xDen == 0) return g.origin.x;
  return ToCoord(Wrap32(int64_t(Wrap32(int64_t(x - g.windowOrg[0]) * g.xNum) / g.xDen) + g.origin.x));
}
Coord MapY(int16_t y) {
  if (g.yDen == 0) return g.origin.y;
  return ToCoord(Wrap32(int64_t(Wrap32(int64_t(y - g.windowOrg[1]) * g.yNum) / g.yDen) + g.origin.y));
}
CoordPoint MapPoint(int16_t x, int16_t y) { return CoordPoint{MapX(x), MapY(y)}; }

// Lengths through the scale of their axis, as magnitudes.
int32_t ScaleX(int32_t length) { return g.xDen ? std::abs(Wrap32(int64_t(length) * g.xNum) / g.xDen) : 0; }
int32_t ScaleY(int32_t length) { return g.yDen ? std::abs(Wrap32(int64_t(length) * g.yNum) / g.yDen) : 0; }

// Derives the scale fractions from mapping mode, window extent and picture size. It has to run
// after a change to one of these, or the points that follow are mapped with the old scale.
void UpdateMetaScale() {
  auto fixed = [](int32_t num, int32_t den) {
    g.xNum = g.yNum = num;
    g.xDen = g.yDen = den;
  };
  // The metric and English modes: drawing units per inch over their units
  // per inch.
  constexpr int32_t kInch = int32_t(kUnitsPerInch);
  switch (g.mapMode) {
    case 1: fixed(1, 1); return;
    // 254 tenths of a millimetre make an inch; the next three cases likewise count hundredths of a
    // millimetre, hundredths and thousandths of an inch.
    case 2: fixed(kInch, 254); return;
    case 3: fixed(kInch, 2540); return;
    case 4: fixed(kInch, 100); return;
    case 5: fixed(kInch, 1000); return;
    case kIsotropic:
    case kAnisotropic: {
      // The smaller side of the picture is set against the smaller extent of the window. A picture
      // of 3000 by 2000 with a window of 600 by 400 gives 2000/400, a factor of 5, so the 600
      // units fill the 3000.
      const int32_t b = std::min(g.width, g.height);
      const int32_t ex = std::abs(int32_t(g.windowExt[0])), ey = std::abs(int32_t(g.windowExt[1]));
      const int32_t e = ex < ey ? ex : ey;
      // An extent of zero keeps the previous scale, which also keeps the denominators from
      // becoming zero.
      if (e == 0) return;
      // Both axes take one factor; a downward metafile y becomes the
      // drawing's upward y.
      g.xNum = g.windowExt[0] < 0 ? -b : b;
      g.yNum = g.windowExt[1] >= 0 ? -b : b;
      // The extent is taken as a magnitude, so a reversed axis shows in the sign of its numerator
      // alone.
      g.xDen = g.yDen = e;
      return;
    }
  }
}

void ApplySizeRule() {
  // Not numbered text is left as it is.
  if (g.width > kLargestSide || g.height > kLargestSide || (g.width < kSmallestSide && g.height < kSmallestSide))
    g.width = g.height = kDefaultSide;
}

// ---- The record --------------------------------------------------------------------------

// A record's parameter words, every read bounded by the record.
struct Params {
  // Points into the record being played and owns nothing, so a Params must not outlive the
  // callback that made it.
  const uint8_t* p;
  size_t words;
  bool Has(size_t n) const { return n <= words; }
  // Words are little-endian, and one beyond the end reads as 0. Callers still test Has first where
  // a missing word must not pass for a real zero.
  int16_t S(size_t i) const { return i < words ? int16_t(p[2 * i] | p[2 * i + 1] << 8) : 0; }
  uint16_t U(size_t i) const { return uint16_t(S(i)); }
  uint8_t Byte(size_t offset) const { return offset < words * 2 ? p[offset] : 0; }
  // The text of count bytes starting at word i, cut to the buffer, the
  // record, or a NUL.
  bool Text(size_t i, int count, char out[kTextBufferChars + 1]) const {
    // The bytes are padded to whole words: a count of 5 needs 3 words. A negative count is refused
    // here, before it is turned into an unsigned size.
    if (count < 0 || !Has(i + (size_t(count) + 1) / 2)) return false;
    size_t n = std::min<size_t>(size_t(count), kTextBufferChars);
    size_t k = 0;
    for (; k < n && p[2 * i + k]; ++k) out[k] = char(p[2 * i + k]);
    out[k] = 0;
    return true;
  }
};

// ---- Saved state ----------------------------------------------------------------------

SavedState SaveState() {
  // Serves both the SAVEDC record and PlaceMetaText, which borrows the attributes for the length
  // of one text.
  SavedState s;
  s.valid = true;
  s.rop = g.rop;
  s.current = g.current;
  s.mapMode = g.mapMode;
  std::copy(g.windowExt, g.windowExt + 2, s.windowExt);
  std::copy(g.windowOrg, g.windowOrg + 2, s.windowOrg);
  std::copy(g.viewExt, g.viewExt + 2, s.viewExt);
  std::copy(g.viewOrg, g.viewOrg + 2, s.viewOrg);
  const AttributeState& a = CurrentAttributes;
  s.lineKind = a.lineKind;
  std::copy(a.lineColour, a.lineColour + kSolidFillWords, s.lineColour);
  s.lineWidth = a.lineWidth;
  s.fillKind = a.fillKind;
  std::copy(a.startColour, a.startColour + kSolidFillWords, s.fillColour);
  s.background = g.background;
  s.text = g.text;
  s.font = CurrentFont;
  s.fontFamily = CurrentFontFamily;
  return s;
}

// RestoreState needs this ahead of its definition: giving back a raster operation can end a
// section of a gradient just as a SETROP2 record can.
void TrackGradientRop(int16_t rop);

void RestoreState(const SavedState& s) {
  // Comes before the attributes are copied back. Finishing a gradient sets the current fill, and
  // if it ran later it would overwrite the restored one.
  TrackGradientRop(s.rop);
  g.rop = s.rop;
  g.current = s.current;
  g.mapMode = s.mapMode;
  std::copy(s.windowExt, s.windowExt + 2, g.windowExt);
  std::copy(s.windowOrg, s.windowOrg + 2, g.windowOrg);
  std::copy(s.viewExt, s.viewExt + 2, g.viewExt);
  std::copy(s.viewOrg, s.viewOrg + 2, g.viewOrg);
  AttributeState& a = CurrentAttributes;
  a.lineKind = s.lineKind;
  std::copy(s.lineColour, s.lineColour + kSolidFillWords, a.lineColour);
  a.lineWidth = s.lineWidth;
  a.fillKind = s.fillKind;
  std::copy(s.fillColour, s.fillColour + kSolidFillWords, a.startColour);
  g.background = s.background;
  g.text = s.text;
  CurrentFont = s.font;
  CurrentFontFamily = s.fontFamily;
  // Copying the catalogue entry is followed by selecting the font again; the weight travels in the
  // low word and the italic bit in the high word.
  SelectCurrentFont(CurrentFont.id, uint32_t(CurrentFont.weight) | uint32_t(CurrentFont.style & kStyleItalic) << 16);
  // Mode and window extent may both have changed, so the scale is worked out afresh.
  UpdateMetaScale();
}

// ---- Gradient recognition ------------------------------------------------------------------

void SetMergeFlags(uint16_t on) { ImportMergeFlag = ImportBeginPending = ImportNewContour = on; }

// Closes the merged mask object with the fill the bands described. The band count n gives the
// number of steps, with the blend running from step 1 to step n between the first and the last
// band's colour.
void FinishGradient() {
  GradientTracker& t = g.gradient;
  const uint16_t n = t.shapes;
  AttributeState& a = CurrentAttributes;
  // Neither an ellipse nor a shared edge was found, so there is no direction to blend along, and
  // the object takes the first band's plain colour.
  if (t.result == kGradientPlain) {
    SetFillColour(FK_COLOR, t.first);
  } else {
    const bool radial = t.result == kGradientRadial;
    uint16_t* params = radial ? a.radial : a.gradient;
    SetAtomWord(params, radial ? kRadColorCount : kGradColorCount, 2);
    SetAtomWord(params, radial ? kRadSteps : kGradSteps, n);
    SetAtomWord(params, radial ? kRadStartBlend : kGradStartBlend, 1);
    SetAtomWord(params, radial ? kRadEndBlend : kGradEndBlend, n);
    if (radial) {
      SetAtomWord(params, kRadCentreX, 0);
      SetAtomWord(params, kRadCentreY, 0);
      SetAtomByte(params, kRadShapeByte, 0);
    } else {
      // Already in tenths of a degree, as TestBandDirection left it: 900 for bands that follow one
      // another upward.
      SetAtomWord(params, kGradAngle, uint16_t(t.result));
    }
    a.fillKind = radial ? FK_RADIAL : FK_GRADIENT;
    SetSolidColour(a.startColour, FK_COLOR, t.first);
    SetSolidColour(a.endColour, FK_COLOR, t.last);
  }
  // With the merge still set the sink gives the object the fill just made.
  EndImportObject();
  // The gradient belongs to the object just ended. The fill goes back to a plain colour so that
  // later shapes do not inherit it.
  SetFillColour(FK_COLOR, t.last);
  ImportMergeFlag = 0;
  t.state = 0;
}

// Advances on changes between XOR and other operations. The sequence XOR, copy, XOR, copy takes
// the state through 1, 2 and 3, and the last change finishes the gradient and returns it to 0.
// Repeating an operation within a section changes nothing.
void TrackGradientRop(int16_t rop) {
  GradientTracker& t = g.gradient;
  const bool xorPen = rop == kRopXor;
  switch (t.state) {
    case 0:
      if (!xorPen) return;
      t.firstShapeSeen = false;
      t.shapes = 0;
      t.result = kGradientPlain;
      t.referenceCount = 0;
      // Merging starts with the first section although the polygons and two-corner shapes drawn in
      // XOR emit nothing; the shapes of the mask then gather in one object.
      SetMergeFlags(1);
      t.state = 1;
      return;
    case 1:
      if (!xorPen) t.state = 2;
      return;
    case 2:
      if (xorPen) t.state = 3;
      return;
    case 3:
      if (!xorPen) FinishGradient();
      return;
  }
}

bool SameCoord(CoordPoint a, CoordPoint b) { return a.x == b.x && a.y == b.y; }

// The direction of a band from the two corners it shares with the first one.
void TestBandDirection(const CoordPoint* points, int count) {
  // A neighbouring band has two corners in common with the first, and those mark the edge the
  // colour change runs across. If the first band spans y 0 to 50 and this one y 50 to 100, the
  // shared corners lie at y = 50, the remaining corner is above them, and the result is 900.
  GradientTracker& t = g.gradient;
  CoordPoint shared[2];
  int found = 0;
  for (int i = 0; i < count && found < 2; ++i)
    for (int r = 0; r < t.referenceCount; ++r)
      if (SameCoord(points[i], t.reference[r])) {
        shared[found++] = points[i];
        // One match per point is enough. The first band may hold the same corner twice, as its
        // closing point, and that must not count as two shared corners.
        break;
      }
  // The result stays plain, so the next band gets its turn at the test.
  if (found != 2) return;
  const CoordPoint c0 = shared[0], c1 = shared[1];
  // A corner off the shared edge tells on which side of it this band lies; the last point stands
  // in if no such corner exists.
  CoordPoint p = points[count - 1];
  for (int i = 0; i < count; ++i)
    if (!SameCoord(points[i], c0) && !SameCoord(points[i], c1)) {
      p = points[i];
      break;
    }
  const int dx = c1.x - c0.x, dy = c1.y - c0.y;
  double angle;
  if (dx == 0) {
    angle = c0.x < p.x ? 0 : 180;
  } else if (dy == 0) {
    angle = c0.y < p.y ? 90 : 270;
  } else {
    // For a slanted edge the direction is a right angle from the edge: one rising at 45 degrees
    // gives 45 + 270 = 315. The order of the two shared corners decides which of the two sides is
    // taken.
    angle = std::atan2(double(dy), double(dx)) * 57.29577951 + 270;
    if (angle >= 360) angle -= 360;
  }
  t.result = RoundToShort(angle * 10);
}

// A kOther shape counts as a band but says nothing about the kind or direction of the gradient.
enum class ShapeKind { kOther, kEllipse, kPolygon };

// Shapes report here before their own test for XOR, because bands drawn in XOR have to be counted
// although they produce no object. Outside a pattern, in state 0, the call does nothing.
void TrackGradientShape(ShapeKind kind, const CoordPoint* points = nullptr, int count = 0) {
  GradientTracker& t = g.gradient;
  switch (t.state) {
    case 1:
      if (!t.firstShapeSeen) {
        t.firstShapeSeen = true;
        t.first = FillDisplay();
        t.shapes = 1;
        if (kind == ShapeKind::kEllipse) t.result = kGradientRadial;
        t.referenceCount = 0;
        if (kind == ShapeKind::kPolygon && count >= 1 && count <= kReferencePoints) {
          std::copy(points, points + count, t.reference);
          t.referenceCount = count;
        }
      } else {
        ++t.shapes;
        // Tested until one band yields a direction; after that, or for a radial gradient, the
        // result stands.
        if (kind == ShapeKind::kPolygon && count <= 4 && t.result == kGradientPlain) TestBandDirection(points, count);
      }
      return;
    case 2: {
      const uint16_t k = CurrentAttributes.fillKind;
      const DisplayColor d = FillDisplay();
      // The mask is known by its black fill, either solid or of one of the two named kinds.
      const bool black = (k == FK_COLOR || k == FK_NAMED_259 || k == FK_NAMED_258) && PackDisplayColor(d) == 0;
      if (black) return;
      // Not the pattern after all: what was merged goes in with the first band's colour.
      SetFillColour(FK_COLOR, t.first);
      // The fill has to be set before this call, as the merged object takes the fill that is
      // current when it ends.
      EndImportObject();
      ImportMergeFlag = 0;
      t.state = 0;
      return;
    }
    // Overwritten by each shape of the section, so the last band's colour is what remains.
    case 3: t.last = FillDisplay(); return;
  }
}

// ---- The object table ----------------------------------------------------------------------

// The slot GDI gives a new object: the lowest free one in use, else the next;
// none beyond the metafile's table.
ObjectEntry* NewObject(uint16_t kind) {
  // Records refer to objects by these slot numbers, so the choice must match GDI's. With slots 0
  // to 2 taken and slot 1 deleted, the next object gets slot 1, and the one after it slot 3.
  size_t slot = 0;
  while (slot < g.used && g.table[slot].kind != kFree) ++slot;
  if (slot >= g.table.size()) return nullptr;
  if (slot == g.used) ++g.used;
  // A reused slot is cleared first, so nothing of the deleted object shows through.
  g.table[slot] = ObjectEntry{};
  g.table[slot].kind = kind;
  return &g.table[slot];
}

constexpr uint16_t kPenStyleBits = 0x000F;

void CreatePen(const Params& q) {
  // Style, width, an unused height and two words of colour.
  if (!q.Has(5)) return;
  if (ObjectEntry* e = NewObject(kPen)) {
    // Later writers add join and end-cap bits above the style (0x2200 for a
    // solid pen with mitred joins and flat ends); the style is the low bits.
    e->style = q.U(0) & kPenStyleBits;
    e->widthX = q.S(1);
    // A colour is stored as red, green, blue and a spare byte. The words 0x80FF and 0x0040 give
    // red 255, green 128 and blue 64.
    e->red = uint8_t(q.U(3)), e->green = uint8_t(q.U(3) >> 8), e->blue = uint8_t(q.U(4));
  }
}

void CreateBrush(const Params& q, bool indirect) {
  // The indirect form has a style word ahead of the colour; the direct form starts with the colour
  // and counts as solid.
  if (!q.Has(indirect ? 3 : 2)) return;
  if (ObjectEntry* e = NewObject(kBrush)) {
    size_t c = indirect ? 1 : 0;
    e->style = indirect ? q.U(0) : 0;
    e->red = uint8_t(q.U(c)), e->green = uint8_t(q.U(c) >> 8), e->blue = uint8_t(q.U(c + 1));
  }
}

void CreateFont(const Params& q) {
  // Five words and eight single bytes come before the face name, which therefore starts at byte
  // 18.
  if (!q.Has(9)) return;
  ObjectEntry* e = NewObject(kFont);
  if (!e) return;
  LOGFONT& f = e->font;
  f.lfHeight = q.S(0);
  f.lfWidth = q.S(1);
  f.lfEscapement = q.S(2);
  f.lfOrientation = q.S(3);
  f.lfWeight = q.S(4);
  f.lfItalic = q.Byte(10);
  f.lfUnderline = q.Byte(11);
  f.lfStrikeOut = q.Byte(12);
  f.lfCharSet = q.Byte(13);
  f.lfOutPrecision = q.Byte(14);
  f.lfClipPrecision = q.Byte(15);
  f.lfQuality = q.Byte(16);
  f.lfPitchAndFamily = q.Byte(17);
  // Stops at a zero or at the end of the record, where Byte gives 0. At most 31 characters are
  // copied, and the cleared entry supplies the closing zero.
  for (size_t i = 0; i < 32 && i < LF_FACESIZE - 1; ++i) {
    uint8_t c = q.Byte(18 + i);
    if (!c) break;
    f.lfFaceName[i] = char(c);
  }
}

void SelectPen(const ObjectEntry& e) {
  AttributeState& a = CurrentAttributes;
  if (e.style == PS_SOLID) {
    a.lineKind = FK_COLOR;
    // Scaled at selection and capped to what a Coord can hold; a width of zero stays zero.
    a.lineWidth = uint16_t(std::min<int32_t>(ScaleX(e.widthX), 32767));
    SetSolidColour(a.lineColour, FK_COLOR, ScreenColor(e.red, e.green, e.blue));
  } else if (e.style == PS_NULL) {
    a.lineKind = FK_NONE;
    SetAtomHeader(a.lineColour, FK_NONE, AT_FILL, kSolidFillWords);
  }
  // Dashed and other pens keep the line as it is.
}

// Solid and empty brushes change the fill; other styles leave the current one in place.
void SelectBrush(const ObjectEntry& e) {
  if (e.style == BS_SOLID) {
    SetFillColour(FK_COLOR, ScreenColor(e.red, e.green, e.blue));
  } else if (e.style == BS_NULL) {
    CurrentAttributes.fillKind = FK_NONE;
    SetAtomHeader(CurrentAttributes.startColour, FK_NONE, AT_FILL, kSolidFillWords);
  }
}

void SelectFont(const ObjectEntry& e) {
  const LOGFONT& f = e.font;
  FontCatalogEntry style{};
  std::memcpy(style.faceName, f.lfFaceName, std::min(sizeof style.faceName, sizeof f.lfFaceName));
  // A face name that fills the whole field would otherwise have no end.
  style.faceName[sizeof style.faceName - 1] = 0;
  style.weight = uint16_t(f.lfWeight > 0 ? f.lfWeight : FW_NORMAL);
  style.style = f.lfItalic ? kStyleItalic : 0;
  // The high four bits are the font family; the low ones describe the pitch and are dropped before
  // the catalogue search.
  const uint8_t family = uint8_t(f.lfPitchAndFamily & 0xF0);
  FindFontForText(&style, family, &CurrentFont);
  CurrentFontFamily = family;
  // ScaleY returns a magnitude, so heights given as negative numbers and as positive ones are
  // treated alike. Zero, which leaves the choice to the system, becomes 12 points.
  int32_t size = ScaleY(f.lfHeight);
  g.textSize = int16_t(size == 0 ? kDefaultTextSize : std::min<int32_t>(size, 32767));
  int32_t angle = f.lfEscapement;
  if (CurrentFont.technology == kTrueTypeLetter || ((f.lfClipPrecision & 0x10) && g.windowExt[1] < 0))
    angle = ((3600 - angle) % 3600 + 3600) % 3600;
  // When the sense of rotation was turned round above, the angle lies within 0 to 3599: 900
  // becomes 2700, and 0 stays 0.
  g.textAngle = int16_t(angle);
}

// Selecting copies the object's properties into the current attributes. Free slots and the kinds
// without a case here have no effect.
void SelectMetaObject(const Params& q) {
  if (!q.Has(1)) return;
  const uint16_t index = q.U(0);
  if (index >= g.table.size()) return;  // beyond the metafile's own table
  const ObjectEntry& e = g.table[index];
  switch (e.kind) {
    case kPen: SelectPen(e); break;
    case kBrush: SelectBrush(e); break;
    case kFont: SelectFont(e); break;
  }
}

// Just frees the slot for NewObject. What was selected from it has been copied into the
// attributes, so deleting a selected object leaves them as they are.
void DeleteMetaObject(const Params& q) {
  if (!q.Has(1)) return;
  const uint16_t index = q.U(0);
  if (index < g.table.size()) g.table[index].kind = kFree;
}

// ---- Shapes -----------------------------------------------------------------------------------

bool XorPen() { return g.rop == kRopXor; }

uint16_t LineTo(const Params& q) {
  if (!q.Has(2)) return 0;
  // Fixed parameters are recorded last argument first, so y comes before x.
  const CoordPoint to = MapPoint(q.S(1), q.S(0));
  const CoordPoint line[2] = {g.current, to};
  // The position moves on even when the line itself is dropped in XOR, as the next line starts
  // from it.
  g.current = to;
  return XorPen() ? 0 : ShapeToPath(kShapeLine, 2, line);
}

// The points of a polygon record, mapped; false when the block cannot be had.
bool MapPoints(const Params& q, size_t at, size_t count, std::vector<CoordPoint>* out) {
  try {
    // The spare element gives even a record without points a block to point at.
    out->resize(count + 1);
  } catch (const std::bad_alloc&) {
    ErrorBox(IDS_CAP_IMPORT, IDS_OUT_OF_MEMORY, nullptr, kLocPointBlock, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // Point arrays, unlike the fixed parameters, hold x before y.
  for (size_t i = 0; i < count; ++i) (*out)[i] = MapPoint(q.S(at + 2 * i), q.S(at + 2 * i + 1));
  return true;
}

uint16_t Polygon(const Params& q, uint16_t shape) {
  // A count of 4 needs 9 words, the count itself and four pairs. A record that is too short is
  // skipped with status 0, and playing goes on.
  if (!q.Has(1) || q.S(0) < 0 || !q.Has(1 + 2 * size_t(q.S(0)))) return 0;
  const size_t count = size_t(q.S(0));
  std::vector<CoordPoint> points;
  if (!MapPoints(q, 1, count, &points)) return 0;
  // Polylines have no interior and are not reported as bands or mask.
  if (shape == kShapePolygon) TrackGradientShape(ShapeKind::kPolygon, points.data(), int(count));
  if (XorPen()) return 0;
  return PolyToPath(shape, int32_t(count), points.data());
}

// The record holds the number of polygons, then a point count for each, then the points one
// polygon after another. The counts are added up and checked against the record before anything is
// emitted.
uint16_t PolyPolygon(const Params& q) {
  if (!q.Has(1) || q.S(0) < 0) return 0;
  const size_t polygons = size_t(q.S(0));
  if (!q.Has(1 + polygons)) return 0;
  size_t total = 0;
  for (size_t i = 0; i < polygons; ++i) {
    if (q.S(1 + i) < 0) return 0;
    total += size_t(q.S(1 + i));
  }
  if (!q.Has(1 + polygons + 2 * total)) return 0;
  // Has to come before ImportMergeFlag is read: a shape that turns out not to belong to the mask
  // ends the merge here and clears the flag.
  TrackGradientShape(ShapeKind::kOther);
  if (XorPen()) return 0;
  // Inside a gradient's mask the polygons join the mask's object as contours
  // of their own; otherwise they make one object of their own.
  const bool nested = ImportMergeFlag != 0;
  if (nested)
    ImportNewContour = 1;
  else
    SetMergeFlags(1);
  uint16_t status = 0;
  size_t at = 1 + polygons;
  std::vector<CoordPoint> points;
  for (size_t i = 0; i < polygons; ++i) {
    const size_t count = size_t(q.S(1 + i));
    // Polygons already placed are kept; the object is still closed below.
    if (!MapPoints(q, at, count, &points)) break;
    at += 2 * count;
    status = PolyToPath(kShapePolygon, int32_t(count), points.data());
    // Raised again for each polygon, so that the next one starts a contour of its own instead of
    // continuing this one.
    ImportNewContour = 1;
  }
  if (nested) return status;
  // With no polygon placed, as for a count of zero, the flag set above still stands and there is
  // no object to end.
  if (!ImportBeginPending) status = EndImportObject();
  SetMergeFlags(0);
  return status;
}

uint16_t TwoCornerShape(const Params& q, uint16_t shape, ShapeKind kind) {
  // A rounded rectangle starts with the height and width of its corner ellipse, which moves the
  // four corner words on by two.
  const size_t first = shape == kShapeRoundRect ? 2 : 0;
  if (!q.Has(first + 4)) return 0;
  const CoordPoint corners[2] = {MapPoint(q.S(first + 3), q.S(first + 2)), MapPoint(q.S(first + 1), q.S(first))};
  TrackGradientShape(kind);
  if (XorPen()) return 0;
  // The corner ellipse's width, halved; its height is not used.
  if (shape == kShapeRoundRect) SetRectangleCornerRadius(Coord(std::min<int32_t>(ScaleX(q.S(1)) / 2, 32767)));
  return ShapeToPath(shape, 2, corners);
}

uint16_t ArcShape(const Params& q, uint16_t shape) {
  if (!q.Has(8)) return 0;
  // Read from the end of the record: the two corners of the bounding box, then the start and end
  // points of the arc.
  const CoordPoint p[4] = {MapPoint(q.S(7), q.S(6)), MapPoint(q.S(5), q.S(4)), MapPoint(q.S(3), q.S(2)),
                           MapPoint(q.S(1), q.S(0))};
  return ShapeToPath(shape, 4, p);
}

// ---- Text -------------------------------------------------------------------------------------

uint16_t PlaceMetaText(CoordPoint at, uint8_t alignment, const char* text) {
  // Text is drawn as a filled shape without outline in the text colour, so pen and fill are
  // borrowed here and given back below.
  const SavedState kept = SaveState();
  AttributeState& a = CurrentAttributes;
  a.lineKind = FK_NONE;
  a.lineWidth = 0;
  SetAtomHeader(a.lineColour, FK_NONE, AT_FILL, kSolidFillWords);
  SetFillColour(FK_COLOR, g.text);
  uint16_t status = InsertImportedText(at.x, at.y, g.textAngle, alignment, g.textSize, text);
  // The raster operation has not changed since the state was kept, so the gradient tracker sees no
  // step in this call.
  RestoreState(kept);
  return status;
}

CoordPoint TextPosition(int16_t x, int16_t y) {
  const CoordPoint at = MapPoint(x, y);
  // Happens while the arguments for PlaceMetaText are being built, so the new position is part of
  // the state that it saves and gives back.
  if (g.updatePosition) g.current = at;
  return at;
}

uint16_t TextOutRecord(const Params& q) {
  if (!q.Has(1)) return 0;
  const int count = q.S(0);
  char text[kTextBufferChars + 1];
  if (!q.Text(1, count, text)) return 0;
  // The position follows the padded string: with 5 characters the text takes words 1 to 3, y is
  // word 4 and x is word 5.
  const size_t after = 1 + (size_t(count) + 1) / 2;
  if (!q.Has(after + 2)) return 0;
  return PlaceMetaText(TextPosition(q.S(after + 1), q.S(after)), g.align, text);
}

uint16_t ExtTextOutRecord(const Params& q) {
  if (!q.Has(4)) return 0;
  char text[kTextBufferChars + 1];
  // A rectangle follows the options when there are any.
  if (!q.Text(q.U(3) ? 8 : 4, q.S(2), text)) return 0;
  return PlaceMetaText(TextPosition(q.S(1), q.S(0)), g.align, text);
}

uint16_t DrawTextRecord(const Params& q) {
  if (!q.Has(6)) return 0;
  char text[kTextBufferChars + 1];
  if (!q.Text(6, q.S(1), text)) return 0;
  // Placed by the left and top of the rectangle. The current position is not touched, whatever the
  // alignment flags say.
  return PlaceMetaText(MapPoint(q.S(2), q.S(3)), kAlignDrawText, text);
}

void SetTextAlign(const Params& q) {
  if (!q.Has(1)) return;
  const uint16_t flags = q.U(0);
  // Centring is both bits together, not a bit of its own, so the pair is compared as a whole;
  // testing for 2 alone would take centred text for right-aligned. The value 4 leaves the
  // alignment unchanged.
  switch (flags & 6) {
    case 0: g.align = kAlignLeft; break;
    case 6: g.align = kAlignCentre; break;
    case 2: g.align = kAlignRight; break;
  }
  g.updatePosition = (flags & 1) != 0;
}

// ---- Bitmaps ----------------------------------------------------------------------------------

struct GlobalBlock {
  HGLOBAL h{};
  ~GlobalBlock() {
    if (h) GlobalFree(h);
  }
  // Hands the block over, so the destructor no longer frees it. Until then an early return
  // releases it.
  HGLOBAL Release() {
    HGLOBAL r = h;
    h = HGLOBAL();
    return r;
  }
};

// Splits the packed DIB at word `at` into a header block (header and colour
// table) and a bits block and places it; status 0 without a message when it
// cannot be had or does not fit its record.
uint16_t PlaceMetaDib(const Params& q, size_t at, int16_t x, int16_t y, int16_t width, int16_t height) {
  if (!q.Has(at + 2)) return 0;
  const uint8_t* dib = q.p + 2 * at;
  // Bytes from the start of the DIB to the end of the record; the sizes computed below are checked
  // against it before anything is copied.
  const size_t avail = (q.words - at) * 2;
  const uint32_t headerSize = Le32(dib);
  int32_t w, h;
  uint16_t planes, bits;
  uint32_t colours, entryBytes;
  // The short header form has 16-bit unsigned sides and colour table entries of 3 bytes instead of
  // 4.
  if (headerSize == 12) {
    if (avail < 12) return 0;
    w = Le16(dib + 4), h = Le16(dib + 6), planes = Le16(dib + 8), bits = Le16(dib + 10);
    entryBytes = 3;
  } else {
    if (headerSize < 40 || headerSize > avail) return 0;
    w = int32_t(Le32(dib + 4)), h = int32_t(Le32(dib + 8)), planes = Le16(dib + 12), bits = Le16(dib + 14);
    const uint32_t compression = Le32(dib + 16), used = Le32(dib + 32);
    if (compression != 0) return 0;  // compressed bits are not split here
    // The place where the pixels begin is computed from a full table, so with a shorter one the
    // split would fall inside them.
    if (bits <= 8 && used != 0 && used < (1u << bits)) return 0;  // a short colour table
    entryBytes = 4;
  }
  if (w <= 0 || h <= 0 || planes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 24)) return 0;
  colours = bits <= 8 ? 1u << bits : 0;
  const uint64_t headerBytes = uint64_t(headerSize) + colours * entryBytes;
  // Rows are padded to 32 bits: 10 pixels of 24 bits are 240 bits, which take 8 double words or 32
  // bytes.
  const uint64_t rowBytes = (uint64_t(w) * planes * bits + 31) / 32 * 4;
  const uint64_t bitsBytes = rowBytes * uint64_t(h);
  // The sums are made in 64 bits, so very large sides cannot wrap round and slip under the limit.
  if (headerBytes + bitsBytes > avail || bitsBytes > 0x7FFFFFFF) return 0;

  GlobalBlock header, pixels;
  header.h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(headerBytes));
  pixels.h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(bitsBytes));
  if (!header.h || !pixels.h) return 0;
  auto* hp = static_cast<uint8_t*>(GlobalLock(header.h));
  auto* bp = static_cast<uint8_t*>(GlobalLock(pixels.h));
  if (hp && bp) {
    std::memcpy(hp, dib, size_t(headerBytes));
    std::memcpy(bp, dib + headerBytes, size_t(bitsBytes));
    // The image size field says what the bits block holds.
    if (headerSize >= 40) PutLe32(hp + 20, uint32_t(bitsBytes));
  }
  if (hp) GlobalUnlock(header.h);
  if (bp) GlobalUnlock(pixels.h);
  if (!hp || !bp) return 0;
  const CoordPoint topLeft = MapPoint(x, y);
  // The sign of a width or height is dropped, so a mirrored bitmap is placed upright.
  const Coord pw = Coord(std::min<int32_t>(ScaleX(std::abs(int32_t(width))), 32767));
  const Coord ph = Coord(std::min<int32_t>(ScaleY(std::abs(int32_t(height))), 32767));
  uint16_t status = InsertImportedBitmap(header.h, pixels.h, topLeft.x, topLeft.y, pw, ph);
  // Placed, the blocks are the drawing's; refused, they stay ours to free.
  if (status != 1) {
    header.Release();
    pixels.Release();
  }
  return status;
}

// ---- Dispatch ---------------------------------------------------------------------------------

void SetPair(int16_t* pair, const Params& q) {
  // The record gives y before x, while the pairs hold x first. The scale is renewed since the pair
  // may be the window extent.
  if (!q.Has(2)) return;
  pair[0] = q.S(1);
  pair[1] = q.S(0);
  UpdateMetaScale();
}

void OffsetPair(int16_t* pair, const Params& q) {
  if (!q.Has(2)) return;
  pair[0] = int16_t(pair[0] + q.S(1));
  pair[1] = int16_t(pair[1] + q.S(0));
  UpdateMetaScale();
}

// extent x = p3 * x / p2, extent y = p1 * y / p0; a zero denominator leaves
// the extent as it is.
void ScalePair(int16_t* pair, const Params& q) {
  if (!q.Has(4) || q.S(2) == 0 || q.S(0) == 0) return;
  // Multiplied before it is divided: an extent of 1000 with the factors 1 and 2 becomes 500.
  pair[0] = int16_t(Wrap32(int64_t(q.S(3)) * pair[0]) / q.S(2));
  pair[1] = int16_t(Wrap32(int64_t(q.S(1)) * pair[1]) / q.S(0));
  UpdateMetaScale();
}

DisplayColor RecordColor(const Params& q) {
  return ScreenColor(uint8_t(q.U(0)), uint8_t(q.U(0) >> 8), uint8_t(q.U(1)));
}

// Records that are passed over silently. Other unknown ones leave a trace in Convert, but both
// return 0, so they do not stop the import.
bool Ignored(uint16_t fn) {
  static const uint16_t ignored[] = {0x0035, 0x0037, 0x0102, 0x0105, 0x0106, 0x0107, 0x0108, 0x012A, 0x012B,
                                     0x012C, 0x0139, 0x020A, 0x0220, 0x0228, 0x0231, 0x0234, 0x0415, 0x0416,
                                     0x0419, 0x041F, 0x0429, 0x0436, 0x061D, 0x0626, 0x0922, 0x0B23};
  return std::find(std::begin(ignored), std::end(ignored), fn) != std::end(ignored);
}

// Returns 0 for records that just change state, and otherwise the status of the sink, by which
// METAENUMFUNC decides whether to go on.
uint16_t Convert(uint16_t fn, const Params& q) {
  switch (fn) {
    case META_SAVEDC:
      g.saved = SaveState();
      UpdateMetaScale();
      return 0;
    case META_RESTOREDC:
      // One slot: the state saved last, whatever the parameter.
      if (g.saved.valid) RestoreState(g.saved);
      return 0;
    case META_SETMAPMODE:
      if (q.Has(1)) g.mapMode = q.S(0);
      UpdateMetaScale();
      return 0;
    case META_SETROP2:
      if (!q.Has(1)) return 0;
      TrackGradientRop(q.S(0));
      g.rop = q.S(0);
      return 0;
    case META_SETWINDOWORG: SetPair(g.windowOrg, q); return 0;
    case META_SETWINDOWEXT: SetPair(g.windowExt, q); return 0;
    case META_OFFSETWINDOWORG: OffsetPair(g.windowOrg, q); return 0;
    case META_SCALEWINDOWEXT: ScalePair(g.windowExt, q); return 0;
    case META_SETVIEWPORTORG: SetPair(g.viewOrg, q); return 0;
    case META_SETVIEWPORTEXT: SetPair(g.viewExt, q); return 0;
    case META_OFFSETVIEWPORTORG: OffsetPair(g.viewOrg, q); return 0;
    case META_SCALEVIEWPORTEXT: ScalePair(g.viewExt, q); return 0;
    case META_SETBKCOLOR:
      if (q.Has(2)) g.background = RecordColor(q);
      return 0;
    case META_SETTEXTCOLOR:
      if (q.Has(2)) g.text = RecordColor(q);
      return 0;
    case META_SETTEXTALIGN: SetTextAlign(q); return 0;
    case META_MOVETO:
      if (q.Has(2)) g.current = MapPoint(q.S(1), q.S(0));
      return 0;
    case META_LINETO: return LineTo(q);
    case META_POLYGON: return Polygon(q, kShapePolygon);
    case META_POLYLINE: return Polygon(q, kShapePolyline);
    case META_POLYPOLYGON: return PolyPolygon(q);
    case META_ELLIPSE: return TwoCornerShape(q, kShapeEllipse, ShapeKind::kEllipse);
    case META_RECTANGLE: return TwoCornerShape(q, kShapeRectangle, ShapeKind::kOther);
    case META_ROUNDRECT: return TwoCornerShape(q, kShapeRoundRect, ShapeKind::kOther);
    case META_ARC: return ArcShape(q, kShapeArc);
    case META_PIE: return ArcShape(q, kShapePie);
    case META_CHORD: return ArcShape(q, kShapeChord);
    case META_TEXTOUT: return TextOutRecord(q);
    case META_EXTTEXTOUT: return ExtTextOutRecord(q);
    case META_DRAWTEXT: return DrawTextRecord(q);
    // The four bitmap records differ in how many fixed words precede the DIB. In each the last
    // four of these are height, width, y and x, here words 4 to 7 of 8.
    case META_DIBBITBLT: return q.Has(8) ? PlaceMetaDib(q, 8, q.S(7), q.S(6), q.S(5), q.S(4)) : 0;
    case META_DIBSTRETCHBLT: return q.Has(10) ? PlaceMetaDib(q, 10, q.S(9), q.S(8), q.S(7), q.S(6)) : 0;
    case META_SETDIBTODEV: return q.Has(9) ? PlaceMetaDib(q, 9, q.S(8), q.S(7), q.S(6), q.S(5)) : 0;
    case META_STRETCHDIB: return q.Has(11) ? PlaceMetaDib(q, 11, q.S(10), q.S(9), q.S(8), q.S(7)) : 0;
    case META_CREATEPENINDIRECT: CreatePen(q); return 0;
    case META_CREATEBRUSHINDIRECT: CreateBrush(q, true); return 0;
    case META_CREATEBRUSH: CreateBrush(q, false); return 0;
    case META_CREATEFONTINDIRECT: CreateFont(q); return 0;
    // Nothing is kept of a palette, pattern brush, bitmap or region, but each takes its slot so
    // that later object numbers stay right.
    case META_CREATEPALETTE: NewObject(kPalette); return 0;
    case META_CREATEPATTERNBRUSH:
    case META_DIBCREATEPATTERNBRUSH: NewObject(kPatternBrush); return 0;
    case META_CREATEBITMAPINDIRECT:
    case META_CREATEBITMAP: NewObject(kBitmap); return 0;
    case META_CREATEREGION: NewObject(kRegion); return 0;
    case META_SELECTOBJECT: SelectMetaObject(q); return 0;
    case META_DELETEOBJECT: DeleteMetaObject(q); return 0;
  }
  if (!Ignored(fn)) Trace("Unhandled metafile opcode %x", fn);
  return 0;
}

// ---- The import's frame -----------------------------------------------------------------------

void ResetImportState() {
  // Also drops the object table, saved state and gradient of an earlier import. The attributes
  // then start with a black line, a white fill and black text.
  g = ImportState{};
  AttributeState& a = CurrentAttributes;
  ColorValue black{}, white{};
  InitBlackColor(&black);
  InitWhiteColor(&white);
  a.lineKind = FK_COLOR;
  a.lineWidth = 1;
  SetSolidValue(a.lineColour, FK_COLOR, black);
  a.fillKind = FK_COLOR;
  SetSolidValue(a.startColour, FK_COLOR, white);
  g.text = DisplayOf(black);
  g.background = DisplayOf(white);
  const PrintSettings& page = CurrentPrintSettings;
  // Page size and corner serve a metafile without a placeable header; a placeable file and a
  // clipboard picture replace them before playing.
  g.origin = CoordPoint{kPageCorner, Coord(page.pageHeight - kPageBias)};
  g.width = page.pageWidth;
  g.height = page.pageHeight;
}

// The file, open for reading, and closed at the end of the scope.
struct OpenedFile {
  HFILE h = HFILE_ERROR;
  OpenedFile(const char* path, int mode) : h(path ? _lopen(path, mode) : HFILE_ERROR) {}
  ~OpenedFile() { Close(); }
  // Forgets the handle after closing it, so the destructor does not close it a second time.
  void Close() {
    if (h != HFILE_ERROR) _lclose(h);
    h = HFILE_ERROR;
  }
  bool Ok() const { return h != HFILE_ERROR; }
};

// The temporary copy of a placeable file's metafile, deleted at the end.
struct TemporaryFile {
  char name[kTempNameChars]{};
  // The name stays empty unless a temporary file was made, and then there is nothing to delete.
  ~TemporaryFile() {
    if (name[0]) {
      OFSTRUCT of{};
      OpenFile(name, &of, OF_DELETE);
    }
  }
};

// Steps 3 to 5 of a file import: the metafile to play (the file itself, or
// the temporary copy of a placeable file's metafile). 0, or the status of a
// failure already reported.
uint16_t PrepareFile(const char* path, TemporaryFile* temporary, const char** play) {
  *play = path;
  uint16_t copyStatus = 0;
  bool created = true;
  {
    // Lives in this inner block so that source and copy are both closed before the header check
    // opens the file to be played.
    OpenedFile source(path, OF_READ | OF_SHARE_DENY_NONE);
    uint8_t head[kPlaceableHeaderBytes] = {};
    if (source.Ok() && _lread(source.h, head, kPlaceableHeaderBytes) == UINT(kPlaceableHeaderBytes) &&
        Le32(head) == kPlaceableKey) {
      const int16_t handle = int16_t(Le16(head + 2 * 2));
      const int16_t left = int16_t(Le16(head + 2 * 3)), top = int16_t(Le16(head + 2 * 4));
      const int16_t right = int16_t(Le16(head + 2 * 5)), bottom = int16_t(Le16(head + 2 * 6));
      const uint16_t unitsPerInch = Le16(head + 2 * 7);
      // A value from 1 to 8 in this field is taken as the mapping mode; others give the
      // anisotropic mode, which fits the window extent to the picture size.
      g.mapMode = handle >= 1 && handle <= 8 ? handle : kAnisotropic;
      g.windowExt[0] = int16_t(right - left);
      g.windowExt[1] = int16_t(bottom - top);
      // No units per inch gives no size: the picture takes the size rule's.
      const double s = unitsPerInch ? kUnitsPerInch / unitsPerInch : 0.0;
      // A box 1000 units high at 576 units per inch gets a factor of 2 and becomes 2000. The
      // magnitude is taken because bottom may lie above top.
      g.height = Coord(std::min(std::fabs(std::trunc((int32_t(bottom) - top) * s)), 32767.0));
      g.width = Coord(std::min(std::fabs(std::trunc((int32_t(right) - left) * s)), 32767.0));
      ApplySizeRule();
      const PrintSettings& page = CurrentPrintSettings;
      // The upper left corner of the picture when it is centred on the page: half its height up
      // from the middle and half its width to the left.
      g.origin.y = Coord(page.pageHeight / 2 - kPageBias + g.height / 2);
      g.origin.x = Coord(page.pageWidth / 2 - kPageBias - g.width / 2);
      created = GetTempFileName(0, "~~X", 0, temporary->name) != 0;
      if (created) {
        // GetTempFileName has already created the file, so it is opened here, not created.
        OpenedFile copy(temporary->name, OF_READWRITE);
        created = copy.Ok();
        // Reading the header left the source just behind it, so the copy begins with the
        // metafile's own header.
        if (created) copyStatus = CopyFileData(copy.h, source.h);
      }
      *play = temporary->name;
    }
  }
  // Tested before the copy status, so a copy whose header did not arrive intact is reported as an
  // incompatible file.
  if (!created || !IsValidMetafileHeader(*play)) {
    MessageBoxById(IDS_CAP_IMPORT, IDS_INCOMPATIBLE_FILE, nullptr, MB_OK | MB_ICONEXCLAMATION);
    return 1;
  }
  if (copyStatus) {
    UINT text = copyStatus == FS_DISK_FULL    ? IDS_DISK_FULL
                : copyStatus == FS_OPEN_FAILED ? IDS_ERROR_CREATING_FILE
                                               : IDS_ERROR_WRITING_FILE;
    MessageBoxById(IDS_CAP_IMPORT, text, nullptr, MB_OK | MB_ICONEXCLAMATION);
    return copyStatus;
  }
  return 0;
}

uint16_t ImportFile(const char* path) {
  // Declared first and so destroyed last: the copy is deleted after the metafile is released, and
  // also when PrepareFile fails.
  TemporaryFile temporary;
  const char* play = nullptr;
  if (uint16_t st = PrepareFile(path, &temporary, &play)) return st;
  // Enumeration wants a device context, but the callback does not play records into it, so a bare
  // memory context will do.
  HDC dc = CreateCompatibleDC(HDC());
  HMETAFILE mf = dc ? GetMetaFile(play) : HMETAFILE();
  if (dc && mf) {
    // A placeable header has set mode and extent directly, and the scale must follow before the
    // first record is mapped.
    UpdateMetaScale();
    EnumMetaFile(dc, mf, METAENUMFUNC, nullptr);
    DeleteMetaFile(mf);
  } else {
    ErrorBox(IDS_CAP_IMPORT, IDS_WINDOWS_RESOURCE_ERROR, nullptr, kLocFileResources, MB_OK | MB_ICONEXCLAMATION);
  }
  if (dc) DeleteDC(dc);
  return 0;
}

uint16_t ImportPicture(HGLOBAL picture) {
  // A block smaller than the structure is refused before its fields are read.
  const bool whole = GlobalSize(picture) >= sizeof(METAFILEPICT);
  auto* pict = whole ? static_cast<METAFILEPICT*>(GlobalLock(picture)) : nullptr;
  HDC dc = pict ? CreateCompatibleDC(HDC()) : HDC();
  if (!pict || !dc) {
    ErrorBox(IDS_CAP_IMPORT, IDS_WINDOWS_RESOURCE_ERROR, nullptr, kLocPictureResources, MB_OK | MB_ICONEXCLAMATION);
    if (pict) GlobalUnlock(picture);
    return 1;
  }
  // The picture's extent is in hundredths of a millimetre.
  constexpr int64_t kInch = int64_t(kUnitsPerInch);
  // An extent of 5080 is two inches. Its sign is dropped, as some mapping modes use negative
  // extents.
  const int32_t w = std::abs(int32_t(int64_t(pict->xExt) * kInch / 2540));
  const int32_t h = std::abs(int32_t(int64_t(pict->yExt) * kInch / 2540));
  g.width = Coord(std::min(w, 32767));
  g.height = Coord(std::min(h, 32767));
  ApplySizeRule();
  g.mapMode = int16_t(pict->mm);
  // Stands in as the window extent until the metafile sets one of its own.
  g.windowExt[0] = int16_t(pict->xExt);
  g.windowExt[1] = int16_t(pict->yExt);
  g.origin = CentreInView(CurrentViewSlot, g.width, g.height);
  UpdateMetaScale();
  // The picture's metafile stays the clipboard's.
  EnumMetaFile(dc, pict->hMF, METAENUMFUNC, nullptr);
  GlobalUnlock(picture);
  DeleteDC(dc);
  return 0;
}

}  // namespace

uint16_t ImportMetafile(HGLOBAL picture, const char* path) {
  // Must come before the reset, which overwrites the current attributes.
  SaveDrawingState();
  ResetImportState();
  uint16_t status = picture ? ImportPicture(picture) : ImportFile(path);
  // A pattern that never reached its end leaves its object unfinished; it
  // is closed here so the atom buffer is free again.
  if (OpenImportObject.buffer) EndImportObject();
  // Left standing, the flags would merge objects made after the import.
  ImportMergeFlag = ImportBeginPending = ImportNewContour = 0;
  g.table.clear();
  // Clearing alone would keep the table's memory until the next import.
  g.table.shrink_to_fit();
  RestoreDrawingState();
  return status;
}

// Returns 1 in every case, so the enumeration runs to its end; an import that has to stop sets
// g.stop and lets the remaining records pass.
int METAENUMFUNC(HDC, HANDLETABLE*, METARECORD* record, int objects, void*) {
  if (g.first) {
    g.first = false;
    try {
      // Negative counts are taken as zero, and the extra entry means the table is not empty even
      // then.
      g.table.assign(size_t(objects < 0 ? 0 : objects) + 1, ObjectEntry{});
    } catch (const std::bad_alloc&) {
      ErrorBox(IDS_CAP_IMPORT, IDS_OUT_OF_MEMORY, nullptr, kLocObjectTable, MB_OK | MB_ICONEXCLAMATION);
      g.stop = true;
    }
  }
  if (g.stop || !record) return 1;
  const auto* bytes = reinterpret_cast<const uint8_t*>(record);
  const uint32_t size = Le32(bytes);
  // The size is in words and includes three for itself and the function number. Without this test
  // a smaller one would wrap round in the subtraction below; a size of 5 leaves 2 parameter words.
  if (size < 3) return 1;
  const uint16_t fn = Le16(bytes + 4);
  const Params q{bytes + 6, size_t(size) - 3};
  const uint16_t status = Convert(fn, q);
  // Values with the high bit set are the failures that end the import; smaller ones affect their
  // own record alone.
  if (status >= 0x8000) g.stop = true;
  return 1;
}

// Checks the 18-byte header for consistency without playing anything. A file that cannot be opened
// or is too short counts as invalid.
uint16_t IsValidMetafileHeader(const char* path) {
  OpenedFile f(path, OF_READ | OF_SHARE_DENY_NONE);
  uint8_t h[kMetaHeaderBytes];
  if (!f.Ok() || _lread(f.h, h, kMetaHeaderBytes) != kMetaHeaderBytes) return 0;
  const uint16_t type = Le16(h), headerSize = Le16(h + 2), version = Le16(h + 4);
  const uint32_t fileSize = Le32(h + 6), largest = Le32(h + 12);
  const uint16_t objects = Le16(h + 10);
  if (type != 1 && type != 2) return 0;
  if ((version >> 8) == 3 && headerSize != 9) return 0;
  // File, header and largest record sizes are all counted in words, so they can be compared
  // directly.
  if (fileSize < headerSize) return 0;
  if (objects < 1 || objects > 32767) return 0;
  if (fileSize < largest) return 0;
  return 1;
}

// Copies from the current position of both files, which is how the caller leaves out the placeable
// header.
uint16_t CopyFileData(HFILE destination, HFILE source) {
  uint8_t piece[kCopyPiece];
  while (true) {
    const UINT got = _lread(source, piece, kCopyPiece);
    if (got == 0 || got == UINT(HFILE_ERROR)) return 0;
    const UINT put = _lwrite(destination, piece, got);
    if (put == UINT(HFILE_ERROR)) return FS_WRITE_ERROR;
    // Fewer bytes written than asked for, without an error, means that the disk is full.
    if (put != got) return FS_DISK_FULL;
  }
}

// Gives the upper left corner of a box centred in the view, or on the page when the view is not in
// use. Around a centre of (1000, 800), a box of 400 by 200 starts at (800, 900), as y grows
// upward.
CoordPoint CentreInView(int16_t view, Coord width, Coord height) {
  int32_t cx, cy;
  if (IsViewSlotIndex(view) && ViewSlots[view].inUse) {
    const WordRect& r = ViewSlots[view].drawing;
    short corner[2];
    DeviceToPagePoint(view, r.left, r.top, corner);
    cx = corner[0] + DeviceToPageLength(view, short((r.right - r.left) / 2));
    // Device y grows downward and page y upward, so half the height is subtracted here while half
    // the width is added above.
    cy = corner[1] - DeviceToPageLength(view, short((r.bottom - r.top) / 2));
  } else {
    const PrintSettings& page = CurrentPrintSettings;
    cx = page.pageWidth / 2 - kPageBias;
    cy = page.pageHeight / 2 - kPageBias;
  }
  return CoordPoint{ToCoord(cx - width / 2), ToCoord(cy + height / 2)};
}
