/*
 * Exercises the registration database through the Reg calls and checks it against the text file
 * REG.DAT that stores it. The tests change keys by call and read the file, or write the file and
 * look at it through the calls, so both directions of the format are covered. Small helpers turn
 * values, errors and key lists into strings that can be compared. Test hooks count writes and make
 * a chosen write or read fail, which shows what survives a failure.
 */
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../kernel/kernel_test_util.h"

namespace {

// Gives each test a Windows directory through the base fixture. REG.DAT in that directory is the
// whole database, so a test can inspect or replace it directly.
class RegistryTest : public kerneltest::WindowsDirTest {
 protected:
  void TearDown() override {
    // Disarms the write hook. A test that ends before its armed failure is used up would otherwise
    // pass it on to the next one.
    ShellTestFailRegistryWrite(0);
    WindowsDirTest::TearDown();
  }
  std::string Database() const { return ReadFile(In("REG.DAT")); }
  void WriteDatabase(const std::string& text) const { WriteFile(In("REG.DAT"), text); }
  // The names in the Windows directory (a write leaves no file behind).
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    DIR* d = opendir(dir_.c_str());
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
    closedir(d);
    return names;
  }
};

// The value of a subkey of HKEY_CLASSES_ROOT, or "<error n>".
std::string Query(LPCSTR subKey, LONG size = 256, HKEY key = HKEY_CLASSES_ROOT) {
  // The buffer is one byte larger than the size announced and is filled with 0x7F, so bytes that
  // the call didn't write aren't mistaken for a terminator.
  std::vector<char> buf(static_cast<size_t>(size > 0 ? size : 1) + 1, '\x7F');
  LONG n = size;
  LONG status = RegQueryValue(key, subKey, buf.data(), &n);
  if (status != ERROR_SUCCESS) return "<error " + std::to_string(status) + ">";
  // The size given back counts the terminator and describes what was delivered, not what is
  // stored: ten characters read with size 5 give "0123" and 5.
  EXPECT_EQ(n, LONG(std::strlen(buf.data()) + 1));
  return buf.data();
}

// Collects names by rising index until a call fails, then repeats that call to make sure it failed
// because the list ended. Any other error fails the test instead of passing as a short list.
std::vector<std::string> Subkeys(HKEY key, DWORD size = 256) {
  std::vector<std::string> names;
  std::vector<char> buf(size);
  DWORD i = 0;
  for (; RegEnumKey(key, i, buf.data(), size) == ERROR_SUCCESS; ++i) names.push_back(buf.data());
  EXPECT_EQ(RegEnumKey(key, i, buf.data(), size), ERROR_NO_MORE_ITEMS);
  return names;
}

// The length passed includes the terminating zero.
LONG Set(LPCSTR subKey, LPCSTR value, HKEY key = HKEY_CLASSES_ROOT) {
  return RegSetValue(key, subKey, REG_SZ, value, DWORD(std::strlen(value) + 1));
}

