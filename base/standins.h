// The journal of stand-ins: a routine whose own unit is not built yet is a
// stand-in under its owner's name in its owner's folder. It changes nothing
// in the drawing, answers as a failure, a cancelled dialog or an empty result
// would, and writes its name and first argument here, so that what reached
// it can be checked. The owner's real routine replaces the stand-in's file.
#pragma once

#include <cstdint>
#include <vector>

struct EntryCall {
  const char* name;
  int32_t arg;
};
const std::vector<EntryCall>& EntryCallJournal();
void ClearEntryCallJournal();
// Adds a call to the journal (the stand-ins do; tests note calls of
// services they replace).
void RecordEntryCall(const char* name, int32_t arg = 0);
// Whether the journal holds a call of that name (with that argument).
bool EntryCalled(const char* name);
bool EntryCalled(const char* name, int32_t arg);

// What the defaults of a table of upward calls do when they are reached: a
// default runs only when its owner never installed the table, which is a
// fault of the program's start-up. It names the table on the error output
// and, in builds with assertions (the test build), stops the program; the
// default then does the least.
void ServiceNotInstalled(const char* table);
