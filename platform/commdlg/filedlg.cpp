// The File Open and Save As dialogs: the dialog procedure behind the
// standard or the caller's template, the caller's hook in front of it,
// the lists filled from the host's directories, and the checks made on
// the chosen name before the dialog ends (existence, overwriting,
// creating, read-only files, files in use) with their message boxes.
#include "commdlg/commdlg_internal.h"
#include "user/dlgwriter.h"
#include "kernel/paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace commdlg {
namespace {

DWORD g_error = 0;

struct FileDlg {
  OPENFILENAME* ofn = nullptr;
  bool save = false;
  bool multi = false;
  LPOFNHOOKPROC hook = nullptr;
  UINT msgOk = 0, msgSel = 0, msgShare = 0, msgHelp = 0;
  std::vector<Filter> filters;
  DWORD filterIndex = 0;  // 1 for the first filter; 0 the custom filter
  std::string patterns;   // what the file list shows
  std::vector<std::string> dirPaths;  // the directory list's folders, item for item
  std::string startDir;
  bool failed = false;  // ended with an error in g_error
};

std::map<uint16_t, FileDlg*> g_open;

FileDlg* Of(HWND dlg) {
  auto it = g_open.find(dlg.value);
  return it == g_open.end() ? nullptr : it->second;
}

std::string WindowText(HWND hwnd) {
  if (!hwnd) return std::string();
  int n = GetWindowTextLength(hwnd);
  std::string s(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
  GetWindowText(hwnd, s.data(), static_cast<int>(s.size()));
  s.resize(std::strlen(s.c_str()));
  return s;
}

// Characters no file name may hold (besides the wildcards).
constexpr char kBadNameChars[] = "<>|\"";

// Where the directory part of a typed name ends: its last '/' or '\', or
// the colon of a drive; npos without one.
size_t DirectoryEnd(const std::string& typed) {
  size_t cut = typed.find_last_of("/\\");
  if (cut == std::string::npos && typed.size() >= 2 && typed[1] == ':') cut = 1;
  return cut;
}

// What the file list shows for the patterns of a filter: all files for none.
std::string ListedPatterns(const std::string& patterns) { return Trim(patterns).empty() ? "*.*" : patterns; }

// The extension of a name (after its last '.'), empty without one.
std::string ExtensionOf(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Windows appends at most three characters of the default extension.
std::string DefaultExtension(const OPENFILENAME* ofn) { return BoundedString(ofn->lpstrDefExt, 3); }

int Box(HWND dlg, const std::string& text, UINT type) {
  std::string caption = WindowText(dlg);
  return MessageBox(dlg, text.c_str(), caption.c_str(), type);
}

void FocusName(HWND dlg) {
  HWND edit = GetDlgItem(dlg, edt1);
  if (!edit) return;
  SetFocus(edit);
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

// ---- The lists ----------------------------------------------------------------------------

// The current directory in the static above the directory list; a path
// too wide for it loses its leading folders ("/.../b/c").
void ShowDirectory(HWND dlg, const std::string& cwd) {
  HWND st = GetDlgItem(dlg, stc1);
  if (!st) return;
  RECT r;
  GetClientRect(st, &r);
  HDC dc = GetDC(st);
  HFONT font(static_cast<uint16_t>(SendMessage(st, WM_GETFONT, 0, 0)));
  HGDIOBJ old = font ? SelectObject(dc, font) : HGDIOBJ();
  auto width = [&](const std::string& s) {
    SIZE sz{};
    GetTextExtentPoint(dc, s.c_str(), static_cast<int>(s.size()), &sz);
    return sz.cx;
  };
  std::string shown = AnsiForShow(cwd);
  std::string tail = shown;
  while (width(shown) > r.right - r.left) {
    size_t cut = tail.find('/', 1);
    if (cut == std::string::npos) break;
    tail = tail.substr(cut);
    shown = "/..." + tail;
  }
  if (old) SelectObject(dc, old);
  ReleaseDC(st, dc);
  SetWindowText(st, shown.c_str());
}

void AddFolder(HWND list, FileDlg* s, const std::string& name, const std::string& path, int depth, bool open) {
  std::string shown = AnsiForShow(name);
  LRESULT i = SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(shown.c_str()));
  if (i < 0) return;
  SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(i),
              static_cast<LPARAM>(std::min(depth, 255) | (open ? kFolderOpen : 0)));
  s->dirPaths.push_back(path);
}

// The folders from the root down to the current directory, drawn open,
// then the current directory's own folders, drawn closed.
void FillDirectories(HWND dlg, FileDlg* s, const std::string& cwd) {
  s->dirPaths.clear();
  HWND list = GetDlgItem(dlg, lst2);
  if (!list) return;
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  AddFolder(list, s, "/", "/", 0, true);
  std::string path;
  int depth = 0;
  size_t at = 1;
  while (at < cwd.size()) {
    size_t cut = cwd.find('/', at);
    std::string part = cwd.substr(at, cut == std::string::npos ? std::string::npos : cut - at);
    if (!part.empty()) {
      path += "/" + part;
      AddFolder(list, s, part, path, ++depth, true);
    }
    if (cut == std::string::npos) break;
    at = cut + 1;
  }
  int current = static_cast<int>(s->dirPaths.size()) - 1;
  for (const std::string& name : ListDirectories(cwd)) AddFolder(list, s, name, JoinPath(cwd, name), depth + 1, false);
  SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(current), 0);
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

// The dialog fills its file list by sending the list LB_DIR, so that a
// procedure the hook puts in front of the list sees every refill. Behind
// any such procedure the dialog's own answers the dialog's LB_DIR (plain
// files): its file pattern is a directory and the filter's patterns, several split
// by ';', listed as the dialog shows names, which the list box's standard
// LB_DIR (one pattern) does not do. Other LB_DIR kinds go to the list box.
constexpr WPARAM kFileListAttributes = DDL_READWRITE;
std::map<uint16_t, WNDPROC> g_fileListProcs;

LRESULT ListFilesInto(HWND list, const std::string& filePattern) {
  const size_t cut = filePattern.rfind('/');
  const std::string dir = cut == std::string::npos ? CurrentDirectory() : filePattern.substr(0, cut == 0 ? 1 : cut);
  const std::string patterns = cut == std::string::npos ? filePattern : filePattern.substr(cut + 1);
  LRESULT last = LB_ERR;
  for (const std::string& name : ListFiles(dir, ListedPatterns(patterns))) {
    LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(AnsiForShow(name).c_str()));
    if (at < 0) return at;
    last = at;
  }
  return last;
}

LRESULT FileListProc(HWND list, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = g_fileListProcs.find(list.value);
  WNDPROC standard = it == g_fileListProcs.end() ? nullptr : it->second;
  if (msg == LB_DIR && wParam == kFileListAttributes && lParam)
    return ListFilesInto(list, BoundedString(reinterpret_cast<LPCSTR>(lParam), 4096));
  if (msg == WM_NCDESTROY && it != g_fileListProcs.end()) g_fileListProcs.erase(it);
  return standard ? CallWindowProc(standard, list, msg, wParam, lParam) : DefWindowProc(list, msg, wParam, lParam);
}

void OwnFileList(HWND dlg) {
  HWND list = GetDlgItem(dlg, lst1);
  if (!list || g_fileListProcs.count(list.value)) return;
  g_fileListProcs[list.value] =
      reinterpret_cast<WNDPROC>(SetWindowLongPtr(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&FileListProc)));
}

