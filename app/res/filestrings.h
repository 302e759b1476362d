// Strings of the file dialogs and of the menu state: file-type names, the
// filter sections, dialog titles, the questions asked before a file is
// opened or written, and the menu texts the frame looks up or adds.
#pragma once

#include <win16/win16.h>

enum FileStringId : UINT {
  IDS_SNAP_ON_ITEM = 69,
  IDS_SNAP_OFF_ITEM = 70,
  IDS_POPUP_FILE_FIRST = 296,  // the first items of the popups: New, Undo,
  IDS_POPUP_EDIT_FIRST = 297,  // Lock, Fill, Quick and Snap
  IDS_POPUP_ARRANGE_FIRST = 298,
  IDS_POPUP_COLOR_FIRST = 299,
  IDS_POPUP_EFFECTS_FIRST = 300,
  IDS_POPUP_OPTIONS_FIRST = 301,
  IDS_SYMBOL_LIBRARY_ITEM = 303,
  IDS_ONLINE_BOOKS_ITEM = 308,
  IDS_SECTION_ZMC_FILTERS = 470,
  IDS_KEY_FILTER_DIR = 471,
  IDS_SECTION_IMPORT_FILTERS = 472,
  IDS_SECTION_EXPORT_FILTERS = 473,
  IDS_TYPE_TEMPLATE = 543,
  IDS_TEMPLATE_EXTENSION = 544,
  IDS_TYPE_DRAWING = 545,
  IDS_TYPE_ILLUSTRATOR = 547,
  IDS_TYPE_EPS = 548,
  IDS_TYPE_METAFILE = 549,
  IDS_TYPE_BMP = 550,
  IDS_TYPE_TIFF = 551,
  IDS_TYPE_PCX = 552,
  IDS_TYPE_GIF = 553,
  IDS_TYPE_MACPAINT = 554,
  IDS_CAP_FILE_BASE = 3000,  // + the caller's caption offset
  IDS_TITLE_GET_SYMBOLS = 3024,
  IDS_TITLE_NEW = 3025,
  IDS_TITLE_GET_PATTERNS = 3026,
  IDS_TITLE_IMPORT = 3027,
  IDS_TITLE_SAVE_AS = 3029,
  IDS_TITLE_OPEN_COPY = 3051,
  IDS_TITLE_REPLACE_EMBEDDED = 3052,
  // "Export" (IDS_TITLE_EXPORT) is in the program's own table: the
  // exporters show it too.
  IDS_REPLACE_EXISTING = 4047,
  IDS_EXISTING_READ_ONLY = 4065,
  IDS_FILE_IN_USE = 4075,
  IDS_OVERWRITE_OLD_VERSION = 4083,
  IDS_NEWER_VERSION = 4084,
  IDS_NO_TEMPLATE = 5035,
};

// Adds these strings to the program's table once.
void RegisterFileStrings();
