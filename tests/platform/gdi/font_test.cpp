// The font table, CreateFont and the mapping to installed faces, metrics,
// enumeration, WIN.INI [Fonts], font resources and bad font files.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "canvas.h"

namespace {

const char* kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

bool HaveFonts() { return std::filesystem::exists(kLiberationSans); }

std::string RealFamily(HDC dc) {
  DWORD n = GetOutlineTextMetrics(dc, 0, nullptr);
  if (!n) return "";
  std::vector<char> buf(n);
  auto* otm = reinterpret_cast<OUTLINETEXTMETRIC*>(buf.data());
  if (GetOutlineTextMetrics(dc, n, otm) != n) return "";
  return buf.data() + otm->otmpFamilyName;
}

struct Selected {
  HDC dc;
  HFONT font;
  HGDIOBJ old;
  Selected(HDC d, HFONT f) : dc(d), font(f), old(SelectObject(d, f)) {}
  ~Selected() {
    SelectObject(dc, old);
    DeleteObject(font);
  }
};

HFONT Font(int height, const char* face, int weight = FW_NORMAL, BYTE italic = 0, BYTE pitch = 0) {
  return CreateFont(height, 0, 0, 0, weight, italic, 0, 0, ANSI_CHARSET, 0, 0, 0, pitch, face);
}

TEST(Fonts, FaceNamesMapToInstalledFamilies) {
  if (!HaveFonts()) GTEST_SKIP() << "fonts-liberation2 not installed";
  struct Case {
    const char* face;
    BYTE pitch;
    const char* family;  // the face that serves it
    const char* reported;  // GetTextFace
  } cases[] = {
      {"Arial", 0, "Liberation Sans", "Arial"},
      {"Times New Roman", 0, "Liberation Serif", "Times New Roman"},
      {"Courier New", 0, "Liberation Mono", "Courier New"},
      {"MS Sans Serif", 0, "Liberation Sans", "MS Sans Serif"},
      {"Helv", 0, "Liberation Sans", "Helv"},
      {"System", 0, "Liberation Sans", "System"},
      {"Small Fonts", 0, "Liberation Sans", "Small Fonts"},
      {"DejaVu Serif", 0, "DejaVu Serif", "DejaVu Serif"},
      {"arial", 0, "Liberation Sans", "arial"},
      // Unknown faces: the family and pitch decide.
      {"No Such Face", FF_ROMAN | VARIABLE_PITCH, "Liberation Serif", "Liberation Serif"},
      {"No Such Face", FIXED_PITCH, "Liberation Mono", "Liberation Mono"},
      {"", FF_SWISS, "Liberation Sans", "Liberation Sans"},
  };
  Canvas c;
  for (const Case& k : cases) {
    Selected s(c.dc, Font(-20, k.face, FW_NORMAL, 0, k.pitch));
    char face[LF_FACESIZE];
    GetTextFace(c.dc, sizeof face, face);
    EXPECT_STREQ(face, k.reported) << k.face;
    EXPECT_EQ(RealFamily(c.dc), k.family) << k.face;
  }
}

TEST(Fonts, HeightByCellOrByEm) {
  if (!HaveFonts()) GTEST_SKIP();
  Canvas c;
  for (int h : {8, 13, 20, 37, 100}) {
    {
      Selected s(c.dc, Font(h, "Arial"));
      TEXTMETRIC tm;
      ASSERT_TRUE(GetTextMetrics(c.dc, &tm));
      EXPECT_NEAR(tm.tmHeight, h, 1) << "cell " << h;
      EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
      EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
    }
    {
      // By em: the cell is larger by the internal leading, which is the
      // cell less the em.
      Selected s(c.dc, Font(-h, "Arial"));
      TEXTMETRIC tm;
      ASSERT_TRUE(GetTextMetrics(c.dc, &tm));
      EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, h, 1) << "em " << h;
      EXPECT_GT(tm.tmHeight, h - 1);
    }
  }
}