void FillFiles(HWND dlg, FileDlg* s, const std::string& cwd) {
  HWND list = GetDlgItem(dlg, lst1);
  if (!list) return;
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  const std::string filePattern = JoinPath(cwd, s->patterns);
  SendMessage(list, LB_DIR, kFileListAttributes, reinterpret_cast<LPARAM>(filePattern.c_str()));
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

void Refresh(HWND dlg, FileDlg* s) {
  std::string cwd = CurrentDirectory();
  ShowDirectory(dlg, cwd);
  FillDirectories(dlg, s, cwd);
  FillFiles(dlg, s, cwd);
}

// After a change of directory or filter, a name field holding a pattern
// (or nothing) shows the filter; a name the user typed stays.
void ShowPatternInName(HWND dlg, FileDlg* s, bool always) {
  std::string text = Trim(WindowText(GetDlgItem(dlg, edt1)));
  if (always || text.empty() || HasWildcards(text)) SetDlgItemText(dlg, edt1, s->patterns.c_str());
}

bool ChangeDirectory(const std::string& dir) { return IsDirectory(dir) && chdir(dir.c_str()) == 0; }

// Makes a directory the current one and shows it; false when it cannot be.
bool OpenDirectory(HWND dlg, FileDlg* s, const std::string& dir) {
  if (!ChangeDirectory(dir)) return false;
  Refresh(dlg, s);
  ShowPatternInName(dlg, s, false);
  return true;
}

// A pattern the user typed becomes the filter and is kept in the
// caller's custom filter, after the description the caller wrote there.
void UsePattern(FileDlg* s, const std::string& pattern) {
  s->patterns = pattern;
  OPENFILENAME* ofn = s->ofn;
  if (!ofn->lpstrCustomFilter || ofn->nMaxCustFilter == 0) return;
  std::string desc = BoundedString(ofn->lpstrCustomFilter, ofn->nMaxCustFilter - 1);
  size_t need = desc.size() + 1 + pattern.size() + 2;
  if (need > ofn->nMaxCustFilter) return;
  char* p = ofn->lpstrCustomFilter + desc.size() + 1;
  std::memcpy(p, pattern.c_str(), pattern.size() + 1);
  p[pattern.size() + 1] = '\0';
}

// ---- Opening -------------------------------------------------------------------------------

void Init(HWND dlg, FileDlg* s) {
  OPENFILENAME* ofn = s->ofn;
  if (ofn->lpstrTitle) SetWindowText(dlg, ofn->lpstrTitle);

  // The custom filter's pattern, when the caller kept one.
  std::string custom;
  if (ofn->lpstrCustomFilter && ofn->nMaxCustFilter > 0) {
    std::string desc = BoundedString(ofn->lpstrCustomFilter, ofn->nMaxCustFilter);
    if (desc.size() + 1 < ofn->nMaxCustFilter)
      custom = BoundedString(ofn->lpstrCustomFilter + desc.size() + 1, ofn->nMaxCustFilter - desc.size() - 1);
  }
  HWND types = GetDlgItem(dlg, cmb1);
  for (const Filter& f : s->filters)
    SendMessage(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
  s->filterIndex = ofn->nFilterIndex;
  if (s->filterIndex == 0 && custom.empty()) s->filterIndex = 1;
  if (s->filterIndex > s->filters.size()) s->filterIndex = s->filters.empty() ? 0 : 1;
  if (s->filterIndex > 0) SendMessage(types, CB_SETCURSEL, static_cast<WPARAM>(s->filterIndex - 1), 0);
  s->patterns = ListedPatterns(s->filterIndex > 0 ? s->filters[s->filterIndex - 1].pattern : custom);

  HWND drives = GetDlgItem(dlg, cmb2);
  SendMessage(drives, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("/"));
  SendMessage(drives, CB_SETCURSEL, 0, 0);

  if (std::string dir = BoundedString(ofn->lpstrInitialDir, 4096); !dir.empty()) ChangeDirectory(ResolvePath(dir));
  // A name given with a directory opens the dialog there.
  std::string file = Trim(BoundedString(ofn->lpstrFile, ofn->nMaxFile));
  size_t cut = DirectoryEnd(file);
  if (cut != std::string::npos) {
    ChangeDirectory(ResolvePath(file.substr(0, cut + 1)));
    file = file.substr(cut + 1);
  }
  if (HasWildcards(file)) s->patterns = file;
  SetDlgItemText(dlg, edt1, file.empty() || HasWildcards(file) ? s->patterns.c_str() : file.c_str());

  if (GetDlgItem(dlg, chx1)) {
    CheckDlgButton(dlg, chx1, (ofn->Flags & OFN_READONLY) ? 1 : 0);
    if (ofn->Flags & OFN_HIDEREADONLY) ShowWindow(GetDlgItem(dlg, chx1), SW_HIDE);
  }
  if (!(ofn->Flags & OFN_SHOWHELP) && GetDlgItem(dlg, pshHelp)) ShowWindow(GetDlgItem(dlg, pshHelp), SW_HIDE);
  Refresh(dlg, s);
}

// ---- Choosing --------------------------------------------------------------------------------

bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > 255) return false;
  return name.find_first_of(kBadNameChars) == std::string::npos;
}

