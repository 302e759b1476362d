// The graphics interface library as the program reaches it: loaded by its
// module name for the length of one export, each function bound by name
// from the library's export table (the program does not link the library
// in, so the library's own names stay its own).
#pragma once

#include <win16/win16.h>

#include "cgi/elements.h"
#include "cgi/instance.h"

// The functions the export calls, by their exported names.
#define KWZ_CGI_LIBRARY_CALLS(X)                                                                                     \
  X(_C_OPENCGI) X(__CSPATHS) X(_C_INIT) X(_C_OPENDEVICE) X(_C_CLOSEDEVICE) X(_C_TERM) X(_C_CLOSECGI)              \
  X(_CINQERRORSTACK) X(_CPOPERRORSTACK) X(_CSETCOLRVALUEEXTENT) X(_CSETFONTLIST) X(_C_BEGINPIC)                   \
  X(_CSETDEVVPSPECMODE) X(_CSETVDCEXTENT) X(_CINQDISPSURF) X(_CSETDEVICEVIEWPORT) X(_CSETBACKGCOLR)               \
  X(_C_BEGINPICBODY) X(_CSETCOLRTABLE) X(_C_ENDPIC) X(_CSETEDGEVIS) X(_CSETLINETYPE) X(_CSETEDGETYPE)             \
  X(_CSETLINECOLR) X(_CSETEDGECOLR) X(_CSETLINEWIDTH) X(_CSETEDGEWIDTH) X(_C_SETLINECAPTYPE)                      \
  X(_C_SETLINEJOINTYPE) X(_C_SETEDGEJOINTYPE) X(_C_SETLINEENDSTYLEATTR) X(_CSETFILLINTSTYLE)                      \
  X(_CSETINTERPINTDEF) X(_CSETFILLCOLR) X(_CBEGINFIGURE) X(_CENDFIGURE) X(_CNEWREGION) X(_CBEGINSEG)              \
  X(_CENDSEG) X(_CLINE) X(_C_POLYBEZIER) X(_CSETCHARORI) X(_CSETTEXTCOLR) X(_CSETTEXTFONTIND) X(_CSETCHARHT)      \
  X(_CSETTEXTALIGN) X(_CTEXT) X(_CSETCLIPRECT) X(_C_BEGINCELLARRAY) X(_CCELLARRAY) X(_C_ENDCELLARRAY)

struct CgiLibrary {
#define KWZ_CGI_MEMBER(name) decltype(&cgi::name) name = nullptr;
  KWZ_CGI_LIBRARY_CALLS(KWZ_CGI_MEMBER)
#undef KWZ_CGI_MEMBER
  HINSTANCE module{};
};

// The library's module name as the program loads it.
constexpr const char kCgiLibraryName[] = "ZMGDSF_2.DLL";

// Loads the library and binds every call; false (nothing kept loaded) when
// the library or one of its functions is missing.
bool LoadCgiLibrary(CgiLibrary* library);
void FreeCgiLibrary(CgiLibrary* library);

// Pops one entry of the instance's error stack: its error code, 0 when the
// stack was empty.
int16_t PopOneCgiError(const CgiLibrary& library, HGLOBAL instance);
