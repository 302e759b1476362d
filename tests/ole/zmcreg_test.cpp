/*
 * Registers OLE class records in a registration database kept as one file, then compares the
 * resulting keys, the return values and the number of registry writes with what is expected. Most
 * database tests start from one baseline record and alter a copy of it, and a recursive walk turns
 * the database into a map so that a stray key shows as clearly as a missing one. Write failures
 * are injected by number and have to be switched off again with 0. The rest covers the command
 * line parser, lookups over several registered classes, and the same functions reached through the
 * shared library's ordinals.
 */
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../platform/kernel/kernel_test_util.h"
#include "ole/c/zmcreg.h"

namespace {

using Entries = std::map<std::string, std::string>;

// The registry state of a test is the file REG.DAT in the fixture's directory. Removing that file
// or writing an earlier text over it resets the database in the middle of a test, which the loops
// below rely on.
class ZmcregTest : public kerneltest::WindowsDirTest {
 protected:
  // A failed ASSERT can leave a test while a write failure is still armed. Disarming comes first,
  // so that the failure cannot hit a later registry write.
  void TearDown() override {
    ShellTestFailRegistryWrite(0);
    WindowsDirTest::TearDown();
  }
  std::string Database() const { return ReadFile(In("REG.DAT")); }
  void WriteDatabase(const std::string& text) const { WriteFile(In("REG.DAT"), text); }
};

std::string Value(const std::string& path) {
  char buf[4096];
  LONG size = sizeof buf;
  if (RegQueryValue(HKEY_CLASSES_ROOT, path.c_str(), buf, &size) != ERROR_SUCCESS) return "<none>";
  return buf;
}

// Adds the keys below path to out, depth first, a parent before its children. It returns void
// because ASSERT needs that, and a failed ASSERT leaves this one call, not the test.
void Walk(const std::string& path, Entries* out) {
  HKEY key;
  ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, path.empty() ? nullptr : path.c_str(), &key), ERROR_SUCCESS);
  char name[256];
  for (DWORD i = 0; RegEnumKey(key, i, name, sizeof name) == ERROR_SUCCESS; ++i) {
    // Top-level keys get no leading backslash: "OrlavanVexo" under the root, then
    // "OrlavanVexo\shell" one level down. The expected maps are spelled the same way.
    std::string child = path.empty() ? name : path + "\\" + name;
    (*out)[child] = Value(child);
    Walk(child, out);
  }
  RegCloseKey(key);
}

// Every key of the database with its value.
Entries AllEntries() {
  Entries entries;
  Walk("", &entries);
  return entries;
}

// The record stores a pointer to this array, so the array has to outlive the function that fills
// the record.
const char* const kExtensions[] = {".KWZ"};

// Returns the baseline record by value, so a case can alter its copy without touching the next
// one. The empty braces zero the fields first, which leaves the verb names past the first null.
OleServerInfo ProgramRecord() {
  OleServerInfo info{};
  info.className = "OrlavanVexo";
  info.description = "Orlavan Vexo Drawing";
  info.serverPath = "/opt/kwz/KWZ";
  info.handlerPath = "/opt/kwz/QWHANDLE.DLL";
  info.setDataFormats = "Native";
  info.requestDataFormats = "Native, CF_METAFILEPICT, CF_DIB";
  info.openCommand = "/opt/kwz/KWZ %1";
  info.printCommand = "/opt/kwz/KWZ /p %1";
  info.verbCount = 1;
  info.verbs[0] = "Edit";
  info.extensionCount = 1;
  info.extensions = kExtensions;
  return info;
}

