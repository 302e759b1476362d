/*
 * Edits a caller's line colour atom or fill record in the modal dialog for its kind and leaves the
 * current attributes as they were. EditLineColor and EditFillColor save those attributes, load the
 * caller's values into the shared state the dialogs work on (DialogColor, CurrentAttributes,
 * CurrentPatternFill), and run the dialog through RunUnderFrame. After a confirmed run the result
 * is copied from the shared state to the caller, and the saved attributes are restored last.
 * RunColorDialogByTemplate is the default runner and brings the dialogs' answers to one
 * convention.
 */
#include "app/dialogs/coloredit.h"

#include "app/frame/framewindow.h"
#include "app/dialogs/mixcolors.h"
#include "app/dialogs/namedcolorsdlg.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/viewtable.h"
#include "color/currentfill.h"
#include "color/drawingpalette.h"
#include "model/atoms.h"
#include "model/attributes.h"
#include "model/geometry.h"
#include "app/document/docwindow.h"
#include "app/document/filedialogs.h"
#include "app/frame/menustate.h"
#include "text/ui/texttool.h"
#include "base/toolevent.h"

ColorValue DialogColor;
int (*ColorDialogRunner)(UINT templateId, HWND parent,
                         const ColorDialogRequest *request) = RunColorDialogByTemplate;

