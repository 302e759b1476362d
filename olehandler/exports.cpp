// The handler's export table: the entries the client library binds by
// name, at their ordinals. Nothing else is visible outside the library.
#include "olehandler/nativedraw.h"
#include "olehandler/qwhandle.h"

namespace {

constexpr char kModuleName[] = "QWHANDLE";

const KwzExport kExports[] = {
    {QWHANDLE_ORD_WEP, "WEP", KWZ_PROC(WEP)},
    {QWHANDLE_ORD_DLLCREATE, "DLLCREATE", KWZ_PROC(DLLCREATE)},
    {QWHANDLE_ORD_DLLCREATEFROMCLIP, "DLLCREATEFROMCLIP", KWZ_PROC(DLLCREATEFROMCLIP)},
    {QWHANDLE_ORD_DLLCREATEFROMFILE, "DLLCREATEFROMFILE", KWZ_PROC(DLLCREATEFROMFILE)},
    {QWHANDLE_ORD_DLLCREATEFROMTEMPLATE, "DLLCREATEFROMTEMPLATE", KWZ_PROC(DLLCREATEFROMTEMPLATE)},
    {QWHANDLE_ORD_DLLCREATELINKFROMCLIP, "DLLCREATELINKFROMCLIP", KWZ_PROC(DLLCREATELINKFROMCLIP)},
    {QWHANDLE_ORD_DLLCREATELINKFROMFILE, "DLLCREATELINKFROMFILE", KWZ_PROC(DLLCREATELINKFROMFILE)},
    {QWHANDLE_ORD_DLLLOADFROMSTREAM, "DLLLOADFROMSTREAM", KWZ_PROC(DLLLOADFROMSTREAM)},
    {QWHANDLE_ORD_DLLDRAW, "DLLDRAW", KWZ_PROC(DLLDRAW)},
    {QWHANDLE_ORD_DLLQUERYBOUNDS, "DLLQUERYBOUNDS", KWZ_PROC(DLLQUERYBOUNDS)},
    {QWHANDLE_ORD_DLLENUMFORMATS, "DLLENUMFORMATS", KWZ_PROC(DLLENUMFORMATS)},
    {QWHANDLE_ORD_DLLGETDATA, "DLLGETDATA", KWZ_PROC(DLLGETDATA)},
    {QWHANDLE_ORD_PLAYMETAFILEDITHERED, "PLAYMETAFILEDITHERED", KWZ_PROC(PLAYMETAFILEDITHERED)},
    {QWHANDLE_ORD_ENUMMETAFILEPROC, "ENUMMETAFILEPROC", KWZ_PROC(ENUMMETAFILEPROC)},
};

}  // namespace

// The host has no library start-up call: the first reading of the table,
// when the library is loaded, starts it.
extern "C" __attribute__((visibility("default"))) const KwzExportTable* KwzModuleExports() {
  static const bool started = LibMain(HINSTANCE(), 0, 0, nullptr) != 0;
  (void)started;
  static const KwzExportTable table = {kModuleName, kExports, UINT(sizeof kExports / sizeof kExports[0])};
  return &table;
}
