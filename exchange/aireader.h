// The Illustrator and EPS reader: Illustrator 1.1 files and encapsulated
// PostScript written in that dialect (the one exchange/aiwriter.h writes)
// become path and text objects of the current drawing. PostScript is not
// interpreted: the header comments are checked, then every line of the body
// is cut into tokens; operand tokens are collected as text and each
// one-letter Illustrator operator reads them with a fixed format and acts.
// One import is one undo step; the drawing attributes are put back after it.
#pragma once

#include <win16/win16.h>

#include <cstddef>
#include <cstdint>

// The results of an import and of its steps.
constexpr uint16_t kAiImported = 0;
constexpr uint16_t kAiReadError = 3;     // unreadable, or a malformed %%BoundingBox
constexpr uint16_t kAiIncompatible = 4;  // cannot be opened, not PostScript, or no Illustrator procedure set

// Reads the file into the drawing: kAiImported (also when single operators
// failed), else kAiReadError or kAiIncompatible after a message box under
// "Import" said so; nothing is imported then.
uint16_t ImportIllustratorFile(const char* path);

// The lines of the file are read into 255 bytes: at most 254 characters.
constexpr int kAiLineBytes = 255;

// Finds where the PostScript starts behind a MacBinary or DOS EPS header,
// sets the text reader's line end to CR or LF from the first line, and
// checks for "%!PS-Adobe". 0, kAiReadError or kAiIncompatible; on 0 the file
// is positioned at the start of the PostScript, given in start.
uint16_t CheckPostScriptHeader(HFILE file, LONG fileSize, LONG* start);

// The tokenizer's place in a line: null once the line is exhausted.
struct PsLineScan {
  const char* position;
};
// Copies the next token of the line into token (size bytes, always
// terminated; a longer token is cut there): a string "(...)" with its escapes
// resolved, an array "[...]" or a plain word, brackets kept. Null when the
// line has no more token, else the end of the token copied.
char* NextPsToken(PsLineScan* scan, char* token, size_t size);

// A token collected as an operand rather than acted on: empty, starting with
// a digit or "(", longer than one character, or one of the characters that
// are no Illustrator operator.
bool IsAiOperand(const char* token);
