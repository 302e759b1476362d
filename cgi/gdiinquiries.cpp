// The built-in device's answers to the host's inquiries: each reply is
// written into the device's reply area (cut to its packet buffer).
#include "cgi/gdihandlers.h"

#include <cstring>
#include <initializer_list>

namespace cgi {

namespace {

// Packs each word low byte first, so -2 goes out as FE FF. The buffer holds eight words; a caller
// must not pass more.
void ReplyWords(std::initializer_list<int16_t> words) {
  uint8_t bytes[16];
  uint16_t n = 0;
  for (int16_t w : words) {
    bytes[n++] = uint8_t(w);
    bytes[n++] = uint8_t(uint16_t(w) >> 8);
  }
  WriteReply(bytes, n);
}

}  // namespace

void InquireVdcExtent(const uint8_t*) {
  if (GdiDevice* d = TheDevice()) ReplyWords({d->vdcExtent[0], d->vdcExtent[1], d->vdcExtent[2], d->vdcExtent[3]});
}

void InquireBackgroundColor(const uint8_t*) {
  GdiDrawState* s = TheDrawState();
  // Stays zero when there is no draw state or colour table, so the reply is then three zero bytes.
  uint8_t rgb[3] = {};
  if (s && s->colorTable) std::memcpy(rgb, s->colorTable, 3);
  if (TheDevice()) WriteReply(rgb, 3);
}

void InquireDeviceViewport(const uint8_t*) {
  if (GdiDevice* d = TheDevice()) {
    const int16_t* v = d->deviceViewport;
    // The reply order differs from the stored one: a viewport held as 10, 20, 30, 40 is sent as
    // 10, 40, 20, 30.
    ReplyWords({v[0], v[3], v[1], v[2]});
  }
}

void InquireDisplaySurface(const uint8_t*) {
  if (GdiDevice* d = TheDevice()) {
    const int16_t* l = d->surfaceLimits;
    ReplyWords({l[0], l[1], l[2], l[3], d->surfaceWidth, d->surfaceHeight});
  }
}

void InquireColorCapabilities(const uint8_t*) {
  if (GdiDevice* d = TheDevice())
    ReplyWords({d->colorsH, d->colorsV, d->retainsColors, d->backgroundSet, d->raster, 0});
}

void InquireDeviceClass(const uint8_t*) {
  if (GdiDevice* d = TheDevice()) ReplyWords({d->deviceClass});
}

void InquireDeviceSpecification(const uint8_t*) {
  // The length is bounded by the field's size and leaves out the terminating zero; an empty
  // specification gives length 0.
  if (GdiDevice* d = TheDevice()) WriteReply(d->deviceSpec, uint16_t(strnlen(d->deviceSpec, sizeof d->deviceSpec)));
}

}  // namespace cgi
