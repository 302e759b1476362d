// Arbitrary bytes as a native glyph outline (GetGlyphOutline's polygons and
// curve records) converted into path atoms; the first two bytes pick the
// room of the sink, so overflow is reached as well.
#include "fuzz_support.h"

#include <vector>

#include "model/atoms.h"
#include "text/truetype.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > fuzzsupport::kMaxInput) return 0;
  uint16_t room = uint16_t(data[0] | data[1] << 8) % kMaxAtomWords;
  std::vector<uint8_t> outline(data + 2, data + size);
  std::vector<uint16_t> destination(room);
  PathSink sink;
  SinkBegin(&sink, destination.data(), room);
  SinkStartGlyph(&sink, 'A');
  uint16_t st = ConvertNativeOutline(&sink, outline.data(), uint32_t(outline.size()));
  if (st == 0) SinkEndGlyph(&sink);
  else SinkRollback(&sink);
  if (sink.used > room || sink.committed > room) abort();
  if (sink.committed && AtomLength(destination.data()) != sink.committed) abort();
  return 0;
}
