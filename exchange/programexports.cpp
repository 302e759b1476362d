/*
 * Joins the program's own export with the callbacks the OLE server lists and registers them
 * together as one module, whose handle goes back to the caller.
 */
#include "exchange/programexports.h"

#include <vector>

#include "exchange/importreceiver.h"
#include "exchange/oleserver.h"

namespace {

const KwzExport kProgramExports[] = {
    {kDdEntryOrdinal, "DD_ENTRY", KWZ_PROC(ImportDdEntry)},
};

}  // namespace

HINSTANCE RegisterProgramModule() {
  std::vector<KwzExport> exports(std::begin(kProgramExports), std::end(kProgramExports));
  for (const KwzExport& e : OleServerCallbackExports()) exports.push_back(e);
  return KernelRegisterProgramModule("KWZ", exports.data(), UINT(exports.size()));
}
