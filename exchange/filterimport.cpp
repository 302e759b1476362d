#include "exchange/filterimport.h"

#include "base/standins.h"

uint16_t ImportWithFilter(const char*, const char*, const char*, HWND) {
  RecordEntryCall("ImportWithFilter");
  return 0;
}
