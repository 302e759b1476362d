// Native data made in the test: a RIFF form with the header chunk's extent
// and a memory metafile recorded here, with the program's "ZMC " comments
// written as the program writes them; memory DCs to draw on and pixel
// reading.
#pragma once

#include <gtest/gtest.h>

#include <win16/win16.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, uint16_t(v));
  Put16(b, uint16_t(v >> 16));
}
inline void PutChunk(Bytes& b, const char* id, const Bytes& body) {
  b.insert(b.end(), id, id + 4);
  Put32(b, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
}

// The header chunk's body: the extent (xmin, xmax, ymin, ymax) at bytes 6-13.
inline Bytes HeaderBody(int16_t xmin, int16_t xmax, int16_t ymin, int16_t ymax) {
  Bytes b(6, 0);
  for (int16_t v : {xmin, xmax, ymin, ymax}) Put16(b, uint16_t(v));
  b.resize(40, 0);
  return b;
}

// A drawing form of the chunks given, in a global block.
inline HGLOBAL NativeBlock(const std::vector<std::pair<std::string, Bytes>>& chunks) {
  Bytes body = {'Q', 'W', 'R', 'W'};
  for (const auto& [id, bytes] : chunks) PutChunk(body, id.c_str(), bytes);
  Bytes form;
  PutChunk(form, "RIFF", body);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, DWORD(form.size()));
  std::memcpy(GlobalLock(h), form.data(), form.size());
  GlobalUnlock(h);
  return h;
}

inline Bytes BlockBytes(HGLOBAL h) {
  const auto* p = static_cast<const uint8_t*>(GlobalLock(h));
  Bytes b(p, p + GlobalSize(h));
  GlobalUnlock(h);
  return b;
}

// The program's private comment: "ZMC " + tag + data.
inline void Comment(HDC dc, const char* tag, const Bytes& data = {}) {
  Bytes record = {'Z', 'M', 'C', ' '};
  record.insert(record.end(), tag, tag + 4);
  record.insert(record.end(), data.begin(), data.end());
  Escape(dc, MFCOMMENT, int(record.size()), record.data(), nullptr);
}

// The 21 texture bytes: style, flags, eight parameters, the constant 2,
// colour 1 and colour 2.
inline Bytes TextureData(uint16_t style, uint16_t flags, const uint8_t (&params)[8], COLORREF c1, COLORREF c2) {
  Bytes b;
  Put16(b, style);
  Put16(b, flags);
  b.insert(b.end(), params, params + 8);
  b.push_back(2);
  Put32(b, c1);
  Put32(b, c2);
  return b;
}

// The bytes of a memory metafile the function records.
inline Bytes RecordMetafile(const std::function<void(HDC)>& draw) {
  HDC dc = CreateMetaFile(nullptr);
  draw(dc);
  HMETAFILE mf = CloseMetaFile(dc);
  Bytes b = BlockBytes(GetMetaFileBits(mf));
  DeleteMetaFile(mf);
  return b;
}

// A one-inch-square drawing (drawing units 0..1151 both ways, so metafile
// units 0..287) whose metafile the function records.
inline HGLOBAL InchDrawing(const std::function<void(HDC)>& draw, int16_t size = 1151) {
  return NativeBlock({{"DRHD", HeaderBody(0, size, 0, size)}, {"OWMF", RecordMetafile(draw)}});
}

// A colour memory DC of w x h pixels, white.
struct MemoryCanvas {
  HDC dc{};
  HBITMAP bitmap{};
  HGDIOBJ old{};
  MemoryCanvas(int w, int h) {
    HDC screen = GdiTestScreenDC();
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, w, h);
    old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
  }
  ~MemoryCanvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;
};

inline std::string Scratch(const std::string& name) { return std::string(std::getenv("KWZ_WINDIR")) + "/" + name; }
