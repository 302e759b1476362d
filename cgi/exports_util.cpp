// The exported names of the utility, stream and transform entries. The
// entries are reached by name only, so every row's ordinal is 0.
#include "cgi/exports_util.h"

#include "cgi/streams.h"
#include "cgi/transforms.h"
#include "cgi/utility.h"

namespace {

// Each row ties the name a caller looks up to the function that serves it. The names are the
// contract: they must keep their exact spelling, including the leading underscores, which vary
// from none in CENTERWINDOW to two in __FSPRINTF, while the C++ functions can be renamed freely.
// With no ordinals in use, the order of the rows carries no meaning and a new row can go into its
// group.
const KwzExport kRows[] = {
    // Utilities
    {0, "_GETDEFAULT", KWZ_PROC(GetDefaultDrive)},
    {0, "_SETDEFAULT", KWZ_PROC(SetDefaultDrive)},
    {0, "_GETCD", KWZ_PROC(GetCurrentDir)},
    {0, "_S_GETPATH", KWZ_PROC(GetPathPart)},
    {0, "_S_GETNAME", KWZ_PROC(GetNamePart)},
    {0, "_S_GETEXT", KWZ_PROC(GetExtensionPart)},
    {0, "_S_GETBODY", KWZ_PROC(GetBodyPart)},
    {0, "_S_PUTNAME", KWZ_PROC(PutName)},
    {0, "_STCCPY", KWZ_PROC(CopyCounted)},
    {0, "_ISERR", KWZ_PROC(IsErrValue)},
    {0, "_ISNA", KWZ_PROC(IsNaValue)},
    {0, "_ISNAN", KWZ_PROC(IsNanValue)},
    {0, "__FSPRINTF", KWZ_PROC(FormatTextExport)},
    {0, "CENTERWINDOW", KWZ_PROC(CenterWindow)},
    {0, "_ELIMPTS", KWZ_PROC(EliminateRepeatedPoints)},
    // Streams
    {0, "_VKSOPEN", KWZ_PROC(VksOpen)},
    {0, "_OPENVKSBUFFER", KWZ_PROC(OpenVksBuffer)},
    {0, "_VKSREAD", KWZ_PROC(VksRead)},
    {0, "_VKSWRITE", KWZ_PROC(VksWrite)},
    {0, "_VKSSEEK", KWZ_PROC(VksSeek)},
    {0, "_VKSCLOSE", KWZ_PROC(VksClose)},
    {0, "_VKSERROR", KWZ_PROC(VksError)},
    {0, "_GETNATIVEFILEHANDLE", KWZ_PROC(GetNativeFileHandle)},
    // Transforms
    {0, "_SET_TRAN", KWZ_PROC(SetTransform)},
    {0, "_SET_T1AB", KWZ_PROC(SetPreOffset)},
    {0, "_SET_T2AB", KWZ_PROC(SetTranslation)},
    {0, "_SET_T2RL", KWZ_PROC(MoveTranslation)},
    {0, "_SET_T2TR", KWZ_PROC(MoveTranslationThrough)},
    {0, "_TRANGEN", KWZ_PROC(TranGeneral)},
    {0, "_VTRANGEN", KWZ_PROC(TranVectors)},
    {0, "_TRAN0", KWZ_PROC(TranUnrotated)},
    {0, "_TRAN90", KWZ_PROC(TranQuarterTurn)},
    {0, "_LTRAN0", KWZ_PROC(TranInteger)},
    {0, "_RTRANGEN", KWZ_PROC(TranToReal)},
    {0, "_RVTRANGEN", KWZ_PROC(TranVectorsToReal)},
    {0, "_RRVTRANGEN", KWZ_PROC(TranRealVectors)},
    {0, "_PUSHTRAN", KWZ_PROC(PushTransform)},
    {0, "_POPTRAN", KWZ_PROC(PopTransform)},
    {0, "_VDC2DC", KWZ_PROC(VdcToDevice)},
    {0, "_HYPOLEN", KWZ_PROC(HypotLength)},
    {0, "_FEQF", KWZ_PROC(NearlyEqualReal)},
    {0, "_FEQI", KWZ_PROC(NearlyEqualInt)},
};

}  // namespace

// The rows have static storage, so the pointer stays valid while the library is loaded and the
// caller must not free it. count may be null when only the rows are wanted.
const KwzExport* UtilityExportRows(UINT* count) {
  // The division follows the table as rows are added or removed. It works because kRows is an
  // array here; on a pointer, sizeof would give the pointer's size.
  if (count) *count = static_cast<UINT>(sizeof kRows / sizeof kRows[0]);
  return kRows;
}
