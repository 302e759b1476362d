// Fixtures of the graphics interface tests: an instance bound to the
// recording driver, and packets written as short texts.
//
// Packet text: "opcode: item item ...", items being 16-bit words (decimal,
// may be negative), bN a byte, rX an 8-byte double, s'text' a counted
// string (length word and characters) and 'text' bare characters.
#pragma once

#include "cgi/elements.h"
#include "cgi/gdidevice.h"
#include "cgi/instance.h"
#include "recorder/recorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace cgitest {

using Bytes = std::vector<uint8_t>;

inline void PutWord(Bytes& b, int v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(unsigned(v) >> 8));
}

inline Bytes PacketFromText(const std::string& text) {
  Bytes out;
  size_t colon = text.find(':');
  PutWord(out, std::stoi(text.substr(0, colon)));
  PutWord(out, 0);
  std::string rest = text.substr(colon + 1);
  size_t i = 0;
  while (i < rest.size()) {
    if (rest[i] == ' ') {
      ++i;
      continue;
    }
    if (rest[i] == '\'' || (rest[i] == 's' && i + 1 < rest.size() && rest[i + 1] == '\'')) {
      bool counted = rest[i] == 's';
      size_t start = i + (counted ? 2 : 1);
      size_t end = rest.find('\'', start);
      std::string s = rest.substr(start, end - start);
      if (counted) PutWord(out, int(s.size()));
      out.insert(out.end(), s.begin(), s.end());
      i = end + 1;
      continue;
    }
    size_t end = rest.find(' ', i);
    std::string tok = rest.substr(i, end == std::string::npos ? std::string::npos : end - i);
    i = end == std::string::npos ? rest.size() : end;
    if (tok[0] == 'b') {
      out.push_back(uint8_t(std::stoi(tok.substr(1))));
    } else if (tok[0] == 'r') {
      double d = std::stod(tok.substr(1));
      uint8_t raw[8];
      std::memcpy(raw, &d, 8);
      out.insert(out.end(), raw, raw + 8);
    } else {
      PutWord(out, std::stoi(tok));
    }
  }
  size_t len = out.size() - 4;
  out[2] = uint8_t(len);
  out[3] = uint8_t(len >> 8);
  return out;
}

inline std::string PacketText(const Bytes& p) {
  std::ostringstream s;
  if (p.size() < 4) return "(short)";
  s << (p[0] | p[1] << 8) << ": len " << (p[2] | p[3] << 8) << " |";
  for (size_t i = 4; i < p.size(); ++i) s << ' ' << int(p[i]);
  return s.str();
}

// An instance bound to the recording driver in the test's driver folder.
class RecorderBinding {
 public:
  explicit RecorderBinding(const char* spec = "CGIRECORDER.DLL") {
    module_ = LoadLibrary(KWZ_CGI_DRIVER_DIR "/CGIRECORDER.DLL");
    auto stateProc = reinterpret_cast<RecorderStateProc>(GetProcAddress(module_, "RecorderState"));
    rec = stateProc ? stateProc() : nullptr;
    if (rec) rec->Clear();
    h = cgi::_C_OPENCGI();
    cgi::__CSPATHS(h, KWZ_CGI_DRIVER_DIR, "", "");
    initResult = cgi::_C_INIT(h, "picture.cgm", spec, 0, 0, nullptr);
  }
  ~RecorderBinding() {
    cgi::_C_TERM(h);
    cgi::_C_CLOSECGI(h);
    if (module_.value > 32) FreeLibrary(module_);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Bytes& p : rec->packets) out.push_back(PacketText(p));
    return out;
  }

  HGLOBAL h;
  RecorderState* rec = nullptr;
  int16_t initResult = -1;

 private:
  HINSTANCE module_;
};

}  // namespace cgitest
