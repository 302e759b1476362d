// The preference the view windows follow when they are made. It lives in
// a file of its own: the frame's header names the recent-file list the same
// way the preferences do.
#include "app/document/docwindow.h"
#include "base/preferences.h"

int16_t RulersPreference() { return FramePreferences.rulers; }
