// Resources compiled into modules: string tables and typed resources.
//
// Each module registers its resources once, as data kept in one place of its
// source. A resource is named by an id or a string; string names and types
// are matched case-insensitively and "#123" means the id 123, as in Windows
// resource files. Loading copies the bytes into a moveable global block, so
// LockResource and GlobalSize work on it as on any resource handle.
#include <win16/kernel.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

std::map<std::pair<uint16_t, UINT>, const char*>& StringTables() {
  static std::map<std::pair<uint16_t, UINT>, const char*> tables;
  return tables;
}

std::string IdKey(unsigned id) {
  std::string key(1, '#');
  key += std::to_string(id);
  return key;
}

// A resource type or name as a key: ids as "#n", strings in upper case.
std::string Key(LPCSTR idOrName) {
  if (IS_INTRESOURCE(idOrName)) return IdKey(static_cast<WORD>(reinterpret_cast<uintptr_t>(idOrName)));
  std::string s = idOrName;
  if (s.size() > 1 && s[0] == '#' && s.find_first_not_of("0123456789", 1) == std::string::npos)
    return IdKey(static_cast<WORD>(std::stoul(s.substr(1, 6))));
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

struct Resource {
  uint16_t module;
  std::string type, name;
  std::vector<BYTE> owned;  // bytes made here (string-table blocks)
  const void* data;
  DWORD size;
  HGLOBAL loaded;
  unsigned uses;
};

// HRSRC values are 1 + the index in this table.
std::vector<Resource>& Resources() {
  static std::vector<Resource> table;
  return table;
}

Resource* FromHandle(HINSTANCE module, HRSRC h) {
  size_t i = h.value;
  if (i == 0 || i > Resources().size()) return nullptr;
  Resource& r = Resources()[i - 1];
  return r.module == module.value ? &r : nullptr;
}

HRSRC Find(uint16_t module, const std::string& type, const std::string& name) {
  for (size_t i = 0; i < Resources().size(); ++i) {
    const Resource& r = Resources()[i];
    if (r.module == module && r.type == type && r.name == name) return HRSRC(i + 1);
  }
  return HRSRC();
}

HRSRC Add(uint16_t module, const std::string& type, const std::string& name, const void* data, DWORD size) {
  if (HRSRC h = Find(module, type, name)) {
    Resource& r = Resources()[h.value - 1];
    r.owned.clear();
    r.data = data;
    r.size = size;
    return h;
  }
  if (Resources().size() >= 0xFFFF) return HRSRC();
  Resources().push_back({module, type, name, {}, data, size, HGLOBAL(), 0});
  return HRSRC(Resources().size());
}

// A string-table block as a resource: the 16 strings of block n (ids 16(n-1)
// to 16n-1), each a length byte and its characters, made from the module's
// registered string table.
HRSRC StringBlock(uint16_t module, UINT block) {
  if (block == 0 || block > 4096) return HRSRC();
  std::vector<BYTE> bytes;
  bool any = false;
  for (UINT id = (block - 1) * 16; id < block * 16; ++id) {
    auto it = StringTables().find({module, id});
    std::string text = it == StringTables().end() ? "" : std::string(it->second).substr(0, 255);
    any = any || it != StringTables().end();
    bytes.push_back(static_cast<BYTE>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
  }
  if (!any) return HRSRC();
  HRSRC h = Add(module, Key(RT_STRING), IdKey(block), nullptr, 0);
  if (!h) return h;
  Resource& r = Resources()[h.value - 1];
  r.owned = std::move(bytes);
  r.data = r.owned.data();
  r.size = static_cast<DWORD>(r.owned.size());
  return h;
}

}  // namespace

void KernelRegisterStringTable(HINSTANCE module, const StringResource* entries, size_t count) {
  for (size_t i = 0; i < count; ++i) StringTables()[{module.value, entries[i].id}] = entries[i].text;
}

int LoadString(HINSTANCE module, UINT id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::string text;
  auto it = StringTables().find({module.value, id});
  if (it != StringTables().end()) {
    text = it->second;
  } else if (HRSRC h = Find(module.value, Key(RT_STRING), IdKey(id / 16 + 1))) {
    // A block registered as raw bytes: walk the length-prefixed strings.
    const Resource& r = Resources()[h.value - 1];
    auto* p = static_cast<const BYTE*>(r.data);
    DWORD pos = 0;
    for (UINT i = 0; i < id % 16 && pos < r.size; ++i) pos += 1u + p[pos];
    if (pos < r.size) text.assign(reinterpret_cast<const char*>(p + pos + 1), std::min<DWORD>(p[pos], r.size - pos - 1));
  }
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

void KernelRegisterResources(HINSTANCE module, const ResourceEntry* entries, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (!entries[i].type || !entries[i].name) continue;
    Add(module.value, Key(entries[i].type), Key(entries[i].name), entries[i].data, entries[i].size);
  }
}

HRSRC FindResource(HINSTANCE module, LPCSTR name, LPCSTR type) {
  if (!name || !type) return HRSRC();
  std::string t = Key(type), n = Key(name);
  if (HRSRC h = Find(module.value, t, n)) return h;
  bool id = n.size() > 1 && n[0] == '#' && n.find_first_not_of("0123456789", 1) == std::string::npos;
  if (t == Key(RT_STRING) && id) return StringBlock(module.value, static_cast<UINT>(std::stoul(n.substr(1))));
  return HRSRC();
}

HGLOBAL LoadResource(HINSTANCE module, HRSRC resource) {
  Resource* r = FromHandle(module, resource);
  if (!r) return HGLOBAL();
  if (r->loaded && r->uses > 0) {
    ++r->uses;
    return r->loaded;
  }
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, std::max<DWORD>(r->size, 1));
  if (!mem) return HGLOBAL();
  if (void* p = GlobalLock(mem)) {
    if (r->size) std::memcpy(p, r->data, r->size);
    GlobalUnlock(mem);
  }
  r->loaded = mem;
  r->uses = 1;
  return mem;
}

void* LockResource(HGLOBAL resource) { return GlobalLock(resource); }

DWORD SizeofResource(HINSTANCE module, HRSRC resource) {
  Resource* r = FromHandle(module, resource);
  return r ? r->size : 0;
}

BOOL FreeResource(HGLOBAL resource) {
  if (!resource) return TRUE;
  for (Resource& r : Resources()) {
    if (r.loaded != resource || r.uses == 0) continue;
    if (--r.uses == 0) {
      GlobalFree(r.loaded);
      r.loaded = HGLOBAL();
    }
    return FALSE;
  }
  return TRUE;
}
