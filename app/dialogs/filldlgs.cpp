/*
 * Runs the gradient, radial, textured fill and textured line dialogs through one procedure,
 * FillDialogProc, which offers a message to CommonMessage first and then to the handlers of the
 * dialog's kind. Edits go straight into CurrentAttributes while the user types, drags or scrolls,
 * and the controls and samples are then redrawn from there. Cancel therefore has to put back the
 * snapshot OpenDialog took, while OK just closes and Apply passes the attributes to the selection.
 * FillDialogs carries the state the callbacks share: marker, drag, timer, and the refreshing flag
 * that keeps program-filled fields from being read as edits.
 */
#include "app/dialogs/filldlgs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "app/dialogs/coloredit.h"
#include "app/frame/framewindow.h"
#include "app/dialogs/ownerdraw.h"
#include "base/dlgfields.h"
#include "base/dlghelp.h"
#include "base/msgbox.h"
#include "base/msgframe.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/uihelp.h"
#include "base/viewtable.h"
#include "color/attributeapply.h"
#include "model/atoms.h"
#include "model/currentattributes.h"
#include "model/geometry.h"

// The dialogs start in the compact layout, and marker coordinates of -1 mean not placed yet.
// OpenDialog leaves the compact flags alone, so a layout once chosen also holds at the next
// opening.
FillDialogState FillDialogs{{1, 1, 1, 1}, -1, -1, 0, 0, 0, 0, {}, {}};

