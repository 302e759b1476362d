// Printer DCs and information contexts: the device behind each, its
// capabilities and its escapes.
#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <string_view>

#include "print/print_internal.h"

namespace print {
namespace {

// Devices by DC handle; a map keeps each device (and its page surface)
// where it is while others come and go.
std::map<uint16_t, Device>& Devices() {
  static std::map<uint16_t, Device> devices;
  return devices;
}

constexpr uint32_t kWhite = 0x00FFFFFFu;
// The comparison in CreatePrinterDc is strict, so a page of 8192 by 8192 pixels (67108864) is
// still accepted and one row more is refused.
constexpr long kMaxPagePixels = 64L * 1024 * 1024;
constexpr int kMmTenthsPerInch = 254;
constexpr int kPageBpp = 24;
constexpr int kAspect = 100;
// The diagonal of a square with sides of kAspect: 100 times the square root of 2 is 141.42, cut to
// 141.
constexpr int kAspectDiagonal = 141;
constexpr int kMaxScalingShift = 0;

// PrinterEscape answers 0 to an escape that Supports does not find, before its switch is reached.
// A new case there needs an entry here, or in kPostScriptEscapes when only PostScript drivers
// offer it.
const int kEscapes[] = {QUERYESCSUPPORT, GETPHYSPAGESIZE, GETPRINTINGOFFSET, GETSCALINGFACTOR, SETCOPYCOUNT,
                        SET_BOUNDS,      NEWFRAME,        ABORTDOC,          DRAFTMODE,        SETABORTPROC,
                        STARTDOC,        ENDDOC};
const int kPostScriptEscapes[] = {PASSTHROUGH,          GETTECHNOLOGY, POSTSCRIPT_DATA, POSTSCRIPT_IGNORE,
                                  SET_BACKGROUND_COLOR, BEGIN_PATH,    END_PATH,        CLIP_TO_PATH};

bool Supports(const Device& d, int escape) {
  for (int e : kEscapes)
    if (e == escape) return true;
  if (d.driver->kind != DriverKind::kPostScript) return false;
  for (int e : kPostScriptEscapes)
    if (e == escape) return true;
  return false;
}

// Counted bytes (a leading WORD, cut to what the buffer holds) into the page.
int PageData(Device& d, int inBytes, const uint8_t* in) {
  if (!in || inBytes < 2) return -1;
  int count = uint16_t(in[0] | in[1] << 8);
  // The count comes from the caller and may promise more than was passed: a count of 10 with
  // inBytes of 8 takes 6 bytes, and 6 is returned.
  if (count > inBytes - 2) count = inBytes - 2;
  if (!d.job.open || d.job.failed) return -1;
  // The GDI drawing made before a pass-through gsave or grestore belongs
  // outside or inside that graphics state: it is written out first.
  const std::string_view text(reinterpret_cast<const char*>(in + 2), size_t(count));
  // WriteDrawingSoFar appends the drawn pixels to pageText and turns the page white, so they are
  // not written again at the end of the page. While ignoring, the pixels are due to be dropped and
  // must not be written out here. The words are noticed only at the very start of the data.
  if (d.driver->kind == DriverKind::kPostScript && d.job.inPage && !d.job.ignoring &&
      (text.starts_with("gsave") || text.starts_with("grestore")))
    WriteDrawingSoFar(d);
  d.job.pageText.append(text);
  return count;
}

// While ignoring, the page is put back as it was when the ignoring began,
// so the GDI drawing made meanwhile never reaches it.
int IgnoreDrawing(Device& d, int inBytes, const uint8_t* in) {
  if (!in || inBytes < 2) return -1;
  bool on = (in[0] | in[1]) != 0;
  bool was = d.job.ignoring;
  // Only the change from off to on takes the copy. A second "on" would otherwise replace the kept
  // page with one that already holds ignored drawing.
  if (on && !was) d.job.keptPage = d.page.px;
  if (!on && was && d.job.keptPage.size() == d.page.px.size()) d.page.px = d.job.keptPage;
  if (!on) d.job.keptPage.clear();
  d.job.ignoring = on;
  return was ? 1 : 0;
}

// A COLORREF has red in its low byte, the surface has it in bits 16 to 23: pure red 0x000000FF
// becomes 0x00FF0000.
uint32_t SurfaceColor(COLORREF c) { return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); }

int SetBackground(Device& d, int inBytes, const uint8_t* in, void* out) {
  if (!in || inBytes < int(sizeof(COLORREF))) return -1;
  COLORREF color;
  // The new colour is read before the old one is written to out, so both may be the same buffer.
  // Copying bytes also spares in from having to be aligned.
  std::memcpy(&color, in, sizeof color);
  if (out) std::memcpy(out, &d.job.background, sizeof d.job.background);
  d.job.background = color & 0x00FFFFFF;
  std::fill(d.page.px.begin(), d.page.px.end(), SurfaceColor(d.job.background));
  return 1;
}

// The path as a clip: saved, restored, or combined with the DC's clip.
int ClipToPath(Device& d, int inBytes, const uint8_t* in) {
  gdi::Dc* dc = gdi::GetDcPtr(d.dc);
  if (!dc || !in || inBytes < 2) return -1;
  int mode = int16_t(in[0] | (in[1] << 8));
  gdi::DcState& st = dc->st;
  switch (mode) {
    // Saving leaves the clip as it is, so it returns without ClipChanged; the modes that alter st
    // break out of the switch to reach that call. Whether there was a clip at all is saved too, so
    // that a restore can bring back "no clip".
    case CLIP_SAVE: d.job.savedClips.emplace_back(st.hasClip, st.clip); return 1;
    case CLIP_RESTORE:
      if (d.job.savedClips.empty()) return -1;
      st.hasClip = d.job.savedClips.back().first;
      st.clip = d.job.savedClips.back().second;
      d.job.savedClips.pop_back();
      break;
    case CLIP_INCLUSIVE:
      st.clip = st.hasClip ? gdi::RgnCombine(st.clip, d.job.path, RGN_AND) : d.job.path;
      st.hasClip = true;
      break;
    case CLIP_EXCLUSIVE: {
      // A difference needs something to subtract from: without a clip, the whole page stands in.
      // The path is in device pixels, as the Note functions convert their points, and so fits this
      // rectangle.
      gdi::Region base = st.hasClip ? st.clip : gdi::RgnRect(0, 0, d.page.width, d.page.height);
      st.clip = gdi::RgnCombine(base, d.job.path, RGN_DIFF);
      st.hasClip = true;
      break;
    }
    default: return -1;
  }
  gdi::ClipChanged(*dc);
  return 1;
}

int StartDocEscape(Device& d, int inBytes, const uint8_t* in) {
  std::string name;
  // The name ends at its first zero byte or at inBytes, whichever comes first, so it need not be
  // terminated. The string must live until StartDoc returns, because info only points into it.
  if (in && inBytes > 0) name.assign(reinterpret_cast<const char*>(in), strnlen(reinterpret_cast<const char*>(in), size_t(inBytes)));
  DOCINFO info{};
  info.cbSize = sizeof info;
  info.lpszDocName = name.c_str();
  int job = StartDoc(d.dc, &info);
  if (job <= 0) return job;
  int page = StartPage(d.dc);
  return page <= 0 ? page : job;
}

// Ends the page; the next page starts at once, as the job's drawing goes on
// into it, and is dropped at the end of the job when it stays blank.
int NewFrame(Device& d) {
  if (!d.job.open) return SP_ERROR;
  if (!d.job.inPage) StartPage(d.dc);
  int r = EndPage(d.dc);
  if (r <= 0) return r;
  int page = StartPage(d.dc);
  if (page <= 0) return page;
  d.job.implicitPage = true;
  return r;
}

// The sign is kept: the bytes FF FF read as -1, not 65535, which SETCOPYCOUNT then raises to 1.
int Read16(const uint8_t* p) { return int16_t(p[0] | (p[1] << 8)); }

void WritePoint(void* out, int x, int y) {
  if (!out) return;
  POINT p{x, y};
  std::memcpy(out, &p, sizeof p);
}

}  // namespace

