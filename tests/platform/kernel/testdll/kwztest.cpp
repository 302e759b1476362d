// A test module: three exported functions, one reached only by ordinal, and
// a host symbol of the same name as an export that GetProcAddress must not
// find through the host's symbol table.
#include <win16/kernel.h>

namespace {

int TestAdd(int a, int b) { return a + b; }
int TestName() { return 42; }
int OrdinalOnly() { return 7; }
int NameOnly() { return 9; }

const KwzExport kExports[] = {
    {1, "TestAdd", KWZ_PROC(TestAdd)},
    {2, "TESTNAME", KWZ_PROC(TestName)},
    {7, nullptr, KWZ_PROC(OrdinalOnly)},
    {0, "NameOnly", KWZ_PROC(NameOnly)},
};
const KwzExportTable kTable = {"KWZTEST", kExports, 4};

}  // namespace

extern "C" __attribute__((visibility("default"))) int DD_ENTRY() { return 1; }

extern "C" __attribute__((visibility("default"))) const KwzExportTable* KwzModuleExports() { return &kTable; }
