// The library's small utility entries, for its own code, filter libraries
// and the program: drives and directories, file names by 8.3 rules, a
// bounded copy, the three special reals, formatted output, window centring
// and the removal of repeated points.
#pragma once

#include "cgi/cgipoints.h"

#include <win16/win16.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// The longest full path a name composes to, and the buffer that holds it
// with its terminating zero. Every name entry that writes a path writes at
// most kCgiPathBuffer bytes.
constexpr size_t kCgiMaxPath = 144;
constexpr size_t kCgiPathBuffer = kCgiMaxPath + 1;

// Formatted output through the exported entry is cut at this many bytes,
// terminating zero included; the library's own calls pass their buffer's
// size to FormatTextV instead.
constexpr size_t kCgiFormatMax = 1024;

// Every drive letter names the host's one file system; the current letter
// is remembered for the names composed without one (C at first).
int GetDefaultDrive();
// 0 when the letter (either case) became current, -1 for anything else.
int SetDefaultDrive(int letter);
// out (kCgiPathBuffer bytes) = "\" and the current directory, with '\'
// between its components: the host's current directory for every drive.
// 0, or -1 (and out empty) when the letter is no drive or the directory does
// not fit.
int GetCurrentDir(int letter, char* out);

// The parts of a name; '\' and '/' both separate, ':' ends a drive. Each
// part is never longer than the path, so out needs the path's size.
char* GetPathPart(char* out, const char* path);
char* GetNamePart(char* out, const char* path);
char* GetExtensionPart(char* out, const char* path);
char* GetBodyPart(char* out, const char* path);

// Status of ComposeFileName.
constexpr uint16_t kNameOk = 0;
constexpr uint16_t kNameInvalid = 2;   // a component with no valid character, or a bad character
constexpr uint16_t kPathInvalid = 20;  // a wildcard in a directory, or the path too long

// Composes a complete lower-case 8.3 path from a name, a default directory
// and a default extension ("+" first allows wildcards in the name, "=" forces
// the extension); out (outSize bytes) gets the path, or is emptied.
uint16_t ComposeFileName(const char* name, const char* defaultDir, const char* defaultExt, char* out,
                         size_t outSize);
// The exported form: out holds kCgiPathBuffer bytes; returns out, or null
// with out empty on an invalid name.
char* PutName(const char* name, const char* defaultDir, const char* defaultExt, char* out);

// Copies at most count characters and a terminator (dest holds count + 1);
// returns the characters copied.
int CopyCounted(char* dest, const char* src, int count);

int IsErrValue(double v);
int IsNaValue(double v);
int IsNanValue(double v);

// Formats into out, at most size bytes with the terminating zero; returns
// the characters written. Integers are 16-bit unless the size letter is
// "l" (then int32_t); reals are doubles; strings char pointers.
int FormatTextV(char* out, size_t size, const char* format, va_list args);
int FormatText(char* out, size_t size, const char* format, ...);
// The exported form, bounded by kCgiFormatMax.
int FormatTextExport(char* out, const char* format, ...);

void CenterWindow(HWND parent, HWND window);

// Removes every point equal to the one before it; returns the new count.
int16_t EliminateRepeatedPoints(int16_t n, CgiPoint16* points);
