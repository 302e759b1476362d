// Small services many parts of the program call: the event sounds, the pen
// set-up of numeric edit fields, and the CORDIC table the effects take
// sines and cosines from.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/upcalls.h"

// ---- Event sounds ---------------------------------------------------------------------

// Sound numbers: 1 start-up, 2 shut-down, 3 a point snapped to an object
// point, 4 a quick effect, 10 to 18 frame commands, 19 a finished gauge.
constexpr uint16_t kSoundStartUp = 1;
constexpr uint16_t kSoundShutDown = 2;

// Flags of the sound output, as the multimedia system numbers them.
constexpr UINT kSoundAsync = 0x0001;
constexpr UINT kSoundNoDefault = 0x0002;

// The sound output the event sounds go to. This system has no multimedia
// library yet: the default finds the file by the usual search and, with
// nothing to play it on, answers whether it was there; tests install a
// recorder (SoundServices, base/upcalls.h).

// Plays "SOUND%03d.WAV" of the number, asynchronously and without the
// default beep for a missing file, unless the "Sound" preference is off or
// the number is 0.
void PlayEventSound(uint16_t sound);

// ---- Pen input --------------------------------------------------------------------------

// 1 when the pen extensions of Windows were found at start-up; this host
// has none, so it stays 0.
extern int16_t PenSupport;
// Gives a numeric edit field its recognition context when pen support is
// on; without it nothing happens.
void SetupPenEdit(HWND edit, int16_t changeRecognition);

// ---- CORDIC table ----------------------------------------------------------------------

// Words 0 to 13 the angles of arctan(2^-i) (65536 to a full turn), word 14
// the gain 16384 / prod sqrt(1 + 4^-i), words 15 to 18 a quarter, an eighth,
// a half and three quarters of a turn.
constexpr int kCordicSteps = 14;
constexpr int kCordicWords = 19;
constexpr int kCordicGainWord = 14;

// Computes the table into a locked global block kept until shut-down;
// without memory the table stays absent.
void InitCordicTable();
void FreeCordicTable();
// The locked table, null while absent.
const uint16_t* CordicTable();
// The table's words for the rotations that read them: the locked table, or,
// when it could not be allocated, the same words computed into a constant
// copy, so that a reader never meets a missing table.
const uint16_t* CordicWords();
