// Font descriptions, the system and device font tables, and the FONT
// LIST handler of the built-in device.
#include "cgi/elements.h"
#include "cgi/fonttables.h"
#include "cgi/gdidevice.h"
#include "cgi/instance.h"
#include "cgi/setup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace cgi;

// Checks how font descriptions are parsed, matched against font tables and chosen when a font list
// arrives. Two parsers fill the same descriptor under different rules, and Parsed holds a copy of
// the result that can be compared and listed in case tables. The table tests share one global
// device record: the system table is loaded from the settings file when the record is made, and a
// font list then fills the device table and records the pairs of device and system indexes it
// chose. Settings must therefore be written before the tables are first asked for. The last test
// takes the same path through the public calls.
struct Parsed {
  int16_t fontClass, weight, width, posture;
  std::string name;
};

// The parser may write into its text, so it gets a private copy with its own terminator; a string
// literal could not be passed.
Parsed Spec(const std::string& text) {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  FontDescriptor d;
  ParseFontSpecification(buffer.data(), &d);
  return {d.fontClass, d.weight, d.width, d.posture, d.name};
}

Parsed Entry(const std::string& text) {
  FontDescriptor d;
  ParseFontEntry(text.c_str(), &d);
  return {d.fontClass, d.weight, d.width, d.posture, d.name};
}

// The source text is attached to every check because the callers loop over many cases.
void ExpectParsed(const Parsed& got, const Parsed& want, const std::string& text) {
  EXPECT_EQ(got.fontClass, want.fontClass) << text;
  EXPECT_EQ(got.weight, want.weight) << text;
  EXPECT_EQ(got.width, want.width) << text;
  EXPECT_EQ(got.posture, want.posture) << text;
  EXPECT_EQ(got.name, want.name) << text;
}

// The numbers are class, weight, width and posture. Without keywords they are 0, 5, 5 and 1, but
// the "F00:" case with W400 leaves width and posture at 0. Matching ignores case while the face
// name keeps its own, and names are cut at 40 characters.
TEST(FontSpecification, KeywordsNameLevelsAndTheRestIsTheFace) {
  struct Case {
    const char* text;
    Parsed want;
  } cases[] = {
      {"SWISS: Helvetica BOLD ITALIC", {5, 7, 5, 2, "Helvetica"}},
      {"F00: [Zapf Dingbats] W400", {0, 4, 0, 0, "Zapf Dingbats"}},
      {"HERSHEY:", {9, 5, 5, 1, "SIMPLEX_ROMAN"}},
      {"hershey: Gothic", {9, 5, 5, 1, "Gothic"}},
      // A keyword that holds a shorter one is found whole.
      {"Univers EXTRA-BOLD", {0, 8, 5, 1, "Univers"}},
      {"Univers ULTRA-BOLD", {0, 9, 5, 1, "Univers"}},
      {"Univers SEMI-LIGHT", {0, 4, 5, 1, "Univers"}},
      {"Univers UltraLight", {0, 1, 5, 1, "Univers"}},
      {"Univers extralight", {0, 2, 5, 1, "Univers"}},
      {"Univers DEMI-BOLD", {0, 6, 5, 1, "Univers"}},
      {"Univers SEMI-CONDENSED", {0, 5, 4, 1, "Univers"}},
      {"Univers SEMICONDENSED", {0, 5, 4, 1, "Univers"}},
      {"Univers EXTRA-EXPANDED Oblique", {0, 5, 8, 2, "Univers"}},
      {"Univers ULTRA-EXPANDED", {0, 5, 9, 1, "Univers"}},
      {"Univers MEDIUM-EXPANSION LIGHT", {0, 3, 5, 1, "Univers"}},
      {"BLACK: Fraktur BLACK", {3, 8, 5, 1, "Fraktur"}},
      {"SANSERIF: Gill", {5, 5, 5, 1, "Gill"}},
      {"  Plain Face  ", {0, 5, 5, 1, "Plain Face"}},
      // A "[" with no "]" after it is no bracket.
      {"]Odd[ Name", {0, 5, 5, 1, "]Odd[ Name"}},
      {"", {0, 5, 5, 1, ""}},
      {"A Face Name Much Longer Than Forty Characters In All", {0, 5, 5, 1, "A Face Name Much Longer Than Forty Chara"}},
  };
  for (const Case& c : cases) ExpectParsed(Spec(c.text), c.want, c.text);
}

