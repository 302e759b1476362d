/*
 * Holds the texts of the file dialogs and of some menu items in one table keyed by string id, and
 * hands it to the kernel under AppInstance. The first call of RegisterFileStrings registers the
 * program's own strings and then this table; a flag makes later calls return at once.
 */
#include "app/res/filestrings.h"

#include <iterator>

#include "base/res/strings.h"

namespace {

// The six popup texts are the leading part of each popup's first item in menuresources.cpp, as
// "&Quick" is of "&Quick Vexo...", so a rename there concerns this table too. F3 and F4 also stand
// in the accelerator table there and have to agree with it.
const StringResource kFileStrings[] = {
    {IDS_SNAP_ON_ITEM, "&Snap on\bF3"},
    {IDS_SNAP_OFF_ITEM, "&Snap off\bF4"},
    {IDS_POPUP_FILE_FIRST, "&New"},
    {IDS_POPUP_EDIT_FIRST, "&Undo"},
    {IDS_POPUP_ARRANGE_FIRST, "&Lock"},
    {IDS_POPUP_COLOR_FIRST, "&Fill"},
    {IDS_POPUP_EFFECTS_FIRST, "&Quick"},
    {IDS_POPUP_OPTIONS_FIRST, "&Snap"},
    {IDS_SYMBOL_LIBRARY_ITEM, "JYR Symbol &Library..."},
    {IDS_ONLINE_BOOKS_ITEM, "&Online books..."},
    {IDS_SECTION_ZMC_FILTERS, "ZMC Filters"},
    {IDS_KEY_FILTER_DIR, "DIR"},
    {IDS_SECTION_IMPORT_FILTERS, "Import Filters"},
    {IDS_SECTION_EXPORT_FILTERS, "Export Filters"},
    {IDS_TYPE_TEMPLATE, "Orlavan Vexo template (*.qwt)"},
    {IDS_TEMPLATE_EXTENSION, ".QWT"},
    {IDS_TYPE_DRAWING, "Orlavan Vexo drawing (*.kwz)"},
    {IDS_TYPE_ILLUSTRATOR, "Adobe Illustrator (*.ai)"},
    {IDS_TYPE_EPS, "Adobe Illustrator (*.eps)"},
    {IDS_TYPE_METAFILE, "Windows Metafile (*.wmf)"},
    {IDS_TYPE_BMP, "Windows Bitmap (*.bmp)"},
    {IDS_TYPE_TIFF, "TIFF Bitmap (*.tif)"},
    {IDS_TYPE_PCX, "PC Paintbrush Bitmap (*.pcx)"},
    {IDS_TYPE_GIF, "GIF Bitmap (*.gif)"},
    {IDS_TYPE_MACPAINT, "MacPaint Bitmap (*.mac)"},
    {IDS_TITLE_GET_SYMBOLS, "Get Symbols"},
    {IDS_TITLE_NEW, "New"},
    {IDS_TITLE_GET_PATTERNS, "Get Patterns"},
    {IDS_TITLE_IMPORT, "Import"},
    {IDS_TITLE_SAVE_AS, "Save As"},
    {IDS_TITLE_OPEN_COPY, "Insert copy of existing drawing"},
    {IDS_TITLE_REPLACE_EMBEDDED, "Replace drawing with copy of existing drawing"},
    {IDS_REPLACE_EXISTING, "Replace existing file?"},
    {IDS_EXISTING_READ_ONLY, "Existing file is read-only.\nCan't overwrite."},
    {IDS_FILE_IN_USE, "Path or file is currently protected or in use."},
    {IDS_OVERWRITE_OLD_VERSION,
     "You are about to overwrite a file created\nin a previous version of Orlavan Vexo. The\nfile will not be "
     "readable in that version.\n\nContinue?"},
    {IDS_NEWER_VERSION,
     "Warning - This document was created in a newer\nversion of Orlavan Vexo. The document may not be\nreadable "
     "in this version.\n\nContinue?"},
    {IDS_NO_TEMPLATE, "<none>"},
};

bool registered = false;

}  // namespace

void RegisterFileStrings() {
  if (registered) return;
  // Some texts that go with these, such as the "Export" title, are in the program's own table, so
  // a caller gets them as well.
  RegisterProgramStrings();
  KernelRegisterStringTable(AppInstance, kFileStrings, std::size(kFileStrings));
  // Raised only after both registrations have returned.
  registered = true;
}