// Keys such as "shell" and "protocol" carry no value of their own. They exist as parents of deeper
// keys and so appear with an empty string.
const Entries kProgramEntries = {
    {".KWZ", "OrlavanVexo"},
    {"OrlavanVexo", "Orlavan Vexo Drawing"},
    {"OrlavanVexo\\shell", ""},
    {"OrlavanVexo\\shell\\print", ""},
    {"OrlavanVexo\\shell\\print\\command", "/opt/kwz/KWZ /p %1"},
    {"OrlavanVexo\\shell\\open", ""},
    {"OrlavanVexo\\shell\\open\\command", "/opt/kwz/KWZ %1"},
    {"OrlavanVexo\\protocol", ""},
    {"OrlavanVexo\\protocol\\StdFileEditing", ""},
    {"OrlavanVexo\\protocol\\StdFileEditing\\server", "/opt/kwz/KWZ"},
    {"OrlavanVexo\\protocol\\StdFileEditing\\verb", ""},
    {"OrlavanVexo\\protocol\\StdFileEditing\\verb\\0", "Edit"},
    {"OrlavanVexo\\protocol\\StdFileEditing\\handler", "/opt/kwz/QWHANDLE.DLL"},
    {"OrlavanVexo\\protocol\\StdFileEditing\\SetDataFormats", "Native"},
    {"OrlavanVexo\\protocol\\StdFileEditing\\RequestDataFormats", "Native, CF_METAFILEPICT, CF_DIB"},
};

TEST_F(ZmcregTest, RegisteringWritesTheClassLayout) {
  OleServerInfo info = ProgramRecord();
  // On the empty database the check answers 0. Together with the 1 after registering, this shows
  // that the check really reads the entries.
  EXPECT_EQ(OLESCHECKKEYVALUES(&info), 0);
  ASSERT_EQ(OLESREGISTERDATABASE(&info), 1);
  EXPECT_EQ(AllEntries(), kProgramEntries);
  EXPECT_EQ(OLESCHECKKEYVALUES(&info), 1);
  // The keys are written in the record's order: description, print
  // command, open command, the protocol tree, the verbs.
  std::string file = Database();
  // The map sorts its keys, so the order of writing can be seen in the file's text alone. A second
  // key that was missing would give npos and pass, which the map comparison above has already
  // ruled out.
  EXPECT_LT(file.find("OrlavanVexo\\shell\\print\\command"), file.find("OrlavanVexo\\shell\\open\\command"));
  // The tab keeps the search from matching the longer "verb\0" key, because it asks for "verb"
  // with a tab right after it.
  EXPECT_LT(file.find("StdFileEditing\\server"), file.find("StdFileEditing\\verb\t"));
}

TEST_F(ZmcregTest, OptionalEntriesAreWrittenOnlyWhenGiven) {
  const char* const twoExtensions[] = {".VXO", ".VX2"};
  OleServerInfo info{};
  info.className = "Bare";
  info.verbCount = 3;
  info.verbs[0] = "Edit";
  info.verbs[1] = nullptr;  // an unnamed verb
  info.verbs[2] = "Play";
  info.extensionCount = 2;
  info.extensions = twoExtensions;
  ASSERT_EQ(OLESREGISTERDATABASE(&info), 1);
  // A null description and a null server path still give keys with empty values, while null
  // commands, handler and formats give no key. The unnamed verb keeps its number with an empty
  // value, so "Play" stays verb 2.
  const Entries expected = {
      {".VXO", "Bare"},
      {".VX2", "Bare"},
      {"Bare", ""},
      {"Bare\\protocol", ""},
      {"Bare\\protocol\\StdFileEditing", ""},
      {"Bare\\protocol\\StdFileEditing\\server", ""},
      {"Bare\\protocol\\StdFileEditing\\verb", ""},
      {"Bare\\protocol\\StdFileEditing\\verb\\0", "Edit"},
      {"Bare\\protocol\\StdFileEditing\\verb\\1", ""},
      {"Bare\\protocol\\StdFileEditing\\verb\\2", "Play"},
  };
  EXPECT_EQ(AllEntries(), expected);
  EXPECT_EQ(OLESCHECKKEYVALUES(&info), 1);
}