// The opening bracket and the name are overwritten with spaces and the closing bracket stays, so
// the text keeps its length. Callers that need the description afterwards must parse a copy.
TEST(FontSpecification, ABracketedNameIsBlankedInTheCallersText) {
  char text[] = "F00: [Zapf] W400";
  FontDescriptor d;
  ParseFontSpecification(text, &d);
  EXPECT_STREQ(text, "F00:      ] W400");
  EXPECT_STREQ(d.name, "Zapf");
}

// This parser differs from the other in its default class, 5 in place of 0. ROMAN as a separate
// word is taken as upright and removed, so "Dutch Roman" leaves DUTCH, but "Times-Roman" is kept
// whole. A SYMBOL entry yields zeros and no name.
TEST(FontSpecification, EntryParserUpperCasesAndKnowsFaces) {
  struct Case {
    const char* text;
    Parsed want;
  } cases[] = {
      {"ROMAN: Dutch BOLD", {4, 7, 5, 1, "DUTCH"}},
      {"SWISS:", {5, 5, 5, 1, ""}},
      {"Helvetica Bold Oblique", {5, 7, 5, 2, "HELVETICA"}},
      {"Helv-Narrow", {5, 5, 5, 1, "HELV-NARROW"}},
      {"Times-Roman", {5, 5, 5, 1, "TIMES-ROMAN"}},
      {"Dutch Roman", {5, 5, 5, 1, "DUTCH"}},
      {"Bookman Book", {5, 4, 5, 1, "BOOKMAN"}},
      {"SYMBOL: Dingbat", {0, 0, 0, 0, ""}},
      // Keywords are found inside words too: "ANYTHING" holds "THIN".
      {"Anything", {5, 1, 5, 1, "ANYG"}},
      {"HERSHEY: Complex_Roman", {9, 5, 5, 1, "COMPLEX_ROMAN"}},
      {"HERSHEY:", {9, 5, 5, 1, "SIMPLEX_ROMAN"}},
      // The numbered keywords are the device parser's only.
      {"F00: W400", {5, 5, 5, 1, "F00: W400"}},
  };
  for (const Case& c : cases) ExpectParsed(Entry(c.text), c.want, c.text);
}

// A device record with the system table loaded from the settings file as
// the test leaves it.
class FontTables : public ::testing::Test {
 protected:
  void SetUp() override { ClearSettings(); }
  // The fonts are released before the record that holds them, because TheDevice() no longer leads
  // to them afterwards. Tests that never made a device skip that part.
  void TearDown() override {
    if (GdiDevice* d = TheDevice()) {
      _CTERMFONT(d);
      ReleaseDeviceFonts(&d->fonts);
    }
    ReleaseDeviceRecord();
    ClearSettings();
  }
  // A null key removes the whole section, so entries left by an earlier test or run cannot leak
  // in.
  static void ClearSettings() { WritePrivateProfileString(kGdiSection, nullptr, nullptr, "ZMGDSF_2.INI"); }
  static void Set(const char* key, const char* value) {
    WritePrivateProfileString(kGdiSection, key, value, "ZMGDSF_2.INI");
  }
  // Makes the record on first use, which is also when the system table is read. A Set call for a
  // font entry after that has no effect on the table already loaded.
  GdiFontTables& Tables() {
    if (!TheDevice()) {
      EXPECT_EQ(CreateDeviceRecord(), 0);
      _CINITFONT(TheDevice());
    }
    return TheDevice()->fonts;
  }
  // The pointers lead into the table's own entries, so they must be used before the table is
  // released.
  std::vector<const FontDescriptor*> System() {
    std::vector<const FontDescriptor*> out;
    for (int i = 0; i < Tables().systemCount; ++i) out.push_back(&Tables().system[i]->descriptor);
    return out;
  }
};

// With no font entries in the settings the 12 built-in fonts are used. A lookup in an empty list
// also answers 0, so the result alone does not tell a match on the first entry from no entries.
TEST_F(FontTables, BuiltInTableWithoutSettings) {
  GdiFontTables& t = Tables();
  ASSERT_EQ(t.systemCount, 12);
  EXPECT_STREQ(t.system[0]->file, "bx000003.spd");
  EXPECT_STREQ(t.system[0]->descriptor.name, "SWISS ROMAN");
  EXPECT_STREQ(t.system[11]->file, "bx000486.spd");
  auto system = System();
  EXPECT_EQ(_MAPSFONT("ROMAN: Dutch BOLD", 12, system.data()), 6);
  EXPECT_STREQ(t.system[6]->file, "bx000013.spd");
  EXPECT_EQ(_MAPSFONT("SWISS:", 12, system.data()), 0);
  EXPECT_EQ(_MAPSFONT("SWISS:", 0, system.data()), 0);
  // The return value is the number of entries the table had; the record itself stays, so t can
  // still be read.
  EXPECT_EQ(_CTERMFONT(TheDevice()), 12);
  EXPECT_EQ(t.systemCount, 0);
}

