// Every test program that links the program's library starts with the
// services installed, as the program does at start-up.
#include <gtest/gtest.h>

#include "app/services.h"

namespace {

class ProgramServices : public ::testing::Environment {
 public:
  void SetUp() override { InstallProgramServices(); }
};

const ::testing::Environment* const kProgramServices = ::testing::AddGlobalTestEnvironment(new ProgramServices);

}  // namespace