TEST(Fonts, WeightItalicAndWidthChooseOrStretch) {
  if (!HaveFonts()) GTEST_SKIP();
  Canvas c;
  TEXTMETRIC regular, bold, italic, wide;
  {
    Selected s(c.dc, Font(-30, "Arial"));
    GetTextMetrics(c.dc, &regular);
  }
  {
    Selected s(c.dc, Font(-30, "Arial", FW_BOLD));
    GetTextMetrics(c.dc, &bold);
    EXPECT_EQ(RealFamily(c.dc), "Liberation Sans");
  }
  {
    Selected s(c.dc, Font(-30, "Arial", FW_NORMAL, 1));
    GetTextMetrics(c.dc, &italic);
  }
  {
    Selected s(c.dc, CreateFont(-30, 2 * regular.tmAveCharWidth, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"));
    GetTextMetrics(c.dc, &wide);
  }
  EXPECT_EQ(regular.tmWeight, 400);
  EXPECT_EQ(bold.tmWeight, 700);
  EXPECT_EQ(italic.tmItalic, 1);
  EXPECT_NEAR(wide.tmAveCharWidth, 2 * regular.tmAveCharWidth, 1);
  EXPECT_EQ(wide.tmHeight, regular.tmHeight);
}

TEST(Fonts, StockFontsAndGetObject) {
  Canvas c;
  for (int index : {SYSTEM_FONT, ANSI_VAR_FONT, ANSI_FIXED_FONT, OEM_FIXED_FONT, SYSTEM_FIXED_FONT}) {
    HGDIOBJ f = GetStockObject(index);
    ASSERT_EQ(GetObjectType(f), OBJ_FONT);
    LOGFONT lf;
    ASSERT_EQ(GetObject(f, sizeof lf, &lf), static_cast<int>(sizeof(LOGFONT)));
    EXPECT_GT(lf.lfHeight, 0);
    EXPECT_TRUE(DeleteObject(f));  // stock objects survive
    EXPECT_EQ(GetObjectType(f), OBJ_FONT);
  }
  LOGFONT in{};
  in.lfHeight = -17;
  in.lfEscapement = 450;
  in.lfWeight = 700;
  std::strcpy(in.lfFaceName, "Arial");
  HFONT f = CreateFontIndirect(&in);
  LOGFONT out;
  ASSERT_EQ(GetObject(f, sizeof out, &out), 50);
  EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
  DeleteObject(f);
  // A new DC draws with the system font.
  char face[LF_FACESIZE] = "";
  if (HaveFonts()) {
    GetTextFace(c.dc, sizeof face, face);
    EXPECT_STREQ(face, "System");
  }
}

TEST(Fonts, MappingModesScaleTheHeight) {
  if (!HaveFonts()) GTEST_SKIP();
  Canvas c;
  SetMapMode(c.dc, MM_ANISOTROPIC);
  SetWindowExt(c.dc, 100, 100);
  SetViewportExt(c.dc, 50, 50);
  Selected s(c.dc, Font(-40, "Arial"));
  TEXTMETRIC tm;
  GetTextMetrics(c.dc, &tm);  // logical units: the same em back
  EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, 40, 2);
  DWORD ext = GetTextExtent(c.dc, "MMMM", 4);
  SetMapMode(c.dc, MM_TEXT);
  DWORD ext1 = GetTextExtent(c.dc, "MMMM", 4);  // now 40 pixels per em
  EXPECT_NEAR(LOWORD(ext), LOWORD(ext1), 4);
}

int CollectFaces(const LOGFONT* lf, const TEXTMETRIC*, int type, void* data) {
  auto* v = static_cast<std::vector<std::pair<std::string, int>>*>(data);
  v->emplace_back(lf->lfFaceName, type);
  return 1;
}

struct Style {
  std::string full, style;
  int type;
  UINT em;
  DWORD flags;
};
int CollectStyles(const LOGFONT* lf, const TEXTMETRIC* tm, int type, void* data) {
  auto* elf = reinterpret_cast<const ENUMLOGFONT*>(lf);
  auto* ntm = reinterpret_cast<const NEWTEXTMETRIC*>(tm);
  static_cast<std::vector<Style>*>(data)->push_back({elf->elfFullName, elf->elfStyle, type, ntm->ntmSizeEM, ntm->ntmFlags});
  return 1;
}
int StopAtFirst(const LOGFONT*, const TEXTMETRIC*, int, void* data) {
  ++*static_cast<int*>(data);
  return 0;
}

TEST(Fonts, EnumerationListsFacesAndStyles) {
  if (!HaveFonts()) GTEST_SKIP();
  Canvas c;
  std::vector<std::pair<std::string, int>> faces;
  EXPECT_EQ(EnumFonts(c.dc, nullptr, CollectFaces, &faces), 1);
  auto has = [&](const char* n, int type) {
    for (auto& f : faces)
      if (f.first == n) return f.second == type;
    return false;
  };
  EXPECT_TRUE(has("Arial", TRUETYPE_FONTTYPE));
  EXPECT_TRUE(has("Liberation Sans", TRUETYPE_FONTTYPE));
  EXPECT_TRUE(has("Times New Roman", TRUETYPE_FONTTYPE));
  EXPECT_TRUE(has("Nimbus Sans", DEVICE_FONTTYPE));  // Type 1
  for (size_t i = 0; i < faces.size(); ++i)
    for (size_t j = i + 1; j < faces.size(); ++j) EXPECT_NE(faces[i].first, faces[j].first);

  std::vector<Style> styles;
  EnumFontFamilies(c.dc, "Arial", CollectStyles, &styles);
  ASSERT_EQ(styles.size(), 4u);
  std::vector<std::string> names;
  for (const Style& s : styles) {
    names.push_back(s.full + "/" + s.style);
    EXPECT_EQ(s.type, TRUETYPE_FONTTYPE);
    EXPECT_EQ(s.em, 2048u);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Arial/Regular", "Arial Bold/Bold", "Arial Italic/Italic",
                                             "Arial Bold Italic/Bold Italic"}));
  EXPECT_EQ(styles[0].flags, NTM_REGULAR);
  EXPECT_EQ(styles[3].flags, NTM_BOLD | NTM_ITALIC);
  int calls = 0;
  EXPECT_EQ(EnumFontFamilies(c.dc, nullptr, StopAtFirst, &calls), 0);
  EXPECT_EQ(calls, 1);
  styles.clear();
  EnumFontFamilies(c.dc, "No Such Face", CollectStyles, &styles);
  EXPECT_TRUE(styles.empty());
}

