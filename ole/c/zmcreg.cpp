// Writing an OLE server class into the registration database, and the
// queries over the classes registered there.
//
// A class is rewritten only when its entries differ from the record, and a
// rewrite is all or nothing: the class's tree and the extension keys are
// read before the old tree is deleted, and put back as they were when any
// write of the new entries fails, so a failing disk never leaves a class
// half registered. Values are read and compared whole, however long.
#include "ole/c/zmcreg.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr char kProtocol[] = "\\protocol";
constexpr char kStdFileEditing[] = "\\protocol\\StdFileEditing";
constexpr char kServer[] = "\\protocol\\StdFileEditing\\server";
constexpr char kVerb[] = "\\protocol\\StdFileEditing\\verb";
constexpr char kHandler[] = "\\protocol\\StdFileEditing\\handler";
constexpr char kSetDataFormats[] = "\\protocol\\StdFileEditing\\SetDataFormats";
constexpr char kRequestDataFormats[] = "\\protocol\\StdFileEditing\\RequestDataFormats";
constexpr char kOpenCommand[] = "\\shell\\open\\command";
constexpr char kPrintCommand[] = "\\shell\\print\\command";

// The buffers the queries read into; the probes only need success.
constexpr LONG kIsRegisteredProbeBytes = 20;
constexpr LONG kOleClassProbeBytes = 25;
// A key name is at most 255 bytes in the database.
constexpr DWORD kKeyNameBytes = 256;
// More than any value the database holds; a larger one is not read.
constexpr size_t kMaxWholeValue = size_t(1) << 20;
// Enumerations stop after every 16-bit index was tried.
constexpr long kMaxEnumerationSteps = 0x10000;

std::string Text(LPCSTR s) { return s ? s : ""; }

// At most size - 1 bytes of the text and a zero.
void CopyBounded(LPSTR out, LPCSTR text, size_t size) {
  size_t n = std::min(std::strlen(text), size - 1);
  std::memcpy(out, text, n);
  out[n] = '\0';
}

std::string VerbPath(LPCSTR className, int16_t verb) {
  return Text(className) + kVerb + "\\" + std::to_string(verb);
}

// A value read whole: the buffer grows while the value fills it.
bool QueryWholeValue(HKEY key, const std::string& subKey, std::string* value) {
  std::vector<char> buffer(128);
  for (;;) {
    LONG size = static_cast<LONG>(buffer.size());
    if (RegQueryValue(key, subKey.c_str(), buffer.data(), &size) != ERROR_SUCCESS) return false;
    if (size > 0 && static_cast<size_t>(size) < buffer.size()) {
      value->assign(buffer.data(), static_cast<size_t>(size) - 1);
      return true;
    }
    if (buffer.size() >= kMaxWholeValue) return false;
    buffer.resize(buffer.size() * 2);
  }
}

