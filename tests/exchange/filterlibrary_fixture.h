// The filter directory of the tests, with the test filter library
// (TESTFILT) and the recording export driver (RECDRV) in it, and the
// graphics interface library installed in the Windows system directory,
// where the program finds it by its module name.
#pragma once

#include <gtest/gtest.h>
#include <win16/win16.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "../render/object_fixture.h"
#include "base/atombuffer.h"
#include "base/settingsaccess.h"
#include "exchange/filterstatus.h"
#include "exchange/importreceiver.h"
#include "libraries/recdriver.h"
#include "libraries/testfilter.h"

class FilterLibraryTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    ASSERT_EQ(AllocAtomBuffer(), 0u);
    char system[MAX_HOST_PATH];
    ASSERT_GT(GetSystemDirectory(system, sizeof system), 0u);
    installed_ = std::string(system) + "/libzmgdsf_2.so";
    unlink(installed_.c_str());
    ASSERT_EQ(symlink(KWZ_CGI_LIBRARY, installed_.c_str()), 0);
    // The library named as a driver: its own metafile device.
    unlink(KWZ_TEST_FILTER_DIR "/ZMGDSF_2.DLL");
    ASSERT_EQ(symlink(KWZ_CGI_LIBRARY, KWZ_TEST_FILTER_DIR "/ZMGDSF_2.DLL"), 0);
    WritePrivateProfileString("ZMC Filters", "DIR", KWZ_TEST_FILTER_DIR, kSettingsFile);
    // Held loaded for the test, so that its state survives each import's
    // own load and free.
    filterModule_ = LoadLibrary(KWZ_TEST_FILTER_DIR "/TESTFILT.DLL");
    driverModule_ = LoadLibrary(KWZ_TEST_FILTER_DIR "/RECDRV.DLL");
    ASSERT_GE(filterModule_.value, 32);
    ASSERT_GE(driverModule_.value, 32);
    filter = reinterpret_cast<TestFilterStateProc>(GetProcAddress(filterModule_, "TestFilterState"))();
    driver = reinterpret_cast<RecDriverStateProc>(GetProcAddress(driverModule_, "RecDriverState"))();
    filter->Clear();
    filter->cgiLibrary = KWZ_CGI_LIBRARY;
    driver->Clear();
    SetStatusRanges({0, 100, 100, 0, 0});
    MessageBoxJournalClear();
  }
  void TearDown() override {
    InstallImportDeviceHooks(nullptr);
    WritePrivateProfileString("ZMC Filters", nullptr, nullptr, kSettingsFile);
    std::remove(KWZ_TEST_FILTER_DIR "/TESTFILT.INI");
    std::remove(KWZ_TEST_FILTER_DIR "/RECDRV.INI");
    FreeLibrary(filterModule_);
    FreeLibrary(driverModule_);
    unlink(installed_.c_str());
    unlink(KWZ_TEST_FILTER_DIR "/ZMGDSF_2.DLL");
    FreeAtomBuffer();
    RenderTest::TearDown();
  }

  TestFilterState* filter = nullptr;
  RecDriverState* driver = nullptr;
  std::string installed_;
  HINSTANCE filterModule_{}, driverModule_{};
};