TEST(Fonts, RasterizerAndWinIniFonts) {
  if (!HaveFonts()) GTEST_SKIP();
  RASTERIZER_STATUS rs{};
  ASSERT_TRUE(GetRasterizerCaps(&rs, sizeof rs));
  EXPECT_EQ(rs.wFlags, TT_AVAILABLE | TT_ENABLED);
  EXPECT_FALSE(GetRasterizerCaps(&rs, 2));
  Canvas c;
  TEXTMETRIC tm;
  GetTextMetrics(c.dc, &tm);  // builds the table
  char buf[128];
  GetProfileString("Fonts", "Arial (TrueType)", "", buf, sizeof buf);
  EXPECT_STREQ(buf, "LiberationSans-Regular.ttf");
  GetProfileString("Fonts", "Arial Bold Italic (TrueType)", "", buf, sizeof buf);
  EXPECT_STREQ(buf, "LiberationSans-BoldItalic.ttf");
  GetProfileString("Fonts", "Liberation Serif Bold (TrueType)", "", buf, sizeof buf);
  EXPECT_STREQ(buf, "LiberationSerif-Bold.ttf");
}

TEST(Fonts, FontResourcesAndBadFontFiles) {
  if (!HaveFonts()) GTEST_SKIP();
  auto dir = std::filesystem::temp_directory_path() / "kwz_font_test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Garbage, a truncated font and an empty file: all skipped.
  std::ofstream(dir / "garbage.ttf") << "this is not a font at all";
  {
    std::ifstream in(kLiberationSans, std::ios::binary);
    std::vector<char> head(700);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(dir / "cut.ttf", std::ios::binary).write(head.data(), static_cast<std::streamsize>(head.size()));
  }
  std::ofstream(dir / "empty.t1");
  EXPECT_EQ(GdiTestScanFontDirectory(dir.string().c_str()), 0);
  EXPECT_EQ(AddFontResource((dir / "garbage.ttf").string().c_str()), 0);
  EXPECT_EQ(AddFontResource((dir / "missing.ttf").string().c_str()), 0);
  // A real font brought by the program joins the table until removed.
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", dir / "mine.ttf");
  std::string mine = (dir / "mine.ttf").string();
  EXPECT_EQ(AddFontResource(mine.c_str()), 1);
  EXPECT_TRUE(RemoveFontResource(mine.c_str()));
  EXPECT_FALSE(RemoveFontResource(mine.c_str()));
  // Added and removed again and again, it keeps one entry.
  unsigned entries = GdiTestFontTableEntries();
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(AddFontResource(mine.c_str()), 1);
    EXPECT_TRUE(RemoveFontResource(mine.c_str()));
  }
  EXPECT_EQ(GdiTestFontTableEntries(), entries);
  Canvas c;
  Selected s(c.dc, Font(-12, "DejaVu Sans Mono"));
  EXPECT_EQ(RealFamily(c.dc), "DejaVu Sans Mono");  // the installed copy still serves
  std::filesystem::remove_all(dir);
}

