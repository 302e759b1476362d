/*
 * Calls are appended to one shared list in order of arrival, and the queries scan it until it is
 * cleared.
 */
#include "base/standins.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::vector<EntryCall> g_calls;

}  // namespace

const std::vector<EntryCall>& EntryCallJournal() { return g_calls; }
void ClearEntryCallJournal() { g_calls.clear(); }
// Only the name's pointer is stored, so the text must outlive its entry.
void RecordEntryCall(const char* name, int32_t arg) { g_calls.push_back(EntryCall{name, arg}); }

bool EntryCalled(const char* name) {
  for (const EntryCall& c : g_calls)
    if (std::strcmp(c.name, name) == 0) return true;
  return false;
}

void ServiceNotInstalled(const char* table) {
  std::fprintf(stderr, "kwz: %s was called before its owner installed it\n", table);
#ifndef NDEBUG
  // Builds with NDEBUG defined return to the caller instead.
  std::abort();
#endif
}

bool EntryCalled(const char* name, int32_t arg) {
  for (const EntryCall& c : g_calls)
    if (std::strcmp(c.name, name) == 0 && c.arg == arg) return true;
  return false;
}