TEST_F(ZmcregTest, AnEqualRecordWritesNothing) {
  OleServerInfo info = ProgramRecord();
  ASSERT_EQ(OLESREGISTERDATABASE(&info), 1);
  struct Case {
    const char* what;
    void (*change)(OleServerInfo*);
  } cases[] = {
      {"the same record", [](OleServerInfo*) {}},
      {"in other case", [](OleServerInfo* i) {
         // The entries were registered in the baseline's spelling, so these values match only if
         // class name, values and verb names are compared without regard to case.
         i->className = "ORLAVANVEXO";
         i->description = "orlavan vexo drawing";
         i->serverPath = "/OPT/KWZ/KWZ";
         i->printCommand = "/OPT/KWZ/KWZ /P %1";
         i->verbs[0] = "EDIT";
       }},
      {"without a description", [](OleServerInfo* i) { i->description = nullptr; }},
      {"without a server path", [](OleServerInfo* i) { i->serverPath = nullptr; }},
  };
  for (const Case& c : cases) {
    OleServerInfo changed = ProgramRecord();
    c.change(&changed);
    // The return value is 1 whether or not something was written, so the write counter has to
    // prove that the record was left alone. It is read before both calls and covers the check as
    // well.
    unsigned writes = ShellTestRegistryWrites();
    EXPECT_EQ(OLESCHECKKEYVALUES(&changed), 1) << c.what;
    EXPECT_EQ(OLESREGISTERDATABASE(&changed), 1) << c.what;
    EXPECT_EQ(ShellTestRegistryWrites(), writes) << c.what;
  }
  // Extension keys are not compared: a missing one is not written again.
  ASSERT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, ".KWZ"), ERROR_SUCCESS);
  // The counter is read again after the deletion, so that the deletion is not counted against the
  // registration.
  unsigned writes = ShellTestRegistryWrites();
  EXPECT_EQ(OLESREGISTERDATABASE(&info), 1);
  EXPECT_EQ(ShellTestRegistryWrites(), writes);
  EXPECT_EQ(Value(".KWZ"), "<none>");
}

// A record that differs rewrites the whole tree: a key of the old tree that
// no record writes is gone, and the entries are those of the new record.
TEST_F(ZmcregTest, AChangedRecordRewritesTheWholeTree) {
  // Both strings are 100 characters long and share their first 90. A comparison that stopped at 80
  // would take them for equal.
  static const std::string longValue(100, 'x');
  static const std::string longOther = std::string(90, 'x') + std::string(10, 'y');
  struct Case {
    const char* what;
    void (*change)(OleServerInfo*);
  } cases[] = {
      {"another print command", [](OleServerInfo* i) { i->printCommand = "/opt/kwz/KWZ -p %1"; }},
      {"another verb name", [](OleServerInfo* i) { i->verbs[0] = "Open"; }},
      {"a second verb", [](OleServerInfo* i) {
         i->verbCount = 2;
         i->verbs[1] = "Show";
       }},
      {"another description", [](OleServerInfo* i) { i->description = "Vexo"; }},
      {"another server", [](OleServerInfo* i) { i->serverPath = "/usr/bin/kwz"; }},
      {"no object handler any more", [](OleServerInfo* i) { i->handlerPath = nullptr; }},
      {"no open command any more", [](OleServerInfo* i) { i->openCommand = nullptr; }},
      {"no verb any more", [](OleServerInfo* i) { i->verbCount = 0; }},
  };
  for (const Case& c : cases) {
    // Without the file the case starts from an empty database, so no entries of the previous case
    // can help or disturb it.
    std::remove(In("REG.DAT").c_str());
    OleServerInfo info = ProgramRecord();
    ASSERT_EQ(OLESREGISTERDATABASE(&info), 1);
    // This key is in no record, so it disappears only if the old tree is deleted and not merely
    // overwritten. The size counts the closing zero: three letters and 1 make 4.
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "OrlavanVexo\\Stray", REG_SZ, "old", 4), ERROR_SUCCESS);
    OleServerInfo changed = ProgramRecord();
    c.change(&changed);
    // A handler or open command that the record has lost counts as a difference, and so does a
    // verb count that fell from 1 to 0. A null description or server path does not.
    EXPECT_EQ(OLESCHECKKEYVALUES(&changed), 0) << c.what;
    EXPECT_EQ(OLESREGISTERDATABASE(&changed), 1) << c.what;
    EXPECT_EQ(OLESCHECKKEYVALUES(&changed), 1) << c.what;
    // The expected entries are not spelled out per case. The same record registered into an empty
    // database gives the reference, and the rewritten tree has to equal it, with no remains of the
    // old one.
    Entries rewritten = AllEntries();
    std::remove(In("REG.DAT").c_str());
    ASSERT_EQ(OLESREGISTERDATABASE(&changed), 1);
    EXPECT_EQ(rewritten, AllEntries()) << c.what;
  }
  // Values differing past their 80th character differ.
  std::remove(In("REG.DAT").c_str());
  OleServerInfo info = ProgramRecord();
  info.handlerPath = longValue.c_str();
  ASSERT_EQ(OLESREGISTERDATABASE(&info), 1);
  info.handlerPath = longOther.c_str();
  EXPECT_EQ(OLESCHECKKEYVALUES(&info), 0);
  EXPECT_EQ(OLESREGISTERDATABASE(&info), 1);
  EXPECT_EQ(Value("OrlavanVexo\\protocol\\StdFileEditing\\handler"), longOther);
  // The registered value is the first 100 of these 101 characters, so a comparison bounded by the
  // registered length would wrongly report a match.
  std::string longer = longOther + "z";
  info.handlerPath = longer.c_str();
  EXPECT_EQ(OLESCHECKKEYVALUES(&info), 0);  // a registered prefix is not the value
}

