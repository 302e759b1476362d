// The built-in device's picture structure and coordinate system: begin
// picture, picture body and end picture; the VDC extent, the device
// viewport and its units mode, from which the display surface and
// the VDC-to-device transform come.
#include "cgi/gdiemulation.h"
#include "cgi/gdipicture.h"

#include "cgi/gdihandlers.h"
#include "cgi/instance.h"

#include <cgipacket.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace cgi {

namespace {

// Coordinates are held to -32767 to 32767, so negating one still fits in 16 bits.
constexpr int16_t kMaxCoordinate = 32767;
constexpr double kInchesPerMillimetre = 0.03937007874015748;
constexpr double kPaperInchesX = 10.0;  // without a reference DC
constexpr double kPaperInchesY = 7.5;
constexpr double kTwipsPerInch = 1440.0;

bool PayloadHas(const uint8_t* packet, uint32_t bytes) { return PacketLength(packet) >= bytes; }

int16_t Clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -kMaxCoordinate, kMaxCoordinate)); }

// Handlers fetch the device and state pointers first but may use them only after this succeeds. It
// also asks for the attribute frames, which the reset and the object cleanup go through.
bool Ready() {
  GdiDrawState* s = TheDrawState();
  return TheDevice() && s && s->frames;
}

// The display surface follows the VDC extent, with the margin around it.
void SurfaceFromVdc(GdiDevice* d, int16_t margin) {
  const int16_t* v = d->vdcExtent;
  // The size is capped so that adding the margin stays within 16 bits. The default extent of 32767
  // with margin 65 gives a width of 32702, starting at 32 and ending at 32734.
  int32_t limit = kMaxCoordinate - margin;
  int32_t width = std::min<int32_t>(std::abs(int32_t(v[2]) - v[0]) + margin, limit);
  int32_t height = std::min<int32_t>(std::abs(int32_t(v[3]) - v[1]) + margin, limit);
  int32_t xMin = std::min(v[0], v[2]) + margin / 2, yMin = std::min(v[1], v[3]) + margin / 2;
  d->surfaceWidth = int16_t(width);
  d->surfaceHeight = int16_t(height);
  // The capped size can still pass the range once an origin far from zero is added, hence the
  // clamps.
  d->surfaceLimits[0] = Clamp16(xMin);
  d->surfaceLimits[1] = Clamp16(yMin);
  d->surfaceLimits[2] = Clamp16(xMin + width);
  d->surfaceLimits[3] = Clamp16(yMin + height);
}

// The reference device's paper in twentieths of a point.
void SurfaceFromPaper(GdiDevice* d, GdiDrawState* s, int16_t margin) {
  double inchesX = kPaperInchesX, inchesY = kPaperInchesY;
  if (s->referenceDc) {
    // The driver reports millimetres; one inch is taken off each dimension for the unused border.
    // A 210 mm wide sheet leaves about 7.27 inches, or 10465 units.
    inchesX = GetDeviceCaps(s->referenceDc, HORZSIZE) * kInchesPerMillimetre - 1.0;
    inchesY = GetDeviceCaps(s->referenceDc, VERTSIZE) * kInchesPerMillimetre - 1.0;
  }
  // The lower bound of 0 catches sheets smaller than an inch, whose size would come out negative.
  d->surfaceWidth = Clamp16(int32_t(std::clamp(inchesX * kTwipsPerInch, 0.0, double(kMaxCoordinate))));
  d->surfaceHeight = Clamp16(int32_t(std::clamp(inchesY * kTwipsPerInch, 0.0, double(kMaxCoordinate))));
  d->surfaceLimits[0] = d->surfaceLimits[1] = int16_t(margin / 2);
  // These limits are inclusive: a width of 14400 with margin 20 runs from 10 to 14389.
  d->surfaceLimits[2] = int16_t(d->surfaceWidth - margin / 2 - 1);
  d->surfaceLimits[3] = int16_t(d->surfaceHeight - margin / 2 - 1);
}

bool FollowsVdc(int16_t type) { return type == kTypeMetafile || type == kTypePrinter; }

