// Small helpers the special fills share.
#include "render/fills.h"

#include "model/atoms.h"
#include "model/colormodel.h"
#include "render/psoperators.h"
#include "render/renderstate.h"

COLORREF DisplayFormColor(const uint16_t* atom, int byteOffset) {
  return DisplayScreenColor(AtomDisplayColor(atom, byteOffset));
}

short TextureNumber(const uint16_t* fill) {
  // A missing atom, or one whose length stops short of the style word, gives 0 instead of a read
  // beyond its end.
  if (!fill || AtomLength(fill) <= kTexStyle) return 0;
  return AtomShort(fill, kTexStyle);
}

bool FillReferenceLocked(short mode) {
  constexpr short kScreen = 0, kPostScript = 2;
  if (mode == kScreen) return Render.referenceLocked != 0;
  if (mode == kPostScript) return PostScript.referenceBitmapLocked != 0;
  // Modes 1, 3 and 5 all end here and share one flag.
  return DeviceReferenceLocked != 0;
}
