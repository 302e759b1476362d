/*
 * Shows and changes the flag word of the bitmap subpaths inside the selected objects. Opening the
 * dialog walks the display lists once, keeping the first bitmap's flags and the bits in which
 * later ones differ, and the check box is set from the two. OK turns the box into a flag word and
 * hands it to ApplyBitmapAttributes, which leaves it in AppliedValue and starts a Modify edit. The
 * edit callback picks the value up there, because its parameters are just the object and the
 * request.
 */
#include "app/dialogs/bitmapdlg.h"

#include <cstring>

#include "base/atombuffer.h"
#include "base/dlghelp.h"
#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/status.h"
#include "model/atoms.h"
#include "model/liststore.h"
#include "model/modify.h"
#include "model/select.h"

namespace {

constexpr int16_t kBitmapHelpContext = 176;
constexpr int kLocOpenWalk = 998, kLocWalk = 999;
constexpr int16_t kLastWalkedList = 251;

// Looks at the object's direct children only. A child shorter than 2 words or running past the
// object's end stops the walk; a length of 0 would otherwise leave the position unchanged and loop
// forever.
bool HoldsEnvelope(const uint16_t* object) {
  uint16_t length = AtomLength(object);
  for (uint16_t at = kInstHeaderWords; at + 2u <= length;) {
    const uint16_t* child = object + at;
    uint16_t childLength = AtomLength(child);
    if (childLength < 2 || at + childLength > length) break;
    uint8_t type = AtomTypeByte(child);
    if (type == AT_WARP || type == AT_PERSPECTIVE) return true;
    at = uint16_t(at + childLength);
  }
  return false;
}

// Calls visit for each bitmap subpath of a path object.
template <typename Visit>
void ForEachBitmapSubpath(uint16_t* object, Visit visit) {
  uint16_t length = AtomLength(object);
  for (uint16_t at = kInstHeaderWords; at + 2u <= length;) {
    uint16_t* child = object + at;
    uint16_t childLength = AtomLength(child);
    if (childLength < 2 || at + childLength > length) break;
    // The length is tested before the flags are read, so a subpath too short to hold a full header
    // is passed over.
    if (AtomTypeByte(child) == AT_SUBPATH && childLength >= kSubpathHeaderWords &&
        (AtomWord(child, kSubpathFlags) & SF_BITMAP))
      visit(child);
    at = uint16_t(at + childLength);
  }
}

// Set just before Modify runs and read by the callback during that edit.
uint16_t AppliedValue = 0;

// Builds the edited object in AtomBuffer: word 0 holds the total length including itself, the
// object follows from word 1. An object of 50 words thus gives 51 in word 0. One that does not fit
// with its extra word is not copied.
uint16_t CopyForBitmapAttributes(const uint16_t* object, ModifyRequest*) {
  GlobalLockRef lock(AtomBuffer);
  auto* buffer = lock.As<uint16_t>();
  uint16_t length = AtomLength(object);
  if (!buffer || length + 1u > kAtomBufferBytes / 2) return 0;
  std::memcpy(buffer + 1, object, size_t(length) * 2);
  uint16_t* copy = buffer + 1;
  // The top bit of the type byte is cleared in the copy before the type is compared; the source
  // object is const and stays as it was.
  SetAtomTypeByte(copy, uint8_t(AtomTypeByte(copy) & 0x7F));
  SetAtomWord(buffer, 0, uint16_t(length + 1));
  if (AtomTypeByte(copy) != AT_INST) return 0;
  ForEachBitmapSubpath(copy, [](uint16_t* subpath) {
    // Whether the image is a colour reference is not this dialog's to change.
    uint16_t keep = AtomWord(subpath, kSubpathFlags) & SF_COLOR_REFERENCE;
    // The whole flag word is replaced, so a bit that is neither in AppliedValue nor kept here is
    // lost.
    SetAtomWord(subpath, kSubpathFlags, uint16_t(AppliedValue | SF_BITMAP | keep));
  });
  return 0;
}

}  // namespace

