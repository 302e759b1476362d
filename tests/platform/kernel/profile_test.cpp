#include <gtest/gtest.h>
#include <win16/win16.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel_test_util.h"

namespace {

using ProfileTest = kerneltest::WindowsDirTest;

std::string Get(LPCSTR section, LPCSTR key, LPCSTR def, LPCSTR file, int size = 256) {
  std::vector<char> buf(static_cast<size_t>(size), '\x7F');
  int n = GetPrivateProfileString(section, key, def, buf.data(), size, file);
  return std::string(buf.data(), static_cast<size_t>(n));
}

// A double-zero list as the strings it holds.
std::vector<std::string> List(LPCSTR section, LPCSTR file, int size = 256) {
  std::vector<char> buf(static_cast<size_t>(size), '\x7F');
  int n = GetPrivateProfileString(section, nullptr, "", buf.data(), size, file);
  EXPECT_EQ(buf[static_cast<size_t>(n)], '\0');
  if (n == 0) {
    EXPECT_EQ(buf[1], '\0');
  }
  std::vector<std::string> out;
  for (const char* p = buf.data(); p < buf.data() + n; p += std::strlen(p) + 1) out.push_back(p);
  return out;
}

TEST_F(ProfileTest, ValuesAreFoundIgnoringCaseAndTrimmed) {
  WriteFile(In("KWZ110.INI"),
            "; settings\r\n"
            "[Preferences]\r\n"
            "  Sound =  1  \r\n"
            "Undo Levels=8\r\n"
            "Spaced = a value with spaces \r\n"
            "Quoted=\"  kept blanks  \"\r\n"
            "Single='x'\r\n"
            "Empty=\r\n"
            "[Paths]\n"
            "Color path=C:\\KWZ\\COLORS\n");
  EXPECT_EQ(Get("preferences", "SOUND", "0", "KWZ110.INI"), "1");
  EXPECT_EQ(Get("PREFERENCES", "undo levels", "", "kwz110.ini"), "8");
  EXPECT_EQ(Get("Preferences", "Spaced", "", "KWZ110.INI"), "a value with spaces");
  EXPECT_EQ(Get("Preferences", "Quoted", "", "KWZ110.INI"), "  kept blanks  ");
  EXPECT_EQ(Get("Preferences", "Single", "", "KWZ110.INI"), "x");
  EXPECT_EQ(Get("Preferences", "Empty", "default", "KWZ110.INI"), "");
  EXPECT_EQ(Get("Preferences", "Missing", "default  ", "KWZ110.INI"), "default");
  EXPECT_EQ(Get("Preferences", "Missing", nullptr, "KWZ110.INI"), "");
  EXPECT_EQ(Get("paths", "COLOR PATH", "", In("kwz110.INI").c_str()), "C:\\KWZ\\COLORS");
  EXPECT_EQ(Get("Preferences", "; settings", "none", "KWZ110.INI"), "none");
  // A short buffer gets as much as fits.
  EXPECT_EQ(Get("Preferences", "Spaced", "", "KWZ110.INI", 6), "a val");
  char one[1] = {'x'};
  EXPECT_EQ(GetPrivateProfileString("Preferences", "Sound", "", one, 1, "KWZ110.INI"), 0);
  EXPECT_EQ(one[0], '\0');
  // A missing file gives the default.
  EXPECT_EQ(Get("Preferences", "Sound", "dflt", "NOSUCH.INI"), "dflt");
}

TEST_F(ProfileTest, NullKeyListsKeysAndNullSectionListsSections) {
  WriteFile(In("LIST.INI"), "[Import Filters]\nCGM=cgm,ZMCGM.DLL\nDXF=dxf\n[Export Filters]\nEPS=x\n[Empty]\n");
  EXPECT_EQ(List("import filters", "LIST.INI"), (std::vector<std::string>{"CGM", "DXF"}));
  EXPECT_EQ(List(nullptr, "LIST.INI"), (std::vector<std::string>{"Import Filters", "Export Filters", "Empty"}));
  EXPECT_EQ(List("Empty", "LIST.INI"), std::vector<std::string>{});
  EXPECT_EQ(List("Absent", "LIST.INI"), std::vector<std::string>{});
  // A list cut by the buffer still ends in two zeros; the result is size - 2.
  char buf[6];
  EXPECT_EQ(GetPrivateProfileString("Import Filters", nullptr, "", buf, sizeof buf, "LIST.INI"), 4);
  EXPECT_EQ(std::string(buf, 6), std::string("CGM\0\0\0", 6));
}

TEST_F(ProfileTest, WritingAddsReplacesAndDeletes) {
  std::string file = "NEW.INI";
  EXPECT_TRUE(WritePrivateProfileString("Files", "Draw0", "C:\\A.KWZ", file.c_str()));
  EXPECT_TRUE(WritePrivateProfileString("Files", "Draw1", "b.kwz", file.c_str()));
  EXPECT_TRUE(WritePrivateProfileString("Toolbox", "x", "10", file.c_str()));
  EXPECT_TRUE(WritePrivateProfileString("FILES", "draw0", "first", file.c_str()));
  EXPECT_EQ(ReadFile(In(file)), "[Files]\r\nDraw0=first\r\nDraw1=b.kwz\r\n\r\n[Toolbox]\r\nx=10\r\n");
  EXPECT_TRUE(WritePrivateProfileString("Files", "DRAW1", nullptr, file.c_str()));
  EXPECT_EQ(Get("Files", "Draw1", "gone", file.c_str()), "gone");
  EXPECT_EQ(Get("Files", "Draw0", "", file.c_str()), "first");
  EXPECT_TRUE(WritePrivateProfileString("files", nullptr, nullptr, file.c_str()));
  EXPECT_EQ(List(nullptr, file.c_str()), std::vector<std::string>{"Toolbox"});
  EXPECT_TRUE(WritePrivateProfileString("Toolbox", "y", "20", file.c_str()));
  EXPECT_EQ(List("Toolbox", file.c_str()), (std::vector<std::string>{"x", "y"}));
  // A value cannot add lines of its own.
  EXPECT_TRUE(WritePrivateProfileString("Toolbox", "z", "1\r\n[Evil]\r\nk=v", file.c_str()));
  EXPECT_EQ(Get("Toolbox", "z", "", file.c_str()), "1");
  EXPECT_EQ(List(nullptr, file.c_str()), std::vector<std::string>{"Toolbox"});
  // No temporary file is left behind.
  DIR* d = opendir(dir_.c_str());
  int entries = 0;
  while (dirent* e = readdir(d)) entries += e->d_name[0] != '.';
  closedir(d);
  EXPECT_EQ(entries, 2);  // NEW.INI and the seeded WIN.INI
  // A read-only profile is not written.
  ASSERT_EQ(_dos_setfileattr(In(file).c_str(), _A_RDONLY), 0u);
  EXPECT_FALSE(WritePrivateProfileString("Toolbox", "x", "11", file.c_str()));
  EXPECT_EQ(Get("Toolbox", "x", "", file.c_str()), "10");
}

TEST_F(ProfileTest, IntegersParseAsWindowsDoes) {
  WriteFile(In("INT.INI"), "[N]\na=12\nb=-5\nc=12abc\nd=abc\ne=\nf= 7 \ng=70000\n");
  struct {
    const char* key;
    UINT expect;
  } cases[] = {{"a", 12}, {"b", static_cast<UINT>(-5)}, {"c", 12}, {"d", 0},
               {"e", 99}, {"f", 7},  {"g", 70000 & 0xFFFF},    {"missing", 99}};
  for (const auto& c : cases) EXPECT_EQ(GetPrivateProfileInt("n", c.key, 99, "INT.INI"), c.expect) << c.key;
}

TEST_F(ProfileTest, BadFilesReadWithoutHarm) {
  std::string garbage;
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 131 + 7) & 0xFF);
  std::string longLine = "Long=" + std::string(100000, 'v');
  WriteFile(In("BAD.INI"), garbage + "\n[Good]\n" + longLine + "\nNul=ab" + std::string(1, '\0') + "cd\n[Last]\nk=end");
  EXPECT_EQ(Get("Good", "Long", "", "BAD.INI", 10), "vvvvvvvvv");
  EXPECT_EQ(Get("Good", "Nul", "", "BAD.INI"), "ab");
  EXPECT_EQ(Get("Last", "k", "", "BAD.INI"), "end");  // no final newline
  List(nullptr, "BAD.INI");
  // Writing keeps everything else of the file.
  EXPECT_TRUE(WritePrivateProfileString("Last", "k2", "v2", "BAD.INI"));
  EXPECT_EQ(Get("Good", "Long", "", "BAD.INI", 200000).size(), 100000u);
  EXPECT_EQ(Get("Last", "k", "", "BAD.INI"), "end");
  EXPECT_EQ(Get("Last", "k2", "", "BAD.INI"), "v2");
  // A DOS end-of-file mark is dropped.
  WriteFile(In("EOF.INI"), "[S]\na=1\n\x1A");
  EXPECT_EQ(Get("S", "a", "", "EOF.INI"), "1");
  EXPECT_TRUE(WritePrivateProfileString("S", "b", "2", "EOF.INI"));
  EXPECT_EQ(ReadFile(In("EOF.INI")), "[S]\r\na=1\r\nb=2\r\n");
}

