// ATM: the built-in Type 1 manager, a module that GetModuleHandle("ATM")
// finds loaded from the start. Programs bind its entries by name with
// GetProcAddress; the records and procedure types here are what those
// entries take.
//
// ATMGetOutline (hdc, character, matrix, move-to, line-to, curve-to,
// close-path, data) walks the unhinted outline of one character of the
// Type 1 face selected into hdc. Design units are mapped by the matrix,
// whose four 16.16 values (a, b, c, d) give x' = (a x + c y) / em and
// y' = (b x + d y) / em, so (size, 0, 0, size) yields points at size units
// per em, y upwards. Each contour is a move-to, line-tos and curve-tos
// (control, control, end) and a close-path; a procedure that answers 0
// stops the walk.
#pragma once

#include <win16/gdi.h>

#pragma GCC visibility push(default)

typedef struct {
  LONG x, y;  // 16.16
} ATMFIXEDPOINT;

typedef struct {
  LONG a, b, c, d;  // 16.16
} ATMFIXEDMATRIX;

typedef BOOL (*ATMMOVETOPROC)(const ATMFIXEDPOINT* point, void* data);
typedef BOOL (*ATMLINETOPROC)(const ATMFIXEDPOINT* point, void* data);
typedef BOOL (*ATMCURVETOPROC)(const ATMFIXEDPOINT* control1, const ATMFIXEDPOINT* control2,
                               const ATMFIXEDPOINT* end, void* data);
typedef BOOL (*ATMCLOSEPATHPROC)(void* data);

// ATMGetOutline's answers.
#define ATM_OUTLINE_DONE 0
#define ATM_OUTLINE_NO_FONT (-1)     // no Type 1 face selected, or a bad argument
#define ATM_OUTLINE_NO_GLYPH (-2)    // the face cannot give the character's outline
#define ATM_OUTLINE_STOPPED (-3)     // a procedure answered 0

// ---- Test hooks -----------------------------------------------------------------------
// Takes the module out of (FALSE) or back into (TRUE) the loaded modules,
// so GetModuleHandle does not find it.
void AtmTestSetLoaded(BOOL loaded);
// The version word ATMGetVersion answers (major version in the low byte);
// 0 restores the module's own.
void AtmTestSetVersion(WORD version);

#pragma GCC visibility pop
