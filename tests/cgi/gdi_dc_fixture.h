// The built-in device opened on a host's memory DC (checked by pixels) or
// on a memory metafile (checked by its records), for the tests of its
// clipping, figures and emulated shapes.
#pragma once

#include "cgi/gdihandlers.h"
#include "cgi_fixture.h"

#include <cgipacket.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace gditest {

using namespace cgi;
using cgitest::Bytes;
using cgitest::PutWord;

// Runs the built-in device against real GDI output so that tests can check what its handlers draw.
// The device entry is registered as a module, and DeviceOnDc opens it through the normal init call
// with a setup and a callback block. Packets are then given straight to the element handlers,
// without passing through the device's write entry. Results are read as pixels while the device is
// open, or as metafile records, which requires closing it first.
inline const KwzExport kDcExports[1] = {{0, "dd_entry", KWZ_PROC(DD_ENTRY)}};
// The comma expression makes the registration run during static initialisation, before any test
// opens the module; as an inline variable it does so once per program.
inline const bool kDcRegistered = (KernelRegisterBuiltinModule("CGIDCFIX", kDcExports, 1, FALSE), true);

inline constexpr int kSize = 200;
inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);

inline Bytes Packet(uint16_t opcode, std::initializer_list<int> words) {
  Bytes b;
  PutWord(b, opcode);
  // The length word counts bytes, so three parameter words give 6.
  PutWord(b, int(2 * words.size()));
  for (int w : words) PutWord(b, w);
  return b;
}

// Colour table from index 0: white, black, red, green, blue.
inline Bytes ColorTablePacket(int start = 0, std::initializer_list<COLORREF> colors = {kWhite, kBlack, kRed, RGB(0, 255, 0),
                                                                                 kBlue}) {
  Bytes b;
  PutWord(b, OP_COLRTABLE);
  // The start index takes 2 bytes and each colour 3: the five default colours give 17, and the odd
  // length is sent without padding.
  PutWord(b, int(2 + 3 * colors.size()));
  PutWord(b, start);
  for (COLORREF c : colors) {
    b.push_back(GetRValue(c));
    b.push_back(GetGValue(c));
    b.push_back(GetBValue(c));
  }
  return b;
}

// The device opened on a host's DC (a 200 by 200 bitmap, white) or on a
// memory metafile, in the picture body with a unit transform, scales of 1
// and a device viewport 800 units high (hatch base spacing 10).
class DeviceOnDc {
 public:
  explicit DeviceOnDc(bool metafile = false, int16_t fillMode = kFillDevice, const char* metafileSpec = "cgi_gdi.3",
                      const std::string& output = "") {
    if (!metafile) {
      dc_ = CreateCompatibleDC(HDC());
      bitmap_ = CreateBitmap(kSize, kSize, 1, 24, nullptr);
      // The previous bitmap is kept because it must be selected back before this one can be
      // deleted.
      old_ = SelectObject(dc_, bitmap_);
      RECT all{0, 0, kSize, kSize};
      FillRect(dc_, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
      callback_.outputDc = dc_.value;
    }
    setup_ = CreateDefaultSetup();
    if (auto* s = static_cast<FilterSetup*>(GlobalLock(setup_))) {
      std::snprintf(s->deviceSpec, sizeof s->deviceSpec, "%s", metafile ? metafileSpec : "cgi_gdi.5");
      s->fillMode = fillMode;
      GlobalUnlock(setup_);
    }
    h_ = _C_OPENCGI();
    char spec[] = "CGIDCFIX";
    result = _C_INIT(h_, output.c_str(), spec, 0, setup_.value, &callback_);
    // A failed init leaves no device to prepare, so tests should check result before using the
    // fixture.
    if (result != CGI_OK) return;
    GdiDevice* d = TheDevice();
    // Puts the device directly into the picture body, with no BEGIN PICTURE packets and so no
    // defaults of their own.
    d->frame.state = kStateBody;
    d->xScale = d->yScale = 1.0;
    const int16_t viewport[4] = {0, 0, kSize, 800};
    std::copy(viewport, viewport + 4, d->deviceViewport);
    const int16_t vdc[4] = {0, 0, 1600, 1600};
    std::copy(vdc, vdc + 4, d->vdcExtent);
    Send(ColorTablePacket());
  }
  // The device is closed first, while its DC and callback block still exist. The metafile is
  // deleted only if Records() has not already taken it.
  ~DeviceOnDc() {
    Close();
    _C_CLOSECGI(h_);
    DestroySetup(setup_);
    if (callback_.memory) DeleteMetaFile(HMETAFILE(callback_.memory));
    if (dc_) {
      SelectObject(dc_, old_);
      DeleteObject(bitmap_);
      DeleteDC(dc_);
    }
  }
  // Both Records() and the destructor call this, and the flag keeps the instance from being ended
  // twice.
  void Close() {
    if (!closed_) _C_TERM(h_);
    closed_ = true;
  }

  static void SetViewport(std::initializer_list<int16_t> v) { std::copy(v.begin(), v.end(), TheDevice()->deviceViewport); }
  static void Send(const Bytes& packet) { DirectElementHandler(PacketOpcode(packet.data()))(packet.data()); }
  COLORREF Pixel(int x, int y) const { return GetPixel(dc_, x, y) & 0xFFFFFF; }
  int CountPixels(COLORREF color) const {
    int n = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) n += Pixel(x, y) == color;
    return n;
  }

  // The records of the closed memory metafile: function and parameter words.
  struct Record {
    uint16_t function;
    std::vector<int16_t> words;
  };
  std::vector<Record> Records() {
    Close();
    std::vector<Record> out;
    // The bits take over the metafile handle, so it is cleared below to keep the destructor from
    // deleting it; the block is freed here instead.
    HGLOBAL bits = GetMetaFileBits(HMETAFILE(callback_.memory));
    callback_.memory = 0;
    auto* p = static_cast<const uint8_t*>(GlobalLock(bits));
    size_t size = GlobalSize(bits);
    // Records start after the 18-byte metafile header. Each has a 4-byte size in words, a function
    // word and its parameters, so a size of 5 means 10 bytes and two parameters.
    for (size_t at = 18; p && at + 6 <= size;) {
      uint32_t words = uint32_t(p[at] | p[at + 1] << 8 | p[at + 2] << 16 | uint32_t(p[at + 3]) << 24);
      uint16_t function = uint16_t(p[at + 4] | p[at + 5] << 8);
      // A size under 3 words cannot cover the record's own header and 0 would loop for ever;
      // function 0 marks the end of the metafile.
      if (words < 3 || at + 2 * words > size || function == 0) break;
      Record r{function, {}};
      for (size_t i = 6; i < 2 * words; i += 2) r.words.push_back(int16_t(p[at + i] | p[at + i + 1] << 8));
      out.push_back(r);
      at += 2 * words;
    }
    if (bits) {
      GlobalUnlock(bits);
      GlobalFree(bits);
    }
    return out;
  }
  static std::vector<Record> Only(const std::vector<Record>& all, uint16_t function) {
    std::vector<Record> out;
    for (const Record& r : all)
      if (r.function == function) out.push_back(r);
    return out;
  }

  int16_t result = -1;

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  HGLOBAL h_, setup_;
  // Its address is given to init and the finished metafile is read from it after closing, so it
  // must live as long as the instance.
  CgiCallbackBlock callback_{};
  bool closed_ = false;
};

}  // namespace gditest
