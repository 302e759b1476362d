// The quick-effect recipes: each builds its effect from the program's own
// operations on the current selection, as a user could with the tools and
// commands, inside the compound change the apply sequence opens. Three mark
// bits on the objects (0x02, 0x04, 0x40) remember what a recipe made; the
// recipe ends by grouping what carries a mark.
//
// Every operation that answers a status stops the recipe with it (a 1 from
// the editing engine is its end-of-walk success). Refusals show one message
// titled with the effect's name, set QuickEffectFailed and answer 0.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/busy.h"
#include "base/coord.h"
#include "base/atombuffer.h"
#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/readoutcalls.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/standins.h"
#include "base/toolevent.h"
#include "base/viewtable.h"
#include "effects/envelope.h"
#include "effects/extrudeengine.h"
#include "effects/extrudeorder.h"
#include "effects/pathcommands.h"
#include "effects/quickeffects.h"
#include "effects/texteffects.h"
#include "effects/upcalls.h"
#include "model/arrange.h"
#include "model/atoms.h"
#include "model/attributes.h"
#include "model/bounds.h"
#include "model/colormodel.h"
#include "model/combine.h"
#include "model/modify.h"
#include "model/select.h"
#include "model/shapebuild.h"

// Holds the colour as it was before the recolour, so a recipe can whiten an object and still use
// its old colour afterwards. With several containers the last one visited decides it.
ColorValue SavedFillColor{};

namespace {

// Limits a sum worked out in 32 bits to what a 16-bit coordinate can hold, so it cannot wrap round
// to the other side: 34456 becomes 32767.
Coord ClampCoord(int32_t v) { return Coord(std::clamp<int32_t>(v, -32767, 32767)); }

// The apply kind that takes the mask as given (color/attributeapply.h).
constexpr int16_t kApplyMask = 4;

// A failure of the recipes' own: an operation they rely on is missing.
constexpr uint16_t kRecipeServiceMissing = 0x8000;

// Until a real function is put in the table this one reports the gap and answers 0x8000. Passed
// lets that value through, so the recipe stops there.
uint16_t MissingApply(int16_t, const AttributeMask*) {
  ServiceNotInstalled("QuickRecipeServices");
  return kRecipeServiceMissing;
}
// Has no status to give back, so the calling recipe carries on after the report.
void MissingMatch() { ServiceNotInstalled("QuickRecipeServices"); }
uint16_t MissingTool(int16_t, int16_t, MouseEvent*) {
  ServiceNotInstalled("QuickRecipeServices");
  return kRecipeServiceMissing;
}
uint16_t MissingBitmapApply(uint16_t) {
  ServiceNotInstalled("QuickRecipeServices");
  return kRecipeServiceMissing;
}

}  // namespace

// Filled from the start, so a recipe can call through the table without testing for null. The
// entries go in by position: attributes, matching, tool events, bitmap attributes.
QuickRecipeServiceTable QuickRecipeServices{MissingApply, MissingMatch, MissingTool, MissingBitmapApply};

namespace {

// Mark values.
constexpr uint16_t kMarkCopy = 2, kMarkMade = 4, kMarkBoth = 6, kMarkSource = 64, kMarkSourceMade = 68,
                   kMarkAllAndSource = 70;
// All three mark bits together, the same number as kMarkAllAndSource. The difference lies in the
// query: SelectAnyMarked leaves out the exact option, so one of the bits is enough.
constexpr uint16_t kAnyMark = 0x46;

// The message texts of the refusals.
constexpr UINT kMsgOffPage = IDS_TOO_FAR_OFF_PAGE;  // 4041
constexpr UINT kMsgBitmaps = IDS_BITMAP_REFUSED;    // 4080
constexpr UINT kMsgOneText = IDS_SELECT_ONE_TEXT;   // 4050

// A status of the editing engine passed on: its 1 (a walk run to its end)
// is a success.
uint16_t Passed(uint16_t status) { return status == 1 ? 0 : status; }

// ---- Recolour parameters -------------------------------------------------------------

double RecolorTarget = 0;    // Q: 0 black, 1 white
// Both parameters travel in globals because the edit callback receives only the old version and
// the request. RecolorSelection sets the pair before each pass.
double RecolorFraction = 0;  // P: 0 unchanged, 1 fully the target

// ---- Selection -------------------------------------------------------------------------

struct SelectionBox {
  // Kept in 32 bits so that margins, sums and differences are worked out without wrapping; the
  // values are narrowed to Coord only when a request is filled.
  int32_t xmin, xmax, ymin, ymax;
};

// Line widths count, so it matters whether a recipe measures before or after RemoveLine. It
// describes the selection of the moment; measure again once the selection has changed.
SelectionBox BoxOfSelection() {
  SelectionBounds bounds{};
  bounds.options = BO_SELECTED | BO_LINE_WIDTHS;
  SelectionQuery q{};
  q.data = &bounds;
  SelectObjects(SK_BOUNDS, &q);
  return SelectionBox{bounds.selected[kSelXMin], bounds.selected[kSelXMax], bounds.selected[kSelYMin],
                      bounds.selected[kSelYMax]};
}

// Counts afresh at each call. A result taken before text was converted no longer describes the
// selection.
SelectionStats GetSelectionStats() {
  SelectionStats stats{};
  SelectionQuery q{};
  q.data = &stats;
  SelectObjects(SK_STATISTICS, &q);
  return stats;
}

// The recipes count on the value replacing the earlier marks. A duplicate of an object marked 4
// that is then marked 2 must end as 2, not 6, or the exact selections further on would miss it.
void MarkSelection(uint16_t marks) {
  SelectionQuery q{};
  q.marks = marks;
  q.options = SO_KEEP_SELECTION | SO_EXACT_MARKS;
  SelectObjects(SK_SET_MARKS, &q);
}

void SelectByMarks(uint16_t marks, bool add, uint8_t options) {
  SelectionQuery q{};
  q.marks = marks;
  q.extend = add ? 1 : 0;
  q.options = options;
  SelectObjects(SK_SELECT_BY_MARKS, &q);
}
// Exact matching keeps groups with shared bits apart. In RecipeReflection the template is marked 4
// and the pieces to keep 68; asking for 4 must find the template alone, because it is deleted
// next.
void SelectMarked(uint16_t marks) { SelectByMarks(marks, false, SO_KEEP_SELECTION | SO_EXACT_MARKS); }
void AddMarked(uint16_t marks) { SelectByMarks(marks, true, SO_KEEP_SELECTION | SO_EXACT_MARKS); }
// Leaves out SO_EXACT_MARKS, so 2, 4, 6, 64 and 68 all answer. The recipes call it last, to gather
// the pieces for the group.
void SelectAnyMarked() { SelectByMarks(kAnyMark, false, SO_KEEP_SELECTION); }

// ---- Editing operations ------------------------------------------------------------------

uint16_t ModifyKind(int16_t kind, ModifyRequest& request) { return Passed(Modify(kind, &request)); }

uint16_t Arrange(uint16_t subOperation) {
  ModifyRequest rq{};
  rq.subOperation = subOperation;
  return ModifyKind(MK_ARRANGE, rq);
}
uint16_t BringSelectionToFront() { return Arrange(AS_TO_FRONT); }

// Uses whatever DuplicateOffset holds at the time. The recipes rely on the new copies being the
// selection afterwards, since they recolour, move or mark them straight away.
uint16_t DuplicateWithOffset() {
  ModifyRequest rq{};
  return ModifyKind(MK_DUPLICATE, rq);
}

// The user's duplicate offset comes back when the duplicate is done.
uint16_t DuplicateSelection(Coord dx, Coord dy) {
  // Taken before the offset is overwritten. The status is returned only after the offset has been
  // put back, so a failed duplicate restores it too.
  const Coord saved[2] = {DuplicateOffset[0], DuplicateOffset[1]};
  SetDuplicateOffset(dx, dy);
  uint16_t status = DuplicateWithOffset();
  SetDuplicateOffset(saved[0], saved[1]);
  return status;
}

uint16_t DeleteSelection() {
  ModifyRequest rq{};
  return ModifyKind(MK_CUT, rq);
}

uint16_t ScaleSelection(Coord cx, Coord cy, double sx, double sy) {
  ModifyRequest rq{};
  rq.centreX = cx;
  rq.centreY = cy;
  rq.scaleX = sx;
  rq.scaleY = sy;
  return ModifyKind(MK_SCALE, rq);
}

// The box goes in as xmin, xmax, ymin, ymax. The amount is a signed distance in drawing units, not
// an angle; callers derive it from the height or width of a box.
uint16_t SkewSelection(const SelectionBox& box, uint16_t handle, int32_t amount) {
  ModifyRequest rq{};
  rq.skewBox[0] = Coord(box.xmin);
  rq.skewBox[1] = Coord(box.xmax);
  rq.skewBox[2] = Coord(box.ymin);
  rq.skewBox[3] = Coord(box.ymax);
  rq.skewMode = handle;
  rq.skewAmount = Coord(amount);
  return ModifyKind(MK_SKEW, rq);
}

uint16_t MirrorSelection(const SelectionBox& box, uint16_t mode) {
  ModifyRequest rq{};
  rq.mirrorBox[0] = Coord(box.xmin);
  rq.mirrorBox[1] = Coord(box.xmax);
  rq.mirrorBox[2] = Coord(box.ymin);
  rq.mirrorBox[3] = Coord(box.ymax);
  rq.mirrorHandle = mode;
  return ModifyKind(MK_MIRROR, rq);
}

uint16_t RotateSelection(Coord cx, Coord cy, double angle) {
  ModifyRequest rq{};
  rq.centreX = cx;
  rq.centreY = cy;
  rq.angle = angle;
  // The factor is pi/180, turning degrees into radians. The request carries the angle together
  // with its sine and cosine, so all three must come from the same value; 90 gives a sine of 1 and
  // a cosine of practically 0.
  rq.sine = std::sin(angle * 0.01745329252);
  rq.cosine = std::cos(angle * 0.01745329252);
  return ModifyKind(MK_ROTATE, rq);
}

// The callback is run by the editing engine and receives an old version of an object; it builds
// the edited one in AtomBuffer. Anything else it needs has to be in globals beforehand.
uint16_t EditSelection(EditCallback callback) {
  ModifyRequest rq{};
  rq.editCallback = callback;
  return ModifyKind(MK_EDIT, rq);
}

uint16_t Group() { return Passed(GroupSelection()); }

// ---- Attributes ---------------------------------------------------------------------------

// The current attributes as they were when it was made come back when it
// goes, so that the user's current attributes stay as they were.
class KeptAttributes {
 public:
  KeptAttributes() { SaveAttributes(&saved_); }
  ~KeptAttributes() { RestoreAttributes(&saved_); }
  // Not copyable, because a second holder would restore the same saved set once more, at a later
  // moment.
  KeptAttributes(const KeptAttributes&) = delete;
  KeptAttributes& operator=(const KeptAttributes&) = delete;

