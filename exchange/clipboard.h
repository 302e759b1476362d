// The clipboard: Edit Cut, Copy, Paste and Paste on path. A copy puts the
// selected objects on the clipboard as a drawing in memory (Native) with
// their extents in the private format; the pictures (CF_METAFILEPICT,
// CF_DIB, CF_PALETTE) and the interchange stream are announced and rendered
// only when another program asks (the frame routes WM_RENDERFORMAT). The
// clipboard list (LIST_CLIPBOARD) holds a copy of the clipboard's drawing,
// the source of those renderings and of repeated pastes.
#pragma once

#include <win16/win16.h>

#include <cstdint>
#include <string>

#include "base/coord.h"

// The clipboard formats the program uses, by slot: 0 Native, 1 OwnerLink,
// 2 CF_METAFILEPICT, 3 CF_DIB, 4 ObjectLink, 5 the private drawing-extents
// format, 6 the interchange format. Registered on first use.
enum ClipboardFormatSlot : int16_t {
  kNativeFormatSlot = 0,
  kOwnerLinkFormatSlot = 1,
  kMetafileFormatSlot = 2,
  kDibFormatSlot = 3,
  kObjectLinkFormatSlot = 4,
  kPrivateFormatSlot = 5,
  kInterchangeFormatSlot = 6,
  kClipboardFormatSlots = 7,
};
UINT ClipboardFormatOfSlot(int16_t slot);

// Cut (262), Copy (263), Paste (264) and Paste on path (268); any other
// command does nothing. 0 when done (or when there was nothing to do), a
// non-zero result when it failed after its message: a failed Cut deletes
// nothing. While a clipboard command runs, another returns at once.
uint16_t ClipboardCommand(uint16_t command);
// Cut and Copy can always put the selection on the clipboard.
BOOL ClipboardAvailable();
// Pastes one format of the clipboard: the private format (the drawing), the
// interchange format, CF_METAFILEPICT, CF_TEXT, CF_DIB or CF_BITMAP. 0 when
// pasted (or the format is not there), non-zero after a failure.
uint16_t PasteClipboardFormat(UINT format);
// Pastes the drawing held in the clipboard list centred at (x, y): copy
// number `copy` of a series, group ids above `groupBase`. 1 when every
// object was inserted.
uint16_t PasteDrawingAt(Coord x, Coord y, int16_t copy, int16_t groupBase);
// Puts the selection on the opened clipboard as Native and the private
// format: 0, or -1 (the drawing could not be saved to memory), -2 (Native
// not put) or -4 (the private format not put).
int16_t PutDrawingOnClipboard();
BOOL IsPrivateFormatOnClipboard();
// The characters of a CF_TEXT block into the text being edited, or as new
// text objects down from the page centre.
void PasteText(HGLOBAL text);
// The selected characters of the text being edited (editing), or every
// character of the selected text objects, as CF_TEXT on the opened
// clipboard; nothing when a path is selected too or no character is found.
void CopyTextToClipboard(bool editing, const uint16_t* textObject);

// The export driver the settings name for the interchange format ("Export
// Filters", "MOCGM.6": the text after its ")", leading blanks skipped),
// "ZMEMCGM2" when none is named; empty when the value names none after ")".
std::string InterchangeExportDriver();
// The interchange format's memory block, made by the export driver through
// the graphics interface; 0 when none (status out).
HGLOBAL ExportInterchange(const char* filter, const char* driverModule, uint16_t* status);

// The extents of the clipboard's drawing, in the private format's order
// (xmin, xmax, ymin, ymax): what a rendering of the clipboard list covers.
Box ClipboardExtents();
