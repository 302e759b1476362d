#include <gtest/gtest.h>
#include <win16/win16.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "kernel_test_util.h"

namespace {

using kerneltest::WindowsDirTest;
using FilesTest = WindowsDirTest;

struct SharingCase {
  UINT first;
  UINT second;
  bool secondOpens;
};

TEST_F(FilesTest, SharingModesBetweenTwoHandles) {
  const SharingCase cases[] = {
      {OF_READ | OF_SHARE_DENY_NONE, OF_READ | OF_SHARE_DENY_NONE, true},
      {OF_READ | OF_SHARE_DENY_NONE, OF_READWRITE | OF_SHARE_DENY_NONE, true},
      {OF_READWRITE | OF_SHARE_EXCLUSIVE, OF_READ | OF_SHARE_DENY_NONE, false},
      {OF_READ | OF_SHARE_DENY_NONE, OF_READ | OF_SHARE_EXCLUSIVE, false},
      {OF_READ | OF_SHARE_DENY_WRITE, OF_READ | OF_SHARE_DENY_WRITE, true},
      {OF_READ | OF_SHARE_DENY_WRITE, OF_WRITE | OF_SHARE_DENY_NONE, false},
      {OF_WRITE | OF_SHARE_DENY_NONE, OF_READ | OF_SHARE_DENY_WRITE, false},
      {OF_READ | OF_SHARE_DENY_READ, OF_READ | OF_SHARE_DENY_NONE, false},
      {OF_WRITE | OF_SHARE_DENY_READ, OF_WRITE | OF_SHARE_DENY_READ, true},
      {OF_READ | OF_SHARE_DENY_NONE, OF_CREATE | OF_SHARE_DENY_WRITE, true},
      {OF_READWRITE | OF_SHARE_DENY_WRITE, OF_CREATE | OF_WRITE | OF_SHARE_DENY_NONE, false},
      {OF_READ | OF_SHARE_COMPAT, OF_READWRITE | OF_SHARE_COMPAT, true},
  };
  std::string path = In("SHARED.DAT");
  for (const SharingCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.first << " then " << c.second);
    WriteFile(path, "contents");
    OFSTRUCT a, b;
    HFILE h1 = OpenFile(path.c_str(), &a, c.first);
    ASSERT_NE(h1, HFILE_ERROR);
    HFILE h2 = OpenFile(path.c_str(), &b, c.second);
    if (c.secondOpens) {
      EXPECT_NE(h2, HFILE_ERROR);
      EXPECT_EQ(b.nErrCode, 0);
      _lclose(h2);
    } else {
      EXPECT_EQ(h2, HFILE_ERROR);
      EXPECT_EQ(b.nErrCode, DOSERR_SHARING_VIOLATION);
      // A refused create leaves the file as it was.
      EXPECT_EQ(ReadFile(path), "contents");
    }
    _lclose(h1);
    // Once the first handle is closed, the second open goes through.
    HFILE h3 = OpenFile(path.c_str(), &b, c.second);
    EXPECT_NE(h3, HFILE_ERROR);
    _lclose(h3);
  }
}