 private:
  AttributeSet saved_;
};

// Only the groups named get a 1 in the mask; the others stay 0. Callers write it as their return
// expression, so it runs before their KeptAttributes is destroyed and still sees the changed
// current attributes.
uint16_t ApplyGroups(std::initializer_list<int> groups) {
  AttributeMask mask{};
  for (int g : groups) mask.group[g] = 1;
  return Passed(QuickRecipeServices.applyAttributes(kApplyMask, &mask));
}

void SetColorAtom(uint16_t* atom, const ColorValue& value) {
  SetAtomColor(atom, kColorDisplayByte, kColorValueByte, value);
}

ColorValue White() { return MakeCmykColor(0, 0, 0, 0); }

// Only the line colour group is applied, which carries the line kind; width, cap and join are not
// in the mask.
uint16_t RemoveLine() {
  KeptAttributes kept;
  CurrentAttributes.lineKind = FK_NONE;
  return ApplyGroups({AG_LINE_COLOUR});
}

// Sends all four line groups, so the width, cap and join an object had before are replaced along
// with its colour.
uint16_t ApplyPlainLine(uint16_t width, const ColorValue& colour) {
  KeptAttributes kept;
  CurrentAttributes.lineKind = FK_COLOR;
  SetColorAtom(CurrentAttributes.lineColour, colour);
  CurrentAttributes.lineWidth = width;
  CurrentAttributes.cap = 1;
  CurrentAttributes.join = 1;
  return ApplyGroups({AG_LINE_COLOUR, AG_LINE_WIDTH, AG_CAP, AG_JOIN});
}

// The start colour is set to white together with the kind, so the group is not applied with the
// user's own current colour in it.
uint16_t RemoveFill() {
  KeptAttributes kept;
  CurrentAttributes.fillKind = FK_NONE;
  SetColorAtom(CurrentAttributes.startColour, White());
  return ApplyGroups({AG_FILL});
}

// Black runs from 0 to 200, so 0.5 gives 100, which is 50 percent. The clamp keeps a fraction
// outside 0 to 1 from wrapping in the byte; the other inks stay 0.
uint16_t ApplyGrayFill(double fraction) {
  KeptAttributes kept;
  CurrentAttributes.fillKind = FK_COLOR;
  ColorValue grey{};
  grey.black = uint8_t(std::clamp(int(200 * fraction), 0, 200));
  grey.tint = 200;
  SetColorAtom(CurrentAttributes.startColour, grey);
  return ApplyGroups({AG_FILL});
}

uint16_t ApplyGradientFill(const ColorValue& start, const ColorValue& end, double angle) {
  KeptAttributes kept;
  CurrentAttributes.fillKind = FK_GRADIENT;
  SetColorAtom(CurrentAttributes.startColour, start);
  SetColorAtom(CurrentAttributes.endColour, end);
  uint16_t* g = CurrentAttributes.gradient;
  SetAtomWord(g, kGradSteps, 16);
  SetAtomWord(g, kGradStartBlend, 1);
  SetAtomWord(g, kGradEndBlend, 16);
  // Stored in tenths of a degree, rounded by adding a half before the cut: 63.4 becomes 634 and
  // 270 becomes 2700. This rounding suits angles from 0 up, which is what the recipes pass.
  SetAtomWord(g, kGradAngle, uint16_t(int16_t(angle * 10 + 0.5)));
  SetAtomWord(g, kGradFlags, 0);
  return ApplyGroups({AG_FILL});
}

uint16_t ApplyGrayGradientFill(double angle) {
  return ApplyGradientFill(MakeCmykColor(0, 0, 0, 100), MakeCmykColor(0, 0, 0, 10), angle);
}

// Alignment words of a textured fill.
constexpr uint16_t kAlignPage = 2, kAlignPath = 0;

// The percentages must lie within 0 to 100, because each is scaled into a single byte when the
// fill is applied.
struct TextureRecipe {
  uint16_t style;
  uint16_t alignment;
  ColorValue start, end;
  double percent[4];
};

uint16_t ApplyTexturedFill(const TextureRecipe& t) {
  KeptAttributes kept;
  CurrentAttributes.fillKind = FK_TEXTURE;
  SetColorAtom(CurrentAttributes.startColour, t.start);
  SetColorAtom(CurrentAttributes.endColour, t.end);
  uint16_t* texture = CurrentAttributes.texture;
  SetAtomWord(texture, kTexStyle, t.style);
  SetAtomWord(texture, kTexColorCount, 2);
  SetAtomWord(texture, kTexFlags, t.alignment);
  // Scales a percentage to 0..255 and rounds it: 75 gives 191.75, stored as 191, and 100 gives
  // 255. Above 100 the byte would wrap.
  for (int i = 0; i < 4; ++i) SetAtomByte(texture, kTexParamsByte + i, uint8_t(int(2.55 * t.percent[i] + 0.5)));
  return ApplyGroups({AG_FILL});
}

// A rectangle with the current attributes and no corner rounding; bare: no
// line and no fill. It becomes the selection.
uint16_t AddRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool bare) {
  // The corner radius is a shared setting of the rectangle tool. It is zeroed for this one shape
  // and put back before the status is looked at, so a failure restores it too.
  const Coord radius = RectangleCornerRadius;
  SetRectangleCornerRadius(0);
  ShapeRequest rq{};
  rq.shapeKind = SK_RECTANGLE;
  // The corners may come in either order; MosaicCells passes the upper edge first.
  rq.x1 = Coord(std::min(x1, x2));
  rq.x2 = Coord(std::max(x1, x2));
  rq.y1 = Coord(std::min(y1, y2));
  rq.y2 = Coord(std::max(y1, y2));
  uint16_t status = Passed(ShapeBuild(kShapeBuildEvent, &rq));
  SetRectangleCornerRadius(radius);
  // The next two calls work on the selection, which is the new rectangle. After a failed build
  // they must not run, or they would strip whatever is selected instead.
  if (status || !bare) return status;
  if (uint16_t s = RemoveLine()) return s;
  return RemoveFill();
}

// ---- The recolour pass ------------------------------------------------------------------

void RecolorAtom(uint16_t* atom, int displayByte, int valueByte, const ColorValue& from) {
  // Goes from the inks through RGB to hue, saturation and lightness, changes the lightness alone
  // and converts back. Hue and saturation are passed on unchanged, so the result is a lighter or
  // darker tone of the same colour.
  int16_t r, g, b, h, s, l;
  CmykToRgb(from.cyan, from.magenta, from.yellow, from.black, from.tint, from.marker, &r, &g, &b);
  RgbToHsl(r, g, b, &h, &s, &l);
  const double P = RecolorFraction, Q = RecolorTarget;
  // Lightness runs from 0 to 200, hence the factor 0.005. With l = 100, target 1 and fraction 0.5
  // the sum is 0.25 + 0.5, giving 150; a fraction of 0 gives l back.
  const int16_t lightness = int16_t(200 * ((1 - P) * l * 0.005 + P * Q) + 0.5);
  HslToRgb(h, s, lightness, &r, &g, &b);
  int16_t c, m, y, k, tint, sixth;
  RgbToCmyk(r, g, b, 0.5, &c, &m, &y, &k, &tint, &sixth);
  // Both structures are filled by position. The display colour takes blue, 0, red, green and the
  // value takes magenta, cyan, black, yellow, tint and the sixth, so the order must be kept.
  const DisplayColor display{uint8_t(b), 0, uint8_t(r), uint8_t(g)};
  const ColorValue value{uint8_t(m), uint8_t(c), uint8_t(k), uint8_t(y), uint8_t(tint), uint8_t(sixth)};
  SetAtomDisplayColor(atom, displayByte, display);
  SetAtomColorValue(atom, valueByte, value);
}

