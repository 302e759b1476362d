/*
 * Exports the drawing through a CGI library and a driver DLL, to a file or, when no output name is
 * given, from the clipboard copy to a memory block. CgiExport opens driver, status dialog, library
 * and device in that order, and the destructors of its local objects undo them in reverse on each
 * way out. The lists are walked first to gather colours, fonts, group boxes and an object count,
 * then once more for each picture to write the elements. That order is needed because elements
 * name colours and fonts by index, and the tables go out ahead of them. ExportRun carries the
 * state shared by both passes, including the rule of the layer being walked and a failure flag
 * that stays set.
 */
#include "exchange/cgiexport.h"

#include <algorithm>
#include <array>
#include <map>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "base/coord.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/status.h"
#include "exchange/cgilibrary.h"
#include "exchange/filterimport.h"
#include "exchange/filterstatus.h"
#include "exchange/res/statustexts.h"
#include "base/globalblock.h"
#include "effects/pixelview.h"
#include "model/atomedit.h"
#include "model/bitmaps.h"
#include "model/atoms.h"
#include "model/drawfile.h"
#include "model/linestyle.h"
#include "model/liststore.h"
#include "model/select.h"
#include "text/catalog.h"

using cgi::CgiColor;
using cgi::IntCell;
using cgi::IntPoint;
using cgi::VdcCell;
using cgi::VdcPoint;

