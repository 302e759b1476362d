// The clipboard: cut, copy and paste of the drawing's objects and the
// renditions put on it. Until it is built these are stand-ins
// (base/standins.h): nothing goes on the clipboard, so Cut and Copy are
// greyed and nothing is cut.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "exchange/renderexport.h"

// 0 when the command was done, a negative result when it failed.
uint16_t ClipboardCommand(uint16_t command);
// Whether Cut and Copy can put the selection on the clipboard.
BOOL ClipboardAvailable();
void PasteClipboardFormat(UINT format);
BOOL IsPrivateFormatOnClipboard();
// The clipboard format of a slot of the format table: 5 the program's
// private drawing format, 6 the interchange format; 0 for other slots.
constexpr int16_t kPrivateFormatSlot = 5;
constexpr int16_t kInterchangeFormatSlot = 6;
UINT ClipboardFormatOfSlot(int16_t slot);
// The drawing rendered for the clipboard: a metafile picture block, the
// interchange format's memory block (status out); 0 when none. The DIB is
// RenderToDib's (exchange/renderexport.h).
HGLOBAL RenderToMetafile(int16_t mode);
HGLOBAL ExportInterchange(const char* filter, const char* driverModule, uint16_t* status);
