// Font descriptions: the text that names a font by classification,
// weight, width and posture keywords and a face name, the two parsers that
// read it, and the scores that choose the nearest font of a table.
#pragma once

#include <cstdint>

namespace cgi {

constexpr int kFontNameChars = 40;
constexpr int kFontSpecChars = 63;
constexpr int16_t kStrokeFontClass = 9;

// 16-bit fields, then the face name.
struct FontDescriptor {
  int16_t fontClass;  // 0 to 9; 9 is the stroke fonts
  int16_t weight;     // 1 ultra-light to 9 ultra-bold, 5 medium
  int16_t width;      // 1 ultra-condensed to 9 ultra-expanded, 5 medium
  int16_t posture;    // 1 upright, 2 italic or oblique
  char name[kFontNameChars + 1];
};

// The font description of a device font list or of the font-table dialog.
// A name in "[...]" is taken as it is, and the caller's text gets spaces
// from the "[" up to the "]". Keywords are found anywhere in the text,
// case ignored, the longest first, so that "EXTRA-BOLD" is not read as
// "BOLD"; what is left is the face name, in the case given.
void ParseFontSpecification(char* text, FontDescriptor* out);

// The font description of a system font table entry: upper-cased, no
// brackets, and a face keyword names the face by itself.
void ParseFontEntry(const char* text, FontDescriptor* out);

// 0 equal, 1 the candidate's name contains the wanted one, 2 the wanted
// name contains the candidate's, 3 otherwise.
int16_t FontNameScore(const char* wanted, const char* candidate);

// The index of the entry nearest to the description (parsed as a system
// entry); 0 when there are none. Null entries are passed over.
int16_t _MAPSFONT(const char* description, int16_t n, const FontDescriptor* const* entries);

// The score of a device font list entry for a wanted descriptor (parsed as
// a device font description, its name upper-cased): lower is nearer.
int32_t DeviceFontScore(const FontDescriptor& wanted, const FontDescriptor& entry);
// The index of the descriptor of a device font list nearest to the named
// font (its description parsed as a device one, the name upper-cased); 0
// when none is near. Null descriptors are passed over.
int16_t NearestDeviceDescriptor(const char* name, int16_t count, const FontDescriptor* const* descriptors);

}  // namespace cgi