namespace {

// Location numbers for the store's error report: 8601 when the first atom could not be fetched,
// 8602 for a later one.
constexpr int kFirstAtomLocation = 8601;
constexpr int kNextAtomLocation = 8602;
constexpr const char* kGroupFilters[] = {"MOJY2.3", "MOJY3.3"};
constexpr const char kDefaultDescription[] = "SWISS:Swiss721 Roman";
constexpr const char* kHelvNames[] = {"Swiss:Helv", "Swiss:Helv Bold", "Swiss:Helv Oblique",
                                      "Swiss:Helv Bold Oblique"};
constexpr int kDescriptionChars = 63;
constexpr double kCharHeightScale = 0.625;
// Angles are stored in tenths of a degree, so 900 becomes about 1.5708 radians.
constexpr double kRadiansPerTenth = 0.1 * 0.01745329252;
// Turning rounded coordinates back upright leaves small differences in height, so characters of an
// angled line may differ by up to this much and still share a baseline.
constexpr int16_t kAngledBaselineSlack = 8;
constexpr uint16_t kCarriageReturn = 13;
const ExportRgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kGrey{128, 128, 128};

// ---- Colours -------------------------------------------------------------------------------

ExportRgb RgbAt(const uint16_t* atom, int byteOffset) {
  // The offset counts bytes, not words, and the lowest byte comes first. RgbOfDisplayForm depends
  // on this order to find each component.
  const uint32_t form = uint32_t(AtomByte(atom, byteOffset)) | uint32_t(AtomByte(atom, byteOffset + 1)) << 8 |
                        uint32_t(AtomByte(atom, byteOffset + 2)) << 16 | uint32_t(AtomByte(atom, byteOffset + 3)) << 24;
  return RgbOfDisplayForm(form);
}

// The fill kinds whose own atom holds the display colour. Blended and textured fills keep theirs
// in the atoms that follow, which StartColourAtom finds.
bool PlainKind(uint8_t kind) { return kind == FK_COLOR || kind == FK_NAMED_259 || kind == FK_NAMED_258; }

// ---- The colour reference bitmap ---------------------------------------------------------------

// A subpath's bitmap flagged as colour reference lends its colours to the
// objects after it: their plain line and fill colours are the picture's
// colour at the centre of their box, where that centre lies on it.
using Sampled = std::optional<ExportRgb>;

// The picture's colour at the centre of a box of four words (xmin, xmax,
// ymin, ymax) at boxWord; none when no reference is locked or the centre
// lies off the picture.
Sampled ReferenceColourAt(const uint16_t* atom, int boxWord) {
  if (!ReferenceBitmapFlag) return std::nullopt;
  // The sums are made in int, so two coordinates near the 16-bit limit do not overflow before the
  // halving.
  const int cx = (AtomShort(atom, boxWord) + AtomShort(atom, boxWord + 1)) / 2;
  const int cy = (AtomShort(atom, boxWord + 2) + AtomShort(atom, boxWord + 3)) / 2;
  const int32_t c = GetBitmapColorAt(short(cx), short(cy));
  if (c < 0) return std::nullopt;
  // Red is in the lowest byte: 0x0000FF gives red 255 with green and blue 0.
  return ExportRgb{uint8_t(c & 0xFF), uint8_t(c >> 8 & 0xFF), uint8_t(c >> 16 & 0xFF)};
}

// Releases the reference at the end of a walk, however the walk ends.
struct ReferenceRelease {
  ReferenceRelease() = default;
  // Copying is barred because the destructor of a copy would unlock the reference while the walk
  // still uses it.
  ReferenceRelease(const ReferenceRelease&) = delete;
  ReferenceRelease& operator=(const ReferenceRelease&) = delete;
  ~ReferenceRelease() { UnlockReferenceBitmap(); }
};

// A subpath's bitmap atom, when it has one.
const uint16_t* BitmapAtomOf(const uint16_t* sub) {
  for (const uint16_t* a : ChildAtoms(sub, kSubpathHeaderWords))
    if (AtomTypeByte(a) == AT_BITMAP && AtomLength(a) >= kBitmapWords) return a;
  return nullptr;
}

// The start colour of a blended or textured fill: the colour atom after
// its parameter atom, when there is one.
const uint16_t* StartColourAtom(const uint16_t* fill, const uint16_t* end) {
  // Calling this again on the atom it returned gives the second colour of a blend. A zero length
  // is refused because the step would land on the same atom again, and the distance to end is
  // tested before the candidate's header is read.
  const uint16_t* start = fill + AtomLength(fill);
  if (AtomLength(fill) == 0 || end - start < kSolidFillWords) return nullptr;
  if (AtomTypeByte(start) != AT_FILL || AtomLength(start) < kSolidFillWords) return nullptr;
  return start;
}
// ---- The export's state ----------------------------------------------------------------------

struct LayerRule {
  // The defaults write everything in its own colours. They hold until the walk meets a layer head,
  // and also when a layer's descriptor cannot be read.
  bool written = true;
  bool layerColour = false;
  ExportRgb colour{};
};

// The state of one export, handed to nearly every function here. The library handle and instance
// are copies for calling; BoundLibrary and OpenInstance do the releasing.
struct ExportRun {
  CgiLibrary lib;
  HGLOBAL h{};
  // An entry's position is the index the elements use. Entries are added but not removed or moved,
  // so an index stays good for the whole export; entry 0 is white and serves as the background.
  ExportColorTable colors;
  // One entry for each id, weight and style met. The font index sent with text is the position
  // here plus one, in step with the list WriteFontList sends.
  std::vector<ExportFont> fonts;
  bool memoryOutput = false;
  int16_t selectedOnly = 0;
  int16_t group = 0;  // a group picture's group id, 0 for all
  LayerRule layer;
  // The table index of the last solid fill, used again for a fill that yields no colour of its
  // own. It starts at 0, which is white.
  int16_t previousFill = 0;
  // Both count every atom the walk delivers, layer heads included, so that they measure the same
  // thing.
  int32_t objectCount = 0, objectTotal = 0;
  int16_t lastPercent = 0;
  bool failed = false;
  bool stop = false;
  HWND dialog{};
  cgi::CgiStatusProc status = nullptr;
  // The box (xmin, ymax, xmax, ymin) of every group the export writes.
  std::map<int16_t, std::array<int16_t, 4>> groupBoxes;
};

// Hidden layers are left out unless the print setting admits them. The current layer keeps its
// objects' own colours even when it is marked to be drawn in the layer colour.
LayerRule LayerRuleOf(int16_t list) {
  ListDescriptor d{};
  ListRequest lr{};
  lr.list = list;
  lr.descriptor = &d;
  LayerRule rule;
  if (ListMgr(LM_GET_DESCRIPTOR, &lr) != LS_OK) return rule;
  rule.written = !(d.hidden && !CurrentPrintSettings.hiddenLayers);
  rule.layerColour = list != ListCurrentLayer && d.drawInLayerColour;
  rule.colour = RgbOfDisplayForm(d.layerColour);
  return rule;
}

ExportRgb Ruled(const ExportRun& run, const ExportRgb& own) { return run.layer.layerColour ? run.layer.colour : own; }

// The walk of the lists an export writes: the layers, or the clipboard copy.
template <typename Visit>
uint16_t WalkObjects(const ExportRun& run, Visit visit) {
  // Calls visit with each atom, layer heads as well as objects, which is how visitors learn that a
  // new layer begins. A visitor that returns false ends the walk with 0, as if the end had been
  // reached. An error of the store is shown to the user here and returned.
  StoreCursor cursor;
  ListRequest& lr = cursor.rq;
  lr.firstList = run.memoryOutput ? int16_t(LIST_CLIPBOARD) : int16_t(LIST_FIRST_LAYER);
  lr.lastList = run.memoryOutput ? int16_t(LIST_CLIPBOARD) : int16_t(LIST_LAST_LAYER);
  lr.filter = LF_SKIP_HIDDEN;
  int location = kFirstAtomLocation;
  uint16_t st = ListMgr(LM_FIRST, &lr);
  for (; st == LS_OK; st = ListMgr(ListNext, &lr)) {
    location = kNextAtomLocation;
    if (!visit(lr.atom)) return 0;
  }
  if (!IsStatusError(st)) return 0;
  ReportFileStatus(IDS_TITLE_EXPORT, nullptr, location, MB_ICONEXCLAMATION, st);
  return st;
}

// Relies on run.layer being the rule of the last head met, so it is meaningful only inside a walk
// that keeps that rule current. During the pre-pass the group is still 0 and does not restrict
// anything.
bool Chosen(const ExportRun& run, const uint16_t* object) {
  if (!run.layer.written) return false;
  if (run.group && AtomShort(object, kInstGroupId) != run.group) return false;
  return !run.selectedOnly || (AtomFlagByte(object) & AF_SELECTED);
}

// ---- The pre-pass ----------------------------------------------------------------------------

void CollectFillColours(ExportRun& run, const uint16_t* fill, const uint16_t* end, const Sampled& sampled) {
  // Enters the colours that WriteFillAttributes and WriteTextColour will look up. A colour first
  // added during the write walk would get an index beyond the table already sent, so a new fill
  // kind there needs its counterpart here. Only FK_GRADIENT uses a second colour; the other
  // blended and textured kinds are written in their start colour.
  const uint8_t kind = AtomFlagByte(fill);
  if (kind == FK_PATTERN) {
    AddColorToTable(Ruled(run, kGrey), &run.colors);
  } else if (PlainKind(kind) && AtomLength(fill) >= kSolidFillWords) {
    AddColorToTable(Ruled(run, RgbAt(fill, kColorDisplayByte)), &run.colors);
    if (sampled) AddColorToTable(Ruled(run, *sampled), &run.colors);
  } else if (kind == FK_GRADIENT || kind == FK_RADIAL || kind == FK_TEXTURE) {
    if (const uint16_t* start = StartColourAtom(fill, end)) {
      AddColorToTable(Ruled(run, RgbAt(start, kColorDisplayByte)), &run.colors);
      if (kind == FK_GRADIENT)
        if (const uint16_t* second = StartColourAtom(start, end))
          AddColorToTable(Ruled(run, RgbAt(second, kColorDisplayByte)), &run.colors);
    }
  }
}

// Id, weight and style must all agree, the id being two words with the low one first. Both passes
// use this test, so a run finds the entry it created.
bool SameFont(const ExportFont& f, const uint16_t* run) {
  return f.id == (uint32_t(AtomWord(run, kRunFontId)) | uint32_t(AtomWord(run, kRunFontId + 1)) << 16) &&
         f.weight == AtomWord(run, kRunWeight) && f.style == AtomWord(run, kRunStyle);
}

void CollectObject(ExportRun& run, const uint16_t* object) {
  const uint8_t type = AtomTypeByte(object);
  if (type == AT_INST) {
    for (const uint16_t* sub : ChildAtoms(object, kInstHeaderWords)) {
      if (AtomTypeByte(sub) != AT_SUBPATH || AtomLength(sub) < kSubpathHeaderWords) continue;
      const uint16_t* end = sub + AtomLength(sub);
      // Sampled before this subpath's own bitmap can be locked below, so a reference does not
      // colour the subpath that carries it. WriteSubpath keeps the same order.
      const Sampled sampled = ReferenceColourAt(sub, kSubpathBox);
      const uint16_t* line = FindLineStyleAtom(sub, end);
      if (line && AtomLength(line) >= kLineStyleWords && AtomFlagByte(line) != FK_NONE) {
        AddColorToTable(Ruled(run, RgbAt(line, kLineColorDisplayByte)), &run.colors);
        if (sampled) AddColorToTable(Ruled(run, *sampled), &run.colors);
      }
      if (const uint16_t* fill = FindFillAtom(sub, end)) CollectFillColours(run, fill, end, sampled);
      // The table holds both the objects' own colours and those a reference
      // gives them: the write walk locks a reference only in an object it
      // writes, so an object may keep its own colour there.
      if (AtomWord(sub, kSubpathFlags) & SF_COLOR_REFERENCE)
        if (const uint16_t* bitmap = BitmapAtomOf(sub)) LockReferenceBitmap(bitmap);
    }
  } else if (type == AT_INSTTEXT) {
    for (const uint16_t* line : ChildAtoms(object, kInstHeaderWords)) {
      if (AtomTypeByte(line) != AT_TEXT_LINE || AtomLength(line) < kTextLineHeaderWords) continue;
      const uint16_t* end = line + AtomLength(line);
      const Sampled sampled = ReferenceColourAt(line, kLineBox);
      for (const uint16_t* a : ChildAtoms(line, kTextLineHeaderWords)) {
        if (AtomTypeByte(a) == AT_FILL) CollectFillColours(run, a, end, sampled);
        if (AtomTypeByte(a) != AT_TEXT_RUN || AtomLength(a) < kTextRunWords) continue;
        // The first run with a given font fixes its place, and with it the index that WriteTextRun
        // sends.
        if (std::any_of(run.fonts.begin(), run.fonts.end(), [&](const ExportFont& f) { return SameFont(f, a); }))
          continue;
        run.fonts.push_back({uint32_t(AtomWord(a, kRunFontId)) | uint32_t(AtomWord(a, kRunFontId + 1)) << 16,
                             AtomWord(a, kRunWeight), AtomWord(a, kRunStyle), kDefaultDescription});
      }
    }
  }
}

// Widens the group's box by the object's parts (stored as xmin, xmax,
// ymin, ymax at the word given).
void AddGroupBox(ExportRun& run, const uint16_t* object) {
  const int16_t group = AtomShort(object, kInstGroupId);
  // Smaller ids mean the object belongs to no group, so it adds no box and is not part of any
  // group picture.
  if (group < kFirstGroupId) return;
  auto [it, fresh] = run.groupBoxes.try_emplace(group, std::array<int16_t, 4>{});
  std::array<int16_t, 4>& b = it->second;
  // A new box starts inside out, so the first part replaces all four sides. A group none of whose
  // parts has a box stays inside out, and WritePictures then passes over it.
  if (fresh) b = {kSelectionLimit, int16_t(-kSelectionLimit), int16_t(-kSelectionLimit), kSelectionLimit};
  for (const uint16_t* part : ChildAtoms(object, kInstHeaderWords)) {
    const uint8_t type = AtomTypeByte(part);
    int at = type == AT_SUBPATH ? kSubpathBox : type == AT_TEXT_LINE ? kLineBox : -1;
    // Four words are read from the box position on, so the part must reach that far.
    if (at < 0 || AtomLength(part) < at + 4) continue;
    b[kSelXMin] = std::min(b[kSelXMin], AtomShort(part, at));
    b[kSelXMax] = std::max(b[kSelXMax], AtomShort(part, at + 1));
    b[kSelYMin] = std::min(b[kSelYMin], AtomShort(part, at + 2));
    b[kSelYMax] = std::max(b[kSelYMax], AtomShort(part, at + 3));
  }
}

void CollectExportColorsAndFonts(ExportRun& run) {
  // White has to be first, because WritePicture names index 0 as the background. Grey stands in
  // for pattern fills.
  for (const ExportRgb& c : {kWhite, kBlack, kGrey}) AddColorToTable(c, &run.colors);
  ReferenceRelease release;
  // Colours and fonts are taken from every object of a written layer, selected or not, while the
  // group boxes take only objects that pass Chosen.
  WalkObjects(run, [&](const uint16_t* atom) {
    ++run.objectTotal;
    if (AtomTypeByte(atom) == AT_HEAD) {
      // A reference bitmap lends its colours no further than the end of its layer. The write walk
      // unlocks at the same point, so both passes sample alike.
      UnlockReferenceBitmap();
      run.layer = LayerRuleOf(AtomShort(atom, 2));
    } else if (run.layer.written)
      CollectObject(run, atom);
    if ((AtomTypeByte(atom) == AT_INST || AtomTypeByte(atom) == AT_INSTTEXT) && Chosen(run, atom))
      AddGroupBox(run, atom);
    return true;
  });
  // The walk leaves the last layer's rule behind; it is cleared so that it cannot govern what
  // comes next.
  run.layer = LayerRule{};
}

// Each font's description from the catalogue entry of its face nearest in
// weight and style; other technologies keep the default.
void BuildFontSpecifications(ExportRun& run) {
  if (SettingsFontTable().empty()) return;
  for (ExportFont& f : run.fonts) {
    FontCatalogEntry face{}, nearest{};
    FindFontById(f.id, &face);
    // Bit 0 of the style is italic. The description then takes weight and style from the face that
    // was found, which can differ from what the text asked for.
    FindNearestFontStyle(&face, f.weight, (f.style & 1) != 0, &nearest);
    const char tech = nearest.technology;
    if (tech != kType1Letter && tech != kSpeedoLetter && tech != kTrueTypeLetter) continue;
    const char family = GetCatalogFontFamily(tech, &nearest);
    f.description = FontSpecification(nearest.faceName, nearest.weight, nearest.style, uint8_t(family));
  }
}

// ---- Elements --------------------------------------------------------------------------------

CgiColor IndexColour(int16_t index) { return CgiColor{{index, 0, 0}}; }

// Takes at most one error from the library for each call. Once failed is set, by this or by a
// bitmap failure or a cancel, it answers true without asking the library again.
bool ErrorPending(ExportRun& run) {
  if (run.failed) return true;
  if (PopOneCgiError(run.lib, run.h)) run.failed = true;
  return run.failed;
}

// The dash bytes are first turned into a command number, and several commands share a line type:
// 423, 424 and 425 all give 3. A pattern with no case of its own gives 2.
int16_t LineTypeOf(const uint16_t* line) {
  uint8_t dash[kDashPatternBytes];
  for (int i = 0; i < kDashPatternBytes; ++i) dash[i] = AtomByte(line, kLineDashByte + i);
  switch (DashPatternToCommand(dash)) {
    case 420: return 1;
    case 421: return -2;
    case 422: return 2;
    case 423: case 424: case 425: return 3;
    case 426: return 4;
  }
  return 2;
}

// The caller passes codes 1 to 9 only, so 2, 6, 8 and 9 are the ones that fall through to style 2.
int16_t EndStyleOf(uint8_t code) {
  switch (code) {
    case 1: return 1;
    case 3: return 11;
    case 4: case 5: return 9;
    case 7: return 5;
  }
  return 2;
}

// Type, colour, width and join are set twice, since open lines are drawn with the line attributes
// and the outline of a filled figure with the edge attributes. Without a usable line style only
// the edge is switched off and the rest stays as it was.
void WriteLineAttributes(ExportRun& run, const uint16_t* line, const Sampled& sampled) {
  CgiLibrary& L = run.lib;
  if (!line || AtomLength(line) < kLineStyleWords || AtomFlagByte(line) == FK_NONE) {
    L._CSETEDGEVIS(run.h, 0);
    return;
  }
  const int16_t type = LineTypeOf(line);
  L._CSETLINETYPE(run.h, type);
  L._CSETEDGETYPE(run.h, type);
  // The reference picture's colour replaces the object's own, and a layer colour replaces both.
  const ExportRgb own = Ruled(run, sampled.value_or(RgbAt(line, kLineColorDisplayByte)));
  const CgiColor colour = IndexColour(AddColorToTable(own, &run.colors));
  L._CSETLINECOLR(run.h, &colour);
  L._CSETEDGECOLR(run.h, &colour);
  const VdcCell width = IntCell(AtomWord(line, kLineWidth));
  L._CSETLINEWIDTH(run.h, &width);
  L._CSETEDGEWIDTH(run.h, &width);
  L._CSETEDGEVIS(run.h, 1);
  const uint8_t capJoin = AtomByte(line, kLineCapJoinByte);
  // The cap is in bits 0 and 1, the join in bits 2 and 3. A byte of 0x06 gives cap 2 and join 1.
  // The unused value 3 is sent as cap type 2 and as join type 0.
  const uint8_t cap = capJoin & 3, join = (capJoin >> 2) & 3;
  L._C_SETLINECAPTYPE(run.h, cap == 0 ? 0 : cap == 1 ? 1 : 2);
  const int16_t joinType = join == 1 ? 1 : join == 2 ? 2 : 0;
  L._C_SETLINEJOINTYPE(run.h, joinType);
  L._C_SETEDGEJOINTYPE(run.h, joinType);
  const uint8_t ends[2] = {AtomByte(line, kLineStartEndByte), AtomByte(line, kLineEndEndByte)};
  for (int16_t end = 1; end <= 2; ++end) {
    const uint8_t code = ends[end - 1];
    if (code >= 1 && code <= 9) L._C_SETLINEENDSTYLEATTR(run.h, end, EndStyleOf(code), 1, 0, 0, 0, 0, 0, 0, 0);
  }
}

// Turns p about the centre, from the x axis towards the y axis for a positive angle: (110, 100)
// about (100, 100) by a quarter turn gives (100, 110). The result is rounded to whole units, so
// turning back may miss the starting point slightly.
CoordPoint Rotated(CoordPoint p, double cx, double cy, double radians) {
  const double dx = p.x - cx, dy = p.y - cy;
  return CoordPoint{RoundToShort(cx + dx * std::cos(radians) - dy * std::sin(radians)),
                    RoundToShort(cy + dx * std::sin(radians) + dy * std::cos(radians))};
}

// False when the subpath is not filled.
bool WriteFillAttributes(ExportRun& run, const uint16_t* sub, const uint16_t* fill, const uint16_t* end,
                         const Sampled& sampled) {
  CgiLibrary& L = run.lib;
  if (!fill || AtomFlagByte(fill) == FK_NONE) {
    L._CSETFILLINTSTYLE(run.h, 4);
    return false;
  }
  const uint8_t kind = AtomFlagByte(fill);
  const uint16_t* start = StartColourAtom(fill, end);
  const uint16_t* second = start ? StartColourAtom(start, end) : nullptr;
  // A true blend needs both colours and the full parameter atom. In a layer drawn in its layer
  // colour, or with a colour missing, the fill drops to the solid case below.
  if (kind == FK_GRADIENT && start && second && !run.layer.layerColour && AtomLength(fill) >= kGradientWords) {
    L._CSETFILLINTSTYLE(run.h, 6);
    const Coord x0 = AtomShort(sub, kSubpathBox), x1 = AtomShort(sub, kSubpathBox + 1);
    const Coord y0 = AtomShort(sub, kSubpathBox + 2), y1 = AtomShort(sub, kSubpathBox + 3);
    const double cx = (double(x0) + x1) / 2, cy = (double(y0) + y1) / 2;
    const double radians = AtomShort(fill, kGradAngle) * kRadiansPerTenth;
    // The blend's axis is the horizontal line through the box's centre, from its left side to its
    // right, turned by the fill's angle. For a box 0 to 200 by 0 to 100 and an angle of 900, the
    // ends (0, 50) and (200, 50) become (100, -50) and (100, 150); the axis keeps its length and
    // may reach outside the box.
    const CoordPoint a = Rotated(CoordPoint{std::min(x0, x1), Coord(RoundToShort(cy))}, cx, cy, radians);
    const CoordPoint b = Rotated(CoordPoint{std::max(x0, x1), Coord(RoundToShort(cy))}, cx, cy, radians);
    const VdcPoint points[2] = {IntPoint(a.x, a.y), IntPoint(b.x, b.y)};
    const CgiColor colours[2] = {IndexColour(AddColorToTable(RgbAt(start, kColorDisplayByte), &run.colors)),
                                 IndexColour(AddColorToTable(RgbAt(second, kColorDisplayByte), &run.colors))};
    L._CSETINTERPINTDEF(run.h, points, colours, 1);
    return true;
  }
  L._CSETFILLINTSTYLE(run.h, 1);
  // Holds if none of the cases below finds a colour, for example a textured fill without a start
  // colour atom.
  int16_t index = run.previousFill;
  if (kind == FK_PATTERN)
    index = AddColorToTable(kGrey, &run.colors);
  else if (PlainKind(kind) && AtomLength(fill) >= kSolidFillWords)
    index = AddColorToTable(sampled.value_or(RgbAt(fill, kColorDisplayByte)), &run.colors);
  else if ((kind == FK_GRADIENT || kind == FK_RADIAL || kind == FK_TEXTURE) && start)
    index = AddColorToTable(RgbAt(start, kColorDisplayByte), &run.colors);
  // Comes last so that the layer colour wins over whatever the fill kind chose, and it is also
  // what the next colourless fill inherits.
  if (run.layer.layerColour) index = AddColorToTable(run.layer.colour, &run.colors);
  run.previousFill = index;
  const CgiColor colour = IndexColour(index);
  L._CSETFILLCOLR(run.h, &colour);
  return true;
}

void EmitBitmapObject(ExportRun& run, const uint16_t* atom);

// Sends the attributes first and then the geometry, because an attribute applies to the elements
// after it. A filled subpath is a single figure whose parts are regions, so that inner contours
// can cut holes; in an unfilled one each part begun by a move is a figure of its own.
void WriteSubpath(ExportRun& run, const uint16_t* sub) {
  CgiLibrary& L = run.lib;
  const uint16_t* end = sub + AtomLength(sub);
  const Sampled sampled = ReferenceColourAt(sub, kSubpathBox);
  WriteLineAttributes(run, FindLineStyleAtom(sub, end), sampled);
  const uint16_t* fill = FindFillAtom(sub, end);
  const uint16_t flags = AtomWord(sub, kSubpathFlags);
  const bool noFill = !WriteFillAttributes(run, sub, fill, end, sampled);
  const bool filled = !noFill && !(flags & SF_BITMAP);
  if (filled) L._CBEGINFIGURE(run.h);
  // Line and curve calls take complete point lists, so the end of the previous piece is kept in
  // last and sent again as the first point. Pieces that come before any start or move atom have no
  // such point and are skipped.
  bool partOpen = false, segmentOpen = false, havePoint = false;
  CoordPoint last{};
  // Ends what the latest start or move atom opened. In a filled subpath the outer figure must stay
  // open until after the loop, so a part ends with a new region there and not with the end of the
  // figure.
  auto closeParts = [&] {
    if (partOpen) filled ? L._CNEWREGION(run.h) : L._CENDFIGURE(run.h);
    if (segmentOpen) L._CENDSEG(run.h);
    partOpen = segmentOpen = false;
  };
  for (const uint16_t* a : ChildAtoms(sub, kSubpathHeaderWords)) {
    const uint8_t type = AtomTypeByte(a);
    const uint16_t length = AtomLength(a);
    if ((type == AT_START_POINT || type == AT_MOVE_TO) && length >= kPointWords) {
      closeParts();
      last = AtomPoint(a);
      havePoint = true;
      if (flags & SF_BITMAP) continue;
      if (type == AT_START_POINT) {
        // The stored box is xmin, xmax, ymin, ymax.
        const VdcPoint box[2] = {IntPoint(AtomShort(sub, kSubpathBox), AtomShort(sub, kSubpathBox + 2)),
                                 IntPoint(AtomShort(sub, kSubpathBox + 1), AtomShort(sub, kSubpathBox + 3))};
        L._CBEGINSEG(run.h, 0, box);
        segmentOpen = true;
      } else {
        if (!filled) L._CBEGINFIGURE(run.h);
        partOpen = true;
      }
    } else if (type == AT_LINE_TO && length >= kPointWords && havePoint) {
      const CoordPoint p = AtomPoint(a);
      const VdcPoint points[2] = {IntPoint(last.x, last.y), IntPoint(p.x, p.y)};
      L._CLINE(run.h, 2, points);
      last = p;
    } else if (type == AT_BITMAP && length >= kBitmapWords) {
      // A bitmap that lends its colours to the objects after it is not written.
      if (flags & SF_COLOR_REFERENCE)
        LockReferenceBitmap(a);
      else
        EmitBitmapObject(run, a);
    } else if (type == AT_CURVE_TO && length >= kCurveWords && havePoint) {
      const CoordPoint c1 = AtomPoint(a, kCurveC1X), c2 = AtomPoint(a, kCurveC2X), p = AtomPoint(a, kCurveEndX);
      const VdcPoint points[4] = {IntPoint(last.x, last.y), IntPoint(c1.x, c1.y), IntPoint(c2.x, c2.y),
                                  IntPoint(p.x, p.y)};
      L._C_POLYBEZIER(run.h, 4, points, 3);
      last = p;
    }
  }
  closeParts();
  if (filled) L._CENDFIGURE(run.h);
}

void WritePathObject(ExportRun& run, const uint16_t* object) {
  for (const uint16_t* sub : ChildAtoms(object, kInstHeaderWords))
    if (AtomTypeByte(sub) == AT_SUBPATH && AtomLength(sub) >= kSubpathHeaderWords) WriteSubpath(run, sub);
}

// Sends the whole table from index 0, so positions in the file match those AddColorToTable hands
// out. It runs at the start of each picture body and again after each bitmap, whose palette may
// have overwritten the entries.
void SendColourTable(ExportRun& run) {
  std::vector<CgiColor> colours;
  for (const ExportRgb& c : run.colors.colors) colours.push_back(CgiColor{{c.r, c.g, c.b}});
  run.lib._CSETCOLRTABLE(run.h, 0, int16_t(colours.size()), colours.data());
}

// ---- Bitmaps --------------------------------------------------------------------------------

constexpr uint32_t kStripBytes = 30720;
// 8602 is also kNextAtomLocation, so the number alone does not tell a missing bitmap from a failed
// walk.
constexpr int kBitmapMissingLocation = 8602, kHeaderLockLocation = 8603, kBitsLockLocation = 8604;
constexpr int kPaletteLocation = 8605, kStripLocation = 8606;

// Reads byte by byte, so p needs no alignment. The top byte is widened to unsigned before the
// shift, which would otherwise run into the sign bit.
uint32_t DwordAt(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16) | uint32_t(p[3]) << 24; }