bool KeyExists(const std::string& path) {
  HKEY key;
  if (RegOpenKey(HKEY_CLASSES_ROOT, path.c_str(), &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The registered value equals the expected one, ignoring case.
bool ValueIs(const std::string& path, LPCSTR expected) {
  std::string value;
  return QueryWholeValue(HKEY_CLASSES_ROOT, path, &value) && lstrcmpi(value.c_str(), expected) == 0;
}

// An optional entry of the record: given, it is registered with its
// value; not given, it is not registered at all, so a handler or command
// the record no longer has counts as a difference and the class is
// rewritten without it.
bool OptionalEntryMatches(const std::string& path, LPCSTR expected) {
  return expected ? ValueIs(path, expected) : !KeyExists(path);
}

bool IsReadable(const std::string& path) {
  std::string value;
  return QueryWholeValue(HKEY_CLASSES_ROOT, path, &value);
}

bool ValidRecord(const OleServerInfo* info) {
  return info && info->className && info->className[0] && info->verbCount >= 0 &&
         info->verbCount <= kOleServerMaxVerbs && info->extensionCount >= 0;
}

// ---- The previous entries, kept while a class is rewritten ----------------

struct SavedKey {
  std::string path;  // from HKEY_CLASSES_ROOT
  std::string value;
};

struct SavedExtension {
  std::string name;
  bool existed = false;
  std::string value;
};

struct SavedEntries {
  bool classExisted = false;
  std::vector<SavedKey> classTree;  // parents before children
  std::vector<SavedExtension> extensions;
};

// Reads the key's tree below path into keys, parents first.
bool SaveTree(const std::string& path, std::vector<SavedKey>* keys) {
  SavedKey saved{path, {}};
  if (!QueryWholeValue(HKEY_CLASSES_ROOT, path, &saved.value)) return false;
  keys->push_back(std::move(saved));
  HKEY key;
  if (RegOpenKey(HKEY_CLASSES_ROOT, path.c_str(), &key) != ERROR_SUCCESS) return false;
  std::vector<std::string> children;
  char name[kKeyNameBytes];
  for (DWORD i = 0; RegEnumKey(key, i, name, sizeof name) == ERROR_SUCCESS; ++i) children.push_back(name);
  RegCloseKey(key);
  for (const std::string& child : children)
    if (!SaveTree(path + "\\" + child, keys)) return false;
  return true;
}

bool SaveEntries(const OleServerInfo* info, SavedEntries* saved) {
  std::string className = info->className;
  saved->classExisted = KeyExists(className);
  if (saved->classExisted && !SaveTree(className, &saved->classTree)) return false;
  if (!info->extensions) return true;
  for (int16_t i = 0; i < info->extensionCount; ++i) {
    if (!info->extensions[i]) continue;
    SavedExtension ext;
    ext.name = info->extensions[i];
    ext.existed = KeyExists(ext.name);
    if (ext.existed && !QueryWholeValue(HKEY_CLASSES_ROOT, ext.name, &ext.value)) return false;
    saved->extensions.push_back(std::move(ext));
  }
  return true;
}

// Puts the saved entries back: the class's tree as it was (none when there
// was none) and each extension's value, or no key where there was none.
bool RestoreEntries(const OleServerInfo* info, const SavedEntries& saved) {
  bool ok = true;
  RegDeleteKey(HKEY_CLASSES_ROOT, info->className);
  ok = !KeyExists(info->className);
  for (const SavedKey& key : saved.classTree)
    ok = RegSetValue(HKEY_CLASSES_ROOT, key.path.c_str(), REG_SZ, key.value.c_str(), 0) == ERROR_SUCCESS && ok;
  // In reverse, so that a name listed twice ends with its oldest value.
  for (auto it = saved.extensions.rbegin(); it != saved.extensions.rend(); ++it) {
    if (it->existed)
      ok = RegSetValue(HKEY_CLASSES_ROOT, it->name.c_str(), REG_SZ, it->value.c_str(), 0) == ERROR_SUCCESS && ok;
    else if (KeyExists(it->name))
      ok = RegDeleteKey(HKEY_CLASSES_ROOT, it->name.c_str()) == ERROR_SUCCESS && ok;
  }
  return ok;
}

// ---- Writing a record -------------------------------------------------------

// The class's entries in the order they are written; optional ones only
// when given.
int WriteClassEntries(const OleServerInfo* info) {
  LPCSTR cls = info->className;
  int ok = regkeycreate(cls, "", info->description ? info->description : "");
  if (info->printCommand) ok &= regkeycreate(cls, kPrintCommand, info->printCommand);
  if (info->openCommand) ok &= regkeycreate(cls, kOpenCommand, info->openCommand);
  ok &= regkeycreate(cls, kProtocol, "");
  ok &= regkeycreate(cls, kStdFileEditing, "");
  ok &= regkeycreate(cls, kServer, info->serverPath ? info->serverPath : "");
  ok &= regkeycreate(cls, kVerb, "");
  if (info->handlerPath) ok &= regkeycreate(cls, kHandler, info->handlerPath);
  if (info->setDataFormats) ok &= regkeycreate(cls, kSetDataFormats, info->setDataFormats);
  if (info->requestDataFormats) ok &= regkeycreate(cls, kRequestDataFormats, info->requestDataFormats);
  if (info->verbCount != 0) ok &= OLESREGISTERVERBS(info);
  return ok;
}

// The rewrite once the record differs: deletes the old tree, writes the
// extensions and the class's entries; on a failure puts the old entries
// back.
int RewriteClass(const OleServerInfo* info) {
  SavedEntries saved;
  if (!SaveEntries(info, &saved)) return 0;
  // A tree that cannot be deleted is left as it is: writing over it would
  // mix old entries with new ones.
  if (saved.classExisted && RegDeleteKey(HKEY_CLASSES_ROOT, info->className) != ERROR_SUCCESS) return 0;
  if (info->extensionCount != 0 && info->extensions)
    DBREGISTEREXTENSIONS(info->extensions, info->className, info->extensionCount);
  if (WriteClassEntries(info)) return 1;
  RestoreEntries(info, saved);
  return 0;
}

}  // namespace

int regkeycreate(LPCSTR key, LPCSTR subKey, LPCSTR value) {
  if (!key) return 0;
  std::string path = Text(key) + Text(subKey);
  // Only a key this call made is deleted again when its value cannot be
  // set; a key that was there keeps its value and subkeys.
  bool existed = KeyExists(path);
  HKEY handle;
  if (RegCreateKey(HKEY_CLASSES_ROOT, path.c_str(), &handle) != ERROR_SUCCESS) return 0;
  std::string text = Text(value);
  bool set = RegSetValue(handle, nullptr, REG_SZ, text.c_str(), DWORD(text.size() + 1)) == ERROR_SUCCESS;
  RegCloseKey(handle);
  if (!set && !existed) RegDeleteKey(HKEY_CLASSES_ROOT, path.c_str());
  return set ? 1 : 0;
}

int DBREGISTEREXTENSIONS(LPCSTR const* extensions, LPCSTR className, int16_t count) {
  int ok = 1;
  for (int16_t i = 0; extensions && i < count; ++i)
    if (extensions[i]) ok &= regkeycreate(extensions[i], "", className);
  return ok;
}

int OLESCHECKKEYVALUES(const OleServerInfo* info) {
  if (!ValidRecord(info)) return 0;
  std::string cls = info->className;
  if (!IsReadable(cls) || (info->description && !ValueIs(cls, info->description))) return 0;
  if (!IsReadable(cls + kProtocol) || !IsReadable(cls + kStdFileEditing) || !IsReadable(cls + kServer)) return 0;
  if (info->serverPath && !ValueIs(cls + kServer, info->serverPath)) return 0;
  const std::pair<const char*, LPCSTR> optional[] = {{kHandler, info->handlerPath},
                                                     {kSetDataFormats, info->setDataFormats},
                                                     {kRequestDataFormats, info->requestDataFormats},
                                                     {kOpenCommand, info->openCommand},
                                                     {kPrintCommand, info->printCommand}};
  for (const auto& [subKey, expected] : optional)
    if (!OptionalEntryMatches(cls + subKey, expected)) return 0;
  // The record's verbs, and no others.
  for (int16_t n = 0; n < kOleServerMaxVerbs; ++n) {
    LPCSTR expected = n < info->verbCount ? (info->verbs[n] ? info->verbs[n] : "") : nullptr;
    if (!OptionalEntryMatches(VerbPath(info->className, n), expected)) return 0;
  }
  return 1;
}

int OLESREGISTERDATABASE(const OleServerInfo* info) {
  if (!ValidRecord(info)) return 0;
  if (OLESCHECKKEYVALUES(info)) return 1;
  return RewriteClass(info);
}

int OLESREGISTERVERBS(const OleServerInfo* info) {
  if (!ValidRecord(info)) return 0;
  int ok = 1;
  std::string prefix = Text(kVerb) + "\\";
  for (int16_t n = 0; n < info->verbCount; ++n)
    ok &= regkeycreate(info->className, (prefix + std::to_string(n)).c_str(), info->verbs[n] ? info->verbs[n] : "");
  return ok;
}

int OLESISINREGISTERDATABASE(LPCSTR key) {
  if (!key || !key[0]) return 0;
  char value[kIsRegisteredProbeBytes];
  LONG size = sizeof value;
  return RegQueryValue(HKEY_CLASSES_ROOT, key, value, &size) == ERROR_SUCCESS ? 1 : 0;
}

int REGGETSERVERNAME(LPCSTR className, LPSTR out) {
  if (!out) return 0;
  out[0] = '\0';
  if (!className || !className[0]) return 0;
  LONG size = kRegDescriptionBytes;
  if (RegQueryValue(HKEY_CLASSES_ROOT, className, out, &size) == ERROR_SUCCESS) return 1;
  CopyBounded(out, className, kRegDescriptionBytes);
  return 0;
}

int REGENUMSERVERNAME(HKEY root, int16_t* index, LPSTR name, LPSTR description) {
  if (!index || !name || !description) return 0;
  name[0] = '\0';
  description[0] = '\0';
  for (long step = 0;; ++step) {
    if (step >= kMaxEnumerationSteps) return 0;
    if (RegEnumKey(root, uint16_t(*index), name, kRegClassNameBytes) != ERROR_SUCCESS) {
      name[0] = '\0';
      return 0;
    }
    char probe[kOleClassProbeBytes];
    LONG size = sizeof probe;
    std::string path = std::string(name) + kStdFileEditing;
    if (RegQueryValue(root, path.c_str(), probe, &size) == ERROR_SUCCESS) break;
    ++*index;
  }
  return REGGETSERVERNAME(name, description);
}

int REGGETCLASSNAME(LPCSTR description, LPSTR out) {
  if (!out) return 0;
  out[0] = '\0';
  if (!description) return 0;
  HKEY root = REGOPENROOT();
  if (!root) return 0;
  char name[kRegClassNameBytes];
  char shown[kRegDescriptionBytes];
  bool found = false;
  int16_t index = 0;
  for (long step = 0; step < kMaxEnumerationSteps && REGENUMSERVERNAME(root, &index, name, shown) == 1 && name[0];
       ++step) {
    // The description compared whole, not as far as the shown buffer holds.
    std::string whole;
    if (QueryWholeValue(HKEY_CLASSES_ROOT, name, &whole) && lstrcmpi(whole.c_str(), description) == 0) {
      found = true;
      break;
    }
    ++index;
  }
  REGCLOSEROOT(root);
  if (found) CopyBounded(out, name, kRegClassNameBytes);
  return found ? 1 : 0;
}

int REGGETVERBNAME(LPCSTR className, LONG verb, LPSTR out) {
  if (!out) return 0;
  out[0] = '\0';
  if (!className || !className[0]) return 0;
  std::string path = VerbPath(className, static_cast<int16_t>(LOWORD(verb)));
  LONG size = kRegClassNameBytes;
  if (RegQueryValue(HKEY_CLASSES_ROOT, path.c_str(), out, &size) == ERROR_SUCCESS) return 1;
  out[0] = '\0';
  return 0;
}

HKEY REGOPENROOT() {
  HKEY root;
  return RegOpenKey(HKEY_CLASSES_ROOT, nullptr, &root) == ERROR_SUCCESS ? root : 0;
}

LONG REGCLOSEROOT(HKEY root) { return RegCloseKey(root); }

LONG REGGETCLASSFROMEXT(LPCSTR extension, LPSTR out) {
  if (!out) return ERROR_INVALID_PARAMETER;
  out[0] = '\0';
  // An empty name would read the value of HKEY_CLASSES_ROOT itself.
  if (!extension || !extension[0]) return ERROR_BADKEY;
  HKEY root;
  LONG status = RegOpenKey(HKEY_CLASSES_ROOT, nullptr, &root);
  if (status != ERROR_SUCCESS) return status;
  LONG size = kRegExtClassBytes;
  status = RegQueryValue(root, extension, out, &size);
  RegCloseKey(root);
  if (status != ERROR_SUCCESS) out[0] = '\0';
  return status;
}