Device* DeviceOf(HDC dc) {
  // The lookup uses find because operator[] would add an empty device for every handle that is not
  // a printer DC.
  auto it = Devices().find(dc.value);
  return it == Devices().end() ? nullptr : &it->second;
}

HDC CreatePrinterDc(LPCSTR driverName, LPCSTR device, LPCSTR port, const void* devMode, bool info) {
  const Driver* driver = FindDriver(driverName);
  if (!driver) return HDC();
  Settings s = SavedSettings(*driver, device, port);
  ApplyDevMode(*driver, static_cast<const DEVMODE*>(devMode), &s);
  Geometry g = PageGeometry(*driver, s);
  // The size is checked before a DC exists, so a refusal here has nothing to undo.
  if (g.width <= 0 || g.height <= 0 || long(g.width) * g.height > kMaxPagePixels) return HDC();
  HDC h = gdi::NewDcOfKind(info ? gdi::DC_INFO : gdi::DC_PRINTER);
  gdi::Dc* dc = gdi::GetDcPtr(h);
  if (!dc) return HDC();
  Device& d = Devices()[h.value];
  // The entry is reset before it is filled, so nothing of an earlier device under the same handle
  // value, such as its job, carries over.
  d = Device{};
  d.dc = h;
  d.driver = driver;
  d.device = device ? device : "";
  d.port = port ? port : "";
  d.settings = s;
  d.geometry = g;
  d.info = info;
  d.copies = s.copies;
  dc->deviceBpp = kPageBpp;
  if (!info) {
    try {
      d.page.Resize(g.width, g.height, kPageBpp, kWhite);
    } catch (const std::bad_alloc&) {
      Devices().erase(h.value);
      DeleteDC(h);
      return HDC();
    }
    // The DC points into the map's entry, so it must not draw any more once ReleasePrinterDc has
    // erased that entry. An information context gets no surface.
    dc->surf = &d.page;
    gdi::ClipChanged(*dc);
  }
  return h;
}