BitmapAttributeState GetBitmapAttributeState() {
  BitmapAttributeState state{};
  StoreCursor walk;
  ListRequest& rq = walk.rq;
  if (!rq.cursor) {
    ReportFileStatus(IDS_CAP_BITMAP, nullptr, kLocOpenWalk, MB_ICONEXCLAMATION, LS_BAD_CURSOR);
    return state;
  }
  rq.firstList = 1;
  rq.lastList = kLastWalkedList;
  rq.filter = LF_SKIP_HIDDEN_LOCKED;
  uint16_t st = ListMgr(LM_FIRST, &rq);
  for (; st == LS_OK; st = ListMgr(LM_NEXT, &rq)) {
    uint16_t* r = rq.atom;
    if (AtomTypeByte(r) != AT_INST || !(AtomFlagByte(r) & AF_SELECTION) || HoldsEnvelope(r)) continue;
    ForEachBitmapSubpath(r, [&](uint16_t* subpath) {
      uint16_t flags = AtomWord(subpath, kSubpathFlags);
      if (!state.found) {
        state.flags = flags;
        state.found = 1;
      } else {
        // Each later bitmap is compared with the first one. With flags 0x10 first and 0 next, the
        // XOR adds 0x10 to differing, and a third bitmap that matches the first does not take it
        // away again.
        state.differing = uint16_t(state.differing | (flags ^ state.flags));
      }
    });
  }
  // The loop ends on any status but LS_OK, and the normal end of the lists is told from a failure
  // here. What was gathered before an error is still returned.
  if (IsStatusError(st)) ReportFileStatus(IDS_CAP_BITMAP, nullptr, kLocWalk, MB_ICONEXCLAMATION, st);
  return state;
}

void ApplyBitmapAttributes(uint16_t value) {
  SelectionStats stats{};
  SelectionQuery q{};
  q.data = &stats;
  SelectObjects(SK_STATISTICS, &q);
  if (stats.selected <= 0 || stats.bitmapPaths <= 0) {
    MessageBeep(0);
    return;
  }
  AppliedValue = value;
  ModifyRequest rq{};
  rq.editCallback = CopyForBitmapAttributes;
  Modify(MK_EDIT, &rq);
}

namespace {

void ShowState(HWND dialog) {
  BitmapAttributeState s = GetBitmapAttributeState();
  // The differing bits are tested first, since flags speaks for the first bitmap alone.
  UINT check = (s.differing & kBitmapInOutline) ? BST_INDETERMINATE : (s.flags & kBitmapInOutline) ? BST_CHECKED
                                                                                                    : BST_UNCHECKED;
  CheckDlgButton(dialog, IDC_BITMAP_IN_OUTLINE, check);
}

BOOL OnCommand(HWND dialog, int id) {
  switch (id) {
    case IDC_BITMAP_IN_OUTLINE:
      // The box is switched by hand: grey goes to checked, and from then on it alternates between
      // checked and unchecked, so a click never brings the grey state back.
      CheckDlgButton(dialog, id, IsDlgButtonChecked(dialog, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
      return TRUE;
    case IDC_DIALOG_HELP:
      ShowHelp(kHelpContext, kBitmapHelpContext);
      return TRUE;
    case IDOK: {
      uint16_t value = SF_BITMAP;
      if (IsDlgButtonChecked(dialog, IDC_BITMAP_IN_OUTLINE) == BST_CHECKED) value |= kBitmapInOutline;
      ApplyBitmapAttributes(value);
      EndDialog(dialog, 1);
      return TRUE;
    }
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

BOOL BITMAPATTRIBDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CenterDialog(dialog);
      ShowState(dialog);
      return TRUE;
    case WM_COMMAND:
      return OnCommand(dialog, static_cast<int>(wParam));
    case WM_KEYDOWN:
      if (wParam == VK_F1) ShowHelp(kHelpContext, kBitmapHelpContext);
      return FALSE;
  }
  return FALSE;
}

int RunBitmapAttributesDialog(HWND owner) {
  RegisterProgramDialogs();
  return DialogBox(AppInstance, MAKEINTRESOURCE(IDD_BITMAP_ATTRIBUTES), owner, BITMAPATTRIBDLG);
}
