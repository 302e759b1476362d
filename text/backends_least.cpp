// The Type 1 and Speedo back-ends as far as they go today: the Type 1
// back-end is usable when the Type 1 manager runs, version 2 or later; the
// Speedo back-end describes a file by its name alone. Neither builds
// outlines or metrics yet, so those requests fail with the back-end's code.
#include <cstring>

#include "text/atm.h"
#include "text/backends.h"

namespace {

constexpr uint16_t kType1NotUsable = 2601;
constexpr uint16_t kType1NotBuilt = 2602;
constexpr uint16_t kSpeedoNotBuilt = 2801;
constexpr uint16_t kRegularWeight = 400;

bool type1Usable = false;

// The face of a Speedo file: its name without the extension.
void DescribeByName(OutlineRequest* rq) {
  char face[sizeof rq->font.faceName] = {};
  for (size_t i = 0; i < sizeof rq->font.fileName && rq->font.fileName[i] && rq->font.fileName[i] != '.'; ++i)
    face[i] = rq->font.fileName[i];
  std::memcpy(rq->font.faceName, face, sizeof face);
  std::strcpy(rq->font.styleName, "Regular");
  rq->font.weight = kRegularWeight;
  rq->font.style = 0;
  rq->familyClass = 0;
}

}  // namespace

uint16_t Type1Backend(uint16_t op, OutlineRequest*) {
  switch (op) {
    case BE_PROBE:
      type1Usable = AtmIsUp() && (AtmGetVersion() & 0xFF) >= 2;
      return type1Usable ? 0 : kType1NotUsable;
    case BE_RELEASE:
      type1Usable = false;
      return 0;
    case BE_OUTLINES:
    case BE_METRICS: return type1Usable ? kType1NotBuilt : kType1NotUsable;
    default: return 0;
  }
}

uint16_t SpeedoBackend(uint16_t op, OutlineRequest* rq) {
  switch (op) {
    case BE_DESCRIBE:
      DescribeByName(rq);
      return 0;
    case BE_OUTLINES:
    case BE_METRICS: return kSpeedoNotBuilt;
    default: return 0;
  }
}
