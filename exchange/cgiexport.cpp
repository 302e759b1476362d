#include "exchange/cgiexport.h"

#include "base/standins.h"

uint16_t CgiExport(const char*, const char*, const char*, int16_t selectedOnly, HWND) {
  RecordEntryCall("CgiExport", selectedOnly);
  return 0;
}
