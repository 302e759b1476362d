// Arbitrary bytes as a Speedo font file: straight through the scaler (the
// bytes as the leading part and as the file its character data comes
// from), then as a file in the font directory through the program's
// Speedo back-end: describe, outlines and metrics.
#include "fuzz_support.h"

#include <win16/speedo.h>

#include <vector>

#include "base/res/settingstrings.h"
#include "base/settingsaccess.h"
#include "text/backends.h"

namespace {

constexpr UINT kIndexes = 600;

// Passed to the callbacks as their user pointer. It borrows the input bytes but owns the buffer
// that Serve hands pieces out of, so it must outlive the scaler calls.
struct File {
  const uint8_t* data;
  size_t size;
  std::vector<uint8_t> buffer;
  unsigned calls = 0;
};

// Copies count bytes from offset in the input to position at in the buffer and returns where they
// landed. A range outside the input gives null with *got left at 0.
const BYTE* Serve(DWORD offset, DWORD count, DWORD at, DWORD* got, void* user) {
  auto* f = static_cast<File*>(user);
  *got = 0;
  // Subtracting after the first test keeps offset + count from wrapping past 32 bits.
  if (offset > f->size || count > f->size - offset) return nullptr;
  // Growing may move the buffer, so a pointer from an earlier call holds only until then.
  if (f->buffer.size() < size_t(at) + count) f->buffer.resize(size_t(at) + count);
  std::memcpy(f->buffer.data() + at, f->data + offset, count);
  *got = count;
  return f->buffer.data() + at;
}

void Count(void* user) { ++static_cast<File*>(user)->calls; }
void Point(LONG, LONG, void* user) { Count(user); }

void DriveScaler(const uint8_t* data, size_t size) {
  std::vector<uint8_t> leading(data, data + size);  // exactly the input, so a read past it is caught
  std::vector<uint8_t> work(SPEEDO_WORK_BYTES, 0);
  File file{data, size, {}, 0};
  SPEEDOSPECS specs{};
  specs.xx = specs.yy = 4096 << 16;
  specs.callbacks.loadCharData = Serve;
  specs.callbacks.moveTo = specs.callbacks.lineTo = Point;
  specs.callbacks.curveTo = [](LONG, LONG, LONG, LONG, LONG, LONG, void* u) { Count(u); };
  specs.callbacks.openOutline = [](LONG, void* u) { Count(u); };
  specs.callbacks.closeOutline = Count;
  specs.callbacks.user = &file;
  if (!SpeedoLoadFont(work.data(), leading.data(), DWORD(leading.size()))) return;
  if (!SpeedoSetSpecs(work.data(), &specs)) return;
  // Width and kerning are asked for even where SpeedoHasChar says no; the last pair is 599 with
  // 600.
  for (UINT i = 0; i < kIndexes; ++i) {
    if (SpeedoHasChar(work.data(), i)) SpeedoMakeChar(work.data(), i);
    SpeedoCharWidth(work.data(), i);
    SpeedoPairKern(work.data(), i, i + 1);
  }
  SpeedoReleaseFont(work.data());
}

void DriveBackend(const uint8_t* data, size_t size) {
  static bool pathSet = false;
  if (!pathSet) {
    WriteSetting(IDS_SECTION_PATHS, IDS_KEY_FONT_PATH, fuzzsupport::WindowsDir().c_str());
    pathSet = true;
  }
  fuzzsupport::WriteInput("FUZZ.SPD", data, size);
  OutlineRequest rq{};
  std::strcpy(rq.font.fileName, "FUZZ.SPD");
  SpeedoBackend(BE_DESCRIBE, &rq);
  std::vector<uint16_t> dest(4000, 0);
  char text[] = "AO_\x82\xE9";
  rq.text = text;
  rq.size = kDesignSize;
  // The room is counted in 16-bit words, 4000 here, and the check after BE_OUTLINES aborts if more
  // are reported written.
  rq.room = uint16_t(dest.size());
  rq.destination = dest.data();
  SpeedoBackend(BE_OUTLINES, &rq);
  if (rq.written > dest.size()) abort();
  // Five characters and the terminator give six entries in each array.
  int16_t advances[sizeof text] = {}, kerning[sizeof text] = {};
  // The request is reused: text and destination stay set, and only the two arrays and the size
  // change.
  rq.advances = advances;
  rq.kerning = kerning;
  rq.size = 1600;
  SpeedoBackend(BE_METRICS, &rq);
  SpeedoBackend(BE_RELEASE, &rq);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzzsupport::kMaxInput) return 0;
  DriveScaler(data, size);
  DriveBackend(data, size);
  MessageBoxJournalClear();
  return 0;
}