namespace {

constexpr int16_t kMixAttributeColour = 2;
constexpr int16_t kTargetLine = 1;
constexpr int16_t kTargetFill = 2;
constexpr int16_t kPreferredModel = -1;
constexpr UINT kCaptionMixLine = IDS_MIX_LINE_COLORS;
constexpr UINT kCaptionMixFill = IDS_MIX_FILL_COLORS;
// Where a dialog that could not be made is reported from.
constexpr int kLocLineDialog = 6101;
constexpr int kLocFillDialog = 6102;
// What a dialog runner answers when the dialog could not be made.
constexpr int kDialogNotMade = -1;
// The longest caption a colour dialog request names.
constexpr int kMixCaptionChars = 64;
// The line colour's display form and colour value: 4 + 6 bytes.
constexpr int kColourBytes = 10;

bool IsSolidKind(uint16_t kind) { return IsSolidFillKind(kind); }

// The Mix Colors dialog over a colour dialog request: the request's colour
// is the starting colour and takes the result when confirmed.
int RunMixFromRequest(HWND parent, const ColorDialogRequest &request) {
  MixColorsRequest mix{};
  mix.mode = request.mode;
  mix.applyTarget = request.target;
  mix.model = request.model;
  // A request without a colour starts from white, and its result is dropped, as there is nowhere
  // to write it.
  if (request.colour)
    mix.colour = *request.colour;
  else
    InitWhiteColor(&mix.colour);
  // The request points into this buffer, so it has to live until the modal dialog has returned.
  char caption[kMixCaptionChars] = "";
  if (request.caption && LoadStringInto(request.caption, caption, sizeof caption)[0])
    mix.caption = caption;
  int result = RunMixColorsDialog(parent, &mix);
  if (result == 1 && request.colour)
    *request.colour = mix.colour;
  return result;
}

// A dialog's answer as confirmed (1), cancelled (0) or not made (-1).
int ConfirmedResult(int answer) {
  // Kept apart from a cancel so that RunUnderFrame can report it. The other answers are reduced to
  // 1 or 0, since IDCANCEL is 2 and EditFillColor takes any nonzero result as confirmed.
  if (answer == kDialogNotMade)
    return kDialogNotMade;
  return answer == IDOK ? 1 : 0;
}

// The focus goes to the frame and the owner is disabled while the dialog
// runs under the frame; both come back afterwards.
// A dialog that could not be made is reported and counts as not confirmed.
int RunUnderFrame(UINT templateId, HWND owner,
                  const ColorDialogRequest &request, int location) {
  // Focus and active view are noted before anything changes; the view is compared afterwards to
  // see whether the dialog opened another one.
  HWND focus = GetFocus();
  const HWND view = ActiveViewWindow;
  HWND frame = Frame.frame ? Frame.frame : owner;
  if (frame)
    SetFocus(frame);
  if (owner && IsWindow(owner))
    EnableWindow(owner, FALSE);
  int result = ColorDialogRunner(templateId, frame, &request);
  // The owner is enabled before the focus is handed back, because a disabled window cannot take
  // it. It is tested again since it may have been destroyed while the dialog handled messages.
  if (owner && IsWindow(owner))
    EnableWindow(owner, TRUE);
  // A dialog that made another view current (the pattern library opens
  // the pattern window) leaves the focus there; otherwise it goes back to
  // where it was.
  if (ActiveViewWindow != view && ActiveViewWindow && IsWindow(ActiveViewWindow))
    SetFocus(ActiveViewWindow);
  else if (focus && IsWindow(focus))
    SetFocus(focus);
  else if (owner && IsWindow(owner))
    SetFocus(owner);
  // The -1 must not leave this function: as a nonzero value it would count as a confirmed fill.
  if (result == kDialogNotMade) {
    ErrorBox(IDS_CAP_ATTRIBUTES, IDS_WINDOWS_RESOURCE_ERROR, nullptr, location,
             MB_ICONEXCLAMATION);
    return 0;
  }
  return result;
}

// No owner counts as alive, so an edit started without one can still be confirmed.
bool OwnerAlive(HWND owner) { return !owner || IsWindow(owner); }

// The request points at DialogColor, so the dialog starts from the colour the caller loaded there
// and leaves its result in the same place.
ColorDialogRequest MixRequest(int16_t target, UINT caption) {
  return ColorDialogRequest{kMixAttributeColour, target,  kPreferredModel,
                            &DialogColor,        caption, 0};
}
ColorDialogRequest NamedRequest(uint16_t kind, int16_t target) {
  return ColorDialogRequest{0,
                            target,
                            kPreferredModel,
                            &DialogColor,
                            0,
                            int16_t(kind == FK_NAMED_259 ? 1 : 0)};
}

// Works byte by byte because the source and target atoms each have their own byte offset for the
// colour, which need not fall on a word.
void CopyBytes(uint16_t *to, int toByte, const uint16_t *from, int fromByte,
               int count) {
  for (int i = 0; i < count; ++i)
    SetAtomByte(to, toByte + i, AtomByte(from, fromByte + i));
}

// A plain or named colour taken back from the dialog colour: kind 0 becomes
// a mixed colour, other kinds keep theirs.
void TakeDialogColour(uint16_t *atom, int displayByte, int valueByte) {
  if (AtomFlagByte(atom) == FK_NONE)
    SetAtomFlagByte(atom, FK_COLOR);
  SetAtomColor(atom, displayByte, valueByte, DialogColor);
}

// Returns the record's parameter block together with the matching current block and its length in
// words. For a kind without such a block it returns null and leaves both outputs alone;
// EditFillColor uses that null to tell the blends from the other kinds.
uint16_t *ParametersOf(ColorRecord *r, uint16_t kind, uint16_t **current,
                       uint16_t *words) {
  AttributeState &s = CurrentAttributes;
  switch (kind) {
  case FK_GRADIENT:
    *current = s.gradient;
    *words = kGradientWords;
    return r->gradient;
  case FK_RADIAL:
    *current = s.radial;
    *words = kRadialWords;
    return r->radial;
  case FK_TEXTURE:
    *current = s.texture;
    *words = kTextureWords;
    return r->texture;
  }
  return nullptr;
}

// Any kind but gradient and radial gets the textured template, so this is to be called just for
// kinds that ParametersOf accepts. A kind added there needs its own case here.
UINT BlendTemplate(uint16_t kind) {
  return kind == FK_GRADIENT ? CDT_GRADIENT_FILL
         : kind == FK_RADIAL ? CDT_RADIAL_FILL
                             : CDT_TEXTURED_FILL;
}

// The textured line's effect atom made current, its colour the line's.
void TakeTexturedLine(const uint16_t *atom) {
  // The colour goes into the current line colour as well as the effect atom, and GiveTexturedLine
  // later reads it back from the line colour.
  AttributeState &s = CurrentAttributes;
  CopyWords(s.lineEffect, atom, kLineEffectWords);
  SetAtomFlagByte(s.lineColour, FK_COLOR);
  CopyBytes(s.lineColour, kColorDisplayByte, atom, kLineColorDisplayByte,
            kColourBytes);
}
// The effect atom is copied first and the line colour laid over it. In the other order the
// effect's own colour bytes would overwrite the edited colour.
void GiveTexturedLine(uint16_t *atom) {
  const AttributeState &s = CurrentAttributes;
  CopyWords(atom, s.lineEffect, kLineEffectWords);
  CopyBytes(atom, kLineColorDisplayByte, s.lineColour, kColorDisplayByte,
            kColourBytes);
}

} // namespace

int RunColorDialogByTemplate(UINT templateId, HWND parent,
                             const ColorDialogRequest *request) {
  // Both dialogs run from here need a request, so a null one goes straight to RunColorDialog.
  if (!request)
    return RunColorDialog(templateId, parent, request);
  switch (templateId) {
  case CDT_MIX_COLORS:
    return RunMixFromRequest(parent, *request);
  case CDT_NAMED_COLORS:
    return ConfirmedResult(RunNamedColorsDialog(parent, request));
  default:
    return RunColorDialog(templateId, parent, request);
  }
}