TEST_F(RegistryTest, KeysHoldValuesAndSubkeysFoundIgnoringCase) {
  // Error 2 is ERROR_BADKEY, the answer for a key that doesn't exist.
  EXPECT_EQ(Query("Vexo"), "<error 2>");  // an empty database
  ASSERT_EQ(Set(".KWZ", "Vexo"), ERROR_SUCCESS);
  ASSERT_EQ(Set("Vexo\\protocol\\StdFileEditing\\server", "C:\\KWZ\\KWZ.EXE"), ERROR_SUCCESS);
  ASSERT_EQ(Set("Vexo", "Vexo Drawing"), ERROR_SUCCESS);
  EXPECT_EQ(Query(".kwz"), "Vexo");
  EXPECT_EQ(Query("VEXO\\Protocol\\stdfileediting\\SERVER"), "C:\\KWZ\\KWZ.EXE");
  EXPECT_EQ(Query("Vexo"), "Vexo Drawing");
  // Keys made on the way have empty values; empty names between
  // separators are passed over.
  EXPECT_EQ(Query("Vexo\\protocol"), "");
  EXPECT_EQ(Query("\\Vexo\\\\protocol\\"), "");
  // Subkeys in the order they were made, spelt as first made.
  EXPECT_EQ(Subkeys(HKEY_CLASSES_ROOT), (std::vector<std::string>{".KWZ", "Vexo"}));
  HKEY vexo;
  ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "vexo", &vexo), ERROR_SUCCESS);
  EXPECT_EQ(Subkeys(vexo), std::vector<std::string>{"protocol"});
  // Relative to an open key, and the key's own value.
  EXPECT_EQ(Query("protocol\\StdFileEditing\\server", 256, vexo), "C:\\KWZ\\KWZ.EXE");
  EXPECT_EQ(Query(nullptr, 256, vexo), "Vexo Drawing");
  // StdFileEditing exists already, so just verb and 0 are made below it.
  EXPECT_EQ(Set("protocol\\StdFileEditing\\verb\\0", "Edit", vexo), ERROR_SUCCESS);
  EXPECT_EQ(Query("Vexo\\protocol\\StdFileEditing\\verb\\0"), "Edit");
  EXPECT_EQ(RegCloseKey(vexo), ERROR_SUCCESS);
  // A later spelling changes nothing of the key's name.
  EXPECT_EQ(Set("VEXO", "Vexo Drawing"), ERROR_SUCCESS);
  EXPECT_EQ(Subkeys(HKEY_CLASSES_ROOT)[1], "Vexo");
}

TEST_F(RegistryTest, CreateMakesThePathOpenDoesNot) {
  HKEY key = 0;
  EXPECT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "A\\B", &key), ERROR_BADKEY);
  // A failed open leaves no handle behind.
  EXPECT_EQ(key, 0u);
  ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "A\\B", &key), ERROR_SUCCESS);
  EXPECT_GT(key, HKEY_CLASSES_ROOT);
  HKEY again;
  ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "a\\b", &again), ERROR_SUCCESS);
  // Opening the same key twice gives two handles, and each has to be closed by itself.
  EXPECT_NE(again, key);
  EXPECT_EQ(Query("A\\B"), "");
  // Opening an existing key by create writes nothing.
  unsigned writes = ShellTestRegistryWrites();
  HKEY third;
  // A null subkey names the key behind the handle, so there is nothing to create and the write
  // count must not move.
  ASSERT_EQ(RegCreateKey(key, nullptr, &third), ERROR_SUCCESS);
  EXPECT_EQ(ShellTestRegistryWrites(), writes);
  // The root opened for enumeration.
  HKEY root;
  ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, nullptr, &root), ERROR_SUCCESS);
  EXPECT_EQ(Subkeys(root), std::vector<std::string>{"A"});
  for (HKEY h : {key, again, third, root}) EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_BADKEY);  // closed already
  EXPECT_EQ(RegCloseKey(HKEY_CLASSES_ROOT), ERROR_SUCCESS);
}