// Gives -1 when the VDC extent and the viewport run the same way in y, and 1 when they run
// opposite ways. Equal y values count as running up. Both rectangles must be final before the
// call.
void SetYDirection(GdiDevice* d, GdiDrawState* s) {
  bool vdcUp = d->vdcExtent[3] >= d->vdcExtent[1];
  bool deviceUp = d->deviceViewport[3] >= d->deviceViewport[1];
  s->yDirection = vdcUp == deviceUp ? -1 : 1;
}

// The requested rectangle narrowed on one axis to the VDC extent's aspect.
void FitAspect(const GdiDevice* d, int32_t r[4]) {
  // Corners are inclusive, so each side counts one more than its difference; this also keeps the
  // divisions below away from zero for ordered rectangles.
  double w = double(r[2]) - r[0] + 1, h = double(r[3]) - r[1] + 1;
  double vw = std::abs(double(d->vdcExtent[2]) - d->vdcExtent[0]) + 1;
  double vh = std::abs(double(d->vdcExtent[3]) - d->vdcExtent[1]) + 1;
  // The VDC extent is relatively narrower, so the sides move in equally. For a rectangle 0,0 to
  // 199,99 and a square extent, w is 200 and h is 100, so 50 comes off each side and x runs from
  // 50 to 149. Equal ratios change nothing.
  if (vw / vh < w / h) {
    int32_t in = int32_t((w - h * vw / vh) / 2);
    r[0] += in;
    r[2] -= in;
  } else if (vw / vh > w / h) {
    int32_t in = int32_t((h - w * vh / vw) / 2);
    r[1] += in;
    r[3] -= in;
  }
}

void ClearFrameObjects(GdiDrawState* s) {
  GdiAttributeFrame& f = CurrentFrame();
  if (s->outputDc && (f.pen || f.brush)) {
    // GDI objects must not be deleted while selected into a DC, so stock ones take their place
    // first.
    SelectObject(s->outputDc, GetStockObject(BLACK_PEN));
    SelectObject(s->outputDc, GetStockObject(WHITE_BRUSH));
  }
  if (f.pen) DeleteObject(f.pen);
  if (f.brush) DeleteObject(f.brush);
  if (f.patternBitmap) DeleteObject(f.patternBitmap);
  f.pen = HPEN();
  f.brush = HBRUSH();
  f.patternBitmap = HBITMAP();
  // The caches must stop describing the pen and brush just deleted, or a later match could rely on
  // objects that are gone.
  s->penCache = {-1, -1, -1};
  s->brushCache.kind = -1;
}

// A printer job: the page's mapping and the job escapes. False when the
// job did not start.
bool StartPrinterJob(GdiDrawState* s) {
  HDC dc = s->outputDc;
  int horz = GetDeviceCaps(dc, HORZRES), vert = GetDeviceCaps(dc, VERTRES);
  // Relies on BeginPictureBody having set the isotropic mode and the window extent already. In
  // that mode GDI shrinks one axis to keep the units square, so the extent is read back rather
  // than assumed.
  SetViewportExt(dc, horz, vert);
  DWORD ext = GetViewportExt(dc);
  // The extents come packed as two signed words, and either may be negative.
  int extX = std::abs(int16_t(LOWORD(ext))), extY = std::abs(int16_t(HIWORD(ext)));
  // Centres the shrunken area: a page 2400 wide with an extent of 2000 starts at 200.
  SetViewportOrg(dc, (horz - extX) / 2, (vert - extY) / 2);
  int16_t draft = 0;
  Escape(dc, DRAFTMODE, sizeof draft, &draft, nullptr);
  // The abort procedure has to be registered before STARTDOC to cover the job.
  if (s->abortProc) Escape(dc, SETABORTPROC, 0, reinterpret_cast<const void*>(s->abortProc), nullptr);
  return Escape(dc, STARTDOC, 0, "", nullptr) > 0;
}