// Keys are tried in sequence from 001, so with 004 missing the entry 005 is not reached and the
// count is 3. Entries from the settings replace the built-in table, and file names are cut to 12
// characters.
TEST_F(FontTables, SettingsEntriesStopAtTheFirstMissingKey) {
  Set("Font[001]", "\"bx000003.spd\", \"SWISS: Swiss Roman\"");  // "ROMAN" is upright
  Set("Font[002]", "\"longer-than-12.spd\", \"ROMAN: Dutch Bold Italic\"");
  Set("Font[003]", "\"hershey.spd\", \"HERSHEY:\"");
  Set("Font[005]", "\"bx000099.spd\", \"SWISS:\"");
  GdiFontTables& t = Tables();
  ASSERT_EQ(t.systemCount, 3);
  EXPECT_STREQ(t.system[0]->file, "bx000003.spd");
  EXPECT_EQ(t.system[0]->descriptor.fontClass, 5);
  EXPECT_STREQ(t.system[0]->descriptor.name, "SWISS");
  EXPECT_STREQ(t.system[1]->file, "longer-than-");
  EXPECT_EQ(t.system[1]->descriptor.weight, 7);
  EXPECT_EQ(t.system[1]->descriptor.posture, 2);
  EXPECT_STREQ(t.system[2]->file, "hershey.spd");
  EXPECT_EQ(t.system[2]->descriptor.fontClass, 9);
  // A hershey request ignores weight, width and posture.
  auto system = System();
  // Entry 2 has normal weight and upright posture, yet it is chosen because the class decides
  // here.
  EXPECT_EQ(_MAPSFONT("HERSHEY: BOLD ITALIC", 3, system.data()), 2);
}

// These services see a setting as soon as it is written, without a device record. A font directory
// that does not exist falls back to the Windows directory.
TEST_F(FontTables, FontServicesReadTheLibrarySettings) {
  EXPECT_EQ(_ALTFONTSAVAILABLE(), 0);
  Set("Alt Fonts Available", "false");
  EXPECT_EQ(_ALTFONTSAVAILABLE(), 0);
  Set("Alt Fonts Available", "TRUE");
  EXPECT_NE(_ALTFONTSAVAILABLE(), 0);
  char windows[256] = {}, out[kFontPathChars + 1] = {};
  GetWindowsDirectory(windows, sizeof windows);
  Set("Sorvenda Fonts", "no-such-directory");
  _GETFONTPATH(out);
  EXPECT_STREQ(out, windows);
  Set("Sorvenda Fonts", KWZ_TEST_DATA);
  _GETFONTPATH(out);
  EXPECT_STREQ(out, KWZ_TEST_DATA);
  EXPECT_EQ(_LOADFONT(), 0);
  EXPECT_EQ(__VFSIZE(1, 2, 3, 4, 5, 6), 0);
}

// A name is a length word, low byte first, followed by its characters without terminator or
// padding, so a wrong length shifts everything after it.
std::vector<uint8_t> FontListPayload(const std::vector<std::string>& names) {
  std::vector<uint8_t> out;
  for (const std::string& n : names) {
    out.push_back(uint8_t(n.size()));
    out.push_back(uint8_t(n.size() >> 8));
    out.insert(out.end(), n.begin(), n.end());
  }
  return out;
}