TEST_F(RegistryTest, DeleteTakesTheWholeTree) {
  for (LPCSTR path : {"Keep", "Gone\\a\\b", "Gone\\c", "Gone\\a\\d"}) ASSERT_EQ(Set(path, "v"), ERROR_SUCCESS);
  HKEY inside;
  // Opened before the deletion so that the handle points into a tree that is then removed.
  ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "Gone\\a", &inside), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "gone"), ERROR_SUCCESS);
  EXPECT_EQ(Subkeys(HKEY_CLASSES_ROOT), std::vector<std::string>{"Keep"});
  EXPECT_EQ(Query("Gone\\a\\b"), "<error 2>");
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "Gone"), ERROR_BADKEY);
  // The handle of a deleted key answers ERROR_BADKEY and never brings the
  // key back; closing it still frees it.
  EXPECT_EQ(Query(nullptr, 256, inside), "<error 2>");
  EXPECT_EQ(Set("b", "again", inside), ERROR_BADKEY);
  HKEY sub;
  EXPECT_EQ(RegCreateKey(inside, "b", &sub), ERROR_BADKEY);
  EXPECT_EQ(Query("Gone"), "<error 2>");
  EXPECT_EQ(RegCloseKey(inside), ERROR_SUCCESS);
  // A key deleted through its own handle.
  HKEY keep;
  ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "Keep", &keep), ERROR_SUCCESS);
  // With a null subkey the key behind the handle is deleted. The handle still has to be closed
  // afterwards.
  EXPECT_EQ(RegDeleteKey(keep, nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(Subkeys(HKEY_CLASSES_ROOT).empty());
  RegCloseKey(keep);
}

TEST_F(RegistryTest, ErrorsOfTheCalls) {
  ASSERT_EQ(Set("K", "v"), ERROR_SUCCESS);
  HKEY h;
  char buf[16];
  LONG size = sizeof buf;
  LONG zero = 0;
  const HKEY notOpen = 0x12345;
  // The calls run while the table is being initialised, in the order of its rows, and the loop
  // below just compares stored results. They share h, buf and size, so a new row has to allow for
  // what earlier rows did to them.
  struct Case {
    const char* what;
    LONG status, expected;
  } cases[] = {
      {"open through a handle that is not open", RegOpenKey(notOpen, "K", &h), ERROR_BADKEY},
      {"open with handle 0", RegOpenKey(0, "K", &h), ERROR_BADKEY},
      {"open without a result", RegOpenKey(HKEY_CLASSES_ROOT, "K", nullptr), ERROR_INVALID_PARAMETER},
      {"create without a result", RegCreateKey(HKEY_CLASSES_ROOT, "K", nullptr), ERROR_INVALID_PARAMETER},
      {"query a missing key", RegQueryValue(HKEY_CLASSES_ROOT, "Missing", buf, &size), ERROR_BADKEY},
      {"query into no buffer", RegQueryValue(HKEY_CLASSES_ROOT, "K", nullptr, &size), ERROR_INVALID_PARAMETER},
      {"query without a size", RegQueryValue(HKEY_CLASSES_ROOT, "K", buf, nullptr), ERROR_INVALID_PARAMETER},
      {"query into 0 bytes", RegQueryValue(HKEY_CLASSES_ROOT, "K", buf, &zero), ERROR_INVALID_PARAMETER},
      {"set a type other than REG_SZ", RegSetValue(HKEY_CLASSES_ROOT, "K", 3, "v", 2), ERROR_INVALID_PARAMETER},
      {"set no value", RegSetValue(HKEY_CLASSES_ROOT, "K", REG_SZ, nullptr, 0), ERROR_INVALID_PARAMETER},
      {"delete the root", RegDeleteKey(HKEY_CLASSES_ROOT, nullptr), ERROR_ACCESS_DENIED},
      {"delete a missing key", RegDeleteKey(HKEY_CLASSES_ROOT, "Missing\\Deeper"), ERROR_BADKEY},
      {"enumerate past the end", RegEnumKey(HKEY_CLASSES_ROOT, 1, buf, sizeof buf), ERROR_NO_MORE_ITEMS},
      {"enumerate a missing handle", RegEnumKey(notOpen, 0, buf, sizeof buf), ERROR_BADKEY},
      {"enumerate into 0 bytes", RegEnumKey(HKEY_CLASSES_ROOT, 0, buf, 0), ERROR_INVALID_PARAMETER},
      {"close a handle never opened", RegCloseKey(notOpen), ERROR_BADKEY},
  };
  for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.what;
  // None of the refused calls may have changed the key, not even the attempts to delete the root
  // or set a bad value.
  EXPECT_EQ(Query("K"), "v");
}

TEST_F(RegistryTest, ValuesAndNamesAreTruncatedToTheBuffer) {
  ASSERT_EQ(Set("LongName", "0123456789"), ERROR_SUCCESS);
  // Five bytes hold four characters and the terminator. Eleven fit the whole value, and a single
  // byte has room for the terminator alone. Truncation is not an error.
  EXPECT_EQ(Query("LongName", 5), "0123");
  EXPECT_EQ(Query("LongName", 11), "0123456789");
  EXPECT_EQ(Query("LongName", 1), "");
  char name[5];
  ASSERT_EQ(RegEnumKey(HKEY_CLASSES_ROOT, 0, name, sizeof name), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Long");
}

TEST_F(RegistryTest, LimitsOfNamesDepthAndValues) {
  // A name may have 255 characters. One more is refused as a bad key.
  std::string name255(255, 'n'), name256(256, 'n');
  EXPECT_EQ(Set(name255.c_str(), "v"), ERROR_SUCCESS);
  EXPECT_EQ(Set(name256.c_str(), "v"), ERROR_BADKEY);
  std::string deep64, deep65;
  // Builds 64 levels. The separator at the end adds no level, because empty names are passed over;
  // the extra "k" below makes the 65th, which is refused.
  for (int i = 0; i < 64; ++i) deep64 += "k\\";
  deep65 = deep64 + "k";
  EXPECT_EQ(Set(deep64.c_str(), "bottom"), ERROR_SUCCESS);
  EXPECT_EQ(Query(deep64.c_str()), "bottom");
  EXPECT_EQ(Set(deep65.c_str(), "v"), ERROR_BADKEY);
  EXPECT_EQ(Query(deep65.c_str()), "<error 2>");
  // A value may have 65535 characters, so reading it back takes 65536 bytes with the terminator. A
  // value that is too long is an invalid parameter, unlike a name or path beyond its limit.
  std::string big(65535, 'v');
  EXPECT_EQ(Set("Big", big.c_str()), ERROR_SUCCESS);
  EXPECT_EQ(Query("Big", 65536), big);
  EXPECT_EQ(Set("Big", (big + "v").c_str()), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, TheFileIsPlainTextWithEscapes) {
  ASSERT_EQ(Set(".KWZ", "Vexo"), ERROR_SUCCESS);
  ASSERT_EQ(Set("Vexo\\shell\\open\\command", "kwz %1"), ERROR_SUCCESS);
  ASSERT_EQ(Set("Odd\tName\x01", "line\r\nbreak\x7F\xE9"), ERROR_SUCCESS);
  ASSERT_EQ(Set(nullptr, "root value"), ERROR_SUCCESS);
  // After the header each line is a path, a TAB and a value. The root has an empty path and comes
  // first, and parents precede their children even when their value is empty. Percent signs,
  // control bytes and 0x7F are escaped, so "%1" becomes "%251", while 0xE9 is stored as it is.
  EXPECT_EQ(Database(),
            "KWZREG 1\n"
            "\troot value\n"
            ".KWZ\tVexo\n"
            "Vexo\t\n"
            "Vexo\\shell\t\n"
            "Vexo\\shell\\open\t\n"
            "Vexo\\shell\\open\\command\tkwz %251\n"
            "Odd%09Name%01\tline%0D%0Abreak%7F\xE9\n");
  EXPECT_EQ(Query("odd\tname\x01"), "line\r\nbreak\x7F\xE9");
  EXPECT_EQ(Query(nullptr), "root value");
  // Only the new file is left in the directory.
  for (const std::string& f : Files()) EXPECT_TRUE(f == "REG.DAT" || f == "WIN.INI" || f == "SYSTEM") << f;
}

TEST_F(RegistryTest, ChangesOfAnotherProgramAreSeenAtOnce) {
  ASSERT_EQ(Set("Mine", "1"), ERROR_SUCCESS);
  HKEY mine;
  ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "Mine", &mine), ERROR_SUCCESS);
  // Written as another program might: CRLF line ends, a blank line, a different spelling of the
  // key and a child without a line for its parent.
  WriteDatabase("KWZREG 1\r\nmine\tfrom outside\r\n\r\nOther\\Sub\tx\r\n");
  // The handle was opened before the file was replaced, yet it finds the key again and gives the
  // new value.
  EXPECT_EQ(Query(nullptr, 256, mine), "from outside");
  EXPECT_EQ(Query("Other"), "");  // a parent named only by its child
  EXPECT_EQ(Query("Other\\Sub"), "x");
  RegCloseKey(mine);
}

TEST_F(RegistryTest, AnUnchangedValueWritesNothing) {
  ASSERT_EQ(Set("A\\B", "v"), ERROR_SUCCESS);
  unsigned writes = ShellTestRegistryWrites();
  // The key is found ignoring case and its value is identical, so nothing needs writing. The next
  // call differs in the case of the value alone, and that counts as a change.
  EXPECT_EQ(Set("a\\b", "v"), ERROR_SUCCESS);
  EXPECT_EQ(ShellTestRegistryWrites(), writes);
  EXPECT_EQ(Set("a\\b", "V"), ERROR_SUCCESS);  // values keep their case
  EXPECT_EQ(ShellTestRegistryWrites(), writes + 1);
}

TEST_F(RegistryTest, AFailedWriteLeavesTheFileAsItWas) {
  ASSERT_EQ(Set("Old", "kept"), ERROR_SUCCESS);
  std::string before = Database();
  // The argument counts writes from now on: 2 lets the next one through and fails the one after, 1
  // fails the next, and 0 disarms the hook.
  ShellTestFailRegistryWrite(2);
  EXPECT_EQ(Set("First", "written"), ERROR_SUCCESS);
  std::string afterFirst = Database();
  // The second change fails half-way through its new file.
  HKEY key;
  EXPECT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "Second", &key), ERROR_CANTWRITE);
  EXPECT_EQ(Set("Old", "changed"), ERROR_SUCCESS);  // the hook fired once
  ShellTestFailRegistryWrite(1);
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "Old"), ERROR_CANTWRITE);
  // After a failed write the calls must show the old state too, not a change that never reached
  // the file.
  EXPECT_EQ(Query("Old"), "changed");
  ShellTestFailRegistryWrite(1);
  EXPECT_EQ(Set("Old", "lost"), ERROR_CANTWRITE);
  EXPECT_EQ(Query("Old"), "changed");
  EXPECT_EQ(Query("Second"), "<error 2>");
  EXPECT_NE(afterFirst, before);
  for (const std::string& f : Files()) EXPECT_TRUE(f == "REG.DAT" || f == "WIN.INI" || f == "SYSTEM") << f;
}

