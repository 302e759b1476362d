// The utility entries: drives and directories, name parts and composed
// 8.3 names, the bounded copy, the special reals, repeated points and
// window centring.
#include "cgi/utility.h"

#include "cgi/exports_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <set>
#include <string>

namespace {

// The host's current directory as the entries spell it: "\" separated.
std::string DosCurrentDirectory() {
  std::string dir = std::filesystem::current_path().string();
  for (char& c : dir)
    if (c == '/') c = '\\';
  return dir;
}

std::string Lower(std::string s) {
  // Only ASCII letters are lowered; a byte such as 0xC4 passes unchanged. A case with an accented
  // letter must therefore spell out its lower-case result, and the random test checks the case of
  // ASCII letters alone.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

TEST(Utility, EveryDriveLetterNamesTheOneFileSystem) {
  // The first check relies on no earlier test having left another drive set, and the last line
  // puts 'C' back. Later tests compose names without a directory and expect them to start with
  // "c:".
  EXPECT_EQ(GetDefaultDrive(), 'C');
  EXPECT_EQ(SetDefaultDrive('d'), 0);
  EXPECT_EQ(GetDefaultDrive(), 'D');
  // A character that is no letter, and zero as well, is refused with -1, and the check after these
  // two calls shows that the drive set before, 'D', stays in force.
  EXPECT_EQ(SetDefaultDrive('1'), -1);
  EXPECT_EQ(SetDefaultDrive(0), -1);
  EXPECT_EQ(GetDefaultDrive(), 'D');
  char out[kCgiPathBuffer];
  ASSERT_EQ(GetCurrentDir('A', out), 0);
  EXPECT_EQ(std::string(out), DosCurrentDirectory());
  char other[kCgiPathBuffer];
  ASSERT_EQ(GetCurrentDir('z', other), 0);
  EXPECT_STREQ(out, other);
  // The buffer is filled first so that the check below proves the failing call writes an empty
  // string, not that the buffer happened to be empty.
  std::strcpy(out, "junk");
  EXPECT_EQ(GetCurrentDir('?', out), -1);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(SetDefaultDrive('C'), 0);
}

TEST(Utility, NameParts) {
  // The rows fix where a name is cut. A point inside a directory, as in "D:\D.X\FILE", starts no
  // extension. The name ends at its first point and the extension starts after the last one, so
  // "ARCHIVE.TAR.GZ" gives "ARCHIVE", "GZ" and the body "ARCHIVE.GZ". An extension of more than
  // three characters counts as none: "FILE.TEXT" has the body "FILE".
  struct {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
    const char* body;
  } cases[] = {
      {"D:\\DIR\\FILE.TXT", "D:\\DIR\\", "FILE", "TXT", "FILE.TXT"},
      {"D:\\D.X\\FILE", "D:\\D.X\\", "FILE", "", "FILE"},
      {"A:FILE", "A:", "FILE", "", "FILE"},
      {"A:FILE.C", "A:", "FILE", "C", "FILE.C"},
      {"FILE.TEXT", "", "FILE", "", "FILE"},
      {"NAME.TXTX", "", "NAME", "", "NAME"},
      {"ARCHIVE.TAR.GZ", "", "ARCHIVE", "GZ", "ARCHIVE.GZ"},
      {"/home/user/notes.doc", "/home/user/", "notes", "doc", "notes.doc"},
      {"DIR\\", "DIR\\", "", "", ""},
      {"", "", "", "", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.path);
    // One buffer serves all four calls, so each result has to be compared before the next call
    // overwrites it.
    char out[64];
    EXPECT_STREQ(GetPathPart(out, k.path), k.dir);
    EXPECT_STREQ(GetNamePart(out, k.path), k.name);
    EXPECT_STREQ(GetExtensionPart(out, k.path), k.ext);
    EXPECT_STREQ(GetBodyPart(out, k.path), k.body);
  }
  char out[8];
  EXPECT_STREQ(GetBodyPart(out, nullptr), "");
}

TEST(Utility, ComposedNames) {
  // Composed paths come out in lower case, the current directory included, so the expected prefix
  // is lowered too.
  const std::string here = Lower(DosCurrentDirectory());
  struct {
    const char* name;
    const char* dir;
    // A plain extension is used only when the name has none, "=" makes it replace the name's own,
    // and "+" lets wildcards through. It ends at a blank, so "TX DOC" adds ".tx". With "+=*" the
    // name "data?" becomes "data?.*".
    const char* ext;
    // Names are cut to eight characters and extensions to three: "abcdefghi" gives "abcdefgh.txt"
    // and "file.text" gives "file.tex". A name with a leading "\" takes only the drive from the
    // directory, and a name with its own drive ignores the directory. The literals with \xC4 and
    // \xE4 are split because a following "B" or "b" would be read as one more hex digit.
    std::string expect;
  } cases[] = {
      {"readme", "D:\\DOCS", "TXT", "d:\\docs\\readme.txt"},
      {"readme.txt", "D:\\DOCS", "=DOC", "d:\\docs\\readme.doc"},
      {"readme.txt", "D:\\DOCS", "DOC", "d:\\docs\\readme.txt"},
      {"abcdefghi", "D:\\DOCS\\", "TXT", "d:\\docs\\abcdefgh.txt"},
      {"file.text", "D:\\X", nullptr, "d:\\x\\file.tex"},
      {"sub\\Deeper\\f", "D:\\X", "", "d:\\x\\sub\\deeper\\f"},
      {"..\\f.c", "D:\\X", "", "d:\\x\\..\\f.c"},
      {"\\abs\\f", "D:\\X", "TXT", "d:\\abs\\f.txt"},
      {"c:\\a\\b.c", "D:\\X", "TXT", "c:\\a\\b.c"},
      {"f", "D:\\X", "TX DOC", "d:\\x\\f.tx"},
      {"*.txt", "D:\\X", "+", "d:\\x\\*.txt"},
      {"data?", "D:\\X", "+=*", "d:\\x\\data?.*"},
      {"e:f", "D:\\X", "", "e:" + here + "\\f"},
      {"f", nullptr, nullptr, "c:" + here + "\\f"},
      {"f", "DOCS", "", "c:" + here + "\\docs\\f"},
      {"F\xC4" "B", "D:\\X", "", "d:\\x\\f\xE4" "b"},
      {"{a}~!@#$", "D:\\X", "", "d:\\x\\{a}~!@#$"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    char out[kCgiPathBuffer];
    ASSERT_EQ(ComposeFileName(k.name, k.dir, k.ext, out, sizeof out), kNameOk);
    EXPECT_EQ(std::string(out), k.expect);
    // On success PutName returns the caller's own buffer; this compares the two addresses, not the
    // text. It is told no size, so the buffer has to be a full kCgiPathBuffer.
    EXPECT_EQ(PutName(k.name, k.dir, k.ext, out), out);
  }
}

TEST(Utility, BadNamesAreRefusedWithTheirError) {
  // The backslash after the colon counts too: 1 + 125 = 126 characters here, and 127 in the next
  // string.
  const std::string longDir = "D:\\" + std::string(125, 'A');  // 126 after the drive: still taken
  const std::string tooLongDir = "D:\\" + std::string(126, 'A');
  std::string deepName;
  for (int i = 0; i < 15; ++i) deepName += "abcdefgh\\";  // 135 characters of directories
  struct {
    const char* what;
    // One row points into deepName, so that string must not change or go away once the table is
    // built.
    const char* name;
    std::string dir;
    const char* ext;
    // Faults in the name itself give kNameInvalid; a wildcard in a directory and the length limits
    // give kPathInvalid. The last row breaks only the total: 128 characters of directory, a
    // separator and 25 characters of name make 154, more than 144, while each part alone is within
    // its limit.
    uint16_t status;
  } cases[] = {
      {"empty", "", "D:\\X", "", kNameInvalid},
      {"a blank", "a b", "D:\\X", "", kNameInvalid},
      {"a quote", "a\"b", "D:\\X", "", kNameInvalid},
      {"a bracket", "a<b", "D:\\X", "", kNameInvalid},
      {"a control character", "a\tb", "D:\\X", "", kNameInvalid},
      {"no name before the point", ".txt", "D:\\X", "", kNameInvalid},
      {"two points", "a.b.c", "D:\\X", "", kNameInvalid},
      {"a directory alone", "dir\\", "D:\\X", "", kNameInvalid},
      {"an empty component", "a\\\\b", "D:\\X", "", kNameInvalid},
      {"a wildcard not allowed", "*.txt", "D:\\X", "TXT", kNameInvalid},
      {"a wildcard in a directory", "d*\\a", "D:\\X", "+", kPathInvalid},
      {"directories past 128 characters", deepName.c_str(), "D:\\X", "", kPathInvalid},
      {"a default directory past 126", "f", tooLongDir, "", kPathInvalid},
      {"directory and name past 144", "abcdefgh.txt\\abcdefgh.txt", longDir, "", kPathInvalid},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    char out[kCgiPathBuffer + 8];
    // With every byte set to 'x', the empty string expected below can only come from the call
    // itself.
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(ComposeFileName(k.name, k.dir.c_str(), k.ext, out, sizeof out), k.status);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(PutName(k.name, k.dir.c_str(), k.ext, out), nullptr);
  }
  char out[kCgiPathBuffer];
  EXPECT_EQ(ComposeFileName(nullptr, "D:\\X", "", out, sizeof out), kNameInvalid);
  // A default directory of exactly 126 characters is taken.
  EXPECT_EQ(ComposeFileName("f", longDir.c_str(), "", out, sizeof out), kNameOk);
  // A result that does not fit the caller's buffer is refused, never cut.
  char small[10];
  // The full result "d:\docs\readme.txt" needs 18 characters and a terminator, and the buffer has
  // 10.
  EXPECT_EQ(ComposeFileName("readme", "D:\\DOCS", "TXT", small, sizeof small), kPathInvalid);
  EXPECT_STREQ(small, "");
}

// Random names of good and bad characters: each is either refused with an
// empty result or composes to a lower-case path of at most 144 characters.
TEST(Utility, RandomNamesComposeOrAreRefused) {
  // The fixed seed makes a failing run repeatable with the same standard library. How
  // uniform_int_distribution maps the generator's numbers is left to the library, so another one
  // may try other names.
  std::mt19937 rng(144);
  // The backslash is in the pool twice, giving it 2 chances in 25, so that names with directories
  // turn up more often. There is no zero byte, which would end the name early when it is passed as
  // a C string.
  const std::string pool = "abcXYZ019_~.\\\\:*? \"<>|/\x01\xE9";
  std::uniform_int_distribution<size_t> pick(0, pool.size() - 1), length(0, 200);
  int composed = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string name;
    for (size_t n = length(rng); n > 0; --n) name.push_back(pool[pick(rng)]);
    char out[kCgiPathBuffer + 1];
    // This guard byte lies just past the size given to the call; if it changes, the call has
    // written beyond its buffer.
    out[kCgiPathBuffer] = '#';
    // The two remainders run through all four pairings of directory and extension every six
    // rounds: i = 3 uses "D:\WORK" with "=", and i = 4 uses no directory with "+TXT".
    uint16_t st = ComposeFileName(name.c_str(), i % 2 ? "D:\\WORK" : nullptr, i % 3 ? "+TXT" : "=", out,
                                  kCgiPathBuffer);
    ASSERT_EQ(out[kCgiPathBuffer], '#');
    if (st != kNameOk) {
      ASSERT_TRUE(st == kNameInvalid || st == kPathInvalid) << name;
      ASSERT_STREQ(out, "") << name;
      continue;
    }
    ++composed;
    std::string path = out;
    ASSERT_LE(path.size(), kCgiMaxPath);
    ASSERT_EQ(path[1], ':');
    ASSERT_EQ(path, Lower(path));
    // "*" and "?" are not looked for, because the rounds with "+TXT" allow them.
    ASSERT_EQ(path.find_first_of(" \"<>|\x01"), std::string::npos) << name;
  }
  // Without this the test would also pass if every single name were refused.
  EXPECT_GT(composed, 0);
}

TEST(Utility, CountedCopy) {
  struct {
    const char* src;
    int count;
    const char* expect;
    int copied;
  } cases[] = {{"ABCDE", 3, "ABC", 3}, {"AB", 5, "AB", 2}, {"ABC", 0, "", 0}, {"ABC", -4, "", 0}, {nullptr, 4, "", 0}};
  for (const auto& k : cases) {
    char out[8];
    std::memset(out, 'x', sizeof out);
    // The count leaves out the terminator, so a count of 3 writes four bytes and the destination
    // needs count + 1. Zero, a negative count and a null source still write the terminator and
    // return 0.
    EXPECT_EQ(CopyCounted(out, k.src, k.count), k.copied);
    EXPECT_STREQ(out, k.expect);
  }
}

double FromBits(uint64_t bits) {
  double v;
  // Copying the bytes is the defined way to view an integer as a double. It is needed here because
  // the sign and the payload of a NaN matter, and numeric_limits promises neither.
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

TEST(Utility, SpecialReals) {
  struct {
    double v;
    // Plus infinity stands for ERR, minus infinity for NA, and a NaN with its sign bit set for
    // NAN, so no value answers to two of them. The pattern ending in 1 is the nearest NaN to minus
    // infinity, a single bit away, and must not be taken for NA.
    int err, na, nan;
  } cases[] = {
      {std::numeric_limits<double>::infinity(), 1, 0, 0},
      {-std::numeric_limits<double>::infinity(), 0, 1, 0},
      {FromBits(0xFFF8000000000000ull), 0, 0, 1},
      {FromBits(0xFFF0000000000001ull), 0, 0, 1},
      {FromBits(0x7FF8000000000000ull), 0, 0, 0},  // sign clear: not the NAN value
      {0.0, 0, 0, 0},
      {-1.5, 0, 0, 0},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(IsErrValue(k.v), k.err);
    EXPECT_EQ(IsNaValue(k.v), k.na);
    EXPECT_EQ(IsNanValue(k.v), k.nan);
  }
}

TEST(Utility, RepeatedPointsGo) {
  // Only neighbours are compared: the last {1, 1} stays although the same point came earlier. The
  // kept points are moved to the front of the same array, and the result is their number.
  CgiPoint16 pts[] = {{1, 1}, {1, 1}, {2, 2}, {2, 2}, {1, 1}};
  EXPECT_EQ(EliminateRepeatedPoints(5, pts), 3);
  EXPECT_EQ(pts[0].x, 1);
  EXPECT_EQ(pts[1].x, 2);
  EXPECT_EQ(pts[2].x, 1);
  CgiPoint16 same[] = {{4, 5}, {4, 5}, {4, 5}};
  EXPECT_EQ(EliminateRepeatedPoints(3, same), 1);
  // A count of zero or below and a null array give 0 instead of being walked.
  EXPECT_EQ(EliminateRepeatedPoints(0, same), 0);
  EXPECT_EQ(EliminateRepeatedPoints(-2, same), 0);
  EXPECT_EQ(EliminateRepeatedPoints(3, nullptr), 0);
}

// ---- Formatted output ----

std::string Ours(const char* format, ...) {
  // Results longer than 511 characters would be cut here, so expected texts must stay shorter. The
  // arguments travel through "...", where a char or int16_t arrives as an int, and a 32-bit value
  // has to be passed for each "l" conversion.
  char buf[512];
  va_list args;
  va_start(args, format);
  FormatTextV(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

template <typename T>
std::string Host(const char* format, T v) {
  char buf[512];
  // snprintf trusts the format, so T must be the type the conversion reads; HostFormatOf adapts
  // integer formats for that reason.
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// The host's own conversion of the same format: our integers without a size
// letter are 16-bit, so the host reads them with "h"; with "l" they are 32-bit,
// which the host's plain int is.
std::string HostFormatOf(const std::string& ours) {
  std::string host = ours;
  size_t l = host.find('l');
  // "%12ld" becomes "%12d". The first 'l' found is taken to be the size letter, so a format given
  // here may hold no other.
  if (l != std::string::npos) return host.erase(l, 1);
  // "%-6d|" becomes "%-6hd|". The search runs from the end, so text after the conversion must not
  // contain any of these letters; the "|" used in the lists is harmless.
  return host.insert(host.find_last_of("diuoxX"), "h");
}

TEST(Format, IntegersAsTheHostFormatsThem) {
  const char* formats[] = {"%d",  "%5d", "%-6d|", "%05d", "%+d",  "% d",   "%.3d", "%+.0d", "%8.4d", "%i",
                           "%u",  "%x",  "%#x",   "%#X",  "%o",   "%#o",   "%-#8x|", "%#.3o", "%+05d", "%- 5d|"};
  // Values above 32767 show the 16-bit reading: under "%d" 40000 has to print as 40000 - 65536 =
  // -25536, and 65535 as -1, while "%u" prints them as they are.
  const int values[] = {0, 1, -1, 42, -42, 7, -32768, 32767, 12345, 65535, 40000, 0x1F2E};
  for (const char* f : formats) {
    std::string host = HostFormatOf(f);
    for (int v : values) EXPECT_EQ(Ours(f, v), Host(host.c_str(), v)) << f << " " << v;
  }
  const char* longFormats[] = {"%ld", "%+ld", "%12ld", "%-12ld|", "%lu", "%lx", "%#lX", "%#lo", "%.12ld"};
  // 65536 would print as 0 if only 16 bits were read, so it shows that "l" takes the whole value.
  const int32_t longValues[] = {0, 5, -5, 123456789, INT32_MAX, INT32_MIN, 65536};
  for (const char* f : longFormats) {
    std::string host = HostFormatOf(f);
    for (int32_t v : longValues) EXPECT_EQ(Ours(f, v), Host(host.c_str(), v)) << f << " " << v;
  }
}

TEST(Format, RealsAsTheHostFormatsThem) {
  const char* formats[] = {"%f",   "%.2f", "%10.3f", "%-10.1f|", "%+.0f", "%#.0f",  "%010.2f", "% f",
                           "%e",   "%.3e", "%E",     "%12.4e",   "%#.0e", "%-+14.2e|", "%g",   "%.3g",
                           "%G",   "%#g",  "%.10g",  "%-12g|",   "%+g",   "%.0g",   "%#.3G",  "%013.5g"};
  // 2.5 under "%+.0f" and 0.125 under "%.2f" are exact halves in binary, so they compare how ties
  // are rounded; -0.0 compares the sign of zero.
  const double values[] = {0.0,    -0.0,     1.0,      -1.5,   0.125,     2.5,       3.14159265358979,
                           1234.5678, 0.0001234, 1e-5,  99.995, 0.5,       -9.9999e-10, 1e10,
                           6.02e23, 1e100,    -1e-300, 123456.0, 0.00001, 1e-7, 987654.321};
  for (const char* f : formats) {
    // The skip below counts the digits before the point plus six decimals, whatever precision the
    // format asks for: 1e10 counts 11 + 6 = 17 and is left out, 987654.321 counts 6 + 6 = 12 and
    // is compared. Zero is kept apart because it has no logarithm.
    for (double v : values) {
      // Fixed notation beyond 14 significant digits is ours alone (below).
      if (std::strchr(f, 'f') && v != 0 && std::floor(std::log10(std::fabs(v))) + 1 + 6 > 14) continue;
      EXPECT_EQ(Ours(f, v), Host(f, v)) << f << " " << v;
    }
  }
}

TEST(Format, OtherConversionsAsTheHostFormatsThem) {
  const char* strings[] = {"", "a", "hello", "a longer text"};
  for (const char* f : {"%s", "%8s|", "%-8s|", "%.3s", "%6.2s|"})
    for (const char* s : strings) EXPECT_EQ(Ours(f, s), Host(f, s)) << f << " " << s;
  for (const char* f : {"%c", "%3c", "%-3c|"}) EXPECT_EQ(Ours(f, 'A'), Host(f, 'A')) << f;
  EXPECT_EQ(Ours("100%% sure"), "100% sure");
  // Each "*" takes its width from the arguments just before the value it belongs to: 6 for 42,
  // then 5 for 7. A negative width, as in the next check, means left-justified.
  EXPECT_EQ(Ours("%*d|%-*d|", 6, 42, 5, 7), "    42|7    |");
  EXPECT_EQ(Ours("%*d|", -6, 42), "42    |");
  EXPECT_EQ(Ours("%.*f", 2, 3.14159), "3.14");
}

TEST(Format, Extensions) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nanValue = FromBits(0xFFF8000000000000ull);
  // The int32_t braces make the argument exactly as wide as "%ld" reads it. Commas count towards
  // the field width: "-9,876.5" is 8 characters, so a width of 12 adds four blanks.
  EXPECT_EQ(Ours("%,ld", int32_t{1234567}), "1,234,567");
  EXPECT_EQ(Ours("%,ld", int32_t{-1234567}), "-1,234,567");
  EXPECT_EQ(Ours("%,d", 999), "999");
  EXPECT_EQ(Ours("%,d", -12345), "-12,345");
  EXPECT_EQ(Ours("%,u", 65535), "65,535");
  EXPECT_EQ(Ours("%,.2f", 1234567.891), "1,234,567.89");
  EXPECT_EQ(Ours("%,12.1f|", -9876.54), "    -9,876.5|");
  EXPECT_EQ(Ours("%8.2f", inf), "     ERR");
  EXPECT_EQ(Ours("%-6f|", -inf), "NA    |");
  EXPECT_EQ(Ours("%e", nanValue), "NAN");
  // The special words are padded with blanks and take no plus sign, even when the format has the
  // "0" and "+" flags.
  EXPECT_EQ(Ours("%+08g|", inf), "     ERR|");
  EXPECT_EQ(Ours("%r", inf), "ERR");
  // Beyond 14 significant digits reals carry zeros.
  EXPECT_EQ(Ours("%f", 123456789012.345678), "123456789012.350000");
  // The first 14 digits are 3.3333333333333; the remaining seven of the twenty decimals are zeros.
  // Under "%g" such zeros are dropped, so "%.16g" shows 14 digits.
  EXPECT_EQ(Ours("%.20e", 1.0 / 3), "3.33333333333330000000e-01");
  EXPECT_EQ(Ours("%.18f", 0.1), "0.100000000000000000");
  EXPECT_EQ(Ours("%.16g", 2.0 / 3), "0.66666666666667");
  // The second "." is a maximum field width for strings and reals.
  EXPECT_EQ(Ours("%.3.5s", "abcdefgh"), "abc");
  EXPECT_EQ(Ours("%..4s|", "abcdefgh"), "abcd|");
  // The maximum wins over the minimum width: "ab" is padded to 4, not to 10. A real that does not
  // fit is not cut but replaced by asterisks, five of them in the next check.
  EXPECT_EQ(Ours("%10..4s|", "ab"), "  ab|");
  EXPECT_EQ(Ours("%8..5f|", 123456.0), "*****|");
  EXPECT_EQ(Ours("%..12f|", 3.5), "3.500000|");
  EXPECT_EQ(Ours("%..*s|", 2, "abcdefgh"), "ab|");
  // Best fit in the maximum width.
  struct {
    // "r" keeps as many digits as the width allows and drops trailing zeros unless "#" is given.
    // 12345678 just fills 8 characters; 123456789 needs 9 and turns to "1.23e+08". In 5 characters
    // 99999.7 would round to the six of "100000", so it becomes "1e+05". When even the exponent
    // form is too long the field fills with asterisks.
    const char* format;
    double v;
    const char* expect;
  } fits[] = {
      {"%..8r", 3.14159265, "3.141593"}, {"%..8r", 1234567.0, "1234567"}, {"%..8r", 12345678.0, "12345678"},
      {"%..8r", 123456789.0, "1.23e+08"}, {"%..8R", 123456789.0, "1.23E+08"}, {"%..8r", 0.00012345, "0.000123"},
      {"%..8r", 2.5, "2.5"},             {"%#..8r", 2.5, "2.500000"},    {"%..8r", -2.5, "-2.5"},
      {"%..8r", 1e-20, "1e-20"},          {"%..8r", 0.0, "0"},             {"%..3r", 123456.0, "***"},
      {"%..5r", 99999.7, "1e+05"},        {"%..6r", 9.9999999, "10"},      {"%r", 0.1, "0.1"},
      {"%r", 1.0 / 3, "0.3333333333333"}, {"%r", 1e20, "1e+20"},           {"%12r|", 2.0, "           2|"},
      {"%..9r", -1e200, "-1e+200"},     {"%..4r", -12345.0, "****"},
  };
  for (const auto& k : fits) EXPECT_EQ(Ours(k.format, k.v), k.expect) << k.format << " " << k.v;
}

TEST(Format, PointersCountsAndUnknownConversions) {
  // The value is printed as its high and low 16 bits, 1234 and 5678, and "N" leaves only the low
  // half.
  void* p = reinterpret_cast<void*>(uintptr_t{0x12345678});
  EXPECT_EQ(Ours("%p", p), "1234:5678");
  EXPECT_EQ(Ours("%Np", p), "5678");
  EXPECT_EQ(Ours("%Fs and %Ns", "far", "near"), "far and near");
  EXPECT_EQ(Ours("[%s]", static_cast<const char*>(nullptr)), "[]");
  // "%n" stores 16 bits and "%ln" 32 through the pointer it is given, so the variables must have
  // exactly these widths. "abc" makes 3, and "abc-12" makes 6.
  int16_t count = 0;
  int32_t longCount = 0;
  EXPECT_EQ(Ours("abc%n-%ld%ln", &count, int32_t{12}, &longCount), "abc-12");
  EXPECT_EQ(count, 3);
  EXPECT_EQ(longCount, 6);
  // An unknown conversion loses only its "%" sign; whatever follows is printed as text, and a "%"
  // at the very end simply vanishes.
  EXPECT_EQ(Ours("%y rest"), "y rest");
  EXPECT_EQ(Ours("%5k|"), "5k|");
  EXPECT_EQ(Ours("100%"), "100");
  // "h" reads 16 bits, and 70000 - 65536 = 4464; with "l" the full value prints, and the "F"
  // changes nothing.
  EXPECT_EQ(Ours("%hd|%Fld", 70000, int32_t{70000}), "4464|70000");
}

TEST(Format, OutputIsBounded) {
  char buf[16];
  std::memset(buf, '#', sizeof buf);
  // The size includes the terminator, so 8 leaves room for 7 characters. Unlike snprintf, the
  // result is the number written, not the number the whole text would need.
  EXPECT_EQ(FormatText(buf, 8, "%s!", "abcdefghijkl"), 7);
  EXPECT_STREQ(buf, "abcdefg");
  EXPECT_EQ(buf[8], '#');
  EXPECT_EQ(FormatText(buf, 1, "%d", 5), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(FormatText(buf, 0, "%d", 5), 0);
  EXPECT_EQ(FormatText(buf, sizeof buf, nullptr), 0);
  EXPECT_EQ(FormatText(nullptr, 10, "abc"), 0);
  int16_t count = -1;
  EXPECT_EQ(FormatText(buf, 4, "abcdef%n", &count), 3);
  EXPECT_EQ(count, 3);  // what was written, not what would have been

  // The exported entry stops at its documented maximum.
  std::string big(3000, 'x');
  // The exported entry takes no size, so a caller's buffer must hold kCgiFormatMax bytes. The 64
  // extra bytes let the checks see a write beyond that; the two strings together ask for 6000
  // characters.
  std::string out(kCgiFormatMax + 64, '#');
  EXPECT_EQ(FormatTextExport(out.data(), "%s%s", big.c_str(), big.c_str()), static_cast<int>(kCgiFormatMax - 1));
  EXPECT_EQ(out[kCgiFormatMax - 1], '\0');
  EXPECT_EQ(out[kCgiFormatMax], '#');
  // Huge widths and precisions from the arguments are held to 16 bits.
  EXPECT_EQ(FormatText(buf, sizeof buf, "%*d", 2000000000, 1), 15);
  EXPECT_EQ(FormatText(buf, sizeof buf, "%.*f", 2000000000, 1.0), 15);
}

// ---- Window centring, on the headless screen ----

HWND MakeWindow(DWORD style, int x, int y, int w, int h, HWND parent = HWND()) {
  // The class is registered once for the whole process, because registering the same name a second
  // time fails.
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "CgiCentre";
    RegisterClass(&wc);
    registered = true;
  }
  return CreateWindow("CgiCentre", "", style, x, y, w, h, parent, HMENU(), HINSTANCE(), nullptr);
}

RECT WindowRect(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  return r;
}

TEST(Utility, CentringAWindow) {
  const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  HWND parent = MakeWindow(WS_OVERLAPPED, 100, 80, 400, 300);
  ASSERT_TRUE(parent);
  RECT client;
  GetClientRect(parent, &client);
  // Centring is measured against the client area, not the window's outer frame, so the checks need
  // the client's size and where its corner lies on the screen.
  POINT origin{0, 0};
  ClientToScreen(parent, &origin);

  HWND popup = MakeWindow(WS_POPUP, 0, 0, 100, 50);
  CenterWindow(parent, popup);
  RECT r = WindowRect(popup);
  EXPECT_EQ(r.left, origin.x + (client.right - 100) / 2);
  EXPECT_EQ(r.top, origin.y + (client.bottom - 50) / 2);
  EXPECT_EQ(r.right - r.left, 100);
  EXPECT_EQ(r.bottom - r.top, 50);

  // Over a parent near the screen's corner the window stays on the screen.
  MoveWindow(parent, screenW - 150, screenH - 100, 400, 300, FALSE);
  // The parent now starts 150 pixels from the right edge, so its middle is off the screen and a
  // 300 pixel window centred there would stick out. The window has to end exactly at the screen's
  // edge with its size kept. The second move tests the left and top edges the same way.
  HWND wide = MakeWindow(WS_POPUP, 0, 0, 300, 200);
  CenterWindow(parent, wide);
  r = WindowRect(wide);
  EXPECT_EQ(r.right, screenW);
  EXPECT_EQ(r.bottom, screenH);
  MoveWindow(parent, -300, -200, 400, 300, FALSE);
  CenterWindow(parent, wide);
  r = WindowRect(wide);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);

  // A child is placed in its parent's client coordinates.
  MoveWindow(parent, 100, 80, 400, 300, FALSE);
  // ClientToScreen changes the point in place, so it is set back to zero first. The client size
  // measured earlier still holds because the parent has its first size again.
  ClientToScreen(parent, &(origin = POINT{0, 0}));
  HWND child = MakeWindow(WS_CHILD, 0, 0, 60, 40, parent);
  CenterWindow(parent, child);
  // GetWindowRect reports screen coordinates even for a child, so the expected place again
  // includes the parent's origin.
  r = WindowRect(child);
  EXPECT_EQ(r.left, origin.x + (client.right - 60) / 2);
  EXPECT_EQ(r.top, origin.y + (client.bottom - 40) / 2);

  // Without a parent the screen is the area.
  CenterWindow(HWND(), popup);
  r = WindowRect(popup);
  EXPECT_EQ(r.left, (screenW - 100) / 2);
  EXPECT_EQ(r.top, (screenH - 50) / 2);
  // A null window has nothing to be moved; the test only asks that the call returns.
  CenterWindow(parent, HWND());
  DestroyWindow(popup);
  DestroyWindow(wide);
  // The child is destroyed along with its parent and needs no call of its own.
  DestroyWindow(parent);
}

// Every entry of the three families is exported by name, once, with no
// ordinal, and GetProcAddress-style lookup finds it whatever the case.
TEST(Utility, ExportRowsNameEveryEntryOnce) {
  const char* names[] = {
      "_GETDEFAULT", "_SETDEFAULT", "_GETCD", "_S_GETPATH", "_S_GETNAME", "_S_GETEXT", "_S_GETBODY", "_S_PUTNAME",
      "_STCCPY", "_ISERR", "_ISNA", "_ISNAN", "__FSPRINTF", "CENTERWINDOW", "_ELIMPTS", "_VKSOPEN",
      "_OPENVKSBUFFER", "_VKSREAD", "_VKSWRITE", "_VKSSEEK", "_VKSCLOSE", "_VKSERROR", "_GETNATIVEFILEHANDLE",
      "_SET_TRAN", "_SET_T1AB", "_SET_T2AB", "_SET_T2RL", "_SET_T2TR", "_TRANGEN", "_VTRANGEN", "_TRAN0",
      "_TRAN90", "_LTRAN0", "_RTRANGEN", "_RVTRANGEN", "_RRVTRANGEN", "_PUSHTRAN", "_POPTRAN", "_VDC2DC",
      "_HYPOLEN", "_FEQF", "_FEQI"};
  UINT count = 0;
  const KwzExport* rows = UtilityExportRows(&count);
  // The equal count, the names being distinct and each expected name being found together mean
  // that the table holds no extra row.
  ASSERT_EQ(count, sizeof names / sizeof names[0]);
  std::set<std::string> seen;
  for (UINT i = 0; i < count; ++i) {
    EXPECT_EQ(rows[i].ordinal, 0);
    EXPECT_NE(rows[i].proc, nullptr);
    EXPECT_TRUE(seen.insert(rows[i].name).second) << rows[i].name;
  }
  for (const char* n : names) EXPECT_EQ(seen.count(n), 1u) << n;
  // The row calls the entry itself.
  auto putName = reinterpret_cast<char* (*)(const char*, const char*, const char*, char*)>(rows[7].proc);
  char out[kCgiPathBuffer];
  EXPECT_STREQ(putName("readme", "D:\\DOCS", "TXT", out), "d:\\docs\\readme.txt");
  // Rows 7 and 12 are picked by position, and the loop above does not check the order. If a row is
  // inserted before them, these indexes must change too, since calling an entry through the wrong
  // signature is undefined.
  auto print = reinterpret_cast<int (*)(char*, const char*, ...)>(rows[12].proc);
  EXPECT_EQ(print(out, "%,ld", int32_t{1234567}), 9);
  EXPECT_STREQ(out, "1,234,567");
}

}  // namespace