// Starts each container from the same default, so a fill in one does not colour the lines of the
// next. When the container has no plain fill, the default is also what remains in SavedFillColor.
void RecolorContainer(uint16_t* container, int headerWords) {
  SavedFillColor = MakeCmykColor(28, 73, 46, 27);
  for (uint16_t* child : ChildAtoms(container, headerWords)) {
    // Gradients, textures and empty fills are passed over. The length test keeps a short atom from
    // being read past its end.
    if (AtomTypeByte(child) != AT_FILL || AtomFlagByte(child) != FK_COLOR || AtomLength(child) < kSolidFillWords)
      continue;
    // Must be read before RecolorAtom overwrites the same bytes; the lines below and the recipes
    // need the unchanged colour.
    SavedFillColor = AtomColorValue(child, kColorValueByte);
    RecolorAtom(child, kColorDisplayByte, kColorValueByte, SavedFillColor);
  }
  // A second pass, so the fills are finished first and a line takes the container's last plain
  // fill wherever it stands. The line's own colour is not used: a black line on a red fill comes
  // out as a tone of red.
  for (uint16_t* child : ChildAtoms(container, headerWords)) {
    if (AtomTypeByte(child) != AT_LINE_STYLE || AtomFlagByte(child) != FK_COLOR ||
        AtomLength(child) < kLineStyleWords)
      continue;
    RecolorAtom(child, kLineColorDisplayByte, kLineColorValueByte, SavedFillColor);
  }
}

// Works on a copy of the object placed in AtomBuffer and leaves the old version as it is. The
// block stays locked while the atoms are walked and is released when the lock goes out of scope.
// If the lock or the copy fails, nothing is edited.
uint16_t RecolorCallback(const uint16_t* oldVersion, ModifyRequest*) {
  CheckUserAbort();
  GlobalLockRef lock(AtomBuffer);
  auto* buffer = lock.As<uint16_t>();
  if (!buffer) return 0;
  uint16_t* object = CopyOldVersionForEdit(oldVersion, buffer);
  if (!object) return 0;
  // Colours sit inside the subpaths of a path and the lines of a text, which differ in header
  // length. The other children are left alone.
  for (uint16_t* atom : ChildAtoms(object, kInstHeaderWords)) {
    if (AtomTypeByte(atom) == AT_SUBPATH) RecolorContainer(atom, kSubpathHeaderWords);
    if (AtomTypeByte(atom) == AT_TEXT_LINE) RecolorContainer(atom, kTextLineHeaderWords);
  }
  // The first word of the buffer holds the length in words with itself counted, so an object of 40
  // words gives 41.
  SetAtomWord(buffer, 0, uint16_t(AtomLength(object) + 1));
  return 0;
}

// ---- Tools ---------------------------------------------------------------------------------

uint16_t ToolEvent(int16_t tool, int16_t kind, int16_t keys, int32_t x, int32_t y) {
  // Builds the event a mouse action in the current view would produce and hands it to the named
  // tool, so the tool draws as it would for a user. The point is narrowed to Coord, which is one
  // reason why recipes test the page range first.
  MouseEvent e{keys, Coord(x), Coord(y), CurrentViewSlot};
  return QuickRecipeServices.toolEvent(tool, kind, &e);
}

// A press and a release at the point.
uint16_t ToolClick(int16_t tool, int16_t keys, int32_t x, int32_t y) {
  // The left button bit is set for the press and absent from the release. If the press fails, no
  // release is sent.
  if (uint16_t s = ToolEvent(tool, TE_LEFT_DOWN, int16_t(keys | kKeyLeftBit), x, y)) return s;
  return ToolEvent(tool, TE_LEFT_UP, keys, x, y);
}

// The tool's pending path is ended and inserted.
uint16_t ToolFinish(int16_t tool) { return ToolEvent(tool, TE_FINISH, 0, 0, 0); }

struct Point32 {
  int32_t x, y;
};

// Clicks at the points, the last one twice, then the tool is finished.
uint16_t ClickPath(int16_t tool, std::initializer_list<Point32> points) {
  // Three points make four clicks and a finish. The first failing click ends the path at once,
  // without the finish.
  for (const Point32& p : points)
    if (uint16_t s = ToolClick(tool, 0, p.x, p.y)) return s;
  // The list must not be empty, as this reads its last element.
  const Point32 last = *(points.end() - 1);
  if (uint16_t s = ToolClick(tool, 0, last.x, last.y)) return s;
  return ToolFinish(tool);
}

// ---- Prologues ------------------------------------------------------------------------------

bool NothingSelected() { return ObjectsSelected == 0; }

// The texts are registered first so that the ids can be found. It answers 0 so a recipe can return
// it directly; the flag then tells the caller that a message has already been shown.
uint16_t Refuse(uint16_t name, UINT text, UINT icon = MB_OK) {
  RegisterQuickEffectStrings();
  MessageBoxById(name, text, nullptr, MB_OK | icon);
  QuickEffectFailed = 1;
  return 0;
}

// True when the recipe refused: a selected bitmap.
bool RefusedBitmaps(uint16_t name) {
  // One bitmap among many objects is enough to refuse the whole selection.
  if (GetSelectionStats().bitmapPaths <= 0) return false;
  Refuse(name, kMsgBitmaps);
  return true;
}

// An empty selection fails this test too and gets the message, so the recipes that call it need no
// NothingSelected test of their own.
bool RefusedNotOneText(uint16_t name, UINT icon) {
  SelectionStats stats = GetSelectionStats();
  if (stats.selected == 1 && stats.texts == 1) return false;
  Refuse(name, kMsgOneText, icon);
  return true;
}

// Skipped when no text is selected. Recipes call it before they mark or duplicate, so the marks
// land on the resulting paths and not on the text they replace.
void ConvertText() {
  if (GetSelectionStats().texts > 0) ApplyTextEffect(kTextToPaths, 0);
}

// The tool-input range: above the pasteboard's low edge and inside the
// page's far edge less the margin.
bool OnAxis(int32_t value, int32_t extent) {
  // Both ends are exclusive: a value equal to either limit counts as off the page.
  return value > kEditPasteboardLow && value < extent - kEditFarEdgeMargin;
}
bool XOnPage(int32_t x) { return OnAxis(x, CurrentPrintSettings.pageWidth); }
bool YOnPage(int32_t y) { return OnAxis(y, CurrentPrintSettings.pageHeight); }

// The caller works out the test for all the points it is going to click. It has to be called
// before the first change, because the recipe then returns 0 with the picture untouched.
bool RefusedOffPage(uint16_t name, bool onPage) {
  if (onPage) return false;
  Refuse(name, kMsgOffPage);
  return true;
}

// A readout gauge at a level, closed on every way out.
class ProgressGauge {
 public:
  // Shows 0 on creation and the full total on destruction, so an early return also finishes the
  // gauge. Level 0 is used for a recipe and level 1 for the rings nested inside RecipeFancyEmboss.
  ProgressGauge(int16_t level, int32_t total) : level_(level), total_(total) { ShowReadoutProgress(level_, 0, total_); }
  ~ProgressGauge() { ShowReadoutProgress(level_, total_, total_); }
  void Step(int32_t done) const { ShowReadoutProgress(level_, done, total_); }
  ProgressGauge(const ProgressGauge&) = delete;
  ProgressGauge& operator=(const ProgressGauge&) = delete;

 private:
  int16_t level_;
  int32_t total_;
};

// ---- Shading effects --------------------------------------------------------------------------

constexpr uint16_t kNameChrome = 172, kNameBlueSteel = 174, kNameGlow = 176, kNameBacklight = 178,
                   kNameReflection = 180, kNameSimpleEmboss = 182, kNameFancyEmboss = 184, kNameShadedDepth = 188,
                   kNameThreeDimensional = 191, kNameFitBetweenCorners = 192, kNameFitInsideCircle = 194,
                   kNameFitAroundCircle = 198, kNameDropShadow = 202, kNameTiltedShadow = 204,
                   kNameSkewedShadow = 206, kNameTransparent = 208, kNameQuarterSweep = 228, kNameFullSweep = 230,
                   kNameSwoosh = 232, kNameSpatters = 236, kNameRainOnGlass = 238, kNameShowerGlass = 240,
                   kNameFrostedGlass = 242, kNameBlobby = 244, kNameMirage = 246, kNameMosaic = 248;

// The closed zig-zag of Chrome drawn with the Pen tool: its lower edge
// zig-zags across the grown box at height e, its upper edge is the box's top.
uint16_t PenAt(int32_t x, int32_t y, bool corner) {
  // A plain point is a press and a release. A corner adds a double click and its release at the
  // same spot.
  if (uint16_t s = ToolEvent(kToolPen, TE_LEFT_DOWN, kKeyLeftBit, x, y)) return s;
  if (uint16_t s = ToolEvent(kToolPen, TE_LEFT_UP, 0, x, y)) return s;
  if (!corner) return 0;
  if (uint16_t s = ToolEvent(kToolPen, TE_LEFT_DOUBLE, kKeyLeftBit, x, y)) return s;
  return ToolEvent(kToolPen, TE_LEFT_UP, 0, x, y);
}

