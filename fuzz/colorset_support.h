// Shared by the colour set targets: a request on list 259 naming a file,
// and a pass that reads the loaded set's header and every entry.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "color/namedcolors.h"
#include "model/liststore.h"

namespace colorsetfuzz {

struct Call {
  char fileName[kSetFileNameChars] = {};
  int16_t textFlag = 0;
  ColorSetRequest rq{};

  Call() {
    rq.fileName = fileName;
    rq.textFlag = &textFlag;
    rq.list = LIST_COLOR_SET_259;
  }
  uint16_t Run(int16_t op, const std::string& file) {
    std::snprintf(fileName, sizeof fileName, "%s", file.c_str());
    return NamedColorSetCommand(op, &rq);
  }
};

inline void ReadWholeSet(ColorSetRequest* rq) {
  NamedColorSetCommand(CSO_READ_HEADER, rq);
  int16_t count = rq->index;
  for (int16_t i = 0; i <= count; ++i) {
    rq->index = i;
    NamedColorSetCommand(CSO_GET_ENTRY, rq);
  }
  NamedColorSetCommand(CSO_FIND_NEAREST, rq);
}

}  // namespace colorsetfuzz