TEST_F(ZmcregTest, ANullDescriptionRegistersEmptyAndIsNotCompared) {
  OleServerInfo info = ProgramRecord();
  info.description = nullptr;
  ASSERT_EQ(OLESREGISTERDATABASE(&info), 1);
  EXPECT_EQ(Value("OrlavanVexo"), "");
  // The registered value changes from "" to a text the record knows nothing of, and the check
  // still answers 1. A null field therefore means that the value is not looked at, not that it
  // must be empty.
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "OrlavanVexo", REG_SZ, "Set elsewhere", 14), ERROR_SUCCESS);
  EXPECT_EQ(OLESCHECKKEYVALUES(&info), 1);
}

// The old database: the program's class with a key of its own, and ".VXO"
// belonging to another class, with a subkey.
void WriteOldEntries() {
  OleServerInfo info = ProgramRecord();
  ASSERT_EQ(OLESREGISTERDATABASE(&info), 1);
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "OrlavanVexo\\Extra", REG_SZ, "kept", 5), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".VXO", REG_SZ, "OtherClass", 11), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".VXO\\ShellNew", REG_SZ, "new", 4), ERROR_SUCCESS);
}

const char* const kTwoExtensions[] = {".KWZ", ".VXO"};

// Differs from the old entries in the print command and a second verb, which forces a rewrite, and
// it also claims ".VXO" from the other class. Its ".KWZ" entry already has the right value and
// costs no write.
OleServerInfo NewRecord() {
  OleServerInfo info = ProgramRecord();
  info.printCommand = "/opt/kwz/KWZ -p %1";
  info.verbCount = 2;
  info.verbs[1] = "Show";
  info.extensionCount = 2;
  info.extensions = kTwoExtensions;
  return info;
}