std::vector<char> FuzzFont(const char* name) {
  std::ifstream in(std::string(KWZ_TEST_DATA) + "/../../fuzz/corpus/fontfile/" + name, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& path, const std::vector<char>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// A font file removed and then written again under the same name with
// another font is read again when added: the table lists the new font,
// and drawing with it reads the new bytes, never the old file's face.
TEST(Fonts, AFontFileWrittenAgainUnderItsNameIsReadAgain) {
  std::vector<char> first = FuzzFont("tiny.ttf");
  ASSERT_FALSE(first.empty());
  // The same font under another family name ("Fuzz" to "Fizz", in both
  // the one-byte and the two-byte names), padded at its end: a file is
  // known by its size and time, and two writes may share a time.
  std::vector<char> second = first;
  second.resize(first.size() + 4, 0);
  for (size_t i = 0; i + 4 <= second.size(); ++i) {
    if (std::memcmp(&second[i], "Fuzz", 4) == 0) second[i + 1] = 'i';
    if (i + 8 <= second.size() && std::memcmp(&second[i], "\0F\0u\0z\0z", 8) == 0) second[i + 3] = 'i';
  }
  auto dir = std::filesystem::temp_directory_path() / "kwz_font_rewrite";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string path = (dir / "res.ttf").string();
  Canvas c;
  WriteFile(path, first);
  ASSERT_EQ(AddFontResource(path.c_str()), 1);
  {
    Selected s(c.dc, Font(-24, "Kwz Fuzz Sans"));
    EXPECT_EQ(RealFamily(c.dc), "Kwz Fuzz Sans");
    TextOut(c.dc, 2, 2, "Ag", 2);
  }
  EXPECT_TRUE(RemoveFontResource(path.c_str()));
  WriteFile(path, second);
  ASSERT_EQ(AddFontResource(path.c_str()), 1);
  {
    Selected s(c.dc, Font(-24, "Kwz Fizz Sans"));
    EXPECT_EQ(RealFamily(c.dc), "Kwz Fizz Sans");
    EXPECT_TRUE(TextOut(c.dc, 2, 2, "Ag", 2));
  }
  EXPECT_TRUE(RemoveFontResource(path.c_str()));
  std::filesystem::remove_all(dir);
}

// The tiny test font under another family name ("Kwz F<letter>zz Sans"),
// padded by some bytes so that each version has a size of its own.
std::vector<char> RenamedTinyFont(char letter, size_t padding) {
  std::vector<char> bytes = FuzzFont("tiny.ttf");
  bytes.resize(bytes.size() + padding, 0);
  for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
    if (std::memcmp(&bytes[i], "Fuzz", 4) == 0) bytes[i + 1] = letter;
    if (i + 8 <= bytes.size() && std::memcmp(&bytes[i], "\0F\0u\0z\0z", 8) == 0) bytes[i + 3] = letter;
  }
  return bytes;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Replace(std::string* text, const std::string& what, const std::string& with) {
  size_t at = text->find(what);
  ASSERT_NE(at, std::string::npos) << what;
  text->replace(at, what.size(), with);
}

// The line of the record that holds the given text.
std::string LineWith(const std::string& text, const std::string& what) {
  size_t at = text.find(what);
  if (at == std::string::npos) return "";
  size_t start = text.rfind('\n', at) + 1, end = text.find('\n', at);
  return text.substr(start, end - start);
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields(1);
  for (char ch : line) {
    if (ch == '\t') fields.emplace_back();
    else fields.back() += ch;
  }
  return fields;
}

std::string JoinTabs(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "\t" : "") + fields[i];
  return line;
}

std::string FamilyOf(HDC dc, const char* face) {
  Selected s(dc, Font(-24, face));
  return RealFamily(dc);
}

// A scanned directory's descriptions go to the record in the cache
// directory and are taken from it while a file is as it was: a record
// that says another family for an unchanged file is believed, a file
// written since is read again, and a record in any doubt is not used.
TEST(Fonts, ScannedFontFilesAreRecordedAndTakenBackOnlyWhileUnchanged) {
  GdiTestFontTableEntries();  // the installed fonts are scanned first, as usual
  auto dir = std::filesystem::temp_directory_path() / "kwz_font_record";
  auto cache = std::filesystem::temp_directory_path() / "kwz_font_record_cache";
  std::filesystem::remove_all(dir);
  std::filesystem::remove_all(cache);
  std::filesystem::create_directories(dir / "fonts");
  std::string oldCache = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  auto record = cache / "kwz" / "fonttable";
  Canvas c;

  auto a = dir / "fonts" / "a.ttf";
  auto b = dir / "fonts" / "b.ttf";
  WriteFile(a, RenamedTinyFont('o', 4));  // Kwz Fozz Sans
  WriteFile(b, RenamedTinyFont('e', 8));  // Kwz Fezz Sans
  // A file is recorded once it has stood unchanged for a moment.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  EXPECT_EQ(GdiTestScanFontDirectory(dir.string().c_str()), 2);
  EXPECT_EQ(FamilyOf(c.dc, "Kwz Fozz Sans"), "Kwz Fozz Sans");
  std::string written = ReadText(record);
  ASSERT_NE(LineWith(written, "Kwz Fozz Sans"), "");
  ASSERT_NE(LineWith(written, "Kwz Fezz Sans"), "");

  // The record is what is read for an unchanged file.
  std::string edited = written;
  Replace(&edited, "Kwz Fozz Sans", "Kwz Fazz Sans");
  WriteFile(record, std::vector<char>(edited.begin(), edited.end()));
  EXPECT_EQ(GdiTestScanFontDirectory(dir.string().c_str()), 1);
  EXPECT_EQ(FamilyOf(c.dc, "Kwz Fazz Sans"), "Kwz Fazz Sans");

  // A file written since is read again, whatever the record says.
  WriteFile(a, RenamedTinyFont('i', 12));  // Kwz Fizz Sans
  WriteFile(record, std::vector<char>(edited.begin(), edited.end()));
  EXPECT_EQ(GdiTestScanFontDirectory(dir.string().c_str()), 1);
  EXPECT_EQ(FamilyOf(c.dc, "Kwz Fizz Sans"), "Kwz Fizz Sans");

  // Records in doubt, each claiming another family for the unchanged b:
  // none is used, b is read from its file.
  const std::string faceLine = LineWith(written, "Kwz Fezz Sans");
  const std::string fileLine = LineWith(written, "/fonts/b.ttf");
  using Fields = std::vector<std::string>;
  // Each spoils the face line's fields, or the record around the face line.
  struct Doubt {
    const char* what;
    std::function<void(Fields* face)> face;
    std::function<void(std::string* record, const std::string& line)> record;
  };
  const Doubt doubts[] = {
      {"another version", nullptr,
       [](std::string* r, const std::string&) { Replace(r, "kwz font table 1 ", "kwz font table 7 "); }},
      {"a face line without its style", [](Fields* f) { f->pop_back(); }, nullptr},
      {"an em of no units", [](Fields* f) { (*f)[7] = "0"; }, nullptr},
      {"a number that is not one", [](Fields* f) { (*f)[8] = "12x"; }, nullptr},
      {"a cell far beyond the em", [](Fields* f) { (*f)[8] = "2000000"; }, nullptr},
      {"a file line without its path", nullptr,
       [&](std::string* r, const std::string&) { Replace(r, fileLine, fileLine.substr(0, fileLine.rfind('\t'))); }},
      {"a face more than its file line counts", nullptr,
       [](std::string* r, const std::string& line) { Replace(r, line, line + "\n" + line); }},
      {"no end", nullptr, [](std::string* r, const std::string&) { r->resize(r->size() - 4); }},
  };
  int n = 0;
  for (const Doubt& d : doubts) {
    std::string family = "Kwz Bad" + std::to_string(n++);
    Fields face = SplitTabs(faceLine);
    ASSERT_EQ(face.size(), 22u);
    face[20] = family;
    if (d.face) d.face(&face);
    std::string line = JoinTabs(face), text = written;
    Replace(&text, faceLine, line);
    if (d.record) d.record(&text, line);
    WriteFile(record, std::vector<char>(text.begin(), text.end()));
    GdiTestScanFontDirectory(dir.string().c_str());
    EXPECT_NE(FamilyOf(c.dc, family.c_str()), family) << d.what;
  }
  // A record cut anywhere is no record either.
  for (int part = 0; part < 3; ++part) {
    std::string family = "Kwz Cut" + std::to_string(part);
    std::string text = written;
    Replace(&text, "Kwz Fezz Sans", family);
    const size_t keep[] = {3, text.size() / 2, text.size() - 1};
    text.resize(keep[part]);
    WriteFile(record, std::vector<char>(text.begin(), text.end()));
    GdiTestScanFontDirectory(dir.string().c_str());
    EXPECT_NE(FamilyOf(c.dc, family.c_str()), family) << keep[part];
  }

  if (oldCache.empty()) unsetenv("XDG_CACHE_HOME");
  else setenv("XDG_CACHE_HOME", oldCache.c_str(), 1);
  std::filesystem::remove_all(dir);
  std::filesystem::remove_all(cache);
}

// A font object keeps what it was realised as only while that holds: one
// font drawn in turn in DCs of two scales, and a face added to the table
// and removed again after the font was made.
TEST(Fonts, ARealisedFontFollowsTheScaleAndTheFontTable) {
  if (!HaveFonts()) GTEST_SKIP();
  HFONT font = Font(-20, "Arial");
  Canvas c(100, 100);
  auto inkHeight = [font, &c](int scale) {
    PatBlt(c.dc, 0, 0, c.w, c.h, WHITENESS);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExt(c.dc, 1, 1);
    SetViewportExt(c.dc, scale, scale);
    HGDIOBJ old = SelectObject(c.dc, font);
    SetBkMode(c.dc, TRANSPARENT);
    TextOut(c.dc, 5, 5, "H", 1);
    SelectObject(c.dc, old);
    SetMapMode(c.dc, MM_TEXT);  // the ink box reads device pixels
    RECT box = c.InkBox();
    return box.bottom - box.top;
  };
  for (int round = 0; round < 2; ++round) {
    int h1 = inkHeight(1), h2 = inkHeight(2);
    EXPECT_GT(h1, 10) << round;
    EXPECT_NEAR(h2, 2 * h1, 2) << round;
  }
  DeleteObject(font);

  std::vector<char> bytes = FuzzFont("tiny.ttf");
  ASSERT_FALSE(bytes.empty());
  auto dir = std::filesystem::temp_directory_path() / "kwz_font_realised";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string path = (dir / "res.ttf").string();
  WriteFile(path, bytes);
  Selected s(c.dc, Font(-24, "Kwz Fuzz Sans"));
  EXPECT_NE(RealFamily(c.dc), "Kwz Fuzz Sans");  // a stand-in until the face is added
  ASSERT_EQ(AddFontResource(path.c_str()), 1);
  EXPECT_EQ(RealFamily(c.dc), "Kwz Fuzz Sans");
  EXPECT_TRUE(RemoveFontResource(path.c_str()));
  EXPECT_NE(RealFamily(c.dc), "Kwz Fuzz Sans");
  std::filesystem::remove_all(dir);
}

// An outline hundreds of ems wide in a font claiming an ordinary box is
// drawn clipped to what the DC shows, in moments and without gigabytes.
TEST(Fonts, AGlyphFarOutsideItsEmIsDrawnClipped) {
  std::vector<char> huge = FuzzFont("hugeglyph.ttf");
  ASSERT_FALSE(huge.empty());
  auto dir = std::filesystem::temp_directory_path() / "kwz_font_huge";
  std::filesystem::create_directories(dir);
  std::string path = (dir / "huge.ttf").string();
  WriteFile(path, huge);
  ASSERT_EQ(AddFontResource(path.c_str()), 1);
  Canvas c(64, 32);
  {
    Selected s(c.dc, Font(-24, "Kwz Huge Sans"));
    ASSERT_EQ(RealFamily(c.dc), "Kwz Huge Sans");
    auto start = std::chrono::steady_clock::now();
    // The apex of the 24,000-pixel triangle comes to the middle of the DC.
    EXPECT_TRUE(TextOut(c.dc, 32 - 12000, 0, "A", 1));
    // Its bitmap is no larger than a glyph image drawn on a DC: refused.
    GLYPHMETRICS gm;
    MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    EXPECT_EQ(GetGlyphOutline(c.dc, 'A', GGO_BITMAP, &gm, 0, nullptr, &identity), GDI_ERROR);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_GT(c.CountInk(), 0);  // the part inside the DC is still drawn
  }
  EXPECT_TRUE(RemoveFontResource(path.c_str()));
  std::filesystem::remove_all(dir);
}

}  // namespace