void ReleasePrinterDc(HDC dc) {
  Device* d = DeviceOf(dc);
  if (!d) return;
  if (d->job.spool) std::fclose(d->job.spool);
  Devices().erase(dc.value);
}

int PrinterDeviceCaps(const Device& d, int index) {
  const Geometry& g = d.geometry;
  const int dpi = d.settings.dpi;
  switch (index) {
    case DRIVERVERSION: return 0x030A;
    case TECHNOLOGY: return DT_RASPRINTER;
    // Multiplying before dividing keeps the precision: 2400 pixels at 300 dpi give 609600 / 3000 =
    // 203 mm.
    case HORZSIZE: return g.width * kMmTenthsPerInch / (10 * dpi);
    case VERTSIZE: return g.height * kMmTenthsPerInch / (10 * dpi);
    case HORZRES: return g.width;
    case VERTRES: return g.height;
    case BITSPIXEL: return d.settings.color ? kPageBpp : 1;
    case PLANES: return 1;
    case NUMBRUSHES: return -1;
    case NUMPENS: return -1;
    case NUMCOLORS: return d.settings.color ? -1 : 2;
    case CURVECAPS:
      return CC_CIRCLES | CC_PIE | CC_CHORD | CC_ELLIPSES | CC_WIDE | CC_STYLED | CC_INTERIORS | CC_ROUNDRECT;
    case LINECAPS: return LC_POLYLINE | LC_WIDE | LC_STYLED | LC_INTERIORS;
    case POLYGONALCAPS:
      return PC_POLYGON | PC_RECTANGLE | PC_WINDPOLYGON | PC_SCANLINE | PC_WIDE | PC_STYLED | PC_INTERIORS;
    case CLIPCAPS: return CP_RECTANGLE;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT | RC_STRETCHBLT |
             RC_STRETCHDIB;
    case ASPECTX: return kAspect;
    case ASPECTY: return kAspect;
    case ASPECTXY: return kAspectDiagonal;
    case LOGPIXELSX: return dpi;
    case LOGPIXELSY: return dpi;
    case COLORRES: return d.settings.color ? kPageBpp : 1;
  }
  return 0;
}

