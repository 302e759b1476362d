// The Autotrace tool on the headless screen: a picture imported from a BMP
// file, the tool picked from the toolbox and a click beside its circle
// trace the circle into one filled path; the tool's settings dialog opens
// from its button and keeps what OK takes.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/settings.h"
#include "model/atoms.h"
#include "render/views.h"
#include "session_fixture.h"
#include "tools/tools.h"

namespace {

using namespace session;

// The script is a plain function handed to Run, so its input and its findings travel through these
// globals: the test sets g_path before Run and reads the others after it.
std::string g_path;
size_t g_bitmaps = 0, g_paths = 0;
int16_t g_tool = -1;
std::vector<std::string> g_messages;

// The screen point of pixel (px, py) of the first bitmap object's picture
// (pixel rows counted from the bottom), 200 pixels a side.
POINT PicturePoint(int px, int py) {
  for (const auto& [layer, objects] : Look().objects)
    for (const std::vector<uint16_t>& o : objects) {
      const uint16_t* sub = o.data() + kInstHeaderWords;
      // The type is tested first, so the flags word is read only from a subpath.
      if (AtomTypeByte(sub) != AT_SUBPATH || !(AtomWord(sub, kSubpathFlags) & SF_BITMAP)) continue;
      const uint16_t* atom = sub + kSubpathHeaderWords;
      // The placement may name its corners in either order, so the smaller x and y give the
      // picture's lower left.
      int x0 = std::min(AtomShort(atom, kBitmapPlacement), AtomShort(atom, kBitmapPlacement + 1));
      int y0 = std::min(AtomShort(atom, kBitmapPlacement + 2), AtomShort(atom, kBitmapPlacement + 3));
      // Page units per pixel: an extent of 100 over 200 pixels gives 0.5, so with x0 at 0 pixel 20
      // has its centre at 20.5 * 0.5 = 10.25.
      double sx = AtomShort(atom, kBitmapPlacement + 6) / 200.0, sy = AtomShort(atom, kBitmapPlacement + 7) / 200.0;
      short device[2];
      PageToDevicePoint(CurrentViewSlot, Coord(x0 + (px + 0.5) * sx), Coord(y0 + (py + 0.5) * sy), device);
      POINT p{device[0], device[1]};
      ClientToScreen(ActiveViewWindow, &p);
      return p;
    }
  return POINT{0, 0};
}

void TraceScript(int step) {
  switch (step) {
    case 0: ChooseFromTheFileMenu('I'); break;
    case 1: {
      HWND dialog = GetActiveWindow();
      // CB_SETCURSEL sends no notification, so the dialog learns of the new file type only from
      // the CBN_SELCHANGE sent after it.
      SendDlgItemMessage(dialog, cmb1, CB_SETCURSEL, WPARAM(3), 0);
      SendMessage(dialog, WM_COMMAND, cmb1, MAKELPARAM(0, CBN_SELCHANGE));
      static std::string title;
      TypeIntoTheFileDialog(g_path.c_str(), &title);
      break;
    }
    case 2: ClickAt(ToolButtonPoint(kToolAutotrace)); break;
    case 3:
      // Cleared before the click, the journal holds only messages from the trace onward when step
      // 4 reads it.
      g_tool = CurrentToolId;
      MessageBoxJournalClear();
      // The circle has its centre at (100, 100) and radius 60, so its left edge is near x = 40 and
      // pixel 20 lies on the white ground beside it.
      ClickAt(PicturePoint(20, 100));
      break;
    case 4: {
      Seen seen = Look();
      g_bitmaps = g_paths = 0;
      for (const auto& [layer, objects] : seen.objects)
        for (const std::vector<uint16_t>& o : objects) {
          const uint16_t* sub = o.data() + kInstHeaderWords;
          // Here whatever lacks the bitmap flag counts as a path.
          bool bitmap = AtomWord(sub, kSubpathFlags) & SF_BITMAP;
          ++(bitmap ? g_bitmaps : g_paths);
        }
      for (const MessageBoxRecord& m : MessageBoxJournal()) g_messages.push_back(m.text);
      ExitWithoutSaving();
      break;
    }
    default: break;
  }
}

TEST_F(Session, AutotraceToolTracesAClickBesideACircle) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick missing";
  ScratchDirectory scratch;
  WriteSessionSettings(scratch.path);
  g_path = scratch.path + "/circle.bmp";
  // Without antialiasing the picture has just white and one red, with no blended edge colours to
  // trace.
  std::string make = "convert -size 200x200 xc:white +antialias -fill 'rgb(200,0,0)' -draw 'circle 100,100 160,100' "
                     "-type Palette -compress none BMP3:'" + g_path + "' 2>/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  EXPECT_EQ(Run("", TraceScript), 0);
  EXPECT_EQ(g_tool, kToolAutotrace);
  EXPECT_EQ(g_bitmaps, 1u);
  EXPECT_EQ(g_paths, 1u) << "the circle became one path";
  // The message is evaluated only on failure, so g_messages[0] is not read from an empty vector.
  EXPECT_TRUE(g_messages.empty()) << g_messages[0];
}

int16_t g_filter = 0;
bool g_dialogSeen = false;

void DialogScript(int step) {
  switch (step) {
    case 0: DoubleClickAt(ToolButtonPoint(kToolAutotrace)); break;
    case 1: {
      char title[40] = "";
      GetWindowText(GetActiveWindow(), title, sizeof title);
      g_dialogSeen = std::string(title) == "Autotrace Tool";
      SetDlgItemText(GetActiveWindow(), 123, "25");
      PressKey(VK_RETURN);
      break;
    }
    case 2:
      g_filter = TraceFilter;
      ExitWithoutSaving();
      break;
    default: break;
  }
}

TEST_F(Session, AutotraceSettingsOpenFromTheToolButton) {
  WriteSettingsFile("");
  // The start value differs from the 25 typed, so the last check can pass only if OK stored the
  // field.
  TraceFilter = 8;
  EXPECT_EQ(Run("", DialogScript), 0);
  EXPECT_TRUE(g_dialogSeen);
  EXPECT_EQ(g_filter, 25);
}

}  // namespace
