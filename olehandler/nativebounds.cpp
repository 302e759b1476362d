// The size queries: a drawing's extent read from the header chunk of its
// Native data, and that extent in HIMETRIC.
#include <cstring>

#include "base/bytes.h"
#include "model/atoms.h"
#include "model/drawfileparts.h"
#include "model/liststore.h"
#include "model/riff.h"
#include "olehandler/handlerrender.h"

namespace {

using drawfile::kChunk;
using drawfile::kHeader;
using drawfile::kLayer;

constexpr WORD kStatusBlank = 7;
// The header chunk: at most this much is read, the extent at bytes 6-13.
constexpr uint32_t kHeaderReadBytes = 256;
constexpr int kHeaderExtentByte = 6;
// HIMETRIC per drawing unit: 2540 / 1152 (2.2048611...), exact, so that an
// inch of drawing is 2540 and not one less after truncation.
constexpr double kHimetricPerUnit = 2540.0 / 1152.0;
constexpr double kHimetricMax = 32767.0;
// The link frames' list, and the chunk's leading word count.
constexpr int16_t kLinkFrameList = LIST_LINK_FRAMES;
constexpr uint32_t kChunkCountBytes = 2;

// What one walk looks for and found; the walker's visitor takes no
// argument of its own, and one walk runs at a time.
struct BoundsWalk {
  const char* item;          // empty: the header's extent only
  int16_t list;              // the list whose atoms follow
  int16_t extent[4];         // xmin, xmax, ymin, ymax
  int16_t frame[4];          // a link frame of the item's name, when found
  bool frameFound;
};
BoundsWalk* walk = nullptr;

void ReadExtent(RiffStream* s, uint32_t length) {
  uint8_t header[kHeaderReadBytes]{};
  RiffRead(s, header, length < kHeaderReadBytes ? length : kHeaderReadBytes);
  for (int i = 0; i < 4; ++i) walk->extent[i] = int16_t(Le16(header + kHeaderExtentByte + 2 * i));
}

// Scans the whole atoms of a chunk body for a link frame named as the item.
bool FindLinkFrame(const uint8_t* body, uint32_t length) {
  uint32_t at = kChunkCountBytes;
  while (at + 4 <= length) {
    const uint32_t bytes = uint32_t(Le16(body + at + 2)) * 2;
    if (bytes < 4 || at + bytes > length) return false;
    const uint8_t* atom = body + at;
    if (atom[1] == AT_LINK_FRAME && bytes >= uint32_t(kFrameNameByte + kFrameNameBytes)) {
      char name[kFrameNameBytes + 1]{};
      std::memcpy(name, atom + kFrameNameByte, kFrameNameBytes);
      if (std::strcmp(name, walk->item) == 0) {
        for (int i = 0; i < 4; ++i) walk->frame[i] = int16_t(Le16(atom + 2 * (kFrameBox + i)));
        return true;
      }
    }
    at += bytes;
  }
  return false;
}

int VisitForExtent(RiffStream* s, uint32_t id, uint32_t length) {
  if (id != kHeader) return 0;
  ReadExtent(s, length);
  return -1;
}

int VisitForItem(RiffStream* s, uint32_t id, uint32_t length) {
  if (id == kHeader) {
    ReadExtent(s, length);
    walk->list = -1;
  } else if (id == kLayer) {
    uint8_t word[2]{};
    if (length >= 2) RiffRead(s, word, 2);
    walk->list = int16_t(Le16(word));
  } else if (id == kChunk && walk->list == kLinkFrameList) {
    std::vector<uint8_t> body(length);
    if (RiffRead(s, body.data(), length) == 0 && FindLinkFrame(body.data(), length)) {
      walk->frameFound = true;
      return -1;
    }
  }
  return walk->list > kLinkFrameList ? -1 : 0;
}

}  // namespace

WORD ReadNativeBounds(LPCSTR item, HGLOBAL native, NativeBounds& out) {
  out = NativeBounds{};
  const uint8_t* data = native ? static_cast<const uint8_t*>(GlobalLock(native)) : nullptr;
  if (!data) return kStatusBlank;
  BoundsWalk found{};
  found.item = item ? item : "";
  walk = &found;
  RiffStream stream{};
  stream.memory = 1;
  stream.data = data;
  stream.size = int32_t(GlobalSize(native));
  RiffWalk(&stream, found.item[0] ? VisitForItem : VisitForExtent);
  walk = nullptr;
  GlobalUnlock(native);
  // A link frame's box does not narrow the bounds: the whole drawing is
  // drawn for a link, so the whole drawing is measured.
  out.left = found.extent[0];
  out.right = found.extent[1];
  out.bottom = found.extent[2];
  out.top = found.extent[3];
  return 0;
}

WORD NativeBoundsToHimetric(RECT FAR* out, HGLOBAL native, LPCSTR item, NativeBounds* measured) {
  NativeBounds b{};
  const WORD status = ReadNativeBounds(item, native, b);
  if (measured && status == 0) *measured = b;
  int32_t width = 0, height = 0;
  if (b.right >= b.left && b.top >= b.bottom) {
    width = int32_t(b.right) - b.left + 1;
    height = int32_t(b.top) - b.bottom + 1;
  }
  double w = width * kHimetricPerUnit, h = height * kHimetricPerUnit;
  if (w > kHimetricMax || h > kHimetricMax) {
    // The larger side becomes the largest HIMETRIC length, the other keeps
    // the drawing's proportions.
    if (w >= h) {
      h = h * kHimetricMax / (w < 1.0 ? 1.0 : w);
      w = kHimetricMax;
    } else {
      w = w * kHimetricMax / (h < 1.0 ? 1.0 : h);
      h = kHimetricMax;
    }
  }
  if (out) {
    out->left = 0;
    out->top = 0;
    out->right = int16_t(w);
    out->bottom = int16_t(-h);
  }
  return status;
}