int PrinterEscape(Device& d, int escape, int inBytes, const uint8_t* in, void* out) {
  if (escape == QUERYESCSUPPORT) {
    if (!in || inBytes < 2) return 0;
    return Supports(d, Read16(in)) ? 1 : 0;
  }
  if (!Supports(d, escape)) return 0;
  const Geometry& g = d.geometry;
  switch (escape) {
    case GETPHYSPAGESIZE: WritePoint(out, g.physWidth, g.physHeight); return 1;
    case GETPRINTINGOFFSET: WritePoint(out, g.offsetX, g.offsetY); return 1;
    case GETSCALINGFACTOR: WritePoint(out, kMaxScalingShift, kMaxScalingShift); return 1;
    case SETCOPYCOUNT: {
      if (!in || inBytes < 2) return -1;
      int n = Read16(in);
      // The answer in out is the count really kept, so a request for 0 reports 1. The PostScript
      // writer puts the count into the job header, while the raster writer reads it again for each
      // page.
      d.copies = n < 1 ? 1 : n;
      if (out) {
        int16_t answer = int16_t(d.copies);
        std::memcpy(out, &answer, sizeof answer);
      }
      return 1;
    }
    case SET_BOUNDS: {
      if (!in || inBytes < int(sizeof(RECT))) return -1;
      // The corners are kept as given; BoundingBox sorts them and adds the printing offset when it
      // writes the comment.
      std::memcpy(&d.bounds, in, sizeof d.bounds);
      d.hasBounds = true;
      return 1;
    }
    case GETTECHNOLOGY: {
      if (!out) return -1;
      std::strcpy(static_cast<char*>(out), d.driver->technology);
      return 1;
    }
    case PASSTHROUGH:
    case POSTSCRIPT_DATA: return PageData(d, inBytes, in);
    case POSTSCRIPT_IGNORE: return IgnoreDrawing(d, inBytes, in);
    case SET_BACKGROUND_COLOR: return SetBackground(d, inBytes, in, out);
    // Starting a path empties the old one. END_PATH only stops the collecting, so the finished
    // path stays available to CLIP_TO_PATH until the next BEGIN_PATH.
    case BEGIN_PATH:
      d.job.inPath = true;
      d.job.path = gdi::Region{};
      return 1;
    case END_PATH: d.job.inPath = false; return 1;
    case CLIP_TO_PATH: return ClipToPath(d, inBytes, in);
    case DRAFTMODE: return 1;
    // Here in is the procedure's address itself and not a pointer to data, so inBytes plays no
    // part.
    case SETABORTPROC: return SetAbortProc(d.dc, reinterpret_cast<ABORTPROC>(const_cast<uint8_t*>(in)));
    case STARTDOC: return StartDocEscape(d, inBytes, in);
    case NEWFRAME: return NewFrame(d);
    case ENDDOC: return EndDoc(d.dc);
    case ABORTDOC: return AbortDoc(d.dc);
  }
  return 0;
}

