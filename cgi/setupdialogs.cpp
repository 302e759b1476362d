/*
 * Runs the dialogs that edit a FilterSetup, its profile file and its font table. RunSetupDialog
 * makes the set-up current, shows the dialog and dispatches messages until a dialog procedure
 * stores a result in dialogResult. The procedures fetch the set-up with CurrentSetup, so they do
 * nothing unless one is current; the help box alone needs none. The profile dialog writes each
 * change at once, normally to a temporary copy that OK puts in place of the real file and Cancel
 * deletes. EDITSETUP and ALDUSIMPORTPREF keep the global block locked for the whole run.
 */
#include "cgi/setupdialogs.h"

#include "cgi/dialogres.h"
#include "cgi/fontspec.h"
#include "cgi/gdidevice.h"
#include "cgi/library.h"
#include "cgi/utility.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace cgi {

namespace {

// The set-up button calls the host, which may dispatch messages: a second
// press meanwhile is ignored.
bool g_hostCallRunning = false;

constexpr int16_t kInvalidNameText = -22;  // "Invalid file name or directory path"
constexpr int16_t kFileExistsText = -16;   // "File already exists"
// Leaves room for the "*" put before the name: 1 + 142 characters and the terminator fill the 144
// bytes of profileName exactly.
constexpr int kNewNameChars = 142;

void CopyCut(char* dest, size_t size, const std::string& text) {
  std::string cut = text.substr(0, size - 1);
  std::memcpy(dest, cut.c_str(), cut.size() + 1);
}

// OF_DELETE removes the file and leaves no handle to close. Null and empty names are ignored, so
// OpenProfile can pass the name of a copy that was not made.
void DeleteFileNamed(const char* name) {
  OFSTRUCT of{};
  if (name && *name) OpenFile(name, &of, OF_DELETE);
}

// A copy of the profile file beside it; its name, or empty when it cannot
// be made (the dialog then works on the file itself).
std::string CopyBeside(const char* file) {
  char name[1024] = {};
  HFILE out = KernelCreateFileBeside(file, OF_READWRITE, name);
  if (out == HFILE_ERROR) return "";
  HFILE in = _lopen(file, OF_READ);
  // Cleared by a short write, such as on a full disk; the partial copy is then deleted so that it
  // cannot replace the real profile.
  bool ok = true;
  if (in != HFILE_ERROR) {
    char buffer[4096];
    UINT n;
    while (ok && (n = _lread(in, buffer, sizeof buffer)) > 0 && n != UINT(-1)) ok = _lwrite(out, buffer, n) == n;
    _lclose(in);
  }
  _lclose(out);
  if (!ok) {
    DeleteFileNamed(name);
    return "";
  }
  return name;
}

void DisableOwner(HWND dialog) {
  if (HWND owner = GetParent(dialog)) EnableWindow(owner, FALSE);
}

// Storing a result other than kDialogRunning is what ends the loop in RunSetupDialog. The window
// is destroyed there, so it still exists when this returns.
void Finish(FilterSetup* s, int16_t result) {
  if (s) s->dialogResult = result;
}

void OpenProfile(HWND dialog, FilterSetup* s) {
  CenterWindow(GetParent(dialog), dialog);
  std::string copy = s->profileFile[0] ? CopyBeside(s->profileFile) : "";
  // A longer name would be cut by CopyCut and then point to a different file, so such a copy is
  // given up.
  if (!copy.empty() && copy.size() < sizeof s->profileFile) {
    // From here until CloseProfile the two names are swapped in role: profileFile is the copy,
    // which receives all profile writes, and editedProfileFile is the real file.
    CopyCut(s->editedProfileFile, sizeof s->editedProfileFile, s->profileFile);
    CopyCut(s->profileFile, sizeof s->profileFile, copy);
  } else {
    DeleteFileNamed(copy.c_str());
    // The empty name tells CloseProfile that there is no copy to move or delete.
    s->editedProfileFile[0] = '\0';
  }
  // The modes are themselves the ids of the radio buttons, so the value can be passed on directly.
  // One out of range shows as Normal, but the set-up keeps it until a button is pressed.
  int color = s->colorMode >= kColorNormal && s->colorMode <= kColorInverseGrayScale ? int(s->colorMode) : int(kColorNormal);
  CheckRadioButton(dialog, IDC_SETUP_COLOR_FIRST, IDC_SETUP_COLOR_LAST, color);
  CheckDlgButton(dialog, IDC_SETUP_RETAIN_BACKGROUND, s->retainBackground ? 1 : 0);
  CheckDlgButton(dialog, IDC_SETUP_EMULATE_LINES, s->lineMode == kLineEmulated ? 1 : 0);
  if (s->preferenceTitle[0]) SetWindowText(dialog, s->preferenceTitle);
  // The button is looked up first because a template may lack it. It stays disabled while
  // preferenceArgument is 0.
  if (HWND host = GetDlgItem(dialog, IDC_SETUP_HOST)) EnableWindow(host, s->preferenceArgument != 0);
  SetFocus(GetDlgItem(dialog, IDOK));
  DisableOwner(dialog);
}

// OK keeps the copy as the profile file; Cancel drops it and reads the
// profile file's values again.
void CloseProfile(FilterSetup* s, bool keep) {
  if (s->editedProfileFile[0]) {
    if (keep) {
      // The copy's name is still in profileFile here, so it must be moved or deleted before the
      // line below restores the real name.
      if (KernelReplaceFile(s->profileFile, s->editedProfileFile) != 0) DeleteFileNamed(s->profileFile);
    } else {
      DeleteFileNamed(s->profileFile);
    }
    CopyCut(s->profileFile, sizeof s->profileFile, s->editedProfileFile);
    s->editedProfileFile[0] = '\0';
  }
  // Must follow the restoring of profileFile, so that the values come from the real file and not
  // from the deleted copy.
  if (!keep) LoadProfileValues(s);
  Finish(s, keep ? kDialogOk : kDialogCancel);
}

void CallHost(HWND dialog, FilterSetup* s) {
  if (g_hostCallRunning || !s->preferenceProc) return;
  g_hostCallRunning = true;
  // A FARPROC carries no signature, so the host's procedure must match PreferenceHostProc exactly.
  reinterpret_cast<PreferenceHostProc>(s->preferenceProc)(s->preferenceArgument, 0, 0, dialog);
  g_hostCallRunning = false;
}

void ProfileCommand(HWND dialog, FilterSetup* s, int id) {
  if (id >= IDC_SETUP_COLOR_FIRST && id <= IDC_SETUP_COLOR_LAST) {
    // The control id is the mode, and it is written to the profile straight away. OK therefore has
    // no values left to save and only settles which file remains.
    s->colorMode = int16_t(id);
    CheckRadioButton(dialog, IDC_SETUP_COLOR_FIRST, IDC_SETUP_COLOR_LAST, id);
    WriteProfileNumber(s, "Color Mode", id);
  } else if (id == IDC_SETUP_EMULATE_LINES) {
    // The set-up, not the check box, holds the state: the value is flipped here and the box is
    // then set from it. A value other than kLineEmulated counts as off and becomes emulated.
    s->lineMode = s->lineMode == kLineEmulated ? kLineDevice : kLineEmulated;
    CheckDlgButton(dialog, id, s->lineMode == kLineEmulated ? 1 : 0);
    WriteProfileNumber(s, "Line Mode", s->lineMode);
  } else if (id == IDC_SETUP_RETAIN_BACKGROUND) {
    s->retainBackground = s->retainBackground ? 0 : 1;
    CheckDlgButton(dialog, id, s->retainBackground);
    WriteProfileNumber(s, "Background Rect", s->retainBackground);
  } else if (id == IDC_SETUP_HELP) {
    RegisterLibraryDialogs();
    DialogBox(LibraryDialogInstance(), kHelpTemplate, dialog, HELPDLGPROC);
  } else if (id == IDC_SETUP_HOST) {
    CallHost(dialog, s);
  } else if (id == IDOK || id == IDCANCEL) {
    CloseProfile(s, id == IDOK);
  }
}

// ---- New profile ----------------------------------------------------------------
std::vector<std::string> SectionKeys(const char* section, const char* file) {
  std::vector<char> buffer(8192, '\0');
  // With a null key the call returns the names of all keys in the section, each ended by a zero
  // and the list by one more. The loop below stops at that empty name, so an empty section gives
  // no keys.
  GetPrivateProfileString(section, nullptr, "", buffer.data(), int(buffer.size()), file);
  std::vector<std::string> keys;
  for (const char* p = buffer.data(); *p; p += std::strlen(p) + 1) keys.emplace_back(p);
  return keys;
}

void NotifyHost(HWND dialog, const FilterSetup* s, UINT message) {
  if (s->hostHook) reinterpret_cast<SetupHostHook>(s->hostHook)(dialog, message, 1000, 0, 0);
}

void OpenNewProfile(HWND dialog, FilterSetup* s) {
  SendDlgItemMessage(dialog, IDC_NEW_NAME, EM_LIMITTEXT, kNewNameChars, 0);
  if (s->profileListSection[0] && s->profileFile[0]) {
    for (const std::string& key : SectionKeys(s->profileListSection, s->profileFile)) {
      // Keys that start with "~" are not offered as templates.
      if (key[0] == '~') continue;
      LRESULT at = SendDlgItemMessage(dialog, IDC_NEW_TEMPLATES, LB_ADDSTRING, 0, LPARAM(key.c_str()));
      // The row returned by LB_ADDSTRING is used for the selection because a sorted list box may
      // not add at the end. Case is ignored in the comparison.
      if (lstrcmpi(key.c_str(), s->profileName) == 0)
        SendDlgItemMessage(dialog, IDC_NEW_TEMPLATES, LB_SETCURSEL, WPARAM(at), 0);
    }
  }
  DisableOwner(dialog);
  // Sent last, so the host's hook finds the list already filled.
  NotifyHost(dialog, s, kHookOpened);
}

// A warning box over the dialog, with the library's own text.
void Warn(int16_t text) { RESOURCEMESSAGEBOX(HINSTANCE(), text, nullptr, nullptr, MB_OK | MB_ICONEXCLAMATION); }

// Only the length matters, so 8 bytes are enough even when the value is cut. A section with a
// missing or empty Driver counts as free.
bool SectionHasDriver(const FilterSetup* s, const std::string& section) {
  char value[8] = {};
  return GetPrivateProfileString(section.c_str(), "Driver", "", value, sizeof value, s->profileFile) > 0;
}

void AcceptNewProfile(HWND dialog, FilterSetup* s) {
  char typed[kNewNameChars + 1] = {};
  GetDlgItemText(dialog, IDC_NEW_NAME, typed, sizeof typed);
  // This return and the next leave dialogResult at running, so the dialog stays open for another
  // name.
  if (!typed[0]) return Warn(kInvalidNameText);
  std::string section = std::string("*") + typed;
  if (SectionHasDriver(s, section)) return Warn(kFileExistsText);
  // Sets the deviceSpec written below, but also resets profileName. The new section name can
  // therefore be stored only afterwards, and WriteProfileFonts must come after that to write into
  // the new section.
  LoadProfileValues(s);
  if (s->profileFile[0]) {
    WritePrivateProfileString(section.c_str(), "Driver", s->deviceSpec, s->profileFile);
    if (s->profileListSection[0])
      WritePrivateProfileString(s->profileListSection, section.c_str(), s->deviceSpec, s->profileFile);
  }
  CopyCut(s->profileName, sizeof s->profileName, section);
  WriteProfileFonts(s);
  // The hook is told before Finish, while the dialog window still exists.
  NotifyHost(dialog, s, kHookClosed);
  Finish(s, kDialogOk);
}

// ---- Font table -------------------------------------------------------------------
void FillFontLines(HWND dialog, const FilterSetup* s) {
  SendDlgItemMessage(dialog, IDC_FONTTBL_LIST, LB_RESETCONTENT, 0, 0);
  // All 32 lines are added, used or not, so that a row number in the list is also an index into
  // fonts. SetFontSlot and ShowFontLine depend on this.
  for (int i = 0; i < kSetupFontEntries; ++i) {
    char line[kSetupTextChars];
    if (i < s->fontCount && s->fonts[i].description[0])
      std::snprintf(line, sizeof line, "%02d: %s", i + 1, s->fonts[i].description);
    else
      std::snprintf(line, sizeof line, "%02d:", i + 1);
    SendDlgItemMessage(dialog, IDC_FONTTBL_LIST, LB_ADDSTRING, 0, LPARAM(line));
  }
}

void FillDefaultFonts(HWND dialog) {
  SendDlgItemMessage(dialog, IDC_FONTTBL_COMBO, CB_LIMITTEXT, kFontSpecChars, 0);
  std::string ini = LibraryIniPath();
  for (int n = 1;; ++n) {
    char key[16], value[256] = {};
    std::snprintf(key, sizeof key, "Font[%03d]", n);
    // The keys are read in order from Font[001], and the first one that is missing or empty ends
    // the list, even if higher numbers follow.
    if (GetPrivateProfileString("~Defaults", key, "", value, sizeof value, ini.c_str()) <= 0) break;
    std::string text = value;
    // Takes the first quoted part, whether or not the leading quote is still there: both "Arial",
    // "x" and Arial", "x give Arial. Without a closing quote the rest of the text is taken; a
    // value made up of quotes alone is skipped.
    size_t start = text.find_first_not_of('"');
    if (start == std::string::npos) continue;
    text = text.substr(start, text.find('"', start) - start);
    SendDlgItemMessage(dialog, IDC_FONTTBL_COMBO, CB_ADDSTRING, 0, LPARAM(text.c_str()));
  }
}

void SetFontSlot(HWND dialog, FilterSetup* s) {
  LRESULT line = SendDlgItemMessage(dialog, IDC_FONTTBL_LIST, LB_GETCURSEL, 0, 0);
  // With no line selected the list box answers LB_ERR, which is negative.
  if (line < 0 || line >= kSetupFontEntries) return;
  DeviceFontEntry& e = s->fonts[line];
  char text[kFontSpecChars + 1] = {};
  GetDlgItemText(dialog, IDC_FONTTBL_COMBO, text, sizeof text);
  // The mapped name belonged to the font that was in this slot, so it is dropped for a new font as
  // well as for a cleared slot.
  e.mappedName[0] = '\0';
  if (text[0]) {
    CopyCut(e.description, sizeof e.description, text);
    ParseFontSpecification(text, &e.descriptor);
  } else {
    e.description[0] = '\0';
    e.descriptor = FontDescriptor{32767, 32767, 32767, 32767, {}};
  }
  // The count must reach the slot just set: setting row 4 with a count of 2 makes it 5, and rows 2
  // and 3 then count as used too. Clearing a slot does not lower it.
  if (s->fontCount < line + 1) s->fontCount = uint16_t(line + 1);
  FillFontLines(dialog, s);
  // Refilling the list has removed the selection, so it is put back for the next Set.
  SendDlgItemMessage(dialog, IDC_FONTTBL_LIST, LB_SETCURSEL, WPARAM(line), 0);
}

void ShowFontLine(HWND dialog, const FilterSetup* s) {
  LRESULT line = SendDlgItemMessage(dialog, IDC_FONTTBL_LIST, LB_GETCURSEL, 0, 0);
  if (line < 0 || line >= kSetupFontEntries) return;
  SetDlgItemText(dialog, IDC_FONTTBL_COMBO, line < s->fontCount ? s->fonts[line].description : "");
}

}  // namespace

