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
uint16_t ImportMetafile(const char*) {
  RecordEntryCall("ImportMetafile");
  return kImportFailed;
}
uint16_t ExportEpsFile(const char*, int16_t preview) {
  RecordEntryCall("ExportEpsFile", preview);
  return kWriteError;
}
uint16_t ExportMetafileFile(const char*) {
  RecordEntryCall("ExportMetafileFile");
  return kWriteError;
}
uint16_t ExportBitmapFile(const char*, int16_t type) {
  RecordEntryCall("ExportBitmapFile", type);
  return kWriteError;
}
int RunBitmapOptionsDialog(UINT templateId, BOOL tiff) {
  RecordEntryCall("RunBitmapOptionsDialog", static_cast<int32_t>(templateId * 10 + (tiff ? 1 : 0)));
  return IDCANCEL;
}