namespace {

// The gradient's and the radial's steps and blends lie at the same words.
static_assert(kGradSteps == kRadSteps && kGradStartBlend == kRadStartBlend && kGradEndBlend == kRadEndBlend);

// The range of the step count and both blends when stepped. A step count of 0 lies outside it
// because 0 stands for a smooth blend.
constexpr int kBlendLowest = 1;
constexpr int kBlendHighest = 1000;
constexpr double kAngleLimitDegrees = 360.0;
constexpr double kTenthsPerDegree = 10.0;
constexpr int kTenthsPerDegreeInt = 10;
// Pi / 1800, and below it the inverse 1800 / pi, because the gradient's angle is stored in tenths
// of a degree.
constexpr double kRadiansPerTenth = 0.001745329252;
constexpr double kTenthsPerRadian = 572.9577951289617;
constexpr int kAngleListStep = 45;
constexpr int kAngleListItems = 8;
constexpr double kMaxCentreOffset = 100.0;
constexpr int kPercent = 100;
constexpr int kParamRows = 8;
constexpr int kParamHighest = 255;
constexpr int kLineStep = 1;
constexpr int kPageStep = 10;
constexpr int kRadialShapes = 9;
constexpr int kTextureStyles = 9;
constexpr int kLineEffects = 11;
constexpr int kMarkerInset = 2;
constexpr int kOctagonCorners = 8;
constexpr int kListTextSize = 64;
constexpr int kFieldTextSize = 32;
// The cap and join a textured line is drawn with (round), and no arrowheads.
constexpr uint8_t kTexturedLineCap = 1;
constexpr uint8_t kTexturedLineJoin = 1;
constexpr uint8_t kJoinShift = 2;

enum SampleId : int {
  SI_GRADIENT_PREVIEW = SB_GRADIENT_SAMPLE,
  SI_RADIAL_PREVIEW = SB_RADIAL_SAMPLE,
  SI_TEXTURE = SB_TEXTURE_SAMPLE,
  SI_START = SB_START_COLOUR,
  SI_END = SB_END_COLOUR,
  SI_TEXTURED_LINE = SB_TEXTURED_LINE,
  SI_LINE_COLOUR = SB_LINE_COLOUR,
};

struct DialogKindInfo {
  UINT templateId;
  DLGPROC proc;
  int16_t helpContext;
  int fullLayoutEnd;  // the control the full layout ends below
};
// Indexed by FillDialogKind, so the rows must keep that enumeration's order, as must those of
// kHandlers. The full textured fill ends below its sixth parameter bar and the textured line below
// its fourth, rows counting from 0.
const DialogKindInfo kKinds[kFillDialogKinds] = {
    {IDD_GRADIENT_FILL, FILLGRADDLG, 1224, IDC_FILL_BLEND_GROUP},
    {IDD_RADIAL_FILL, FILLRADDLG, 1225, IDC_FILL_BLEND_GROUP},
    {IDD_TEXTURED_FILL, TEXTUREDLG, 409, IDC_FILL_PARAM_BAR + 5},
    {IDD_TEXTURED_LINE, TEXTURESTRKDLG, 417, IDC_FILL_PARAM_BAR + 3},
};

// The parameter rows' names, by row; null hides the row.
using RowLabels = const char* const[kParamRows];
// Rows without a name here are null, so this style shows two rows and hides the other six.
constexpr RowLabels kScaleRows = {"X scale", "Y scale"};
constexpr RowLabels kRoughRows = {"X scale", "Y scale", "Threshold"};
constexpr RowLabels kGaseousRows = {"X scale", "Y scale", "X offset", "Y offset"};
constexpr RowLabels kScatterRows = {"Density", "Size", "Hue Scatter", "Value Scatter"};
constexpr RowLabels kOilPaintRows = {"Number", "Size", "Hue Scatter", "Value Scatter"};
// The null in the middle hides the second row without moving the later ones: a row number is also
// the offset of its parameter byte.
constexpr RowLabels kSprayRows = {"Density", nullptr, "Hue Scatter", "Value Scatter"};
constexpr RowLabels kNoRows = {};

struct TextureStyle {
  uint16_t code;
  UINT name;
  const RowLabels* rows;
};
// A row's position is its index in the combo box, while the atom stores the code. The codes have a
// gap, 6 being followed by 65, so the two are converted through this table and not by arithmetic.
const TextureStyle kStyles[kTextureStyles] = {
    {1, IDS_TEXTURE_STYLE_FIRST, &kScaleRows},
    {2, IDS_TEXTURE_STYLE_FIRST + 1, &kRoughRows},
    {3, IDS_TEXTURE_STYLE_FIRST + 2, &kScaleRows},
    {4, IDS_TEXTURE_STYLE_FIRST + 3, &kGaseousRows},
    {5, IDS_TEXTURE_STYLE_FIRST + 4, &kScaleRows},
    {6, IDS_TEXTURE_STYLE_FIRST + 5, &kScaleRows},
    {65, IDS_EFFECT_SPATTER, &kScatterRows},
    {66, IDS_EFFECT_CONFETTI, &kScatterRows},
    {67, IDS_EFFECT_CHIPS, &kScatterRows},
};

struct LineEffect {
  uint16_t code;
  const RowLabels* rows;
};
// The order must match the strings from IDS_LINE_EFFECT_FIRST on, since FillEffectList names row i
// with string i.
const LineEffect kEffects[kLineEffects] = {
    {LE_NEON, &kNoRows},          {LE_OIL_PAINT, &kOilPaintRows}, {LE_SPRAY, &kSprayRows},
    {LE_CHIPS, &kScatterRows},    {LE_SPATTER, &kScatterRows},    {LE_CONFETTI, &kScatterRows},
    {LE_SCRATCHES, &kScatterRows}, {LE_SCRATCH_FIRST, &kScatterRows},
    {LE_SCRATCH_FIRST + 1, &kScatterRows}, {LE_SCRATCH_FIRST + 2, &kScatterRows}, {LE_SCRATCH_LAST, &kScatterRows},
};

// ---- Small helpers ----------------------------------------------------------------

FillDialogKind KindOf(HWND dialog) {
  if (GetDlgItem(dialog, SI_TEXTURED_LINE)) return FD_TEXTURED_LINE;
  if (GetDlgItem(dialog, SI_TEXTURE)) return FD_TEXTURE;
  if (GetDlgItem(dialog, SI_RADIAL_PREVIEW)) return FD_RADIAL;
  return FD_GRADIENT;
}

uint16_t* BlendParams(FillDialogKind kind) {
  return kind == FD_RADIAL ? CurrentAttributes.radial : CurrentAttributes.gradient;
}
// The flags have a word of their own for each kind; the steps and blends are reached through the
// gradient's names for both, as the assertion above allows.
int BlendFlagsWord(FillDialogKind kind) { return kind == FD_RADIAL ? kRadFlags : kGradFlags; }

void Redraw(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  if (control) InvalidateRect(control, nullptr, TRUE);
}

// Fills controls without taking their change notices for edits.
struct RefreshGuard {
  // The former value is put back, not 0, so a guard inside another does not lower the flag early.
  // It works because an edit control sends EN_CHANGE before the call that sets its text returns.
  int16_t was;
  RefreshGuard() : was(FillDialogs.refreshing) { FillDialogs.refreshing = 1; }
  ~RefreshGuard() { FillDialogs.refreshing = was; }
};

void ShowNumber(HWND dialog, int id, int value) {
  RefreshGuard guard;
  SetDlgItemPrintf(dialog, id, "%d", value);
}

void FieldText(HWND dialog, int id, char* text, int size) {
  // Emptied first, so the text is a valid string even when nothing is copied.
  text[0] = 0;
  GetDlgItemText(dialog, id, text, size);
}

// A number typed into a field, read without a beep: false while the text is
// not one.
bool TypedNumber(HWND dialog, int id, double* value) {
  char text[kFieldTextSize];
  FieldText(dialog, id, text, sizeof text);
  // Without a window and field to report to, a half-typed number such as a lone minus is simply
  // not taken.
  return GetDlgFieldReal(value, text, HWND(), 0) == 0;
}

// A whole number in the field; a bad one is refused with the beep and the
// field selected.
bool WholeField(HWND dialog, int id, bool allowMinus) {
  char text[kFieldTextSize];
  FieldText(dialog, id, text, sizeof text);
  // The number itself is not wanted: the change handlers have stored what they could use, and this
  // tests just the text.
  return GetDlgFieldInt(nullptr, text, allowMinus ? 1 : 0, dialog, id) == 0;
}

void PostRefresh(HWND dialog) { PostMessage(dialog, kAttributesRefreshMessage, 0, 0); }

// ---- Layout and colour buttons ----------------------------------------------------

// Compact ends below "Mor&e >>", full below the last group; both leave the
// height of the first label less one below it.
void LayOut(HWND dialog, FillDialogKind kind) {
  const bool compact = FillDialogs.compact[kind] != 0;
  HWND end = GetDlgItem(dialog, compact ? IDC_FILL_MORE : kKinds[kind].fullLayoutEnd);
  HWND label = GetDlgItem(dialog, IDC_FILL_FIRST_LABEL);
  char text[kFieldTextSize] = "";
  LoadString(AppInstance, compact ? IDS_MORE_BUTTON : IDS_LESS_BUTTON, text, sizeof text);
  SetDlgItemText(dialog, IDC_FILL_MORE, text);
  // Without both controls there is nothing to measure by, and the window keeps its size.
  if (!end || !label) return;
  RECT endRect, labelRect, window, client;
  GetWindowRect(end, &endRect);
  GetWindowRect(label, &labelRect);
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  POINT bottom{endRect.left, endRect.bottom};
  ScreenToClient(dialog, &bottom);
  // An end control whose bottom is at 200 and a label 8 high give a client height of 200 + 8 - 1 =
  // 207. With 28 for caption and borders the window becomes 235 high.
  const int clientHeight = bottom.y + (labelRect.bottom - labelRect.top) - 1;
  const int frameHeight = (window.bottom - window.top) - (client.bottom - client.top);
  SetWindowPos(dialog, HWND(), 0, 0, window.right - window.left, clientHeight + frameHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The radio of a colour kind in a group whose Mix radio is mixId (PANTONE
// and Named follow it).
int RadioOfKind(uint8_t kind, int mixId) {
  // Relies on the three radios of a group having consecutive ids, Mix first. Kinds other than the
  // two named ones fall back to Mix.
  if (kind == FK_NAMED_259) return mixId + 2;
  if (kind == FK_NAMED_258) return mixId + 1;
  return mixId;
}

void CheckColourRadios(HWND dialog, FillDialogKind kind) {
  const AttributeState& s = CurrentAttributes;
  // The textured line has one colour, shown by the radios that serve the start colour elsewhere.
  if (kind == FD_TEXTURED_LINE) {
    CheckRadioButton(dialog, IDC_FILL_START_MIX, IDC_FILL_START_NAMED,
                     RadioOfKind(AtomFlagByte(s.lineColour), IDC_FILL_START_MIX));
    return;
  }
  CheckRadioButton(dialog, IDC_FILL_START_MIX, IDC_FILL_START_NAMED,
                   RadioOfKind(AtomFlagByte(s.startColour), IDC_FILL_START_MIX));
  CheckRadioButton(dialog, IDC_FILL_END_MIX, IDC_FILL_END_NAMED,
                   RadioOfKind(AtomFlagByte(s.endColour), IDC_FILL_END_MIX));
}

// The radios offer no choice for a colour of kind none, so it becomes a mixed colour when the
// dialog opens.
void MakeMixedWhenNone(uint16_t* colour) {
  if (AtomFlagByte(colour) == FK_NONE) SetAtomFlagByte(colour, FK_COLOR);
}

// The line colour edited as a line style image.
bool EditLineColour(HWND dialog, bool named) {
  uint16_t* colour = CurrentAttributes.lineColour;
  // The line colour editor takes a line style atom, so one is built here around the colour; the
  // current colour is untouched until the edit is confirmed.
  uint16_t atom[kLineEffectWords] = {};
  CopyWords(atom, colour, kSolidFillWords);
  SetAtomHeader(atom, named ? FK_NAMED_259 : FK_COLOR, AT_LINE_STYLE, kLineStyleWords);
  if (EditLineColor(dialog, atom) != 1) return false;
  // Words 0 and 1 hold the header made for the line style and must not replace the colour's own.
  // Only the kind byte is carried over, on the next line.
  CopyWords(colour + 2, atom + 2, kSolidFillWords - 2);
  SetAtomFlagByte(colour, AtomFlagByte(atom));
  return true;
}

bool EditFillColour(HWND dialog, uint16_t* colour, bool named) {
  // The edit works on a copy, so a cancelled one leaves the colour as it was. The chosen kind goes
  // into both the record and its atom, which have to agree.
  ColorRecord record{};
  record.kind = named ? FK_NAMED_259 : FK_COLOR;
  CopyWords(record.start, colour, kSolidFillWords);
  SetAtomFlagByte(record.start, uint8_t(record.kind));
  if (EditFillColor(dialog, &record) != 1) return false;
  CopyWords(colour, record.start, kSolidFillWords);
  return true;
}

// A colour radio clicked or a swatch double-clicked: the colour goes
// through Mix Colors or Named Colors; when that is not confirmed the radio
// of the colour's kind is checked again.
void EditDialogColour(HWND dialog, int radio) {
  // The colour dialog is modal but messages still arrive here while it runs; the flag keeps a
  // second one from being opened on top.
  if (FillDialogs.inColourDialog) return;
  const FillDialogKind kind = KindOf(dialog);
  // The start group's ids lie below the end group's, so one comparison tells the groups apart.
  const bool start = radio <= IDC_FILL_START_NAMED;
  const bool named = radio == IDC_FILL_START_NAMED || radio == IDC_FILL_END_NAMED;
  FillDialogs.inColourDialog = 1;
  bool confirmed;
  if (kind == FD_TEXTURED_LINE)
    confirmed = EditLineColour(dialog, named);
  else
    confirmed = EditFillColour(dialog, start ? CurrentAttributes.startColour : CurrentAttributes.endColour, named);
  FillDialogs.inColourDialog = 0;
  // The dialog may have been destroyed while the colour dialog ran. The flag above is lowered
  // first, or later edits would stay blocked.
  if (!IsWindow(dialog)) return;
  CheckColourRadios(dialog, kind);
  if (confirmed) SendMessage(dialog, kAttributesRefreshMessage, 0, 0);
}

// The checked radio of the group a swatch belongs to.
int CheckedColourRadio(HWND dialog, int swatch) {
  const int mix = swatch == SI_END ? IDC_FILL_END_MIX : IDC_FILL_START_MIX;
  const int checked = FirstCheckedButton(dialog, mix, mix + 2);
  // An answer past the group means that no radio in it is checked; Mix is used then.
  return checked <= mix + 2 ? checked : mix;
}

// ---- The previews -----------------------------------------------------------------

void DrawSample(HDC dc, HWND control, int id) {
  // The preview is painted from a forwarded WM_PAINT, which brings no item record, so the one
  // DrawOwnerDrawItem needs is made up here.
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.CtlID = UINT(id);
  item.itemAction = ODA_DRAWENTIRE;
  item.hwndItem = control;
  item.hDC = dc;
  GetClientRect(control, &item.rcItem);
  DrawOwnerDrawItem(&item);
}

struct PreviewGeometry {
  int width, height, cx, cy;
};
PreviewGeometry GeometryOf(HWND control) {
  RECT r;
  GetClientRect(control, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  return PreviewGeometry{width, height, width / 2, height / 2};
}

// The line from the centre to the angle marker, inverted.
void DrawAngleHand(HDC dc, const PreviewGeometry& g, int x, int y) {
  // With a black pen this mode inverts what is under the line, so drawing the same line twice
  // restores the picture. MoveMarker depends on that.
  const int oldRop = SetROP2(dc, R2_NOTXORPEN);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  MoveTo(dc, g.cx, g.cy);
  LineTo(dc, x, y);
  SelectObject(dc, oldPen);
  SetROP2(dc, oldRop);
  DrawPreviewMarker(dc, x, y, FALSE);
}

void PlaceGradientMarker(const PreviewGeometry& g) {
  // An angle of 900 tenths is a quarter turn: the cosine is 0 and the sine 1, so the marker stands
  // straight above the centre. The sine is subtracted because y grows downwards.
  const double a = AtomShort(CurrentAttributes.gradient, kGradAngle) * kRadiansPerTenth;
  // Shortened by the handle's half size, so the marker does not stick out at the sides.
  const double radius = g.cx - HandleHalfSize;
  FillDialogs.markerX = int16_t(std::lround(g.cx + std::cos(a) * radius));
  FillDialogs.markerY = int16_t(std::lround(g.cy - std::sin(a) * radius));
}

void PlaceRadialMarker(const PreviewGeometry& g) {
  const uint16_t* p = CurrentAttributes.radial;
  // An offset of 25 in a preview 200 wide gives 100 + 50 = 150. Vertical offsets count upwards,
  // hence the minus below. RadialOffsetsOfPoint is the reverse of this.
  FillDialogs.markerX = int16_t(g.cx + g.width * AtomShort(p, kRadCentreX) / kPercent);
  FillDialogs.markerY = int16_t(g.cy - g.height * AtomShort(p, kRadCentreY) / kPercent);
}

void PaintPreview(HDC dc, HWND control, FillDialogKind kind) {
  const PreviewGeometry g = GeometryOf(control);
  // The sample comes first: the marker is drawn by inverting what lies beneath it and would be
  // painted over otherwise.
  DrawSample(dc, control, kind == FD_RADIAL ? SI_RADIAL_PREVIEW : SI_GRADIENT_PREVIEW);
  // A negative coordinate asks for the place to be worked out from the attributes; otherwise the
  // point left by a drag is used.
  if (FillDialogs.markerX < 0 || FillDialogs.markerY < 0) {
    if (kind == FD_RADIAL)
      PlaceRadialMarker(g);
    else
      PlaceGradientMarker(g);
  }
  if (kind == FD_RADIAL)
    DrawPreviewMarker(dc, FillDialogs.markerX, FillDialogs.markerY, TRUE);
  else
    DrawAngleHand(dc, g, FillDialogs.markerX, FillDialogs.markerY);
}

void RedrawPreview(HWND dialog, FillDialogKind kind) {
  // Forgetting the marker makes the next paint place it from the attributes, so a changed angle or
  // offset moves it too.
  FillDialogs.markerX = FillDialogs.markerY = -1;
  Redraw(dialog, kind == FD_RADIAL ? SI_RADIAL_PREVIEW : SI_GRADIENT_PREVIEW);
}

// The marker (and the gradient's hand) moved to the mouse point.
void MoveMarker(HWND control, FillDialogKind kind, int x, int y) {
  HDC dc = GetDC(control);
  if (!dc) return;
  const PreviewGeometry g = GeometryOf(control);
  if (kind == FD_RADIAL) {
    // The first call, at the old point, erases the marker by inverting it again; the second draws
    // it at the new one. The sample beneath need not be repainted during a drag.
    DrawPreviewMarker(dc, FillDialogs.markerX, FillDialogs.markerY, TRUE);
    DrawPreviewMarker(dc, x, y, TRUE);
  } else {
    DrawAngleHand(dc, g, FillDialogs.markerX, FillDialogs.markerY);
    DrawAngleHand(dc, g, x, y);
  }
  ReleaseDC(control, dc);
  // Stored exactly as drawn, because the next move has to invert these same pixels to erase them.
  FillDialogs.markerX = int16_t(x);
  FillDialogs.markerY = int16_t(y);
}

void TakeGradientAngle(HWND dialog, const PreviewGeometry& g, int x, int y) {
  const int16_t angle = GradientAngleOfPoint(x, y, g.cx, g.cy);
  SetAtomWord(CurrentAttributes.gradient, kGradAngle, uint16_t(angle));
  // The field shows whole degrees while the atom keeps tenths: 455 is shown as 45. The guard in
  // ShowNumber prevents the shortened text from being stored over the exact angle.
  ShowNumber(dialog, IDC_FILL_CHOICE, angle / kTenthsPerDegreeInt);
}

void TakeRadialOffsets(HWND dialog, const PreviewGeometry& g, int x, int y) {
  int16_t offsetX = 0, offsetY = 0;
  RadialOffsetsOfPoint(x, y, g.width, g.height, &offsetX, &offsetY);
  SetAtomWord(CurrentAttributes.radial, kRadCentreX, uint16_t(offsetX));
  SetAtomWord(CurrentAttributes.radial, kRadCentreY, uint16_t(offsetY));
  ShowNumber(dialog, IDC_FILL_OFFSET_X, offsetX);
  ShowNumber(dialog, IDC_FILL_OFFSET_Y, offsetY);
}

// The preview's paint and mouse messages, forwarded by its frame.
void PreviewMessage(HWND dialog, FillDialogKind kind, UINT message, const MsgFrameRecord* record) {
  HWND control = record->control;
  // Taken as signed words: while the mouse is captured, a point left of the control arrives as
  // 0xFFFB, which means -5.
  const int x = int16_t(LOWORD(record->lParam)), y = int16_t(HIWORD(record->lParam));
  switch (message) {
    case WM_PAINT:
      PaintPreview(record->dc, control, kind);
      return;
    case WM_LBUTTONDOWN:
      // With the capture, moves and the button's release reach the control even when the mouse has
      // left it.
      SetCapture(control);
      FillDialogs.dragging = 1;
      return;
    case WM_MOUSEMOVE:
      if (!FillDialogs.dragging) return;
      MoveMarker(control, kind, x, y);
      // The gradient's angle follows the mouse during the drag; the radial's offsets are taken
      // when the button is released.
      if (kind == FD_GRADIENT) TakeGradientAngle(dialog, GeometryOf(control), x, y);
      return;
    case WM_LBUTTONUP: {
      if (!FillDialogs.dragging) return;
      FillDialogs.dragging = 0;
      ReleaseCapture();
      const PreviewGeometry g = GeometryOf(control);
      if (kind == FD_RADIAL) {
        // The marker stays where it was let go; the fill follows it.
        TakeRadialOffsets(dialog, g, x, y);
        FillDialogs.markerX = int16_t(x);
        FillDialogs.markerY = int16_t(y);
        Redraw(dialog, SI_RADIAL_PREVIEW);
      } else {
        TakeGradientAngle(dialog, g, x, y);
        // Dropping the mouse point puts the gradient's marker back on its circle, at the angle
        // just taken.
        RedrawPreview(dialog, kind);
      }
      return;
    }
  }
}

// ---- Steps and blends (gradient and radial) ---------------------------------------

void ShowBlend(HWND dialog, FillDialogKind kind) {
  const uint16_t* p = BlendParams(kind);
  // Zero steps is how a smooth blend is stored; there is no separate flag. The step and blend
  // fields are then shown disabled.
  const uint16_t steps = AtomWord(p, kGradSteps);
  CheckRadioButton(dialog, IDC_FILL_SMOOTH, IDC_FILL_STEPPED, steps ? IDC_FILL_STEPPED : IDC_FILL_SMOOTH);
  CheckDlgButton(dialog, IDC_FILL_BLEND_HUE, (AtomWord(p, BlendFlagsWord(kind)) & FILL_BLEND_HUE) ? 1 : 0);
  for (int id : {IDC_FILL_STEPS_LABEL, IDC_FILL_STEPS, IDC_FILL_START_BLEND_LABEL, IDC_FILL_START_BLEND,
                 IDC_FILL_END_BLEND_LABEL, IDC_FILL_END_BLEND, IDC_FILL_BLEND_GROUP}) {
    HWND control = GetDlgItem(dialog, id);
    if (control) EnableWindow(control, steps != 0);
  }
  ShowNumber(dialog, IDC_FILL_STEPS, steps);
  ShowNumber(dialog, IDC_FILL_START_BLEND, AtomWord(p, kGradStartBlend));
  ShowNumber(dialog, IDC_FILL_END_BLEND, AtomWord(p, kGradEndBlend));
}

void BlendFieldChanged(HWND dialog, FillDialogKind kind, BlendField field, int id) {
  uint16_t* p = BlendParams(kind);
  // Notices caused by filling the fields are ignored, as are edits while the blend is smooth,
  // which would otherwise turn 0 steps into a stepped blend.
  if (FillDialogs.refreshing || AtomWord(p, kGradSteps) == 0) return;
  double value = 0;
  if (!TypedNumber(dialog, id, &value)) return;
  // True means that the end blend moved along with the steps, so its field no longer shows what is
  // stored.
  if (SetBlendField(p, field, int(std::lround(value))))
    ShowNumber(dialog, IDC_FILL_END_BLEND, AtomWord(p, kGradEndBlend));
  RedrawPreview(dialog, kind);
}

// The commands the gradient and the radial dialogs share; true when taken.
bool BlendCommand(HWND dialog, FillDialogKind kind, int id, UINT notice) {
  uint16_t* p = BlendParams(kind);
  switch (id) {
    case IDC_FILL_SMOOTH:
    case IDC_FILL_STEPPED:
      if (notice != BN_CLICKED) return true;
      // Smooth overwrites the step count but leaves the end blend, from which Stepped takes its
      // count: an end blend of 20 brings 20 steps.
      SetAtomWord(p, kGradSteps, id == IDC_FILL_STEPPED ? AtomWord(p, kGradEndBlend) : 0);
      PostRefresh(dialog);
      return true;
    case IDC_FILL_BLEND_HUE: {
      if (notice != BN_CLICKED) return true;
      const int word = BlendFlagsWord(kind);
      uint16_t flags = AtomWord(p, word);
      // The other bits of the flags word are kept.
      flags = IsDlgButtonChecked(dialog, id) ? uint16_t(flags | FILL_BLEND_HUE) : uint16_t(flags & ~FILL_BLEND_HUE);
      SetAtomWord(p, word, flags);
      RedrawPreview(dialog, kind);
      return true;
    }
    case IDC_FILL_STEPS:
    case IDC_FILL_START_BLEND:
    case IDC_FILL_END_BLEND:
      if (notice == EN_CHANGE)
        BlendFieldChanged(dialog, kind, id == IDC_FILL_STEPS         ? BF_STEPS
                                        : id == IDC_FILL_START_BLEND ? BF_START_BLEND
                                                                     : BF_END_BLEND,
                          id);
      // Notices other than a change count as taken too, so they go no further.
      return true;
  }
  return false;
}

// While typing, text that is no number is passed over and the old value stays. This test on OK and
// Apply refuses such text, stopping at the first bad field, which WholeField selects.
bool BlendFieldsValid(HWND dialog) {
  for (int id : {IDC_FILL_STEPS, IDC_FILL_START_BLEND, IDC_FILL_END_BLEND})
    if (!WholeField(dialog, id, false)) return false;
  return true;
}

// ---- Commands every dialog shares ---------------------------------------------------

void FinishDialog(HWND dialog, int result) {
  // OK and Cancel both leave through here, so that a running timer or a held capture does not
  // outlast the dialog.
  if (FillDialogs.timer) {
    KillTimer(dialog, kSampleTimerId);
    FillDialogs.timer = 0;
  }
  if (FillDialogs.dragging) {
    ReleaseCapture();
    FillDialogs.dragging = 0;
  }
  EndDialog(dialog, result);
}

void CancelDialog(HWND dialog) {
  // The edits were made in place, so leaving without them means restoring. The line effect has a
  // copy of its own and is put back separately.
  RestoreAttributes(&FillDialogs.snapshot);
  CopyWords(CurrentAttributes.lineEffect, FillDialogs.lineEffect, kLineEffectWords);
  FinishDialog(dialog, 0);
}

// The snapshot taken when a dialog opens; the dialog state is reset.
void OpenDialog() {
  // Has to run before InitColorButtons, which may already change a colour's kind; the snapshot
  // would otherwise include that change and Cancel would keep it.
  SaveAttributes(&FillDialogs.snapshot);
  CopyWords(FillDialogs.lineEffect, CurrentAttributes.lineEffect, kLineEffectWords);
  FillDialogs.markerX = FillDialogs.markerY = -1;
  FillDialogs.dragging = 0;
  FillDialogs.timer = 0;
  FillDialogs.refreshing = 0;
}

// What all four answer alike: colours, "Mor&e >>", Cancel, help, the owner
// drawn samples. True when the message was taken; *result is the answer.
bool CommonMessage(HWND dialog, FillDialogKind kind, UINT message, WPARAM wParam, LPARAM lParam, BOOL* result) {
  *result = TRUE;
  if (IsDialogHelpRequest(message, wParam)) {
    ShowHelp(kHelpContext, kKinds[kind].helpContext);
    return true;
  }
  switch (message) {
    case WM_DRAWITEM:
      *result = DrawOwnerDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)) ? TRUE : FALSE;
      return true;
    case WM_COMMAND: {
      // In 16-bit Windows wParam is the control's id alone, and the notice is in the high word of
      // lParam.
      const int id = int(wParam);
      const UINT notice = HIWORD(lParam);
      switch (id) {
        case IDC_FILL_START_MIX:
        case IDC_FILL_START_NAMED:
        case IDC_FILL_END_MIX:
        case IDC_FILL_END_NAMED:
          if (notice == BN_CLICKED) {
            CheckRadioButton(dialog, id <= IDC_FILL_START_NAMED ? IDC_FILL_START_MIX : IDC_FILL_END_MIX,
                             id <= IDC_FILL_START_NAMED ? IDC_FILL_START_NAMED : IDC_FILL_END_NAMED, id);
            EditDialogColour(dialog, id);
          }
          return true;
        case SI_START:
        case SI_END:
        case SI_LINE_COLOUR:
          // Opens the editor that fits the radio now checked in the swatch's group.
          if (notice == BN_DOUBLECLICKED) EditDialogColour(dialog, CheckedColourRadio(dialog, id));
          return true;
        case IDC_FILL_MORE:
          FillDialogs.compact[kind] = FillDialogs.compact[kind] ? 0 : 1;
          PostRefresh(dialog);
          return true;
        case IDCANCEL:
          CancelDialog(dialog);
          return true;
      }
      // OK, Apply and the remaining controls differ by dialog and go to the command handler of the
      // kind.
      return false;
    }
  }
  return false;
}

void FillAngleList(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_FILL_CHOICE);
  for (int i = 0; i < kAngleListItems; ++i) {
    char text[kFieldTextSize];
    // Gives 0, 45 and so on up to 315. AngleChanged reads the chosen item's text, so the index
    // needs no decoding.
    std::snprintf(text, sizeof text, "%d", i * kAngleListStep);
    SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
}

void FillListByIds(HWND dialog, const UINT* ids, int count) {
  HWND list = GetDlgItem(dialog, IDC_FILL_CHOICE);
  for (int i = 0; i < count; ++i) AddComboStringById(AppInstance, list, ids[i]);
}

int SelectedChoice(HWND dialog) {
  // The error answer is -1 in 16 bits; narrowing first keeps it negative, which callers test for,
  // where it might otherwise read as 65535.
  return int(int16_t(SendDlgItemMessage(dialog, IDC_FILL_CHOICE, CB_GETCURSEL, 0, 0)));
}

void SelectChoice(HWND dialog, int index) {
  SendDlgItemMessage(dialog, IDC_FILL_CHOICE, CB_SETCURSEL, WPARAM(index), 0);
}

// ---- Gradient ---------------------------------------------------------------------

void RefreshGradient(HWND dialog) {
  LayOut(dialog, FD_GRADIENT);
  ShowNumber(dialog, IDC_FILL_CHOICE, AtomShort(CurrentAttributes.gradient, kGradAngle) / kTenthsPerDegreeInt);
  ShowBlend(dialog, FD_GRADIENT);
  Redraw(dialog, SI_START);
  Redraw(dialog, SI_END);
  RedrawPreview(dialog, FD_GRADIENT);
}

// A typed or chosen angle from -360 to 360 degrees; anything else is left.
void AngleChanged(HWND dialog, UINT notice) {
  if (FillDialogs.refreshing) return;
  char text[kListTextSize] = "";
  if (notice == CBN_SELCHANGE) {
    const int index = SelectedChoice(dialog);
    if (index < 0) return;
    // When the selection changes the edit part does not yet hold the new text, so it is fetched
    // from the list.
    SendDlgItemMessage(dialog, IDC_FILL_CHOICE, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text));
  } else if (notice == CBN_EDITCHANGE) {
    FieldText(dialog, IDC_FILL_CHOICE, text, sizeof text);
  } else {
    return;
  }
  double degrees = 0;
  // A half-typed text leaves the stored angle and the preview as they are.
  if (GetDlgFieldReal(&degrees, text, HWND(), 0) != 0) return;
  if (degrees < -kAngleLimitDegrees || degrees > kAngleLimitDegrees) return;
  // 22.5 degrees is stored as 225.
  SetAtomWord(CurrentAttributes.gradient, kGradAngle, uint16_t(RoundToShort(degrees * kTenthsPerDegree)));
  RedrawPreview(dialog, FD_GRADIENT);
}

void OkOrApplyFill(HWND dialog, int id) {
  // OK changes nothing in the selection here: it closes with 1 and leaves the edited attributes to
  // the caller.
  if (id == IDOK) {
    FinishDialog(dialog, 1);
    return;
  }
  ApplyAttributesToSelection(AK_FILL, nullptr);
}

bool GradientCommand(HWND dialog, int id, UINT notice) {
  // The shared step and blend controls are tried first; what remains belongs to this dialog.
  if (BlendCommand(dialog, FD_GRADIENT, id, notice)) return true;
  switch (id) {
    case IDC_FILL_CHOICE:
      AngleChanged(dialog, notice);
      return true;
    case IDOK:
    case IDC_FILL_APPLY:
      if (BlendFieldsValid(dialog) && WholeField(dialog, IDC_FILL_CHOICE, true)) OkOrApplyFill(dialog, id);
      return true;
  }
  return false;
}

// ---- Radial -----------------------------------------------------------------------

void RefreshRadial(HWND dialog) {
  const uint16_t* p = CurrentAttributes.radial;
  LayOut(dialog, FD_RADIAL);
  SelectChoice(dialog, AtomByte(p, kRadShapeByte));
  ShowNumber(dialog, IDC_FILL_OFFSET_X, AtomShort(p, kRadCentreX));
  ShowNumber(dialog, IDC_FILL_OFFSET_Y, AtomShort(p, kRadCentreY));
  ShowBlend(dialog, FD_RADIAL);
  Redraw(dialog, SI_START);
  Redraw(dialog, SI_END);
  RedrawPreview(dialog, FD_RADIAL);
}

void OffsetRefused() {
  MessageBoxById(IDS_CAP_RADIAL_FILL, IDS_CENTRE_OFFSET_RANGE, nullptr, MB_OK | MB_ICONINFORMATION);
}

bool WithinOffsetRange(double x, double y) {
  return std::fabs(x) <= kMaxCentreOffset && std::fabs(y) <= kMaxCentreOffset;
}

// Both offsets as typed: stored when both are within 100 %, the message
// otherwise; texts that are not numbers yet are left alone.
void OffsetChanged(HWND dialog) {
  if (FillDialogs.refreshing) return;
  double x = 0, y = 0;
  // Both fields are read whichever one changed, because the range test and the store work on the
  // pair.
  if (!TypedNumber(dialog, IDC_FILL_OFFSET_X, &x) || !TypedNumber(dialog, IDC_FILL_OFFSET_Y, &y)) return;
  if (!WithinOffsetRange(x, y)) {
    OffsetRefused();
    return;
  }
  SetAtomWord(CurrentAttributes.radial, kRadCentreX, uint16_t(RoundToShort(x)));
  SetAtomWord(CurrentAttributes.radial, kRadCentreY, uint16_t(RoundToShort(y)));
  RedrawPreview(dialog, FD_RADIAL);
}

bool OffsetFieldsValid(HWND dialog) {
  double values[2] = {0, 0};
  const int ids[2] = {IDC_FILL_OFFSET_X, IDC_FILL_OFFSET_Y};
  for (int i = 0; i < 2; ++i) {
    char text[kFieldTextSize];
    FieldText(dialog, ids[i], text, sizeof text);
    // Unlike the reading during typing, this names the dialog and the field, so that a bad number
    // is reported there. The range is tested once both texts are numbers.
    if (GetDlgFieldReal(&values[i], text, dialog, ids[i]) != 0) return false;
  }
  if (WithinOffsetRange(values[0], values[1])) return true;
  OffsetRefused();
  return false;
}

void FillShapeList(HWND dialog) {
  UINT ids[kRadialShapes];
  for (int i = 0; i < kRadialShapes; ++i) ids[i] = IDS_RADIAL_SHAPE_FIRST + UINT(i);
  FillListByIds(dialog, ids, kRadialShapes);
}

bool RadialCommand(HWND dialog, int id, UINT notice) {
  if (BlendCommand(dialog, FD_RADIAL, id, notice)) return true;
  switch (id) {
    case IDC_FILL_CHOICE:
      if (notice == CBN_SELCHANGE) {
        const int index = SelectedChoice(dialog);
        // No selection comes as -1. The shape byte is the list index itself, unlike the texture
        // styles, which have codes.
        if (index >= 0 && index < kRadialShapes) {
          SetAtomByte(CurrentAttributes.radial, kRadShapeByte, uint8_t(index));
          RedrawPreview(dialog, FD_RADIAL);
        }
      }
      return true;
    case IDC_FILL_OFFSET_X:
    case IDC_FILL_OFFSET_Y:
      if (notice == EN_CHANGE) OffsetChanged(dialog);
      return true;
    case IDOK:
    case IDC_FILL_APPLY:
      if (BlendFieldsValid(dialog) && OffsetFieldsValid(dialog)) OkOrApplyFill(dialog, id);
      return true;
  }
  return false;
}

// ---- Textured fill and textured line ------------------------------------------------

// Where a textured dialog keeps its parameter bytes and its sample.
struct TexturedParts {
  uint16_t* atom;
  // The byte of row 0; the parameter of row n lies n bytes further on.
  int paramsByte;
  int sample;
};
TexturedParts PartsOf(FillDialogKind kind) {
  AttributeState& s = CurrentAttributes;
  if (kind == FD_TEXTURED_LINE) return TexturedParts{s.lineEffect, kLineEffectParamsByte, SI_TEXTURED_LINE};
  return TexturedParts{s.texture, kTexParamsByte, SI_TEXTURE};
}

void ShowParamValue(HWND dialog, int row, int value) {
  // A byte of 128 shows as 50.2% and 255 as 100.0%.
  SetDlgItemPrintf(dialog, IDC_FILL_PARAM_VALUE + row, "%.1f%%", value * 100.0 * (1.0 / kParamHighest));
}

void ShowParams(HWND dialog, FillDialogKind kind) {
  const TexturedParts parts = PartsOf(kind);
  for (int row = 0; row < kParamRows; ++row) {
    const int value = AtomByte(parts.atom, parts.paramsByte + row);
    SetScrollPos(GetDlgItem(dialog, IDC_FILL_PARAM_BAR + row), SB_CTL, value, TRUE);
    ShowParamValue(dialog, row, value);
  }
}

void RefreshTexture(HWND dialog) {
  const uint16_t* p = CurrentAttributes.texture;
  const uint16_t style = AtomWord(p, kTexStyle);
  LayOut(dialog, FD_TEXTURE);
  // A style that is not in the table gives -1, which clears the selection; TextureParamLabels then
  // hides the rows.
  SelectChoice(dialog, TextureCodeToIndex(style));
  ShowParams(dialog, FD_TEXTURE);
  TextureParamLabels(dialog, style);
  CheckRadioButton(dialog, IDC_TEXTURE_PAGE, IDC_TEXTURE_PATH,
                   (AtomWord(p, kTexFlags) & TEXTURE_ALIGN) ? IDC_TEXTURE_PAGE : IDC_TEXTURE_PATH);
  Redraw(dialog, SI_START);
  Redraw(dialog, SI_END);
  Redraw(dialog, SI_TEXTURE);
}

void RefreshTexturedLine(HWND dialog) {
  const uint16_t code = AtomWord(CurrentAttributes.lineEffect, kLineEffectCode);
  LayOut(dialog, FD_TEXTURED_LINE);
  SelectChoice(dialog, EffectCodeToIndex(code));
  ShowParams(dialog, FD_TEXTURED_LINE);
  EffectParamLabels(dialog, code);
  CheckColourRadios(dialog, FD_TEXTURED_LINE);
  Redraw(dialog, SI_LINE_COLOUR);
  Redraw(dialog, SI_TEXTURED_LINE);
}

// The range must be set before ShowParams sets positions, because Windows holds a position to the
// range. The lists and bars are prepared ahead of the first refresh for this reason.
void InitParamBars(HWND dialog) {
  for (int row = 0; row < kParamRows; ++row)
    SetScrollRange(GetDlgItem(dialog, IDC_FILL_PARAM_BAR + row), SB_CTL, 0, kParamHighest, FALSE);
}

// A parameter bar moved: the byte and its percentage follow at once, the
// sample when the bar has rested for the timer's delay.
void ParamScrolled(HWND dialog, FillDialogKind kind, WPARAM code, LPARAM lParam) {
  // In 16-bit Windows the bar's window is in the high word of lParam and the thumb position in the
  // low word.
  HWND bar{HIWORD(lParam)};
  const int row = int16_t(GetWindowWord(bar, GWW_ID)) - IDC_FILL_PARAM_BAR;
  // A bar that is not one of the parameter rows must not reach a byte outside the parameters.
  if (row < 0 || row >= kParamRows) return;
  const TexturedParts parts = PartsOf(kind);
  const int before = AtomByte(parts.atom, parts.paramsByte + row);
  const int value = ScrollBarStep(bar, UINT(code), int16_t(LOWORD(lParam)), before, 0, kParamHighest);
  SetAtomByte(parts.atom, parts.paramsByte + row, uint8_t(value));
  ShowParamValue(dialog, row, value);
  // Setting the same timer id again restarts the delay, so steady scrolling keeps putting the
  // sample off. A failed SetTimer stores 0, and FinishDialog then has nothing to stop.
  FillDialogs.timer = SetTimer(dialog, kSampleTimerId, kSampleTimerDelay, nullptr) ? kSampleTimerId : 0;
}

void SampleTimer(HWND dialog, FillDialogKind kind, WPARAM id) {
  if (id != kSampleTimerId) return;
  // A Windows timer repeats until it is stopped; one redraw is wanted.
  KillTimer(dialog, kSampleTimerId);
  FillDialogs.timer = 0;
  Redraw(dialog, PartsOf(kind).sample);
}

void ShowRows(HWND dialog, const RowLabels& labels) {
  for (int row = 0; row < kParamRows; ++row) {
    const char* label = labels[row];
    if (label) SetDlgItemText(dialog, IDC_FILL_PARAM_LABEL + row, label);
    // Labels, bars and values are three runs of ids, so adding the row to the first id of a run
    // reaches that row's control.
    for (int id : {IDC_FILL_PARAM_LABEL, IDC_FILL_PARAM_BAR, IDC_FILL_PARAM_VALUE}) {
      HWND control = GetDlgItem(dialog, id + row);
      if (control) ShowWindow(control, label ? SW_SHOWNA : SW_HIDE);
    }
  }
}

// The textured line is drawn with round ends and joins and no arrowheads;
// its effect atom carries them to the caller.
void PrepareTexturedLine() {
  AttributeState& s = CurrentAttributes;
  s.cap = kTexturedLineCap;
  s.join = kTexturedLineJoin;
  s.startEnd = 0;
  s.endEnd = 0;
  // The cap is in the low bits and the join starts at bit 2: 1 | 1 << 2 gives 5.
  SetAtomByte(s.lineEffect, kLineCapJoinByte, uint8_t(kTexturedLineCap | kTexturedLineJoin << kJoinShift));
  SetAtomByte(s.lineEffect, kLineStartEndByte, 0);
  SetAtomByte(s.lineEffect, kLineEndEndByte, 0);
}

void FillStyleList(HWND dialog) {
  UINT ids[kTextureStyles];
  for (int i = 0; i < kTextureStyles; ++i) ids[i] = kStyles[i].name;
  FillListByIds(dialog, ids, kTextureStyles);
}

void FillEffectList(HWND dialog) {
  UINT ids[kLineEffects];
  for (int i = 0; i < kLineEffects; ++i) ids[i] = IDS_LINE_EFFECT_FIRST + UINT(i);
  FillListByIds(dialog, ids, kLineEffects);
}

bool TextureCommand(HWND dialog, int id, UINT notice) {
  uint16_t* p = CurrentAttributes.texture;
  switch (id) {
    case IDC_FILL_CHOICE:
      if (notice == CBN_SELCHANGE) {
        const uint16_t code = TextureIndexToCode(SelectedChoice(dialog));
        // Code 0 means that no listed style is selected, and the stored style is kept.
        if (code) SetAtomWord(p, kTexStyle, code);
        SendMessage(dialog, kAttributesRefreshMessage, 0, 0);
      }
      return true;
    case IDC_TEXTURE_PAGE:
    case IDC_TEXTURE_PATH: {
      if (notice != BN_CLICKED) return true;
      const uint16_t flags = AtomWord(p, kTexFlags);
      // Page sets the align bit and Path clears it; the other flag bits stay as they are.
      SetAtomWord(p, kTexFlags,
                  id == IDC_TEXTURE_PAGE ? uint16_t(flags | TEXTURE_ALIGN) : uint16_t(flags & ~TEXTURE_ALIGN));
      SendMessage(dialog, kAttributesRefreshMessage, 0, 0);
      return true;
    }
    // No field test is needed as in the gradient and radial dialogs: the values here come from
    // lists, radios and bars and are stored as they change.
    case IDOK:
      FinishDialog(dialog, 1);
      return true;
    case IDC_FILL_APPLY:
      ApplyAttributesToSelection(AK_FILL, nullptr);
      return true;
  }
  return false;
}

bool TexturedLineCommand(HWND dialog, int id, UINT notice) {
  switch (id) {
    case IDC_FILL_CHOICE:
      if (notice == CBN_SELCHANGE) {
        const int index = SelectedChoice(dialog);
        if (index >= 0 && index < kLineEffects)
          SetAtomWord(CurrentAttributes.lineEffect, kLineEffectCode, EffectIndexToCode(index));
        SendMessage(dialog, kAttributesRefreshMessage, 0, 0);
      }
      return true;
    case IDOK:
      PrepareTexturedLine();
      FinishDialog(dialog, 1);
      return true;
    case IDC_FILL_APPLY:
      // The round ends have to be in the attributes before they are applied to the selected lines.
      PrepareTexturedLine();
      ApplyAttributesToSelection(AK_LINE, nullptr);
      return true;
  }
  return false;
}

void InitTextureLists(HWND dialog) {
  FillStyleList(dialog);
  InitParamBars(dialog);
}
void InitEffectLists(HWND dialog) {
  FillEffectList(dialog);
  InitParamBars(dialog);
}

// What each dialog does of its own: its lists, its refresh, its commands.
struct DialogHandlers {
  // Called once, when the dialog opens. The refresh runs many times and so must not add list
  // items.
  void (*fillLists)(HWND dialog);
  void (*refresh)(HWND dialog);
  bool (*command)(HWND dialog, int id, UINT notice);
};
const DialogHandlers kHandlers[kFillDialogKinds] = {
    {FillAngleList, RefreshGradient, GradientCommand},
    {FillShapeList, RefreshRadial, RadialCommand},
    {InitTextureLists, RefreshTexture, TextureCommand},
    {InitEffectLists, RefreshTexturedLine, TexturedLineCommand},
};

BOOL FillDialogProc(FillDialogKind kind, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const DialogHandlers& handlers = kHandlers[kind];
  if (message == WM_INITDIALOG) {
    // The order matters: the snapshot comes before anything changes, and the lists are filled
    // before InitColorButtons sends the first refresh, which selects an item in them.
    OpenDialog();
    handlers.fillLists(dialog);
    InitColorButtons(dialog);
    // FALSE tells Windows to leave the focus where InitColorButtons put it.
    return FALSE;
  }
  BOOL result = FALSE;
  if (CommonMessage(dialog, kind, message, wParam, lParam, &result)) return result;
  // The gradient and the radial have a preview with a marker; the two textured dialogs have
  // parameter bars and the sample timer instead.
  const bool previewed = kind == FD_GRADIENT || kind == FD_RADIAL;
  switch (message) {
    case kAttributesRefreshMessage:
      handlers.refresh(dialog);
      return TRUE;
    case MSGFRAME_NOTIFY:
      if (!previewed) break;
      PreviewMessage(dialog, kind, UINT(wParam), reinterpret_cast<const MsgFrameRecord*>(lParam));
      return TRUE;
    case WM_HSCROLL:
      if (previewed) break;
      ParamScrolled(dialog, kind, wParam, lParam);
      return TRUE;
    case WM_TIMER:
      if (previewed) break;
      SampleTimer(dialog, kind, wParam);
      return TRUE;
    case WM_COMMAND:
      if (handlers.command(dialog, int(wParam), HIWORD(lParam))) return TRUE;
      break;
  }
  return FALSE;
}

}  // namespace

// A dialog procedure's parameters have no room for the kind, so each template has an entry of its
// own that adds it.
BOOL CALLBACK FILLGRADDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return FillDialogProc(FD_GRADIENT, dialog, message, wParam, lParam);
}
BOOL CALLBACK FILLRADDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return FillDialogProc(FD_RADIAL, dialog, message, wParam, lParam);
}
BOOL CALLBACK TEXTUREDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return FillDialogProc(FD_TEXTURE, dialog, message, wParam, lParam);
}
BOOL CALLBACK TEXTURESTRKDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return FillDialogProc(FD_TEXTURED_LINE, dialog, message, wParam, lParam);
}

