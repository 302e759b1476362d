// The Scale, Rotate, Skew and Mirror dialogs: the transforms of the
// Selection, Rotate, Skew and Mirror tools by number. Each keeps its choices
// in TransformDialogs for the run, measures the selection, finishes the
// current tool and sends one Modify request, on the selection or (Copy) on
// a copy of it.
#include <cmath>
#include <cstdio>

#include "base/dlgfields.h"
#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/msgbox.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/units.h"
#include "base/viewtable.h"
#include "base/status.h"
#include "model/atoms.h"
#include "model/geometry.h"
#include "model/liststore.h"
#include "render/views.h"
#include "tools/transformtools.h"

namespace {

constexpr int16_t kScaleHelp = 1210;
constexpr int16_t kRotateHelp = 1211;
constexpr int16_t kSkewHelp = 1212;
constexpr int16_t kMirrorHelp = 1213;

constexpr uint16_t kCopyFlag = 4;
// A typed number is read from at most this many characters.
constexpr int kFieldChars = 19;
constexpr double kMinScaleFactor = 0.1;
constexpr double kMaxScaleFactor = 10.0;
constexpr double kPercent = 0.01;
constexpr double kSkewLimitDegrees = 86.0;
constexpr double kRadiansPerDegree = 0.01745329252;
constexpr int16_t kFullTurn = 360;
constexpr int kSelectAllEnd = 0x7FFF;

// The fixed point, centre or mirror point choices.
enum CentreChoice : int16_t { CC_LOWER_LEFT = 0, CC_CENTRE = 1, CC_LAST_POINT = 2 };
// The Skew dialog's edges, as the settings keep them.
constexpr int16_t kSkewRightEdge = 0;
constexpr int16_t kSkewTopEdge = 1;

// The walk of GetSelectionBounds: the layers, hidden and locked skipped.
constexpr int16_t kFirstLayer = 1;
constexpr int16_t kLastLayer = 250;
constexpr int kLocOpenWalk = 1201;
constexpr int kLocWalk = 1204;

// What an open dialog holds until it is applied.
struct OpenDialog {
  uint16_t copyFlag;
  int16_t choice;
};
OpenDialog g_dlg{};

void ShowNumber(HWND dlg, int id, double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%0.1f", value);
  for (char* c = text; *c; ++c)
    if (*c == '.') *c = DecimalSeparator;
  SetDlgItemText(dlg, id, text);
}

// The number of a field; false (the field refused, beeped and selected)
// when it is not one.
bool ReadNumber(HWND dlg, int id, double* out) {
  char text[kFieldChars + 1] = "";
  GetDlgItemText(dlg, id, text, sizeof text);
  return GetDlgFieldReal(out, text, dlg, id) == 0;
}

void FocusAndSelect(HWND dlg, int id) {
  HWND field = GetDlgItem(dlg, id);
  SetFocus(field);
  SendMessage(field, EM_SETSEL, 0, MAKELPARAM(0, kSelectAllEnd));
}

void AddBox(Box* into, const uint16_t* atom, int at) {
  Coord xmin = AtomShort(atom, at + kBoxXMin), xmax = AtomShort(atom, at + kBoxXMax);
  Coord ymin = AtomShort(atom, at + kBoxYMin), ymax = AtomShort(atom, at + kBoxYMax);
  if (xmin < into->xmin) into->xmin = xmin;
  if (xmax > into->xmax) into->xmax = xmax;
  if (ymin < into->ymin) into->ymin = ymin;
  if (ymax > into->ymax) into->ymax = ymax;
}

// Adds the boxes of the object's subpaths (a path) or text lines (a text).
void AddObjectBoxes(Box* box, const uint16_t* object) {
  uint8_t part = AtomTypeByte(object) == AT_INST ? AT_SUBPATH : AT_TEXT_LINE;
  int at = part == AT_SUBPATH ? kSubpathBox : kLineBox;
  for (const uint16_t* a : ChildAtoms(object, kInstHeaderWords)) {
    if (AtomLength(a) == 0) break;
    if (AtomTypeByte(a) == part) AddBox(box, a, at);
  }
}

// A path object that holds a bitmap is a bitmap, which the dialogs leave
// alone.
bool HoldsBitmap(const uint16_t* object) {
  for (const uint16_t* a : ChildAtoms(object, kInstHeaderWords)) {
    if (AtomLength(a) == 0) break;
    if (AtomTypeByte(a) == AT_SUBPATH && (AtomWord(a, kSubpathFlags) & SF_BITMAP)) return true;
  }
  return false;
}

// Half the box's extent from its low edge, the half truncated toward zero
// (an odd extent rounds toward the low edge, on either side of 0); the
// extent is taken in 32 bits, so that a selection wider than half the
// coordinate range keeps its middle.
Coord MiddleOf(Coord low, Coord high) { return Coord((int32_t(high) - low) / 2 + low); }

// The centre by the choice.
CoordPoint CentreOf(const Box& box, int16_t choice) {
  switch (choice) {
    case CC_LOWER_LEFT: return CoordPoint{box.xmin, box.ymin};
    case CC_LAST_POINT: {
      CoordPoint last = RulerOrigin, origin = RulerOrigin;
      GetLastPointAndOrigin(CurrentViewSlot, &last, &origin);
      return last;
    }
  }
  return CoordPoint{MiddleOf(box.xmin, box.xmax), MiddleOf(box.ymin, box.ymax)};
}

// The current tool shows the new state.
void RefreshActiveView() {
  if (ActiveViewWindow && IsWindow(ActiveViewWindow)) SendMessage(ActiveViewWindow, WM_MOUSEMOVE, 0, 0);
}

bool IsHelpKey(UINT msg, WPARAM wParam) { return msg == WM_KEYDOWN && wParam == VK_F1; }

// ---- Scale ----------------------------------------------------------------------------

BOOL InitScale(HWND dlg) {
  const TransformDialogSettings& t = TransformDialogs;
  CenterDialog(dlg);
  g_dlg = OpenDialog{0, t.scaleWords[1]};
  bool uniform = t.scaleWords[0] == 0;
  CheckRadioButton(dlg, IDC_SCALE_UNIFORM, IDC_SCALE_NONUNIFORM, uniform ? IDC_SCALE_UNIFORM : IDC_SCALE_NONUNIFORM);
  CheckRadioButton(dlg, IDC_SCALE_LOWER_LEFT, IDC_SCALE_LAST_POINT, IDC_SCALE_LOWER_LEFT + g_dlg.choice);
  CheckDlgButton(dlg, IDC_SCALE_LINE_WIDTH, t.scaleShared ? 1 : 0);
  int focus;
  if (uniform) {
    ShowNumber(dlg, IDC_SCALE_UNIFORM_PERCENT, 100.0 * t.scaleFactors[0]);
    focus = IDC_SCALE_UNIFORM_PERCENT;
  } else {
    ShowNumber(dlg, IDC_SCALE_HORIZONTAL, 100.0 * t.scaleFactors[0]);
    ShowNumber(dlg, IDC_SCALE_VERTICAL, 100.0 * t.scaleFactors[1]);
    focus = IDC_SCALE_HORIZONTAL;
  }
  FocusAndSelect(dlg, focus);
  return FALSE;
}

void ApplyScale(HWND dlg, uint16_t copyFlag) {
  bool uniform = IsDlgButtonChecked(dlg, IDC_SCALE_UNIFORM) != 0;
  double h = 0, v = 0;
  if (uniform) {
    if (!ReadNumber(dlg, IDC_SCALE_UNIFORM_PERCENT, &h)) return;
    v = h;
  } else if (!ReadNumber(dlg, IDC_SCALE_HORIZONTAL, &h) || !ReadNumber(dlg, IDC_SCALE_VERTICAL, &v)) {
    return;
  }
  TransformDialogSettings& t = TransformDialogs;
  g_dlg.copyFlag = copyFlag;
  t.scaleShared = IsDlgButtonChecked(dlg, IDC_SCALE_LINE_WIDTH) ? 1 : 0;
  t.scaleWords[0] = uniform ? 0 : 1;
  h *= kPercent;
  v *= kPercent;
  auto outside = [](double f) { return f < kMinScaleFactor || f > kMaxScaleFactor; };
  if (outside(h) || outside(v)) {
    MessageBoxById(IDS_CAP_SCALE, IDS_SCALE_PERCENT_RANGE, nullptr, MB_ICONINFORMATION);
    FocusAndSelect(dlg, uniform ? IDC_SCALE_UNIFORM_PERCENT : outside(h) ? IDC_SCALE_HORIZONTAL : IDC_SCALE_VERTICAL);
    return;
  }
  t.scaleWords[1] = g_dlg.choice;
  t.scaleFactors[0] = h;
  t.scaleFactors[1] = v;
  Box box;
  bool selected = GetSelectionBounds(&box) != 0;
  EndDialog(dlg, 1);
  FinishToolAction();
  if (!selected) return;
  CoordPoint centre = CentreOf(box, g_dlg.choice);
  ModifyRequest rq{};
  rq.copyMode = g_dlg.copyFlag;
  rq.centreX = centre.x;
  rq.centreY = centre.y;
  rq.scaleX = h;
  rq.scaleY = v;
  rq.scaleLineWidths = uint16_t(t.scaleShared);
  Modify(MK_SCALE, &rq);
  RefreshActiveView();
}

// The buttons every transform dialog has, and its one radio group.
struct DialogButtons {
  int copyId;
  int16_t helpContext;
  void (*apply)(HWND dlg, uint16_t copyFlag);
  int firstRadio;
  int lastRadio;
  // The choice a radio button of the group stands for.
  int16_t (*choiceOf)(int id);
};

BOOL CommonCommand(HWND dlg, int id, const DialogButtons& d) {
  if (id >= d.firstRadio && id <= d.lastRadio) {
    CheckRadioButton(dlg, d.firstRadio, d.lastRadio, id);
    g_dlg.choice = d.choiceOf(id);
    return TRUE;
  }
  if (id == IDOK || id == d.copyId) {
    d.apply(dlg, id == IDOK ? 0 : kCopyFlag);
    return TRUE;
  }
  if (id == IDCANCEL) {
    EndDialog(dlg, 0);
    return TRUE;
  }
  if (id == IDC_DIALOG_HELP) {
    ShowHelp(kHelpContext, d.helpContext);
    return TRUE;
  }
  return FALSE;
}

int16_t ScaleChoice(int id) { return int16_t(id - IDC_SCALE_LOWER_LEFT); }
const DialogButtons kScaleButtons{IDC_SCALE_COPY, kScaleHelp, ApplyScale,
                                  IDC_SCALE_LOWER_LEFT, IDC_SCALE_LAST_POINT, ScaleChoice};

BOOL ScaleCommand(HWND dlg, int id, int code) {
  switch (id) {
    case IDC_SCALE_UNIFORM:
      if (!IsDlgButtonChecked(dlg, id)) {
        CheckRadioButton(dlg, IDC_SCALE_UNIFORM, IDC_SCALE_NONUNIFORM, id);
        SetDlgItemText(dlg, IDC_SCALE_UNIFORM_PERCENT, "100");
      }
      return TRUE;
    case IDC_SCALE_NONUNIFORM:
      if (!IsDlgButtonChecked(dlg, id)) {
        CheckRadioButton(dlg, IDC_SCALE_UNIFORM, IDC_SCALE_NONUNIFORM, id);
        SetDlgItemText(dlg, IDC_SCALE_HORIZONTAL, "100");
        SetDlgItemText(dlg, IDC_SCALE_VERTICAL, "100");
      }
      return TRUE;
    case IDC_SCALE_HORIZONTAL:
    case IDC_SCALE_VERTICAL:
      if (code == EN_SETFOCUS && !IsDlgButtonChecked(dlg, IDC_SCALE_NONUNIFORM))
        CheckRadioButton(dlg, IDC_SCALE_UNIFORM, IDC_SCALE_NONUNIFORM, IDC_SCALE_NONUNIFORM);
      return TRUE;
  }
  return CommonCommand(dlg, id, kScaleButtons);
}

// ---- Rotate and Mirror ----------------------------------------------------------------

// An angle dialog shows its kept angle and centre choice.
void InitAngleDialog(HWND dlg, int field, double angle, int16_t choice, int firstRadio, int lastRadio) {
  CenterDialog(dlg);
  g_dlg = OpenDialog{0, choice};
  ShowNumber(dlg, field, angle);
  CheckRadioButton(dlg, firstRadio, lastRadio, firstRadio + choice);
}

// OK or Copy of the Rotate and Mirror dialogs: the angle is read (the
// dialog stays open on a bad number), the dialog closes, the angle comes
// into a full turn, the tool finishes and the choices are kept. True, with
// the centre, when something is selected to transform.
bool CloseAngleDialog(HWND dlg, int field, uint16_t copyFlag, int16_t* keptChoice, double* keptAngle,
                      CoordPoint* centre) {
  double angle;
  if (!ReadNumber(dlg, field, &angle)) return false;
  g_dlg.copyFlag = copyFlag;
  EndDialog(dlg, 1);
  NormalizeAngle(&angle, kFullTurn);
  FinishToolAction();
  *keptChoice = g_dlg.choice;
  *keptAngle = angle;
  Box box;
  if (!GetSelectionBounds(&box)) return false;
  *centre = CentreOf(box, g_dlg.choice);
  return true;
}

void SendAboutCentre(int16_t kind, ModifyRequest* rq, CoordPoint centre) {
  rq->copyMode = g_dlg.copyFlag;
  rq->centreX = centre.x;
  rq->centreY = centre.y;
  Modify(kind, rq);
  RefreshActiveView();
}

BOOL InitRotate(HWND dlg) {
  const TransformDialogSettings& t = TransformDialogs;
  InitAngleDialog(dlg, IDC_ROTATE_ANGLE, t.rotateAngle, t.rotateWord, IDC_ROTATE_LOWER_LEFT, IDC_ROTATE_LAST_POINT);
  return TRUE;
}

void ApplyRotate(HWND dlg, uint16_t copyFlag) {
  TransformDialogSettings& t = TransformDialogs;
  CoordPoint centre;
  if (!CloseAngleDialog(dlg, IDC_ROTATE_ANGLE, copyFlag, &t.rotateWord, &t.rotateAngle, &centre)) return;
  ModifyRequest rq{};
  SineCosineOfDegrees(t.rotateAngle, &rq.sine, &rq.cosine);
  rq.angle = TurnAngleDegrees(rq.sine, rq.cosine);
  SendAboutCentre(MK_ROTATE, &rq, centre);
}

int16_t RotateChoice(int id) { return int16_t(id - IDC_ROTATE_LOWER_LEFT); }
const DialogButtons kRotateButtons{IDC_ROTATE_COPY, kRotateHelp, ApplyRotate,
                                   IDC_ROTATE_LOWER_LEFT, IDC_ROTATE_LAST_POINT, RotateChoice};
BOOL RotateCommand(HWND dlg, int id) { return CommonCommand(dlg, id, kRotateButtons); }

BOOL InitMirror(HWND dlg) {
  const TransformDialogSettings& t = TransformDialogs;
  InitAngleDialog(dlg, IDC_MIRROR_ANGLE, t.mirrorValue, t.mirrorWord, IDC_MIRROR_LOWER_LEFT, IDC_MIRROR_LAST_POINT);
  return TRUE;
}

// Mirrors across the line through the centre at the angle (0 degrees top
// to bottom across a horizontal line, 90 left to right).
void ApplyMirror(HWND dlg, uint16_t copyFlag) {
  TransformDialogSettings& t = TransformDialogs;
  CoordPoint centre;
  if (!CloseAngleDialog(dlg, IDC_MIRROR_ANGLE, copyFlag, &t.mirrorWord, &t.mirrorValue, &centre)) return;
  ModifyRequest rq{};
  SineCosineOfDegrees(t.mirrorValue, &rq.sine, &rq.cosine);
  SineCosineOfDegrees(-t.mirrorValue, &rq.sine1, &rq.cosine1);
  SendAboutCentre(MK_REFLECT, &rq, centre);
}

int16_t MirrorChoice(int id) { return int16_t(id - IDC_MIRROR_LOWER_LEFT); }
const DialogButtons kMirrorButtons{IDC_MIRROR_COPY, kMirrorHelp, ApplyMirror,
                                   IDC_MIRROR_LOWER_LEFT, IDC_MIRROR_LAST_POINT, MirrorChoice};
BOOL MirrorCommand(HWND dlg, int id) { return CommonCommand(dlg, id, kMirrorButtons); }

// ---- Skew -----------------------------------------------------------------------------

BOOL InitSkew(HWND dlg) {
  CenterDialog(dlg);
  g_dlg = OpenDialog{0, TransformDialogs.skewWord2 == kSkewTopEdge ? kSkewTopEdge : kSkewRightEdge};
  ShowNumber(dlg, IDC_SKEW_ANGLE, TransformDialogs.skewAngle);
  CheckRadioButton(dlg, IDC_SKEW_TOP_EDGE, IDC_SKEW_RIGHT_EDGE,
                   g_dlg.choice == kSkewTopEdge ? IDC_SKEW_TOP_EDGE : IDC_SKEW_RIGHT_EDGE);
  return TRUE;
}

void ApplySkew(HWND dlg, uint16_t copyFlag) {
  double angle;
  if (!ReadNumber(dlg, IDC_SKEW_ANGLE, &angle)) return;
  g_dlg.copyFlag = copyFlag;
  if (angle > kSkewLimitDegrees || angle < -kSkewLimitDegrees) {
    MessageBoxById(IDS_CAP_SKEW, IDS_SKEW_ANGLE_RANGE, nullptr, MB_ICONINFORMATION);
    FocusAndSelect(dlg, IDC_SKEW_ANGLE);
    return;
  }
  TransformDialogs.skewAngle = angle;
  TransformDialogs.skewWord2 = g_dlg.choice;
  Box box;
  bool selected = GetSelectionBounds(&box) != 0;
  EndDialog(dlg, 1);
  FinishToolAction();
  if (!selected) return;
  ModifyRequest rq{};
  rq.copyMode = g_dlg.copyFlag;
  // The top edge slides sideways (code 0), the right edge up or down (3).
  if (g_dlg.choice == kSkewTopEdge) {
    rq.skewMode = uint16_t(SC_TOP);
    rq.skewAmount = RoundToShort(std::tan(angle * -kRadiansPerDegree) * (int32_t(box.ymax) - box.ymin));
  } else {
    rq.skewMode = uint16_t(SC_RIGHT);
    rq.skewAmount = RoundToShort(std::tan(angle * kRadiansPerDegree) * (int32_t(box.xmax) - box.xmin));
  }
  rq.skewBox[0] = box.xmin;
  rq.skewBox[1] = box.xmax;
  rq.skewBox[2] = box.ymin;
  rq.skewBox[3] = box.ymax;
  Modify(MK_SKEW, &rq);
  RefreshActiveView();
}

int16_t SkewChoice(int id) { return id == IDC_SKEW_TOP_EDGE ? kSkewTopEdge : kSkewRightEdge; }
const DialogButtons kSkewButtons{IDC_SKEW_COPY, kSkewHelp, ApplySkew, IDC_SKEW_TOP_EDGE, IDC_SKEW_RIGHT_EDGE,
                                 SkewChoice};
BOOL SkewCommand(HWND dlg, int id) { return CommonCommand(dlg, id, kSkewButtons); }

// The messages every transform dialog answers alike.
BOOL TransformDialogMessage(HWND dlg, UINT msg, WPARAM wParam, int16_t helpContext, BOOL (*init)(HWND),
                            BOOL (*command)(HWND, int)) {
  if (msg == WM_INITDIALOG) return init(dlg);
  if (msg == WM_COMMAND) return command(dlg, int(wParam));
  if (IsHelpKey(msg, wParam)) {
    ShowHelp(kHelpContext, helpContext);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

int16_t GetSelectionBounds(Box* box) {
  *box = Box{kBoundsLimit, -kBoundsLimit, kBoundsLimit, -kBoundsLimit};
  int16_t count = 0;
  StoreCursor walk;
  ListRequest& rq = walk.rq;
  if (IsStatusError(rq.cursor)) {
    ReportFileStatus(IDS_CAP_MEMORY_MANAGER, nullptr, kLocOpenWalk, MB_ICONEXCLAMATION, rq.cursor);
    return 0;
  }
  rq.firstList = kFirstLayer;
  rq.lastList = kLastLayer;
  rq.filter = LF_SKIP_HIDDEN_LOCKED;
  uint16_t st = ListMgr(LM_FIRST, &rq);
  int location = kLocOpenWalk;
  while (st == LS_OK) {
    uint8_t type = AtomTypeByte(rq.atom);
    bool measured = type == AT_INSTTEXT || (type == AT_INST && !HoldsBitmap(rq.atom));
    if ((AtomFlagByte(rq.atom) & AF_SELECTION) && measured) {
      ++count;
      AddObjectBoxes(box, rq.atom);
    }
    st = ListMgr(ListNext, &rq);
    location = kLocWalk;
  }
  if (IsStatusError(st)) ReportFileStatus(IDS_CAP_MEMORY_MANAGER, nullptr, location, MB_ICONEXCLAMATION, st);
  return count;
}

BOOL SCALEDLG(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) return ScaleCommand(dlg, int(wParam), HIWORD(lParam));
  return TransformDialogMessage(dlg, msg, wParam, kScaleHelp, InitScale, [](HWND, int) { return FALSE; });
}

BOOL ROTATEDLG(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  return TransformDialogMessage(dlg, msg, wParam, kRotateHelp, InitRotate, RotateCommand);
}

BOOL SKEWDLG(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  return TransformDialogMessage(dlg, msg, wParam, kSkewHelp, InitSkew, SkewCommand);
}

BOOL MIRRORDLG(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  return TransformDialogMessage(dlg, msg, wParam, kMirrorHelp, InitMirror, MirrorCommand);
}

int16_t RunTransformDialog(HWND owner, uint16_t templateId) {
  DLGPROC procedure = nullptr;
  switch (templateId) {
    case IDD_SCALE: procedure = SCALEDLG; break;
    case IDD_ROTATE: procedure = ROTATEDLG; break;
    case IDD_SKEW: procedure = SKEWDLG; break;
    case IDD_MIRROR: procedure = MIRRORDLG; break;
    default: return -1;
  }
  RegisterProgramDialogs();
  int result = DialogBox(AppInstance, MAKEINTRESOURCE(templateId), owner, procedure);
  return int16_t(result < 0 ? -1 : result);
}
