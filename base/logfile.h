// The trace-log writer of the OLE server's wait loop, and the release of a
// locked global block by its pointer.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// The log's record. With kLogReopen the file is closed and opened again
// after every write, so that what was written survives a crash.
constexpr uint16_t kLogReopen = 0x0001;
constexpr uint16_t kLogToDebugger = 0x0001;
struct LogFile {
  HFILE file;
  uint16_t options;   // kLogReopen
  uint16_t output;    // kLogToDebugger: the text goes to the debug output
  uint32_t categories;
  OFSTRUCT of;        // the file's path, for the reopen
  const char* text;   // the line to write, zero-terminated
};

// Writes the record's text; the bytes written (0 for the debugger, and 0
// when the record has no open file). Every write goes to the end of the
// file, also after a reopen. A reopen that fails is reported once in a
// message box and leaves HFILE_ERROR in the record, after which nothing is
// written.
uint32_t logPutStr(LogFile* log);

// Unlocks and frees the global block that the pointer points into; null
// does nothing (0).
HGLOBAL FreeLockedBlock(void* pointer);