int16_t RunSetupDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, FilterSetup* s) {
  if (!s) return 0;
  // Kept so that a dialog run from inside another gives the outer one its set-up back, also when
  // creation fails.
  FilterSetup* previous = CurrentSetup();
  // Must come before CreateDialog, which sends WM_INITDIALOG before it returns; the procedure
  // would otherwise find no set-up, or the wrong one.
  SetCurrentSetup(s);
  s->dialogResult = kDialogRunning;
  HWND dialog = CreateDialog(instance, templateName, owner, proc);
  if (!dialog) {
    SetCurrentSetup(previous);
    return 0;
  }
  if (owner) EnableWindow(owner, FALSE);
  ShowWindow(dialog, SW_SHOW);
  MSG msg;
  while (s->dialogResult == kDialogRunning) {
    if (!GetMessage(&msg, HWND(), 0, 0)) {
      // GetMessage has taken the quit message out of the queue, so it is posted again for the
      // message loop outside this one.
      PostQuitMessage(int(msg.wParam));
      break;
    }
    // A dispatched message may have destroyed the dialog, so its handle is tested before each use.
    if (IsWindow(dialog) && IsDialogMessage(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  // A quit ends the dialog as its Close would, so a temporary copy goes.
  if (s->dialogResult == kDialogRunning && IsWindow(dialog)) SendMessage(dialog, WM_CLOSE, 0, 0);
  // The owner is enabled before the dialog goes, because Windows cannot activate a disabled window
  // and could bring another application to the front.
  if (owner) EnableWindow(owner, TRUE);
  DestroyWindow(dialog);
  SetCurrentSetup(previous);
  return s->dialogResult;
}

BOOL PROFILEDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  FilterSetup* s = CurrentSetup();
  if (!s) return FALSE;
  switch (msg) {
    case WM_INITDIALOG:
      OpenProfile(dialog, s);
      return FALSE;  // the focus is set
    case WM_COMMAND:
      ProfileCommand(dialog, s, int(wParam));
      return TRUE;
    case WM_CLOSE:
      CloseProfile(s, false);
      return TRUE;
    default:
      return FALSE;
  }
}

// Runs under DialogBox, which has its own message loop, so it ends with EndDialog and leaves
// dialogResult alone. The profile dialog behind it stays open.
BOOL HELPDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) {
    CenterWindow(GetParent(dialog), dialog);
    return TRUE;
  }
  if ((msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) || msg == WM_CLOSE) {
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  return FALSE;
}

BOOL NEWPROFILEDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  FilterSetup* s = CurrentSetup();
  if (!s) return FALSE;
  if (msg == WM_INITDIALOG) {
    OpenNewProfile(dialog, s);
    return TRUE;
  }
  if (msg == WM_COMMAND && wParam == IDOK) {
    AcceptNewProfile(dialog, s);
    return TRUE;
  }
  if ((msg == WM_COMMAND && wParam == IDCANCEL) || msg == WM_CLOSE) {
    NotifyHost(dialog, s, kHookClosed);
    Finish(s, kDialogCancel);
    return TRUE;
  }
  return FALSE;
}