// The background in colour index 0: for printers through their escape when
// they have it, else a rectangle over the VDC extent.
bool PaintBackground(GdiDevice* d, GdiDrawState* s) {
  GdiAttributeFrame& f = CurrentFrame();
  COLORREF color = ColorIndexToRgb(0);
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HBRUSH brush = CreateSolidBrush(color);
  // The new objects are selected before the frame's old ones are deleted, so that the old ones are
  // no longer in the DC.
  bool ok = pen && brush && SelectObject(s->outputDc, pen) && SelectObject(s->outputDc, brush);
  if (f.pen) DeleteObject(f.pen);
  if (f.brush) DeleteObject(f.brush);
  // The frame takes ownership even when a step failed, so ClearFrameObjects later frees whatever
  // was created.
  f.pen = pen;
  f.brush = brush;
  s->penCache = {1, PS_SOLID, 0};
  s->brushCache = {int16_t(kInteriorSolid), 0, 0};
  if (!ok) return false;
  if (d->deviceType == kTypePrinter) {
    COLORREF previous = 0;
    if (Escape(s->outputDc, SET_BACKGROUND_COLOR, sizeof color, &color, &previous) > 0) return true;
  }
  CgiPoint16 corners[2] = {{d->vdcExtent[0], d->vdcExtent[1]}, {d->vdcExtent[2], d->vdcExtent[3]}};
  // Uses the transform that BeginPictureBody computes before it paints.
  VdcToDevice(&d->transform, 2, corners);
  // The transform may flip an axis, so the corners are sorted again in device units.
  return Rectangle(s->outputDc, std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                   std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y));
}

}  // namespace

// Resets the VDC extent to a square of 0 to 32767 and makes the viewport the largest centred
// square on the surface. A 300 by 200 surface with limits 0,0 to 300,200 has side 200 and x offset
// 50, giving 50,0 to 249,199. A surface without size uses a scale of 1.
void DefaultDeviceViewport() {
  GdiDevice* d = TheDevice();
  if (!d) return;
  const int16_t defaults[4] = {0, 0, kMaxCoordinate, kMaxCoordinate};
  std::copy(defaults, defaults + 4, d->vdcExtent);
  const int16_t* l = d->surfaceLimits;
  int32_t width = d->surfaceWidth, height = d->surfaceHeight;
  d->xScale = width > 0 ? (double(l[2]) - l[0]) / width : 1.0;
  d->yScale = height > 0 ? (double(l[3]) - l[1]) / height : 1.0;
  int32_t side = std::min(width, height);
  int32_t offsetX = width > height ? (width - height) / 2 : 0;
  int32_t offsetY = height > width ? (height - width) / 2 : 0;
  int16_t v[4] = {Clamp16(RoundToInt(l[0] + offsetX * d->xScale)), Clamp16(RoundToInt(l[1] + offsetY * d->yScale)),
                  Clamp16(RoundToInt(l[0] + (offsetX + side) * d->xScale) - 1),
                  Clamp16(RoundToInt(l[1] + (offsetY + side) * d->yScale) - 1)};
  std::copy(v, v + 4, d->deviceViewport);
  std::copy(v, v + 4, d->savedViewport);
}

// Must run again whenever the extent or viewport has changed, since the handlers that set them
// leave the transform alone. A pair that cannot be fitted only queues an error.
void ComputeVdcTransform() {
  GdiDevice* d = TheDevice();
  if (d && !FitVdcToViewport(&d->transform, d->vdcExtent, d->deviceViewport)) _PUSH_ER(CGI_ERR_VIEWPORT);
}

void BeginPicture(const uint8_t*) {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  if (!Ready()) return;
  d->frame.state = kStateDescriptor;
  bool passThrough = s->setup && s->setup->postscriptPassThrough;
  if (s->outputDc) {
    if (passThrough) {
      int16_t on = 1;
      Escape(s->outputDc, POSTSCRIPT_IGNORE, sizeof on, &on, nullptr);
    }
    // Kept as a flag so that EndPicture restores only a state that was really saved.
    s->pictureSaved = SaveDC(s->outputDc) ? 1 : 0;
  }
  s->clipLevel = 0;
  ResetCellArrays();
  if (s->colorTable) std::memset(s->colorTable, 0, kColorTableBytes);
  if (s->drawnTable) std::memset(s->drawnTable, 0, kColorTableBytes);
  // The order matters: the transform needs the default extent and viewport, and the attribute
  // reset takes its clip rectangle from that extent.
  DefaultDeviceViewport();
  ComputeVdcTransform();
  ResetPictureAttributes(nullptr);
}

