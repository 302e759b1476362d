// Arbitrary bytes as a font file the program adds (AddFontResource): the
// faces it brings are selected by name, measured, drawn and outlined, then
// the file is removed again. Each input comes under another file name than
// the one before (64 names in turn, so the table stays small), and each
// name is also written again with the input cut short, as a font file
// replaced on the disk would be. An input holding "StartFontMetrics" is a
// Type 1 font body followed by its AFM file: the body is written as the
// font, the rest as the metrics file beside it, where the font table
// looks for its kerning.
#include "fuzz_support.h"

#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char kSample[] = "AgW\xE9 fi";
constexpr int kHeight = -24;

int Collect(const LOGFONT* font, const TEXTMETRIC*, int, void* data) {
  static_cast<std::set<std::string>*>(data)->insert(font->lfFaceName);
  return 1;
}

std::set<std::string> Families(HDC dc) {
  std::set<std::string> names;
  EnumFontFamilies(dc, nullptr, Collect, &names);
  return names;
}

void Exercise(HDC dc, const std::string& family) {
  LOGFONT lf{};
  lf.lfHeight = kHeight;
  std::strncpy(lf.lfFaceName, family.c_str(), sizeof lf.lfFaceName - 1);
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  std::vector<uint8_t> otm(GetOutlineTextMetrics(dc, 0, nullptr) + 1);
  GetOutlineTextMetrics(dc, static_cast<UINT>(otm.size()), reinterpret_cast<OUTLINETEXTMETRIC*>(otm.data()));
  int widths[256];
  GetCharWidth(dc, 0, 255, widths);
  ABC abc[256];
  GetCharABCWidths(dc, 0, 255, abc);
  KERNINGPAIR pairs[64];
  GetKerningPairs(dc, 64, pairs);
  TextOut(dc, 2, 30, kSample, static_cast<int>(sizeof kSample - 1));
  GLYPHMETRICS gm;
  MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  for (UINT format : {GGO_NATIVE, GGO_BITMAP})
    for (UINT ch : {UINT('A'), UINT('g'), UINT(0xE9)}) {
      DWORD need = GetGlyphOutline(dc, ch, format, &gm, 0, nullptr, &identity);
      if (need == GDI_ERROR || need > (1u << 20)) continue;
      std::vector<uint8_t> buffer(need + 1);
      GetGlyphOutline(dc, ch, format, &gm, need, buffer.data(), &identity);
    }
  SelectObject(dc, old);
  DeleteObject(font);
}

struct Canvas {
  HDC dc;
  std::set<std::string> installed;
  Canvas() {
    dc = CreateCompatibleDC(HDC());
    SelectObject(dc, CreateBitmap(128, 48, 1, 24, nullptr));
    installed = Families(dc);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = !fuzzsupport::WindowsDir().empty();
  static Canvas canvas;
  if (!ready || size > (1u << 20)) return 0;
  static unsigned inputs = 0;
  std::string base = "FUZZ" + std::to_string(++inputs % 64);
  std::string_view all(reinterpret_cast<const char*>(data), size);
  size_t metrics = all.find("StartFontMetrics");
  bool type1 = metrics != std::string_view::npos;
  size_t body = type1 ? metrics : size;
  std::string font = base + (type1 ? ".t1" : ".TTF"), afm = base + ".afm";
  if (type1) fuzzsupport::WriteInput(afm.c_str(), data + body, size - body);
  for (size_t length : {body, body / 2}) {
    std::string path = fuzzsupport::WriteInput(font.c_str(), data, length);
    if (AddFontResource(path.c_str()) > 0) {
      for (const std::string& family : Families(canvas.dc))
        if (!canvas.installed.count(family)) Exercise(canvas.dc, family);
      RemoveFontResource(path.c_str());
    }
  }
  for (const std::string& name : {font, afm}) std::remove((fuzzsupport::WindowsDir() + "/" + name).c_str());
  return 0;
}
