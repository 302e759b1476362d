// The font table: every TrueType and Type 1 face found in the font
// directories (and those AddFontResource brings), opened through FreeType,
// with the face names Windows programs ask for mapped onto them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace fonts {

// The bounds of a face the table lists: an em of at least this many
// units, a cell (and a claimed box) of at most this many ems, and at most
// this many faces read from one file.
constexpr int kMinUnitsPerEm = 16;
constexpr long kMaxFaceEms = 32;
constexpr long kMaxFacesPerFile = 16;

// The file a face was read from, as it was then: a file whose size or time
// has changed since is another font.
struct FileStamp {
  long long size = -1;  // -1: not a regular file
  long long mtimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};

struct FaceEntry {
  std::string family;  // as the font names itself ("Liberation Sans")
  std::string style;   // "Regular", "Bold", "Italic", "Bold Italic"
  std::string path;
  long faceIndex = 0;
  std::string resource;  // the AddFontResource file name, empty for installed faces
  bool removed = false;
  bool trueType = true;  // else Type 1
  bool fixedPitch = false;
  uint8_t familyClass = 0x20;  // FF_* (high nibble)
  int weight = 400;
  bool italic = false;
  bool symbol = false;  // symbol encoding (characters at U+F000 + code)
  // Design metrics (font units).
  int unitsPerEm = 2048;
  int winAscent = 0, winDescent = 0;  // the cell above and below the baseline
  int lineGap = 0;
  int avgWidth = 0, maxWidth = 0;
  int underlinePos = 0, underlineThickness = 0;
  int strikePos = 0, strikeThickness = 0;
  int xHeight = 0, capHeight = 0;
  long revision = 0;  // the font's own revision (16.16), 0 when it has none
  FileStamp file;        // the file as it was when the entry was described
  FT_Face ft = nullptr;  // opened on first use, from a copy of the file's bytes
  std::shared_ptr<std::vector<FT_Byte>> bytes;  // what ft reads
};

// Scans the font directories on first call.
std::vector<std::unique_ptr<FaceEntry>>& Faces();
// Begins that scan on a thread of its own, so that it runs while the host
// display opens; the first use of the table waits for it. Does nothing
// once the table is scanned.
void StartFontScan();
// Opens the face from a copy of its file, so later changes to the file
// cannot reach it. A file changed since the entry was described is read
// again: the face opens when it is still the font the entry describes.
// nullptr when the file no longer loads.
FT_Face OpenFace(FaceEntry& e);
// Adds the faces of one file; the number added. A file FreeType cannot
// read, or one without a usable outline face, adds nothing.
int AddFile(const std::string& path, const std::string& resource);  // resources are never merged away
int ScanDirectory(const std::string& dir);
int RemoveResource(const std::string& resource);

// The installed family a face name stands for: the name itself when a
// family has it, else the family Windows users expect behind it ("Arial"
// is Liberation Sans). Empty when neither applies.
std::string ResolveFamily(const std::string& faceName);
// The Windows face names listed as TrueType faces in their own right,
// each with the family that serves it.
struct Alias {
  const char* face;
  const char* family;
};
const std::vector<Alias>& ListedAliases();
// Changes each time the table changes (glyph caches key on it).
unsigned Generation();
FT_Library Library();

}  // namespace fonts
