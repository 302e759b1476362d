// Shared by the KERNEL tests: a temporary directory that is the Windows
// directory for the duration of a test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kerneltest {

class WindowsDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kwz-kernel-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setenv("KWZ_WINDIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("KWZ_WINDIR");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string In(const std::string& name) const { return dir_ + "/" + name; }
  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string dir_;
};

}  // namespace kerneltest
