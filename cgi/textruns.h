// The pending text of the built-in device: the runs TEXT, RESTRICTED TEXT
// and APPEND TEXT collect one after another in the device's overflow
// buffer, each a 76-byte header, its characters and a NUL; the text state
// they are measured and drawn with; and the text extent from GDI fonts.
#pragma once

#include "cgi/cgipoints.h"

#include <cstdint>

namespace cgi {

struct GdiDevice;

#pragma pack(push, 1)
// Where the header would hold far pointers, it holds offsets into the
// overflow buffer: the characters, and the next run (0: none, as no run
// but the first starts at 0).
struct TextRunHeader {
  int16_t font;
  int16_t precision;
  double expansion;
  double spacing;
  int16_t color;
  int16_t decoration;  // 1 underline, 2 and 4 lines through the box; device text: bits 0-1 underline, 2-3 strike-out
  int16_t decorationColor;
  int16_t script;  // 1 superscript, 2 subscript
  int16_t shadow;
  int16_t shadowColor;
  int16_t shadowX, shadowY;  // hundredths of 0.727 times the character height
  int16_t hollow;
  int16_t characterColorSwitch;
  int16_t characterColor;
  double height;
  int16_t count;
  uint32_t characters;
  double widthScale;
  double heightScale;
  uint32_t next;
};
#pragma pack(pop)
static_assert(sizeof(TextRunHeader) == 76);

constexpr uint32_t kTextRunOverhead = sizeof(TextRunHeader) + 1;

// The device's pending runs and what the first one recorded.
struct GdiTextRuns {
  uint32_t used;  // bytes of the overflow buffer the runs take
  uint32_t last;  // offset of the last run
  uint16_t count;
  CgiPoint16 position;
  int16_t box[2];  // restricted-text width and height, 0: no restriction
  // The metric words of the last extent: top, cap, half, base, two
  // descents, two bottoms, then (GDI fonts) the widest character, the
  // character height and the average character width.
  int16_t metrics[11];
};
constexpr int kMetricAverageWidth = 10;

// The text attributes a text is measured with.
struct TextState {
  double up[2], base[2];
  int16_t path;
  int16_t alignHorizontal, alignVertical;
  double alignContinuous[2];
  int16_t restrictedKind[2];  // width, height: 1 always fits the box
};

void ResetTextRuns(GdiDevice* d);
// Appends a run of count characters with the current text attributes; 1
// when the overflow buffer has no room (nothing is appended), else 0.
int16_t AppendTextRun(GdiDevice* d, const char* text, uint16_t count, CgiPoint16 position, const int16_t box[2]);
TextRunHeader* FirstTextRun(GdiDevice* d);
TextRunHeader* NextTextRun(GdiDevice* d, const TextRunHeader* run);
const char* RunCharacters(GdiDevice* d, const TextRunHeader* run);
TextState CurrentTextState(const GdiDevice* d);

// The extent from GDI font metrics, axis-parallel at the position: ten
// words, the concatenation point then the corners (left, bottom), (right,
// bottom), (right, top), (left, top). 0, or 303.
int16_t _EQ_WTXX(GdiDevice* d, const int16_t* box, const CgiPoint16* position, const TextState* state,
                 TextRunHeader* first, int16_t* out);
// The extent as the text is drawn: from GDI fonts while the outline fonts
// are not in use ("Alt Fonts Available"), else from the outline font file
// (outlinetext.cpp): the box rotated and skewed about the position with
// the character orientation. 0, 76 (no usable font file) or 300.
int16_t _EQ_TXX(GdiDevice* d, const int16_t* box, const CgiPoint16* position, const TextState* state,
                TextRunHeader* first, int16_t* out);

}  // namespace cgi
