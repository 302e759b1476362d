// The binding to the Type 1 manager: found by module name when it is
// loaded (never loaded by the program), its entries bound by name, and one
// thin call per entry that answers sensibly when the manager or the entry
// is missing. The outline callbacks the manager calls back are exported
// here too.
#pragma once

#include <cstdint>

#include <win16/win16.h>
#include <win16/atm.h>

// The bound entries, in binding order.
enum AtmEntry : uint8_t {
  ATM_IS_UP,
  ATM_GET_VERSION,
  ATM_FONT_SELECTED,
  ATM_GET_OUTLINE,
  ATM_FORCE_EXACT_WIDTH,
  ATM_CLEAR_ALL_FORCE,
  ATM_BASE_FILL_END,
  ATM_FILL_CLOSE_PATH,
  ATM_FILL_CURVE_TO,
  ATM_FILL_END,
  ATM_FILL_GET_CHAR_BBOX,
  ATM_FILL_LINE_TO,
  ATM_FILL_MOVE_TO,
  ATM_FILL_START,
  ATM_BBOX_BASE_XY_SHOW_TEXT,
  ATM_FONT_AVAILABLE,
  ATM_FORCE_CREATE,
  ATM_FORCE_DEFER,
  ATM_SET_DEFER_STATE,
  ATM_XY_SHOW_TEXT,
  ATM_GET_BUILD_STR,
  ATM_ENTRY_COUNT,
};

// The stand-ins of a missing entry that reports failure: the manager is up
// but lacks the entry, or the manager never answered.
constexpr int kAtmEntryMissing = -5;
constexpr int kAtmNotUp = -6;

// Looks for the manager ("ATM", "ATM32", "ATM16") and binds its entries
// afresh; true when it is loaded and answers that it runs (a module
// without "ATMIsUp" counts as running).
bool AtmIsUp();
// True when the entry was bound by the last AtmIsUp.
bool AtmEntryBound(AtmEntry entry);
// What a call of the entry answers while it is not bound: 0 for the
// entries whose failure is 0, else kAtmEntryMissing or kAtmNotUp.
int AtmMissingAnswer(AtmEntry entry);

// The version word read when the manager was bound (major version in the
// low byte); 0 when the manager is not up.
uint16_t AtmGetVersion();
BOOL AtmFontSelected(HDC dc);
int AtmGetOutline(HDC dc, char character, const ATMFIXEDMATRIX* matrix, ATMMOVETOPROC moveTo,
                  ATMLINETOPROC lineTo, ATMCURVETOPROC curveTo, ATMCLOSEPATHPROC closePath, void* data);
BOOL AtmForceExactWidth();
BOOL AtmClearAllForce();
// The manager's build text; an empty text and 0 when the entry is missing.
int AtmGetBuildStr(char* text);

// The outline callbacks: `data` is the PathSink being filled. Each answers
// 0 once the sink overflows, which stops the outline.
BOOL MYATMMOVETO(const ATMFIXEDPOINT* point, void* data);
BOOL MYATMLINETO(const ATMFIXEDPOINT* point, void* data);
BOOL MYATMCURVETO(const ATMFIXEDPOINT* control1, const ATMFIXEDPOINT* control2, const ATMFIXEDPOINT* end,
                  void* data);
BOOL MYATMCLOSEPATH(void* data);
