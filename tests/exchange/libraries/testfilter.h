// An import filter library for the tests: it exports the four filter
// entries and, in "ImportFile", runs the steps the test gave it: status
// calls through the callback it was handed, a picture drawn through the
// graphics interface library into the device entry of that callback, and
// calls back into the test.
#pragma once

#include <ddentry.h>

#include <cstdint>
#include <string>
#include <vector>

// The code of a kDraw step that adds a text to the picture.
constexpr int16_t kDrawWithText = 1;

struct FilterStep {
  enum Kind { kStatus, kDraw, kCallTest } kind;
  int16_t type = 0, code = 0, p = 0, q = 0;
  int32_t args[10] = {};
};

struct TestFilterState {
  std::vector<FilterStep> steps;
  std::string cgiLibrary;  // the graphics interface library's file
  void (*test)(int step) = nullptr;
  // What the filter saw.
  std::vector<int16_t> answers;  // of the status calls, in order
  int stepsRun = 0;
  int creates = 0, destroys = 0, imports = 0;
  std::string iniPath, mode, file, filterDirectory, fontPath, empty;
  uint16_t setupMade = 0, setupDestroyed = 0, setupInRequest = 0;
  cgi::CgiCallbackBlock callback{};
  int16_t drawResult = -1;

  void Clear() { *this = TestFilterState(); }
};

using TestFilterStateProc = TestFilterState* (*)();
