// The library's own dialog templates and the ids of their controls,
// registered as RT_DIALOG resources of the library's module the first time
// a dialog of the library is made.
#pragma once

#include <win16/win16.h>

namespace cgi {

// Template names.
constexpr const char* kRasterPreferenceTemplate = "AldusRasterBox";
constexpr const char* kVectorPreferenceTemplate = "AldusVectorBox";
constexpr const char* kProfileTemplate = "Profile";
constexpr const char* kHelpTemplate = "HELPCGI_GDI";
constexpr const char* kNewProfileTemplate = "NEW";
constexpr const char* kStatusTemplate = "AldusStatusBox";

enum SetupDialogControl : int {
  IDC_SETUP_COLOR_FIRST = 103,  // Normal to Inverse Gray Scale, 103 to 107
  IDC_SETUP_COLOR_LAST = 107,
  IDC_SETUP_HELP = 113,
  IDC_SETUP_EMULATE_LINES = 117,
  IDC_SETUP_RETAIN_BACKGROUND = 130,
  IDC_SETUP_HOST = 131,  // "Set-up...": the host's own options
  IDC_NEW_NAME = 140,
  IDC_NEW_TEMPLATES = 141,
  IDC_FONTTBL_LIST = 301,
  IDC_FONTTBL_COMBO = 305,
  IDC_FONTTBL_SET = 314,
  IDC_STATUS_FILE = 124,
  IDC_STATUS_BAR = 125,
  IDC_STATUS_VERSION = 126,
};

// Registers the templates once, under the library's module.
void RegisterLibraryDialogs();
// The module the library's templates are found in.
HINSTANCE LibraryDialogInstance();

}  // namespace cgi