// Setting failed does not interrupt the object being written; the write walk notices it at its
// next atom and stops there.
void BitmapFailure(ExportRun& run, UINT text, int location) {
  ErrorBox(IDS_TITLE_EXPORT, text, nullptr, location, MB_ICONEXCLAMATION);
  run.failed = true;
}

// The bitmap as cell arrays in strips from the top of the image down, with
// its whole palette as the colour table while it is written. The header
// and the rows are checked against their blocks before anything is read.
void EmitBitmapObject(ExportRun& run, const uint16_t* atom) {
  CgiLibrary& L = run.lib;
  const BitmapEntry* entry = GetBitmapEntry(AtomWord(atom, kBitmapRef));
  // A bitmap whose memory is absent or cannot be locked fails the export. One whose header or size
  // does not fit the checks further down is merely left out, without a message.
  if (!entry || !entry->header || !entry->bits) return BitmapFailure(run, IDS_WINDOWS_RESOURCE_ERROR, kBitmapMissingLocation);
  GlobalLockRef headerLock(entry->header);
  if (!headerLock.data) return BitmapFailure(run, IDS_WINDOWS_RESOURCE_ERROR, kHeaderLockLocation);
  GlobalLockRef bitsLock(entry->bits);
  if (!bitsLock.data) return BitmapFailure(run, IDS_WINDOWS_RESOURCE_ERROR, kBitsLockLocation);
  const auto* header = headerLock.As<const uint8_t>();
  const DWORD headerBytes = GlobalSize(entry->header);
  if (headerBytes < 40) return;
  const uint32_t size = DwordAt(header);
  const int32_t width = int32_t(DwordAt(header + 4));
  const int32_t height = std::abs(int32_t(DwordAt(header + 8)));
  const int bits = header[14] | header[15] << 8;
  if (size < 40 || size > headerBytes || width <= 0 || height <= 0 || width > 32767 || height > 32767 ||
      (bits != 1 && bits != 4 && bits != 8 && bits != 24))
    return;
  // Rows are padded to whole 32-bit units: 10 pixels of 24 bits are 240 bits, which take 8 units
  // or 32 bytes.
  const uint32_t rowBytes = (uint32_t(bits) * uint32_t(width) + 31) / 32 * 4;
  // Multiplied in 64 bits, since a wide and tall image could wrap a 32-bit product and slip past
  // the test.
  if (uint64_t(rowBytes) * uint64_t(height) > GlobalSize(entry->bits)) return;
  const auto* rows = bitsLock.As<const uint8_t>();

  const Coord x0 = AtomShort(atom, kBitmapPlacement), x1 = AtomShort(atom, kBitmapPlacement + 1);
  const Coord y0 = AtomShort(atom, kBitmapPlacement + 2), y1 = AtomShort(atom, kBitmapPlacement + 3);
  const VdcPoint clip[2] = {IntPoint(x0, y0), IntPoint(x1, y1)};
  // Only the placement box shows. The image itself may be larger and is positioned by the offsets
  // and size read below, so clipping is what crops it.
  L._CSETCLIPRECT(run.h, clip);
  if (bits < 24) {
    // Every entry of the palette (the used count, else 2^bits), as far as
    // the header block holds them.
    uint32_t used = DwordAt(header + 32);
    uint32_t count = used && used < (1u << bits) ? used : (1u << bits);
    // The size was checked against headerBytes above, so the subtraction cannot wrap. A 40-byte
    // header in a block of 104 bytes leaves room for 16 entries, even if the bit depth calls for
    // 256.
    count = std::min<uint32_t>(count, (headerBytes - size) / 4);
    std::vector<CgiColor> palette;
    palette.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* q = header + size + 4 * i;  // blue, green, red, 0
      palette.push_back(CgiColor{{q[2], q[1], q[0]}});
    }
    // The pixels are themselves indexes into this palette, so it has to take the place of the
    // drawing's colours from index 0 while the cells are written.
    L._CSETCOLRTABLE(run.h, 0, int16_t(palette.size()), palette.data());
  }
  // As many rows as fit in kStripBytes, but at least one, even if a single row is longer. With 640
  // bytes a row that is 48 rows, so an image 100 rows high goes out as 48, 48 and 4.
  const int32_t stripRows = int32_t(std::max<uint32_t>(1, std::min<uint32_t>(uint32_t(height), kStripBytes / rowBytes)));
  std::vector<uint8_t> strip;
  strip.reserve(size_t(stripRows) * rowBytes);
  const int32_t dx = AtomShort(atom, kBitmapPlacement + 4), dy = AtomShort(atom, kBitmapPlacement + 5);
  const int32_t w = AtomShort(atom, kBitmapPlacement + 6), h = AtomShort(atom, kBitmapPlacement + 7);
  const int32_t left = x0 + dx, top = y1 + dy;
  const bool bottomUp = int32_t(DwordAt(header + 8)) > 0;
  const int16_t mode = bits == 24 ? 1 : 0;  // direct colour, else indexed
  const VdcPoint image[3] = {IntPoint(left, top), IntPoint(left + w, top - h), IntPoint(left + w, top)};
  const int32_t dims[2] = {width, height};
  L._C_BEGINCELLARRAY(run.h, image, dims, bits, mode, 0, 0, 0);
  // The upper edge of the next strip. For an image height of 333 over 100 rows, two strips of 48
  // rows take 159 each after truncation, and the last takes the remaining 15, so the strips meet
  // the lower edge exactly.
  int32_t done = 0, topDone = top;
  while (done < height) {
    const int32_t n = std::min(stripRows, height - done);
    strip.clear();
    for (int32_t r = 0; r < n; ++r) {
      // A positive height in the header means the bottom row is stored first, so for 100 rows the
      // first one written is row 99.
      const int32_t row = bottomUp ? height - 1 - (done + r) : done + r;
      const uint8_t* from = rows + size_t(row) * rowBytes;
      strip.insert(strip.end(), from, from + rowBytes);
    }
    // Each strip covers its rows' share of the image height; the last the rest.
    const int32_t share = done + n == height ? topDone - (top - h) : int32_t(int64_t(n) * h / height);
    const VdcPoint pqr[3] = {IntPoint(left, topDone), IntPoint(left + w, topDone - share),
                             IntPoint(left + w, topDone)};
    const int32_t nxny[2] = {width, n};
    L._CCELLARRAY(run.h, pqr, nxny, bits, mode, strip.data());
    topDone -= share;
    done += n;
  }
  L._C_ENDCELLARRAY(run.h);
  // Puts back what the bitmap changed, the clipping to the whole page and the colour table, or the
  // objects after it would be cropped to its box and coloured from its palette.
  const VdcPoint page[2] = {IntPoint(kPageCorner, kPageCorner),
                            IntPoint(CurrentPrintSettings.pageWidth - kPageBias,
                                     CurrentPrintSettings.pageHeight - kPageBias)};
  L._CSETCLIPRECT(run.h, page);
  SendColourTable(run);
}

