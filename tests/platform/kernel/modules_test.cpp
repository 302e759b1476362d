#include <gtest/gtest.h>
#include <win16/win16.h>

#include <string>

#include "kernel_test_util.h"

namespace {

using ModulesTest = kerneltest::WindowsDirTest;

typedef int (*AddProc)(int, int);
typedef int (*IntProc)();

TEST_F(ModulesTest, LibraryLoadsByNameAndAnswersByNameAndOrdinal) {
  // A bare DOS name: found as libkwztest.so in the program's directory.
  HINSTANCE lib = LoadLibrary("KWZTEST.DLL");
  ASSERT_GE(static_cast<unsigned>(lib), 32u);
  EXPECT_EQ(GetModuleHandle("kwztest"), lib);
  EXPECT_EQ(GetModuleUsage(lib), 1);
  auto add = reinterpret_cast<AddProc>(GetProcAddress(lib, "testadd"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  EXPECT_EQ(reinterpret_cast<AddProc>(GetProcAddress(lib, MAKEINTRESOURCE(1))), add);
  auto name = reinterpret_cast<IntProc>(GetProcAddress(lib, MAKEINTRESOURCE(2)));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name(), 42);
  EXPECT_EQ(reinterpret_cast<IntProc>(GetProcAddress(lib, MAKEINTRESOURCE(7)))(), 7);
  EXPECT_EQ(reinterpret_cast<IntProc>(GetProcAddress(lib, "NAMEONLY"))(), 9);
  EXPECT_EQ(GetProcAddress(lib, MAKEINTRESOURCE(0)), nullptr);
  EXPECT_EQ(GetProcAddress(lib, MAKEINTRESOURCE(3)), nullptr);
  // A host symbol the library defines is not an export of its table.
  EXPECT_EQ(GetProcAddress(lib, "DD_ENTRY"), nullptr);
  EXPECT_EQ(GetProcAddress(lib, "KwzModuleExports"), nullptr);

  char path[256];
  ASSERT_GT(GetModuleFileName(lib, path, sizeof path), 0);
  EXPECT_EQ(std::string(path), KWZ_TEST_LIBRARY);
  char small[4] = "xxx";
  EXPECT_EQ(GetModuleFileName(lib, small, sizeof small), 0);
  EXPECT_STREQ(small, "");

  // By its path, spelt the DOS way: the same module, used twice.
  std::string dosPath = std::string(KWZ_TEST_LIBRARY_DIR) + "\\KWZTEST.DLL";
  EXPECT_EQ(LoadLibrary(dosPath.c_str()), lib);
  EXPECT_EQ(GetModuleUsage(lib), 2);
  FreeLibrary(lib);
  EXPECT_EQ(GetModuleHandle("KWZTEST"), lib);
  FreeLibrary(lib);
  EXPECT_EQ(GetModuleHandle("KWZTEST"), HMODULE());
  EXPECT_EQ(GetProcAddress(lib, "TestAdd"), nullptr);
}

TEST_F(ModulesTest, LoadFailuresAreSmallValues) {
  EXPECT_EQ(static_cast<unsigned>(LoadLibrary("NOSUCH.DLL")), 2u);
  EXPECT_EQ(static_cast<unsigned>(LoadLibrary((dir_ + "/nodir/X.DLL").c_str())), 3u);
  WriteFile(In("TEXT.DLL"), "not a library");
  EXPECT_EQ(static_cast<unsigned>(LoadLibrary(In("TEXT.DLL").c_str())), 11u);
  // A shared object without an export table is no library of this system.
  char platform[512];
  HINSTANCE ctl3d = LoadLibrary("CTL3D.DLL");
  ASSERT_GT(GetModuleFileName(ctl3d, platform, sizeof platform), 0);
  FreeLibrary(ctl3d);
  WriteFile(In("PLAIN.DLL"), ReadFile(platform));
  EXPECT_EQ(static_cast<unsigned>(LoadLibrary(In("PLAIN.DLL").c_str())), 11u);
}

int BuiltinEntry() { return 77; }
int ProgramEntry() { return 1; }

TEST_F(ModulesTest, BuiltinAndProgramModules) {
  // The platform's own libraries load by name without a file.
  HINSTANCE muscroll = LoadLibrary("MUSCROLL.DLL");
  EXPECT_GE(static_cast<unsigned>(muscroll), 32u);
  EXPECT_EQ(LoadLibrary("c:\\windows\\system\\muscroll.dll"), muscroll);
  FreeLibrary(muscroll);
  FreeLibrary(muscroll);
  EXPECT_EQ(GetModuleHandle("MUSCROLL"), HMODULE());
  // A module found only when it runs (as the Type 1 manager): not loaded
  // until registered as resident, then found with its entries.
  EXPECT_EQ(GetModuleHandle("TESTMGR"), HMODULE());
  const KwzExport entries[] = {{0, "MgrIsUp", KWZ_PROC(BuiltinEntry)}};
  HINSTANCE mgr = KernelRegisterBuiltinModule("TESTMGR", entries, 1, TRUE);
  EXPECT_EQ(GetModuleHandle("TestMgr"), mgr);
  EXPECT_EQ(reinterpret_cast<IntProc>(GetProcAddress(mgr, "mgrisup"))(), 77);

  // The program and a library export the same name; each handle reaches its own.
  const KwzExport programEntries[] = {{1, "DD_ENTRY", KWZ_PROC(ProgramEntry)}};
  HINSTANCE program = KernelRegisterProgramModule("KWZ", programEntries, 1);
  EXPECT_EQ(GetModuleHandle("KWZ"), program);
  EXPECT_EQ(GetModuleHandle(nullptr), program);
  char path[512];
  ASSERT_GT(GetModuleFileName(program, path, sizeof path), 0);
  EXPECT_EQ(std::string(path).substr(std::string(path).rfind('/') + 1), "test_platform_kernel");
  EXPECT_EQ(GetProcAddress(program, "dd_entry"), KWZ_PROC(ProgramEntry));
  EXPECT_EQ(GetProcAddress(mgr, "DD_ENTRY"), nullptr);

  FARPROC p = KWZ_PROC(ProgramEntry);
  EXPECT_EQ(MakeProcInstance(p, program), p);
  FreeProcInstance(p);
}

}  // namespace
