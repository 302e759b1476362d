#include "exchange/programexports.h"

#include "exchange/importreceiver.h"

namespace {

const KwzExport kProgramExports[] = {
    {kDdEntryOrdinal, "DD_ENTRY", KWZ_PROC(ImportDdEntry)},
};

}  // namespace

HINSTANCE RegisterProgramModule() {
  return KernelRegisterProgramModule("KWZ", kProgramExports, sizeof kProgramExports / sizeof kProgramExports[0]);
}