uint16_t ChromeZigZag(const SelectionBox& g, int32_t e, int32_t a) {
  // The edge starts low at e - a and alternates: odd steps at e + a, even ones at e - a, so step
  // 13 ends high at the right side.
  const int32_t width = g.xmax - g.xmin;
  if (uint16_t s = PenAt(g.xmin, e - a, true)) return s;
  for (int32_t i = 1; i <= 13; ++i) {
    // Multiplying before dividing makes the last point land exactly on xmax. With a width of 1000,
    // step 1 is at 76 and step 13 at 1000; dividing first would stop at 988.
    const int32_t x = g.xmin + i * width / 13;
    if (uint16_t s = PenAt(x, (i % 2) ? e + a : e - a, i == 13)) return s;
  }
  // From the right end the outline goes up to the top right corner, across to the top left and
  // back to the first point, which closes it.
  if (uint16_t s = PenAt(g.xmax, g.ymax, true)) return s;
  if (uint16_t s = PenAt(g.xmin, g.ymax, true)) return s;
  if (uint16_t s = PenAt(g.xmin, e - a, false)) return s;
  return ToolFinish(kToolPen);
}

// Filled by position. In both recipes the lower part ends in the colour the upper part starts
// with.
struct MetalRecipe {
  uint16_t name;
  bool zigzag;
  ColorValue lowerStart, lowerEnd;  // the part below the edge
  ColorValue upperStart, upperEnd;  // the part above it
};

uint16_t MetalShading(const MetalRecipe& recipe) {
  // Splits the artwork at an edge a third of the way up. The source is marked 4, a copy 2 and a
  // cutter shape 6; the cutter is subtracted from the source for the lower part and intersected
  // with the copy for the upper one. An empty selection answers 0 without a message.
  if (NothingSelected()) return 0;
  if (RefusedBitmaps(recipe.name)) return 0;
  ConvertText();
  MarkSelection(kMarkMade);
  SelectionBox box = BoxOfSelection();
  // A quarter of the smaller side, used to grow the cutter. A box 3600 wide and 1800 high gives
  // 450; the edge below is then at 600 above ymin, with a zig-zag of 100.
  const int32_t m = std::min(box.ymax - box.ymin + 1, box.xmax - box.xmin + 1) / 4;
  // No offset, so the two parts cut from source and copy fit together exactly.
  if (uint16_t s = DuplicateSelection(0, 0)) return s;
  MarkSelection(kMarkCopy);
  const int32_t h = box.ymax - box.ymin;
  const int32_t e = box.ymin + h / 3, a = recipe.zigzag ? h / 18 : 0;
  // The margin lets the cutter reach past the artwork at the sides and the top, so that only its
  // lower edge makes a cut.
  const SelectionBox grown{box.xmin - m, box.xmax + m, box.ymin - m, box.ymax + m};
  if (recipe.zigzag) {
    if (uint16_t s = ChromeZigZag(grown, e, a)) return s;
  } else if (uint16_t s = AddRectangle(grown.xmin, e, grown.xmax, grown.ymax, false)) {
    return s;
  }
  MarkSelection(kMarkBoth);
  // Source and cutter only; the copy marked 2 stays out, since it is needed whole for the
  // intersection.
  SelectMarked(kMarkMade);
  AddMarked(kMarkBoth);
  PathCommand(PC_SUBTRACT);
  if (uint16_t s = RemoveLine()) return s;
  if (uint16_t s = ApplyGradientFill(recipe.lowerStart, recipe.lowerEnd, 90)) return s;
  SelectMarked(kMarkCopy);
  AddMarked(kMarkBoth);
  AddMarked(kMarkAllAndSource);
  PathCommand(PC_INTERSECT);
  if (uint16_t s = RemoveLine()) return s;
  if (uint16_t s = ApplyGradientFill(recipe.upperStart, recipe.upperEnd, 90)) return s;
  SelectAnyMarked();
  return Group();
}

// Ten outline copies under the source, each narrower and in a lighter
// colour of its fill; fold: the lightening runs back down past the middle.
uint16_t Halo(uint16_t name, bool fold, bool whitenSource) {
  if (NothingSelected()) return 0;
  ProgressGauge gauge(0, 10);
  if (RefusedBitmaps(name)) return 0;
  // The source loses its line before it is marked and copied, so only the widths set in the loop
  // show.
  if (uint16_t s = RemoveLine()) return s;
  MarkSelection(kMarkSource);
  for (int i = 0; i < 10; ++i) {
    double t = 0.1 * i;
    // Kept apart from t because the fold changes t only. The widths therefore go on shrinking,
    // 432, 388 and so on to 43, while the lightening turns round.
    const double u = 1 - t;
    const uint16_t width = uint16_t(u * 432);
    // The recolour fraction is 1 - t. Folded, it falls from 1.0 to 0.5 at i = 5 and climbs back to
    // 0.9 at i = 9; unfolded, it falls all the way to 0.1.
    if (fold && t > 0.5) t = u;
    SelectMarked(kMarkSource);
    if (uint16_t s = DuplicateSelection(0, 0)) return s;
    // The black is only a starting value: the recolour takes a line's tone from the fill of its
    // container. That is why the fill is removed after the recolour; removed earlier, the lines
    // would be toned from the default colour.
    if (uint16_t s = ApplyPlainLine(width, MakeCmykColor(0, 0, 0, 100))) return s;
    if (uint16_t s = RecolorSelection(1.0, 1 - t)) return s;
    if (uint16_t s = RemoveFill()) return s;
    MarkSelection(kMarkMade);
    gauge.Step(i);
  }
  // The copies were made after the source, so it is brought to the front to cover their inner
  // halves.
  SelectMarked(kMarkSource);
  if (whitenSource)
    if (uint16_t s = RecolorSelection(1.0, 1.0)) return s;
  if (uint16_t s = BringSelectionToFront()) return s;
  SelectAnyMarked();
  return Group();
}

// A copy mirrored and squashed under the source, in a gradient from its
// colour to white, and seven skewed and lightened copies of it.
uint16_t ReflectionSkews(ProgressGauge& gauge, int32_t& counter) {
  // Expects the template marked 4 to be the selection on entry, since its height sets the size of
  // the skews.
  const SelectionBox r = BoxOfSelection();
  const int32_t h = r.ymax - r.ymin;
  for (int k = 3; k >= 0; --k) {
    // The factor is 4 degrees in radians, so k = 3 skews by the sine of 12 degrees. With h = 1000
    // that is 208 units; k = 0 gives no skew.
    const int32_t s = int32_t(std::sin(k * 0.06981317008) * h + 0.5);
    const double P = k / 6.0 + 0.25;
    for (int sign : {-1, 1}) {
      // At k = 0 both signs would give the same unskewed copy, so one is enough: three pairs and a
      // single make seven.
      if (sign > 0 && k == 0) break;
      SelectMarked(kMarkMade);
      if (uint16_t st = DuplicateSelection(0, 0)) return st;
      if (uint16_t st = SkewSelection(BoxOfSelection(), 2, sign * s)) return st;
      if (uint16_t st = RecolorSelection(1.0, P)) return st;
      // Marked 68 like the source, so that the template marked 4 can be picked out alone for the
      // next copy and for its removal.
      MarkSelection(kMarkSourceMade);
      gauge.Step(++counter);
    }
    gauge.Step(++counter);
  }
  return 0;
}

}  // namespace

// The arguments run cyan, magenta, yellow, black while the structure runs magenta, cyan, black,
// yellow. MakeCmykColor(16, 52, 84, 16) stores 104, 32, 32, 168, 200, 0. Percentages must stay
// within 0 to 100.
ColorValue MakeCmykColor(double cyan, double magenta, double yellow, double black) {
  return ColorValue{uint8_t(2 * magenta), uint8_t(2 * cyan), uint8_t(2 * black), uint8_t(2 * yellow), 200, 0};
}

// With a fraction of 0 the lightness stays and the pass serves to fetch the fill colour into
// SavedFillColor, as RecipeReflection does.
uint16_t RecolorSelection(double target, double fraction) {
  RecolorTarget = target;
  RecolorFraction = fraction;
  return EditSelection(RecolorCallback);
}

uint16_t RecipeChrome() {
  return MetalShading({kNameChrome, true, MakeCmykColor(16, 52, 84, 16), White(), White(),
                       MakeCmykColor(41, 19, 3, 3)});
}

// The same two colours in opposite order on either side of a straight edge, so the tones meet at
// it.
uint16_t RecipeBlueSteel() {
  const ColorValue p1 = MakeCmykColor(31, 13, 2, 3), p2 = MakeCmykColor(45, 26, 14, 31);
  return MetalShading({kNameBlueSteel, false, p2, p1, p1, p2});
}