// ---- Text ------------------------------------------------------------------------------------

struct TextString {
  // Characters gathered for one text call. The position is that of the first character as stored,
  // while the baseline is measured with the line turned upright, so the two are not comparable on
  // an angled line.
  std::string text;
  CoordPoint at{};
  int16_t baseline = 0;
  bool open = false;
};

// Leaves the string empty and closed whether or not anything was sent, so the next character
// starts a new one at its own position.
void FlushString(ExportRun& run, TextString& s) {
  if (s.open && !s.text.empty()) {
    const VdcPoint at = IntPoint(s.at.x, s.at.y);
    run.lib._CTEXT(run.h, &at, 1, s.text.c_str());
  }
  s.text.clear();
  s.open = false;
}

// A fill of kind none, or a blended one without a start colour, leaves the text colour as it was.
// Text cannot carry a blend here, so the start colour stands for the whole.
void WriteTextColour(ExportRun& run, const uint16_t* fill, const uint16_t* end, const Sampled& sampled) {
  const uint8_t kind = AtomFlagByte(fill);
  if (kind == FK_NONE) return;
  ExportRgb colour = kGrey;
  if (PlainKind(kind) && AtomLength(fill) >= kSolidFillWords) {
    colour = sampled.value_or(RgbAt(fill, kColorDisplayByte));
  } else if (kind != FK_PATTERN) {
    const uint16_t* start = StartColourAtom(fill, end);
    if (!start) return;
    colour = RgbAt(start, kColorDisplayByte);
  }
  const CgiColor c = IndexColour(AddColorToTable(Ruled(run, colour), &run.colors));
  run.lib._CSETTEXTCOLR(run.h, &c);
}

