// The built-in device's escape element: the function-support inquiry, the
// private text and line modes, PostScript pass-through of EPS data and
// region clipping.
//
// The escape's payload is its identifier, a byte count and that many data
// bytes; a value the count or the packet does not hold is never read, and
// an escape too short for what it needs does nothing.
#include "cgi/escapemodes.h"
#include "cgi/gdihandlers.h"
#include "cgi/gdipicture.h"

#include <cgipacket.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace cgi {

namespace {

enum EscapeId : int16_t {
  kInquireSupport = 0,
  kGdpCellArrayEnd = -6,  // of the GDP table
  kInquireOrigin = -6,
  kBeginEps = -42,
  kEpsData = -43,
  kEndEps = -44,
  kPassThrough = -46,
  kBeginRegion = -32757,
  kEndRegion = -32756,
  kApplyRegion = -32755,
};

constexpr int16_t kRegionPop = 1;
constexpr int16_t kRegionClip = 2;
constexpr int16_t kRegionFillAndClip = 2050;

// The escapes the device answers 2 for in the function-support inquiry.
constexpr int16_t kSupportedEscapes[] = {-1, -2, -3, -6, -10, -11, -17, -18, -19, -26, -36, -41, -42, -43, -44, -46};

const char kBeginTextFormat[] =
    "/pp_save save def\r"
    "\t/showpage {} def\r"
    "\t40 dict begin /pp_clip false def /pp_bbox false def\r"
    "\t/F { pop } def /S {} def\r"
    "\t/B { { /pp_dy1 exch def /pp_dx1 exch def\r"
    "\t\t   /pp_dy2 exch def /pp_dx2 exch def }\r"
    "\t\tstopped not { /pp_bbox true def } if } def\r"
    "\t/CB { { /pp_cy exch def /pp_cx exch def\r"
    "\t\t    /pp_cht exch def /pp_cwd exch def }\r"
    "\t\tstopped not { /pp_clip true def } if } def\r"
    "\t/pp_bx1 %d def /pp_by1 %d def /pp_bx2 %d def /pp_by2 %d def\r";

const char kMiddleText[] =
    "\tpp_clip\r"
    "\t{ pp_cx pp_cy moveto pp_cwd 0 rlineto 0 pp_cht rlineto\r"
    "\t  pp_cwd neg 0 rlineto clip newpath } if\r"
    "\tpp_bbox {\r"
    "\t/pp_dy2 pp_dy2 pp_dy1 add def\r"
    "\t/pp_dx2 pp_dx2 pp_dx1 add def\r"
    "\t/pp_sx pp_dx2 pp_dx1 sub pp_bx2 pp_bx1 sub div def\r"
    "\t/pp_sy pp_dy2 pp_dy1 sub pp_by1 pp_by2 sub div def\r"
    "\t/pp_tx pp_dx1 pp_sx pp_bx1 mul sub def\r"
    "\t/pp_ty pp_dy1 pp_sy pp_by2 mul sub def\r"
    "\tpp_tx pp_ty translate pp_sx pp_sy scale } if\r"
    "end\r";

const char kEndText[] = "\tpp_save restore\r";

void ReplyWord(int16_t w) {
  const uint8_t bytes[2] = {uint8_t(w), uint8_t(uint16_t(w) >> 8)};
  WriteReply(bytes, 2);
}

bool PassThrough() {
  GdiDrawState* s = TheDrawState();
  return s && s->setup && s->setup->postscriptPassThrough;
}

// Sends a text with its length as a leading word.
void SendPostScript(const char* text, size_t n) {
  GdiDrawState* s = TheDrawState();
  if (!s->outputDc) return;
  n = std::min<size_t>(n, 0xFFFF - 2);
  std::string packet(2 + n, '\0');
  packet[0] = char(n & 0xFF);
  packet[1] = char(n >> 8);
  std::memcpy(packet.data() + 2, text, n);
  Escape(s->outputDc, POSTSCRIPT_DATA, int(packet.size()), packet.data(), nullptr);
}

void SetIgnore(bool on) {
  int16_t flag = on ? 1 : 0;
  Escape(TheDrawState()->outputDc, POSTSCRIPT_IGNORE, sizeof flag, &flag, nullptr);
}

// The EPS's bounding box goes into the begin text; a rectangle over the
// device viewport, drawn with no effect, tells the PostScript driver's B
// and CB procedures where the EPS is placed.
void BeginEps(const EscapeData& e) {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  if (!PassThrough() || !e.Has(8) || !s->outputDc) return;
  std::string begin = EpsBeginText(e.Word(0), e.Word(1), e.Word(2), e.Word(3));
  SendPostScript(begin.data(), begin.size());
  SetIgnore(false);
  const int16_t* v = d->deviceViewport;
  int half = s->margin / 2;
  SetROP2(s->outputDc, R2_NOP);
  Rectangle(s->outputDc, std::min(v[0], v[2]) - half, std::min(v[1], v[3]) - half, std::max(v[0], v[2]) + half,
            std::max(v[1], v[3]) + half);
  SetROP2(s->outputDc, R2_COPYPEN);
  SetIgnore(true);
  SendPostScript(kMiddleText, sizeof kMiddleText - 1);
}

void EpsData(const EscapeData& e) {
  GdiDrawState* s = TheDrawState();
  if (!PassThrough() || !s->outputDc || !e.Has(2)) return;
  // The data is already counted bytes: its count word, cut to what came.
  uint32_t n = std::min<uint32_t>(uint16_t(e.Word(0)), e.size - 2);
  std::string packet(reinterpret_cast<const char*>(e.bytes), 2 + n);
  packet[0] = char(n & 0xFF);
  packet[1] = char(n >> 8);
  Escape(s->outputDc, POSTSCRIPT_DATA, int(packet.size()), packet.data(), nullptr);
}

void EndEps() {
  if (PassThrough() && TheDrawState()->outputDc) SendPostScript(kEndText, sizeof kEndText - 1);
}

void ModeEscape(int16_t id, const EscapeData& e) {
  GdiDevice* d = TheDevice();
  const ModeEscapeRules rules{false, true, true, d->defaults.text.height};
  StoreModeEscape(*d, TheDrawState()->modes, id, e, rules);
}

void RegionEscape(int16_t id, const EscapeData& e) {
  GdiDevice* d = TheDevice();
  uint16_t& state = d->frame.state;
  switch (id) {
    case kBeginRegion:
      if (state != kStateBody) return;
      ResetFigureBuffer();
      state = kStateRegion;
      return;
    case kEndRegion:
      if (state == kStateRegion) state = kStateBody;
      return;
    case kApplyRegion: {
      if (!e.Has(4)) return;
      int16_t sub = e.Word(1);
      if (sub == kRegionPop)
        PopClipLevel();
      else if (sub == kRegionClip || sub == kRegionFillAndClip)
        ClipToCollectedRegion(sub == kRegionFillAndClip);
      else
        ResetFigureBuffer();
      return;
    }
  }
}

}  // namespace