// Every write of a rewrite in turn fails part-way: the old entries stay
// whole. Only the extension write may fail without failing the rewrite,
// and then that extension keeps its old entries.
TEST_F(ZmcregTest, AWriteFailingMidwayKeepsThePreviousEntries) {
  WriteOldEntries();
  // The raw text is kept for putting the database back before each attempt, and the map for
  // comparing it afterwards.
  const std::string oldFile = Database();
  const Entries oldEntries = AllEntries();
  OleServerInfo info = NewRecord();
  // A full run without failures counts the writes of one rewrite, so the loop below can fail each
  // in turn without a fixed number. The lower bound that follows keeps the loop from passing with
  // too few steps.
  unsigned before = ShellTestRegistryWrites();
  ASSERT_EQ(OLESREGISTERDATABASE(&info), 1);
  unsigned rewriteWrites = ShellTestRegistryWrites() - before;
  ASSERT_GT(rewriteWrites, 10u);
  // The writes: the deletion of the old tree, the ".VXO" value, then the
  // class's entries.
  constexpr unsigned kExtensionWrite = 2;
  for (unsigned n = 1; n <= rewriteWrites; ++n) {
    // The previous attempt may have changed the database, so each one starts from the same old
    // text. Writing the file directly happens before the failure is armed.
    WriteDatabase(oldFile);
    ShellTestFailRegistryWrite(n);
    int result = OLESREGISTERDATABASE(&info);
    ShellTestFailRegistryWrite(0);
    if (n == kExtensionWrite) {
      // The class's own entries are complete here, and the check does not compare extension keys.
      // That is why both calls answer 1 although ".VXO" still belongs to the other class.
      EXPECT_EQ(result, 1) << "write " << n;
      EXPECT_EQ(OLESCHECKKEYVALUES(&info), 1) << "write " << n;
      EXPECT_EQ(Value(".VXO"), "OtherClass");
      EXPECT_EQ(Value(".VXO\\ShellNew"), "new");
    } else {
      EXPECT_EQ(result, 0) << "write " << n;
      // From write 3 on, ".VXO" has already been given to the new class when the failure comes.
      // Equality with the whole old map shows that this change is undone too, along with the
      // deletion of the tree.
      EXPECT_EQ(AllEntries(), oldEntries) << "write " << n;
    }
  }
  // A first registration that fails leaves no trace of the class. (The
  // four writes of the two extension keys come first and do not fail it.)
  for (unsigned n = 5; n <= 16; ++n) {
    std::remove(In("REG.DAT").c_str());
    ShellTestFailRegistryWrite(n);
    EXPECT_EQ(OLESREGISTERDATABASE(&info), 0) << "write " << n;
    ShellTestFailRegistryWrite(0);
    // The empty map covers the extension keys as well: their four writes, a key and a value for
    // both, had succeeded before write n and are taken back.
    EXPECT_EQ(AllEntries(), Entries{}) << "write " << n;
  }
  // With the failure switched off the same record registers, so the failed attempts left nothing
  // behind that blocks a later one.
  EXPECT_EQ(OLESREGISTERDATABASE(&info), 1);
  EXPECT_EQ(OLESCHECKKEYVALUES(&info), 1);
}

TEST_F(ZmcregTest, AKeyWhoseValueCannotBeSetIsDeletedOnlyWhenNew) {
  // Setting the deeper key creates ".VXO" as its parent with an empty value. The key therefore
  // exists before regkeycreate is asked to give it one.
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".VXO\\ShellNew", REG_SZ, "new", 4), ERROR_SUCCESS);
  ShellTestFailRegistryWrite(1);  // the value (the key is there already)
  EXPECT_EQ(regkeycreate(".VXO", "", "OrlavanVexo"), 0);
  EXPECT_EQ(Value(".VXO"), "");
  EXPECT_EQ(Value(".VXO\\ShellNew"), "new");
  ShellTestFailRegistryWrite(2);  // the key is made, its value fails
  // The first two arguments are joined as they are, so the second brings its own backslash: "New"
  // and "\Key" name "New\Key".
  EXPECT_EQ(regkeycreate("New", "\\Key", "value"), 0);
  EXPECT_EQ(Value("New\\Key"), "<none>");
  ShellTestFailRegistryWrite(0);
  EXPECT_EQ(regkeycreate("New", "\\Key", "value"), 1);
  EXPECT_EQ(Value("New\\Key"), "value");
  // A null entry inside the list is skipped. It counts towards the 3 but neither ends the list nor
  // makes the call fail, so ".B" after it is still registered.
  const char* const extensions[] = {".A", nullptr, ".B"};
  EXPECT_EQ(DBREGISTEREXTENSIONS(extensions, "Cls", 3), 1);
  EXPECT_EQ(Value(".A") + Value(".B"), "ClsCls");
}

TEST_F(ZmcregTest, RecordsThatCannotBeRegisteredWriteNothing) {
  struct Case {
    const char* what;
    void (*change)(OleServerInfo*);
  } cases[] = {
      {"no class name", [](OleServerInfo* i) { i->className = nullptr; }},
      {"an empty class name", [](OleServerInfo* i) { i->className = ""; }},
      {"four verbs", [](OleServerInfo* i) { i->verbCount = 4; }},
      {"a negative verb count", [](OleServerInfo* i) { i->verbCount = -1; }},
      {"a negative extension count", [](OleServerInfo* i) { i->extensionCount = -1; }},
  };
  // Three verbs are accepted in an earlier test, so four is the first count over the limit. The
  // cases share one database, and the single look at it after the loop shows that none of them
  // wrote.
  for (const Case& c : cases) {
    OleServerInfo info = ProgramRecord();
    c.change(&info);
    EXPECT_EQ(OLESREGISTERDATABASE(&info), 0) << c.what;
    EXPECT_EQ(OLESCHECKKEYVALUES(&info), 0) << c.what;
    EXPECT_EQ(OLESREGISTERVERBS(&info), 0) << c.what;
  }
  EXPECT_EQ(OLESREGISTERDATABASE(nullptr), 0);
  EXPECT_EQ(AllEntries(), Entries{});
}