// A write after a read that failed changes nothing and reports the failure:
// rewriting the file from the part that was read would lose the rest.
TEST_F(ProfileTest, WriteAfterFailedReadLeavesFileAlone) {
  std::string big;
  for (int i = 0; i < 150; ++i) big += "[Section" + std::to_string(i) + "]\r\nKey=" + std::string(900, 'v') + "\r\n";
  WriteFile(In("BIG.INI"), big);
  struct Write {
    LPCSTR section, key, value;
  } writes[] = {{"Section7", "Key", "new"}, {"Added", "k", "v"}, {"Section7", "Key", nullptr}, {"Section7", nullptr, nullptr}};
  // Reads that fail at once, part-way through the first chunk, at a chunk
  // boundary and just before the end.
  const DWORD failAfter[] = {0, 1, 5000, 65536, static_cast<DWORD>(big.size() - 1)};
  for (DWORD bytes : failAfter)
    for (const Write& w : writes) {
      SCOPED_TRACE(testing::Message() << "fail after " << bytes << " bytes, key " << (w.key ? w.key : "(none)"));
      KernelTestFailReadsAfter(bytes);
      EXPECT_FALSE(WritePrivateProfileString(w.section, w.key, w.value, "BIG.INI"));
      KernelTestFailReadsAfter(0xFFFFFFFF);
      EXPECT_EQ(ReadFile(In("BIG.INI")), big);
    }
  // WIN.INI goes the same way.
  std::string winIni = "[windows]\r\nload=\r\n\r\n[intl]\r\niCountry=1\r\n\r\n[devices]\r\n";
  WriteFile(In("WIN.INI"), winIni);
  KernelTestFailReadsAfter(10);
  EXPECT_FALSE(WriteProfileString("kwz", "Setup", "1"));
  KernelTestFailReadsAfter(0xFFFFFFFF);
  EXPECT_EQ(ReadFile(In("WIN.INI")), winIni);
  // A file its owner may write but not read: the host refuses the read (root
  // reads it anyway, and then the write must keep every section).
  chmod(In("WIN.INI").c_str(), 0200);
  BOOL wrote = WriteProfileString("kwz", "Setup", "1");
  chmod(In("WIN.INI").c_str(), 0644);
  if (geteuid() != 0) {
    EXPECT_FALSE(wrote);
    EXPECT_EQ(ReadFile(In("WIN.INI")), winIni);
  } else {
    EXPECT_TRUE(wrote);
    EXPECT_EQ(ReadFile(In("WIN.INI")), winIni + "\r\n[kwz]\r\nSetup=1\r\n");
  }
  // A directory in place of the file cannot be read either.
  ASSERT_EQ(mkdir(In("DIR.INI").c_str(), 0755), 0);
  EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", "DIR.INI"));
  // Reads still return what could be read.
  KernelTestFailReadsAfter(5000);
  EXPECT_EQ(Get("Section0", "Key", "none", "BIG.INI", 2000), std::string(900, 'v'));
  KernelTestFailReadsAfter(0xFFFFFFFF);
}