// Besides joining the path, a rectangle is noted in the page text as width, height, left and top:
// device corners (10, 20) and (110, 70) give "100 50 10 20 B". PostScriptPage defines B and CB to
// discard their four numbers, so the notes draw nothing unless passed-through PostScript redefines
// them.
void NoteRectangle(HDC dc, int l, int t, int r, int b) {
  const POINT corners[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
  NotePathPolygons(dc, corners, nullptr, 0, 4);
  Device* d = DeviceOf(dc);
  if (!d || d->info || d->driver->kind != DriverKind::kPostScript || !d->job.inPage || d->job.ignoring) return;
  // A mapping mode may turn an axis round, so after the conversion either corner can be the left
  // or upper one; hence the absolute sizes and the minimum for the origin.
  auto box = [](HDC h, POINT p[2]) {
    LPtoDP(h, p, 2);
    return std::to_string(std::abs(p[1].x - p[0].x)) + " " + std::to_string(std::abs(p[1].y - p[0].y)) + " " +
           std::to_string(std::min(p[0].x, p[1].x)) + " " + std::to_string(std::min(p[0].y, p[1].y));
  };
  // Pass-through data need not end its last line.
  std::string& text = d->job.pageText;
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += '\n';
  const gdi::Dc* g = gdi::GetDcPtr(dc);
  RECT clip;
  // GetClipBox answers in logical units, so the clip goes through the same conversion as the
  // rectangle.
  if (g && g->st.hasClip && GetClipBox(dc, &clip) != ERROR) {
    POINT c[2] = {{clip.left, clip.top}, {clip.right, clip.bottom}};
    d->job.pageText += box(dc, c) + " CB\n";
  }
  POINT p[2] = {{l, t}, {r, b}};
  d->job.pageText += box(dc, p) + " B\n";
}

namespace {

// The Note functions may be called for any DC: this gives null unless a path is being collected on
// a PostScript printer DC.
Device* PathDevice(HDC dc) {
  Device* d = DeviceOf(dc);
  // Drawing kept off the page by POSTSCRIPT_IGNORE is not part of the path either.
  return d && !d->info && d->driver->kind == DriverKind::kPostScript && d->job.inPath && !d->job.ignoring ? d : nullptr;
}

// Takes over the region handle and deletes it once its area is merged into the path; overlapping
// shapes simply unite. A null shape adds nothing.
void AddToPath(Device& d, HRGN shape) {
  if (!shape) return;
  if (gdi::GdiObject* o = gdi::Obj(shape.value, OBJ_REGION)) d.job.path = gdi::RgnCombine(d.job.path, o->rgn, RGN_OR);
  DeleteObject(shape);
}

}  // namespace

void NotePathPolygons(HDC dc, const POINT* points, const int* counts, int polys, int n) {
  Device* d = PathDevice(dc);
  if (!d || !points || n <= 0) return;
  // The caller's points are const, so the conversion to device pixels works on a copy. With null
  // counts the n points form one polygon; otherwise n must cover the points of all the polygons.
  std::vector<POINT> p(points, points + n);
  LPtoDP(dc, p.data(), n);
  int mode = GetPolyFillMode(dc);
  AddToPath(*d, counts ? CreatePolyPolygonRgn(p.data(), counts, polys, mode) : CreatePolygonRgn(p.data(), n, mode));
}

void NotePathEllipse(HDC dc, int l, int t, int r, int b, int ew, int eh) {
  Device* d = PathDevice(dc);
  if (!d) return;
  // The third point carries the corner size through the mapping: its distance from the first is
  // that size in device pixels, so at two pixels a unit an ew of 10 becomes 20. A negative ew asks
  // for a plain ellipse, and the third point goes unused.
  POINT p[3] = {{l, t}, {r, b}, {l + ew, t + eh}};
  LPtoDP(dc, p, 3);
  if (ew < 0)
    AddToPath(*d, CreateEllipticRgn(p[0].x, p[0].y, p[1].x, p[1].y));
  else
    AddToPath(*d, CreateRoundRectRgn(p[0].x, p[0].y, p[1].x, p[1].y, std::abs(p[2].x - p[0].x), std::abs(p[2].y - p[0].y)));
}

}  // namespace print
