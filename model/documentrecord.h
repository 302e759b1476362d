// The one drawing the program holds, as one record: its name, its clean
// flag, its open file and its settings. Each of the first three has one
// writer, declared beside it; everyone else reads. The settings are the one
// DrawingSettings record of base/settings.h (kept there because the unit
// conversions of base/ read it), which the settings record of the file
// carries (model/drawsettings.h); the record reaches it as settings().
#pragma once

#include <win16/win16.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/settings.h"

struct DocumentRecord {
  // The full host path of the drawing's file, never cut; empty while the
  // drawing is untitled.
  std::string path;
  // 1 while the drawing is as its file holds it (also for a new, untouched
  // drawing), 0 once it changed.
  uint16_t saved = 1;
  // The drawing's file, kept open with writers denied after an open or a
  // save; HFILE_ERROR when none.
  HFILE file = HFILE_ERROR;
  // The drawing's settings, read-only here.
  const DrawingSettings& settings() const { return CurrentDrawingSettings(); }
};

// The record, read-only.
const DocumentRecord& CurrentDocument();

// The drawing's name: its file's full host path, empty when untitled.
const std::string& DocumentPath();
// The one writer of the name (an open, a save under a new name, a new
// drawing clearing it).
void SetDocumentPath(std::string_view path);

// The clean flag under its usual name.
extern const uint16_t& DrawingSaved;
// The one writer of the clean flag: 0 when the drawing changed, 1 when it
// was saved, opened or made new.
void SetDrawingSaved(uint16_t saved);

// The open file under its usual name.
extern const HFILE& DocumentFile;
// The one writer of the open file: the drawing file's own open, keep and
// release routines (model/drawfileparts.h).
void SetDocumentFile(HFILE file);
