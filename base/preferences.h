// The [Preferences] values the frame keeps for the run and the drawing code
// reads, the display facts counted at start-up, and the pens the frame makes
// at start-up and keeps until shut-down.
//
// The settings file fills them at start-up (app/settingsfile.cpp) and
// writes back what the frame keeps; the Preferences and Display dialogs
// change them.
#pragma once

#include <win16/win16.h>

#include <cstdint>

struct FramePreferenceValues {
  int16_t bezierOnScreen;     // "Bezier on screen": 0 Fast, 1 Normal (default), 2 Slow
  int16_t selectionMarks;     // "Selection marks": 1 On (default), 0 Off
  int16_t bitmapsInOutline;   // "Draw bitmaps in outline": 0 Off (default), 1 On
  int16_t grid;               // "Grid": 0 Off (default), 1 On
  int16_t dither;             // "Dither": 0 Off (default), 1 On (the colour-cube palette)
  int16_t undoSteps;          // "Undo steps": undo ring entries in use, 2, 4, 8 (default) or 16
  int16_t toolLock;           // "Tool Lock": 0 Off (default), 1 On: a tool stays current after use
  int16_t blendDivisor;       // "Blend on screen": 1 (100 %, default), 2, 4 or 10
  int16_t smallIcons;         // "Small icons": 0 Off (default), 1 On
  int16_t rulers;             // "Rulers": 0 Off (default), 1 On
  int16_t displayBar;         // "Display bar": 1 On (default), 0 Off
  int16_t statusBar;          // "Status bar": 1 On (default), 0 Off
  int16_t removeExcessPoints; // "Import: Remove excess points": 1 On (default), 0 Off
  int16_t sound;              // "Sound": 1 On (default), 0 Off
  int16_t skipStartupBox;     // "Skip Startup box": 0 Off (default), 1 On
  int16_t hotlink;            // "Hotlink": 0 Off (default): linked clients are told only on save
};

// The directories and file names the settings file keeps ([Paths], [Files]).
constexpr int kPathChars = 128;         // with the terminator
constexpr int kPatternPathChars = 65;   // the pattern path is at most 64 characters
constexpr int kPaletteNameChars = 13;   // an 8.3 name
struct ProgramPathValues {
  char colorPath[kPathChars];
  char patternPath[kPatternPathChars];
  char documentPath[kPathChars];
  char importPath[kPathChars];
  char exportPath[kPathChars];
  char paletteName[kPaletteNameChars];
  char namedColors[kPathChars];
};
extern ProgramPathValues ProgramPaths;

// The recent drawings of the File menu, in file order and packed: the first
// count entries are used.
constexpr int kRecentFileCount = 4;
constexpr int kRecentFileChars = 260;  // with the terminator
struct RecentFileValues {
  int16_t count;
  char names[kRecentFileCount][kRecentFileChars];
};
extern RecentFileValues RecentFiles;
// Appends a name when there is room and it fits; 1 when it was added.
uint16_t AddRecentFile(const char* name);
extern FramePreferenceValues FramePreferences;


// Colours of the display: two to the power of planes times bits per pixel,
// or 32767 when that exceeds 8 bits.
extern int16_t DisplayColors;
// Red + green + blue at or above this is drawn grey in outlines: 384 on
// displays of 16 colours or fewer, else 650.
extern int16_t LightColourThreshold;

// The colour guides are drawn in.
constexpr COLORREF kGuideColour = RGB(0, 0, 255);

// Pens kept for the run.
struct FramePenSet {
  HPEN grey;    // greeked characters: solid, 1 pixel, 0x7F7F7F
  HPEN page;    // solid, 1 pixel, red 255
  HPEN margin;  // dotted, 1 pixel, RGB(0, 63, 255)
  HPEN guide;   // solid, 1 pixel, kGuideColour
  HPEN darkRed;     // solid, 1 pixel, red 191: tool feedback
  HPEN dottedGrey;  // dotted, 1 pixel, 0x7F7F7F: tool feedback
};
extern FramePenSet FramePens;

// Puts the preferences, the paths and the recent-file list back to their
// defaults (the paths empty).
void ResetFramePreferences();
// Sets DisplayColors and LightColourThreshold from the bits per pixel and
// planes of the display.
void CountDisplayColors(int bitsPerPixel, int planes);
// Makes the frame pens (any made before are deleted first); 1 when one
// could not be made, else 0.
uint16_t CreateFramePens();
void DeleteFramePens();
// The guide pen of the frame's set, made on first use when the set has not
// been made.
HPEN FrameGuidePen();
