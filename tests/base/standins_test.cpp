#include "base/standins.h"

#include <gtest/gtest.h>

// A table reached before its owner installed it stops the test build and
// names the table, so a forgotten install cannot pass as a silent change.
TEST(ServiceNotInstalledDeathTest, StopsTheTestBuildNamingTheTable) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(ServiceNotInstalled("ViewServices"), "ViewServices was called before its owner installed it");
}

TEST(StandInJournal, KeepsNamesAndArgumentsUntilCleared) {
  ClearEntryCallJournal();
  RecordEntryCall("PathCommand", 481);
  RecordEntryCall("OleServerSaved");
  EXPECT_TRUE(EntryCalled("PathCommand"));
  EXPECT_TRUE(EntryCalled("PathCommand", 481));
  EXPECT_FALSE(EntryCalled("PathCommand", 480));
  EXPECT_TRUE(EntryCalled("OleServerSaved", 0));
  ClearEntryCallJournal();
  EXPECT_FALSE(EntryCalled("PathCommand"));
  EXPECT_TRUE(EntryCallJournal().empty());
}
