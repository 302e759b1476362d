// Feeds arbitrary text to the font specification parsers, the nearest-font
// scores and the FONT LIST handling of the built-in device's font tables.
//
// Input: byte 0 picks what is driven (bit 0: the text is also a settings
// value of the system table; bit 1: the device list starts empty); the rest
// is both a specification text and a FONT LIST payload.
#include "cgi/fonttables.h"
#include "cgi/gdidevice.h"
#include "cgi/setup.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace cgi;
  if (size < 1 || size > (1u << 16)) return 0;
  uint8_t mode = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string spec = text.substr(0, text.find('\0'));
  std::vector<char> buffer(spec.begin(), spec.end());
  buffer.push_back('\0');
  FontDescriptor d;
  ParseFontSpecification(buffer.data(), &d);
  ParseFontEntry(spec.c_str(), &d);

  if (mode & 1) {
    std::string value = spec.substr(0, 200);
    WritePrivateProfileString(kGdiSection, "Font[001]", value.c_str(), "ZMGDSF_2.INI");
  } else {
    WritePrivateProfileString(kGdiSection, nullptr, nullptr, "ZMGDSF_2.INI");
  }
  if (CreateDeviceRecord() != 0) return 0;
  GdiFontTables& t = TheDevice()->fonts;
  if (!(mode & 2)) AddDeviceFont(&t, 0, spec.c_str(), spec.c_str());
  std::vector<const FontDescriptor*> system;
  for (int i = 0; i < t.systemCount; ++i) system.push_back(&t.system[i]->descriptor);
  _MAPSFONT(spec.c_str(), int16_t(system.size()), system.data());
  std::vector<uint8_t> payload(data + 1, data + size);
  ChooseFontsForList(&t, payload.data(), uint16_t(payload.size() > 0xFFFF ? 0xFFFF : payload.size()));
  ChooseFontsForList(&t, payload.data(), uint16_t(payload.size() > 0xFFFF ? 0xFFFF : payload.size()));
  ReleaseDeviceRecord();
  return 0;
}