// ---- The command line -------------------------------------------------------

TEST(OleParse, TheEmbeddingSwitchAndTheFileName) {
  // The switch would take characters 252 to 261, past the 254 that are looked at, so it is not
  // found.
  std::string longLine = std::string(250, 'a') + " -Embedding x";
  // The name starts after 200 + 12 = 212 characters, which leaves 254 - 212 = 42 of its 88 letters
  // inside the limit. With blanking on, 12 + 42 = 54 characters become spaces and the last 46
  // letters stay.
  std::string cutName = std::string(200, 'a') + " -Embedding " + std::string(88, 'n');
  struct Case {
    std::string line;
    // With 1 the switch and the file name are overwritten by spaces and the line keeps its length:
    // a space, the 10-character switch, a space and an 11-character name make 23. With 0 the line
    // stays as it was. A following word that starts with a dash or slash is not taken as the name.
    int16_t blank;
    int result;
    std::string name;
    std::string lineAfter;
  } cases[] = {
      {"KWZ -eMbEdDiNg drawing.kwz", 1, 1, "DRAWING.KWZ", "KWZ" + std::string(23, ' ')},
      {"KWZ -eMbEdDiNg drawing.kwz", 0, 1, "DRAWING.KWZ", "KWZ -eMbEdDiNg drawing.kwz"},
      {"KWZ -Embedding   draw.kwz  -p", 1, 1, "DRAW.KWZ", "KWZ" + std::string(22, ' ') + "  -p"},
      {"kwz /EMBEDDING -other", 1, 1, "", "kwz" + std::string(12, ' ') + "-other"},
      {"kwz /embedding /other", 0, 1, "", "kwz /embedding /other"},
      {"-Embedding", 1, 1, "", std::string(10, ' ')},
      {"kwz -Embedding\tfile", 1, 1, "FILE", "kwz" + std::string(16, ' ')},
      // The dash form is looked for first.
      {"/embedding a -embedding b", 1, 1, "B", "/embedding a" + std::string(13, ' ')},
      {"kwz drawing.kwz", 1, 0, "", "kwz drawing.kwz"},
      {"kwz Embedding", 1, 0, "", "kwz Embedding"},
      {"", 1, 0, "", ""},
      // Only the first 254 characters are looked at.
      {longLine, 1, 0, "", longLine},
      {cutName, 1, 1, std::string(42, 'N'),
       std::string(200, 'a') + std::string(54, ' ') + std::string(46, 'n')},
  };
  for (const Case& c : cases) {
    // The parser may blank the line in place, so it gets a writable copy with its own closing
    // zero.
    std::vector<char> line(c.line.begin(), c.line.end());
    line.push_back('\0');
    char out[kOleParseBufferBytes];
    // The filler is no zero byte, so reading the result as a string works only if the parser ended
    // it, even when there is no name.
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(OLESWINPARSE(line.data(), out, c.blank), c.result) << c.line;
    EXPECT_EQ(std::string(out), c.name) << c.line;
    EXPECT_EQ(std::string(line.data()), c.lineAfter) << c.line;
  }
  char out[8] = "x";
  EXPECT_EQ(OLESWINPARSE(nullptr, out, 1), 0);
  EXPECT_STREQ(out, "");
}

// ---- Queries over several classes -------------------------------------------

