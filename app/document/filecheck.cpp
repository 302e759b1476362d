// The checks made before a drawing or an export is written, and the
// question about unsaved changes.
#include <win16/win16.h>

#include <cstdio>
#include <cstring>

#include "app/document/document.h"
#include "app/document/filedialogs.h"
#include "app/frame/framewindow.h"
#include "app/frame/framecommands.h"
#include "app/frame/frameinternal.h"
#include "base/viewtable.h"
#include "app/frame/menustate.h"
#include "app/res/filestrings.h"
#include "base/busy.h"
#include "base/filename.h"
#include "base/frameservices.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/status.h"
#include "model/riff.h"

namespace {

constexpr int kHeaderBytes = 256;
constexpr int kHeaderVersionByte = 4;
constexpr uint8_t kWrittenVersion = 2;
constexpr int16_t kDrawingCaptionOffset = 2;

// A drawing file written by an older version (its header's version below 2).
bool IsOlderDrawing(const char* path) {
  uint8_t header[kHeaderBytes] = {};
  return ReadDrawingHeader(path, header) && header[kHeaderVersionByte] < kWrittenVersion;
}

// Two names of one file: the same full host path once each is spelt as on
// the disk (a name typed in another case finds the same file).
bool SameFile(const std::string& a, const std::string& b) { return PathAsOnDisk(a) == PathAsOnDisk(b); }

// Whether the file could be written, found without changing it: an existing
// file is opened for writing and closed again, a new one is created and
// removed.
bool Writable(const char* path, bool exists) {
  OFSTRUCT of;
  if (exists) {
    HFILE file = OpenFile(path, &of, OF_READWRITE | OF_SHARE_DENY_WRITE);
    if (file == HFILE_ERROR) return false;
    _lclose(file);
    return true;
  }
  HFILE file = OpenFile(path, &of, OF_CREATE | OF_SHARE_DENY_WRITE);
  if (file == HFILE_ERROR) return false;
  _lclose(file);
  OpenFile(path, &of, OF_DELETE);
  return true;
}

bool ReadOnly(const char* path) {
  OFSTRUCT of;
  HFILE file = OpenFile(path, &of, OF_READ | OF_SHARE_DENY_NONE);
  if (file == HFILE_ERROR) return false;
  _lclose(file);
  unsigned attributes = 0;
  return _dos_getfileattr(path, &attributes) == 0 && (attributes & _A_RDONLY);
}

int Ask(int16_t captionOffset, UINT text, UINT type) {
  return MessageBoxById(IDS_CAP_FILE_BASE + static_cast<UINT>(captionOffset), text, nullptr, type);
}

// Saves the named drawing under its own name inside the busy state.
bool SaveUnderName(const std::string& path) {
  DocRequest rq = RequestForFile(path, kViewPreview);
  WaitCursor busy(3);
  return !IsStatusError(DocumentCommand(DM_SAVE, &rq));
}

}  // namespace

int16_t CheckSaveFileName(std::string* out, const std::string& path, BOOL askReplace, BOOL addExtension,
                          BOOL allowCurrent, int16_t captionOffset) {
  RegisterFileStrings();
  if (path.empty()) return 0;
  std::string name = path;
  if (addExtension) {
    std::string_view own = PathExtension(DocumentPath());
    name = WithDefaultExtension(path, "." + std::string(own.empty() ? kDrawingExtension : own));
  }
  const char* file = name.c_str();
  bool exists = FileExists(file);
  bool warnedOld = false;
  if (exists && IsOlderDrawing(file)) {
    if (Ask(captionOffset, IDS_OVERWRITE_OLD_VERSION, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return 0;
    warnedOld = true;
  }
  if (!warnedOld && askReplace && exists &&
      Ask(captionOffset, IDS_REPLACE_EXISTING, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;
  const std::string& current = DocumentPath();
  if ((allowCurrent && !current.empty() && SameFile(name, current)) || Writable(file, exists)) {
    *out = name;
    return 1;
  }
  Ask(captionOffset, exists && ReadOnly(file) ? IDS_EXISTING_READ_ONLY : IDS_FILE_IN_USE, MB_OK);
  return 0;
}

int16_t SaveChangesPrompt(HINSTANCE instance, HWND frame) {
  if (DrawingSaved) return 1;
  RegisterFileStrings();
  int answer = MessageBoxById(IDS_CAP_DRAWING_FILE, IDS_SAVE_CHANGES, nullptr, MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return 0;
  if (answer != IDYES) return 1;
  CloseKeptFile();
  std::string checked;
  if (!DocumentPath().empty() && CheckSaveFileName(&checked, DocumentPath(), FALSE, TRUE, FALSE, kDrawingCaptionOffset))
    return SaveUnderName(checked) ? 1 : 0;
  if (RunSaveDialog(instance, kTemplateFileSaveAs, frame, FILESAVEHOOKPROC, FDM_SAVE_AS) != kFileDone) return 0;
  if (!DocumentPath().empty()) UpdateRecentFiles(DocumentPath().c_str(), frame);
  return 1;
}