std::string EpsBeginText(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  char text[sizeof kBeginTextFormat + 4 * 8];
  std::snprintf(text, sizeof text, kBeginTextFormat, x1, y1, x2, y2);
  return text;
}

const char* EpsMiddleText() { return kMiddleText; }
const char* EpsEndText() { return kEndText; }

int16_t FunctionSupport(int16_t opcode, int16_t identifier) {
  if (opcode == int16_t(OP_GDP)) {
    if (identifier <= -1 && identifier >= -3) return 1;
    if (identifier <= -4 && identifier >= kGdpCellArrayEnd) return 2;
    return 0;
  }
  if (opcode == int16_t(OP_ESCAPE)) {
    if (identifier >= 0) return 0;
    for (int16_t id : kSupportedEscapes)
      if (id == identifier) return 2;
    return 0;
  }
  return FindElementHandler(uint16_t(opcode)) != NoopElementHandler ? 2 : 0;
}

void DeviceEscape(const uint8_t* packet) {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  uint16_t length = PacketLength(packet);
  if (!d || !s || length < 4) return;
  const uint8_t* p = PacketPayload(packet);
  int16_t id = PayloadWord(p, 0);
  // The count word is the data's first word; the count says how many bytes
  // follow it.
  uint32_t counted = uint16_t(PayloadWord(p, 1));
  EscapeData all{p + 2, 2 + std::min<uint32_t>(counted, length - 4u)};
  EscapeData e{p + 4, all.size - 2};
  switch (id) {
    case kInquireSupport:
      if (e.Has(4)) ReplyWord(FunctionSupport(e.Word(0), e.Word(1)));
      return;
    case kInquireOrigin: {
      const uint8_t bytes[4] = {uint8_t(s->originX), uint8_t(uint16_t(s->originX) >> 8), uint8_t(s->originY),
                                uint8_t(uint16_t(s->originY) >> 8)};
      WriteReply(bytes, 4);
      return;
    }
    case kBeginEps: BeginEps(e); return;
    case kEpsData: EpsData(all); return;
    case kEndEps: EndEps(); return;
    case kPassThrough:
      if (s->setup) s->setup->postscriptPassThrough = 1;
      return;
    case kBeginRegion:
    case kEndRegion:
    case kApplyRegion: RegionEscape(id, all); return;
  }
  ModeEscape(id, e);
}

}  // namespace cgi
