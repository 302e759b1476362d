// The registration calls of SHELL over the database file (shell/regdb.h).
//
// An open key is a handle naming the key's path from HKEY_CLASSES_ROOT;
// the key itself is looked up again in the file on every call, so a
// handle outlives changes other programs make, and a handle whose key was
// deleted answers ERROR_BADKEY.
#include <win16/shell.h>

#include "shell/regdb.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using shell::Database;
using shell::DbState;
using shell::RegNode;

using KeyPath = std::vector<std::string>;

struct OpenKey {
  HKEY handle;
  KeyPath path;  // as spelt in the database when it was opened
};

std::vector<OpenKey> g_openKeys;
HKEY g_nextHandle = 0x100;

const OpenKey* FindOpenKey(HKEY key) {
  for (const OpenKey& k : g_openKeys)
    if (k.handle == key) return &k;
  return nullptr;
}

bool IsKnownHandle(HKEY key) { return key == HKEY_CLASSES_ROOT || FindOpenKey(key); }

HKEY NewHandle(const KeyPath& path) {
  // Handles are never 0 or HKEY_CLASSES_ROOT, nor one that is still open.
  do {
    if (g_nextHandle <= HKEY_CLASSES_ROOT) g_nextHandle = 0x100;
    ++g_nextHandle;
  } while (FindOpenKey(g_nextHandle));
  g_openKeys.push_back(OpenKey{g_nextHandle, path});
  return g_nextHandle;
}

// The path of a key handle followed by the names of a subkey ('\'
// separated; empty names are skipped). False when the handle is not open
// or the path cannot name a key.
bool ResolvePath(HKEY key, LPCSTR subKey, KeyPath* path) {
  path->clear();
  if (key != HKEY_CLASSES_ROOT) {
    const OpenKey* open = FindOpenKey(key);
    if (!open) return false;
    *path = open->path;
  }
  if (!subKey) return true;
  for (const char* p = subKey; *p;) {
    const char* end = std::strchr(p, '\\');
    size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
    if (length > 0) {
      if (length > shell::kMaxKeyName || path->size() == shell::kMaxDepth) return false;
      path->emplace_back(p, length);
    }
    p += length;
    if (*p == '\\') ++p;
  }
  return true;
}

RegNode* FindNode(RegNode* root, const KeyPath& path, size_t depth) {
  RegNode* node = root;
  for (size_t i = 0; i < depth && node; ++i) node = shell::FindChild(node, path[i]);
  return node;
}

// The node a handle names, or null when the handle is not open or its key
// was deleted.
RegNode* HandleNode(RegNode* root, HKEY key) {
  KeyPath path;
  if (!ResolvePath(key, nullptr, &path)) return nullptr;
  return FindNode(root, path, path.size());
}

// Why a change to the database may not be written; ERROR_SUCCESS when it
// may.
LONG WriteRefusal(const Database& db) {
  switch (db.state) {
    case DbState::kSound: return ERROR_SUCCESS;
    case DbState::kDamaged: return ERROR_BADDB;
    case DbState::kCantOpen: return ERROR_CANTOPEN;
    case DbState::kCantRead: return ERROR_CANTREAD;
  }
  return ERROR_BADDB;
}

// The node of the path, made where missing; *made tells whether any was.
RegNode* MakeNode(RegNode* root, const KeyPath& path, bool* made) {
  RegNode* node = root;
  for (const std::string& name : path) {
    RegNode* child = shell::FindChild(node, name);
    if (!child) {
      node->children.push_back(RegNode{name, {}, {}});
      child = &node->children.back();
      *made = true;
    }
    node = child;
  }
  return node;
}

// The path as the database spells it, for a handle that outlives a later
// spelling of the same names in another case.
KeyPath SpelledPath(RegNode* root, const KeyPath& path) {
  KeyPath spelled;
  RegNode* node = root;
  for (const std::string& name : path) {
    node = shell::FindChild(node, name);
    spelled.push_back(node ? node->name : name);
    if (!node) break;
  }
  return spelled;
}

size_t CopyTruncated(const std::string& text, LPSTR buffer, size_t size) {
  size_t n = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n + 1;
}