void WriteTextRun(ExportRun& run, const uint16_t* a) {
  // Font indexes begin at 1, and the first font also serves a run whose font is not in the list.
  int16_t index = 1;
  for (size_t i = 0; i < run.fonts.size(); ++i)
    if (SameFont(run.fonts[i], a)) index = int16_t(i + 1);
  run.lib._CSETTEXTFONTIND(run.h, index);
  // The scaled height is cut to a whole number: a size of 240 gives 150, and 25 gives 15.
  run.lib._CSETCHARHT(run.h, IntCell(int32_t(AtomWord(a, kRunSize) * kCharHeightScale)));
  const int16_t hv[2] = {1, 4};
  const double continuous[2] = {0.0, 0.0};
  run.lib._CSETTEXTALIGN(run.h, hv, continuous);
}

void WriteTextLine(ExportRun& run, const uint16_t* line) {
  const int16_t angle = AtomShort(line, kLineSetting);
  const double radians = angle * kRadiansPerTenth;
  // The up vector comes first, then the base vector, each of length 100. At an angle of 900 they
  // become (-100, 0) and (0, 100). They are sent for level lines too, since otherwise the slant of
  // an earlier line would carry over.
  VdcCell vectors[4] = {IntCell(0), IntCell(100), IntCell(100), IntCell(0)};
  if (angle) {
    vectors[0] = IntCell(RoundToShort(-100 * std::sin(radians)));
    vectors[1] = IntCell(RoundToShort(100 * std::cos(radians)));
    vectors[2] = IntCell(RoundToShort(100 * std::cos(radians)));
    vectors[3] = IntCell(RoundToShort(100 * std::sin(radians)));
  }
  run.lib._CSETCHARORI(run.h, vectors);
  const double cx = (double(AtomShort(line, kLineBox)) + AtomShort(line, kLineBox + 1)) / 2;
  const double cy = (double(AtomShort(line, kLineBox + 2)) + AtomShort(line, kLineBox + 3)) / 2;
  const uint16_t* end = line + AtomLength(line);
  const Sampled sampled = ReferenceColourAt(line, kLineBox);
  TextString s;
  for (const uint16_t* a : ChildAtoms(line, kTextLineHeaderWords)) {
    const uint8_t type = AtomTypeByte(a);
    if (type == AT_FILL) {
      WriteTextColour(run, a, end, sampled);
    } else if (type == AT_TEXT_RUN && AtomLength(a) >= kTextRunWords) {
      WriteTextRun(run, a);
    } else if (type == AT_TEXT_CHAR && AtomLength(a) >= kTextCharWords) {
      const uint8_t code = uint8_t(AtomWord(a, kCharCode));
      const CoordPoint at = AtomPoint(a, kCharX);
      // Stored positions are already turned about the centre of the line's box. Turning them back
      // makes the height alone decide whether two characters stand on the same baseline.
      CoordPoint upright = angle ? Rotated(at, cx, cy, -radians) : at;
      // The character's own shift is taken out, so a raised character does not by itself break the
      // string: height 530 with shift 30 counts as 500, like its neighbours.
      const int16_t baseline = int16_t(upright.y - AtomShort(a, kCharShift));
      const bool moved = s.open && (angle ? std::abs(baseline - s.baseline) > kAngledBaselineSlack
                                          : baseline != s.baseline);
      if (moved || code == kCarriageReturn) FlushString(run, s);
      // A return has already ended the string above; a zero code is passed over and leaves the
      // string open.
      if (code == kCarriageReturn || code == 0) continue;
      if (!s.open) {
        s.open = true;
        s.at = at;
        s.baseline = baseline;
      }
      s.text += char(code);
    }
  }
  FlushString(run, s);
}