uint16_t RecipeGlow() { return Halo(kNameGlow, true, false); }
// Without the fold the copies run from white at the widest to a tone near the fill at the
// narrowest, behind a source turned white.
uint16_t RecipeBacklight() { return Halo(kNameBacklight, false, true); }

uint16_t RecipeReflection() {
  ProgressGauge gauge(0, 8);
  int32_t counter = 0;
  if (NothingSelected()) return 0;
  if (RefusedBitmaps(kNameReflection)) return 0;
  ConvertText();
  // The source takes the mark of the finished pieces, 68, so that deleting what is marked exactly
  // 4 at the end spares it.
  MarkSelection(kMarkSourceMade);
  counter = 1;
  const SelectionBox box = BoxOfSelection();
  if (uint16_t s = DuplicateSelection(0, 0)) return s;
  if (uint16_t s = MirrorSelection(box, 3)) return s;
  // The x factor below is 1.0, so this centre moves nothing sideways. The y centre is ymin, which
  // keeps the squashed copy against the foot of the source.
  const Coord cx = Coord((box.xmin >> 1) + (box.xmax >> 1));
  if (uint16_t s = ScaleSelection(cx, Coord(box.ymin), 1.0, 0.75)) return s;
  if (uint16_t s = RemoveLine()) return s;
  // Leaves the lightness as it is; its purpose is to load SavedFillColor. It must come before the
  // gradient, which replaces the plain fill the colour is read from.
  if (uint16_t s = RecolorSelection(0.0, 0.0)) return s;
  if (uint16_t s = ApplyGradientFill(SavedFillColor, White(), 270)) return s;
  MarkSelection(kMarkMade);
  if (uint16_t s = ReflectionSkews(gauge, counter)) return s;
  // The template has served for the skewed copies and is removed; it was never part of the result.
  SelectMarked(kMarkMade);
  if (uint16_t s = DeleteSelection()) return s;
  SelectAnyMarked();
  return Group();
}

uint16_t RecipeSimpleEmboss() {
  if (NothingSelected()) return 0;
  if (RefusedBitmaps(kNameSimpleEmboss)) return 0;
  // Measured before the line is removed, so the margin and the backing rectangle allow for the
  // line width.
  const SelectionBox box = BoxOfSelection();
  const int32_t m = std::min(box.xmax - box.xmin, box.ymax - box.ymin) / 4;
  if (uint16_t s = RemoveLine()) return s;
  // Runs while the source is still selected and before AddRectangle, which draws with the current
  // attributes.
  QuickRecipeServices.matchAttributes();
  MarkSelection(kMarkSource);
  if (uint16_t s = AddRectangle(box.xmin - m, box.ymin - m, box.xmax + m, box.ymax + m, false)) return s;
  if (uint16_t s = RemoveLine()) return s;
  MarkSelection(kMarkMade);
  SelectMarked(kMarkSource);
  // Two copies shifted in opposite directions give the dark and the light edge. A fill of
  // lightness 100 becomes 50 in this one and 175 in the next, where three quarters of the way to
  // white is asked for.
  if (uint16_t s = DuplicateSelection(-23, 23)) return s;
  if (uint16_t s = RecolorSelection(0.0, 0.5)) return s;
  MarkSelection(kMarkMade);
  SelectMarked(kMarkSource);
  if (uint16_t s = DuplicateSelection(23, -23)) return s;
  if (uint16_t s = RecolorSelection(1.0, 0.75)) return s;
  MarkSelection(kMarkMade);
  // Both copies were made after the source and would hide it, so it is brought forward before
  // grouping.
  SelectMarked(kMarkSource);
  if (uint16_t s = BringSelectionToFront()) return s;
  SelectAnyMarked();
  return Group();
}

namespace {

// Selects the source anew each time, so offset and tone are counted from the original and do not
// add up from copy to copy.
uint16_t EmbossCopy(Coord dx, Coord dy, double target, double fraction) {
  SelectMarked(kMarkSource);
  if (uint16_t s = DuplicateSelection(dx, dy)) return s;
  if (uint16_t s = RecolorSelection(target, fraction)) return s;
  MarkSelection(kMarkMade);
  return 0;
}

// Places copies around a circle whose radius shrinks with k from 144 to 24. The fraction f shrinks
// alike, so the outer rings move furthest towards the target tone.
uint16_t EmbossRing(int k) {
  const double f = 1 - k / 6.0;
  const double R = 144 * f;
  // The outermost ring is the densest with n = 24; the others have 11 down to 7. Each ring makes
  // 2n copies, 48 for the first and 138 over all six.
  const int n = k == 0 ? 24 : 12 - k;
  ProgressGauge ring(1, n);
  for (int j = 0; j <= n; ++j) {
    // Runs from -45 to 135 degrees, half the circle, while the target falls from white to black.
    // The first copy of the outer ring is shifted by (-101, 102).
    const double theta = 3.141592653589793 * j / n - 0.7853981;
    const Coord dx = Coord(std::sin(theta) * R + 0.5), dy = Coord(std::cos(theta) * R + 0.5);
    const double target = 1 - double(j) / n;
    if (uint16_t s = EmbossCopy(dx, dy, target, f)) return s;
    // Fills the other half by mirroring across the diagonal, with the same tone. At both ends the
    // mirrored point coincides with the first one, so no second copy is made there.
    if (j != 0 && j != n)
      if (uint16_t s = EmbossCopy(Coord(-dy), Coord(-dx), target, f)) return s;
    ring.Step(j);
  }
  return 0;
}

}  // namespace

uint16_t RecipeFancyEmboss() {
  ProgressGauge gauge(0, 6);
  if (NothingSelected()) return 0;
  if (RefusedBitmaps(kNameFancyEmboss)) return 0;
  if (uint16_t s = RemoveLine()) return s;
  MarkSelection(kMarkSource);
  // Goes from the widest ring to the narrowest, so the smaller shifts are made later than the
  // larger ones, with the source brought forward last.
  for (int k = 0; k < 6; ++k) {
    gauge.Step(k);
    if (uint16_t s = EmbossRing(k)) return s;
  }
  SelectMarked(kMarkSource);
  if (uint16_t s = BringSelectionToFront()) return s;
  SelectAnyMarked();
  return Group();
}

namespace {

// The extrusions need their side faces: without the depth order they
// would leave only the copies, so the recipe fails instead.

ExtrudeRequest ParallelExtrusion() {
  // Starts zeroed, so the fields not named here are 0. The direction comes from the angle of 30
  // and the depth of 576 units, independent of the size of the selection.
  ExtrudeRequest rq{};
  rq.projection = kExtrudeParallel;
  rq.backScale = 0.5;
  rq.vanishX = -5000;
  rq.vanishY = -5000;
  rq.perspectiveDepth = 5000.0;
  rq.angle = 30.0;
  rq.parallelDepth = 576.0;
  rq.shaded = 1;
  rq.removeHidden = 1;
  rq.lightAngle = 60.0;
  return rq;
}

}  // namespace

uint16_t RecipeStandardExtrude() {
  // Marked before the extrusion so that the source can be added back to the selection and grouped
  // with what was made.
  MarkSelection(kMarkSource);
  if (uint16_t s = BringSelectionToFront()) return s;
  const ExtrudeRequest rq = ParallelExtrusion();
  ExtrudeSelection(1, &rq);
  AddMarked(kMarkSource);
  Group();
  return 0;
}

uint16_t RecipeShadedDepth() {
  if (NothingSelected()) return 0;
  ProgressGauge gauge(0, 10);
  if (RefusedBitmaps(kNameShadedDepth)) return 0;
  if (uint16_t s = RemoveLine()) return s;
  MarkSelection(kMarkSource);
  for (int i = 0; i < 10; ++i) {
    const double f = 1 - 0.1 * i;
    // Copies trail off to the left and up, from (-288, 72) at i = 0 to (-28, 7) at i = 9. The
    // fraction f shrinks with them, so the furthest copy is white and the nearest keeps most of
    // its colour.
    const Coord a = Coord(f * 288), b = Coord(f * 72);
    SelectMarked(kMarkSource);
    if (uint16_t s = DuplicateSelection(Coord(-a), b)) return s;
    if (uint16_t s = RecolorSelection(1.0, f)) return s;
    MarkSelection(kMarkMade);
    gauge.Step(i);
  }
  SelectMarked(kMarkSource);
  if (uint16_t s = BringSelectionToFront()) return s;
  // Whitens the source and, in the same pass, saves its old fill colour. The line below is drawn
  // in that colour, so the two steps cannot change places.
  if (uint16_t s = RecolorSelection(1.0, 1.0)) return s;
  if (uint16_t s = ApplyPlainLine(0, SavedFillColor)) return s;
  SelectAnyMarked();
  return Group();
}

// ---- Text effects -----------------------------------------------------------------------------