class ZmcregQueryTest : public ZmcregTest {
 protected:
  // The plain "txtfile" class is placed between OLE classes, so the queries have to pass over it.
  // The base setup runs first because the registrations need its directory.
  void SetUp() override {
    ZmcregTest::SetUp();
    OleServerInfo program = ProgramRecord();
    ASSERT_EQ(OLESREGISTERDATABASE(&program), 1);
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "txtfile", REG_SZ, "Text Document", 14), ERROR_SUCCESS);
    OleServerInfo presentation{};
    presentation.className = "JYRPres20";
    presentation.description = "Presentation";
    presentation.serverPath = "/opt/jyr/JYR";
    presentation.verbCount = 2;
    presentation.verbs[0] = "Show";
    presentation.verbs[1] = "Edit";
    ASSERT_EQ(OLESREGISTERDATABASE(&presentation), 1);
    OleServerInfo another{};
    another.className = "Another";
    another.description = longDescription_.c_str();
    ASSERT_EQ(OLESREGISTERDATABASE(&another), 1);
  }
  // 70 + 20 = 90 characters, longer than the 74 that the queries below return.
  const std::string longDescription_ = std::string(70, 'D') + "escription of eighty";
};

TEST_F(ZmcregQueryTest, EnumerationFindsTheOleClassesInTurn) {
  HKEY root = REGOPENROOT();
  ASSERT_NE(root, 0u);
  std::vector<std::string> found;
  int16_t index = 0;
  char name[kRegClassNameBytes], description[kRegDescriptionBytes];
  // The call moves index forward to the class it found, and the caller adds 1 to go on. The
  // top-level keys are ".KWZ" 0, "OrlavanVexo" 1, "txtfile" 2, "JYRPres20" 3 and "Another" 4, so
  // the classes come back at 1, 3 and 4.
  while (REGENUMSERVERNAME(root, &index, name, description) == 1) {
    found.push_back(std::string(name) + "=" + description + "@" + std::to_string(index));
    ++index;
  }
  EXPECT_EQ(name[0], '\0');
  EXPECT_EQ(found, (std::vector<std::string>{"OrlavanVexo=Orlavan Vexo Drawing@1", "JYRPres20=Presentation@3",
                                             "Another=" + longDescription_.substr(0, 74) + "@4"}));
  EXPECT_EQ(REGCLOSEROOT(root), ERROR_SUCCESS);
  EXPECT_EQ(REGCLOSEROOT(root), ERROR_BADKEY);
  // Index 0 has classes after it, so the 0 returned next comes from the closed root and not from
  // reaching the end.
  index = 0;
  EXPECT_EQ(REGENUMSERVERNAME(root, &index, name, description), 0);  // a closed root
}