void WriteTextObject(ExportRun& run, const uint16_t* object) {
  for (const uint16_t* line : ChildAtoms(object, kInstHeaderWords))
    if (AtomTypeByte(line) == AT_TEXT_LINE && AtomLength(line) >= kTextLineHeaderWords) WriteTextLine(run, line);
}

// ---- Pictures --------------------------------------------------------------------------------

bool ReportProgress(ExportRun& run) {
  // Calls the status procedure only when the whole percentage has grown, which keeps it from being
  // called for each atom: of 400 atoms the fourth is the first to report, with 1. A nonzero answer
  // from the procedure fails the export and stops the walk.
  ++run.objectCount;
  if (run.objectTotal <= 0 || !run.status) return true;
  const int16_t percent = int16_t(int64_t(run.objectCount) * 100 / run.objectTotal);
  if (percent <= run.lastPercent) return true;
  run.lastPercent = percent;
  if (run.status(run.dialog.value, 0, 0, percent, 0, 0, nullptr) != 0) {
    run.failed = true;
    return false;
  }
  return true;
}


// The list's order defines the font indexes, so it must be that of run.fonts. The pointers refer
// to strings inside run.fonts, which must not change before the call returns. A drawing without
// text still gets a list, the four Helv names.
void WriteFontList(ExportRun& run) {
  std::vector<const char*> names;
  for (const ExportFont& f : run.fonts) names.push_back(f.description.c_str());
  if (names.empty()) names.assign(std::begin(kHelvNames), std::end(kHelvNames));
  run.lib._CSETFONTLIST(run.h, int16_t(names.size()), names.data());
}