namespace {

// Moves the corners of each perspective of the object so that the text
// turns away: the left side shortened by a sixth of the mesh height at
// either end, the right side lengthened by a half.
uint16_t PerspectiveCornerCallback(const uint16_t* oldVersion, ModifyRequest*) {
  // Edits a copy in AtomBuffer as the recolour does, but here the geometry changes, so the
  // perspective and the object's bounds have to be worked out again before the length word is
  // written.
  CheckUserAbort();
  GlobalLockRef lock(AtomBuffer);
  auto* buffer = lock.As<uint16_t>();
  if (!buffer) return 0;
  uint16_t* object = CopyOldVersionForEdit(oldVersion, buffer);
  if (!object) return 0;
  for (uint16_t* envelope : ChildAtoms(object, kInstHeaderWords)) {
    if (AtomTypeByte(envelope) != AT_PERSPECTIVE) continue;
    int32_t H = 0;
    bool moved = false;
    int point = 0;
    for (uint16_t* atom : ChildAtoms(envelope, kSubpathHeaderWords)) {
      const uint8_t type = AtomTypeByte(atom);
      if (type == AT_WARP_MESH && AtomLength(atom) >= kMeshWords) {
        // The mesh must come before the outline points among the children; with H still 0 each
        // shift is 0 and nothing moves.
        H = int32_t(AtomShort(atom, kMeshBox + 3)) - AtomShort(atom, kMeshBox + 2);
        continue;
      }
      if (type != AT_MOVE_TO && type != AT_CURVE_TO) continue;
      // Of a curve only the end point is moved; its control points stay where they are.
      const int yIndex = type == AT_MOVE_TO ? kPointY : kCurveEndY;
      int32_t dy = 0;
      // Point 4 closes the outline on point 0, so the two share a shift. With H = 600 points 0 and
      // 4 move by -100, 1 by 300, 2 by -300 and 3 by 100: the left side shrinks to 400 and the
      // right side grows to 1200.
      switch (point) {
        case 0:
        case 4: dy = -(H / 6); break;
        case 1: dy = H / 2; break;
        case 2: dy = -(H / 2); break;
        case 3: dy = H / 6; break;
      }
      // Counted before the zero test, so a point that does not move still keeps its place in the
      // numbering.
      ++point;
      if (dy == 0) continue;
      SetAtomWord(atom, yIndex, uint16_t(ClampCoord(AtomShort(atom, yIndex) + dy)));
      moved = true;
    }
    // Done once, after all the corners have moved, since the mapping depends on them together.
    if (moved) {
      WarpRequest rq{};
      rq.data = envelope;
      WarpCommand(WC_RECALC_PERSPECTIVE, &rq);
    }
  }
  RecalcObjectBounds(object);
  SetAtomWord(buffer, 0, uint16_t(AtomLength(object) + 1));
  return 0;
}

// The text is fitted between the two guide paths marked 4, which go.
uint16_t FitBetweenGuides() {
  // Expects the text marked 64 and both guides marked 4. It relies on the fitted text being the
  // selection after the effect; marked 64, it is then spared when the guides are deleted.
  SelectAnyMarked();
  ApplyTextEffect(kTextBetweenPaths, 0);
  MarkSelection(kMarkSource);
  SelectMarked(kMarkMade);
  if (uint16_t s = DeleteSelection()) return s;
  SelectAnyMarked();
  return Group();
}

}  // namespace

uint16_t RecipeThreeDimensional() {
  if (RefusedNotOneText(kNameThreeDimensional, 0)) return 0;
  // Measured before the perspective is added, so the vanishing point follows from the original
  // text and not from the distorted one.
  const SelectionBox box = BoxOfSelection();
  WarpRequest warp{};
  warp.mesh[0] = 1;
  warp.mesh[1] = 8;
  warp.mesh[2] = 1;
  warp.mesh[3] = 8;
  if (WarpCommand(WC_ADD_PERSPECTIVE, &warp) != 0) return 0;
  // The corners can be moved only while the text still carries its perspective, so the conversion
  // to paths comes after this.
  if (uint16_t s = EditSelection(PerspectiveCornerCallback)) return s;
  ApplyTextEffect(kTextToPaths, 0);
  MarkSelection(kMarkSource);
  ExtrudeRequest rq{};
  rq.projection = kExtrudePerspective;
  rq.backScale = 0.9;
  // The vanishing point lies 3456 units right of the text and a third of the way up. The clamp
  // matters near the edge of the range: 31000 + 3456 would not fit in 16 bits.
  rq.vanishX = ClampCoord(box.xmax + 3456);
  rq.vanishY = ClampCoord(box.ymin + (box.ymax - box.ymin) / 3);
  rq.perspectiveDepth = 384.0;
  rq.angle = 30.0;
  rq.parallelDepth = 576.0;
  rq.shaded = 1;
  rq.removeHidden = 1;
  rq.lightAngle = 76.0;
  ExtrudeSelection(1, &rq);
  MarkSelection(kMarkMade);
  SelectAnyMarked();
  Group();
  return 0;
}

uint16_t RecipeFitBetweenCorners() {
  if (RefusedNotOneText(kNameFitBetweenCorners, MB_ICONEXCLAMATION)) return 0;
  const SelectionBox b = BoxOfSelection();
  // For a box from 1000 to 2999 across and 2000 to 2599 up, w is 2000 and h is 600. The upper
  // guide peaks at (2000, 2899), the lower one at (2000, 1700).
  const int32_t w = b.xmax - b.xmin + 1, h = b.ymax - b.ymin + 1;
  if (RefusedOffPage(kNameFitBetweenCorners, YOnPage(b.ymax + h + 2) && YOnPage(b.ymin - h / 2))) return 0;
  if (uint16_t s = BringSelectionToFront()) return s;
  MarkSelection(kMarkSource);
  if (uint16_t s = ClickPath(kToolLine, {{b.xmin, b.ymax}, {b.xmin + w / 2, b.ymax + h / 2}, {b.xmax, b.ymax}}))
    return s;
  // Each guide is marked as soon as it is drawn, because drawing the second one changes the
  // selection.
  MarkSelection(kMarkMade);
  if (uint16_t s = ClickPath(kToolLine, {{b.xmin, b.ymin}, {b.xmin + w / 2, b.ymin - h / 2}, {b.xmax, b.ymin}}))
    return s;
  MarkSelection(kMarkMade);
  return FitBetweenGuides();
}

uint16_t RecipeFitInsideCircle() {
  if (RefusedNotOneText(kNameFitInsideCircle, MB_ICONEXCLAMATION)) return 0;
  const SelectionBox b = BoxOfSelection();
  const int32_t w = b.xmax - b.xmin + 1, h = b.ymax - b.ymin + 1;
  const int32_t M = std::max(w, h);
  // Half the larger side plus an eighth of that half: a text 1600 by 400 gives 800 + 100 = 900.
  const int32_t r = M / 2 + (M / 2) / 8;
  const int32_t cx = b.xmax - w / 2, cy = b.ymax - h / 2;
  if (RefusedOffPage(kNameFitInsideCircle, XOnPage(cx - r) && XOnPage(cx + r) && YOnPage(cy - r) && YOnPage(cy + r)))
    return 0;
  if (uint16_t s = BringSelectionToFront()) return s;
  MarkSelection(kMarkSource);
  // Each guide is a half circle clicked as end, centre, end. The second swaps the two ends, so
  // together they close the circle.
  if (uint16_t s = ClickPath(kToolArc, {{cx + r, cy}, {cx, cy}, {cx - r, cy}})) return s;
  MarkSelection(kMarkMade);
  if (uint16_t s = ClickPath(kToolArc, {{cx - r, cy}, {cx, cy}, {cx + r, cy}})) return s;
  MarkSelection(kMarkMade);
  return FitBetweenGuides();
}

uint16_t RecipeFitInsideOval() {
  const uint16_t status = RecipeFitInsideCircle();
  // A refusal also answers 0, so the flag has to be tested as well. Without it the scaling would
  // squash the selection that was just refused.
  if (status || QuickEffectFailed) return status;
  const SelectionBox b = BoxOfSelection();
  // Flattens the grouped result about its lower left corner, so a height of 3000 becomes 1100 and
  // the foot stays put.
  return ScaleSelection(Coord(b.xmin), Coord(b.ymin), 1.0, 0.3666666666);
}

uint16_t RecipeFitAroundCircle() {
  if (RefusedNotOneText(kNameFitAroundCircle, MB_OK)) return 0;
  const SelectionBox b = BoxOfSelection();
  const int32_t w = b.xmax - b.xmin + 1, h = b.ymax - b.ymin + 1;
  const int32_t cx = b.xmax - w / 2, cy = b.ymax - h / 2;
  // The factor is 1/(2 pi), which makes the circumference equal to the text width: 3142 units give
  // a radius of 500.
  const int32_t r = int32_t(w * 0.1591549430918955);
  if (RefusedOffPage(kNameFitAroundCircle, XOnPage(cx - r) && XOnPage(cx + r) && YOnPage(cy - r) && YOnPage(cy + r)))
    return 0;
  if (uint16_t s = BringSelectionToFront()) return s;
  MarkSelection(kMarkSource);
  constexpr int16_t kCentredCircle = kKeyShiftBit | kKeyCtrlBit;
  // With both keys held the first click sets the centre and the second, r to the right, the size.
  if (uint16_t s = ToolClick(kToolOval, kCentredCircle, cx, cy)) return s;
  if (uint16_t s = ToolClick(kToolOval, kCentredCircle, cx + r, cy)) return s;
  MarkSelection(kMarkMade);
  AddMarked(kMarkSource);
  ApplyTextEffect(kTextFitAbovePath, 0);
  MarkSelection(kMarkSource);
  // The circle only guided the text. The text was marked 64 just before, so the exact 4 finds the
  // circle alone.
  SelectMarked(kMarkMade);
  if (uint16_t s = DeleteSelection()) return s;
  SelectAnyMarked();
  return Group();
}