// Opening, with or without creating what is missing.
LONG OpenOrCreate(HKEY key, LPCSTR subKey, PHKEY result, bool create) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = 0;
  KeyPath path;
  if (!IsKnownHandle(key)) return ERROR_BADKEY;
  Database db = shell::LoadDatabase();
  if (!HandleNode(&db.root, key) || !ResolvePath(key, subKey, &path)) return ERROR_BADKEY;
  if (!FindNode(&db.root, path, path.size())) {
    if (!create) return ERROR_BADKEY;
    if (LONG refusal = WriteRefusal(db); refusal != ERROR_SUCCESS) return refusal;
    bool made = false;
    MakeNode(&db.root, path, &made);
    if (LONG status = shell::SaveDatabase(db.root); status != ERROR_SUCCESS) return status;
  }
  *result = NewHandle(SpelledPath(&db.root, path));
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKey(HKEY key, LPCSTR subKey, PHKEY result) { return OpenOrCreate(key, subKey, result, false); }

LONG RegCreateKey(HKEY key, LPCSTR subKey, PHKEY result) { return OpenOrCreate(key, subKey, result, true); }

LONG RegCloseKey(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return ERROR_SUCCESS;
  auto it = std::find_if(g_openKeys.begin(), g_openKeys.end(), [key](const OpenKey& k) { return k.handle == key; });
  if (it == g_openKeys.end()) return ERROR_BADKEY;
  g_openKeys.erase(it);
  return ERROR_SUCCESS;
}

LONG RegDeleteKey(HKEY key, LPCSTR subKey) {
  KeyPath path;
  if (!ResolvePath(key, subKey, &path)) return ERROR_BADKEY;
  if (path.empty()) return ERROR_ACCESS_DENIED;
  Database db = shell::LoadDatabase();
  if (!HandleNode(&db.root, key)) return ERROR_BADKEY;
  RegNode* parent = FindNode(&db.root, path, path.size() - 1);
  RegNode* node = parent ? shell::FindChild(parent, path.back()) : nullptr;
  if (!node) return ERROR_BADKEY;
  if (LONG refusal = WriteRefusal(db); refusal != ERROR_SUCCESS) return refusal;
  parent->children.erase(parent->children.begin() + (node - parent->children.data()));
  return shell::SaveDatabase(db.root);
}

LONG RegSetValue(HKEY key, LPCSTR subKey, DWORD type, LPCSTR value, DWORD) {
  if (type != REG_SZ || !value) return ERROR_INVALID_PARAMETER;
  if (std::strlen(value) > shell::kMaxValue) return ERROR_INVALID_PARAMETER;
  KeyPath path;
  if (!ResolvePath(key, subKey, &path)) return ERROR_BADKEY;
  Database db = shell::LoadDatabase();
  if (!HandleNode(&db.root, key)) return ERROR_BADKEY;
  bool made = false;
  RegNode* node = MakeNode(&db.root, path, &made);
  // Setting the value a key already has changes nothing and writes nothing.
  if (!made && node->value == value) return ERROR_SUCCESS;
  if (LONG refusal = WriteRefusal(db); refusal != ERROR_SUCCESS) return refusal;
  node->value = value;
  return shell::SaveDatabase(db.root);
}

LONG RegQueryValue(HKEY key, LPCSTR subKey, LPSTR value, LONG FAR* valueBytes) {
  if (!value || !valueBytes || *valueBytes <= 0) return ERROR_INVALID_PARAMETER;
  KeyPath path;
  if (!ResolvePath(key, subKey, &path)) return ERROR_BADKEY;
  Database db = shell::LoadDatabase();
  RegNode* node = HandleNode(&db.root, key) ? FindNode(&db.root, path, path.size()) : nullptr;
  if (!node) return ERROR_BADKEY;
  *valueBytes = static_cast<LONG>(CopyTruncated(node->value, value, static_cast<size_t>(*valueBytes)));
  return ERROR_SUCCESS;
}

LONG RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD nameBytes) {
  if (!name || nameBytes == 0) return ERROR_INVALID_PARAMETER;
  Database db = shell::LoadDatabase();
  RegNode* node = HandleNode(&db.root, key);
  if (!node) return ERROR_BADKEY;
  if (index >= node->children.size()) return ERROR_NO_MORE_ITEMS;
  CopyTruncated(node->children[index].name, name, nameBytes);
  return ERROR_SUCCESS;
}
