// Every test program that links the program's library starts with the
// services installed and the program's module registered, as the program
// does at start-up (the start-up finds its private font beside the module).
#include <gtest/gtest.h>

#include "app/services.h"
#include "exchange/programexports.h"

namespace {

class ProgramServices : public ::testing::Environment {
 public:
  void SetUp() override {
    InstallProgramServices();
    RegisterProgramModule();
  }
};

const ::testing::Environment* const kProgramServices = ::testing::AddGlobalTestEnvironment(new ProgramServices);

}  // namespace
