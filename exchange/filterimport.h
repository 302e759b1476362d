// Import through a filter library: a library outside the program, named in
// the settings, that reads a foreign file and draws it through the graphics
// interface library into the program's element-stream receiver
// (exchange/importreceiver.h). The program loads the filter, lets it make
// its set-up, shows the status dialog (exchange/filterstatus.h) and calls
// its "ImportFile" with a request block that carries the program's device
// entry and status callback.
#pragma once

#include <ddentry.h>
#include <win16/win16.h>

#include <cstdint>

// Results of ImportWithFilter.
constexpr uint16_t kFilterImported = 0;
constexpr uint16_t kFilterFailed = 1;
constexpr uint16_t kFilterBusy = 2;

// The block a filter's "ImportFile" receives as its last argument (the
// 28-byte layout, with native pointers).
struct ImportRequest {
  uint16_t reserved0;
  uint16_t setup;  // from the filter's "CreateSetup"
  uint16_t reserved1;
  const char* filterDirectory;  // ends with a separator
  const char* empty;
  const char* fontPath;
  cgi::CgiCallbackBlock* callback;
  uint16_t reserved2, reserved3, reserved4;
};

// The filter's entries, bound by name.
using FilterCreateSetupProc = uint16_t (*)(HINSTANCE library, const char* iniPath, const char* mode, int16_t,
                                           int16_t);
using FilterDestroySetupProc = int16_t (*)(uint16_t setup);
using FilterImportFileProc = int16_t (*)(int16_t, int16_t, const char*, const char*, const char* file,
                                         ImportRequest* request);

// Imports the file (or, with an empty file name, the memory block) through
// the filter library "module.DLL" of the filter directory, as the filter
// type `filter` (the key of [Import Filters], such as "MOCGM.6"). 0
// imported, 1 failed (nothing loaded, or the filter reported an error; what
// it drew stays, as one undo step), 2 another import or export runs.
uint16_t ImportWithFilter(const char* filter, const char* module, const char* file, HGLOBAL memory, HWND owner);

// [ZMC Filters] "DIR" with exactly one trailing separator, and [Paths]
// "Font path"; buffers of kFilterPathChars.
constexpr int kFilterPathChars = 146;
void GetFilterPaths(char* directory, char* fontPath);
// The filter directory joined with a file name (a separator between them
// unless the directory ends with one).
void FilterFilePath(char* out, size_t size, const char* directory, const char* name);

// The mode of a filter in its INI file: in the section named by the filter
// name up to its first '.', the key whose value is the whole filter name,
// else the value of "~Default Mode", else empty (kFilterModeChars).
constexpr int kFilterModeChars = 81;
void ReadFilterDefaultMode(const char* filter, const char* iniPath, char* mode);

// The filter modes of the import device a filter name selects: the chart
// filters' pictures are tiled, and the interchange filter reading from
// memory is a paste of the program's own interchange format.
bool IsChartTilingFilter(const char* filter);
bool IsInterchangeImport(const char* filter, const char* file);