// Damaged files: what is read, and that no change is written over them.
TEST_F(RegistryTest, ADamagedFileIsReadAsFarAsItIsSound) {
  // Each row puts a sound key A before the damage. Reading stops at the first bad line, so C is
  // not read in the "no TAB" row although its own line is sound. The last line in the first row
  // lacks its newline and may have been cut, so it isn't believed.
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> keys;  // top-level keys read
  } cases[] = {
      {"a cut last line", "KWZREG 1\nA\t1\nB\t2", {"A"}},
      {"no TAB", "KWZREG 1\nA\t1\nB 2\nC\t3\n", {"A"}},
      {"a cut escape", "KWZREG 1\nA\t1\nB\t%4\n", {"A"}},
      {"a bad escape", "KWZREG 1\nA\t1\nB\t%G1\n", {"A"}},
      {"an escaped zero", "KWZREG 1\nA\t1\nB%00\t2\n", {"A"}},
      {"an escaped separator in a name", "KWZREG 1\nA\t1\nB%5CC\t2\n", {"A"}},
      {"a bare control byte", "KWZREG 1\nA\t1\nB\t2\x01\n", {"A"}},
      {"a second TAB", "KWZREG 1\nA\t1\nB\t2\t3\n", {"A"}},
      {"an empty name", "KWZREG 1\nA\t1\nB\\\\C\t2\n", {"A"}},
      {"a name too long", "KWZREG 1\nA\t1\n" + std::string(256, 'n') + "\t2\n", {"A"}},
      {"too deep", [] {
         std::string s = "KWZREG 1\nA\t1\n";
         // Makes a path of 65 levels, one more than the limit of 64.
         for (int i = 0; i < 65; ++i) s += i ? "\\k" : "k";
         return s + "\t2\n";
       }(), {"A"}},
      {"a value too long", "KWZREG 1\nA\t1\nB\t" + std::string(65536, 'v') + "\n", {"A"}},
      {"a foreign header", "REGEDIT\nA\t1\n", {}},
      {"binary bytes", std::string("\0\x01\x02\xFF", 4), {}},
  };
  for (const Case& c : cases) {
    WriteDatabase(c.text);
    EXPECT_EQ(Subkeys(HKEY_CLASSES_ROOT), c.keys) << c.what;
    // A change would have to write the database out again and would lose whatever could not be
    // read, so changes are refused while the file is damaged.
    EXPECT_EQ(Set("New", "x"), ERROR_BADDB) << c.what;
    HKEY key;
    EXPECT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "New", &key), ERROR_BADDB) << c.what;
    // Where no key was read there is no A to delete, and the call would have a different reason to
    // fail.
    if (!c.keys.empty()) {
      EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "A"), ERROR_BADDB) << c.what;
    }
    EXPECT_EQ(Database(), c.text) << c.what;
  }
  // Removing the damaged file starts an empty database.
  std::remove(In("REG.DAT").c_str());
  EXPECT_EQ(Set("New", "x"), ERROR_SUCCESS);
}

