// The Mix Colors dialog (template 2042): one colour built in the RGB, CMYK,
// HSL or HSV model through four channel rows (a colour-range bar, a spin
// button, a number field and its unit), a tint row in CMYK, a colour wheel
// with a lightness bar under it, a before/after swatch and a strip of the
// drawing's palette. Whatever the model, the colour comes back as a
// ColorValue; Apply puts it on the selected objects without closing.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/res/dialogs.h"
#include "model/colormodel.h"

constexpr UINT kMixColorsTemplate = 2042;
constexpr int kMixNameChars = 24;

// What the caller asks for, partly written back on OK.
struct MixColorsRequest {
  int16_t mode;         // 0 or 1: the Name row is shown; other values hide it
  int16_t applyTarget;  // 0: Apply disabled; 1 the line colour; 2 the fill
  int16_t model;        // -1: the model of the settings; else CMYK. 1 after OK
  ColorValue colour;    // the starting colour; the result after OK
  int16_t spare;
  char name[kMixNameChars];
  const char* caption;  // null keeps "Mix Colors"
};
enum MixApplyTarget : int16_t { MIX_APPLY_NONE = 0, MIX_APPLY_LINE = 1, MIX_APPLY_FILL = 2 };
constexpr int16_t kMixPreferredModel = -1;

// The six channel values: RGB red, green, blue 0..255; CMYK cyan, magenta,
// yellow, black, tint 0..200 and a sixth value 128; HSL and HSV hue 0..359
// with saturation and lightness or value 0..200.
constexpr int kMixChannels = 6;
enum MixChannel : int { MC_CYAN = 0, MC_MAGENTA = 1, MC_YELLOW = 2, MC_BLACK = 3, MC_TINT = 4, MC_SIXTH = 5 };

// The dialog's working record, one per open dialog in the instance list.
struct MixerState {
  MixColorsRequest* request;
  int16_t model;
  int16_t channels[kMixChannels];
  ColorValue start;
  int16_t mode;
  int16_t spare;
  int16_t applyTarget;
  HWND colorBar;
  char name[kMixNameChars];
  int16_t pivot;  // 168, 169 or 170
  HPALETTE savedPalette;
  int16_t markerX, markerY;  // -1 when no marker is drawn
  double blackLimit;
  int16_t wheelHue, wheelSaturation;
};
void InitMixerState(MixerState* state);

// The instance list: a chain of global blocks, each node three words (the
// key, the data block, the next node). 0 on success, 1 otherwise.
uint16_t AddInstData(HGLOBAL* head, HWND key, const void* data, uint16_t bytes);
uint16_t GetInstData(HGLOBAL head, HWND key, void* data, uint16_t bytes);
uint16_t SetInstData(HGLOBAL head, HWND key, const void* data, uint16_t bytes);
uint16_t DelInstData(HGLOBAL* head, HWND key);
// The head of the Mix Colors dialogs' list.
extern HGLOBAL MixerInstances;

// Conversions between the dialog's channels in a model and the others.
void ChannelsToHsl(int16_t model, const int16_t* channels, int16_t* hue, int16_t* saturation, int16_t* lightness);
void ChannelsToRgb(int16_t model, const int16_t* channels, int16_t* red, int16_t* green, int16_t* blue);
void ChannelsToCmyk(int16_t model, const int16_t* channels, double blackLimit, int16_t* cmyk);
void ConvertChannels(int16_t newModel, MixerState* state);

// The two pictures as bitmap resources of the program: "MC_RANGE" (32 x 1,
// 8 bits, pixel k holds index k) and "MC_HxS" (100 x 100, 8 bits, index
// 7 x sector + ring from the centre, 0 outside the disc).
void RegisterMixerPictures();
constexpr int kWheelPictureSide = 100;
constexpr int kWheelRings = 7;
constexpr int kWheelRingPixels = 7;
constexpr int kWheelSectors = 36;
// The index the wheel picture holds at pixel (x, y), y counted from the top.
uint8_t WheelPictureIndex(int x, int y);
// The HSL hue of a wheel sector as its colour table holds it.
int16_t WheelSectorHue(int sector);
int16_t WheelRingSaturation(int ring);

BOOL MIXCOLORSDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the dialog modally under the parent: 1 for OK, 0 for Cancel, -1 when
// it could not be made.
int RunMixColorsDialog(HWND parent, MixColorsRequest* request);

// Private messages of the dialog.
enum MixColorsMessage : UINT {
  kMixPickedColour = WM_USER + 13,  // the colour bar picked a colour
  kMixRepaintSwatch = WM_USER + 15,
  kMixRepaintWheel = WM_USER + 16,
  kMixRefocus = WM_USER + 17,  // wParam: the field refused
};
