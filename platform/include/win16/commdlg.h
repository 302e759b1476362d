// COMMDLG: the common File Open and Save As dialogs.
//
// GetOpenFileName and GetSaveFileName run a modal dialog over an
// OPENFILENAME record (the Win16 field order, with native pointers, so
// lStructSize is sizeof(OPENFILENAME) on this host). The dialog lists the
// files of the current directory that match the chosen filter, the
// directories from the root down to the current one and its
// subdirectories, and the drives.
//
// This host has no drive letters: the drives box holds one entry, "/",
// the root of the one file system, and every path is a host path that
// starts there. Paths the caller gives may use '\' or '/'; the paths the
// dialog returns are host paths with '/'; a DOS drive before a path
// ("C:\DOCS") names the root. An existing file is found whatever the
// letter case typed, as DOS names were. Names are listed as the host
// spells them, long names included; names starting with '.' are hidden.
//
// With OFN_ALLOWMULTISELECT several names come back in the Win16 form,
// the directory and the names separated by blanks, so a host name with a
// blank in it can only be chosen alone.
//
// Navigation changes the process's current directory, as on Windows;
// OFN_NOCHANGEDIR puts the starting directory back when the dialog ends.
//
// A hook (OFN_ENABLEHOOK) sees every message of the dialog before the
// dialog does and takes it by returning nonzero. WM_INITDIALOG reaches it
// once the dialog is filled, with lParam the OPENFILENAME, and its answer
// is the dialog's. Registered messages (RegisterWindowMessage with the
// strings below) tell the hook of events:
//   FILEOKSTRING   before the dialog ends with OK, the record already
//                  filled in; a nonzero answer refuses the name and the
//                  dialog stays open. wParam 0, lParam the OPENFILENAME.
//   LBSELCHSTRING  the selection of the file list (wParam its id) moved:
//                  lParam MAKELPARAM(item, CD_LBSEL...).
//   SHAREVISTRING  the chosen file is held open by someone who refuses to
//                  share it: lParam the path; the answer is OFN_SHAREWARN,
//                  OFN_SHARENOWARN or OFN_SHAREFALLTHROUGH.
//   HELPMSGSTRING  sent to the owner when Help is pressed: wParam the
//                  dialog, lParam the OPENFILENAME.
#pragma once

#include <win16/types.h>
#include <win16/user.h>

#pragma GCC visibility push(default)

typedef UINT (*LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAME {
  DWORD lStructSize;
  HWND hwndOwner;
  // The module of the custom template (OFN_ENABLETEMPLATE), or with
  // OFN_ENABLETEMPLATEHANDLE a global memory block holding a template.
  HINSTANCE hInstance;
  // Pairs of strings: a description and its patterns ("*.QWZ;*.BAK"),
  // each ended by a NUL, the list ended by a second NUL.
  LPCSTR lpstrFilter;
  // The user's own pattern is kept here: a description the caller wrote,
  // then the pattern typed (a pair as in lpstrFilter).
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  // 1 for the first pair of lpstrFilter; 0 the custom filter. Set on return.
  DWORD nFilterIndex;
  // In: the name proposed (a pattern makes the filter). Out: the full path,
  // or with OFN_ALLOWMULTISELECT and several files the directory and the
  // names separated by blanks. When nMaxFile is too small the call fails
  // with FNERR_BUFFERTOOSMALL and the first word holds the size needed.
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;  // out: the name without its directory
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;  // null: "Open" or "Save As"
  DWORD Flags;
  UINT nFileOffset;     // out: where the name starts in lpstrFile
  UINT nFileExtension;  // out: where its extension starts (after the '.')
  LPCSTR lpstrDefExt;   // appended, with a '.', to a name typed without one
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
};
typedef OPENFILENAME* LPOPENFILENAME;

#define OFN_READONLY 0x00000001L
#define OFN_OVERWRITEPROMPT 0x00000002L
#define OFN_HIDEREADONLY 0x00000004L
#define OFN_NOCHANGEDIR 0x00000008L
#define OFN_SHOWHELP 0x00000010L
#define OFN_ENABLEHOOK 0x00000020L
#define OFN_ENABLETEMPLATE 0x00000040L
#define OFN_ENABLETEMPLATEHANDLE 0x00000080L
#define OFN_NOVALIDATE 0x00000100L
#define OFN_ALLOWMULTISELECT 0x00000200L
#define OFN_EXTENSIONDIFFERENT 0x00000400L
#define OFN_PATHMUSTEXIST 0x00000800L
#define OFN_FILEMUSTEXIST 0x00001000L
#define OFN_CREATEPROMPT 0x00002000L
#define OFN_SHAREAWARE 0x00004000L
#define OFN_NOREADONLYRETURN 0x00008000L
#define OFN_NOTESTFILECREATE 0x00010000L

// Answers of the hook to SHAREVISTRING.
#define OFN_SHAREWARN 0
#define OFN_SHARENOWARN 1
#define OFN_SHAREFALLTHROUGH 2

// LOWORD... HIWORD of LBSELCHSTRING's lParam.
#define CD_LBSELNOITEMS (-1)
#define CD_LBSELCHANGE 0
#define CD_LBSELSUB 1
#define CD_LBSELADD 2

#define LBSELCHSTRING "commdlg_LBSelChangedNotify"
#define SHAREVISTRING "commdlg_ShareViolation"
#define FILEOKSTRING "commdlg_FileNameOK"
#define HELPMSGSTRING "commdlg_help"

// The controls of the standard template; custom templates use the same ids.
constexpr int chx1 = 0x0410;  // 1040 "&Read Only"
constexpr int pshHelp = 0x040E;  // 1038 "&Help"
constexpr int stc1 = 0x0440;  // 1088 the current directory
constexpr int stc2 = 0x0441;  // 1089 "List Files of &Type:"
constexpr int stc3 = 0x0442;  // 1090 "File &Name:"
constexpr int stc4 = 0x0443;  // 1091 "Dri&ves:"
constexpr int stc5 = 0x0444;  // 1092 "&Directories:"
constexpr int lst1 = 0x0460;  // 1120 the files
constexpr int lst2 = 0x0461;  // 1121 the directories
constexpr int cmb1 = 0x0470;  // 1136 the file types
constexpr int cmb2 = 0x0471;  // 1137 the drives
constexpr int edt1 = 0x0480;  // 1152 the file name

// Both return TRUE when the user chose a name; FALSE on Cancel or an error
// (CommDlgExtendedError tells which; 0 after Cancel).
BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);
// The name part of a path into title: 0 on success, the size needed when
// size is too small, -1 for a name that is not valid.
short GetFileTitle(LPCSTR file, LPSTR title, UINT size);
DWORD CommDlgExtendedError();

#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_GENERALCODES 0x0000
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_NOTEMPLATE 0x0003
#define CDERR_NOHINSTANCE 0x0004
#define CDERR_LOADSTRFAILURE 0x0005
#define CDERR_FINDRESFAILURE 0x0006
#define CDERR_LOADRESFAILURE 0x0007
#define CDERR_LOCKRESFAILURE 0x0008
#define CDERR_MEMALLOCFAILURE 0x0009
#define CDERR_MEMLOCKFAILURE 0x000A
#define CDERR_NOHOOK 0x000B
#define CDERR_REGISTERMSGFAIL 0x000C
#define FNERR_FILENAMECODES 0x3000
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

#pragma GCC visibility pop
