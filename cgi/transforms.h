// The two-dimensional transformation package: a scale, shear, rotation and
// translation held in a device record, applied to 16-bit points.
//
// Both the library's own device and the program's element-stream receiver
// keep a CgiTransform in their device record and call these entries on it,
// so this unit holds no state of its own: everything is in the record.
#pragma once

#include "cgi/cgipoints.h"

#include <cstdint>

struct CgiTransform;

// The VDC-to-device slot: maps n points in place.
typedef void (*CgiPointProc)(CgiTransform* record, int16_t n, CgiPoint16* points);

// One copy of the matrix, as the stack saves it.
struct CgiTransformState {
  int16_t preX, preY;          // added to every input point before the matrix
  double m11, m12, m21, m22;   // x' = x m11 + y m21, y' = x m12 + y m22
  int16_t transX, transY;      // added after the matrix (the doubles rounded)
  double transXd, transYd;     // the exact translation
  int32_t divisorX, divisorY;  // of the integer procedure for unrotated scales
};

// The transformation block of a device record. vdcToDevice is the device's
// VDC-to-device slot: _SET_TRAN stores the procedure it picks there and the
// stack saves and restores it with the matrix; a device may set its own.
struct CgiTransform {
  CgiTransformState current;
  CgiTransformState saved[2];
  CgiPointProc savedProcs[2];
  int16_t depth;  // saved copies, 0 to 2
  CgiPointProc vdcToDevice;
};

// Sets the linear part from scales a, b, shears c, d, rotation vector (e, f)
// and axis factors g, h, and picks the cheapest point procedure that gives
// TranGeneral's result for that matrix.
void SetTransform(CgiTransform* t, double a, double b, double c, double d, double e, double f, double g, double h);
void SetPreOffset(CgiTransform* t, int16_t x, int16_t y);
// The point packed as a 32-bit value: x in the low word, y in the high word.
void SetTranslation(CgiTransform* t, int32_t point);
void MoveTranslation(CgiTransform* t, int16_t dx, int16_t dy);
// Adds ((a, b) + pre-offset) times the linear part to the translation.
void MoveTranslationThrough(CgiTransform* t, int16_t a, int16_t b);

// The point procedures. Results that leave the 16-bit range are held at its
// ends rather than wrapped.
void TranGeneral(CgiTransform* t, int16_t n, CgiPoint16* points);
void TranVectors(CgiTransform* t, int16_t n, CgiPoint16* points);
void TranUnrotated(CgiTransform* t, int16_t n, CgiPoint16* points);
void TranQuarterTurn(CgiTransform* t, int16_t n, CgiPoint16* points);
void TranInteger(CgiTransform* t, int16_t n, CgiPoint16* points);
void TranToReal(CgiTransform* t, int16_t n, const CgiPoint16* points, CgiRealPoint* out);
void TranVectorsToReal(CgiTransform* t, int16_t n, const CgiPoint16* points, CgiRealPoint* out);
void TranRealVectors(CgiTransform* t, int16_t n, const CgiRealPoint* points, CgiRealPoint* out);

void PushTransform(CgiTransform* t);
void PopTransform(CgiTransform* t);
// Maps the points through the record's VDC-to-device slot.
void VdcToDevice(CgiTransform* t, int16_t n, CgiPoint16* points);
// Sets the VDC-to-device transform that maps the VDC extent (x1, y1, x2,
// y2) onto the device viewport, shrinking the scale a step at a time until
// the extent's corners stay inside the viewport; false when 256 steps did
// not fit it (the caller reports the viewport error).
bool FitVdcToViewport(CgiTransform* t, const int16_t extent[4], const int16_t viewport[4]);

double HypotLength(double a, double b);
int16_t NearlyEqualReal(double a, double b, double tolerance);
int16_t NearlyEqualInt(int16_t a, int16_t b, uint16_t tolerance);
// The angle of (x, y) in [0, 2 pi), as the text code measures its vectors.
double QuadrantAngle(double y, double x);
