// This library's own set-up record with its default modes.
#include "cgi/setup.h"

#include <cstring>
#include <string>

namespace cgi {

HGLOBAL CreateDefaultSetup() {
  HGLOBAL h = GlobalAlloc(GHND, sizeof(FilterSetup));
  if (!h) return HGLOBAL();
  auto* s = static_cast<FilterSetup*>(GlobalLock(h));
  if (!s) {
    GlobalFree(h);
    return HGLOBAL();
  }
  // A standard metafile, drawn with the device's own lines, text and fills.
  std::string spec = std::string(kGdiSection) + ".3";
  std::memcpy(s->deviceSpec, spec.c_str(), spec.size() + 1);
  s->colorMode = kColorNormal;
  s->retainBackground = 1;
  s->textMode = kTextDevice;
  s->lineMode = kLineDevice;
  s->fillMode = kFillDevice;
  GlobalUnlock(h);
  return h;
}

void DestroySetup(HGLOBAL setup) {
  if (setup) GlobalFree(setup);
}

}  // namespace cgi