// The picture of the box (xmin, ymax, xmax, ymin), of one group when group
// is not 0.
void WritePicture(ExportRun& run, int16_t group, const int16_t box[4]) {
  CgiLibrary& L = run.lib;
  const CgiColor minimum{{0, 0, 0}}, maximum{{255, 255, 255}};
  // The calls follow the structure of a metafile: colour range and font list come before the
  // picture begins, extent, viewport and background before its body, and the colour table and
  // elements inside the body.
  L._CSETCOLRVALUEEXTENT(run.h, &minimum, &maximum);
  WriteFontList(run);
  if (ErrorPending(run)) return;
  char name[32] = "PICTURE";
  // Numbered from the first group id, so that group is "Symbol 0".
  if (group) std::snprintf(name, sizeof name, "Symbol %d", group - kFirstGroupId);
  L._C_BEGINPIC(run.h, name);
  if (ErrorPending(run)) return;
  L._CSETDEVVPSPECMODE(run.h, 2, 1.0);
  const VdcPoint extent[2] = {IntPoint(box[kSelXMin], box[kSelYMin]), IntPoint(box[kSelXMax], box[kSelYMax])};
  L._CSETVDCEXTENT(run.h, extent);
  VdcCell surface[4] = {};
  int32_t size[2] = {};
  // The device's own surface is asked for and used whole as the viewport, so the extent set above
  // is mapped onto all of it.
  L._CINQDISPSURF(run.h, surface, size);
  L._CSETDEVICEVIEWPORT(run.h, surface);
  const CgiColor white = IndexColour(0);
  L._CSETBACKGCOLR(run.h, &white);
  L._C_BEGINPICBODY(run.h);
  if (ErrorPending(run)) return;
  SendColourTable(run);
  // Restricts Chosen to this group for the walk that follows. The layer rule is reset too, because
  // the previous picture's walk ended with the rule of its last layer.
  run.group = group;
  run.layer = LayerRule{};
  ReferenceRelease release;
  WalkObjects(run, [&](const uint16_t* atom) {
    // Checked before each atom, so an error left by one object stops the walk before the next is
    // written. The end of the picture is still sent afterwards.
    if (ErrorPending(run)) {
      MessageBoxById(IDS_TITLE_EXPORT, IDS_ERROR_CREATING_FILE, nullptr, MB_OK | MB_ICONHAND);
      return false;
    }
    if (!ReportProgress(run)) return false;
    const uint8_t type = AtomTypeByte(atom);
    if (type == AT_HEAD) {
      UnlockReferenceBitmap();
      run.layer = LayerRuleOf(AtomShort(atom, 2));
    } else if (type == AT_INST && Chosen(run, atom))
      WritePathObject(run, atom);
    else if (type == AT_INSTTEXT && Chosen(run, atom))
      WriteTextObject(run, atom);
    return true;
  });
  UnlockReferenceBitmap();
  L._C_ENDPIC(run.h);
}

// The comparison is exact, case included.
bool IsGroupFilter(const char* filter) {
  for (const char* name : kGroupFilters)
    if (std::strcmp(filter, name) == 0) return true;
  return false;
}

// The group filters write each group as a picture of its own box, in the
// order of the group ids, and leave the objects outside groups out. The
// boxes are those of the objects the export writes (the selection
// manager's group boxes cover only selected objects).
void WritePictures(ExportRun& run, const char* filter, const int16_t bounds[4]) {
  if (!IsGroupFilter(filter) || run.groupBoxes.empty()) {
    WritePicture(run, 0, bounds);
    return;
  }
  for (const auto& [group, b] : run.groupBoxes) {
    if (run.failed) break;
    // Boxes without width or height are skipped, as they would give the picture an empty extent.
    if (b[kSelXMax] > b[kSelXMin] && b[kSelYMin] < b[kSelYMax]) WritePicture(run, group, b.data());
  }
}

// The stored extent has a different order from the result: 10, 90, 20, 60 becomes xmin 10, ymax
// 60, xmax 90, ymin 20. Indexing by the kSel constants keeps the two apart.
void BoundsOf(const ExportRun& run, int16_t out[4]) {
  if (run.memoryOutput) {
    // DrawingExtent is xmin, xmax, ymin, ymax.
    out[kSelXMin] = DrawingExtent[0], out[kSelXMax] = DrawingExtent[1];
    out[kSelYMin] = DrawingExtent[2], out[kSelYMax] = DrawingExtent[3];
    return;
  }
  StrokedBounds(run.selectedOnly, out);
}

// ---- The driver and the library, released in the reverse order of their making --------------

struct DriverLibrary {
  HINSTANCE module{};
  using CreateSetupProc = HGLOBAL (*)(HINSTANCE, const char*, const char*, int16_t, int16_t);
  using DestroySetupProc = int16_t (*)(HGLOBAL);
  CreateSetupProc createSetup = nullptr;
  DestroySetupProc destroySetup = nullptr;
  HGLOBAL setup{};
  // The setup has to go first, since the procedure that destroys it lives in the module. Module
  // values below 32 are LoadLibrary's error codes and not handles, so they are not freed.
  ~DriverLibrary() {
    if (setup && destroySetup) destroySetup(setup);
    if (module.value >= 32) FreeLibrary(module);
  }
  bool Load(const char* path) {
    // Keeps Windows from showing its own box when the DLL is absent; the earlier mode is put back
    // at once.
    UINT oldMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    module = LoadLibrary(path);
    SetErrorMode(oldMode);
    if (module.value < 32) return false;
    createSetup = reinterpret_cast<decltype(createSetup)>(GetProcAddress(module, "CreateSetup"));
    destroySetup = reinterpret_cast<decltype(destroySetup)>(GetProcAddress(module, "DestroySetup"));
    // EditSetup is not called here, but a DLL without it is refused as not being a driver of the
    // expected kind.
    return createSetup && destroySetup && GetProcAddress(module, "EditSetup");
  }
};

struct BoundLibrary {
  // Made only after LoadCgiLibrary has succeeded, and before the OpenInstance, whose destructor
  // still calls into the library.
  CgiLibrary& lib;
  explicit BoundLibrary(CgiLibrary& l) : lib(l) {}
  ~BoundLibrary() { FreeCgiLibrary(&lib); }
};

struct ExportStatus {
  // Must outlive the open instance, because the driver holds the procedure instance as its status
  // callback and may report while it is being closed.
  HWND dialog{};
  FARPROC instance = nullptr;
  explicit ExportStatus(HWND owner) {
    char title[41], line[41];
    RegisterStatusTexts();
    LoadString(AppInstance, IDS_STATUS_TITLE, title, sizeof title);
    LoadString(AppInstance, IDS_STATUS_EXPORTING, line, sizeof line);
    dialog = CreateStatusDialog(owner, title, kStatusKindBothLines, line, "");
    instance = MakeProcInstance(KWZ_PROC(GETSET_DIALOGSTATUS), AppInstance);
  }
  ~ExportStatus() {
    if (instance) FreeProcInstance(instance);
    DestroyStatusDialog(dialog);
  }
};

