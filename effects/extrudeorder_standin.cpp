// Stand-ins until the depth order and face output are built: the index is
// the build order and no face is written, so an extrusion inserts only its
// back and front copies. Both note their calls in the stand-in journal (the
// face count), so that what reached them can be checked.
#include "base/standins.h"
#include "effects/extrudeengine.h"
#include "effects/extrudeorder.h"

uint16_t SortFaces(ExtrudeWork& work) {
  RecordEntryCall("SortFaces", work.faceCount);
  for (uint16_t i = 0; i < work.faceCount && i < kMaxExtrudeFaces; ++i) work.sortIndex[i] = i;
  return 0;
}

uint16_t OutputNextFace(ExtrudeWork& work, uint16_t* buffer, uint16_t state) {
  RecordEntryCall("OutputNextFace", work.faceCount);
  buffer[0] = 0;
  if (state >= 19) {
    ++work.charsDone;
    return uint16_t(state - 1);
  }
  return kExtrudeObjectDone;
}

bool ExtrudeFacesBuilt() { return false; }
