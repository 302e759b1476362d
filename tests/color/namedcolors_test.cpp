// Named colour sets: text set files in each model, lines that must be
// passed over, set atoms and their running counts, the nearest search and
// binary set files.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "color/namedcolors.h"
#include "model/atoms.h"
#include "model/colormodel.h"
#include "model/liststore.h"

namespace {

// Owns the storage that one command request points to: rq.fileName and rq.textFlag refer to
// members of this same object. A copied SetCall would still point into the original, so calls are
// built in place and their results read from rq afterwards.
struct SetCall {
  char fileName[kSetFileNameChars] = {};
  int16_t textFlag = 0;
  ColorSetRequest rq{};

  // A path longer than the buffer is cut to kSetFileNameChars - 1 characters. Without a file the
  // name is the empty string rather than a null pointer.
  explicit SetCall(int16_t list = LIST_COLOR_SET_259, const std::string& file = "") {
    std::snprintf(fileName, sizeof fileName, "%s", file.c_str());
    rq.fileName = fileName;
    rq.textFlag = &textFlag;
    rq.list = list;
  }
  uint16_t Run(int16_t op) { return NamedColorSetCommand(op, &rq); }
};

class NamedColorsTest : public ::testing::Test {
 protected:
  // Freeing comes before LM_INIT so that no list from an earlier test survives into the new store.
  // CSO_CLEAR then gives the default list an empty set; if that fails, the assertion keeps the
  // test body from running.
  void SetUp() override {
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    MessageBoxJournalClear();
    SetCall clear;
    ASSERT_EQ(clear.Run(CSO_CLEAR), 1);
  }
  void TearDown() override {
    MessageBoxJournalClear();
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
  }
  // The names are fixed, so tests share one folder and files are left behind after a run. A name
  // used for a missing file, such as absent.qwc or nowhere.qwc, must therefore never be written by
  // a test here.
  static std::string TempPath(const char* name) {
    const char* dir = std::getenv("KWZ_WINDIR");
    return std::string(dir ? dir : "/tmp") + "/" + name;
  }
  // Binary mode keeps the "\r\n" of the texts as written. The stream is a temporary that closes at
  // the end of its statement, so the file is complete before the path is returned.
  static std::string WriteFile(const char* name, const std::string& text) {
    std::string path = TempPath(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The set atoms of a list as stored.
  static std::vector<std::vector<uint16_t>> SetAtoms(int16_t list) {
    // The atoms are copied word for word, so a result stays valid after the set is cleared or
    // reloaded and two results can be compared with ==. Setting firstList and lastList to the same
    // list limits the walk to that list.
    std::vector<std::vector<uint16_t>> atoms;
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
    rq.firstList = rq.lastList = list;
    rq.filter = LF_ALL;
    for (uint16_t st = ListMgr(LM_FIRST, &rq); st == LS_OK; st = ListMgr(LM_NEXT, &rq))
      if (AtomTypeByte(rq.atom) == AT_COLOR_SET) atoms.emplace_back(rq.atom, rq.atom + AtomLength(rq.atom));
    ListMgr(LM_CLOSE_CURSOR, &rq);
    return atoms;
  }
  static uint16_t LoadText(const std::string& path) {
    SetCall call(LIST_COLOR_SET_259, path);
    return call.Run(CSO_LOAD_TEXT);
  }
  // CSO_READ_HEADER hands back the number of entries in rq.index, the field that names an entry in
  // the other operations. The command's own result is not looked at here.
  static int16_t Count(int16_t list = LIST_COLOR_SET_259) {
    SetCall call(list);
    call.Run(CSO_READ_HEADER);
    return call.rq.index;
  }
  // Only the values of the returned request may be used: its fileName and textFlag pointers refer
  // to the local call, which is gone on return. A failed read is reported, but the test goes on.
  static ColorSetRequest Entry(int16_t index, int16_t list = LIST_COLOR_SET_259) {
    SetCall call(list);
    call.rq.index = index;
    EXPECT_EQ(call.Run(CSO_GET_ENTRY), 1) << "entry " << index;
    return call.rq;
  }
  // The HSL key is stored beside the inks and is worked out here from the same colour. The HSL
  // round trip compares that key, so an entry added without it would have nothing meaningful to
  // keep.
  static uint16_t Add(const char* name, ColorValue color) {
    SetCall call;
    call.rq.color = color;
    std::snprintf(call.rq.name, sizeof call.rq.name, "%s", name);
    CmykToHsl(color.cyan, color.magenta, color.yellow, color.black, color.tint, color.marker, &call.rq.hue,
              &call.rq.saturation, &call.rq.lightness);
    return call.Run(CSO_ADD_ENTRY);
  }
};

// Takes the inks in the order cyan, magenta, yellow, black, while ColorValue holds magenta, cyan,
// black, yellow. Inks(200, 100, 0, 20) becomes {100, 200, 20, 0, 200, 128}; full ink and full tint
// are both 200.
ColorValue Inks(int c, int m, int y, int k, int tint = 200) {
  return ColorValue{uint8_t(m), uint8_t(c), uint8_t(k), uint8_t(y), uint8_t(tint), 128};
}

// Saving in each model and reading back keeps what that model can express:
// the screen colour for RGB, the inks for CMYK (the tint is not written),
// the stored key for HSL and the HSV of the colour for HSV.
TEST_F(NamedColorsTest, TextFilesRoundTripInEachModel) {
  // White, two mixed colours and black. The third has a tint of 100, which no text model writes as
  // such, so it shows what becomes of a tint that is not full.
  const ColorValue colours[] = {Inks(0, 0, 0, 0), Inks(200, 100, 0, 20), Inks(10, 180, 190, 0, 100),
                                Inks(0, 0, 0, 200)};
  for (int16_t model : {int16_t(CM_RGB), int16_t(CM_CMYK), int16_t(CM_HSL), int16_t(CM_HSV)}) {
    SCOPED_TRACE(model);
    SetCall clear;
    ASSERT_EQ(clear.Run(CSO_CLEAR), 1);
    int n = 0;
    for (const ColorValue& c : colours) ASSERT_EQ(Add(("colour " + std::to_string(n++)).c_str(), c), 1);
    SetCall title;
    std::snprintf(title.rq.title, sizeof title.rq.title, "Mine");
    title.rq.model = model;
    ASSERT_EQ(title.Run(CSO_SET_TITLE), 1);
    // The entries are read before the save because loading replaces the set in the same list.
    // There is no clear in between, and the count of 4 after the load shows that entries are not
    // added to the old ones.
    std::vector<ColorSetRequest> before;
    for (int16_t i = 0; i < 4; ++i) before.push_back(Entry(i));

    std::string path = TempPath("roundtrip.clr");
    SetCall save(LIST_COLOR_SET_259, path);
    ASSERT_EQ(save.Run(CSO_SAVE_TEXT), 1);
    ASSERT_EQ(LoadText(path), 1);
    SetCall header;
    ASSERT_EQ(header.Run(CSO_READ_HEADER), 1);
    EXPECT_STREQ(header.rq.title, "Mine");
    EXPECT_EQ(header.rq.model, model);
    ASSERT_EQ(header.rq.index, 4);
    for (int16_t i = 0; i < 4; ++i) {
      ColorSetRequest a = before[size_t(i)], b = Entry(i);
      EXPECT_STREQ(a.name, b.name);
      // Holds for the third colour too, which went in with 100: a colour read from text has full
      // tint.
      EXPECT_EQ(b.color.tint, 200);
      const ColorValue &x = a.color, &y = b.color;
      int16_t p[3], q[3];
      switch (model) {
        case CM_RGB:
          // Inks are not compared for RGB, since different inks and tints can give the same screen
          // colour. Both sides are converted and may differ by 1 through rounding.
          CmykToRgb(x.cyan, x.magenta, x.yellow, x.black, x.tint, x.marker, &p[0], &p[1], &p[2]);
          CmykToRgb(y.cyan, y.magenta, y.yellow, y.black, y.tint, y.marker, &q[0], &q[1], &q[2]);
          for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], q[k], 1) << "entry " << i;
          break;
        case CM_CMYK:
          // The first four bytes of a ColorValue are the inks; the tint and the marker behind them
          // are left out of the comparison.
          EXPECT_EQ(0, std::memcmp(&x, &y, 4)) << "entry " << i;
          break;
        case CM_HSL:
          EXPECT_EQ(a.hue, b.hue);
          EXPECT_EQ(a.saturation, b.saturation);
          EXPECT_EQ(a.lightness, b.lightness);
          break;
        case CM_HSV:
          CmykToHsv(x.cyan, x.magenta, x.yellow, x.black, x.tint, x.marker, &p[0], &p[1], &p[2]);
          CmykToHsv(y.cyan, y.magenta, y.yellow, y.black, y.tint, y.marker, &q[0], &q[1], &q[2]);
          // Starts at 1 to leave out the hue: white and black, entries 0 and 3, have no definite
          // one. Saturation and value may differ by 1.
          for (int k = 1; k < 3; ++k) EXPECT_NEAR(p[k], q[k], 1) << "entry " << i;
          break;
      }
    }
  }
}

TEST_F(NamedColorsTest, HeaderLineInAnyCaseWithOutOfRangeRowsAndNoNote) {
  const struct {
    const char* name;
    int16_t model;
  } cases[] = {{"rgb", CM_RGB}, {"cmyk", CM_CMYK}, {"Hsl", CM_HSL}, {"hsV", CM_HSV}};
  for (const auto& c : cases) {
    // The header line holds a quoted title, the model, the rows per page and a quoted note. No
    // entry lines follow, so the set loads with a count of 0.
    std::string path = WriteFile("header.clr", std::string("\"Set\" ") + c.name + " 12 \"\"\r\n");
    ASSERT_EQ(LoadText(path), 1) << c.name;
    SetCall header;
    ASSERT_EQ(header.Run(CSO_READ_HEADER), 1);
    EXPECT_EQ(header.rq.model, c.model) << c.name;
    // The 12 in the file is out of range and is replaced by 9; it does not make the load fail.
    EXPECT_EQ(header.rq.rowsPerPage, 9);
    EXPECT_STREQ(header.rq.note, "");
    EXPECT_STREQ(header.rq.title, "Set");
    EXPECT_EQ(header.rq.index, 0);
  }
  // No model: the load fails, the set is left empty.
  std::string path = WriteFile("nomodel.clr", "\"Set\" LAB 9 \"\"\r\n\"a\" 1 2 3\r\n");
  // Built by hand rather than through LoadText, which returns the result but not the status needed
  // here.
  SetCall call(LIST_COLOR_SET_259, path);
  EXPECT_EQ(call.Run(CSO_LOAD_TEXT), 0);
  EXPECT_EQ(call.rq.status, CSS_BAD_HEADER);
  EXPECT_EQ(Count(), 0);
  SetCall empty(LIST_COLOR_SET_259, WriteFile("empty.clr", ""));
  EXPECT_EQ(empty.Run(CSO_LOAD_TEXT), 0);
  EXPECT_EQ(empty.rq.status, CSS_BAD_HEADER);
}

// Values out of range at either end, missing values and over-long lines are
// passed over; the rest of a long line never reads as an entry of its own.
TEST_F(NamedColorsTest, BadLinesAreSkippedAndTheirNeighboursLoad) {
  // The start is 11 characters long, so 68 x's fill it to 79 and "Tail" begins right behind. A
  // reader taking 79 characters at a time would find a well-formed entry there if it did not
  // discard the rest of the line.
  std::string longLine = "\"Long\" 1 2 ";
  longLine += std::string(79 - longLine.size(), 'x');
  longLine += "\"Tail\" 10 20 30";
  std::string text = "\"Set\" RGB 9 \"note\"\r\n"
                     "\"First\" 255 0 0\r\n"
                     "\"Bright\" 300 0 0\r\n"
                     "\"Negative\" -5 0 0\r\n"
                     "\"Short\" 1 2\r\n" +
                     longLine + "\r\n" +
                     "\"Last\" 0 0 255\r\n";
  ASSERT_EQ(LoadText(WriteFile("bad.clr", text)), 1);
  ASSERT_EQ(Count(), 2);
  EXPECT_STREQ(Entry(0).name, "First");
  EXPECT_STREQ(Entry(1).name, "Last");

  // Ink fractions are scaled to 200: 1.0 gives 200, 0.5 gives 100, and 0.0025 gives 0.5, which
  // rounds up to 1. The lines "d" and "e" lie below 0 and above 1 and are passed over, leaving
  // three entries.
  std::string cmyk = "\"Inks\" CMYK 9 \"\"\r\n\"a\" 1.0 1.0 1.0 1.0\r\n\"b\" 0.5 0.5 0.5 0.5\r\n"
                     "\"c\" 0.0025 0.0025 0.0025 0.0025\r\n\"d\" -0.5 0 0 0\r\n\"e\" 1.5 0 0 0\r\n";
  ASSERT_EQ(LoadText(WriteFile("cmyk.clr", cmyk)), 1);
  ASSERT_EQ(Count(), 3);
  const int expected[] = {200, 100, 1};
  for (int16_t i = 0; i < 3; ++i) {
    ColorValue v = Entry(i).color;
    EXPECT_EQ(v.cyan, expected[i]);
    EXPECT_EQ(v.magenta, expected[i]);
    EXPECT_EQ(v.yellow, expected[i]);
    EXPECT_EQ(v.black, expected[i]);
    EXPECT_EQ(v.tint, 200);
  }
}

TEST_F(NamedColorsTest, AtomsHoldFourHundredEntriesFromTextAndOpenANewOneWhenFull) {
  std::string text = "\"Many\" CMYK 9 \"\"\r\n";
  for (int i = 0; i < 401; ++i) text += "\"c" + std::to_string(i) + "\" 0.5 0 0 0\r\n";
  ASSERT_EQ(LoadText(WriteFile("many.clr", text)), 1);
  auto atoms = SetAtoms(LIST_COLOR_SET_259);
  ASSERT_EQ(atoms.size(), 2u);
  // The count word is a running total up to and including its atom, not the atom's own number of
  // entries: the second atom holds one entry but says 401.
  EXPECT_EQ(AtomWord(atoms[0].data(), kSetCount), 400);
  EXPECT_EQ(AtomWord(atoms[1].data(), kSetCount), 401);
  EXPECT_STREQ(Entry(400).name, "c400");

  // Adding goes to the last atom until it would pass the largest atom:
  // 810 entries fit one atom, the 811th starts a new one.
  SetCall clear;
  ASSERT_EQ(clear.Run(CSO_CLEAR), 1);
  for (int i = 0; i < 811; ++i) {
    SetCall add;
    add.rq.color = Inks(i % 200, 0, 0, 0);
    std::snprintf(add.rq.name, sizeof add.rq.name, "n%d", i);
    ASSERT_EQ(add.Run(CSO_ADD_ENTRY), 1) << i;
    // A successful add reports the index of the new entry, here the number added before it, also
    // across the start of the second atom.
    ASSERT_EQ(add.rq.index, i);
  }
  atoms = SetAtoms(LIST_COLOR_SET_259);
  ASSERT_EQ(atoms.size(), 2u);
  // SetAtomEntries gives the entries of one atom alone. In the first atom that equals the running
  // count; in the second it would be 1 against a running count of 811.
  EXPECT_EQ(SetAtomEntries(atoms[0].data()), 810);
  EXPECT_EQ(AtomWord(atoms[1].data(), kSetCount), 811);
  EXPECT_STREQ(Entry(810).name, "n810");
  SetCall missing;
  // The indexes run from 0 to 810, so 811 is the first one past the end.
  missing.rq.index = 811;
  EXPECT_EQ(missing.Run(CSO_GET_ENTRY), 0);
  EXPECT_EQ(missing.rq.status, CSS_NO_ENTRY);

  // An entry replaced in the second atom stays where it was.
  SetCall replace;
  // Index 810 is the sole entry of the second atom and 809 the last of the first, so reading both
  // afterwards shows that the replacement hit the right side of the boundary.
  replace.rq.index = 810;
  replace.rq.color = Inks(7, 8, 9, 10);
  std::snprintf(replace.rq.name, sizeof replace.rq.name, "replaced");
  ASSERT_EQ(replace.Run(CSO_SET_ENTRY), 1);
  EXPECT_STREQ(Entry(810).name, "replaced");
  EXPECT_EQ(Entry(810).color.yellow, 9);
  EXPECT_STREQ(Entry(809).name, "n809");

  // Rebuilt in index order, the set is regrouped 400 entries to an atom.
  SetCall rebuild;
  // The request also carries the new header, so title, model and rows per page are filled in
  // before the call. The 811 entries become groups of 400, 400 and 11, with running counts of 400,
  // 800 and 811.
  std::snprintf(rebuild.rq.title, sizeof rebuild.rq.title, "Regrouped");
  rebuild.rq.model = CM_RGB;
  rebuild.rq.rowsPerPage = 5;
  ASSERT_EQ(rebuild.Run(CSO_REBUILD), 1);
  atoms = SetAtoms(LIST_COLOR_SET_259);
  ASSERT_EQ(atoms.size(), 3u);
  const int counts[] = {400, 800, 811};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(AtomWord(atoms[i].data(), kSetCount), counts[i]);
  EXPECT_STREQ(Entry(810).name, "replaced");
  SetCall header;
  ASSERT_EQ(header.Run(CSO_READ_HEADER), 1);
  EXPECT_STREQ(header.rq.title, "Regrouped");
  EXPECT_EQ(header.rq.rowsPerPage, 5);
}

TEST_F(NamedColorsTest, FindByValueAndNearest) {
  // In an empty set even the nearest search finds nothing, and index -1 says so.
  SetCall empty;
  empty.rq.color = Inks(10, 10, 10, 10);
  EXPECT_EQ(empty.Run(CSO_FIND_NEAREST), 0);
  EXPECT_EQ(empty.rq.index, -1);

  ASSERT_EQ(Add("cyan", Inks(200, 0, 0, 0)), 1);
  ASSERT_EQ(Add("magenta", Inks(0, 200, 0, 0)), 1);
  ASSERT_EQ(Add("yellow", Inks(0, 0, 200, 0)), 1);
  SetCall exact;
  exact.rq.color = Inks(0, 200, 0, 0, 50);  // the tint is not compared
  EXPECT_EQ(exact.Run(CSO_FIND_VALUE), 1);
  EXPECT_EQ(exact.rq.index, 1);
  EXPECT_STREQ(exact.rq.name, "magenta");

  SetCall miss;
  // 190 is 10 short of the stored magenta: the exact search misses it and gives -1 with an empty
  // name, while the nearest search settles on it.
  miss.rq.color = Inks(0, 190, 0, 0);
  EXPECT_EQ(miss.Run(CSO_FIND_VALUE), 0);
  EXPECT_EQ(miss.rq.index, -1);
  EXPECT_STREQ(miss.rq.name, "");
  SetCall near;
  near.rq.color = Inks(0, 190, 0, 0);
  // The result is 0 although an entry was found, because the match is not exact. Whether there is
  // an entry must be told from the index: 1 here, -1 for the empty set above.
  EXPECT_EQ(near.Run(CSO_FIND_NEAREST), 0);
  EXPECT_EQ(near.rq.index, 1);
  EXPECT_STREQ(near.rq.name, "magenta");
}

TEST_F(NamedColorsTest, BinaryFilesKeepTheSetAndTellTheirTitle) {
  ASSERT_EQ(Add("one", Inks(1, 2, 3, 4)), 1);
  ASSERT_EQ(Add("two", Inks(50, 60, 70, 80, 120)), 1);
  SetCall title;
  std::snprintf(title.rq.title, sizeof title.rq.title, "Binary set");
  title.rq.model = CM_HSV;
  ASSERT_EQ(title.Run(CSO_SET_TITLE), 1);
  // Taken after the title is set, so the copy holds the header values as well as the entries. The
  // tint of 120 in "two" must come back too, unlike in text files.
  auto before = SetAtoms(LIST_COLOR_SET_259);

  std::string path = TempPath("set.qwc");
  SetCall save(LIST_COLOR_SET_259, path);
  ASSERT_EQ(save.Run(CSO_SAVE_BINARY), 1);
  SetCall clear;
  ASSERT_EQ(clear.Run(CSO_CLEAR), 1);
  SetCall load(LIST_COLOR_SET_259, path);
  ASSERT_EQ(load.Run(CSO_LOAD_BINARY), 1);
  EXPECT_EQ(SetAtoms(LIST_COLOR_SET_259), before);
  // Saved again, the file is the same.
  std::string again = TempPath("again.qwc");
  SetCall resave(LIST_COLOR_SET_259, again);
  ASSERT_EQ(resave.Run(CSO_SAVE_BINARY), 1);
  EXPECT_EQ(ReadFile(again), ReadFile(path));

  SetCall info(LIST_COLOR_SET_259, path);
  EXPECT_EQ(info.Run(CSO_FILE_INFO), 1);
  EXPECT_EQ(info.rq.status, CSS_OK);
  EXPECT_STREQ(info.rq.title, "Binary set");
  EXPECT_EQ(info.rq.kind, CSK_ORDINARY);

  // For a text file the status is the same with or without a title, and only the result tells them
  // apart. set.txt is not created, yet the status is CSS_NOT_A_SET rather than CSS_FILE_NOT_FOUND:
  // its name is judged before the file is looked for, as is the wildcard.
  const struct {
    std::string file;
    uint16_t result;
    int16_t status;
    const char* title;
  } cases[] = {
      {WriteFile("titled.clr", "\"Crayons\" RGB 9 \"\"\r\n"), 1, CSS_TEXT_FILE, "Crayons"},
      {WriteFile("untitled.clr", "\"\" RGB 9 \"\"\r\n"), 0, CSS_TEXT_FILE, ""},
      {WriteFile("text.qwc", "not a riff file at all"), 0, CSS_NO_CHUNK, ""},
      {TempPath("absent.qwc"), 0, CSS_FILE_NOT_FOUND, ""},
      {TempPath("set.txt"), 0, CSS_NOT_A_SET, ""},
      {TempPath("*.qwc"), 0, CSS_NOT_A_SET, ""},
  };
  for (const auto& c : cases) {
    SetCall call(LIST_COLOR_SET_259, c.file);
    EXPECT_EQ(call.Run(CSO_FILE_INFO), c.result) << c.file;
    EXPECT_EQ(call.rq.status, c.status) << c.file;
    EXPECT_STREQ(call.rq.title, c.title) << c.file;
  }

  // A file that is not a set file fails and leaves the set empty.
  SetCall bad(LIST_COLOR_SET_259, TempPath("text.qwc"));
  // The file text.qwc was written while the table above was built. The set loaded earlier must be
  // gone after the failure, not kept.
  EXPECT_EQ(bad.Run(CSO_LOAD_BINARY), 0);
  EXPECT_EQ(bad.rq.status, CSS_STORE_ERROR);
  EXPECT_EQ(Count(), 0);
}

TEST_F(NamedColorsTest, OpeningAMissingFileLeavesAnEmptySet) {
  ASSERT_EQ(Add("one", Inks(1, 2, 3, 4)), 1);
  // The entry added first makes this meaningful: the failed open has to remove it for the count to
  // be 0.
  SetCall open(LIST_COLOR_SET_259, TempPath("nowhere.qwc"));
  EXPECT_EQ(open.Run(CSO_OPEN), 0);
  EXPECT_EQ(open.rq.status, CSS_NOT_FOUND);
  EXPECT_EQ(Count(), 0);

  std::string path = WriteFile("open.clr", "\"Opened\" HSL 4 \"a note\"\r\n\"grey\" 120 0.0 0.5\r\n");
  SetCall byName(LIST_COLOR_SET_259, path);
  EXPECT_EQ(byName.Run(CSO_OPEN), 1);
  // The open reports through this flag that it read a text file.
  EXPECT_EQ(byName.textFlag, 1);
  SetCall header;
  ASSERT_EQ(header.Run(CSO_READ_HEADER), 1);
  EXPECT_STREQ(header.rq.note, "a note");
  EXPECT_EQ(header.rq.rowsPerPage, 4);
  ColorSetRequest grey = Entry(0);
  EXPECT_EQ(grey.hue, 120);
  // Saturation and lightness are fractions of 200 in the file, so 0.5 gives 100. The hue of 120 is
  // kept as written although a grey does not show it.
  EXPECT_EQ(grey.saturation, 0);
  EXPECT_EQ(grey.lightness, 100);
}

}  // namespace