// ---- Shadows ------------------------------------------------------------------------------------

uint16_t RecipeDropShadow() {
  if (NothingSelected()) return 0;
  if (RefusedBitmaps(kNameDropShadow)) return 0;
  const SelectionBox box = BoxOfSelection();
  // An eighth of the smaller side, so the shadow's distance follows the size of the artwork; 800
  // by 2400 gives 100.
  const Coord d = Coord(std::min(box.xmax - box.xmin, box.ymax - box.ymin) / 8);
  MarkSelection(kMarkSource);
  // The offset stays (d, d) afterwards, unlike the other recipes'.
  SetDuplicateOffset(d, d);
  if (uint16_t s = DuplicateWithOffset()) return s;
  if (uint16_t s = ApplyGrayFill(0.5)) return s;
  if (uint16_t s = RemoveLine()) return s;
  MarkSelection(kMarkMade);
  SelectMarked(kMarkSource);
  if (uint16_t s = BringSelectionToFront()) return s;
  SelectAnyMarked();
  return Group();
}

namespace {

// The two recipes differ in these values only; Shadow runs the same steps for both.
struct ShadowRecipe {
  uint16_t name;
  double yFactor;
  bool skewDown;        // the first skew's amount: (ymin - ymax) / 2, else (ymax - ymin) / 2
  double gradientAngle;
  bool skewGroup;       // the group skewed again, handle 3
};

uint16_t Shadow(const ShadowRecipe& recipe) {
  if (NothingSelected()) return 0;
  if (RefusedBitmaps(recipe.name)) return 0;
  if (uint16_t s = BringSelectionToFront()) return s;
  ConvertText();
  MarkSelection(kMarkSource);
  if (uint16_t s = DuplicateSelection(0, 0)) return s;
  MarkSelection(kMarkMade);
  // The original itself becomes the shadow: it is scaled, skewed and shaded, while the copy marked
  // 4 keeps the artwork's look and place.
  SelectMarked(kMarkSource);
  const SelectionBox box = BoxOfSelection();
  if (uint16_t s = ScaleSelection(Coord(box.xmin), Coord(box.ymin), 1.0, recipe.yFactor)) return s;
  // Half the height, with its sign giving the direction: for a height of 800 it is -400 or 400.
  // The height is the one from before the scaling, as is the box handed to the skew.
  const int32_t half = recipe.skewDown ? (box.ymin - box.ymax) / 2 : (box.ymax - box.ymin) / 2;
  if (uint16_t s = SkewSelection(box, 0, half)) return s;
  if (uint16_t s = ApplyGrayGradientFill(recipe.gradientAngle)) return s;
  if (uint16_t s = RemoveLine()) return s;
  SelectAnyMarked();
  if (uint16_t s = Group()) return s;
  if (!recipe.skewGroup) return 0;
  const SelectionBox group = BoxOfSelection();
  // Pulls the finished group back by half its width, so 1000 units give -500. The group is
  // measured anew, since it is larger than the source.
  return SkewSelection(group, 3, (group.xmin - group.xmax) / 2);
}

}  // namespace

uint16_t RecipeTiltedShadow() { return Shadow({kNameTiltedShadow, 0.707106781373095, true, 90.0, false}); }
uint16_t RecipeSkewedShadow() { return Shadow({kNameSkewedShadow, 1.414213562, false, 63.4, true}); }

uint16_t RecipeTransparent() {
  if (NothingSelected()) return 0;
  const SelectionStats stats = GetSelectionStats();
  const bool oneText = stats.selected == 1 && stats.texts == 1;
  const bool onePath = stats.selected == 1 && stats.paths == 1 && stats.bitmapPaths == 0;
  if (!oneText && !onePath) return Refuse(kNameTransparent, kQuickMsgOneTextOrPath);
  if (oneText) {
    ApplyTextEffect(kTextToPaths, 0);
    // A text can turn into several paths. They are combined into one, so the steps below deal with
    // a single source and a single copy.
    if (GetSelectionStats().selected > 1)
      if (uint16_t s = Passed(CombinePaths())) return s;
  }
  if (uint16_t s = RemoveLine()) return s;
  MarkSelection(kMarkMade);
  if (uint16_t s = DuplicateSelection(50, -25)) return s;
  MarkSelection(kMarkCopy);
  AddMarked(kMarkMade);
  PathCommand(PC_PUNCH);
  if (uint16_t s = RecolorSelection(0.0, 0.5)) return s;
  // The punched result gets 6, so the exact 2 below no longer matches it and the grey reaches only
  // what still carries the copy's mark.
  MarkSelection(kMarkBoth);
  SelectMarked(kMarkCopy);
  AddMarked(kMarkCopy);
  if (uint16_t s = ApplyGrayFill(0.5)) return s;
  SelectAnyMarked();
  return Group();
}

// ---- Fills --------------------------------------------------------------------------------------

uint16_t RecipeClouds() {
  // As in the other fill recipes, one apply to the selection is the whole effect: no marks, no
  // group and no refusal. The parameters 85.9 and 78.0 are stored as 219 and 199.
  return ApplyTexturedFill({3, kAlignPath, MakeCmykColor(90, 75, 0, 0), MakeCmykColor(0, 0, 0, 0), {85.9, 78.0, 0, 0}});
}
uint16_t RecipeDarkWood() {
  return ApplyTexturedFill(
      {4, kAlignPage, MakeCmykColor(33, 67, 67, 33), MakeCmykColor(10, 51, 90, 10), {90.0, 75.0, 50.0, 0}});
}
// Starts with the colour the dark wood ends with.
uint16_t RecipeLightWood() {
  return ApplyTexturedFill(
      {6, kAlignPage, MakeCmykColor(10, 51, 90, 10), MakeCmykColor(19, 51, 80, 19), {87.0, 79.0, 50.0, 0}});
}
uint16_t RecipeFancyStuff() {
  return ApplyTexturedFill(
      {4, kAlignPage, MakeCmykColor(51, 2, 91, 2), MakeCmykColor(28, 73, 46, 27), {75.0, 75.0, 50.0, 0}});
}
uint16_t RecipeBadReception() {
  return ApplyTexturedFill({2, kAlignPage, MakeCmykColor(0, 0, 0, 100), MakeCmykColor(0, 0, 0, 0), {69.0, 0, 50.0, 0}});
}
// Unlike the other black and white fill, this one is aligned to the path; its parameters come out
// as 180, 180 and 145.
uint16_t RecipeCowhide() {
  return ApplyTexturedFill(
      {2, kAlignPath, MakeCmykColor(0, 0, 0, 100), MakeCmykColor(0, 0, 0, 0), {70.6, 70.6, 56.9, 0}});
}
uint16_t RecipeRedStone() {
  return ApplyTexturedFill(
      {1, kAlignPage, MakeCmykColor(25, 25, 25, 25), MakeCmykColor(18, 83, 80, 17), {49.0, 49.0, 50.0, 0}});
}

// ---- Sweeps -------------------------------------------------------------------------------------

namespace {

uint16_t Sweep(uint16_t name, int copies, int first, double fadeStep, double turnStart, double turnStep) {
  ProgressGauge gauge(0, copies);
  if (NothingSelected()) return 0;
  if (RefusedBitmaps(name)) return 0;
  const SelectionBox box = BoxOfSelection();
  // The pivot is the middle of the left edge, so the copies fan out round that point.
  const Coord px = Coord(box.xmin), py = Coord((box.ymin + box.ymax) / 2);
  MarkSelection(kMarkSource);
  for (int i = first; i < copies; ++i) {
    SelectMarked(kMarkSource);
    if (uint16_t s = DuplicateSelection(0, 0)) return s;
    // The fade is tied to the turn: the quarter sweep goes from 0.85 at 90 degrees to 0.085 at 9,
    // so copies close to the source keep most of their colour.
    if (uint16_t s = RecolorSelection(1.0, 0.85 - fadeStep * i)) return s;
    if (uint16_t s = RemoveLine()) return s;
    if (uint16_t s = RotateSelection(px, py, turnStart - turnStep * i)) return s;
    MarkSelection(kMarkMade);
    gauge.Step(i);
  }
  SelectMarked(kMarkSource);
  if (uint16_t s = BringSelectionToFront()) return s;
  SelectAnyMarked();
  return Group();
}

}  // namespace

uint16_t RecipeQuarterSweep() { return Sweep(kNameQuarterSweep, 10, 0, 0.085, 90, 9); }
// Starts at 1 because step 0 would turn a copy by 360 degrees, right onto the source. The 24
// copies run from 345.6 down to 14.4 degrees.
uint16_t RecipeFullSweep() { return Sweep(kNameFullSweep, 25, 1, 0.034, 360, 14.4); }