TEST_F(ProfileTest, WinIniIsSeededWithLocaleAndPrinters) {
  unsetenv("LC_ALL");
  EXPECT_EQ(GetProfileString("intl", "sDecimal", "", nullptr, 0), 0);  // no buffer, no harm
  char buf[128];
  ASSERT_GT(GetProfileString("intl", "sDecimal", "", buf, sizeof buf), 0);
  EXPECT_EQ(GetProfileInt("intl", "iMeasure", 7), 1u);  // the C locale gives the US settings
  EXPECT_STREQ(buf, ".");
  GetProfileString("intl", "sList", "", buf, sizeof buf);
  EXPECT_STREQ(buf, ",");
  GetProfileString("windows", "device", "", buf, sizeof buf);
  EXPECT_STREQ(buf, "PostScript Printer,PSCRIPT,FILE:");
  std::vector<std::string> printers = List("devices", "WIN.INI");
  EXPECT_EQ(printers, (std::vector<std::string>{"PostScript Printer", "Raster Printer"}));
  EXPECT_TRUE(WriteProfileString("Fonts", "Arial (TrueType)", "ARIAL.FOT"));
  GetPrivateProfileString("FONTS", "arial (truetype)", "", buf, sizeof buf, In("win.ini").c_str());
  EXPECT_STREQ(buf, "ARIAL.FOT");
  // Seeding happens once: the user's changes stay.
  EXPECT_EQ(GetProfileString("Fonts", "Arial (TrueType)", "", buf, sizeof buf), 9);
}

