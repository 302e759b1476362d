#include "model/rebuild.h"

#include <cstring>

#include "model/atoms.h"

uint16_t AtomRebuild(uint16_t* dst, const uint16_t* record) {
  uint8_t type = AtomTypeByte(record);
  uint16_t length = AtomLength(record);
  bool copied = type == 0 || type == 1 || (type >= 16 && type <= 21) || type == AT_HEAD_DOCUMENT ||
                type == AT_HEAD || type == AT_END;
  // Records of the older forms (types 2 to 5) are converted by the native
  // drawing file's reader; every other type is dropped.
  if (!copied || length < 2 || length > kMaxAtomWords) return 0;
  std::memcpy(dst, record, length * 2u);
  return 1;
}
