// Atom tables: the global one and the local one of the data segment.
// String atoms are 0xC000 + slot, counted per add, and matched without regard
// to letter case; integer atoms stand for themselves and are never stored.
#include <win16/kernel.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/paths.h"

namespace {

constexpr size_t kMaxName = 255;  // longest atom name Windows keeps

struct Entry {
  std::string name;
  unsigned count = 0;  // 0: free slot
};

// A slot's index is part of the atom handed out, so entries are never erased or moved to another
// index; a deleted one stays in place as a free slot.
struct AtomTable {
  std::vector<Entry> entries;
};

AtomTable g_global, g_local;

// An integer atom from MAKEINTATOM or "#n"; false for a string atom.
bool IntegerAtom(LPCSTR name, ATOM* atom) {
  // Must come before name[0] is read: such a value is a number, not an address.
  if (IS_INTRESOURCE(name)) {
    *atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    return true;
  }
  if (name[0] != '#' || !name[1]) return false;
  unsigned long n = 0;
  for (const char* p = name + 1; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    // Capped at 0x10000 so that a long run of digits cannot wrap round to a valid atom: "#70000"
    // ends at 65536 and gives atom 0.
    n = std::min<unsigned long>(n * 10 + static_cast<unsigned long>(*p - '0'), 0x10000);
  }
  *atom = n < MAXINTATOM ? static_cast<ATOM>(n) : 0;
  return true;
}

size_t Lookup(const AtomTable& t, const std::string& name) {
  for (size_t i = 0; i < t.entries.size(); ++i)
    if (t.entries[i].count && kernel::SameNameIgnoringCase(t.entries[i].name, name)) return i;
  return SIZE_MAX;
}

ATOM Add(AtomTable& t, LPCSTR name) {
  if (!name) return 0;
  ATOM atom;
  if (IntegerAtom(name, &atom)) return atom;
  std::string s = name;
  if (s.empty() || s.size() > kMaxName) return 0;
  size_t i = Lookup(t, s);
  // A name already present keeps its slot and first spelling and only gains a count; a new one
  // takes the lowest free slot.
  if (i == SIZE_MAX) {
    i = 0;
    while (i < t.entries.size() && t.entries[i].count) ++i;
    // Slot 0x3FFF gives atom 0xFFFF; one more would overflow the 16 bits of an ATOM.
    if (i >= 0x4000) return 0;  // the table is full
    if (i == t.entries.size()) t.entries.emplace_back();
    t.entries[i].name = s;
  }
  ++t.entries[i].count;
  return static_cast<ATOM>(MAXINTATOM + i);
}

ATOM Find(const AtomTable& t, LPCSTR name) {
  if (!name) return 0;
  ATOM atom;
  if (IntegerAtom(name, &atom)) return atom;
  size_t i = Lookup(t, name);
  return i == SIZE_MAX ? 0 : static_cast<ATOM>(MAXINTATOM + i);
}

// The pointer goes into the vector, so it must not be kept across an Add, which may reallocate it.
Entry* Slot(AtomTable& t, ATOM atom) {
  if (atom < MAXINTATOM) return nullptr;
  size_t i = atom - MAXINTATOM;
  return i < t.entries.size() && t.entries[i].count ? &t.entries[i] : nullptr;
}

// Returns 0 on success and the atom itself on failure; integer atoms succeed with nothing to do.
ATOM Delete(AtomTable& t, ATOM atom) {
  if (atom == 0) return atom;
  if (atom < MAXINTATOM) return 0;
  Entry* e = Slot(t, atom);
  if (!e) return atom;
  // Once freed, the slot can go to another name, which then gets the same atom value.
  if (--e->count == 0) e->name.clear();
  return 0;
}

UINT Name(AtomTable& t, ATOM atom, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::string text;
  if (atom == 0) {
    buffer[0] = '\0';
    return 0;
  }
  if (atom < MAXINTATOM) {
    text.assign(1, '#');
    text += std::to_string(atom);
  } else if (Entry* e = Slot(t, atom)) {
    text = e->name;
  } else {
    buffer[0] = '\0';
    return 0;
  }
  // Cuts to leave room for the terminator: "hello" with size 4 gives "hel" and returns 3.
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<UINT>(n);
}

}  // namespace

ATOM GlobalAddAtom(LPCSTR name) { return Add(g_global, name); }
ATOM GlobalFindAtom(LPCSTR name) { return Find(g_global, name); }
ATOM GlobalDeleteAtom(ATOM atom) { return Delete(g_global, atom); }
UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size) { return Name(g_global, atom, buffer, size); }
// The size is ignored, since the table grows as names are added.
BOOL InitAtomTable(int) { return TRUE; }
ATOM AddAtom(LPCSTR name) { return Add(g_local, name); }
ATOM FindAtom(LPCSTR name) { return Find(g_local, name); }
ATOM DeleteAtom(ATOM atom) { return Delete(g_local, atom); }
UINT GetAtomName(ATOM atom, LPSTR buffer, int size) { return Name(g_local, atom, buffer, size); }
