/*
 * Checks the font catalog against independent witnesses: a bit-by-bit CRC for the font ids, and
 * FreeType reading the installed Type 1 files for the names. Tests on the fixture start from a
 * freshly built catalog and leave it freed, with the profile entries they may have written
 * removed; the id and scanner tests do without it. The lookups return 0 for a match and fill the
 * caller's entry on a miss too, so the tests look at both the code and the entry. Type 1 faces go
 * under the letter 'A', TrueType faces under 'T'.
 */
#include "text/catalog.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/res/settingstrings.h"
#include "base/settingsaccess.h"
#include "text/fonts.h"

namespace {

const char kUrwDir[] = "/usr/share/fonts/type1/urw-base35/";

// The reference: a bitwise reflected CRC-32, register from 0, complemented.
uint32_t BitwiseId(char letter, const std::string& face) {
  uint32_t reg = 0;
  // The technology letter is hashed ahead of the name, so one face name has a different id in each
  // technology.
  std::string bytes = std::string(1, letter) + face;
  for (unsigned char c : bytes) {
    reg ^= c;
    // The polynomial is in its reflected form, so the register shifts right and the low bit
    // decides whether it is applied.
    for (int k = 0; k < 8; ++k) reg = (reg & 1) ? (reg >> 1) ^ 0xEDB88320u : reg >> 1;
  }
  return ~reg;
}

// Copies the records of one technology, so the result stays valid when the catalog is rebuilt or
// freed. An empty table gives an empty vector.
std::vector<CatalogRecord> Table(char letter) {
  uint16_t n = 0;
  const CatalogRecord* r = CatalogRecords(letter, &n);
  return std::vector<CatalogRecord>(r, r + n);
}

class Catalog : public ::testing::Test {
 protected:
  void SetUp() override {
    // A null value deletes the entry. This must come before the build, or a TTOnly left in the
    // profile could keep the Type 1 faces out.
    WriteProfileString("TrueType", "TTOnly", nullptr);
    BuildFontCatalog();
  }
  void TearDown() override {
    WriteProfileString("TrueType", "TTOnly", nullptr);
    // A null key removes the whole section, and with it the file name entry that one test writes.
    WriteProfileString("Fonts", nullptr, nullptr);
    FreeFontCatalog();
  }
};

TEST(FontId, MatchesABitwiseCrc) {
  // Pins the id by value as well, because the tests below use this number to ask for Arial.
  EXPECT_EQ(FontIdOf('T', "Arial"), 0xB3A12BCAu);
  for (char letter : {'A', 'B', 'T'})
    for (const char* face : {"Arial", "Nimbus Roman", "", "Dutch 801 Roman"})
      EXPECT_EQ(FontIdOf(letter, face), BitwiseId(letter, face)) << letter << face;
  EXPECT_NE(FontIdOf('A', "Arial"), FontIdOf('T', "Arial"));
}

TEST_F(Catalog, ListsTrueTypeAndTheUrwType1Faces) {
  FontCatalogEntry e;
  ASSERT_EQ(FindFontById(0xB3A12BCA, &e), 0);
  EXPECT_EQ(e.technology, 'T');
  EXPECT_STREQ(e.faceName, "Arial");
  EXPECT_EQ(GetTrueTypeEmSize(&e), 2048);

  // Every urw face is listed as Type 1, and every Type 1 record carries the
  // PostScript name FreeType reads from one of that face's files.
  FT_Library ft;
  ASSERT_EQ(FT_Init_FreeType(&ft), 0);
  std::map<std::string, std::string> familyOf;  // PostScript name -> family
  for (const auto& file : std::filesystem::directory_iterator(kUrwDir)) {
    // Other files are passed over; one that FreeType cannot open would stop the test at the assert
    // below.
    if (file.path().extension() != ".t1") continue;
    FT_Face face;
    ASSERT_EQ(FT_New_Face(ft, file.path().c_str(), 0, &face), 0);
    // The strings belong to the face, so both are copied here before FT_Done_Face.
    familyOf[FT_Get_Postscript_Name(face)] = face->family_name;
    FontCatalogEntry byName{};
    EXPECT_EQ(FindFontByName(face->family_name, &byName), 0) << face->family_name;
    EXPECT_EQ(byName.technology, 'A') << face->family_name;
    EXPECT_EQ(byName.id, FontIdOf('A', face->family_name));
    FT_Done_Face(face);
  }
  FT_Done_FreeType(ft);
  // Without this a nearly empty font directory would pass, since the loop above checks just the
  // files it finds.
  EXPECT_GT(familyOf.size(), 20u);
  std::vector<CatalogRecord> type1 = Table('A');
  EXPECT_FALSE(type1.empty());
  // The stand-ins for the standard Helvetica and Times are listed under
  // those names too.
  const std::map<std::string, std::string> standard = {{"Helvetica", "Nimbus Sans"}, {"Times", "Nimbus Roman"}};
  for (const CatalogRecord& r : type1) {
    // Must come before the indexing below, which would insert an empty family for an unknown name.
    ASSERT_TRUE(familyOf.count(r.postScriptName)) << r.postScriptName;
    auto alias = standard.find(r.head.faceName);
    // A record listed as "Helvetica" must carry the PostScript name of a "Nimbus Sans" file; a
    // record under a name of its own must match its family directly.
    EXPECT_EQ(familyOf[r.postScriptName], alias == standard.end() ? r.head.faceName : alias->second);
  }
  for (const auto& [name, family] : standard) {
    FontCatalogEntry byName{};
    EXPECT_EQ(FindFontByName(name.c_str(), &byName), 0) << name;
    EXPECT_EQ(byName.technology, 'A') << name;
  }
}

TEST_F(Catalog, TrueTypeOnlyListsNoType1Face) {
  // Shows that there were Type 1 faces to lose, so the empty table below is the setting's doing.
  EXPECT_FALSE(Table('A').empty());
  WriteProfileString("TrueType", "TTOnly", "1");
  BuildFontCatalog();
  EXPECT_TRUE(Table('A').empty());
  EXPECT_FALSE(Table('T').empty());
}

TEST_F(Catalog, LookupsFallBackAsTheyShould) {
  FontCatalogEntry e;
  EXPECT_NE(FindFontById(0x12345678, &e), 0);
  // A failed lookup by id still hands out Arial as a usable font; the OrNone form and the lookup
  // by name give kNoFontId instead.
  EXPECT_EQ(e.id, 0xB3A12BCAu);
  EXPECT_NE(FindFontByIdOrNone(0x12345678, &e), 0);
  EXPECT_EQ(e.id, kNoFontId);
  EXPECT_NE(FindFontByName("No Such Face", &e), 0);
  EXPECT_EQ(e.id, kNoFontId);
  FindTrueTypeFontByStyleName("Arial Bold", &e);
  EXPECT_EQ(e.weight, 700);
  EXPECT_STREQ(e.faceName, "Arial");
}

TEST_F(Catalog, NearestStyle) {
  FontCatalogEntry arial;
  ASSERT_EQ(FindFontByName("Arial", &arial), 0);
  struct Case {
    uint16_t weight;
    bool italic;
    uint16_t wantWeight;
    bool wantItalic;
  } cases[] = {
      {400, false, 400, false}, {700, false, 700, false}, {900, false, 700, false}, {100, false, 400, false},
      {400, true, 400, true},   {700, true, 700, true},   {800, true, 700, true},
  };
  // Arial has the weights 400 and 700, both upright and italic. A weight of 900 comes down to 700
  // and 100 goes up to 400, while the slant asked for is kept.
  for (const Case& c : cases) {
    FontCatalogEntry out;
    FindNearestFontStyle(&arial, c.weight, c.italic, &out);
    EXPECT_EQ(out.weight, c.wantWeight) << c.weight << c.italic;
    EXPECT_EQ((out.style & 1) != 0, c.wantItalic) << c.weight << c.italic;
  }
  FontCatalogEntry unknown = arial, out;
  // No table has this letter, so the search cannot use the entry's own face and ends at Arial.
  unknown.technology = 'Z';
  FindNearestFontStyle(&unknown, 400, false, &out);
  EXPECT_EQ(out.id, 0xB3A12BCAu);
}

// The lookups keep their last answers; every change of the tables is seen
// by the next lookup all the same.
TEST_F(Catalog, LookupsFollowTheTablesAsTheyChange) {
  FontCatalogEntry arial, e;
  ASSERT_EQ(FindFontByName("Arial", &arial), 0);
  ASSERT_EQ(FindFontByIdOrNone(arial.id, &e), 0);
  FindFontStyleById(arial.id, 700, false, &e);
  EXPECT_EQ(e.weight, 700);
  // Read while the catalog is built, so that an answer wrongly kept past the emptying would differ
  // from the default of 1024.
  const uint16_t em = GetTrueTypeEmSize(&arial);
  EXPECT_NE(em, 1024);  // the installed face's own, not the default
  // Emptied: the same questions find nothing, and get the defaults.
  FreeFontCatalog();
  EXPECT_NE(FindFontByIdOrNone(arial.id, &e), 0);
  FindFontStyleById(arial.id, 700, false, &e);
  EXPECT_EQ(e.weight, 400);
  EXPECT_EQ(GetTrueTypeEmSize(&arial), 1024);
  // One bold style added: found at once, and nearest to every weight.
  FontCatalogEntry bold = arial;
  bold.weight = 700;
  AddCatalogFont(bold);
  ASSERT_EQ(FindFontByIdOrNone(arial.id, &e), 0);
  EXPECT_EQ(e.weight, 700);
  FindFontStyleById(arial.id, 400, false, &e);
  EXPECT_EQ(e.weight, 700);
  FindNearestFontStyle(&arial, 400, false, &e);
  EXPECT_EQ(e.weight, 700);
  // Built again: as at first.
  BuildFontCatalog();
  FindFontStyleById(arial.id, 400, false, &e);
  EXPECT_EQ(e.weight, 400);
  EXPECT_EQ(GetTrueTypeEmSize(&arial), em);
}

TEST_F(Catalog, FacesStylesAndTheCurrentFont) {
  // One call per face and table: the styles of a face are adjacent.
  std::vector<uint32_t> faces;
  EnumCatalogFaces([](FontCatalogEntry* e, void* user) {
    static_cast<std::vector<uint32_t>*>(user)->push_back(e->id);
    return 1;
  }, &faces);
  // Arial's styles share one id, so a face reported once per style would be counted four times
  // here.
  EXPECT_EQ(std::count(faces.begin(), faces.end(), 0xB3A12BCAu), 1);
  FontCatalogEntry arial;
  FindFontByName("Arial", &arial);
  std::vector<std::string> styles;
  EnumFaceStyles(&arial, [](FontCatalogEntry* e, void* user) {
    static_cast<std::vector<std::string>*>(user)->push_back(e->styleName);
    return 1;
  }, &styles);
  EXPECT_EQ(styles.size(), 4u);
  // A face named by an imported drawing: by name in any technology, else by family class.
  FontCatalogEntry wanted{}, found;
  std::strcpy(wanted.faceName, "Nimbus Sans");
  wanted.weight = 700;
  FindFontForText(&wanted, 0x20, &found);
  EXPECT_EQ(found.technology, 'A');
  EXPECT_EQ(found.weight, 700);
  std::strcpy(wanted.faceName, "No Such Face");
  FindFontForText(&wanted, 0x10, &found);
  EXPECT_EQ(found.technology, 'A');
  EXPECT_EQ(GetCatalogFontFamily('A', &found), 0x10);
  // CurrentFont is global and the fixture does not restore it, so the test puts it back itself.
  FontCatalogEntry saved = CurrentFont;
  // The low 16 bits carry the weight and the high ones the style: 700 | 1 << 16 selects weight 700
  // with style 1, the italic bit.
  SelectCurrentFont(0xB3A12BCA, 700 | 1u << 16);
  EXPECT_EQ(CurrentFont.weight, 700);
  EXPECT_EQ(CurrentFont.style, 1);
  EXPECT_STREQ(CurrentFont.styleName, "Bold Italic");
  CurrentFont = saved;
}

TEST_F(Catalog, TrueTypeFileNamesComeFromWinIni) {
  // The entry ties Arial to a file named after another face, so a match can come from the profile
  // alone. The name asked for is padded to eight characters and has another extension, yet still
  // finds it, and the entry keeps the name as asked.
  WriteProfileString("Fonts", "Arial (TrueType)", "TIMES.FOT");
  FontCatalogEntry e;
  FindTrueTypeFontByFile("TIMES   .TTF", &e);
  EXPECT_STREQ(e.faceName, "Arial");
  EXPECT_STREQ(e.fileName, "TIMES   .TTF");
}

TEST(Type1Scan, ReadsNameAndPaintType) {
  struct Case {
    std::string text;
    std::string name;
    uint16_t paint;
  } cases[] = {
      {"%!PS-A\n/FontName /Times-Bold def\n/PaintType 2 def\n", "Times-Bold", 2},
      {"%!PS-A\n/PaintType 0 def /FontName /X-Y def", "X-Y", 0},
      {"%!PS-A\n/FontInfo 9 dict /FullName (X) /FontName /Cut", "Cut", 7},
      {"%!PS-A\n\x01/FontName /Never", "", 7},
      {"%!PS-A\n/FontName /" + std::string(80, 'N'), std::string(59, 'N'), 7},
      {"%!", "", 7},
  };
  // The name must be overwritten even when none is found, so "junk" becomes empty, while the paint
  // type keeps its 7 when the text has no /PaintType. Eighty letters are cut to 59, which leaves
  // room for the terminator in 60 bytes. A control byte ahead of /FontName ends the scan with no
  // name.
  for (const Case& c : cases) {
    char name[60] = "junk";
    uint16_t paint = 7;
    ScanType1Names(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size(), name, &paint);
    EXPECT_EQ(name, c.name) << c.text;
    EXPECT_EQ(paint, c.paint) << c.text;
  }
}

}  // namespace
