// Message boxes built from string-table ids, the error box with a location
// code, the mapping of store and file status codes to messages, and the
// string loaders every subsystem uses.
#pragma once

#include <win16/win16.h>

// The text of textId with the extra text (at most 70 characters, or none)
// appended directly, under the caption of captionId; returns the answer.
int MessageBoxById(UINT captionId, UINT textId, const char* extra, UINT type);
// The text of textId and, on a line of its own, the whole name of the file
// it is about (a name is never shortened: the user must see which file).
int FileMessageBox(UINT captionId, UINT textId, const char* path, UINT type);
// A system-modal box: the message, then the extra text and the location code
// (shown when it is 0 or more), each after a blank for boxes with a stop or
// exclamation icon and after a line break otherwise.
int ErrorBox(UINT captionId, UINT textId, const char* extra, int location, UINT type);
// The location of an error box that shows no location code.
constexpr int kNoLocation = -1;
// Shows the message that belongs to a store or file status; 1 when the status
// is a success and needs none, else the box's answer. The type is not used.
int ReportFileStatus(UINT captionId, const char* extra, int location, UINT type, uint16_t status);

// A box of the formatted text (cut to 255 characters), owned by the frame.
int MessageBoxPrintf(UINT type, const char* caption, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The string in one static 256-byte buffer, overwritten by the next call.
char* LoadStringStatic(UINT id);
// Clears the buffer and loads the string into it.
char* LoadStringInto(UINT id, char* buffer, int size);
