/*
 * Records each Illustrator import call and returns 1 for failure, leaving the path unread.
 */
#include "exchange/importexport.h"

#include "base/standins.h"

namespace {

constexpr uint16_t kImportFailed = 1;
constexpr uint16_t kWriteError = 9;

}  // namespace

uint16_t ImportIllustratorFile(const char*) {
  RecordEntryCall("ImportIllustratorFile");
  return kImportFailed;
}