BOOL FONTTBLDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  FilterSetup* s = CurrentSetup();
  if (!s) return FALSE;
  if (msg == WM_INITDIALOG) {
    FillFontLines(dialog, s);
    FillDefaultFonts(dialog);
    DisableOwner(dialog);
    return TRUE;
  }
  // Closing the window is turned into a Cancel command, so both take the same path below.
  if (msg == WM_CLOSE) wParam = IDCANCEL, msg = WM_COMMAND;
  if (msg != WM_COMMAND) return FALSE;
  // The notification code is in the high word of lParam, as in 16-bit Windows messages, and wParam
  // is the control id alone.
  if (wParam == IDC_FONTTBL_LIST && HIWORD(lParam) == LBN_SELCHANGE) {
    ShowFontLine(dialog, s);
  } else if (wParam == IDC_FONTTBL_SET) {
    SetFontSlot(dialog, s);
  } else if (wParam == IDOK) {
    // The Set button changes only the set-up in memory; the font list reaches the profile file
    // here.
    WriteProfileFonts(s);
    Finish(s, kDialogOk);
  } else if (wParam == IDCANCEL) {
    LoadProfileValues(s);
    Finish(s, kDialogCancel);
  }
  return TRUE;
}

int16_t EDITSETUP(HGLOBAL setup, FARPROC hostHook, HWND owner) {
  auto* s = setup ? static_cast<FilterSetup*>(GlobalLock(setup)) : nullptr;
  if (!s) return -1;
  // Stored even when no dialog follows. NotifyHost reads it, and null means that no hook is
  // called.
  s->hostHook = hostHook;
  int16_t result = 0;
  if (s->profileFile[0]) {
    RegisterLibraryDialogs();
    // The block stays locked until the dialog has ended, because CurrentSetup holds a plain
    // pointer into it.
    result = RunSetupDialog(LibraryDialogInstance(), kProfileTemplate, owner, PROFILEDLGPROC, s);
  }
  GlobalUnlock(setup);
  return result;
}

int16_t ALDUSIMPORTPREF(HGLOBAL setup, int16_t argument, HWND owner, FARPROC hostProc, int16_t raster,
                        const char* title) {
  auto* s = setup ? static_cast<FilterSetup*>(GlobalLock(setup)) : nullptr;
  if (!s) return 0;
  // These values stay in the set-up after the call, even without a host procedure. The next
  // LoadProfileValues reads rasterFlag, and OpenProfile uses the title and the argument.
  s->preferenceArgument = argument;
  s->preferenceProc = hostProc;
  s->rasterFlag = raster;
  CopyCut(s->preferenceTitle, sizeof s->preferenceTitle, title ? title : "");
  int16_t result = 0;
  if (hostProc) {
    RegisterLibraryDialogs();
    // Only the value 1 selects the raster template, whereas LoadProfileValues treats any
    // rasterFlag other than 0 as set.
    const char* name = raster == 1 ? kRasterPreferenceTemplate : kVectorPreferenceTemplate;
    result = RunSetupDialog(LibraryDialogInstance(), name, owner, PROFILEDLGPROC, s);
  }
  GlobalUnlock(setup);
  return result;
}

}  // namespace cgi