// ---- Shared services ------------------------------------------------------------------

bool IsFillDialogTemplate(UINT templateId) {
  for (const DialogKindInfo& k : kKinds)
    if (k.templateId == templateId) return true;
  return false;
}

int RunFillDialog(UINT templateId, HWND parent) {
  for (const DialogKindInfo& k : kKinds) {
    if (k.templateId != templateId) continue;
    RegisterProgramDialogs();
    // A dialog cannot be created while the window class of one of its controls is unknown, so the
    // classes are registered first.
    RegisterMsgFrameClass(AppInstance);
    return RunDialog(AppInstance, templateId, parent, k.proc);
  }
  // No dialog here has this template. A dialog that ran ends with 1 after OK or 0 after Cancel.
  return -1;
}

void InitColorButtons(HWND dialog) {
  AttributeState& s = CurrentAttributes;
  const FillDialogKind kind = KindOf(dialog);
  if (kind == FD_TEXTURED_LINE) {
    MakeMixedWhenNone(s.lineColour);
  } else {
    MakeMixedWhenNone(s.startColour);
    MakeMixedWhenNone(s.endColour);
  }
  CheckColourRadios(dialog, kind);
  // The refresh below may change the height but not the position, so the top left corner stays
  // where centring put it.
  CenterDialog(dialog);
  SendMessage(dialog, kAttributesRefreshMessage, 0, 0);
  HWND ok = GetDlgItem(dialog, IDOK);
  if (ok) SetFocus(ok);
}

