// Clip paths: sent to a PostScript printer as a PostScript clip path, or
// cut into horizontal bands whose regions GDI can hold.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "olehandler/handlerrender.h"
#include "render/scanfill.h"

namespace {

constexpr int kTechnologyBytes = 80;
constexpr int kPostScriptNameLength = 10;
// Without GETTECHNOLOGY a driver is PostScript when it takes these three.
constexpr int kPostScriptEscapes[] = {37, 38, 4104};
constexpr int kLineBytes = 64;

bool Supports(HDC dc, int escape) {
  const int16_t query = int16_t(escape);
  return Escape(dc, QUERYESCSUPPORT, sizeof query, &query, nullptr) > 0;
}

// One line of PostScript through PASSTHROUGH: a 16-bit count, then the bytes.
void SendLine(HDC dc, const char* text) {
  uint8_t buffer[2 + kLineBytes];
  const size_t n = std::strlen(text);
  buffer[0] = uint8_t(n);
  buffer[1] = uint8_t(n >> 8);
  std::memcpy(buffer + 2, text, n);
  Escape(dc, PASSTHROUGH, int(n + 2), buffer, nullptr);
}

short Clamp16(int32_t v) { return short(std::clamp<int32_t>(v, -32768, 32767)); }

}  // namespace

bool IsPostScriptDevice(HDC dc) {
  if (Handler.deviceKind != kDevicePrinter) return false;
  if (Supports(dc, GETTECHNOLOGY)) {
    char technology[kTechnologyBytes]{};
    Escape(dc, GETTECHNOLOGY, 0, nullptr, technology);
    technology[kTechnologyBytes - 1] = 0;
    return std::strncmp(technology, "PostScript", kPostScriptNameLength) == 0;
  }
  for (int escape : kPostScriptEscapes)
    if (!Supports(dc, escape)) return false;
  return true;
}

void EmitPostScriptClip(HDC dc, HDC referenceDc, int polygons, const int16_t* counts, const POINT* points,
                        int totalPoints) {
  if (Handler.deviceKind == kDeviceMetafile) return;
  SendLine(dc, "gsave\r\n");
  SendLine(dc, "newpath\r\n");
  int at = 0;
  for (int k = 0; k < polygons && at < totalPoints; ++k) {
    const int n = counts[k] < 0 ? 0 : std::min<int>(counts[k], totalPoints - at);
    // The program closes each polygon with its first point again; the path
    // leaves out that repeat only (eoclip closes the path itself), so that
    // no corner of the polygon is lost.
    const POINT* polygon = points + at;
    const bool closed = n > 1 && polygon[0].x == polygon[n - 1].x && polygon[0].y == polygon[n - 1].y;
    const int used = closed ? n - 1 : n;
    for (int i = 0; i < used; ++i) {
      POINT p = polygon[i];
      LPtoDP(referenceDc, &p, 1);
      char line[kLineBytes];
      std::snprintf(line, sizeof line, "%d %d %s\r\n", int(p.x), int(p.y), i == 0 ? "moveto" : "lineto");
      SendLine(dc, line);
    }
    at += n;
  }
  SendLine(dc, "{eoclip} stopped pop\r\n");
  SendLine(dc, "newpath\r\n");
}

void EmitGrestore(HDC dc) { SendLine(dc, "grestore\r\n"); }

int ClipPolygonToBand(const POINT* points, int count, const HandlerBox& band, POINT* out, int capacity) {
  if (!points || count < 2 || count > 0x7FFF || !out) return 0;
  short last = 0;
  ClipPolygonToRect(short(count - 1), points, out, capacity, Clamp16(band.x1), Clamp16(band.y1), Clamp16(band.x2),
                    Clamp16(band.y2), &last);
  return last > 0 ? last + 1 : 0;
}
