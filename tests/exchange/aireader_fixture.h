// Imports of Illustrator text for the reader's tests: a drawing with the
// engine and the font catalogue, files written from strings, and the
// imported objects described as short texts (contours in points from the
// page's corner, colours as display forms).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../model/enginefixture.h"
#include "base/settings.h"
#include "exchange/aireader.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "text/catalog.h"
#include "text/fonts.h"

namespace aitest {

// A file of the dialect around a body: the procedure set named, a box
// centred on a Letter page, lines ending with line feeds.
inline std::string Ai(const std::string& body, const std::string& box = "0 0 612 792") {
  return "%!PS-Adobe-2.0\n%%DocumentProcSets: Adobe_Illustrator_1.1 0 0\n%%BoundingBox: " + box +
         "\n%%EndProlog\n" + body + "%%Trailer\n";
}

// A coordinate in points from the page's lower-left corner.
inline std::string Points(Coord v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", (int(v) + kPageBias) / 16.0);
  return text;
}
inline std::string PointText(const uint16_t* a, int word) {
  return Points(AtomShort(a, word)) + "," + Points(AtomShort(a, word + 1));
}

// The contours of a path object: "M" a closed start, "m" an open one, "L"
// a line-to, "C" a curve-to (controls, then end).
inline std::string Contours(const uint16_t* object) {
  std::string out;
  const uint16_t* end = object + AtomLength(object);
  for (const uint16_t* s = object + kInstHeaderWords; s < end && AtomLength(s); s += AtomLength(s)) {
    if (AtomTypeByte(s) != AT_SUBPATH) continue;
    for (const uint16_t* a = s + kSubpathHeaderWords; a < s + AtomLength(s) && AtomLength(a); a += AtomLength(a)) {
      std::string item;
      switch (AtomTypeByte(a)) {
        case AT_MOVE_TO: item = "M" + PointText(a, kPointX); break;
        case AT_START_POINT: item = "m" + PointText(a, kPointX); break;
        case AT_LINE_TO: item = "L" + PointText(a, kPointX); break;
        case AT_CURVE_TO:
          item = "C" + PointText(a, kCurveC1X) + " " + PointText(a, kCurveC2X) + " " + PointText(a, kCurveEndX);
          break;
        default: continue;
      }
      out += (out.empty() ? "" : " ") + item;
    }
  }
  return out;
}

// The first atom of a type among an object's subpath or text-line children.
inline const uint16_t* ChildOfType(const uint16_t* object, uint8_t type) {
  const uint16_t* end = object + AtomLength(object);
  const uint16_t* container = object + kInstHeaderWords;
  if (container >= end) return nullptr;
  const int header = AtomTypeByte(container) == AT_TEXT_LINE ? kTextLineHeaderWords : kSubpathHeaderWords;
  for (const uint16_t* a = container + header; a < end && AtomLength(a); a += AtomLength(a))
    if (AtomTypeByte(a) == type) return a;
  return nullptr;
}

// "kind blue black red green" of a fill or line style atom.
inline std::string ColourText(const uint16_t* atom) {
  if (!atom) return "none";
  DisplayColor d = AtomDisplayColor(atom, kColorDisplayByte);
  char text[64];
  std::snprintf(text, sizeof text, "%d %d %d %d %d", AtomFlagByte(atom), d.blue, d.black, d.red, d.green);
  return text;
}
inline std::string FillText(const uint16_t* object) { return ColourText(ChildOfType(object, AT_FILL)); }
inline std::string LineText(const uint16_t* object) { return ColourText(ChildOfType(object, AT_LINE_STYLE)); }

inline std::string Characters(const uint16_t* object) {
  std::string out;
  const uint16_t* end = object + AtomLength(object);
  for (const uint16_t* a = object + kInstHeaderWords + kTextLineHeaderWords; a < end && AtomLength(a);
       a += AtomLength(a))
    if (AtomTypeByte(a) == AT_TEXT_CHAR) out += char(AtomWord(a, kCharCode));
  return out;
}

class AiReaderTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The font check of imported texts builds outlines into the glyph cache.
    ListRequest rq{};
    rq.list = LIST_GLYPH_CACHE;
    ASSERT_EQ(ListMgr(LM_CREATE, &rq), 0);
    BuildFontCatalog();
    FontRequest none{};
    FontEngine(FE_PROBE, &none);
    ASSERT_EQ(FontEngine(FE_RESET_CACHE, &none), 0);
    savedFont_ = CurrentFont;
    savedAttributes_ = CurrentAttributes;
    savedText_ = TextSettings;
    savedPrint_ = CurrentPrintSettings;
    ASSERT_EQ(FindFontByName("Arial", &CurrentFont), 0);
    PrintSettings print = CurrentPrintSettings;
    print.pageWidth = 612 * 16;
    print.pageHeight = 792 * 16;
    SetPrintSettings(print);
    path_ = ::testing::TempDir() + "aireader_test.ai";
    MessageBoxJournalClear();
  }
  void TearDown() override {
    std::remove(path_.c_str());
    CurrentFont = savedFont_;
    CurrentAttributes = savedAttributes_;
    SetTextSettings(savedText_);
    SetPrintSettings(savedPrint_);
    FontRequest none{};
    FontEngine(FE_DISCARD_CACHE, &none);
    FontEngine(FE_RELEASE_BACKENDS, &none);
    FreeFontCatalog();
    EngineTest::TearDown();
  }

  uint16_t ImportBytes(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary) << bytes;
    return ImportIllustratorFile(path_.c_str());
  }
  static std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const MessageBoxRecord& m : MessageBoxJournal()) texts.push_back(m.caption + ": " + m.text);
    return texts;
  }

  std::string path_;
  FontCatalogEntry savedFont_{};
  AttributeState savedAttributes_{};
  TextDrawingSettings savedText_{};
  PrintSettings savedPrint_{};
};

}  // namespace aitest