// Whether someone holds the file open and refuses to share it.
bool InUse(const std::string& path) {
  OFSTRUCT of{};
  HFILE f = OpenFile(path.c_str(), &of, OF_READ | OF_SHARE_DENY_NONE);
  if (f != HFILE_ERROR) {
    _lclose(f);
    return false;
  }
  return of.nErrCode == DOSERR_SHARING_VIOLATION;
}

// A new file can be made there: made and removed again at once (an
// existing file is never touched).
bool CanCreate(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return false;
  close(fd);
  unlink(path.c_str());
  return true;
}

// The checks on one chosen file, each with its message box; false keeps
// the dialog open.
bool CheckFile(HWND dlg, FileDlg* s, const std::string& full) {
  DWORD flags = s->ofn->Flags;
  std::string name = NameOf(full);
  bool validate = !(flags & OFN_NOVALIDATE);
  if (validate && !ValidName(name)) {
    Box(dlg, full + "\nThis filename is not valid.", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  bool exists = IsRegularFile(full);
  bool pathExists = IsDirectory(DirectoryOf(full));
  if (!pathExists && (flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST))) {
    Box(dlg, full + "\nPath does not exist.\nPlease verify the correct path was given.", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (!exists && (flags & OFN_FILEMUSTEXIST)) {
    Box(dlg, name + "\nFile not found.\nPlease verify the correct filename was given.", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (exists && s->save && (flags & OFN_OVERWRITEPROMPT) &&
      Box(dlg, full + " already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
    return false;
  if (!exists && (flags & OFN_CREATEPROMPT) &&
      Box(dlg, full + "\nThis file does not exist.\nDo you want to create it?", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return false;
  if (exists && (flags & OFN_NOREADONLYRETURN) && IsReadOnlyFile(full)) {
    Box(dlg, full + "\nThis file exists with Read Only attributes.\nPlease use a different file name.",
        MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (!exists && s->save && validate && !(flags & OFN_NOTESTFILECREATE) && !CanCreate(full)) {
    Box(dlg, full + "\nCannot create the file.\nMake sure the path and filename are correct.",
        MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (exists && !(flags & OFN_SHAREAWARE) && InUse(full)) {
    UINT answer = s->hook ? s->hook(dlg, s->msgShare, 0, reinterpret_cast<LPARAM>(full.c_str())) : OFN_SHAREWARN;
    if (answer == OFN_SHAREFALLTHROUGH) return true;
    if (answer != OFN_SHARENOWARN)
      Box(dlg, full + "\nThis file is in use.\nEnter a new name or close the file that's open in another program.",
          MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}

// Fills the record with the chosen file(s) (`names` inside `dir`; more
// than one only with OFN_ALLOWMULTISELECT), asks the hook, and ends the
// dialog.
void Accept(HWND dlg, FileDlg* s, const std::string& hostDir, const std::vector<std::string>& hostNames) {
  for (const std::string& n : hostNames)
    if (!CheckFile(dlg, s, JoinPath(hostDir, n))) {
      FocusName(dlg);
      return;
    }
  // The record spells the names in ANSI; a path ANSI cannot spell (in a
  // folder reached through the list) is not handed on.
  std::string dir;
  std::vector<std::string> names(hostNames.size());
  bool spelt = kernel::AnsiNameFromHost(hostDir, &dir);
  for (size_t i = 0; spelt && i < hostNames.size(); ++i) spelt = kernel::AnsiNameFromHost(hostNames[i], &names[i]);
  if (!spelt) {
    FocusName(dlg);
    return;
  }
  OPENFILENAME* ofn = s->ofn;
  std::string result;
  size_t offset = 0;
  if (names.size() == 1) {
    result = JoinPath(dir, names[0]);
    offset = result.size() - names[0].size();
  } else {
    // The Win16 list: the directory, then the names, separated by blanks.
    result = dir;
    offset = dir.size() + 1;
    for (const std::string& n : names) result += " " + n;
  }
  if (result.size() + 1 > ofn->nMaxFile) {
    // The size needed goes into the buffer's first word.
    size_t need = std::min<size_t>(result.size() + 1, 0xFFFF);
    if (ofn->lpstrFile && ofn->nMaxFile >= 2) {
      ofn->lpstrFile[0] = static_cast<char>(need & 0xFF);
      ofn->lpstrFile[1] = static_cast<char>(need >> 8);
    }
    g_error = FNERR_BUFFERTOOSMALL;
    s->failed = true;
    EndDialog(dlg, FALSE);
    return;
  }
  std::memcpy(ofn->lpstrFile, result.c_str(), result.size() + 1);
  const std::string& first = names[0];
  size_t dot = first.rfind('.');
  ofn->nFileOffset = static_cast<UINT>(std::min<size_t>(offset, 0xFFFF));
  ofn->nFileExtension =
      static_cast<UINT>(std::min<size_t>(dot == std::string::npos ? offset + first.size() : offset + dot + 1, 0xFFFF));
  if (names.size() > 1) ofn->nFileExtension = 0;
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    size_t n = std::min<size_t>(first.size(), ofn->nMaxFileTitle - 1);
    std::memcpy(ofn->lpstrFileTitle, first.data(), n);
    ofn->lpstrFileTitle[n] = '\0';
  }
  ofn->Flags &= ~OFN_EXTENSIONDIFFERENT;
  if (ofn->lpstrDefExt && !kernel::SameNameIgnoringCase(ExtensionOf(first), DefaultExtension(ofn)))
    ofn->Flags |= OFN_EXTENSIONDIFFERENT;
  if (GetDlgItem(dlg, chx1)) {
    ofn->Flags &= ~OFN_READONLY;
    if (IsDlgButtonChecked(dlg, chx1)) ofn->Flags |= OFN_READONLY;
  }
  ofn->nFilterIndex = s->filterIndex;
  // A hook that refuses the name has put the focus where it wants it.
  if (s->hook && s->hook(dlg, s->msgOk, 0, reinterpret_cast<LPARAM>(ofn))) return;
  ChangeDirectory(dir);
  EndDialog(dlg, TRUE);
}

void OpenFolder(HWND dlg, FileDlg* s, int index) {
  if (index < 0 || static_cast<size_t>(index) >= s->dirPaths.size()) return;
  if (!OpenDirectory(dlg, s, s->dirPaths[static_cast<size_t>(index)])) MessageBeep(0);
}

// OK: a folder chosen in the directory list opens; a pattern typed
// becomes the filter; a directory typed becomes the current one; a name
// is checked and chosen.
void OnOk(HWND dlg, FileDlg* s) {
  HWND dirs = GetDlgItem(dlg, lst2);
  if (dirs && GetFocus() == dirs) {
    OpenFolder(dlg, s, static_cast<int>(SendMessage(dirs, LB_GETCURSEL, 0, 0)));
    return;
  }
  std::string text = Trim(WindowText(GetDlgItem(dlg, edt1)));
  if (text.empty()) return;
  if (s->multi && !HasWildcards(text) && text.find(' ') != std::string::npos &&
      text.find_first_of("/\\") == std::string::npos) {
    std::vector<std::string> names;
    std::string cwd = CurrentDirectory();
    size_t at = 0;
    while (at < text.size()) {
      size_t cut = text.find(' ', at);
      std::string part = text.substr(at, cut == std::string::npos ? std::string::npos : cut - at);
      if (!part.empty()) names.push_back(NameOf(ResolvePath(part)));
      if (cut == std::string::npos) break;
      at = cut + 1;
    }
    Accept(dlg, s, cwd, names);
    return;
  }
  size_t cut = DirectoryEnd(text);
  std::string dirPart = cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
  std::string namePart = cut == std::string::npos ? text : text.substr(cut + 1);
  if (HasWildcards(namePart)) {
    if (HasWildcards(dirPart)) {
      Box(dlg, text + "\nThis filename is not valid.", MB_OK | MB_ICONEXCLAMATION);
      FocusName(dlg);
      return;
    }
    if (!dirPart.empty() && !ChangeDirectory(ResolvePath(dirPart))) {
      Box(dlg, text + "\nPath does not exist.\nPlease verify the correct path was given.", MB_OK | MB_ICONEXCLAMATION);
      FocusName(dlg);
      return;
    }
    UsePattern(s, namePart);
    SetDlgItemText(dlg, edt1, namePart.c_str());
    Refresh(dlg, s);
    FocusName(dlg);
    return;
  }
  std::string full = ResolvePath(text);
  if (IsDirectory(full)) {
    ChangeDirectory(full);
    Refresh(dlg, s);
    ShowPatternInName(dlg, s, true);
    FocusName(dlg);
    return;
  }
  std::string ext = DefaultExtension(s->ofn);
  if (!ext.empty() && NameOf(full).find('.') == std::string::npos && (s->save || !IsRegularFile(full)))
    full = ResolvePath(full + "." + ext);
  Accept(dlg, s, DirectoryOf(full), {NameOf(full)});
}

// The file list's selection goes into the name field and to the hook.
void OnFileSelection(HWND dlg, FileDlg* s) {
  HWND list = GetDlgItem(dlg, lst1);
  LPARAM note;
  if (!s->multi) {
    int i = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
    if (i >= 0) SetDlgItemText(dlg, edt1, ListItemText(list, i).c_str());
    note = i >= 0 ? MAKELPARAM(i, CD_LBSELCHANGE) : MAKELPARAM(0xFFFF, CD_LBSELNOITEMS);
  } else {
    int count = static_cast<int>(SendMessage(list, LB_GETSELCOUNT, 0, 0));
    std::string names;
    if (count > 0) {
      std::vector<int> items(static_cast<size_t>(count));
      int got = static_cast<int>(SendMessage(list, LB_GETSELITEMS, static_cast<WPARAM>(count),
                                             reinterpret_cast<LPARAM>(items.data())));
      for (int k = 0; k < got && k < count; ++k) {
        if (!names.empty()) names += ' ';
        names += ListItemText(list, items[static_cast<size_t>(k)]);
      }
      SetDlgItemText(dlg, edt1, names.c_str());
    }
    int caret = static_cast<int>(SendMessage(list, LB_GETCARETINDEX, 0, 0));
    if (count <= 0) note = MAKELPARAM(0xFFFF, CD_LBSELNOITEMS);
    else note = MAKELPARAM(caret, SendMessage(list, LB_GETSEL, static_cast<WPARAM>(caret), 0) > 0 ? CD_LBSELADD
                                                                                                     : CD_LBSELSUB);
  }
  if (s->hook) s->hook(dlg, s->msgSel, lst1, note);
}

void OnTypeChange(HWND dlg, FileDlg* s) {
  int i = static_cast<int>(SendDlgItemMessage(dlg, cmb1, CB_GETCURSEL, 0, 0));
  if (i < 0 || static_cast<size_t>(i) >= s->filters.size()) return;
  s->filterIndex = static_cast<DWORD>(i + 1);
  s->patterns = ListedPatterns(s->filters[static_cast<size_t>(i)].pattern);
  ShowPatternInName(dlg, s, false);
  FillFiles(dlg, s, CurrentDirectory());
}

BOOL OnCommand(HWND dlg, FileDlg* s, WORD id, WORD code) {
  switch (id) {
    case IDOK: OnOk(dlg, s); return TRUE;
    case IDCANCEL: EndDialog(dlg, FALSE); return TRUE;
    case pshHelp:
      if (code == BN_CLICKED && s->ofn->hwndOwner)
        SendMessage(s->ofn->hwndOwner, s->msgHelp, dlg.value, reinterpret_cast<LPARAM>(s->ofn));
      return TRUE;
    case lst1:
      if (code == LBN_SELCHANGE) OnFileSelection(dlg, s);
      else if (code == LBN_DBLCLK) OnOk(dlg, s);
      return TRUE;
    case lst2:
      if (code == LBN_DBLCLK) OpenFolder(dlg, s, static_cast<int>(SendDlgItemMessage(dlg, lst2, LB_GETCURSEL, 0, 0)));
      return TRUE;
    case cmb1:
      if (code == CBN_SELCHANGE) OnTypeChange(dlg, s);
      return TRUE;
    case cmb2:
      if (code == CBN_SELCHANGE) OpenDirectory(dlg, s, "/");
      return TRUE;
  }
  return FALSE;
}

BOOL FileDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* s = reinterpret_cast<FileDlg*>(lParam);
    g_open[dlg.value] = s;
    OwnFileList(dlg);
    Init(dlg, s);
    // The hook's answer decides the focus, as the dialog's own would.
    if (s->hook) return static_cast<BOOL>(s->hook(dlg, WM_INITDIALOG, wParam, reinterpret_cast<LPARAM>(s->ofn)));
    return TRUE;
  }
  FileDlg* s = Of(dlg);
  if (s && s->hook && s->hook(dlg, msg, wParam, lParam)) return TRUE;
  if (msg == WM_MEASUREITEM) {
    // Comes while the controls are made, before the dialog is set up.
    auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (mi && mi->CtlID == lst2) {
      mi->itemHeight = std::max<UINT>(mi->itemHeight, kFolderItemHeight);
      return TRUE;
    }
  }
  if (!s) return FALSE;
  switch (msg) {
    case WM_COMMAND: return OnCommand(dlg, s, static_cast<WORD>(wParam), HIWORD(lParam));
    case WM_DRAWITEM: {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (di && di->CtlID == lst2 && di->CtlType == ODT_LISTBOX) {
        DrawFolderItem(di);
        return TRUE;
      }
      return FALSE;
    }
    case WM_NCDESTROY: g_open.erase(dlg.value); return FALSE;
  }
  return FALSE;
}

// ---- The calls ------------------------------------------------------------------------------

BOOL Run(OPENFILENAME* ofn, bool save) {
  g_error = 0;
  if (!ofn) {
    g_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  if (ofn->lStructSize != sizeof(OPENFILENAME)) {
    g_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!ofn->lpstrFile) {
    g_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  FileDlg s;
  s.ofn = ofn;
  s.save = save;
  s.multi = ofn->Flags & OFN_ALLOWMULTISELECT;
  if (ofn->Flags & OFN_ENABLEHOOK) {
    if (!ofn->lpfnHook) {
      g_error = CDERR_NOHOOK;
      return FALSE;
    }
    s.hook = ofn->lpfnHook;
  }
  s.msgOk = RegisterWindowMessage(FILEOKSTRING);
  s.msgSel = RegisterWindowMessage(LBSELCHSTRING);
  s.msgShare = RegisterWindowMessage(SHAREVISTRING);
  s.msgHelp = RegisterWindowMessage(HELPMSGSTRING);
  if (!s.msgOk || !s.msgSel || !s.msgShare || !s.msgHelp) {
    g_error = CDERR_REGISTERMSGFAIL;
    return FALSE;
  }
  s.filters = ParseFilterList(ofn->lpstrFilter);
  s.startDir = CurrentDirectory();
  LPARAM param = reinterpret_cast<LPARAM>(&s);
  int r;
  if (ofn->Flags & OFN_ENABLETEMPLATEHANDLE) {
    HGLOBAL block(ofn->hInstance.value);
    if (!block) {
      g_error = CDERR_NOHINSTANCE;
      return FALSE;
    }
    r = DialogBoxIndirectParam(HINSTANCE(), block, ofn->hwndOwner, FileDlgProc, param);
  } else if (ofn->Flags & OFN_ENABLETEMPLATE) {
    if (!ofn->lpTemplateName) {
      g_error = CDERR_NOTEMPLATE;
      return FALSE;
    }
    if (!FindResource(ofn->hInstance, ofn->lpTemplateName, RT_DIALOG)) {
      g_error = CDERR_FINDRESFAILURE;
      return FALSE;
    }
    r = DialogBoxParam(ofn->hInstance, ofn->lpTemplateName, ofn->hwndOwner, FileDlgProc, param);
  } else {
    bool outOfMemory = false;
    r = user::DialogBoxFromBytes(StandardFileTemplate(save, s.multi), ofn->hwndOwner, FileDlgProc, param,
                                 &outOfMemory);
    if (outOfMemory) {
      g_error = CDERR_MEMALLOCFAILURE;
      return FALSE;
    }
  }
  for (auto it = g_open.begin(); it != g_open.end();)
    it = it->second == &s ? g_open.erase(it) : std::next(it);
  if (ofn->Flags & OFN_NOCHANGEDIR) ChangeDirectory(s.startDir);
  if (r == -1) {
    g_error = CDERR_DIALOGFAILURE;
    return FALSE;
  }
  if (s.failed) return FALSE;
  return r == TRUE;
}

}  // namespace
}  // namespace commdlg

BOOL GetOpenFileName(OPENFILENAME* ofn) { return commdlg::Run(ofn, false); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return commdlg::Run(ofn, true); }
DWORD CommDlgExtendedError() { return commdlg::g_error; }

short GetFileTitle(LPCSTR file, LPSTR title, UINT size) {
  std::string path = commdlg::BoundedString(file, 4096);
  std::string name = kernel::BaseName(path);
  if (name.empty() || commdlg::HasWildcards(name) || name.find_first_of(commdlg::kBadNameChars) != std::string::npos)
    return -1;
  if (!title || name.size() + 1 > size) return static_cast<short>(std::min<size_t>(name.size() + 1, 0x7FFF));
  std::memcpy(title, name.c_str(), name.size() + 1);
  return 0;
}
