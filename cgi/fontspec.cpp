/*
 * Turns font text into a descriptor and picks the nearest descriptor of a table. Both parsers
 * start from default values, walk a keyword table, cut the first match of each keyword out of an
 * upper-cased copy and apply its value; FinishName then stores the resulting name. _MAPSFONT
 * parses its description with ParseFontEntry, NearestDeviceDescriptor with ParseFontSpecification,
 * and each has its own score weights. The keyword tables are built on first use and then only
 * read; their order settles which of two overlapping keywords counts.
 */
#include "cgi/fontspec.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace cgi {

namespace {

enum KeywordKind : int16_t { kClass = 1, kWeight = 2, kWidth = 3, kPosture = 4, kFace = 5 };

struct Keyword {
  const char* text;
  int16_t kind;
  int16_t value;
};

// Several spellings share a value: DEMI, DEMIBOLD and SEMI-BOLD all give weight 6. Both parsers
// use this table, so an added spelling is cut from names in each.
const Keyword kWeightWidthPosture[] = {
    {"ULTRA-LIGHT", kWeight, 1},      {"EXTRA-LIGHT", kWeight, 2},     {"LIGHT", kWeight, 3},
    {"SEMI-LIGHT", kWeight, 4},       {"MEDIUM", kWeight, 5},          {"SEMI-BOLD", kWeight, 6},
    {"BOLD", kWeight, 7},             {"EXTRA-BOLD", kWeight, 8},      {"ULTRA-BOLD", kWeight, 9},
    {"ULTRALIGHT", kWeight, 1},       {"EXTRALIGHT", kWeight, 2},      {"SEMILIGHT", kWeight, 4},
    {"SEMIBOLD", kWeight, 6},         {"EXTRABOLD", kWeight, 8},       {"ULTRABOLD", kWeight, 9},
    {"THIN", kWeight, 1},             {"DEMI-BOLD", kWeight, 6},       {"DEMIBOLD", kWeight, 6},
    {"DEMI", kWeight, 6},             {"HEAVY", kWeight, 8},           {"BLACK", kWeight, 8},
    {"ULTRA-CONDENSED", kWidth, 1},   {"EXTRA-CONDENSED", kWidth, 2},  {"CONDENSED", kWidth, 3},
    {"SEMI-CONDENSED", kWidth, 4},    {"MEDIUM-EXPANSION", kWidth, 5}, {"SEMI-EXPANDED", kWidth, 6},
    {"EXPANDED", kWidth, 7},          {"EXTRA-EXPANDED", kWidth, 8},   {"ULTRA-EXPANDED", kWidth, 9},
    {"ULTRACONDENSED", kWidth, 1},    {"EXTRACONDENSED", kWidth, 2},   {"SEMICONDENSED", kWidth, 4},
    {"MEDIUMEXPANSION", kWidth, 5},   {"SEMIEXPANDED", kWidth, 6},     {"EXTRAEXPANDED", kWidth, 8},
    {"ULTRAEXPANDED", kWidth, 9},     {"UPRIGHT", kPosture, 1},        {"ITALIC", kPosture, 2},
    {"OBLIQUE", kPosture, 2},
};

// The colon is part of the keyword: BLACK: sets class 3, while a bare BLACK is weight 8. SYMBOL:
// is class 8 here but class 0 in the entry table.
const Keyword kDescriptionClasses[] = {
    {"F00:", kClass, 0},        {"F10:", kClass, 4},       {"F20:", kClass, 5},       {"F30:", kClass, 1},
    {"F40:", kClass, 6},        {"F50:", kClass, 7},       {"MODERN:", kClass, 1},    {"INSCRIPT:", kClass, 2},
    {"BLACK:", kClass, 3},      {"ROMAN:", kClass, 4},     {"SWISS:", kClass, 5},     {"SCRIPT:", kClass, 6},
    {"ORNAMENTAL:", kClass, 7}, {"SYMBOL:", kClass, 8},    {"HERSHEY:", kClass, 9},   {"MONOSPACE:", kClass, 1},
    {"SANSERIF:", kClass, 5},   {"SANS:", kClass, 5},      {"SERIF:", kClass, 4},     {"DECORATIVE:", kClass, 7},
    {"DECOR:", kClass, 7},      {"ORNAM:", kClass, 7},
};

const Keyword kEntryClasses[] = {
    {"MODERN:", kClass, 1},    {"INSCRIPT:", kClass, 2},   {"BLACK:", kClass, 3}, {"ROMAN:", kClass, 4},
    {"SWISS:", kClass, 5},     {"SCRIPT:", kClass, 6},     {"ORNAMENTAL:", kClass, 7}, {"SYMBOL:", kClass, 0},
    {"HERSHEY:", kClass, 9},   {"MONOSPACE:", kClass, 1},  {"SANSERIF:", kClass, 5},   {"SANS:", kClass, 5},
    {"SERIF:", kClass, 4},     {"DECORATIVE:", kClass, 7}, {"DECOR:", kClass, 7},      {"ORNAM:", kClass, 7},
};

const char* const kFaceNames[] = {
    "AVANTGARDE",       "BOOKMAN",        "CENTURY",        "COURIER",        "HELVETICA",
    "HELV-NARROW",      "PALATINO",       "TIMES-ROMAN",    "ZAPF-CHANCERY",  "ZAPF-DINGBATS",
    "CARTOGRAPHIC_GREEK", "CARTOGRAPHIC_ROMAN", "COMPLEX_CYRILLIC", "GOTHIC_ENGLISH", "GOTHIC_GERMAN",
    "GOTHIC_ITALIAN",   "COMPLEX_GREEK",  "SIMPLEX_GREEK",  "COMPLEX_ROMAN",  "COMPLEX_ITALIC",
    "TRIPLEX_ROMAN",    "TRIPLEX_ITALIC", "SIMPLEX_SCRIPT", "COMPLEX_SCRIPT", "SIMPLEX_ROMAN",
    "DUPLEX_ROMAN",     "HELV",           "TMS RMN",        "SCRIPT",         "SYMBOL-SET",
    "SYMBOL",           "ZAPFCHANCERY",   "ZAPFDINGBATS",   "SWISS 721",      "DUTCH 801",
    "GEO SLAB 712",
};

// The tables in the order they are searched: longest keyword first, so a
// keyword that contains a shorter one ("EXTRA-BOLD" holds "BOLD") is found
// whole; keywords of one length keep their table order.
std::vector<Keyword> LongestFirst(std::vector<Keyword> table) {
  std::stable_sort(table.begin(), table.end(),
                   [](const Keyword& a, const Keyword& b) { return std::strlen(a.text) > std::strlen(b.text); });
  return table;
}

const std::vector<Keyword>& DescriptionKeywords() {
  static const std::vector<Keyword> table = [] {
    std::vector<Keyword> all(std::begin(kDescriptionClasses), std::end(kDescriptionClasses));
    for (int w = 1; w <= 9; ++w) {
      static const char* const kNumbered[] = {"W100", "W200", "W300", "W400", "W500",
                                              "W600", "W700", "W800", "W900"};
      all.push_back({kNumbered[w - 1], kWeight, int16_t(w)});
    }
    all.insert(all.end(), std::begin(kWeightWidthPosture), std::end(kWeightWidthPosture));
    return LongestFirst(all);
  }();
  return table;
}

const std::vector<Keyword>& EntryKeywords() {
  static const std::vector<Keyword> table = [] {
    std::vector<Keyword> all(std::begin(kEntryClasses), std::end(kEntryClasses));
    all.insert(all.end(), std::begin(kWeightWidthPosture), std::end(kWeightWidthPosture));
    for (const char* face : kFaceNames) all.push_back({face, kFace, 0});
    // Length decides the order, not the place here: TIMES-ROMAN and ROMAN: are cut out before a
    // bare ROMAN can count as upright posture.
    all.push_back({"ROMAN", kPosture, 1});
    all.push_back({"BOOK", kWeight, 4});
    return LongestFirst(all);
  }();
  return table;
}

std::string UpperAsciiLetters(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

std::string Trimmed(const std::string& s) {
  size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  size_t last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

void SetName(FontDescriptor* d, const std::string& name) {
  std::string cut = name.substr(0, kFontNameChars);
  std::memcpy(d->name, cut.c_str(), cut.size() + 1);
}

void ApplyKeyword(const Keyword& k, FontDescriptor* d) {
  switch (k.kind) {
    case kClass:
      d->fontClass = k.value;
      // Class 0 resets the style to 0, not to the defaults of 5, 5 and 1. Keywords apply in table
      // order, so a longer one already applied is wiped while a later one still counts: "F00:
      // ITALIC" ends with posture 0, "F00: BOLD" with weight 7.
      if (k.value == 0) d->weight = d->width = d->posture = 0;
      break;
    case kWeight: d->weight = k.value; break;
    case kWidth: d->width = k.value; break;
    case kPosture: d->posture = k.value; break;
    default: break;
  }
}

void FinishName(FontDescriptor* d, const std::string& name) {
  SetName(d, Trimmed(name));
  if (d->fontClass == kStrokeFontClass && !d->name[0]) SetName(d, "SIMPLEX_ROMAN");
}

int16_t Difference(int a, int b) { return int16_t(std::abs(a - b)); }

}  // namespace

void ParseFontSpecification(char* text, FontDescriptor* out) {
  *out = FontDescriptor{0, 5, 5, 1, {}};
  if (!text) return;
  std::string given = text;
  bool bracketed = false;
  size_t open = given.find('[');
  size_t close = open == std::string::npos ? std::string::npos : given.find(']', open + 1);
  std::string bracketName;
  if (close != std::string::npos) {
    bracketed = true;
    bracketName = given.substr(open + 1, close - open - 1);
    // Blanking keeps the text's length and hides the bracketed words from the keyword search. The
    // "]" stays, but the leftover text is not used as the name in this case.
    for (size_t i = open; i < close; ++i) text[i] = ' ';
    given = text;
  }
  std::string upper = UpperAsciiLetters(given);
  for (const Keyword& k : DescriptionKeywords()) {
    size_t at = upper.find(k.text);
    if (at == std::string::npos) continue;
    size_t n = std::strlen(k.text);
    // Both copies lose the same span, and upper-casing keeps the length, so one offset fits both.
    // "SWISS:EXTRA-BOLD ITALIC Foo" gives weight 8, class 5 and posture 2, and leaves two spaces
    // and Foo, which FinishName trims to Foo.
    upper.erase(at, n);
    given.erase(at, n);
    ApplyKeyword(k, out);
  }
  FinishName(out, bracketed ? bracketName : given);
}

void ParseFontEntry(const char* text, FontDescriptor* out) {
  *out = FontDescriptor{5, 5, 5, 1, {}};
  std::string upper = UpperAsciiLetters(text ? text : "");
  bool named = false;
  std::string face;
  for (const Keyword& k : EntryKeywords()) {
    size_t at = upper.find(k.text);
    if (at == std::string::npos) continue;
    upper.erase(at, std::strlen(k.text));
    if (k.kind == kFace) {
      // A face keyword found later replaces an earlier one. "ROMAN:TIMES-ROMAN BOLD" gives the
      // face TIMES-ROMAN first, then class 4 from ROMAN: and weight 7 from BOLD.
      face = k.text;
      named = true;
      continue;
    }
    ApplyKeyword(k, out);
    if (k.kind == kClass && k.value == 0) {
      // Class 0 drops the face found so far, and named is set so that the leftover text does not
      // become the name; a face keyword further down the table can still set one.
      face.clear();
      named = true;
    }
  }
  FinishName(out, named ? face : upper);
}

int16_t FontNameScore(const char* wanted, const char* candidate) {
  std::string w = wanted ? wanted : "", c = candidate ? candidate : "";
  if (w == c) return 0;
  // An empty wanted name is found in every non-empty candidate and scores 1; an empty candidate
  // for a non-empty name scores 2. Case counts in both searches.
  if (c.find(w) != std::string::npos) return 1;
  if (w.find(c) != std::string::npos) return 2;
  return 3;
}

int16_t _MAPSFONT(const char* description, int16_t n, const FontDescriptor* const* entries) {
  if (n <= 0 || !entries) return 0;
  FontDescriptor wanted;
  ParseFontEntry(description, &wanted);
  int32_t best = 32767;
  int16_t chosen = 0;
  for (int16_t i = 0; i < n; ++i) {
    const FontDescriptor* e = entries[i];
    if (!e) continue;
    // One class step costs 20, while the name adds 3 at most and so mainly separates entries of
    // like class and style. If weight 7 is wanted, an entry that differs only by having weight 5
    // scores 6 * 2 = 12.
    int32_t score = FontNameScore(wanted.name, e->name) + 20 * Difference(wanted.fontClass, e->fontClass);
    if (wanted.fontClass != kStrokeFontClass)
      score += 6 * Difference(wanted.weight, e->weight) + 5 * Difference(wanted.width, e->width) +
               4 * Difference(wanted.posture, e->posture);
    // Strictly less, so the first of equally near entries is kept.
    if (score < best) {
      best = score;
      chosen = i;
    }
  }
  return chosen;
}

int32_t DeviceFontScore(const FontDescriptor& wanted, const FontDescriptor& entry) {
  std::string entryName = UpperAsciiLetters(entry.name);
  // Here the name weighs most: each step of its score costs 100, and a class mismatch a flat 200,
  // however far apart the classes are. With like style, a name score of 2 in the right class
  // therefore ties with an equal name in another class.
  int32_t score = (wanted.fontClass != entry.fontClass ? 200 : 0) + 100 * FontNameScore(wanted.name, entryName.c_str());
  if (wanted.fontClass != kStrokeFontClass)
    score += 4 * Difference(wanted.posture, entry.posture) + 5 * Difference(wanted.width, entry.width) +
             6 * Difference(wanted.weight, entry.weight);
  return score;
}


int16_t NearestDeviceDescriptor(const char* name, int16_t count, const FontDescriptor* const* descriptors) {
  char text[kFontSpecChars + 1] = {};
  // The parser may write into its text, so it gets a copy. The zeroed buffer is one byte longer
  // than strncpy can fill, so a name cut at 63 characters is still terminated.
  std::strncpy(text, name ? name : "", kFontSpecChars);
  FontDescriptor wanted;
  ParseFontSpecification(text, &wanted);
  // The parser keeps the name's case, while DeviceFontScore upper-cases only the entry's name.
  for (char& c : wanted.name)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  int32_t best = 0x7FFFFFFF;
  int16_t chosen = 0;
  for (int16_t i = 0; i < count; ++i) {
    if (!descriptors[i]) continue;
    int32_t score = DeviceFontScore(wanted, *descriptors[i]);
    if (score < best) {
      best = score;
      chosen = i;
      if (score == 0) break;
    }
  }
  return chosen;
}

}  // namespace cgi