TEST_F(FilesTest, SharingHoldsAcrossProcesses) {
  std::string path = In("KWZ110.INI");
  WriteFile(path, "[Preferences]\r\n");
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OFSTRUCT of;
    HFILE h = OpenFile(path.c_str(), &of, OF_READWRITE | OF_SHARE_EXCLUSIVE);
    char c = h == HFILE_ERROR ? 'n' : 'y';
    (void)!write(ready[1], &c, 1);
    (void)!read(done[0], &c, 1);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  OFSTRUCT of;
  EXPECT_EQ(OpenFile(path.c_str(), &of, OF_READ | OF_SHARE_DENY_NONE), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, DOSERR_SHARING_VIOLATION);
  EXPECT_EQ(OpenFile(path.c_str(), &of, OF_EXIST | OF_SHARE_DENY_NONE), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, DOSERR_SHARING_VIOLATION);
  // An INI file held that way is neither read nor replaced.
  EXPECT_FALSE(WritePrivateProfileString("Preferences", "Sound", "1", path.c_str()));
  (void)!write(done[1], &c, 1);
  waitpid(child, nullptr, 0);
  HFILE h = OpenFile(path.c_str(), &of, OF_READ | OF_SHARE_EXCLUSIVE);
  EXPECT_NE(h, HFILE_ERROR);
  _lclose(h);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST_F(FilesTest, ExistCreateAndDelete) {
  std::string path = In("DRAW.KWZ");
  OFSTRUCT of;
  EXPECT_EQ(OpenFile(path.c_str(), &of, OF_EXIST | OF_SHARE_DENY_NONE), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, DOSERR_FILE_NOT_FOUND);
  WriteFile(path, "old contents");
  EXPECT_NE(OpenFile(path.c_str(), &of, OF_EXIST | OF_SHARE_DENY_NONE), HFILE_ERROR);
  EXPECT_EQ(of.cBytes, sizeof(OFSTRUCT));
  EXPECT_STREQ(of.szPathName, path.c_str());
  // OF_EXIST left no handle open: an exclusive open succeeds.
  HFILE h = OpenFile(path.c_str(), &of, OF_READWRITE | OF_SHARE_EXCLUSIVE);
  ASSERT_NE(h, HFILE_ERROR);
  EXPECT_EQ(OpenFile(path.c_str(), &of, OF_DELETE), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, DOSERR_SHARING_VIOLATION);
  _lclose(h);
  // OF_CREATE truncates an existing file.
  h = OpenFile(path.c_str(), &of, OF_CREATE | OF_READWRITE | OF_SHARE_EXCLUSIVE);
  ASSERT_NE(h, HFILE_ERROR);
  EXPECT_EQ(_llseek(h, 0, 2), 0);
  _lclose(h);
  EXPECT_EQ(ReadFile(path), "");
  EXPECT_NE(OpenFile(path.c_str(), &of, OF_DELETE), HFILE_ERROR);
  EXPECT_NE(access(path.c_str(), F_OK), 0);
  EXPECT_EQ(OpenFile(path.c_str(), &of, OF_DELETE), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, DOSERR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, ErrorCodesForMissingPathsDirectoriesAndReadOnlyFiles) {
  std::string path = In("LOCKED.KWZ");
  WriteFile(path, "data");
  ASSERT_EQ(_dos_setfileattr(path.c_str(), _A_RDONLY), 0u);
  unsigned attrib = 0;
  ASSERT_EQ(_dos_getfileattr(path.c_str(), &attrib), 0u);
  EXPECT_EQ(attrib & _A_RDONLY, _A_RDONLY);
  struct {
    std::string name;
    UINT style;
    UINT error;
  } cases[] = {
      {path, OF_WRITE | OF_SHARE_DENY_NONE, DOSERR_ACCESS_DENIED},
      {path, OF_READWRITE | OF_SHARE_DENY_WRITE, DOSERR_ACCESS_DENIED},
      {path, OF_CREATE | OF_WRITE, DOSERR_ACCESS_DENIED},
      {path, OF_DELETE, DOSERR_ACCESS_DENIED},
      {path, OF_READ | OF_SHARE_DENY_WRITE, 0},
      {dir_, OF_READ, DOSERR_ACCESS_DENIED},
      {dir_, OF_WRITE, DOSERR_ACCESS_DENIED},
      {In("NOFILE.KWZ"), OF_READ, DOSERR_FILE_NOT_FOUND},
      {In("NODIR/FILE.KWZ"), OF_READ, DOSERR_PATH_NOT_FOUND},
      {In("NODIR/FILE.KWZ"), OF_CREATE | OF_WRITE, DOSERR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " style " + std::to_string(c.style));
    OFSTRUCT of;
    HFILE h = OpenFile(c.name.c_str(), &of, c.style);
    EXPECT_EQ(of.nErrCode, c.error);
    EXPECT_EQ(h == HFILE_ERROR, c.error != 0);
    if (h != HFILE_ERROR && !(c.style & OF_DELETE)) _lclose(h);
  }
  EXPECT_EQ(ReadFile(path), "data");
  ASSERT_EQ(_dos_setfileattr(path.c_str(), _A_NORMAL), 0u);
  ASSERT_EQ(_dos_getfileattr(path.c_str(), &attrib), 0u);
  EXPECT_EQ(attrib, 0u);
  OFSTRUCT of;
  HFILE h = OpenFile(path.c_str(), &of, OF_WRITE);
  EXPECT_NE(h, HFILE_ERROR);
  _lclose(h);
  ASSERT_EQ(_dos_getfileattr(dir_.c_str(), &attrib), 0u);
  EXPECT_EQ(attrib & _A_SUBDIR, _A_SUBDIR);
  EXPECT_EQ(_dos_getfileattr(In("NOFILE").c_str(), &attrib), unsigned(DOSERR_FILE_NOT_FOUND));
}

TEST_F(FilesTest, PathsTakeBothSeparatorsAndAnyCase) {
  ASSERT_EQ(mkdir(In("Clip").c_str(), 0777), 0);
  WriteFile(In("Clip/Shapes.Kwz"), "x");
  std::string dosName = dir_ + "\\CLIP\\shapes.KWZ";
  OFSTRUCT of;
  HFILE h = OpenFile(dosName.c_str(), &of, OF_READ);
  ASSERT_NE(h, HFILE_ERROR);
  EXPECT_STREQ(of.szPathName, In("Clip/Shapes.Kwz").c_str());
  _lclose(h);
  // A new file in an existing directory of another case is created there.
  h = OpenFile((dir_ + "\\clip\\NEW.KWZ").c_str(), &of, OF_CREATE | OF_WRITE);
  ASSERT_NE(h, HFILE_ERROR);
  _lclose(h);
  EXPECT_EQ(access(In("Clip/NEW.KWZ").c_str(), F_OK), 0);
  // A name without a directory is found in the Windows directory.
  WriteFile(In("KWZFONT.IDX"), "idx");
  EXPECT_NE(OpenFile("kwzfont.idx", &of, OF_EXIST), HFILE_ERROR);
  EXPECT_STREQ(of.szPathName, In("KWZFONT.IDX").c_str());
  // A drive letter names the one file system, for absolute and relative names.
  EXPECT_NE(OpenFile(("c:" + dosName).c_str(), &of, OF_EXIST), HFILE_ERROR);
  EXPECT_STREQ(of.szPathName, In("Clip/Shapes.Kwz").c_str());
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(In("Clip").c_str()), 0);
  EXPECT_NE(OpenFile("D:SHAPES.KWZ", &of, OF_EXIST), HFILE_ERROR);
  EXPECT_STREQ(of.szPathName, In("Clip/Shapes.Kwz").c_str());
  ASSERT_EQ(chdir(cwd), 0);
}

// A path longer than the record is opened, created and deleted all the
// same, with nothing reported in the record rather than a cut name; only
// the host's own limit refuses a path.
TEST_F(FilesTest, PathsLongerThanTheRecordOpenButAreNotReported) {
  std::string name = dir_ + "/" + std::string(200, 'A') + ".KWZ";
  OFSTRUCT of;
  std::memset(&of, 0x55, sizeof of);
  HFILE h = OpenFile(name.c_str(), &of, OF_CREATE | OF_WRITE);
  ASSERT_NE(h, HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, 0u);
  EXPECT_STREQ(of.szPathName, "");
  EXPECT_EQ(_lwrite(h, "long", 4), 4u);
  _lclose(h);
  EXPECT_EQ(ReadFile(name), "long");
  h = OpenFile(name.c_str(), &of, OF_READ);
  EXPECT_NE(h, HFILE_ERROR);
  _lclose(h);
  EXPECT_EQ(OpenFile(name.c_str(), &of, OF_PARSE), HFILE_ERROR);  // nothing it could report
  EXPECT_EQ(of.nErrCode, DOSERR_PATH_NOT_FOUND);
  EXPECT_NE(OpenFile(name.c_str(), &of, OF_DELETE), HFILE_ERROR);
  EXPECT_NE(access(name.c_str(), F_OK), 0);
  // A path that fits exactly (127 characters) is reported whole.
  std::string fits = dir_ + "/" + std::string(127 - dir_.size() - 1, 'B');
  ASSERT_EQ(fits.size(), 127u);
  h = OpenFile(fits.c_str(), &of, OF_CREATE | OF_WRITE);
  EXPECT_NE(h, HFILE_ERROR);
  EXPECT_EQ(std::strlen(of.szPathName), 127u);
  _lclose(h);
  // Beyond the host's limit nothing is touched.
  std::string tooLong = dir_ + "/" + std::string(MAX_HOST_PATH, 'C');
  EXPECT_EQ(OpenFile(tooLong.c_str(), &of, OF_CREATE | OF_WRITE), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, DOSERR_PATH_NOT_FOUND);
}

// The program names files in ANSI (Windows 1252), the host in UTF-8: a name
// is created, found and reported under its host spelling, and an ANSI name
// is never taken for the UTF-8 bytes it happens to hold.
TEST_F(FilesTest, AnsiNamesAreTheHostsUtf8Names) {
  struct Case {
    const char* ansi;
    const char* host;
  };
  const Case cases[] = {
      {"caf\xE9.kwz", "caf\xC3\xA9.kwz"},            // Latin-1 letters
      {"\x80uro.kwz", "\xE2\x82\xAC" "uro.kwz"},       // the euro sign of 0x80..0x9F
      {"\x9F.kwz", "\xC5\xB8.kwz"},                   // y diaeresis
      {"\x81.kwz", "\xC2\x81.kwz"},                   // a byte 1252 leaves unassigned
      {"plain.kwz", "plain.kwz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    HFILE h = _lcreat(In(c.ansi).c_str(), 0);
    ASSERT_NE(h, HFILE_ERROR);
    _lclose(h);
    EXPECT_EQ(access(In(c.host).c_str(), F_OK), 0);
    OFSTRUCT of;
    ASSERT_NE(OpenFile(In(c.ansi).c_str(), &of, OF_EXIST), HFILE_ERROR);
    EXPECT_EQ(std::string(of.szPathName), In(c.ansi));
    char beside[MAX_HOST_PATH];
    h = KernelCreateFileBeside(In(c.ansi).c_str(), OF_SHARE_DENY_WRITE, beside);
    ASSERT_NE(h, HFILE_ERROR);
    _lclose(h);
    EXPECT_EQ(KernelReplaceFile(beside, In(c.ansi).c_str()), 0u);
    EXPECT_EQ(access(In(c.host).c_str(), F_OK), 0);
    EXPECT_NE(OpenFile(In(c.ansi).c_str(), &of, OF_DELETE), HFILE_ERROR);
    EXPECT_NE(access(In(c.host).c_str(), F_OK), 0);
  }
  // The UTF-8 bytes of a name, read as ANSI, name another file.
  WriteFile(In("caf\xC3\xA9.kwz"), "x");
  OFSTRUCT of;
  EXPECT_EQ(OpenFile(In("caf\xC3\xA9.kwz").c_str(), &of, OF_EXIST), HFILE_ERROR);
  EXPECT_NE(OpenFile(In("caf\xE9.kwz").c_str(), &of, OF_EXIST), HFILE_ERROR);
}

// Every name the platform hands back to the program is ANSI, and every name
// the program hands it reaches the host file: the directory listing, the
// temporary names, programs started, and the host's own texts.
TEST_F(FilesTest, NamesCrossToTheHostInTheirOwnSpelling) {
  ASSERT_EQ(mkdir(In("caf\xC3\xA9").c_str(), 0777), 0);
  WriteFile(In("caf\xC3\xA9/d\xC3\xA9j\xC3\xA0.kwz"), "1");
  WriteFile(In("caf\xC3\xA9/\xE6\x97\xA5.kwz"), "1");  // no ANSI spelling: never offered
  WriteFile(In("caf\xC3\xA9/bad\xFF.kwz"), "1");          // not UTF-8 at all
  std::set<std::string> names;
  find_t f;
  for (unsigned rc = _dos_findfirst(In("caf\xE9\\*.KWZ").c_str(), _A_NORMAL, &f); rc == 0; rc = _dos_findnext(&f))
    names.insert(f.name);
  EXPECT_EQ(names, (std::set<std::string>{"D\xE9J\xE0.KWZ"}));

  setenv("TEMP", In("caf\xC3\xA9").c_str(), 1);
  char name[144];
  ASSERT_GT(GetTempFileName(0, "K", 0, name), 0);
  EXPECT_EQ(std::string(name).rfind(In("caf\xE9/~K"), 0), 0u) << name;
  OFSTRUCT of;
  EXPECT_NE(OpenFile(name, &of, OF_EXIST), HFILE_ERROR);
  setenv("TEMP", In("\xE6\x97\xA5").c_str(), 1);  // a directory ANSI cannot spell
  ASSERT_GT(GetTempFileName(0, "K", 0, name), 0);
  EXPECT_EQ(std::string(name).rfind("/tmp/~K", 0), 0u) << name;
  unlink(name);
  unsetenv("TEMP");

  // A program started with an ANSI argument gets the host's spelling.
  ASSERT_GT(WinExec(("TOUCH.EXE " + In("caf\xE9/new\xE9")).c_str(), 1), 31u);
  KernelTestWaitForPrograms();
  EXPECT_EQ(access(In("caf\xC3\xA9/new\xC3\xA9").c_str(), F_OK), 0);

  std::string ansi = "unchanged";
  EXPECT_TRUE(KernelAnsiFromHost("d\xC3\xA9j\xC3\xA0 vu", &ansi));
  EXPECT_EQ(ansi, "d\xE9j\xE0 vu");
  ansi = "unchanged";
  EXPECT_FALSE(KernelAnsiFromHost("\xE6\x97\xA5", &ansi));
  EXPECT_FALSE(KernelAnsiFromHost("bad\xFF", &ansi));
  EXPECT_EQ(ansi, "unchanged");
}

// A FIFO or device under a file's name is refused at once, never waited
// on, whatever the access asked.
TEST_F(FilesTest, NonRegularFilesAreRefusedWithoutBlocking) {
  std::string fifo = In("X.KWZ");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  for (UINT style : {UINT(OF_READ | OF_SHARE_DENY_NONE), UINT(OF_READWRITE | OF_SHARE_DENY_WRITE), UINT(OF_WRITE),
                     UINT(OF_EXIST)}) {
    OFSTRUCT of;
    EXPECT_EQ(OpenFile(fifo.c_str(), &of, style), HFILE_ERROR) << style;
    EXPECT_EQ(of.nErrCode, DOSERR_ACCESS_DENIED) << style;
  }
  EXPECT_EQ(_lopen(fifo.c_str(), OF_READ), HFILE_ERROR);
  EXPECT_EQ(_lopen("/dev/zero", OF_READ), HFILE_ERROR);
  // An INI file that is a FIFO reads as failing, so its defaults apply.
  char value[16];
  EXPECT_EQ(GetPrivateProfileString("Section", "Key", "dflt", value, sizeof value, fifo.c_str()), 4);
  EXPECT_STREQ(value, "dflt");
}

TEST_F(FilesTest, ReadWriteSeekAndTruncate) {
  std::string path = In("DATA.BIN");
  HFILE h = _lcreat(path.c_str(), 0);
  ASSERT_NE(h, HFILE_ERROR);
  EXPECT_EQ(_lwrite(h, "0123456789", 10), 10u);
  EXPECT_EQ(_llseek(h, 4, 0), 4);
  char buf[16] = {};
  EXPECT_EQ(_lread(h, buf, 3), 3u);
  EXPECT_STREQ(buf, "456");
  EXPECT_EQ(_llseek(h, -2, 1), 5);
  EXPECT_EQ(_lwrite(h, buf, 0), 0u);  // cuts the file here
  EXPECT_EQ(_llseek(h, 0, 2), 5);
  EXPECT_EQ(_lread(h, buf, 4), 0u);  // at the end
  _lclose(h);
  EXPECT_EQ(ReadFile(path), "01234");

  // Huge reads and writes pass more than 64 KB at once.
  std::string big(200000, 'z');
  h = _lopen(path.c_str(), OF_READWRITE);
  ASSERT_NE(h, HFILE_ERROR);
  EXPECT_EQ(_hwrite(h, big.data(), static_cast<LONG>(big.size())), 200000);
  _llseek(h, 0, 0);
  std::string back(200005, '\0');
  EXPECT_EQ(_hread(h, back.data(), 200005), 200000);
  _lclose(h);

  h = _lopen(path.c_str(), OF_WRITE);
  EXPECT_EQ(_lread(h, buf, 1), static_cast<UINT>(HFILE_ERROR));
  _lclose(h);
  h = _lopen(path.c_str(), OF_READ);
  EXPECT_EQ(_lwrite(h, "x", 1), static_cast<UINT>(HFILE_ERROR));
  _lclose(h);
  EXPECT_EQ(_lclose(h), HFILE_ERROR);
  EXPECT_EQ(_lread(12345, buf, 1), static_cast<UINT>(HFILE_ERROR));
  EXPECT_EQ(_llseek(12345, 0, 0), HFILE_ERROR);
  EXPECT_EQ(_lopen(In("MISSING").c_str(), OF_READ), HFILE_ERROR);

  // _lcreat with the read-only attribute: the new file is read-only, the
  // handle that made it still writes.
  std::string ro = In("RO.DAT");
  h = _lcreat(ro.c_str(), _A_RDONLY);
  ASSERT_NE(h, HFILE_ERROR);
  EXPECT_EQ(_lwrite(h, "abc", 3), 3u);
  _lclose(h);
  EXPECT_EQ(_lopen(ro.c_str(), OF_WRITE), HFILE_ERROR);
}

TEST_F(FilesTest, FindFirstListsMatchingShortNames) {
  ASSERT_EQ(mkdir(In("fonts").c_str(), 0777), 0);
  WriteFile(In("fonts/Dutch.spd"), "12345");
  WriteFile(In("fonts/SWISS.SPD"), "1");
  WriteFile(In("fonts/LONGNAME.SPD"), "");
  WriteFile(In("fonts/toolongname.spd"), "");  // not an 8.3 name
  WriteFile(In("fonts/notes.txt"), "");
  WriteFile(In("fonts/README"), "");
  ASSERT_EQ(mkdir(In("fonts/SUB.SPD").c_str(), 0777), 0);
  auto list = [&](const std::string& pattern, unsigned attrib) {
    std::set<std::string> names;
    find_t f;
    for (unsigned rc = _dos_findfirst(pattern.c_str(), attrib, &f); rc == 0; rc = _dos_findnext(&f))
      names.insert(f.name);
    return names;
  };
  std::string dosDir = dir_ + "\\FONTS\\";
  EXPECT_EQ(list(dosDir + "*.SPD", _A_NORMAL), (std::set<std::string>{"DUTCH.SPD", "LONGNAME.SPD", "SWISS.SPD"}));
  EXPECT_EQ(list(dosDir + "*.spd", _A_SUBDIR),
            (std::set<std::string>{"DUTCH.SPD", "LONGNAME.SPD", "SWISS.SPD", "SUB.SPD"}));
  EXPECT_EQ(list(dosDir + "*", _A_NORMAL), (std::set<std::string>{"README"}));
  EXPECT_EQ(list(dosDir + "?????.*", _A_NORMAL), (std::set<std::string>{"DUTCH.SPD", "SWISS.SPD", "NOTES.TXT"}));
  EXPECT_EQ(list(dosDir + "*.*", _A_NORMAL).size(), 5u);

  find_t f;
  ASSERT_EQ(_dos_findfirst((dosDir + "dutch.spd").c_str(), _A_NORMAL, &f), 0u);
  EXPECT_STREQ(f.name, "DUTCH.SPD");
  EXPECT_EQ(f.size, 5);
  EXPECT_EQ(f.attrib, 0);
  EXPECT_EQ(_dos_findnext(&f), unsigned(DOSERR_NO_MORE_FILES));
  EXPECT_EQ(_dos_findnext(&f), unsigned(DOSERR_NO_MORE_FILES));
  EXPECT_EQ(_dos_findfirst((dosDir + "*.XYZ").c_str(), _A_NORMAL, &f), unsigned(DOSERR_FILE_NOT_FOUND));
  EXPECT_EQ(_dos_findfirst((dir_ + "/nodir/*.*").c_str(), _A_NORMAL, &f), unsigned(DOSERR_PATH_NOT_FOUND));
  // A find buffer that was never filled by find-first is not a search.
  find_t garbage;
  std::memset(&garbage, 0x4B, sizeof garbage);
  EXPECT_EQ(_dos_findnext(&garbage), unsigned(DOSERR_NO_MORE_FILES));
}

TEST_F(FilesTest, TempFileNames) {
  setenv("TEMP", dir_.c_str(), 1);
  char name[144];
  int n = GetTempFileName(0, "~~X", 0, name);
  ASSERT_GT(n, 0);
  char expect[32];
  std::snprintf(expect, sizeof expect, "/~~~X%04X.TMP", n);
  EXPECT_EQ(std::string(name), dir_ + expect);
  EXPECT_EQ(access(name, F_OK), 0);  // unique 0 creates the file
  int m = GetTempFileName(0, "~~X", 0, name);  // the first one exists now
  EXPECT_NE(m, n);
  EXPECT_EQ(GetTempFileName(0, "BMP", 0x1234, name), 0x1234);
  EXPECT_EQ(std::string(name), dir_ + "/~BMP1234.TMP");
  EXPECT_NE(access(name, F_OK), 0);
  unsetenv("TEMP");
}

}  // namespace

namespace {

std::string Contents(const std::string& path) {
  HFILE f = _lopen(path.c_str(), OF_READ);
  if (f == HFILE_ERROR) return "<none>";
  char buffer[64] = {};
  UINT n = _lread(f, buffer, sizeof buffer);
  _lclose(f);
  return std::string(buffer, n == UINT(HFILE_ERROR) ? 0 : n);
}

void Make(const std::string& path, const char* text) {
  HFILE f = _lcreat(path.c_str(), 0);
  _lwrite(f, text, UINT(std::strlen(text)));
  _lclose(f);
}

TEST_F(FilesTest, ReplaceFileSwapsWholeFilesOnly) {
  std::string from = In("NEW.$$$"), to = In("OLD.KWZ");
  Make(from, "new");
  Make(to, "old");
  // The new file may not be held open, nor the old one by a handle that may
  // write it or denies writers.
  for (UINT style : {UINT(OF_READWRITE | OF_SHARE_DENY_NONE), UINT(OF_READ | OF_SHARE_DENY_WRITE)}) {
    HFILE held = _lopen(to.c_str(), int(style));
    EXPECT_EQ(KernelReplaceFile(from.c_str(), to.c_str()), unsigned(DOSERR_SHARING_VIOLATION)) << style;
    _lclose(held);
  }
  HFILE busy = _lopen(from.c_str(), OF_READ);
  EXPECT_EQ(KernelReplaceFile(from.c_str(), to.c_str()), unsigned(DOSERR_SHARING_VIOLATION));
  _lclose(busy);
  _dos_setfileattr(to.c_str(), _A_RDONLY);
  EXPECT_EQ(KernelReplaceFile(from.c_str(), to.c_str()), unsigned(DOSERR_ACCESS_DENIED));
  _dos_setfileattr(to.c_str(), _A_NORMAL);
  EXPECT_EQ(Contents(to), "old");
  // A plain reader keeps reading the old bytes.
  HFILE reader = _lopen(to.c_str(), OF_READ | OF_SHARE_DENY_NONE);
  EXPECT_EQ(KernelReplaceFile(from.c_str(), to.c_str()), 0u);
  char old[4] = {};
  EXPECT_EQ(_lread(reader, old, 3), 3u);
  EXPECT_STREQ(old, "old");
  _lclose(reader);
  EXPECT_EQ(Contents(to), "new");
  EXPECT_EQ(Contents(from), "<none>");
  EXPECT_EQ(KernelReplaceFile(from.c_str(), to.c_str()), unsigned(DOSERR_FILE_NOT_FOUND));
  // Through a link: the file it names is replaced, the link stays.
  ASSERT_EQ(symlink(to.c_str(), In("LINK.KWZ").c_str()), 0);
  Make(from, "newer");
  EXPECT_EQ(KernelReplaceFile(from.c_str(), In("LINK.KWZ").c_str()), 0u);
  struct stat st;
  ASSERT_EQ(lstat(In("LINK.KWZ").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Contents(to), "newer");
}

// The file beside another is new, under a name no file has, with the other's
// mode; the other file and every file there stay as they were.
TEST_F(FilesTest, CreateFileBesideTouchesNoExistingFile) {
  std::string target = In("DOC.KWZ");
  Make(target, "old");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  char name[MAX_HOST_PATH];
  std::set<std::string> names;
  std::vector<HFILE> open;
  for (int i = 0; i < 20; ++i) {
    HFILE f = KernelCreateFileBeside(target.c_str(), OF_SHARE_DENY_WRITE, name);
    ASSERT_NE(f, HFILE_ERROR);
    open.push_back(f);
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_EQ(std::string(name).rfind(In(""), 0), 0u) << "beside the target";
    struct stat st;
    ASSERT_EQ(stat(name, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_size, 0);
    // Writers are denied while it is written.
    EXPECT_EQ(_lopen(name, OF_WRITE), HFILE_ERROR);
  }
  for (HFILE f : open) _lclose(f);
  EXPECT_EQ(Contents(target), "old");
  // Through a link, the new file is beside the file the link names.
  ASSERT_EQ(mkdir(In("REAL").c_str(), 0755), 0);
  Make(In("REAL/DOC.KWZ"), "x");
  ASSERT_EQ(symlink(In("REAL/DOC.KWZ").c_str(), In("LINKED.KWZ").c_str()), 0);
  HFILE f = KernelCreateFileBeside(In("LINKED.KWZ").c_str(), OF_SHARE_DENY_WRITE, name);
  ASSERT_NE(f, HFILE_ERROR);
  _lclose(f);
  EXPECT_EQ(std::string(name).rfind(In("REAL/"), 0), 0u) << name;
  EXPECT_EQ(KernelCommitFile(HFILE(999)), unsigned(DOSERR_INVALID_HANDLE));
}

// A save at a path of any length up to the host's limit: the file beside
// a target whose own name nearly fills the record has a longer name, and
// replaces the target all the same.
TEST_F(FilesTest, SaveBesideALongPathReplacesIt) {
  // The longest lies in a directory of its own, each name within the
  // host's limit for one name.
  std::string deep = dir_ + "/" + std::string(200, 'D');
  ASSERT_EQ(mkdir(deep.c_str(), 0777), 0);
  for (size_t length : {size_t(117), size_t(127), size_t(300)}) {
    std::string in = length > 255 ? deep : dir_;
    std::string target = in + "/" + std::string(length - in.size() - 1, 'L');
    ASSERT_EQ(target.size(), length);
    Make(target, "old");
    char name[MAX_HOST_PATH];
    HFILE f = KernelCreateFileBeside(target.c_str(), OF_SHARE_DENY_WRITE, name);
    ASSERT_NE(f, HFILE_ERROR) << length;
    EXPECT_EQ(_lwrite(f, "new", 3), 3u);
    _lclose(f);
    EXPECT_EQ(KernelReplaceFile(name, target.c_str()), 0u) << length;
    EXPECT_EQ(Contents(target), "new") << length;
  }
}

// Saving through a chain of dangling links creates the file where the
// last link points; every link of the chain stays a link.
TEST_F(FilesTest, ADanglingChainIsFollowedToItsEnd) {
  ASSERT_EQ(symlink(In("MIDDLE.KWZ").c_str(), In("FIRST.KWZ").c_str()), 0);
  ASSERT_EQ(symlink("END.KWZ", In("MIDDLE.KWZ").c_str()), 0);
  char name[MAX_HOST_PATH];
  HFILE f = KernelCreateFileBeside(In("FIRST.KWZ").c_str(), OF_SHARE_DENY_WRITE, name);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(_lwrite(f, "saved", 5), 5u);
  _lclose(f);
  EXPECT_EQ(KernelReplaceFile(name, In("FIRST.KWZ").c_str()), 0u);
  for (const char* link : {"FIRST.KWZ", "MIDDLE.KWZ"}) {
    struct stat st;
    ASSERT_EQ(lstat(In(link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
  }
  EXPECT_EQ(Contents(In("END.KWZ")), "saved");
}

TEST_F(FilesTest, FullDiskHookWritesShort) {
  std::string path = In("FULL.DAT");
  HFILE f = _lcreat(path.c_str(), 0);
  KernelTestFailWritesAfter(5);
  EXPECT_EQ(_lwrite(f, "abc", 3), 3u);
  EXPECT_EQ(_lwrite(f, "defg", 4), 2u);
  EXPECT_EQ(_hwrite(f, "hij", 3), 0);
  KernelTestFailWritesAfter(0xFFFFFFFF);
  EXPECT_EQ(_lwrite(f, "k", 1), 1u);
  _lclose(f);
  EXPECT_EQ(Contents(path), "abcdek");
}

}  // namespace
