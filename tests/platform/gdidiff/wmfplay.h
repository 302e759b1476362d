// Plays a Windows metafile file on a colour memory bitmap and reads back
// the pixels. The same source builds for this host against our platform and
// for Windows with a cross compiler, so the pictures of the two can be
// compared.
#pragma once

#include "gdidiff.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace wmfplay {

// The bitmap every metafile is played on; the picture is stretched to it.
constexpr int kWidth = 200;
constexpr int kHeight = 200;

struct Picture {
  bool played = false;  // PlayMetaFile's result
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, top row first
};

// Plays a metafile file's bytes (with or without a placeable header) on a
// white kWidth x kHeight bitmap. False when the bytes are no metafile.
bool Play(const std::vector<uint8_t>& file, Picture& out);

// The picture as text: a line "wmfplay RESULT WIDTH HEIGHT", then one line
// per row of colour runs "RRGGBB*COUNT", "=" for a row equal to the one above.
void Write(FILE* out, const Picture& pic);
bool Read(const std::string& text, Picture& pic);

}  // namespace wmfplay