namespace {

// Leaves out the exact option, unlike MarkSelection. The swoosh relies on the bits being added: a
// copy that inherits 64 from the source and is given 4 ends as 68.
void SetMarksKeeping(uint16_t marks) {
  SelectionQuery q{};
  q.marks = marks;
  q.options = SO_KEEP_SELECTION | SO_REDRAW_MARKS;
  SelectObjects(SK_SET_MARKS, &q);
}

// Exact, so 64 finds the source without the copies marked 68.
void TakeMarked(uint16_t marks, bool add) {
  SelectionQuery q{};
  q.marks = marks;
  q.extend = add ? 1 : 0;
  q.options = SO_EXACT_MARKS;
  SelectObjects(SK_SELECT_BY_MARKS, &q);
}

// Each copy is made from the one before, so the offsets add up along a curve back to the source. F
// must not be 0, as it is a divisor below.
uint16_t SwooshCopies(int32_t F) {
  ProgressGauge gauge(0, 20);
  const int32_t step = F / 20;
  double grey = 0.1, previous = 0;
  SetDuplicateOffset(Coord(-F), Coord(F));
  for (int i = 0; i < 20; ++i) {
    if (uint16_t s = DuplicateWithOffset()) return s;
    if (uint16_t s = ApplyGrayFill(grey)) return s;
    if (uint16_t s = RemoveLine()) return s;
    // Once is enough: the later copies descend from this one and bring its marks with them.
    if (i == 0) SetMarksKeeping(kMarkMade);
    grey += 0.02;
    // The height left above the source is u squared times F. With F = 2000 the first copy is at
    // (-2000, 2000); then u = 0.95 and v = 195, so the next offset is (100, -195) and the second
    // copy is at (-1900, 1805).
    const double u = 1 - double(i + 1) * step / F;
    const double v = (1 - u * u) * F;
    SetDuplicateOffset(Coord(step), Coord(int32_t(previous - v)));
    previous = v;
    gauge.Step(i);
  }
  return 0;
}

}  // namespace

uint16_t RecipeSwoosh() {
  const Coord saved[2] = {DuplicateOffset[0], DuplicateOffset[1]};
  struct RestoreOffset {
    // Points at the array declared just above, which is destroyed later, so the values are still
    // there when the offset is put back on each way out.
    const Coord* saved;
    ~RestoreOffset() { SetDuplicateOffset(saved[0], saved[1]); }
  } restore{saved};
  ProgressGauge gauge(0, 20);
  if (NothingSelected()) return 0;
  if (RefusedBitmaps(kNameSwoosh)) return 0;
  const SelectionBox b = BoxOfSelection();
  // The first copy lies this far to the left and up, three times the smaller side. It is the
  // furthest point of the curve, so testing it covers the other copies.
  const int32_t F = 3 * std::min(b.xmax - b.xmin + 1, b.ymax - b.ymin + 1);
  if (RefusedOffPage(kNameSwoosh, XOnPage(b.xmax - F) && YOnPage(b.ymax + F))) return 0;
  if (uint16_t s = BringSelectionToFront()) return s;
  SetMarksKeeping(kMarkSource);
  if (uint16_t s = SwooshCopies(F)) return s;
  // The source is brought forward alone. Only then are the copies added to the selection for the
  // group.
  TakeMarked(kMarkSource, false);
  if (uint16_t s = BringSelectionToFront()) return s;
  TakeMarked(kMarkSourceMade, true);
  return Group();
}

// ---- Bitmap effects -----------------------------------------------------------------------------

namespace {

// The bitmap's attribute word: the always-set bit, shown in the outline
// window, and 0x40.
constexpr uint16_t kQuickBitmapAttributes = 0x70;

// 1 when exactly one bitmap is selected, brought to the front of the
// current layer; 0 after the refusal; a failure otherwise.
uint16_t RequireOneBitmap(uint16_t name) {
  // Ready is 1 because 0 already means a refusal was shown; callers test for 1 and return
  // everything else as their own status.
  const SelectionStats stats = GetSelectionStats();
  if (stats.selected != 1 || stats.bitmapPaths != 1) return Refuse(name, kQuickMsgOneBitmap);
  if (uint16_t s = QuickRecipeServices.applyBitmapAttributes(kQuickBitmapAttributes)) return s;
  if (uint16_t s = Arrange(AS_TO_CURRENT_LAYER)) return s;
  return 1;
}

struct BitmapFrameRecipe {
  uint16_t name;
  uint16_t style;
  uint16_t alignment;
  double percent[4];
};

uint16_t BitmapTextureFrame(const BitmapFrameRecipe& recipe) {
  // Taken while the bitmap is the selection; the frame's rectangles replace it later.
  const SelectionBox b = BoxOfSelection();
  const uint16_t ready = RequireOneBitmap(recipe.name);
  if (ready != 1) return ready;
  MarkSelection(kMarkSource);
  // The border round the bitmap is 83 units unless the style is 4, where the third and fourth
  // parameters set it for x and y. Rain on glass, with 15.7 and 3.1, gets 321 and 64.
  int32_t mx = 83, my = 83;
  if (recipe.style == 4) {
    mx = int32_t(20.4 * recipe.percent[2] + 1.5);
    my = int32_t(20.4 * recipe.percent[3] + 1.5);
  }
  const int32_t x1 = b.xmin - mx, y1 = b.ymin - my, x2 = b.xmax + mx, y2 = b.ymax + my;
  if (uint16_t s = AddRectangle(x1, y1, x2, y2, false)) return s;
  if (uint16_t s = RemoveLine()) return s;
  if (uint16_t s = ApplyTexturedFill({recipe.style, recipe.alignment, White(), White(),
                                      {recipe.percent[0], recipe.percent[1], recipe.percent[2], recipe.percent[3]}}))
    return s;
  MarkSelection(kMarkSource);
  // A second rectangle on the same corners, without line or fill. It gets the mark like the bitmap
  // and the textured one, so all three end in the group.
  if (uint16_t s = AddRectangle(x1, y1, x2, y2, true)) return s;
  MarkSelection(kMarkSource);
  SelectAnyMarked();
  return Group();
}

}  // namespace

uint16_t RecipeSpatters() { return BitmapTextureFrame({kNameSpatters, 65, kAlignPath, {80.0, 40.0, 0, 0}}); }
uint16_t RecipeRainOnGlass() {
  return BitmapTextureFrame({kNameRainOnGlass, 4, kAlignPage, {74.9, 82.7, 15.7, 3.1}});
}
uint16_t RecipeShowerGlass() {
  return BitmapTextureFrame({kNameShowerGlass, 4, kAlignPage, {82.7, 82.4, 3.9, 4.7}});
}
uint16_t RecipeFrostedGlass() { return BitmapTextureFrame({kNameFrostedGlass, 4, kAlignPage, {0, 0, 8.0, 2.0}}); }
uint16_t RecipeBlobby() { return BitmapTextureFrame({kNameBlobby, 4, kAlignPage, {74.9, 74.9, 18.0, 18.0}}); }
uint16_t RecipeMirage() { return BitmapTextureFrame({kNameMirage, 4, kAlignPage, {100.0, 80.4, 2.4, 14.1}}); }

namespace {

uint16_t MosaicCells(const SelectionBox& b) {
  // Writes the current attributes without keeping them, so the cells are drawn black and without a
  // line. The caller must hold a KeptAttributes round this call.
  CurrentAttributes.lineKind = FK_NONE;
  CurrentAttributes.fillKind = FK_COLOR;
  SetColorAtom(CurrentAttributes.startColour, MakeCmykColor(0, 0, 0, 100));
  // A cell is a thirty-second of each side, cut to whole units: 3300 gives 103, so 32 cells cover
  // 3296.
  const int32_t cw = std::abs(b.xmax - b.xmin) / 32, ch = std::abs(b.ymin - b.ymax) / 32;
  if (uint16_t s = AddRectangle(b.xmin, b.ymax, b.xmin + cw, b.ymax - ch, false)) return s;
  // The first cell is at the upper left, so the y step is negative and the x step positive; 32 by
  // 32 makes 1024 cells.
  SetRectangularCopySettings({32, 32, int16_t(-ch), int16_t(cw)});
  if (uint16_t s = Arrange(AS_RECTANGULAR_COPIES)) return s;
  MarkSelection(kMarkSource);
  if (uint16_t s = AddRectangle(b.xmin, b.ymin, b.xmax, b.ymax, true)) return s;
  MarkSelection(kMarkSource);
  SelectAnyMarked();
  return Group();
}

}  // namespace

uint16_t RecipeMosaic() {
  const uint16_t ready = RequireOneBitmap(kNameMosaic);
  if (ready != 1) return ready;
  // Lives until the return, so the attributes MosaicCells changes come back whether it succeeds or
  // fails.
  KeptAttributes kept;
  int16_t copySettings[4];
  // The user's copy settings are saved here and put back below before the status is returned, so a
  // failure does not leave the 32 by 32 grid behind.
  std::copy(std::begin(RectangularCopySettings), std::end(RectangularCopySettings), copySettings);
  MarkSelection(kMarkSource);
  const uint16_t status = MosaicCells(BoxOfSelection());
  SetRectangularCopySettings(copySettings);
  return status;
}