// A packet with fewer than four words is dropped whole. The new extent also resets the clip
// rectangle, sorted because the corners may come in any order.
void SetVdcExtent(const uint8_t* packet) {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  if (!Ready() || !PayloadHas(packet, 8)) return;
  const uint8_t* p = PacketPayload(packet);
  int16_t* v = d->vdcExtent;
  for (int i = 0; i < 4; ++i) v[i] = PayloadWord(p, i);
  d->clipRect[0] = std::min(v[0], v[2]);
  d->clipRect[1] = std::min(v[1], v[3]);
  d->clipRect[2] = std::max(v[0], v[2]);
  d->clipRect[3] = std::max(v[1], v[3]);
  int32_t larger = std::max(std::abs(int32_t(v[2]) - v[0]), std::abs(int32_t(v[3]) - v[1]));
  // The margin is 0.2 percent of the longer side, truncated: 32767 gives 65, and anything under
  // 500 gives 0. It has to be set before the surface is computed from it.
  s->margin = int16_t(larger * 0.001 * 2.0);
  if (FollowsVdc(d->deviceType))
    SurfaceFromVdc(d, s->margin);
  else
    SurfaceFromPaper(d, s, s->margin);
  UpdateEffectiveClip();
}

// The viewport comes from the host's result when there is one, else from the whole host DC, the
// surface limits in mode 1, or the packet's four words. All but the host's result are narrowed to
// the VDC aspect, so the extent must be set first.
void SetDeviceViewport(const uint8_t* packet) {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  if (!Ready() || !PayloadHas(packet, 8)) return;
  const uint8_t* p = PacketPayload(packet);
  if (s->devVpSpecMode == 1) SurfaceFromVdc(d, s->margin);
  if (s->setup && s->setup->hostResult) {
    std::copy(s->setup->hostResult->deviceViewport, s->setup->hostResult->deviceViewport + 4, d->deviceViewport);
    // The host's rectangle is used exactly, so BeginPictureBody must not widen the window around
    // it.
    s->margin = 0;
  } else {
    int32_t r[4];
    if (d->deviceType == kTypeHostDc && s->outputDc) {
      r[0] = r[1] = 0;
      r[2] = GetDeviceCaps(s->outputDc, HORZRES) - 1;
      r[3] = GetDeviceCaps(s->outputDc, VERTRES) - 1;
    } else if (s->devVpSpecMode == 1) {
      std::copy(d->surfaceLimits, d->surfaceLimits + 4, r);
    } else {
      for (int i = 0; i < 4; ++i) r[i] = PayloadWord(p, i);
    }
    FitAspect(d, r);
    // The two y values change places here, so a rectangle running down is stored with its larger y
    // first. SetYDirection reads the direction from that order.
    const int16_t v[4] = {Clamp16(r[0]), Clamp16(r[3] - 1), Clamp16(r[2]), Clamp16(r[1] - 1)};
    std::copy(v, v + 4, d->deviceViewport);
  }
  SetYDirection(d, s);
  UpdateEffectiveClip();
}

// Mode 0 to 2, then (mode 1) the metric scale factor as a double.
void SetDeviceViewportSpecMode(const uint8_t* packet) {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  // Unlike its neighbours this does not need the attribute frames, but it is ignored while the
  // defaults state is set.
  if (!d || !s || (d->frame.state & kStateDefaults) || !PayloadHas(packet, 2)) return;
  const uint8_t* p = PacketPayload(packet);
  int16_t mode = PayloadWord(p, 0);
  if (mode < 0 || mode > 2) return;
  if (mode == 1) {
    // Mode 1 needs 2 bytes of mode and 8 of scale; a shorter packet leaves both old values in
    // place.
    if (!PayloadHas(packet, 10)) return;
    // Copied bytewise because the double sits 2 bytes into the payload and may not be aligned.
    std::memcpy(&s->metricScale, p + 2, sizeof s->metricScale);
  }
  s->devVpSpecMode = mode;
}

