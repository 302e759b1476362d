// The built-in device's pictures, coordinate mapping, escapes and cell
// arrays: pictures drawn onto a host's memory DC (checked by pixels), into
// a memory metafile (checked by its records) or into the PostScript
// printer's job (checked by its text and by Ghostscript).
#include "cgi/gdihandlers.h"
#include "cgi/gdipicture.h"
#include "cgi_fixture.h"
#include "../support/printjob.h"

#include <cgipacket.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>

namespace {

using namespace cgi;
using cgitest::Bytes;
using cgitest::PutWord;

const KwzExport kPicExports[1] = {{0, "dd_entry", KWZ_PROC(DD_ENTRY)}};
const bool kPicRegistered = (KernelRegisterBuiltinModule("CGIPIC", kPicExports, 1, FALSE), true);

constexpr int kSize = 100;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

Bytes Packet(uint16_t opcode, std::initializer_list<int> words) {
  Bytes b;
  PutWord(b, opcode);
  PutWord(b, int(2 * words.size()));
  for (int w : words) PutWord(b, w);
  return b;
}

void SetLength(Bytes& b) {
  uint16_t n = uint16_t(b.size() - 4);
  b[2] = uint8_t(n);
  b[3] = uint8_t(n >> 8);
}

// An escape: identifier, byte count, data.
Bytes EscapePacket(int id, const Bytes& data) {
  Bytes b;
  PutWord(b, OP_ESCAPE);
  PutWord(b, 0);
  PutWord(b, id);
  PutWord(b, int(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  SetLength(b);
  return b;
}
Bytes Words(std::initializer_list<int> words) {
  Bytes b;
  for (int w : words) PutWord(b, w);
  return b;
}

Bytes ColorTablePacket(int start, const std::vector<COLORREF>& colors) {
  Bytes b;
  PutWord(b, OP_COLRTABLE);
  PutWord(b, 0);
  PutWord(b, start);
  for (COLORREF c : colors) {
    b.push_back(GetRValue(c));
    b.push_back(GetGValue(c));
    b.push_back(GetBValue(c));
  }
  SetLength(b);
  return b;
}

uint32_t Stride(int nx, int bits) { return ((uint32_t(nx) * uint32_t(bits) + 7) / 8 + 3) & ~3u; }

// A cell array element: P, Q, R, nx, ny, precision, mode, the cells.
Bytes CellArrayPacket(std::initializer_list<int> pqr, int nx, int ny, int precision, const Bytes& cells) {
  Bytes b;
  PutWord(b, OP_CELLARRAY);
  PutWord(b, 0);
  for (int w : pqr) PutWord(b, w);
  PutWord(b, nx);
  PutWord(b, ny);
  PutWord(b, precision);
  PutWord(b, 1);
  b.insert(b.end(), cells.begin(), cells.end());
  SetLength(b);
  return b;
}

// 8-bit cells of rows given top row first (each row padded).
Bytes EightBitCells(const std::vector<std::vector<int>>& rows) {
  Bytes b;
  for (const auto& row : rows) {
    size_t start = b.size();
    for (int v : row) b.push_back(uint8_t(v));
    b.resize(start + Stride(int(row.size()), 8), 0);
  }
  return b;
}

// The device opened on a 100 by 100 white memory DC of the host (type 5)
// or on a memory metafile (type 1 or 3) or a printer job (type 4), then
// driven through its element handlers.
class Picture {
 public:
  explicit Picture(const char* spec = "cgi_gdi.5", const std::string& output = "", const char* driver = "CGIPIC") {
    bool hostDc = std::string(spec) == "cgi_gdi.5";
    if (hostDc) {
      dc_ = CreateCompatibleDC(HDC());
      bitmap_ = CreateBitmap(kSize, kSize, 1, 24, nullptr);
      old_ = SelectObject(dc_, bitmap_);
      RECT all{0, 0, kSize, kSize};
      FillRect(dc_, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
      callback_.outputDc = dc_.value;
    }
    setup_ = CreateDefaultSetup();
    if (auto* s = Setup()) {
      std::snprintf(s->deviceSpec, sizeof s->deviceSpec, "%s", spec);
      // On the host's DC the host gives the viewport: its whole bitmap,
      // device y down.
      if (hostDc) s->hostResult = &hostResult_;
    }
    GlobalUnlock(setup_);
    h_ = _C_OPENCGI();
    std::string d = driver;
    result = _C_INIT(h_, output.c_str(), d.data(), 0, setup_.value, &callback_);
    if (result == CGI_OK) Send(Packet(OP_BEGINMF, {}), true);
  }
  ~Picture() {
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
  void Close() {
    if (!closed_ && result == CGI_OK) Send(Packet(OP_ENDMF, {}), true);
    if (!closed_) _C_TERM(h_);
    closed_ = true;
  }
  FilterSetup* Setup() { return static_cast<FilterSetup*>(GlobalLock(setup_)); }

  // Through the state masks of the device entry (stateful) or the direct
  // road of the element functions.
  static void Send(const Bytes& p, bool stateful = false) {
    uint16_t op = PacketOpcode(p.data());
    (stateful ? FindElementHandler(op) : DirectElementHandler(op))(p.data());
  }
  // Begin picture, VDC extent, device viewport, body. On the host's DC the
  // VDC (0, 0, 99, 99) maps x unchanged and y to 99 - y.
  void Begin(std::initializer_list<int> vdc = {0, 0, 99, 99}, std::initializer_list<int> viewport = {0, 0, 99, 99}) {
    Send(Packet(OP_BEGINPIC, {}), true);
    Send(Packet(OP_VDCEXTENT, vdc), true);
    Send(Packet(OP_DEVICEVIEWPORT, viewport), true);
    Send(Packet(OP_BEGINPICBODY, {}), true);
  }
  void End() { Send(Packet(OP_ENDPIC, {}), true); }

  COLORREF Pixel(int x, int y) const { return GetPixel(dc_, x, y) & 0xFFFFFF; }
  int CountPixels(COLORREF color, RECT r = {0, 0, kSize, kSize}) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += Pixel(x, y) == color;
    return n;
  }

  struct Record {
    uint16_t function;
    Bytes params;
  };
  std::vector<Record> Records() {
    Close();
    std::vector<Record> out;
    HGLOBAL bits = GetMetaFileBits(HMETAFILE(callback_.memory));
    callback_.memory = 0;
    auto* p = static_cast<const uint8_t*>(GlobalLock(bits));
    size_t size = GlobalSize(bits);
    for (size_t at = 18; p && at + 6 <= size;) {
      uint32_t words = uint32_t(p[at] | p[at + 1] << 8 | p[at + 2] << 16 | uint32_t(p[at + 3]) << 24);
      uint16_t function = uint16_t(p[at + 4] | p[at + 5] << 8);
      if (words < 3 || at + 2 * words > size || function == 0) break;
      out.push_back({function, Bytes(p + at + 6, p + at + 2 * words)});
      at += 2 * words;
    }
    if (bits) {
      GlobalUnlock(bits);
      GlobalFree(bits);
    }
    return out;
  }
  // The texts of the metafile's POSTSCRIPT_DATA escapes.
  std::vector<std::string> PostScriptTexts() {
    std::vector<std::string> out;
    for (const Record& r : Records()) {
      if (r.function != META_ESCAPE || r.params.size() < 6) continue;
      int escape = r.params[0] | r.params[1] << 8;
      if (escape != POSTSCRIPT_DATA) continue;
      size_t n = r.params[4] | r.params[5] << 8;
      out.emplace_back(reinterpret_cast<const char*>(r.params.data() + 6), std::min(n, r.params.size() - 6));
    }
    return out;
  }

  int16_t result = -1;
  CgiCallbackBlock callback_{};

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  HGLOBAL h_, setup_;
  HostResultRecord hostResult_{0, {0, kSize - 1, kSize - 1, 0}};
  bool closed_ = false;
};

int16_t ReplyWord(int at = 0) {
  const DeviceFrame& f = TheDevice()->frame;
  if (f.replyLength < at + 2) return -999;
  return int16_t(f.packet[at] | f.packet[at + 1] << 8);
}
void ClearReply() { TheDevice()->frame.replyLength = 0; }

std::vector<int16_t> Viewport() {
  const int16_t* v = TheDevice()->deviceViewport;
  return {v[0], v[1], v[2], v[3]};
}

// ---- Coordinate mapping -----------------------------------------------------------

TEST(GdiPicture, DeviceViewportsFitTheVdcAspect) {
  struct Case {
    const char* spec;
    std::vector<int> vdc, request;
    std::vector<int16_t> viewport;
  } cases[] = {
      // 2:1 VDC on a square request: narrowed vertically; stored with the
      // y corners swapped and one less.
      {"cgi_gdi.1", {0, 0, 1000, 500}, {0, 0, 999, 999}, {0, 749, 999, 248}},
      // 1:2 VDC: narrowed horizontally.
      {"cgi_gdi.1", {0, 0, 500, 1000}, {0, 0, 999, 999}, {249, 998, 750, -1}},
      // Same aspect: as requested.
      {"cgi_gdi.3", {0, 0, 99, 99}, {10, 10, 109, 109}, {10, 108, 109, 9}},
  };
  for (const Case& c : cases) {
    Picture pic(c.spec);
    ASSERT_EQ(pic.result, CGI_OK);
    Picture::Send(Packet(OP_BEGINPIC, {}), true);
    Picture::Send(Packet(OP_VDCEXTENT, {c.vdc[0], c.vdc[1], c.vdc[2], c.vdc[3]}), true);
    Picture::Send(Packet(OP_DEVICEVIEWPORT, {c.request[0], c.request[1], c.request[2], c.request[3]}), true);
    EXPECT_EQ(Viewport(), c.viewport) << c.spec << " " << c.vdc[2] << "x" << c.vdc[3];
  }
}

TEST(GdiPicture, DisplaySurfacesByDeviceType) {
  {
    // A metafile without a reference DC: 10 by 7.5 inches at 1440 per inch.
    Picture pic("cgi_gdi.3");
    Picture::Send(Packet(OP_BEGINPIC, {}), true);
    Picture::Send(Packet(OP_VDCEXTENT, {0, 0, 10000, 5000}), true);
    GdiDevice* d = TheDevice();
    EXPECT_EQ(d->surfaceWidth, 14400);
    EXPECT_EQ(d->surfaceHeight, 10800);
    EXPECT_EQ(TheDrawState()->margin, 20);
    const std::vector<int16_t> limits(d->surfaceLimits, d->surfaceLimits + 4);
    EXPECT_EQ(limits, (std::vector<int16_t>{10, 10, 14400 - 10 - 1, 10800 - 10 - 1}));
  }
  {
    // Type 1 follows the VDC extent with the margin around it.
    Picture pic("cgi_gdi.1");
    Picture::Send(Packet(OP_BEGINPIC, {}), true);
    Picture::Send(Packet(OP_VDCEXTENT, {-500, 0, 500, 2000}), true);
    GdiDevice* d = TheDevice();
    EXPECT_EQ(TheDrawState()->margin, 4);
    EXPECT_EQ(d->surfaceWidth, 1004);
    EXPECT_EQ(d->surfaceHeight, 2004);
    const std::vector<int16_t> limits(d->surfaceLimits, d->surfaceLimits + 4);
    EXPECT_EQ(limits, (std::vector<int16_t>{-498, 2, 506, 2006}));
  }
}

TEST(GdiPicture, TheTransformMapsTheVdcExtentOntoTheViewport) {
  Picture pic;
  ASSERT_EQ(pic.result, CGI_OK);
  pic.Begin({0, 0, 1000, 1000}, {0, 0, 99, 99});
  // VDC y up, device y down: the VDC's corners land on the viewport's.
  CgiPoint16 p[3] = {{0, 0}, {1000, 1000}, {500, 500}};
  VdcToDevice(&TheDevice()->transform, 3, p);
  EXPECT_EQ(p[0].x, 0);
  EXPECT_EQ(p[0].y, 99);
  EXPECT_NEAR(p[1].x, 99, 1);
  EXPECT_NEAR(p[1].y, 0, 1);
  EXPECT_NEAR(p[2].x, 49, 1);
  EXPECT_NEAR(p[2].y, 50, 1);
  EXPECT_EQ(TheDevice()->frame.stackCount, 0);
}

// The fit gives up after 256 steps with 308: a VDC x of -32768 negated as a
// 16-bit offset wraps, and no scale brings the mirrored corners inside.
TEST(GdiPicture, ATransformThatCannotBeFittedPushes308) {
  Picture pic("cgi_gdi.1");
  ASSERT_EQ(pic.result, CGI_OK);
  Picture::Send(Packet(OP_BEGINPIC, {}), true);
  GdiDevice* d = TheDevice();
  const int16_t vdc[4] = {-32768, 0, 0, 100}, viewport[4] = {999, 0, 0, 99};
  std::copy(vdc, vdc + 4, d->vdcExtent);
  std::copy(viewport, viewport + 4, d->deviceViewport);
  d->frame.stackCount = 0;
  ComputeVdcTransform();
  ASSERT_EQ(d->frame.stackCount, 1);
  EXPECT_EQ(d->frame.stack[0].code, CGI_ERR_VIEWPORT);
  // A fitting pair pushes nothing.
  d->frame.stackCount = 0;
  const int16_t fits[4] = {-1000, 0, 0, 100};
  std::copy(fits, fits + 4, d->vdcExtent);
  ComputeVdcTransform();
  EXPECT_EQ(d->frame.stackCount, 0);
}

TEST(GdiPicture, FunctionSupportFollowsTheState) {
  Picture pic;
  ASSERT_EQ(pic.result, CGI_OK);
  auto ask = [](int opcode, int id) {
    ClearReply();
    Picture::Send(EscapePacket(0, Words({opcode, id})), true);
    return ReplyWord();
  };
  Picture::Send(Packet(OP_BEGINPIC, {}), true);
  EXPECT_EQ(ask(OP_POLYLINE, 0), 0);  // not before the body
  Picture::Send(Packet(OP_BEGINPICBODY, {}), true);
  struct Case {
    int opcode, id, answer;
  } cases[] = {
      {OP_POLYLINE, 0, 2}, {OP_GDP, -1, 1}, {OP_GDP, -3, 1}, {OP_GDP, -5, 2}, {OP_GDP, -7, 0},
      {OP_ESCAPE, -42, 2}, {OP_ESCAPE, -12, 0}, {OP_ESCAPE, 5, 0}, {OP_BEGINPIC, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ask(c.opcode, c.id), c.answer) << c.opcode << " " << c.id;
}

TEST(GdiPicture, EscapesSetTheirModesAndIgnoreValuesOutOfRange) {
  Picture pic;
  ASSERT_EQ(pic.result, CGI_OK);
  pic.Begin();
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  Picture::Send(EscapePacket(-1, Words({1, 257})));
  EXPECT_EQ(d->underlineMode, 1);
  EXPECT_EQ(s->modes.underlineColor, 1);
  Picture::Send(EscapePacket(-2, Words({3})));
  EXPECT_EQ(d->scriptMode, 0);
  Picture::Send(EscapePacket(-2, Words({2})));
  EXPECT_EQ(d->scriptMode, 2);
  Picture::Send(EscapePacket(-17, Words({2})));
  EXPECT_EQ(d->attributes.line.startCap.type, 2);
  EXPECT_EQ(d->attributes.line.endCap.type, 2);
  Picture::Send(EscapePacket(-18, Words({5})));
  EXPECT_EQ(d->attributes.line.join, d->defaults.line.join);
  Picture::Send(EscapePacket(-26, Words({1, 0, 0, 0, 1})));  // refused: a last word not 0
  EXPECT_EQ(s->modes.fiveWords[0], 0);
  Picture::Send(EscapePacket(-26, Words({1, 1, 0, 0, 0})));
  EXPECT_EQ(s->modes.fiveWords[1], 1);
  // A count longer than the packet reads only what came.
  Bytes shortOne = EscapePacket(-3, Words({1, 2}));
  shortOne[6] = 40;
  Picture::Send(shortOne);
  EXPECT_EQ(d->shadowMode, 0);
  // Line ends: mask 2, style 7, factors.
  Bytes end = Words({2, 7});
  double f[2] = {2.0, 3.0};
  end.insert(end.end(), reinterpret_cast<uint8_t*>(f), reinterpret_cast<uint8_t*>(f) + 16);
  Picture::Send(EscapePacket(-41, end));
  EXPECT_EQ(d->attributes.line.endEnd.type, 7);
  EXPECT_EQ(d->attributes.line.endEnd.factor2, 3.0);
  EXPECT_EQ(d->attributes.line.startEnd.type, d->defaults.line.startEnd.type);
  // Region escapes without their words, and a region ended outside one.
  Picture::Send(EscapePacket(-32755, {}));
  Picture::Send(EscapePacket(-32756, {}));
  EXPECT_EQ(d->frame.state, kStateBody);
  Picture::Send(EscapePacket(-32757, {}));
  EXPECT_EQ(d->frame.state, kStateRegion);
  Picture::Send(EscapePacket(-32756, {}));
  EXPECT_EQ(d->frame.state, kStateBody);
}

// ---- EPS pass-through -------------------------------------------------------------

TEST(GdiPicture, EpsDataPassesThroughOnlyWithTheFlag) {
  const std::string begin = EpsBeginText(0, 0, 612, 792);
  EXPECT_NE(begin.find("\t/pp_bx1 0 def /pp_by1 0 def /pp_bx2 612 def /pp_by2 792 def\r"), std::string::npos);
  EXPECT_EQ(begin.substr(0, 18), "/pp_save save def\r");
  {
    Picture pic("cgi_gdi.3");
    pic.Begin();
    Picture::Send(EscapePacket(-42, Words({0, 0, 612, 792})));
    pic.End();
    EXPECT_TRUE(pic.PostScriptTexts().empty());
  }
  Picture pic("cgi_gdi.3");
  Picture::Send(EscapePacket(-46, {}));
  pic.Begin();
  Picture::Send(EscapePacket(-42, Words({0, 0, 612, 792})));
  std::string piece = "12 34";
  Picture::Send(EscapePacket(-43, Bytes(piece.begin(), piece.end())));
  Picture::Send(EscapePacket(-44, {}));
  pic.End();
  EXPECT_EQ(pic.PostScriptTexts(), (std::vector<std::string>{begin, EpsMiddleText(), "12 34", EpsEndText()}));
}

bool Installed(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// An EPS that ImageMagick makes, passed through the printer's job, placed
// in the device viewport by the B procedure, and rendered by Ghostscript.
TEST(GdiPicture, APassedThroughEpsIsPlacedAndRendersInGhostscript) {
  if (!Installed("convert") || !Installed("gs")) GTEST_SKIP() << "ImageMagick or Ghostscript is not installed";
  char dir[] = "/tmp/cgipicXXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  std::string eps = std::string(dir) + "/logo.eps", job = std::string(dir) + "/job.ps";
  // The level 2 EPS writer: some security policies refuse the plain EPS coder.
  if (std::system(("convert logo: -resize 64x48 eps2:" + eps + " 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "ImageMagick does not write EPS here";
  std::string text = ReadFile(eps);
  ASSERT_GT(text.size(), 100u);
  {
    Picture pic("cgi_gdi.4", job, "CGIPIC:PSCRIPT");
    ASSERT_EQ(pic.result, CGI_OK);
    Picture::Send(EscapePacket(-46, {}));
    pic.Begin({0, 0, 1000, 750}, {0, 0, 999, 749});
    Picture::Send(EscapePacket(-42, Words({0, 0, 64, 48})));
    for (size_t at = 0; at < text.size(); at += 4000) {
      std::string piece = text.substr(at, 4000);
      Picture::Send(EscapePacket(-43, Bytes(piece.begin(), piece.end())));
    }
    Picture::Send(EscapePacket(-44, {}));
    pic.End();
  }
  std::string ps = ReadFile(job);
  size_t b = ps.find(" B\n");
  ASSERT_NE(b, std::string::npos);
  EXPECT_LT(ps.find("/pp_save save def"), b);
  EXPECT_LT(b, ps.find("\tpp_save restore"));
  printjob::GhostscriptRun run = printjob::RunGhostscript(job, 20);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.messages, "");
  ASSERT_EQ(run.pages.size(), 1u);
  // The 64 by 48 point EPS is scaled onto the viewport, the page's width:
  // its drawn pixels spread far wider than its own 18 pixels at 20 dpi.
  const printjob::PpmImage& page = run.pages[0];
  int left = page.width, right = -1;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.At(x, y) != 0xFFFFFF) left = std::min(left, x), right = std::max(right, x);
  EXPECT_GT(right - left, page.width / 2);
  std::system((std::string("rm -rf ") + dir).c_str());
}

// A gradient circle on the PostScript printer: the first pass stays off
// the page, the circle is the clip path of the second, so Ghostscript shows
// the bands inside the circle and white paper outside it.
TEST(GdiPicture, AGradientShapeIsClippedToItsPathOnThePostScriptPrinter) {
  if (!Installed("gs")) GTEST_SKIP() << "Ghostscript is not installed";
  char dir[] = "/tmp/cgigradXXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  std::string job = std::string(dir) + "/job.ps";
  {
    Picture pic("cgi_gdi.4", job, "CGIPIC:PSCRIPT");
    ASSERT_EQ(pic.result, CGI_OK);
    pic.Begin({0, 0, 1000, 750}, {0, 0, 999, 749});
    TheDrawState()->setup->gradientComment = 1;
    Picture::Send(ColorTablePacket(0, {kWhite, RGB(0, 0, 0), kRed, kGreen, kBlue}));
    Picture::Send(Packet(OP_FILLINTSTYLE, {6}));
    Picture::Send(Packet(OP_INTERPINTDEF, {200, 375, 800, 375, 2, 4, 1}));
    Picture::Send(Packet(OP_CIRCLE, {500, 375, 300}));
    EXPECT_EQ(TheDevice()->frame.stackCount, 0);
    pic.End();
  }
  printjob::GhostscriptRun run = printjob::RunGhostscript(job, 30);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.messages, "");
  ASSERT_EQ(run.pages.size(), 1u);
  const printjob::PpmImage& page = run.pages[0];
  // The coloured pixels: none off the red-to-blue ramp, reddish at the
  // left, bluish at the right, and the corners of their box left white.
  int left = page.width, right = -1, top = page.height, bottom = -1, offRamp = 0;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      uint32_t c = page.At(x, y);
      if (c == 0xFFFFFF) continue;
      if ((c >> 8 & 0xFF) > 16) ++offRamp;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  ASSERT_GT(right - left, 20);
  EXPECT_EQ(offRamp, 0);
  int midY = (top + bottom) / 2;
  uint32_t west = page.At(left + 2, midY), east = page.At(right - 2, midY);
  EXPECT_GT(int(west >> 16), 200) << std::hex << west;
  EXPECT_GT(int(east & 0xFF), 200) << std::hex << east;
  int corner = (right - left) / 8;
  EXPECT_EQ(page.Count(0xFFFFFF, left, top, left + corner, top + corner), corner * corner);
  EXPECT_EQ(page.Count(0xFFFFFF, right - corner + 1, bottom - corner + 1, right + 1, bottom + 1), corner * corner);
  EXPECT_NEAR(double(right - left) / (bottom - top), 1.0, 0.1);
  if (!::testing::Test::HasFailure()) std::system((std::string("rm -rf ") + dir).c_str());
}

// ---- Cell arrays --------------------------------------------------------------------

class CellArrays : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pic.result, CGI_OK);
    pic.Begin();
    Picture::Send(ColorTablePacket(0, {kWhite, RGB(0, 0, 0), kRed, kGreen, kBlue}));
  }
  Picture pic;
};

TEST_F(CellArrays, AnImageIsDrawnMirroredWhenQIsLeftOfP) {
  // Two cells: red then blue, P at the left (x 10) or at the right (x 50).
  Bytes cells = EightBitCells({{2, 4}});
  Picture::Send(CellArrayPacket({10, 90, 50, 80, 50, 90}, 2, 1, 8, cells));
  EXPECT_EQ(pic.Pixel(15, 15), kRed);
  EXPECT_EQ(pic.Pixel(45, 15), kBlue);
  Picture::Send(CellArrayPacket({50, 60, 10, 50, 10, 60}, 2, 1, 8, cells));
  EXPECT_EQ(pic.Pixel(15, 45), kBlue);
  EXPECT_EQ(pic.Pixel(45, 45), kRed);
}

TEST_F(CellArrays, RowsRunDownFromPAndVerticalRowsAreTransposed) {
  // P top-left: the first row is on top.
  Picture::Send(CellArrayPacket({10, 90, 30, 70, 30, 90}, 1, 2, 8, EightBitCells({{2}, {4}})));
  EXPECT_EQ(pic.Pixel(20, 15), kRed);
  EXPECT_EQ(pic.Pixel(20, 25), kBlue);
  // R straight below P: the first "row" runs downwards.
  Picture::Send(CellArrayPacket({50, 90, 70, 70, 50, 70}, 2, 1, 8, EightBitCells({{2, 4}})));
  EXPECT_EQ(pic.Pixel(60, 15), kRed);
  EXPECT_EQ(pic.Pixel(60, 25), kBlue);
}

TEST_F(CellArrays, TrueColourAndOneBitCells) {
  Bytes rgb = {255, 0, 0, 0, 0, 255, 0, 0};  // red, blue, padding
  Picture::Send(CellArrayPacket({10, 90, 50, 80, 50, 90}, 2, 1, 24, rgb));
  EXPECT_EQ(pic.Pixel(15, 15), kRed);
  EXPECT_EQ(pic.Pixel(45, 15), kBlue);
  Bytes bits = {0x40, 0, 0, 0};  // cells 0 1: white, black
  Picture::Send(CellArrayPacket({10, 60, 50, 50, 50, 60}, 2, 1, 1, bits));
  EXPECT_EQ(pic.Pixel(15, 45), kWhite);
  EXPECT_EQ(pic.Pixel(45, 45), RGB(0, 0, 0));
}

TEST_F(CellArrays, TheTransparentIndexKeepsTheBackground) {
  RECT under{0, 0, 100, 100};
  HBRUSH green = CreateSolidBrush(kGreen);
  FillRect(HDC(TheDrawState()->outputDc), &under, green);
  DeleteObject(green);
  // A begun transparent image of one band: index 0 (the auxiliary colour
  // index) leaves the green, index 2 draws red.
  Bytes gdp;
  PutWord(gdp, OP_GDP);
  PutWord(gdp, 0);
  for (int w : {-5, 3, 10, 90, 50, 50, 50, 90}) PutWord(gdp, w);
  PutWord(gdp, 14);
  for (int w : {2, 2, 8, 0, 0, 3, 1}) PutWord(gdp, w);
  SetLength(gdp);
  Picture::Send(gdp);
  Picture::Send(CellArrayPacket({10, 90, 50, 50, 50, 90}, 2, 2, 8, EightBitCells({{0, 2}, {2, 0}})));
  EXPECT_EQ(pic.Pixel(15, 15), kGreen);  // nothing drawn before the end
  Picture::Send(Packet(OP_GDP, {-6, 0, 0}));
  EXPECT_EQ(pic.Pixel(15, 15), kGreen);
  EXPECT_EQ(pic.Pixel(45, 15), kRed);
  EXPECT_EQ(pic.Pixel(15, 45), kRed);
  EXPECT_EQ(pic.Pixel(45, 45), kGreen);
}

TEST_F(CellArrays, PacketsUnlikeTheirPayloadDrawNothing) {
  Bytes four = EightBitCells({{2, 2}, {2, 2}});
  Bytes pointer(sizeof(void*));
  const uint8_t* cells = four.data();
  std::memcpy(pointer.data(), &cells, sizeof cells);
  struct Case {
    const char* what;
    Bytes packet;
  } cases[] = {
      {"more rows than cells", CellArrayPacket({10, 90, 50, 50, 50, 90}, 2, 3, 8, four)},
      {"wider than its rows", CellArrayPacket({10, 90, 50, 50, 50, 90}, 9, 2, 8, four)},
      {"precision 5", CellArrayPacket({10, 90, 50, 50, 50, 90}, 2, 2, 5, four)},
      {"24 bits in 8-bit rows", CellArrayPacket({10, 90, 50, 50, 50, 90}, 2, 2, 24, four)},
      {"no cells", CellArrayPacket({10, 90, 50, 50, 50, 90}, 0, 2, 8, four)},
      {"negative rows", CellArrayPacket({10, 90, 50, 50, 50, 90}, 2, -2, 8, four)},
      {"cut header", Packet(OP_CELLARRAY, {10, 90, 50, 50, 50})},
      {"a pointer from outside", CellArrayPacket({10, 90, 50, 50, 50, 90}, 2, 2, -8, pointer)},
  };
  for (const Case& c : cases) {
    Picture::Send(c.packet, true);  // the device entry's road
    EXPECT_EQ(pic.CountPixels(kRed), 0) << c.what;
  }
  // The same pointer is fine from an element function of this process.
  Picture::Send(cases[7].packet);
  EXPECT_GT(pic.CountPixels(kRed), 1000);
}

TEST_F(CellArrays, TheRasterOperationIndexOfABegunImage) {
  // Index 10 (DSTINVERT) inverts the white background to black.
  Bytes gdp;
  PutWord(gdp, OP_GDP);
  PutWord(gdp, 0);
  for (int w : {-5, 3, 10, 90, 50, 50, 50, 90}) PutWord(gdp, w);
  PutWord(gdp, 14);
  for (int w : {1, 1, 8, 0, 0, 10, 0}) PutWord(gdp, w);
  SetLength(gdp);
  Picture::Send(gdp);
  Picture::Send(CellArrayPacket({10, 90, 50, 50, 50, 90}, 1, 1, 8, EightBitCells({{2}})));
  Picture::Send(Packet(OP_GDP, {-6, 0, 0}));
  EXPECT_EQ(pic.Pixel(30, 30), RGB(0, 0, 0));
  // The index returns to copy afterwards.
  Picture::Send(CellArrayPacket({60, 90, 90, 60, 90, 90}, 1, 1, 8, EightBitCells({{2}})));
  EXPECT_EQ(pic.Pixel(75, 15), kRed);
}

// ---- Palette reduction --------------------------------------------------------------

TEST(GdiPalette, ColoursOfAPictureReachTheSetup) {
  {
    Picture pic("cgi_gdi.3");
    pic.Begin();
    std::vector<COLORREF> colors;
    for (int i = 0; i < 40; ++i) colors.push_back(RGB(i * 6, 255 - i, 7));
    Picture::Send(ColorTablePacket(0, colors));
    pic.End();
    FilterSetup* s = pic.Setup();
    EXPECT_EQ(s->paletteCount, 40);
    EXPECT_EQ(s->palette[39].peRed, 39 * 6);
    EXPECT_EQ(s->palette[39].peGreen, 255 - 39);
  }
  Picture pic("cgi_gdi.3");
  pic.Begin();
  Picture::Send(ColorTablePacket(0, {kRed}));
  // A 64 by 64 image of 4096 colours, by pointer.
  constexpr int n = 64;
  std::vector<uint8_t> cells(size_t(Stride(n, 24)) * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      uint8_t* c = cells.data() + size_t(y) * Stride(n, 24) + 3 * x;
      c[0] = uint8_t(x * 4);
      c[1] = uint8_t(y * 4);
      c[2] = uint8_t((x ^ y) * 4);
    }
  Bytes pointer(sizeof(void*));
  const uint8_t* p = cells.data();
  std::memcpy(pointer.data(), &p, sizeof p);
  Picture::Send(CellArrayPacket({0, 99, 99, 0, 99, 99}, n, n, -24, pointer));
  pic.End();
  FilterSetup* s = pic.Setup();
  ASSERT_EQ(s->paletteCount, 255);
  EXPECT_EQ(s->palette[254].peRed + s->palette[254].peGreen + s->palette[254].peBlue, 0);
  EXPECT_GT(s->palette[0].peRed + s->palette[0].peGreen + s->palette[0].peBlue, 0);
}

TEST(GdiPalette, MedianCutStaysWithinABruteForceBound) {
  // Few cells: one colour each, five bits shifted back.
  std::vector<uint16_t> h(kHistogramCells, 0);
  h[HistogramCell(255, 0, 8)] = 3;
  h[HistogramCell(0, 0, 0)] = 1;
  std::vector<RgbColor> few = MedianCut(h.data(), 255);
  ASSERT_EQ(few.size(), 2u);
  EXPECT_EQ(few[0].r + few[0].g + few[0].b, 0);
  EXPECT_EQ(few[1].r, 248);
  EXPECT_EQ(few[1].b, 8);
  // Many: the mean error of each pixel to its nearest colour is below that
  // of the uniform 6 by 6 by 6 cube, and means 31 and 0 give 255 and 0.
  std::mt19937 rng(7);
  std::vector<RgbColor> pixels;
  std::normal_distribution<double> around(0, 30);
  const int centres[4][3] = {{200, 40, 40}, {40, 200, 40}, {60, 60, 220}, {230, 230, 230}};
  std::fill(h.begin(), h.end(), 0);
  for (int i = 0; i < 20000; ++i) {
    const int* c = centres[i % 4];
    RgbColor p;
    uint8_t* k[3] = {&p.r, &p.g, &p.b};
    for (int j = 0; j < 3; ++j) *k[j] = uint8_t(std::clamp(c[j] + around(rng), 0.0, 255.0));
    pixels.push_back(p);
    uint16_t& cell = h[HistogramCell(p.r, p.g, p.b)];
    if (cell < 0xFFFF) ++cell;
  }
  std::vector<RgbColor> palette = MedianCut(h.data(), 255);
  ASSERT_EQ(palette.size(), 255u);
  std::vector<RgbColor> cube;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) cube.push_back({uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)});
  auto meanError = [&](const std::vector<RgbColor>& pal) {
    double sum = 0;
    for (const RgbColor& p : pixels) {
      double best = 1e18;
      for (const RgbColor& c : pal) {
        double dr = p.r - c.r, dg = p.g - c.g, db = p.b - c.b;
        best = std::min(best, dr * dr + dg * dg + db * db);
      }
      sum += std::sqrt(best);
    }
    return sum / double(pixels.size());
  };
  EXPECT_LT(meanError(palette), meanError(cube));
  std::fill(h.begin(), h.end(), 0);
  for (int i = 0; i < 300; ++i) h[size_t(i * 100)] = 1;
  h[kHistogramCells - 1] = 60000;  // (31, 31, 31) alone in its box
  std::vector<RgbColor> extremes = MedianCut(h.data(), 255);
  bool white = std::any_of(extremes.begin(), extremes.end(),
                           [](const RgbColor& c) { return c.r == 255 && c.g == 255 && c.b == 255; });
  EXPECT_TRUE(white);
}

// ---- Picture control into a metafile -------------------------------------------------

TEST(GdiPicture, APictureSavesAndRestoresTheDcAndPaintsItsBackground) {
  Picture pic("cgi_gdi.1");
  ASSERT_EQ(pic.result, CGI_OK);
  if (FilterSetup* s = pic.Setup()) s->retainBackground = 1;
  Picture::Send(Packet(OP_BEGINPIC, {}), true);
  Picture::Send(Packet(OP_VDCEXTENT, {0, 0, 1000, 1000}), true);
  Bytes background{uint8_t(OP_BACKGCOLR & 0xFF), uint8_t(OP_BACKGCOLR >> 8), 3, 0, 10, 20, 30};
  Picture::Send(background, true);
  Picture::Send(Packet(OP_BEGINPICBODY, {}), true);
  pic.End();
  std::vector<uint16_t> order;
  for (const auto& r : pic.Records())
    if (r.function == META_SAVEDC || r.function == META_RESTOREDC || r.function == META_RECTANGLE ||
        r.function == META_SETWINDOWORG || r.function == META_INTERSECTCLIPRECT)
      order.push_back(r.function);
  EXPECT_EQ(order, (std::vector<uint16_t>{META_SAVEDC, META_SETWINDOWORG, META_INTERSECTCLIPRECT, META_RECTANGLE,
                                          META_RESTOREDC}));
}

}  // namespace
