// The binding to the Type 1 font manager: which of its modules is loaded,
// whether it is up, and its entry points, each called through a forward
// that answers for an entry the manager does not have.
#pragma once

#include <win16/atm.h>
#include <win16/win16.h>

#include <cstdint>

namespace cgi {

// The answers of a fill, bounding-box, outline or select forward whose
// entry is missing.
constexpr int16_t kTypeManagerEntryMissing = -5;  // the manager is bound
constexpr int16_t kTypeManagerNotBound = -6;

// Finds a loaded "ATM", "ATM32" or "ATM16" module; 0 when none is, or when
// its "ATMIsUp" answers 0; else binds its entries and returns 1.
int16_t BindTypeManager();
void UnbindTypeManager();
bool TypeManagerBound();
// The bound entry of that name, or null.
FARPROC TypeManagerEntry(const char* name);
// What the forward of a missing entry answers.
int16_t TypeManagerMissingAnswer(const char* name);

// Forwards of the entries the library calls.
WORD TypeManagerVersion();
BOOL TypeManagerFontSelected(HDC dc);
int TypeManagerGetOutline(HDC dc, char character, const ATMFIXEDMATRIX* matrix, ATMMOVETOPROC moveTo,
                          ATMLINETOPROC lineTo, ATMCURVETOPROC curveTo, ATMCLOSEPATHPROC closePath, void* data);
BOOL TypeManagerForceExactWidth();
BOOL TypeManagerClearAllForce();
// Copies the build text (empty without the entry) and returns its answer.
int TypeManagerBuildString(char* out, int size);

}  // namespace cgi