TEST_F(RegistryTest, UnreadableFilesAreNotReplaced) {
  // A directory under the file's name cannot be opened.
  ASSERT_EQ(mkdir(In("REG.DAT").c_str(), 0755), 0);
  // Reading treats a file that can't be opened like a missing key. Writing must tell the two
  // apart, or it would replace a database it never saw.
  EXPECT_EQ(Query("A"), "<error 2>");
  EXPECT_EQ(Set("A", "x"), ERROR_CANTOPEN);
  rmdir(In("REG.DAT").c_str());
  // A file that fails part-way through reading.
  ASSERT_EQ(Set("A", "x"), ERROR_SUCCESS);
  ASSERT_EQ(Set("B", "y"), ERROR_SUCCESS);
  std::string before = Database();
  KernelTestFailReadsAfter(12);
  // The change needs the old contents first. If they can't be read in full, writing would drop the
  // rest, so the call gives up and the file keeps its bytes.
  EXPECT_EQ(Set("C", "z"), ERROR_CANTREAD);
  // Puts the limit out of reach again so that later reads don't fail.
  KernelTestFailReadsAfter(0xFFFFFFFF);
  EXPECT_EQ(Database(), before);
}

TEST_F(RegistryTest, RandomBytesNeverCrashTheReader) {
  // The fixed seed gives the same inputs on each run, so a failure can be repeated.
  std::mt19937 random(115);
  const std::string alphabet = "KWZREG 1\n\t\\%0A9Fz\x01\r\xFF";
  for (int round = 0; round < 300; ++round) {
    // Odd rounds start with a valid header, so the random bytes get as far as the line parser.
    // Even rounds have none put in front and mostly try the header check. The alphabet favours
    // characters that mean something in the format.
    std::string text = round % 2 ? "KWZREG 1\n" : "";
    size_t length = random() % 200;
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    WriteDatabase(text);
    std::vector<std::string> keys = Subkeys(HKEY_CLASSES_ROOT);
    // The result is dropped, but Query still checks the reported size against the string it got.
    for (const std::string& k : keys) Query(k.c_str());
  }
}

}  // namespace
