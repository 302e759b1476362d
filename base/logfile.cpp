/*
 * Appends a record's text to the debug output or to the end of its file, and frees global memory
 * from a pointer into it. The writer keeps its state in the caller's record, so the handle that a
 * reopen stores there is the one the next write uses.
 */
#include "base/logfile.h"

#include <cstring>

namespace {

constexpr char kReopenFailureText[] = "ASSERTION FAILURE";
constexpr char kReopenFailureCaption[] = "logPutStr: file open failure after close";
constexpr int kFromEnd = 2;
constexpr UINT kWriteFailed = static_cast<UINT>(-1);

// Opens the log for writing at its end, so that nothing written before is
// overwritten.
HFILE OpenForAppend(OFSTRUCT* of) {
  HFILE file = OpenFile(of->szPathName, of, OF_WRITE);
  if (file != HFILE_ERROR) _llseek(file, 0, kFromEnd);
  return file;
}

}  // namespace

uint32_t logPutStr(LogFile* log) {
  if (!log || !log->text) return 0;
  if (log->output & kLogToDebugger) {
    OutputDebugString(log->text);
    return 0;
  }
  if (log->file == HFILE_ERROR) return 0;
  _llseek(log->file, 0, kFromEnd);
  UINT written = _lwrite(log->file, log->text, static_cast<UINT>(std::strlen(log->text)));
  // The failure value is all ones, which would read as a huge byte count, so the caller gets 0.
  if (written == kWriteFailed) written = 0;
  if (log->options & kLogReopen) {
    _lclose(log->file);
    log->file = OpenForAppend(&log->of);
    if (log->file == HFILE_ERROR) MessageBox(HWND(), kReopenFailureText, kReopenFailureCaption, MB_OK);
  }
  return written;
}

HGLOBAL FreeLockedBlock(void* pointer) {
  if (!pointer) return HGLOBAL();
  // The handle is looked up first, since unlocking and freeing both take the handle and not the
  // pointer.
  HGLOBAL block = GlobalPtrHandle(pointer);
  GlobalUnlock(block);
  return GlobalFree(block);
}
