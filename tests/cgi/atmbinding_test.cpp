// The binding to the Type 1 font manager: the modules it looks for, a
// manager that is not up, and the answers of missing entries.
#include "cgi/atmbinding.h"

#include <gtest/gtest.h>

namespace {

using namespace cgi;

BOOL g_secondManagerUp = FALSE;
BOOL SecondManagerIsUp() { return g_secondManagerUp; }
const KwzExport kSecondManager[] = {{0, "ATMIsUp", KWZ_PROC(SecondManagerIsUp)}};

class TypeManagerBinding : public ::testing::Test {
 protected:
  void TearDown() override {
    g_secondManagerUp = FALSE;
    AtmTestSetLoaded(TRUE);
    UnbindTypeManager();
  }
};

TEST_F(TypeManagerBinding, TheLoadedManagerIsBoundWithItsEntries) {
  ASSERT_EQ(BindTypeManager(), 1);
  EXPECT_TRUE(TypeManagerBound());
  EXPECT_NE(TypeManagerEntry("ATMGetOutline"), nullptr);
  EXPECT_NE(TypeManagerVersion(), 0);
  // The platform's manager has no fill entries: a bound manager's missing
  // drawing entry answers -5, any other missing entry 0.
  EXPECT_EQ(TypeManagerEntry("ATMFillStart"), nullptr);
  EXPECT_EQ(TypeManagerMissingAnswer("ATMFillStart"), kTypeManagerEntryMissing);
  EXPECT_EQ(TypeManagerMissingAnswer("ATMXYShowText"), 0);
  char build[16] = "x";
  EXPECT_EQ(TypeManagerBuildString(build, sizeof build), 0);
  EXPECT_STREQ(build, "");
}

TEST_F(TypeManagerBinding, NoManagerOrOneThatIsNotUpIsNotBound) {
  AtmTestSetLoaded(FALSE);
  EXPECT_EQ(BindTypeManager(), 0);
  EXPECT_FALSE(TypeManagerBound());
  EXPECT_EQ(TypeManagerMissingAnswer("ATMGetOutline"), kTypeManagerNotBound);
  EXPECT_EQ(TypeManagerGetOutline(HDC(), 'A', nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            kTypeManagerNotBound);
  EXPECT_EQ(TypeManagerVersion(), 0);
  // A second module name is looked for; answering 0 to "is it up" counts
  // as absent.
  KernelRegisterBuiltinModule("ATM32", kSecondManager, 1, TRUE);
  EXPECT_EQ(BindTypeManager(), 0);
  g_secondManagerUp = TRUE;
  EXPECT_EQ(BindTypeManager(), 1);
  EXPECT_EQ(TypeManagerEntry("ATMGetOutline"), nullptr);
}

}  // namespace
