// The registration database as a tree in memory and as the file REG.DAT in
// the Windows directory.
//
// The file is plain text, one line per key, each line ending in LF:
//
//   KWZREG 1
//   .KWZ<TAB>OrlavanVexo
//   OrlavanVexo<TAB>Orlavan Vexo Drawing
//   OrlavanVexo\protocol<TAB>
//
// The first line names the format. Every further line is the key's path
// from HKEY_CLASSES_ROOT (names joined by '\'), a TAB and its value; a line
// with an empty path holds the value of HKEY_CLASSES_ROOT itself. A key's
// line follows its parent's, and siblings come in the order they were
// made. In names and values the bytes below 0x20, 0x7F and '%' are written
// as '%' and two hex digits, so a line never holds a TAB or line break of
// its own. A CR before the LF is allowed and empty lines are skipped.
//
// A line is sound when it ends in LF, has one TAB, its escapes are whole
// and stand for no zero (nor a '\' inside a name), and its path has no
// empty name, no name over the limit and no more keys than the limit; its
// value keeps to its limit. Reading stops at the first line that is not
// sound, or at the file-size limit, and keeps what came before.
#pragma once

#include <win16/shell.h>

#include <cstddef>
#include <string>
#include <vector>

namespace shell {

constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxDepth = 64;
constexpr size_t kMaxValue = 65535;
// Larger files are read only this far: the rest counts as damage.
constexpr size_t kMaxFileBytes = 16u << 20;

struct RegNode {
  std::string name;  // as first spelt
  std::string value;
  std::vector<RegNode> children;  // in the order they were made
};

enum class DbState {
  kSound,       // read whole (a missing or empty file is an empty database)
  kDamaged,     // read up to a line that is not sound
  kCantOpen,    // there but not to be opened (a directory, a FIFO, no permission)
  kCantRead,    // opened, but not read to its end
};

struct Database {
  RegNode root;
  DbState state = DbState::kSound;
};

// The text of the file for a tree, and the tree of a text (false when the
// text is damaged; the tree then holds what came before the damage).
std::string FormatDatabase(const RegNode& root);
bool ParseDatabase(const std::string& text, RegNode* root);

// The database of the Windows directory, and a new file for it. The write
// answers ERROR_SUCCESS or ERROR_CANTWRITE, and counts for the test hook.
Database LoadDatabase();
LONG SaveDatabase(const RegNode& root);

// The child of a node named so (ignoring case), or null.
RegNode* FindChild(RegNode* node, const std::string& name);

}  // namespace shell
