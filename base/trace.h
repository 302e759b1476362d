// The debug trace: internal consistency messages appended, one per line, to
// the file that the environment variable WOLPEX names; nothing without it.
#pragma once

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
