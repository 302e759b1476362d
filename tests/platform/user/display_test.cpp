// The display setting: "sdl:WxH" opens the host window at that size (SDL's
// dummy video driver stands in for a host display), and MessageBeep is
// heard (journalled) whichever display shows the screen.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <cstdlib>

namespace {

struct DriverOverride {
  DriverOverride() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  ~DriverOverride() {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
  }
};

TEST(DisplaySetting, TheSdlScreenTakesTheAskedSizeAndBeeps) {
  DriverOverride dummy;
  struct Case {
    const char* setting;
    int width, height;
  };
  const Case cases[] = {{"sdl:800x500", 800, 500}, {"sdl:640x400x24", 640, 400}};
  for (const Case& c : cases) {
    ASSERT_TRUE(DisplayOpen(c.setting)) << c.setting;
    EXPECT_STREQ(DisplayName(), "sdl");
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), c.width) << c.setting;
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), c.height) << c.setting;
    size_t heard = MessageBeepJournal().size();
    MessageBeep(MB_ICONEXCLAMATION);
    EXPECT_EQ(MessageBeepJournal().size(), heard + 1);
  }
  ASSERT_TRUE(DisplayOpen("headless:1024x768x24"));
}

}  // namespace
