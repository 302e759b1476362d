// The Named Colors dialog: one named colour set shown as a sizable list of
// swatches with their names, a page strip beside it, word-start search in
// the name field, a tint, and Apply to the selection. The user's own set
// (list 259) has a menu of file and edit commands; the read-only set of
// list 258 has a set box that switches between its two default files.
// Also the colour-set file dialogs (Open and Save As over COMMDLG with their
// hooks) and the mixing of a set entry in the Mix Colors dialog.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "app/dialogs/coloredit.h"
#include "color/namedcolors.h"

// Which set the dialog shows.
enum NamedColorsSet : int16_t {
  NCS_MATCHING = 0,  // the read-only set in list 258 (fills and lines of kind 17)
  NCS_NAMED = 1,     // the user's named colours in list 259 (kind 11)
};
constexpr int kNamedColorsSets = 2;

// The dialog's creation parameter.
struct NamedColorsRequest {
  int16_t set;
  ColorValue* colour;  // in: the caller's colour; out: the chosen one with its tint
  int16_t target;      // what Apply sets: 0 nothing, 1 the line colour, 2 the fill
};

// What the program keeps of each set between openings of the dialog.
struct NamedColorSetRecord {
  char fileName[kSetFileNameChars];
  int16_t textFlag;
  int16_t left, top, width, height;  // the dialog when last closed; width 0 before the first opening
  int16_t minWidth, minHeight;       // the first size the dialog had
  int16_t listHeight;                // the list's client height when last closed
  int16_t named;                     // the file name has been taken from the settings (set 1)
};
extern NamedColorSetRecord NamedColorSets[kNamedColorsSets];
// Forgets both records (tests).
void ResetNamedColorSets();

// The entry point of the colour dialogs for template 2047: runs the dialog
// modally over the owner; 1 when OK ended it with a colour selected, else 0.
// Without a request the read-only set, the picked-colour value and no Apply.
int RunNamedColorsDialog(HWND owner, const ColorDialogRequest* request);
BOOL NAMEDCOLORSDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT NAMEDCOLORSEDITPROC(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT NAMEDCOLORSLBPROC(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

// The Open (1) or Save As (2) dialog for a set file; nonzero when the user
// chose a file, which is then the request's file name (text flag set for
// any extension but ".QWC"); Save As also writes the chosen model and the
// description as the title into the set.
constexpr int16_t kColorSetOpen = 1;
constexpr int16_t kColorSetSaveAs = 2;
int16_t RunColorSetFileDialog(HWND owner, ColorSetRequest* request, int16_t mode);
UINT NAMEDCOLORSOPENHOOK(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
UINT NAMEDCOLORSSAVEHOOK(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the Mix Colors dialog over the request's colour and name; on OK the
// result and its HSL key go back into the request. Nonzero on OK.
int16_t MixNamedColor(HWND owner, ColorSetRequest* request);
// The Mix Colors dialog as MixNamedColor runs it (colour and name in and
// out; nonzero on OK); tests put their own in.
extern int (*NamedColorMixer)(HWND owner, ColorValue* colour, char* name);

// Whether a word of the name (words are separated by blanks) starts with
// the typed text, compared without case over at most 23 characters; with
// skipFirstWord the name's first word never matches. Empty text matches
// nothing.
bool NameHasWordStarting(const char* name, const char* typed, bool skipFirstWord);
// The gaps of the list's Shell sort for a count, largest first: 1, 4, 13,
// 40 ... up to the largest not above count / 9 (always at least 1).
int ShellSortGaps(int count, int* gaps, int capacity);
