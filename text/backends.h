// What passes between the font engine and its three back-ends (Type 1
// through the Type 1 manager, Speedo, TrueType through GDI): the request
// for one round of outlines or metrics, and the sink that lays outline
// points down as path atoms.
#pragma once

#include <cstdint>

#include "model/textservices.h"

// The engine's design size: outlines are built at 4096 units per em.
constexpr int16_t kDesignSize = 4096;
// A point atom is never appended within this many words of the room's end,
// so a glyph's closing atoms always fit.
constexpr uint16_t kSinkReserve = 50;

enum BackendOp : uint16_t {
  BE_OUTLINES = 1,
  BE_METRICS = 3,
  BE_DESCRIBE = 5,
  BE_RELEASE = 7,
  BE_PROBE = 10,
};

struct OutlineRequest {
  FontCatalogEntry font;   // the catalogue record of the nearest style
  int16_t size;            // 4096 for outlines, the caller's size for metrics
  int16_t rotation;
  uint16_t room;           // free words at destination
  uint16_t* destination;   // outlines: where the glyph atoms go
  int16_t* advances;       // metrics
  int16_t* kerning;        // metrics
  const char* text;        // the characters still to be built or measured
  uint16_t done;           // out: 1 when every character was built
  uint16_t nextIndex;      // out: offset of the first character not built
  uint16_t written;        // out: words written
  uint8_t familyClass;     // out: describe
};

// The outline sink every back-end fills. An overflowing sink appends
// nothing more; the glyph it was building is dropped by Rollback and the
// back-end reports the character as the first one not built (done 0), with
// status 0: overflow only means "go on in a new record".
struct PathSink {
  uint16_t* base = nullptr;
  uint16_t* lengthWord = nullptr;  // of the glyph atom being filled
  uint16_t used = 0;
  uint16_t capacity = 0;
  uint16_t committed = 0;
  int16_t firstX = 0, firstY = 0;
  int16_t lastX = 0, lastY = 0;
  bool overflow = false;
};

void SinkBegin(PathSink* sink, uint16_t* base, uint16_t capacity);
void SinkStartGlyph(PathSink* sink, uint16_t character);
// Each returns 1 while the sink takes points, 0 once it overflows.
int SinkMoveTo(PathSink* sink, int16_t x, int16_t y);
int SinkLineTo(PathSink* sink, int16_t x, int16_t y);
int SinkCurveTo(PathSink* sink, int16_t c1x, int16_t c1y, int16_t c2x, int16_t c2y, int16_t x, int16_t y);
// An open start point at (0, 0): the outline of a character without one.
int SinkEmptyOutline(PathSink* sink);
void SinkEndGlyph(PathSink* sink);
void SinkRollback(PathSink* sink);

uint16_t TrueTypeBackend(uint16_t op, OutlineRequest* rq);
uint16_t SpeedoBackend(uint16_t op, OutlineRequest* rq);
uint16_t Type1Backend(uint16_t op, OutlineRequest* rq);