// The instance through _C_OPENCGI to _C_CLOSECGI, closed as far as it was
// opened.
struct OpenInstance {
  // Each flag records a stage that still has to be undone: device, then initialisation, then the
  // instance itself. Code that closes a stage by hand must clear its flag, or the destructor
  // closes it a second time.
  CgiLibrary& lib;
  HGLOBAL h{};
  bool initialised = false, deviceOpen = false;
  explicit OpenInstance(CgiLibrary& l) : lib(l) { h = lib._C_OPENCGI(); }
  ~OpenInstance() {
    if (deviceOpen) lib._C_CLOSEDEVICE(h);
    if (initialised) lib._C_TERM(h);
    if (h) lib._C_CLOSECGI(h);
  }
};

// Handed to the driver by address at _C_INIT, and the place where the finished memory block is
// picked up. A single block is enough because CgiExport refuses to start while another filter run
// is busy.
cgi::CgiCallbackBlock g_exportCallback;

}  // namespace

// From the lowest byte up the form holds blue, black, red and green. Black is taken off each and
// the result stops at 0: 0x80FF2000 has black 32, red 255, green 128 and blue 0, and gives (223,
// 96, 0).
ExportRgb RgbOfDisplayForm(uint32_t form) {
  const int blue = int(form & 0xFF), black = int(form >> 8 & 0xFF), red = int(form >> 16 & 0xFF),
            green = int(form >> 24 & 0xFF);
  auto less = [black](int v) { return uint8_t(std::max(v - black, 0)); };
  return ExportRgb{less(red), less(green), less(blue)};
}

// Returns the index of an equal colour or appends a new one. When the table is full the request is
// answered with an existing index, so the caller always gets a usable one.
int16_t AddColorToTable(const ExportRgb& color, ExportColorTable* table) {
  std::vector<ExportRgb>& c = table->colors;
  for (size_t i = 0; i < c.size(); ++i)
    if (c[i] == color) return int16_t(i);
  if (c.size() < size_t(kExportColors)) {
    c.push_back(color);
    return int16_t(c.size() - 1);
  }
  // The nearest entry by squared distance, the earlier one on a tie. For (10, 10, 10), an entry
  // (12, 10, 10) at distance 4 beats black at 300. The -1 marks that nothing has been compared
  // yet.
  int16_t best = 0;
  long bestDistance = -1;
  for (size_t i = 0; i < c.size(); ++i) {
    const long dr = c[i].r - color.r, dg = c[i].g - color.g, db = c[i].b - color.b;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = int16_t(i);
    }
  }
  return best;
}

std::string FontSpecification(const char* faceName, uint16_t weight, uint16_t style, uint8_t familyByte) {
  // Weights go up to the next hundred, so 401 becomes 500 while 400 stays; 0 becomes 100, and
  // anything over 900 counts as 400.
  int rounded = weight > 900 ? 400 : std::max(100, (int(weight) + 99) / 100 * 100);
  char text[kDescriptionChars + 1];
  // Gives for example "F20:[Swiss] W700 Italic" for family byte 0x22, whose low half is dropped. A
  // long face name is cut at 63 characters, losing the end of the text first.
  std::snprintf(text, sizeof text, "F%02x:[%s] W%d%s", familyByte & 0xF0, faceName ? faceName : "", rounded,
                (style & 1) ? " Italic" : "");
  return text;
}

uint16_t CgiExport(const char* filter, const char* driverModule, const char* output, int16_t selectedOnly,
                   HGLOBAL* memory, HWND owner) {
  // Cleared before anything can fail, so the caller finds an empty handle after every result but
  // success.
  if (memory) *memory = HGLOBAL();
  if (FilterRunBusy()) return kExportBusy;
  if (!filter) filter = "";
  if (!driverModule) driverModule = "";
  if (!output) output = "";
  FilterRunScope running;
  g_exportCallback = cgi::CgiCallbackBlock{};
  ExportRun run;
  // An empty output name also switches the walk to the clipboard list and the bounds to the
  // drawing's stored extent.
  run.memoryOutput = !output[0];
  run.selectedOnly = selectedOnly;

  char directory[kFilterPathChars], fontPath[kFilterPathChars];
  GetFilterPaths(directory, fontPath);
  char profile[kFilterPathChars + 16];
  FilterFilePath(profile, sizeof profile, directory, (std::string(driverModule) + ".INI").c_str());
  int16_t bounds[4];
  BoundsOf(run, bounds);
  char mode[kFilterModeChars];
  ReadFilterDefaultMode(filter, profile, mode);

  DriverLibrary driver;
  char driverPath[kFilterPathChars + 16];
  std::snprintf(driverPath, sizeof driverPath, "%s%s.DLL", directory, driverModule);
  if (!driver.Load(driverPath)) return kExportFailed;
  driver.setup = driver.createSetup(driver.module, profile, mode, 0, 0);

  ExportStatus status(owner);
  run.dialog = status.dialog;
  run.status = reinterpret_cast<cgi::CgiStatusProc>(status.instance);
  g_exportCallback.hostWord = status.dialog.value;
  g_exportCallback.status = run.status;
  run.status(run.dialog.value, 0, -1, 0, 100, 0, nullptr);

  if (!LoadCgiLibrary(&run.lib)) return kExportFailed;
  BoundLibrary bound(run.lib);
  OpenInstance instance(run.lib);
  if (!instance.h) return kExportFailed;
  run.h = instance.h;
  char windows[kFilterPathChars] = "";
  GetWindowsDirectory(windows, sizeof windows);
  run.lib.__CSPATHS(run.h, directory, windows, fontPath);
  const std::string driverName = std::string(driverModule) + ".DLL";
  int16_t init = run.lib._C_INIT(run.h, output, driverName.c_str(), 0, uint16_t(driver.setup.value),
                                 &g_exportCallback);
  instance.initialised = init == cgi::CGI_OK;
  if (!instance.initialised || ErrorPending(run)) return kExportFailed;
  run.lib._C_OPENDEVICE(run.h, output);
  // Set before the error check, so that a device whose opening reported an error is closed as
  // well.
  instance.deviceOpen = true;
  if (ErrorPending(run)) return kExportFailed;

  // Has to precede the pictures: it fills the colour table, the fonts, the group boxes and the
  // total that progress is measured against.
  CollectExportColorsAndFonts(run);
  BuildExportFontTable();
  BuildFontSpecifications(run);
  WritePictures(run, filter, bounds);
  FreeExportFontTable();

  // The device finishes its output at close; its errors count too.
  run.lib._C_CLOSEDEVICE(run.h);
  // Cleared so that the destructor does not close the device again; initialised is cleared after
  // the termination for the same reason.
  instance.deviceOpen = false;
  ErrorPending(run);
  run.lib._C_TERM(run.h);
  instance.initialised = false;
  // A cancel or an error can be known to the status side without having reached run.failed, so all
  // three are asked. The memory block is handed over only when none of them objects.
  if (run.failed || StatusCancelled() || StatusReportedError()) return kExportFailed;
  if (run.memoryOutput && memory) *memory = HGLOBAL(g_exportCallback.memory);
  return kExportDone;
}

// Renders the clipboard copy, without regard to selection and with no owner window for the dialog.
// The handle returned is empty unless the export finished; status, when given, tells a busy filter
// from a failure.
HGLOBAL RenderInterchangeThroughDriver(const char* filter, const char* driverModule, uint16_t* status) {
  HGLOBAL block{};
  uint16_t result = CgiExport(filter, driverModule, "", 0, &block, HWND());
  if (status) *status = result;
  return result == kExportDone ? block : HGLOBAL();
}
