// The modeless status dialog that shows a filter's progress, and the status
// callback filters and the library call to report progress and errors and
// to learn of a cancel.
#pragma once

#include <ddentry.h>
#include <win16/win16.h>

#include <cstdint>

namespace cgi {

constexpr int16_t kStatusImporting = 0;
constexpr int16_t kStatusExporting = 2;

// The status record behind the handle a host passes as its host word.
struct StatusRecord {
  HWND dialog;         // 0 when none is shown
  HWND disabledOwner;  // the window disabled while the dialog shows
  HWND refocus;
  HCURSOR savedCursor;  // set while the wait cursor stands in for the dialog
  int16_t cancelled;
  int16_t error;
  int16_t rangeMode;  // 0: d within the range's span; 1: d scaled by the start
  int16_t lastPercent;
  int16_t rangeStart, rangeSpan;
  int16_t subStart, subSpan;
  int16_t rangeSet;
  CgiStatusProc chained;
};

// Shows the status dialog (or the wait cursor) for a file being imported
// or exported; the version word has the major number in its high byte.
// Returns the record's handle, or 0 when out of memory.
uint16_t CREATEALDUSDIALOG(HWND window, const char* product, const char* file, int16_t kind, uint16_t version,
                           int16_t revision, CgiStatusProc chained);
// Closes the display and frees the record; the result code for the error
// the record holds (5355 for a cancel without error, 0 for none).
int16_t DESTROYALDUSDIALOG(uint16_t record);
int16_t GETSET_DIALOGSTATUS(uint16_t record, int16_t operation, int16_t code, int16_t d, int16_t e, int16_t f,
                            void* g);
BOOL ALDUSSTATUSDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// The result code for an error code of a status record.
int16_t StatusResultCode(int16_t error, bool cancelled);
// The percentage a progress report (d, e) gives under the record's ranges.
int16_t ProgressPercent(const StatusRecord& r, int16_t d, int16_t e);
// The file line of the dialog: "Importing " or "Exporting " and the path,
// its leading directories given as "..." until the text is no wider than
// width on the DC, then "&" doubled.
std::string StatusFileLine(HDC dc, int width, int16_t kind, const char* path);

int32_t VKSGETFILTERVERSION();
int16_t WEP(int16_t);

}  // namespace cgi
