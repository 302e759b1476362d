// The Speedo back-end as far as it goes today: it describes a file by its
// name alone and builds neither outlines nor metrics.
#include <cstring>

#include "text/backends.h"

namespace {

constexpr uint16_t kSpeedoNotBuilt = 2801;
constexpr uint16_t kRegularWeight = 400;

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