void DrawPreviewMarker(HDC dc, int x, int y, BOOL hollow) {
  // With a HandleHalfSize of 6, h is 4 and q is 2: an octagon 8 across with its corners cut by 2.
  const int h = HandleHalfSize - kMarkerInset;
  const int q = h / 2;
  const POINT corners[kOctagonCorners] = {{x - h, y - q}, {x - q, y - h}, {x + q, y - h}, {x + h, y - q},
                                          {x + h, y + q}, {x + q, y + h}, {x - q, y + h}, {x - h, y + q}};
  // Drawn by inverting, so the same call a second time removes the marker. The hollow form inverts
  // an outline, the other a filled shape without one.
  const int oldRop = SetROP2(dc, R2_NOTXORPEN);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(hollow ? BLACK_PEN : NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(hollow ? NULL_BRUSH : BLACK_BRUSH));
  Polygon(dc, corners, kOctagonCorners);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  SetROP2(dc, oldRop);
}

int ScrollBarStep(HWND bar, UINT code, int thumb, int value, int minimum, int maximum) {
  if (!bar) return value;
  // Codes not listed, such as the end of a scroll, leave the value as it was. The thumb position
  // counts just for the two thumb codes.
  switch (code) {
    case SB_LINEUP: value -= kLineStep; break;
    case SB_LINEDOWN: value += kLineStep; break;
    case SB_PAGEUP: value -= kPageStep; break;
    case SB_PAGEDOWN: value += kPageStep; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: value = thumb; break;
  }
  if (value < minimum) value = minimum;
  // A page down from 250 gives 260, which is held to 255 when that is the maximum.
  if (value > maximum) value = maximum;
  // A scroll bar control does not keep a new position by itself; without this the thumb would jump
  // back.
  SetScrollPos(bar, SB_CTL, value, TRUE);
  return value;
}