// The first list arrives with an empty device table and so fills it. The stored description keeps
// its brackets even though the parser blanks them in the text it is given.
TEST_F(FontTables, FontListMakesTheDeviceListAndChoosesEntries) {
  GdiFontTables& t = Tables();
  auto payload = FontListPayload({"ROMAN: Dutch BOLD", "SWISS: [Swiss] ITALIC", "HERSHEY:"});
  ChooseFontsForList(&t, payload.data(), uint16_t(payload.size()));
  ASSERT_EQ(t.deviceCount, 3);
  EXPECT_STREQ(t.device[1]->description, "SWISS: [Swiss] ITALIC");
  EXPECT_STREQ(t.device[1]->descriptor.name, "Swiss");
  EXPECT_STREQ(t.device[1]->mappedName, "");
  ASSERT_EQ(t.choiceCount, 3);
  EXPECT_EQ(t.choices[0].deviceIndex, 0);
  EXPECT_EQ(t.choices[0].systemIndex, 6);
  EXPECT_EQ(t.choices[1].deviceIndex, 1);
  EXPECT_EQ(t.choices[1].systemIndex, 1);
  EXPECT_EQ(t.choices[2].deviceIndex, 2);

  // A second list keeps the device list and finds its nearest entries.
  payload = FontListPayload({"Unknown Face", "SWISS: Swiss Italic BOLD"});
  // Two names now give two choices while the table stays at 3 entries; "SWISS: Swiss Italic BOLD"
  // is matched to the existing entry 1.
  ChooseFontsForList(&t, payload.data(), uint16_t(payload.size()));
  EXPECT_EQ(t.deviceCount, 3);
  ASSERT_EQ(t.choiceCount, 2);
  EXPECT_EQ(t.choices[1].deviceIndex, 1);
  ReleaseDeviceFonts(&t);
  EXPECT_EQ(t.deviceCount, 0);
}

// The 300-character name is shortened when stored, but the reader must still advance by the full
// 300 to find the second name.
TEST_F(FontTables, FontListNamesPastThePayloadOrTooLongAreSafe) {
  GdiFontTables& t = Tables();
  std::string longName(300, 'x');
  auto payload = FontListPayload({longName, "SWISS:"});
  ChooseFontsForList(&t, payload.data(), uint16_t(payload.size()));
  ASSERT_EQ(t.deviceCount, 2);
  EXPECT_EQ(std::strlen(t.device[0]->description), size_t(kFontSpecChars));
  // A length word running past the payload ends the list.
  payload = FontListPayload({"SWISS:"});
  // The length word now claims 200 characters where 6 remain.
  payload[0] = 200;
  ChooseFontsForList(&t, payload.data(), uint16_t(payload.size()));
  EXPECT_EQ(t.choiceCount, 0);
  // More than 32 names: the first 32 count.
  std::vector<std::string> many(40, "SWISS:");
  // The device table is emptied first, since a list only fills it when it is empty.
  ReleaseDeviceFonts(&t);
  payload = FontListPayload(many);
  ChooseFontsForList(&t, payload.data(), uint16_t(payload.size()));
  EXPECT_EQ(t.deviceCount, 32);
  EXPECT_EQ(t.choiceCount, 32);
}

// The setup supplies the device table at init, so the font list element has to choose from those
// two entries and not build its own. The names are sent in the opposite order to the setup, which
// makes the chosen device indexes 1 and then 0.
TEST_F(FontTables, DeviceTakesTheSetupsFontListAndTheElementChoosesFonts) {
  HGLOBAL setup = CreateDefaultSetup();
  {
    auto* s = static_cast<FilterSetup*>(GlobalLock(setup));
    std::snprintf(s->fonts[0].description, sizeof s->fonts[0].description, "SWISS: Swiss");
    std::snprintf(s->fonts[1].description, sizeof s->fonts[1].description, "ROMAN: Dutch BOLD");
    for (int i = 0; i < 2; ++i) {
      char text[64];
      // Parsing works on a copy so that the description in the setup stays as written.
      std::memcpy(text, s->fonts[i].description, sizeof text);
      ParseFontSpecification(text, &s->fonts[i].descriptor);
    }
    s->fontCount = 2;
    GlobalUnlock(setup);
  }
  HGLOBAL h = _C_OPENCGI();
  char driver[] = "CGIGDI";
  ASSERT_EQ(_C_INIT(h, "", driver, 0, setup.value, nullptr), 0);
  ASSERT_NE(TheDevice(), nullptr);
  EXPECT_EQ(TheDevice()->fonts.deviceCount, 2);
  EXPECT_EQ(TheDevice()->fonts.systemCount, 12);
  const char* names[] = {"Dutch Bold", "Swiss"};
  EXPECT_EQ(_CSETFONTLIST(h, 2, names), 0);
  ASSERT_NE(TheDevice(), nullptr);
  const GdiFontTables& t = TheDevice()->fonts;
  EXPECT_EQ(t.deviceCount, 2);
  ASSERT_EQ(t.choiceCount, 2);
  EXPECT_EQ(t.choices[0].deviceIndex, 1);
  EXPECT_EQ(t.choices[0].systemIndex, 6);
  EXPECT_EQ(t.choices[1].deviceIndex, 0);
  // The instance is ended and closed before the setup it was given is destroyed.
  _C_TERM(h);
  _C_CLOSECGI(h);
  DestroySetup(setup);
}

}  // namespace