int16_t EditLineColor(HWND owner, uint16_t *atom) {
  AttributeSet saved;
  // Saved before lineKind is set, so that the restore at the end undoes this change too.
  SaveAttributes(&saved);
  uint16_t kind = AtomFlagByte(atom);
  CurrentAttributes.lineKind = kind;
  // Starts as confirmed: a kind that none of the branches below handles runs no dialog and still
  // answers 1 while the owner exists.
  int result = 1;
  if (kind == FK_NONE || kind == FK_COLOR) {
    if (kind == FK_NONE)
      InitWhiteColor(&DialogColor);
    else
      DialogColor = AtomColorValue(atom, kLineColorValueByte);
    // A Mix Colors dialog already open is the one that edits.
    if (!MixColorsOpen)
      result = RunUnderFrame(CDT_MIX_COLORS, owner,
                             MixRequest(kTargetLine, kCaptionMixLine),
                             kLocLineDialog);
  } else if (kind == FK_NAMED_259 || kind == FK_NAMED_258) {
    DialogColor = AtomColorValue(atom, kLineColorValueByte);
    result = RunUnderFrame(CDT_NAMED_COLORS, owner,
                           NamedRequest(kind, kTargetLine), kLocLineDialog);
  } else if (kind == FK_TEXTURE) {
    // The request passed to this dialog is empty; the values travel through CurrentAttributes
    // instead.
    TakeTexturedLine(atom);
    result = RunUnderFrame(CDT_TEXTURED_LINE, owner, ColorDialogRequest{},
                           kLocLineDialog);
  }
  bool confirmed = result == 1 && OwnerAlive(owner);
  if (confirmed) {
    if (IsSolidKind(kind))
      TakeDialogColour(atom, kLineColorDisplayByte, kLineColorValueByte);
    else if (kind == FK_TEXTURE)
      GiveTexturedLine(atom);
  }
  // Restored after the copy back, since GiveTexturedLine reads the edited values from
  // CurrentAttributes.
  RestoreAttributes(&saved);
  return confirmed ? 1 : 0;
}

int16_t EditFillColor(HWND owner, ColorRecord *record) {
  AttributeSet saved;
  SaveAttributes(&saved);
  AttributeState &s = CurrentAttributes;
  // Keeps the kind the record came with for choosing the branches, as record->kind may become
  // FK_COLOR further down.
  uint16_t kind = record->kind;
  s.fillKind = kind;
  uint16_t *current = nullptr;
  uint16_t words = 0;
  uint16_t *params = ParametersOf(record, kind, &current, &words);
  int result = 1;
  if (kind == FK_NONE || kind == FK_COLOR) {
    if (kind == FK_NONE)
      InitWhiteColor(&DialogColor);
    else
      DialogColor = AtomColorValue(record->start, kColorValueByte);
    result =
        RunUnderFrame(CDT_MIX_COLORS, owner,
                      MixRequest(kTargetFill, kCaptionMixFill), kLocFillDialog);
  } else if (kind == FK_NAMED_259 || kind == FK_NAMED_258) {
    DialogColor = AtomColorValue(record->start, kColorValueByte);
    result = RunUnderFrame(CDT_NAMED_COLORS, owner,
                           NamedRequest(kind, kTargetFill), kLocFillDialog);
  } else if (kind == FK_PATTERN) {
    // The first two words of CurrentPatternFill stay as they are; the rest of the header comes
    // from the record.
    CopyWords(CurrentPatternFill + 2, record->pattern + 2,
              kPatternHeaderWords - 2);
    result = RunUnderFrame(CDT_PATTERN_FILL, owner, ColorDialogRequest{},
                           kLocFillDialog);
  } else if (params) {
    // A blend is its parameter block plus a start and an end colour, so the three are loaded
    // together and copied back together.
    CopyWords(current, params, words);
    CopyWords(s.startColour, record->start, kSolidFillWords);
    CopyWords(s.endColour, record->end, kSolidFillWords);
    result = RunUnderFrame(BlendTemplate(kind), owner, ColorDialogRequest{},
                           kLocFillDialog);
  } else if (kind == FK_LINE_EFFECT) {
    TakeTexturedLine(record->texturedLine);
    result = RunUnderFrame(CDT_TEXTURED_LINE, owner, ColorDialogRequest{},
                           kLocFillDialog);
  }
  if (result && OwnerAlive(owner)) {
    if (IsSolidKind(kind)) {
      if (kind == FK_NONE)
        record->kind = FK_COLOR;
      // Written from record->kind, not kind, so a fill that had no colour gets a header of kind
      // FK_COLOR along with the colour chosen for it.
      SetAtomHeader(record->start, uint8_t(record->kind), AT_FILL,
                    kSolidFillWords);
      SetAtomColor(record->start, kColorDisplayByte, kColorValueByte,
                   DialogColor);
    } else if (kind == FK_PATTERN) {
      // Here the whole header is taken, including the two words that were not loaded from the
      // record.
      CopyWords(record->pattern, CurrentPatternFill, kPatternHeaderWords);
    } else if (params) {
      CopyWords(params, current, words);
      CopyWords(record->start, s.startColour, kSolidFillWords);
      CopyWords(record->end, s.endColour, kSolidFillWords);
    } else if (kind == FK_LINE_EFFECT) {
      GiveTexturedLine(record->texturedLine);
    }
  } else {
    // Also reached when the dialog was confirmed but the owner window is gone: the answer becomes
    // 0 and the record keeps its old fill.
    result = 0;
  }
  // Has to follow the copying above, because current and the two blend colours point into
  // CurrentAttributes.
  RestoreAttributes(&saved);
  return int16_t(result);
}