TEST_F(ZmcregQueryTest, ClassesByDescriptionExtensionAndVerb) {
  char out[kRegExtClassBytes];
  EXPECT_EQ(REGGETCLASSNAME("presentation", out), 1);
  EXPECT_STREQ(out, "JYRPres20");
  // Descriptions compare whole, past what the enumeration shows.
  EXPECT_EQ(REGGETCLASSNAME(longDescription_.c_str(), out), 1);
  EXPECT_STREQ(out, "Another");
  EXPECT_EQ(REGGETCLASSNAME(longDescription_.substr(0, 74).c_str(), out), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(REGGETCLASSNAME("Text Document", out), 0);  // not an OLE class

  EXPECT_EQ(REGGETSERVERNAME("jyrpres20", out), 1);
  EXPECT_STREQ(out, "Presentation");
  // For an unknown class the output is the name that was asked for, cut to 74 characters if it is
  // longer, and the return value tells the caller that it is no description.
  EXPECT_EQ(REGGETSERVERNAME("Unregistered", out), 0);
  EXPECT_STREQ(out, "Unregistered");
  std::string longName(100, 'c');
  EXPECT_EQ(REGGETSERVERNAME(longName.c_str(), out), 0);
  EXPECT_EQ(std::string(out), longName.substr(0, 74));

  EXPECT_EQ(REGGETVERBNAME("JYRPres20", 1, out), 1);
  EXPECT_STREQ(out, "Edit");
  EXPECT_EQ(REGGETVERBNAME("JYRPres20", 0x00010000, out), 1);  // the low 16 bits: verb 0
  EXPECT_STREQ(out, "Show");
  EXPECT_EQ(REGGETVERBNAME("JYRPres20", 2, out), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(REGGETVERBNAME("Unregistered", 0, out), 0);

  // This query returns a registry status, where success is 0, while the neighbouring ones return 1
  // for success. A caller must not test them alike.
  EXPECT_EQ(REGGETCLASSFROMEXT(".kwz", out), ERROR_SUCCESS);
  EXPECT_STREQ(out, "OrlavanVexo");
  std::strcpy(out, "stale");
  EXPECT_EQ(REGGETCLASSFROMEXT(".none", out), ERROR_BADKEY);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(REGGETCLASSFROMEXT("", out), ERROR_BADKEY);

  EXPECT_EQ(OLESISINREGISTERDATABASE("JYRPres20"), 1);
  EXPECT_EQ(OLESISINREGISTERDATABASE("Another"), 1);  // a value longer than the probe
  EXPECT_EQ(OLESISINREGISTERDATABASE("JYRPres21"), 0);
  EXPECT_EQ(OLESISINREGISTERDATABASE(""), 0);
  EXPECT_EQ(OLESISINREGISTERDATABASE(nullptr), 0);
}

// ---- The library as programs load it ------------------------------------------

TEST_F(ZmcregTest, TheSharedLibraryExportsItsOrdinals) {
  // In Win16 a result below 32 is an error code and not a module handle.
  HINSTANCE lib = LoadLibrary(KWZ_ZMCREG_LIBRARY);
  ASSERT_GE(lib.value, 32);
  // The names stand in ordinal order, so names[ordinal - 1] belongs to ordinal. Looking up both
  // ways has to give one address, and the failed lookup of 15 shows that the list ends at 14.
  const char* const names[] = {"LIBMAIN",           "WEP",
                               "OLESWINPARSE",      "OLESREGISTERDATABASE",
                               "OLESCHECKKEYVALUES", "OLESISINREGISTERDATABASE",
                               "OLESREGISTERVERBS", "REGENUMSERVERNAME",
                               "REGGETCLASSNAME",   "REGGETSERVERNAME",
                               "REGGETVERBNAME",    "REGOPENROOT",
                               "REGCLOSEROOT",      "REGGETCLASSFROMEXT"};
  for (WORD ordinal = 1; ordinal <= 14; ++ordinal) {
    FARPROC proc = GetProcAddress(lib, MAKEINTRESOURCE(ordinal));
    ASSERT_NE(proc, nullptr) << ordinal;
    EXPECT_EQ(GetProcAddress(lib, names[ordinal - 1]), proc) << names[ordinal - 1];
  }
  EXPECT_EQ(GetProcAddress(lib, MAKEINTRESOURCE(15)), nullptr);
  EXPECT_EQ(GetProcAddress(lib, "regkeycreate"), nullptr);  // internal
  EXPECT_EQ(GetModuleHandle("ZMCREG").value, lib.value);

  auto libMain = reinterpret_cast<int (*)(HINSTANCE, WORD, WORD, LPSTR)>(GetProcAddress(lib, MAKEINTRESOURCE(1)));
  auto wep = reinterpret_cast<int (*)(int)>(GetProcAddress(lib, MAKEINTRESOURCE(2)));
  EXPECT_EQ(libMain(lib, 0, 0, nullptr), 1);
  EXPECT_EQ(wep(0), 1);
  auto registerClass =
      reinterpret_cast<OLESREGISTERDATABASEPROC>(GetProcAddress(lib, MAKEINTRESOURCE(ZMCREG_ORD_OLESREGISTERDATABASE)));
  auto isRegistered = reinterpret_cast<OLESISINREGISTERDATABASEPROC>(
      GetProcAddress(lib, MAKEINTRESOURCE(ZMCREG_ORD_OLESISINREGISTERDATABASE)));
  // The class is registered through the library and read back through the registry functions the
  // test itself calls, so both have to work on the same database.
  OleServerInfo info = ProgramRecord();
  EXPECT_EQ(isRegistered("OrlavanVexo"), 0);
  EXPECT_EQ(registerClass(&info), 1);
  EXPECT_EQ(isRegistered("OrlavanVexo"), 1);
  EXPECT_EQ(AllEntries(), kProgramEntries);
  FreeLibrary(lib);
}

}  // namespace
