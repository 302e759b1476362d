// Feeds arbitrary text to the font description parsers, the nearest-font
// scores and the FONT LIST handling of the built-in device's font tables.
//
// Input: byte 0 picks what is driven (bit 0: the text is also a settings
// value of the system table; bit 1: the device list starts empty; bit 2:
// the rest is instead an outline font file, measured and drawn with a few
// texts in every text path); the rest is both a font description and a FONT LIST
// payload.
#include "cgi/fonttables.h"
#include "cgi/gdidevice.h"
#include "cgi/outlinetext.h"
#include "cgi/setup.h"
#include "cgi/textruns.h"

#include <cstdio>
#include <filesystem>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The bytes as the fallback font file of a font directory of their own,
// measured with the outline fonts in use.
void MeasureFontFile(const uint8_t* data, size_t size) {
  using namespace cgi;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "fuzz_cgi_fonts";
  std::filesystem::create_directories(dir);
  std::FILE* f = std::fopen((dir / "BX000003.SPD").string().c_str(), "wb");
  if (!f) return;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  WritePrivateProfileString(kGdiSection, "Alt Fonts Available", "TRUE", "ZMGDSF_2.INI");
  if (CreateDeviceRecord() != 0) return;
  GdiDevice* d = TheDevice();
  std::vector<uint8_t> overflow(4096);
  d->frame.overflow = overflow.data();
  d->frame.overflowCapacity = uint16_t(overflow.size());
  d->vdcExtent[2] = d->vdcExtent[3] = 1000;
  d->attributes.text.height = 300;
  std::snprintf(d->fontDirectory, sizeof d->fontDirectory, "%s", dir.string().c_str());
  for (int16_t path = 0; path < 4; ++path) {
    TextState state{};
    state.up[1] = state.base[0] = 1;
    state.path = path;
    CgiPoint16 at{10, 10};
    int16_t box[2] = {int16_t(path * 50 - 60), int16_t(path ? -40 : 0)};
    ResetTextRuns(d);
    AppendTextRun(d, "!?/ \x01\xff", 6, at, box);
    int16_t out[10];
    _EQ_TXX(d, box, &at, &state, FirstTextRun(d), out);
    // The glyphs' contours go to a polyline procedure that reads them all.
    d->procs.polyline = [](int16_t n, CgiPoint16* points) {
      volatile int sum = 0;
      for (int16_t i = 0; i < n; ++i) sum = sum + points[i].x + points[i].y;
    };
    _E_TX(d, box, &at, &state, FirstTextRun(d));
  }
  ReleaseDeviceRecord();
  WritePrivateProfileString(kGdiSection, nullptr, nullptr, "ZMGDSF_2.INI");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace cgi;
  if (size < 1 || size > (1u << 16)) return 0;
  uint8_t mode = data[0];
  if (mode & 4) {
    MeasureFontFile(data + 1, size - 1);
    return 0;
  }
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string description = text.substr(0, text.find('\0'));
  std::vector<char> buffer(description.begin(), description.end());
  buffer.push_back('\0');
  FontDescriptor d;
  ParseFontSpecification(buffer.data(), &d);
  ParseFontEntry(description.c_str(), &d);

  if (mode & 1) {
    std::string value = description.substr(0, 200);
    WritePrivateProfileString(kGdiSection, "Font[001]", value.c_str(), "ZMGDSF_2.INI");
  } else {
    WritePrivateProfileString(kGdiSection, nullptr, nullptr, "ZMGDSF_2.INI");
  }
  if (CreateDeviceRecord() != 0) return 0;
  GdiFontTables& t = TheDevice()->fonts;
  if (!(mode & 2)) AddDeviceFont(&t, 0, description.c_str(), description.c_str());
  std::vector<const FontDescriptor*> system;
  for (int i = 0; i < t.systemCount; ++i) system.push_back(&t.system[i]->descriptor);
  _MAPSFONT(description.c_str(), int16_t(system.size()), system.data());
  std::vector<uint8_t> payload(data + 1, data + size);
  ChooseFontsForList(&t, payload.data(), uint16_t(payload.size() > 0xFFFF ? 0xFFFF : payload.size()));
  ChooseFontsForList(&t, payload.data(), uint16_t(payload.size() > 0xFFFF ? 0xFFFF : payload.size()));
  ReleaseDeviceRecord();
  return 0;
}