void TextureParamLabels(HWND dialog, uint16_t style) {
  const int index = TextureCodeToIndex(style);
  // An unknown code shows no rows, not those of some other style.
  ShowRows(dialog, index < 0 ? kNoRows : *kStyles[index].rows);
}

void EffectParamLabels(HWND dialog, uint16_t code) {
  const int index = EffectCodeToIndex(code);
  ShowRows(dialog, index < 0 ? kNoRows : *kEffects[index].rows);
}

uint16_t EffectIndexToCode(int index) {
  return index >= 0 && index < kLineEffects ? kEffects[index].code : 0;
}

int EffectCodeToIndex(uint16_t code) {
  for (int i = 0; i < kLineEffects; ++i)
    if (kEffects[i].code == code) return i;
  return -1;
}

// The list index and the code differ from the seventh entry on: index 6 is code 65. An index
// outside the table gives 0, which TextureCommand takes as no choice.
uint16_t TextureIndexToCode(int index) {
  return index >= 0 && index < kTextureStyles ? kStyles[index].code : 0;
}

int TextureCodeToIndex(uint16_t code) {
  for (int i = 0; i < kTextureStyles; ++i)
    if (kStyles[i].code == code) return i;
  return -1;
}

bool SetBlendField(uint16_t* params, BlendField field, int value) {
  // Refused values change nothing, so a 0 typed on the way to another number does not turn the
  // blend smooth.
  if (value < kBlendLowest || value > kBlendHighest) return false;
  const uint16_t steps = AtomWord(params, kGradSteps);
  bool endFollows = false;
  switch (field) {
    case BF_STEPS:
      // An end blend equal to the step count is taken to mean up to the last step, so it moves
      // along: steps and end of 20 both become 30 when 30 is typed.
      endFollows = AtomWord(params, kGradEndBlend) == steps;
      if (endFollows) SetAtomWord(params, kGradEndBlend, uint16_t(value));
      SetAtomWord(params, kGradSteps, uint16_t(value));
      break;
    case BF_START_BLEND: SetAtomWord(params, kGradStartBlend, uint16_t(value)); break;
    case BF_END_BLEND: SetAtomWord(params, kGradEndBlend, uint16_t(value)); break;
  }
  // Puts the order start <= end <= steps back after the change. With start 5 and end 10, lowering
  // 20 steps to 4 brings the end down to 4 and the start to 3; the start does not go below 1.
  const int newSteps = AtomWord(params, kGradSteps);
  int end = AtomWord(params, kGradEndBlend);
  if (end > newSteps) end = newSteps;
  SetAtomWord(params, kGradEndBlend, uint16_t(end));
  if (end < AtomWord(params, kGradStartBlend))
    SetAtomWord(params, kGradStartBlend, uint16_t(end - 1 < kBlendLowest ? kBlendLowest : end - 1));
  return endFollows;
}

int16_t GradientAngleOfPoint(int x, int y, int centreX, int centreY) {
  // Measured anticlockwise from the right, with y turned round because it grows downwards: a point
  // straight above the centre gives 900.
  int16_t angle = RoundToShort(std::atan2(double(centreY - y), double(x - centreX)) * kTenthsPerRadian);
  // The arc tangent answers negative angles for the lower half; adding a turn makes straight below
  // 2700 where it was -900.
  if (angle < 0) angle = int16_t(angle + kTenthsPerTurn);
  return angle;
}

// A point at x 150 in a width of 200 gives (15000 - 10000) / 200 = 25. Multiplying before dividing
// keeps the whole percent. An empty preview gives 0 instead of a division by zero, and a point
// outside it gives an offset beyond 50.
void RadialOffsetsOfPoint(int x, int y, int width, int height, int16_t* offsetX, int16_t* offsetY) {
  *offsetX = width > 0 ? int16_t((kPercent * x - kPercent * (width / 2)) / width) : 0;
  *offsetY = height > 0 ? int16_t((kPercent * (height / 2) - kPercent * y) / height) : 0;
}
