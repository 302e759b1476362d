// The pictures the program builds into its resources at registration are
// written as packed 24-bit DIBs through this writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Rgb {
  uint8_t r, g, b;
};

// A writer of a packed DIB as a bitmap resource holds it: 24 bits,
// bottom-up rows padded to 4 bytes.
class DibImage {
 public:
  DibImage(int width, int height) : width_(width), height_(height), stride_((width * 3 + 3) & ~3) {
    bytes_.assign(kHeaderSize + size_t(stride_) * height, 0);
    Put32(0, kHeaderSize);
    Put32(4, uint32_t(width));
    Put32(8, uint32_t(height));
    Put16(12, 1);
    Put16(14, 24);
    Put32(20, uint32_t(stride_) * height);
  }
  void Set(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    size_t at = kHeaderSize + size_t(height_ - 1 - y) * stride_ + size_t(x) * 3;
    bytes_[at] = c.b;
    bytes_[at + 1] = c.g;
    bytes_[at + 2] = c.r;
  }
  void Fill(int x, int y, int w, int h, Rgb c) {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) Set(x + i, y + j, c);
  }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  static constexpr uint32_t kHeaderSize = 40;
  void Put16(size_t at, uint16_t v) {
    bytes_[at] = uint8_t(v);
    bytes_[at + 1] = uint8_t(v >> 8);
  }
  void Put32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = uint8_t(v >> (8 * i));
  }
  int width_, height_, stride_;
  std::vector<uint8_t> bytes_;
};