void BeginPictureBody(const uint8_t*) {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  if (!Ready()) return;
  d->frame.state = kStateBody;
  ClearFrameObjects(s);
  // By now the descriptor's extent and viewport are settled, so the transform replaces the default
  // one from BeginPicture.
  ComputeVdcTransform();
  HDC dc = s->outputDc;
  if (!dc) return;
  // A host device without a DC of its own from the host is run as a printer job too.
  bool printerJob = d->deviceType == kTypePrinter || (d->deviceType == kTypeHostDc && !s->hostDc);
  bool failed = false;
  // The mapping mode must come before the window extent, as GDI ignores extents in fixed modes.
  if (printerJob) failed |= !SetMapMode(dc, MM_ISOTROPIC);
  const int16_t* v = d->deviceViewport;
  // The window grows by half the margin on each side; a margin of 65 adds 32.
  int32_t half = s->margin / 2;
  int32_t left = std::min(v[0], v[2]) - half, top = std::min(v[1], v[3]) - half;
  int32_t right = std::max(v[0], v[2]) + half, bottom = std::max(v[1], v[3]) + half;
  SetWindowOrg(dc, left, top);
  SetWindowExt(dc, right - left, bottom - top);
  SetStretchBltMode(dc, COLORONCOLOR);
  if (d->deviceType != kTypePrinter && d->deviceType != kTypeHostDc)
    failed |= IntersectClipRect(dc, left, top, right, bottom) == ERROR;
  if (printerJob && !StartPrinterJob(s)) {
    _PUSH_ER(CGI_ERR_MEMORY);
    return;
  }
  SetPolyFillMode(dc, ALTERNATE);
  // Painted last, when the mapping, the transform and any printer job are in place.
  if (d->backgroundSet && s->setup && s->setup->retainBackground) failed |= !PaintBackground(d, s);
  // Failures of the separate GDI steps are gathered and reported as one error, and the body stays
  // open.
  if (failed) _PUSH_ER(CGI_ERR_GDI);
}

void EndPicture(const uint8_t*) {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  if (!Ready()) return;
  // A failed page eject is only reported; the cleanup below still has to run to release the
  // objects and the saved DC state.
  if ((d->deviceType == kTypePrinter || d->deviceType == kTypeHostDc) && s->outputDc &&
      Escape(s->outputDc, NEWFRAME, 0, nullptr, nullptr) < 0)
    _PUSH_ER(CGI_ERR_NEWFRAME);
  ReducePalette();
  d->frame.state = kStateEnded;
  d->pendingText[0] = d->pendingText[1] = 0;
  ClearFrameObjects(s);
  // The clip levels' own pens and brushes go with their levels; then the
  // picture's saved state comes back.
  while (s->clipLevel > 0) PopClipLevel();
  if (s->pictureSaved && s->outputDc) RestoreDC(s->outputDc, -1);
  // Cleared so that another end of picture cannot restore a state that is no longer saved.
  s->pictureSaved = 0;
  s->clipLevel = 0;
  if (s->setup && s->setup->postscriptPassThrough && s->outputDc) {
    int16_t off = 0;
    Escape(s->outputDc, POSTSCRIPT_IGNORE, sizeof off, &off, nullptr);
  }
}

// The packet is never read, which is why BeginPicture can pass null.
void ResetPictureAttributes(const uint8_t*) {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  if (!Ready()) return;
  ResetAttributeBlocks();
  ResetAttributeFrame(s->frames[0]);
  d->clipIndicator = 1;
  d->clipRect[0] = std::min(d->vdcExtent[0], d->vdcExtent[2]);
  d->clipRect[1] = std::min(d->vdcExtent[1], d->vdcExtent[3]);
  d->clipRect[2] = std::max(d->vdcExtent[0], d->vdcExtent[2]);
  d->clipRect[3] = std::max(d->vdcExtent[1], d->vdcExtent[3]);
  d->auxColorIndex = 0;
  s->hatchClip.count = 0;
  d->backgroundMode = 1;
  // Before the body the effective clip is left alone, since the extent and viewport it would
  // follow may still change.
  if (d->frame.state == kStateBody) UpdateEffectiveClip();
}

}  // namespace cgi
