// Named colour sets: ordered lists of named colours kept in the object
// store, list 259 for the user's own set (editable) and list 258 for a
// read-only matching-system set. A set is one or more type-23 atoms, each a
// header (title, note, kind, model, rows per page, running entry count), an
// entry wrapper and up to 400 type-39 entries (colour, HSL key, name).
//
// Sets are stored as binary set files (".QWC", the drawing file's RIFF form
// holding the set's list alone) or as text files (".CLR", one line per
// colour in one of the four colour models). Every operation goes through
// NamedColorSetCommand with an operation code and a ColorSetRequest.
#pragma once

#include <cstdint>
#include <vector>

#include <win16/win16.h>

#include "model/colormodel.h"

constexpr int kSetFileNameChars = 128;
constexpr int kSetTitleChars = 32;  // with the terminator
constexpr int kSetNoteChars = 24;
constexpr int kSetEntryNameChars = 24;
constexpr int16_t kDefaultRowsPerPage = 9;
constexpr int16_t kEntriesPerSetAtom = 400;

enum ColorSetKind : int16_t { CSK_ORDINARY = 0, CSK_PROSIM = 1, CSK_PROCESS = 2 };

// Both the argument block of the operations and the current entry.
struct ColorSetRequest {
  char* fileName;      // a kSetFileNameChars buffer; operation 1 puts the full path in it
  int16_t* textFlag;   // 1 when the set came from (or goes to) a text file
  int16_t list;        // 258 or 259
  int16_t status;      // the reason of a failure; 0 on success
  HWND listBox;        // operations 13 and 15: the list box whose order is used (none: index order)
  char title[kSetTitleChars];
  char note[kSetNoteChars];
  int16_t kind;
  int16_t model;       // ColorModel of the set's text file
  int16_t rowsPerPage; // 1..9
  int16_t index;       // entry index, or the entry count after operation 7; -1 for none
  DisplayColor display;  // not used by the operations
  ColorValue color;
  int16_t hue, lightness, saturation;  // the entry's HSL key
  char name[kSetEntryNameChars];
};

enum ColorSetOp : int16_t {
  CSO_OPEN = 1,
  CSO_GET_ENTRY = 2,
  CSO_SET_ENTRY = 3,
  CSO_ADD_ENTRY = 4,
  CSO_FIND_VALUE = 5,
  CSO_FIND_NEAREST = 6,
  CSO_READ_HEADER = 7,
  CSO_SET_TITLE = 8,
  CSO_FILE_INFO = 9,
  CSO_LOAD_BINARY = 10,
  CSO_LOAD_TEXT = 11,
  CSO_SAVE_BINARY = 12,
  CSO_SAVE_TEXT = 13,
  CSO_CLEAR = 14,
  CSO_REBUILD = 15,
};

enum ColorSetStatus : int16_t {
  CSS_OK = 0,
  CSS_TEXT_FILE = 1,        // operation 9: the file is a text set file
  CSS_FILE_NOT_FOUND = 2,   // operation 9: the open's error for a missing file
  CSS_NO_MEMORY = 6601,
  CSS_LOCK_FAILED = 6602,
  CSS_STORE_ERROR = 6603,   // an object-store error, already reported
  CSS_NOT_FOUND = 6605,
  CSS_NO_ENTRY = 6606,
  CSS_ATOM_FULL = 6607,
  CSS_NO_CHUNK = 6608,
  CSS_NOT_A_SET = 6609,
  CSS_OPEN_FAILED = 6610,
  CSS_BAD_HEADER = 6611,
  CSS_BAD_LINE = 6613,
  CSS_WRITE_FAILED = 6614,
};

uint16_t NamedColorSetCommand(int16_t op, ColorSetRequest* request);

// The entries of a set atom: (length - 39) / 20 when the atom is at least
// a header and wrapper long, else 0. Exposed for tests and the dialog.
int16_t SetAtomEntries(const uint16_t* atom);

// One entry of a set as stored.
struct ColorSetEntry {
  ColorValue color;
  int16_t hue, lightness, saturation;
  char name[kSetEntryNameChars];
};
// Every entry of the set in the list, in index order, read in one walk (the
// dialog's list shows them all); the store's status, 0 on success.
uint16_t ReadColorSetEntries(int16_t list, std::vector<ColorSetEntry>* entries);