// The Windows directory and its WIN.INI are made again whenever they have
// gone, however often they were found before; a WIN.INI spelt in another
// case is the one read, and no second one is seeded beside it.
TEST_F(ProfileTest, AWinIniThatHasGoneIsSeededAgain) {
  char buf[128];
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(WriteProfileString("Mine", "Key", "kept"));
    EXPECT_EQ(GetProfileString("Mine", "Key", "", buf, sizeof buf), 4) << round;
    ASSERT_EQ(unlink(In("WIN.INI").c_str()), 0);
    EXPECT_EQ(GetProfileString("Mine", "Key", "gone", buf, sizeof buf), 4) << round;
    EXPECT_STREQ(buf, "gone");
    EXPECT_GT(GetProfileString("windows", "device", "", buf, sizeof buf), 0) << round;  // seeded again
  }
  std::filesystem::remove_all(dir_);
  EXPECT_GT(GetProfileString("windows", "device", "", buf, sizeof buf), 0);
  EXPECT_EQ(access(In("WIN.INI").c_str(), F_OK), 0);

  ASSERT_EQ(unlink(In("WIN.INI").c_str()), 0);
  WriteFile(In("win.ini"), "[Mine]\r\nKey=lower\r\n");
  EXPECT_EQ(GetProfileString("Mine", "Key", "", buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "lower");
  EXPECT_NE(access(In("WIN.INI").c_str(), F_OK), 0);
  ASSERT_EQ(unlink(In("win.ini").c_str()), 0);
  EXPECT_EQ(GetProfileString("Mine", "Key", "gone", buf, sizeof buf), 4);
  EXPECT_EQ(access(In("WIN.INI").c_str(), F_OK), 0);
}

TEST_F(ProfileTest, WindowsAndSystemDirectories) {
  std::string sub = dir_ + "/nested/windows";
  setenv("KWZ_WINDIR", (sub + "/").c_str(), 1);
  char buf[512];
  UINT n = GetWindowsDirectory(buf, sizeof buf);
  EXPECT_EQ(std::string(buf), sub);
  EXPECT_EQ(n, sub.size());
  EXPECT_EQ(access((sub + "/WIN.INI").c_str(), F_OK), 0);
  // A short buffer gets nothing and the size needed.
  char small[8] = "xxxxxxx";
  EXPECT_EQ(GetWindowsDirectory(small, sizeof small), sub.size() + 1);
  EXPECT_EQ(small[0], '\0');
  n = GetSystemDirectory(buf, sizeof buf);
  EXPECT_EQ(std::string(buf), sub + "/SYSTEM");
  EXPECT_EQ(access(buf, F_OK), 0);
  // Without KWZ_WINDIR: the XDG configuration directory.
  unsetenv("KWZ_WINDIR");
  setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  GetWindowsDirectory(buf, sizeof buf);
  EXPECT_EQ(std::string(buf), dir_ + "/kwz");
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
