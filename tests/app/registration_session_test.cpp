// The presentation program's buttons and menu item as the program shows
// them at start-up: they follow whether the presentation program's OLE
// class is in the registration database, which the program asks the
// registration library ZMCREG.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <unistd.h>

#include <string>

#include "app/bars/iconbar.h"
#include "app/bars/iconbarengine.h"
#include "app/frame/framewindow.h"
#include "base/commandids.h"
#include "session_fixture.h"

namespace {

using namespace session;

constexpr uint16_t kPresentationButton = 490;
constexpr uint16_t kSymbolLibraryButton = 113;

struct Seen {
  bool presentationButton = false;
  uint8_t symbolLibraryState = 0;
  bool symbolLibraryItem = false;
};
Seen g_seen;

void LookAtTheBarsAndExit(int step) {
  if (step != 0) return;
  IconBarRequest rq{};
  rq.barId = CommandIconBar;
  rq.command = kPresentationButton;
  g_seen.presentationButton = IconBarCommand(IB_FIND_COMMAND, &rq) == 0;
  rq.command = kSymbolLibraryButton;
  if (IconBarCommand(IB_FIND_COMMAND, &rq) == 0 && IconBarCommand(IB_GET_STATE, &rq) == 0)
    g_seen.symbolLibraryState = rq.state;
  g_seen.symbolLibraryItem = GetMenuState(GetMenu(FrameWindow), CMD_SYMBOL_LIBRARY, MF_BYCOMMAND) != 0xFFFF;
  ExitThroughTheFileMenu();
}

// The program finds the library in the Windows system directory, as a
// library installed for every program.
class RegistrationSession : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    char system[MAX_HOST_PATH];
    ASSERT_GT(GetSystemDirectory(system, sizeof system), 0);
    installed_ = std::string(system) + "/libzmcreg.so";
    WriteSettingsFile("");
  }
  void TearDown() override {
    unlink(installed_.c_str());
    RegDeleteKey(HKEY_CLASSES_ROOT, "JYRPres20");
    Session::TearDown();
  }
  void InstallLibrary() { ASSERT_EQ(symlink(KWZ_ZMCREG_LIBRARY, installed_.c_str()), 0); }
  std::string installed_;
};

TEST_F(RegistrationSession, PresentationButtonsFollowTheRegisteredClass) {
  struct Case {
    const char* what;
    bool library, registered;
  } cases[] = {
      {"the class registered", true, true},
      {"the class not registered", true, false},
      {"no registration library", false, true},
  };
  for (const Case& c : cases) {
    unlink(installed_.c_str());
    if (c.library) InstallLibrary();
    RegDeleteKey(HKEY_CLASSES_ROOT, "JYRPres20");
    if (c.registered) {
      ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "JYRPres20", REG_SZ, "Presentation", 13), ERROR_SUCCESS);
    }
    g_seen = Seen{};
    EXPECT_EQ(Run("", LookAtTheBarsAndExit), 0) << c.what;
    bool shown = c.library && c.registered;
    EXPECT_EQ(g_seen.presentationButton, shown) << c.what;
    EXPECT_EQ(g_seen.symbolLibraryState, shown ? IBS_UP : IBS_DISABLED) << c.what;
    EXPECT_EQ(g_seen.symbolLibraryItem, shown) << c.what;
  }
}

}  // namespace
