/*
 * Checks that the program's global drawing settings survive being written into a record of list 0
 * and read back, and that unusable records do no harm. The tests give the globals recognisable
 * values, gather them into a word payload or insert them as a record, reset the globals, then
 * apply the payload or extract the record and compare. Since the settings, the atom buffer, the
 * lists and the message box journal are shared by the whole process, the fixture rebuilds or
 * resets them around each test. A table of named byte ranges drives both the filling and the
 * comparing, so a mismatch is reported by field name.
 */
#include "model/drawsettings.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <win16/win16.h>

#include "base/atombuffer.h"
#include "base/settings.h"
#include "model/atoms.h"
#include "model/geometry.h"
#include "model/liststore.h"
#include "text/fonts.h"

namespace {

using Words = std::vector<uint16_t>;

// Every settings global as a named run of bytes, listed here apart from the
// code under test so that a field it forgets shows up by name.
struct Field {
  const char* name;
  // Points straight into the live global, so a Field taken before a reset shows the reset value
  // afterwards; a value to be kept must be copied out, as Snapshot does.
  void* at;
  int size;
  bool real;  // a double: filled with a real value rather than a byte pattern
};

// The const_casts let the table write to globals that are exposed as read-only, passing by their
// setters. Left out are fields that a raw byte pattern would spoil or that need a comparison of
// their own: page kind, custom size, units, quick zoom, names, the first Freehand word and the
// constraint table. SetDistinctSettings and Snapshot deal with those by hand, so a new setting
// belongs either here or in both of them.
std::vector<Field> AllFields() {
  PrintSettings& p = const_cast<PrintSettings&>(CurrentPrintSettings);
  TransformDialogSettings& t = TransformDialogs;
  ExtrudeDrawingSettings& e = ExtrudeSettings;
  TextDrawingSettings& x = const_cast<TextDrawingSettings&>(TextSettings);
  ReservedDrawingSettings& r = ReservedSettings;
  FontCatalogEntry& f = CurrentFont;
  std::vector<Field> v = {
      {"pageWidth", &p.pageWidth, 2, false}, {"pageHeight", &p.pageHeight, 2, false},
      {"orientation", &p.orientation, 2, false}, {"margins", p.margins, 8, false},
      {"slideBorder", &p.slideBorder, 2, false}, {"slideWidth", &p.slideWidth, 2, false},
      {"slideHeight", &p.slideHeight, 2, false}, {"reserved22", r.afterSlide, 4, false},
      {"MeasurementScale", const_cast<double*>(&MeasurementScale), 8, true}, {"reserved34", r.afterScale, 2, false},
      {"FreehandTracePoints", &FreehandTracePoints, 2, false},
      {"FreehandTraceCorners", &FreehandTraceCorners, 2, false}, {"TracePoints", const_cast<int16_t*>(&TracePoints), 2, false},
      {"TraceCorners", const_cast<int16_t*>(&TraceCorners), 2, false}, {"TraceFilter", &TraceFilter, 2, false},
      {"copies", &p.copies, 2, false}, {"printScale", &p.scale, 8, true},
      {"hiddenLayers", &p.hiddenLayers, 2, false}, {"selectedOnly", &p.selectedOnly, 2, false},
      {"negative", &p.negative, 2, false}, {"mirror", &p.mirror, 2, false},
      {"separations", &p.separations, 2, false}, {"reserved322", r.afterSeparations, 6, false},
      {"resolution", &p.resolution, 2, false}, {"marks", p.marks, 8, false},
      {"BlendSettings", BlendSettings, 10, false}, {"RectangularCopy", const_cast<int16_t*>(RectangularCopySettings), 8, false},
      {"LinearCopy", LinearCopySettings, 8, false}, {"CircularCopy", CircularCopySettings, 8, false},
      {"AlignDialog", AlignDialog, 6, false},
      {"GridSpacing0", const_cast<double*>(&GridSpacing[0]), 8, true},
      {"GridSpacing1", const_cast<double*>(&GridSpacing[1]), 8, true},
      {"DuplicateOffset", const_cast<Coord*>(DuplicateOffset), 4, false}, {"SnapToGrid", const_cast<int16_t*>(&SnapToGrid), 2, false},
      {"SnapToPoints", const_cast<int16_t*>(&SnapToPoints), 2, false}, {"GuidesShown", const_cast<int16_t*>(&GuidesShown), 2, false},
      {"GuidesLocked", &GuidesLocked, 2, false}, {"ConstrainAngle", &ConstrainAngle, 8, true},
      {"NudgeDistance", &NudgeDistance, 2, false}, {"RulerOrigin", const_cast<CoordPoint*>(&RulerOrigin), 4, false},
      {"SecondOrigin", const_cast<CoordPoint*>(&SecondOrigin), 4, false}, {"RectangleCorner", const_cast<Coord*>(&RectangleCornerRadius), 2, false},
      {"polygonRadius", &PolygonToolSettings.cornerRadius, 2, false}, {"polygonSides", &PolygonToolSettings.sides, 2, false},
      {"polygonSpare", &PolygonToolSettings.spare, 2, false}, {"polygonSine", &PolygonToolSettings.sine, 8, true},
      {"polygonCosine", &PolygonToolSettings.cosine, 8, true}, {"polygonTangent", &PolygonToolSettings.halfTangent, 8, true},
      {"reserved666", &r.afterPolygon, 2, false}, {"CurveFlatteningLevel", &CurveFlatteningLevel, 2, false},
      {"LastPoint", const_cast<CoordPoint*>(&LastPoint), 4, false}, {"LastPointLock", const_cast<int16_t*>(&LastPointLock), 2, false},
      {"reserved676", r.afterLastPoint, 18, false}, {"CurrentTextSetting", &CurrentTextSetting, 2, false},
      {"fontId", &f.id, 4, false}, {"fontTechnology", &f.technology, 1, false},
      {"fontWeight", &f.weight, 2, false}, {"fontStyle", &f.style, 2, false},
      {"fontCharSet", &f.charSet, 1, false}, {"textSize", &x.size, 2, false},
      {"textByte", &x.byteSetting, 1, false}, {"textWords", x.words, 10, false},
      {"scaleWords", t.scaleWords, 4, false}, {"scaleFactor0", &t.scaleFactors[0], 8, true},
      {"scaleFactor1", &t.scaleFactors[1], 8, true}, {"scaleShared", &t.scaleShared, 2, false},
      {"rotateWord", &t.rotateWord, 2, false}, {"rotateAngle", &t.rotateAngle, 8, true},
      {"skewWord", &t.skewWord, 2, false}, {"skewAngle", &t.skewAngle, 8, true},
      {"skewWord2", &t.skewWord2, 2, false}, {"mirrorWord", &t.mirrorWord, 2, false},
      {"mirrorValue", &t.mirrorValue, 8, true}, {"extrudeVanishX", &e.vanishX, 2, false},
      {"extrudeVanishY", &e.vanishY, 2, false}, {"extrudePerspectiveDepth", &e.perspectiveDepth, 8, true},
      {"extrudeAngle", &e.angle, 8, true}, {"extrudeParallelDepth", &e.parallelDepth, 8, true},
      {"extrudeProjection", &e.projection, 1, false}, {"extrudeShaded", &e.shaded, 2, false},
      {"extrudeRemoveHidden", &e.removeHidden, 2, false}, {"extrudeLightAngle", &e.lightAngle, 8, true},
      {"extrudeLightX", &e.lightX, 2, false}, {"extrudeLightY", &e.lightY, 2, false},
      {"extrudeReserved", &e.reserved, 2, false}, {"freehandDialog123", FreehandDialog + 1, 6, false},
      {"textByte938", &x.byte1, 1, false}, {"textWidth", &x.widthPercent, 2, false},
      {"textByte941", &x.byte2, 1, false}, {"textByte942", &x.byte3, 1, false},
      {"AlignDialogWord", &AlignDialogWord, 2, false},
  };
  return v;
}

// Sets every field to values that differ from field to field and from the
// start-up values, and the fields with a range to values inside it.
void SetDistinctSettings(int seed) {
  // The running number is part of each value, so inserting a field in the middle of the table
  // changes the pattern of the fields after it. No test relies on a particular pattern, only on
  // the values being distinct.
  int n = 0;
  for (const Field& f : AllFields()) {
    ++n;
    if (f.real) {
      // With seed 3, MeasurementScale is the ninth field and is given 3009.25. The quarter has an
      // exact binary form, so the value can later be compared for equality.
      double d = seed * 1000.0 + n + 0.25;
      std::memcpy(f.at, &d, 8);
    } else {
      // The sum wraps at 256. With seed 3 the first field, pageWidth, gets the bytes 116 and 117
      // and the second one 121 and 122. Neighbouring seeds differ by 37 in each byte, which is
      // what lets a test tell seed 5 from seed 6.
      for (int i = 0; i < f.size; ++i) static_cast<uint8_t*>(f.at)[i] = uint8_t(seed * 37 + n * 5 + i);
    }
  }
  // Copied after the loop, so the patterns just written are kept when the whole structure is
  // handed back through SetPrintSettings.
  PrintSettings p = CurrentPrintSettings;
  p.pageKind = PK_A4;
  std::snprintf(p.fileName, sizeof p.fileName, "C:\\OUT\\PLATE%d.PRN", seed);
  SetPrintSettings(p);
  SetMeasurementUnits(MU_POINTS);
  // Kept to 8, 9 or 10 here and to 0, 1 or 2 below, because reading rejects values outside the
  // range; a byte pattern would not come back from a record.
  QuickZoom[0] = int16_t(8 + seed % 3);
  QuickZoom[1] = int16_t(seed % 3);
  // A value that must not return: the round trip test expects 0 in its place after the read.
  FreehandDialog[0] = 1234;
  std::snprintf(CurrentFont.faceName, sizeof CurrentFont.faceName, "Face %d", seed);
  std::snprintf(CurrentFont.fileName, sizeof CurrentFont.fileName, "FACE%d.SPD", seed);
  std::snprintf(CurrentFont.styleName, sizeof CurrentFont.styleName, "Style %d", seed);
  int16_t table[kConstraintTableSize];
  // Rises by 2000 per entry and stays within 16 bits: with 13 entries and seed 10 the last one is
  // 24100.
  for (int i = 0; i < kConstraintTableSize; ++i) table[i] = int16_t(seed * 10 + i * 2000);
  SetConstraintTable(table);
}

// All settings as one comparable value per field.
std::vector<std::pair<std::string, std::string>> Snapshot() {
  std::vector<std::pair<std::string, std::string>> out;
  // The explicit size keeps zero bytes inside the value; building the string from the pointer
  // alone would stop at the first one.
  for (const Field& f : AllFields()) out.emplace_back(f.name, std::string(static_cast<const char*>(f.at), f.size));
  const PrintSettings& p = CurrentPrintSettings;
  out.emplace_back("pageKind", std::to_string(p.pageKind));
  out.emplace_back("customSize", std::to_string(p.customWidth) + "x" + std::to_string(p.customHeight));
  // Taken as text up to the terminator, so leftover bytes behind a shorter name do not count as a
  // difference. The font's names below are treated alike.
  out.emplace_back("fileName", p.fileName);
  out.emplace_back("MeasurementUnits", std::to_string(MeasurementUnits));
  out.emplace_back("QuickZoom", std::to_string(QuickZoom[0]) + "," + std::to_string(QuickZoom[1]));
  out.emplace_back("FreehandDialog0", std::to_string(FreehandDialog[0]));
  out.emplace_back("faceName", CurrentFont.faceName);
  out.emplace_back("fontFile", CurrentFont.fileName);
  out.emplace_back("styleName", CurrentFont.styleName);
  int16_t table[kConstraintTableSize];
  GetConstraintTable(table);
  out.emplace_back("ConstraintTable", std::string(reinterpret_cast<const char*>(table), sizeof table));
  return out;
}

// A name that is not in the list changes nothing and raises no error, so a misspelt name shows up
// only as a mismatch in ExpectSame.
void SetExpected(std::vector<std::pair<std::string, std::string>>& v, const std::string& name,
                 const std::string& value) {
  for (auto& [n, s] : v)
    if (n == name) s = value;
}

// Pairs the entries by position and uses the names only for the message. Both lists must therefore
// come from Snapshot, which builds them in a fixed order. The size check returns from this helper
// alone, not from the calling test.
void ExpectSame(const std::vector<std::pair<std::string, std::string>>& got,
                const std::vector<std::pair<std::string, std::string>>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].second, want[i].second) << got[i].first;
}

class DrawSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshListZero();
    ASSERT_EQ(AllocAtomBuffer(), 0u);
    // Saved before the settings are reset and put back after the last reset in TearDown, so the
    // values found at the start win whatever the reset does to them.
    savedFont_ = CurrentFont;
    savedTextSetting_ = CurrentTextSetting;
    InitDrawingSettings(false);
    // Cleared last, so that the journal holds only messages raised by the test itself.
    MessageBoxJournalClear();
  }
  void TearDown() override {
    // Comes first so that a failure forced by a test that ended early cannot reach the calls below
    // or the next test.
    KernelTestFailAllocation(0);
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    InitDrawingSettings(false);
    CurrentFont = savedFont_;
    CurrentTextSetting = savedTextSetting_;
  }

  // Also called inside loops, where it throws away the record of the previous round; otherwise a
  // record left behind could be extracted in place of the one under test.
  void FreshListZero() {
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    rq.list = LIST_DOCUMENT;
    ASSERT_EQ(ListMgr(LM_CREATE, &rq), LS_OK);
  }
  // The top-level records of list 0 between its head and end atoms.
  std::vector<Words> Records() {
    std::vector<Words> out;
    ListRequest rq{};
    rq.owner = ListDocumentId;
    // The cursor goes back into the same request, which the first, next and close calls then use.
    // It has to be closed after the walk.
    rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
    rq.firstList = rq.lastList = LIST_DOCUMENT;
    // Deleted atoms are returned too, which the deletion test needs in order to see a record's
    // type turn into AT_DELETED.
    rq.filter = LF_ALL;
    for (uint16_t st = ListMgr(LM_FIRST, &rq); st == LS_OK; st = ListMgr(LM_NEXT, &rq)) {
      uint8_t type = AtomTypeByte(rq.atom);
      // Copies the atom's words, its length being counted in words, so the result stays valid when
      // the list changes later.
      if (type != AT_HEAD_DOCUMENT && type != AT_END) out.emplace_back(rq.atom, rq.atom + AtomLength(rq.atom));
    }
    ListMgr(LM_CLOSE_CURSOR, &rq);
    return out;
  }
  // Extraction changes a record's type to AT_DELETED, so counting AT_SETTINGS gives the records
  // that have not been taken out yet.
  int LiveSettingsRecords() {
    int n = 0;
    for (const Words& r : Records()) n += AtomTypeByte(r.data()) == AT_SETTINGS;
    return n;
  }
  uint16_t Append(const Words& record) {
    ListRequest rq{};
    rq.list = LIST_DOCUMENT;
    rq.data = record.data();
    rq.count = uint16_t(record.size());
    return ListMgr(LM_APPEND, &rq);
  }
  // A settings record whose entry holds the given payload words.
  static Words SettingsRecord(const Words& payload, uint16_t entryValue = 1) {
    Words r(kSettingsHeaderWords + kEntryHeaderWords, 0);
    MakeSettingsHeader(r.data(), nullptr);
    MakeEntryHeader(r.data() + kSettingsHeaderWords, nullptr, int16_t(entryValue));
    r.insert(r.end(), payload.begin(), payload.end());
    // Both lengths are set after the payload is in place, through fresh pointers, because the
    // insert may move the vector's storage. A full payload of 473 words gives an entry of 476 with
    // its three header words, and a record of 480 with the four in front of it.
    SetAtomLength(r.data(), uint16_t(r.size()));
    SetAtomLength(r.data() + kSettingsHeaderWords, uint16_t(r.size() - kSettingsHeaderWords));
    return r;
  }
  static Words Gathered() {
    // The zeros matter: gathering leaves some byte ranges untouched, and these must read as zero
    // for the payload to equal the one InsertSettings stores.
    Words payload(kDrawingSettingsWords, 0);
    EXPECT_EQ(GatherSettings(payload.data()), kDrawingSettingsWords);
    return payload;
  }

  FontCatalogEntry savedFont_;
  uint16_t savedTextSetting_ = 0;
};

TEST_F(DrawSettings, EveryFieldSurvivesASaveAndARead) {
  SetDistinctSettings(3);
  PrintSettings print = CurrentPrintSettings;
  // SetDistinctSettings chooses A4; the custom kind is used here because reading it has the extra
  // effect on the custom size.
  print.pageKind = PK_CUSTOM;
  SetPrintSettings(print);
  auto expected = Snapshot();
  ASSERT_EQ(InsertSettings(), 1);

  InitDrawingSettings(false);
  // The font and the text setting are reset separately, so that their old values can only come
  // back from the record.
  SetDefaultCatalogFont(&CurrentFont);
  CurrentTextSetting = 0;
  ASSERT_EQ(ExtractSettings(), 1);

  // Reading a custom page also makes its size the custom size, and the first
  // Freehand dialog word is not kept.
  SetExpected(expected, "customSize",
              std::to_string(CurrentPrintSettings.pageWidth) + "x" + std::to_string(CurrentPrintSettings.pageHeight));
  SetExpected(expected, "FreehandDialog0", "0");
  ExpectSame(Snapshot(), expected);
  EXPECT_EQ(CurrentPrintSettings.pageKind, PK_CUSTOM);
}

TEST_F(DrawSettings, RecordInListZeroAndItsDeletion) {
  ASSERT_EQ(InsertSettings(), 1);
  std::vector<Words> records = Records();
  ASSERT_EQ(records.size(), 1u);
  const Words& r = records[0];
  ASSERT_EQ(r.size(), kSettingsRecordWords);
  // The type stands in the high byte of an atom's first word and the flags in the low byte; the
  // second word is the length.
  EXPECT_EQ(r[0], 20 << 8);  // flags 0, type 20
  EXPECT_EQ(r[1], 480);
  EXPECT_EQ(r[3], 0);
  EXPECT_EQ(r[4], 4 << 8);   // the entry: flags 0, type 4
  EXPECT_EQ(r[5], 476);
  EXPECT_EQ(r[6], 1);
  EXPECT_EQ(Words(r.begin() + 7, r.end()), Gathered());

  // Taken out once: the record is marked deleted and not applied again.
  EXPECT_EQ(ExtractSettings(), 1);
  EXPECT_EQ(LiveSettingsRecords(), 0);
  EXPECT_EQ(AtomTypeByte(Records()[0].data()), AT_DELETED);
  EXPECT_EQ(ExtractSettings(), 0);

  // A second save writes exactly one live record.
  ASSERT_EQ(InsertSettings(), 1);
  EXPECT_EQ(LiveSettingsRecords(), 1);
  EXPECT_EQ(ExtractSettings(), 1);
  EXPECT_EQ(LiveSettingsRecords(), 0);
  EXPECT_TRUE(MessageBoxJournal().empty());
}

TEST_F(DrawSettings, FieldsStandAtTheirByteOffsets) {
  PrintSettings print = CurrentPrintSettings;
  print.pageWidth = 0x1234;
  print.copies = 7;
  print.scale = 0.5;
  std::strcpy(print.fileName, "LPT1.PRN");
  SetPrintSettings(print);
  SetMeasurementUnits(MU_CENTIMETRES);
  SetGridSpacing(1, 226.7716535);
  ConstrainAngle = 15.0;
  // Four different bytes, so the checks at 722 and 725 also prove the byte order: lowest byte D4
  // first, A1 last.
  CurrentFont.id = 0xA1B2C3D4;
  TextDrawingSettings text = TextSettings;
  text.size = 0x0180;
  text.byteSetting = 0x5A;
  SetTextSettings(text);
  QuickZoom[0] = 9;
  TransformDialogs.rotateAngle = -45.5;
  AlignDialogWord = 0x0102;
  ExtrudeSettings.projection = 1;
  ExtrudeSettings.removeHidden = 1;

  // Filled with a value other than zero so that bytes GatherSettings does not write can be
  // recognised at the end of the test.
  std::vector<uint8_t> bytes(kDrawingSettingsBytes, 0xAA);
  GatherSettings(reinterpret_cast<uint16_t*>(bytes.data()));
  // Joins two bytes, low one first, so it works at odd offsets where a direct 16-bit read would be
  // misaligned. The result is never negative, hence the uint16_t casts around negative expected
  // values.
  auto word = [&](int at) { return bytes[at] | bytes[at + 1] << 8; };
  auto real = [&](int at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | bytes[at + i];
    return std::bit_cast<double>(v);
  };
  EXPECT_EQ(word(0), 0);  // Letter
  EXPECT_EQ(word(2), 0x1234);
  EXPECT_EQ(word(6), 1);  // portrait
  EXPECT_EQ(word(8), 1152);
  EXPECT_EQ(real(26), 1.0);
  EXPECT_EQ(word(44), 8);
  EXPECT_EQ(word(46), 7);
  EXPECT_EQ(real(48), 0.5);
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[64]), "LPT1.PRN");
  EXPECT_EQ(word(322), 1);
  EXPECT_EQ(word(328), 300);
  EXPECT_EQ(word(338), 10);
  EXPECT_EQ(word(374), 115);
  EXPECT_EQ(word(586), 2);
  EXPECT_EQ(real(596), 226.7716535);
  EXPECT_EQ(word(612), 1);
  EXPECT_EQ(real(616), 15.0);
  EXPECT_EQ(word(624), 72);
  EXPECT_EQ(word(626), uint16_t(-13824));
  // Doubles are compared exactly here, so the full turn has to be written with these same digits;
  // a more precise constant could differ in the last bits. A sixth of a turn gives about -0.866.
  EXPECT_EQ(real(642), -std::sin(6.28318530717959 / 6));
  EXPECT_EQ(word(666), 1152);
  EXPECT_EQ(word(668), 1);
  EXPECT_EQ(word(696), 2309);  // the table of the start-up angle
  EXPECT_EQ(word(718), 32000);
  EXPECT_EQ(bytes[722], 0xD4);
  EXPECT_EQ(bytes[725], 0xA1);
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[726]), "Arial");
  // From here on the fields stand at odd offsets.
  EXPECT_EQ(word(809), 0x0180);
  EXPECT_EQ(bytes[813], 0x5A);
  EXPECT_EQ(bytes[814], 0);
  EXPECT_EQ(word(819), 460);
  EXPECT_EQ(word(825), 9);
  EXPECT_EQ(word(827), 1);
  EXPECT_EQ(real(833), 1.0);
  EXPECT_EQ(word(851), 1);
  EXPECT_EQ(real(853), -45.5);
  EXPECT_EQ(word(871), 1);
  // The Extrude dialog's copy at its start-up values, but parallel and
  // without hidden sides.
  EXPECT_EQ(word(883), uint16_t(-5184));
  EXPECT_EQ(word(885), uint16_t(-2272));
  EXPECT_EQ(real(887), 1152.0);
  EXPECT_EQ(real(895), 45.0);
  EXPECT_EQ(real(903), 1152.0);
  EXPECT_EQ(bytes[911], 1);
  EXPECT_EQ(word(912), 0);
  EXPECT_EQ(word(914), 1);
  EXPECT_EQ(real(916), 45.0);
  EXPECT_EQ(word(924), uint16_t(-5584));
  EXPECT_EQ(word(926), uint16_t(-2600));
  EXPECT_EQ(word(939), 100);
  EXPECT_EQ(bytes[942], 1);
  EXPECT_EQ(word(943), 0x0102);
  // The ranges written as zeros are not gathered.
  for (int at : {378, 500, 585, 811, 812, 945}) EXPECT_EQ(bytes[at], 0xAA) << at;
}

TEST_F(DrawSettings, StartUpValues) {
  int16_t table[kConstraintTableSize];
  GetConstraintTable(table);
  // The entries repeat in steps of 8000: 2309 and 5691, which add up to 8000, come back as 10309
  // and 13691, and so on up to 32000.
  const int16_t thirty[kConstraintTableSize] = {0,     2309,  5691,  8000,  10309, 13691, 16000,
                                                18309, 21691, 24000, 26309, 29691, 32000};
  EXPECT_EQ(std::memcmp(table, thirty, sizeof table), 0);
  // Half the start-up page, shifted by -13824: 4896 - 13824 = -8928 across and 6336 - 13824 =
  // -7488 down.
  EXPECT_EQ(LastPoint.x, 9792 / 2 - 13824);
  EXPECT_EQ(LastPoint.y, 12672 / 2 - 13824);
  EXPECT_EQ(MeasurementUnits, MU_INCHES);
  EXPECT_EQ(GridSpacing[0], 144.0);

  InitDrawingSettings(true);
  EXPECT_EQ(MeasurementUnits, MU_CENTIMETRES);
  // A Letter page is 8.5 inches and 9792 units wide, so an inch is 1152 units and a centimetre
  // about 453.54. The grid is half a centimetre, while the whole-number fields below drop the
  // fraction: 453 for one centimetre and 45 for a tenth.
  EXPECT_EQ(GridSpacing[1], 226.7716535);
  EXPECT_EQ(DuplicateOffset[0], 453);
  EXPECT_EQ(DuplicateOffset[1], -453);
  EXPECT_EQ(NudgeDistance, 45);
}

// A record of any other size comes from another version: it sets the page,
// print, copy and align settings (its first 378 bytes) and leaves the rest
// as it was.
TEST_F(DrawSettings, ARecordOfAnotherSizeSetsOnlyItsFirstPart) {
  SetDistinctSettings(5);
  const Words five = Gathered();
  // 189 words are exactly the 378 bytes of the first part; 472 and 474 lie one word either side of
  // the full 473, so being nearly the right size is not enough.
  for (size_t words : {189, 300, 472, 474, 600}) {
    SCOPED_TRACE(words);
    FreshListZero();
    Words payload = five;
    // Cuts the payload or lengthens it with 0x4444, a filler that would show in the later fields
    // if they were read.
    payload.resize(words, 0x4444);
    InitDrawingSettings(false);
    SetDistinctSettings(6);
    auto six = Snapshot();
    ASSERT_EQ(Append(SettingsRecord(payload)), LS_OK);
    ASSERT_EQ(ExtractSettings(), 1);

    auto got = Snapshot();
    // Only fields whose values surely differ between the two seeds can tell the parts apart. The
    // page kind, for one, is A4 under both, so it is in neither group.
    for (size_t i = 0; i < got.size(); ++i) {
      const std::string& name = got[i].first;
      bool firstPart = name == "pageWidth" || name == "reserved22" || name == "MeasurementScale" ||
                       name == "copies" || name == "CircularCopy" || name == "AlignDialog" || name == "fileName";
      bool rest = name == "GridSpacing0" || name == "GuidesShown" || name == "RulerOrigin" ||
                  name == "textSize" || name == "ConstraintTable" || name == "faceName" ||
                  name == "MeasurementUnits" || name == "QuickZoom" || name == "FreehandDialog0" ||
                  name == "AlignDialogWord";
      if (firstPart) {
        EXPECT_NE(got[i].second, six[i].second) << name;
      }
      if (rest) {
        EXPECT_EQ(got[i].second, six[i].second) << name;
      }
    }
    EXPECT_STREQ(CurrentPrintSettings.fileName, "C:\\OUT\\PLATE5.PRN");
  }
}

// A payload shorter than its fields is read no further than it goes: the
// fields it holds whole are applied, the others keep their values. The
// payload lies in a block of its own, so a read past it would be caught.
TEST_F(DrawSettings, AShortPayloadIsNotReadPastItsEnd) {
  SetDistinctSettings(7);
  Words full = Gathered();
  // Taken before the reset in the loop puts the scale back to 1.0.
  const double scale = MeasurementScale;
  // 13 words end at byte 26, just where the measurement scale begins, and 188 end one word before
  // the last AlignDialog value. With 0 words the vector is empty and its data pointer may be null.
  for (uint16_t words : {0, 1, 10, 13, 188}) {
    SCOPED_TRACE(words);
    InitDrawingSettings(false);
    std::vector<uint16_t> payload(full.begin(), full.begin() + words);
    ApplySettings(payload.data(), words);
    // The page width is word 1, so two words are needed to hold it whole; with one word the
    // start-up width of 9792 must remain.
    EXPECT_EQ(CurrentPrintSettings.pageWidth, words >= 2 ? AtomShort(full.data(), 1) : 9792);
    // The slide height ends at byte 22, the measurement scale at 34.
    EXPECT_EQ(CurrentPrintSettings.slideHeight, words >= 11 ? AtomShort(full.data(), 10) : 0);
    EXPECT_EQ(MeasurementScale, words >= 17 ? scale : 1.0);
    EXPECT_EQ(AlignDialog[2], 119);  // its last word lies beyond 376 bytes
    EXPECT_EQ(MeasurementUnits, MU_INCHES);
  }
}

// Damaged records in list 0 are passed over whole; the settings stay.
TEST_F(DrawSettings, DamagedRecordsAreNotApplied) {
  SetDistinctSettings(8);
  Words payload = Gathered();
  InitDrawingSettings(false);
  // Taken after the payload of seed 8 was gathered, so a damaged record that is applied after all
  // shows up as differing fields.
  auto defaults = Snapshot();

  struct Case {
    const char* name;
    void (*damage)(Words&);
  };
  // Each case spoils one thing in a sound record whose entry starts at word 4. An entry needs at
  // least its three header words, so a length of 2 or 0 is too short, and a record cut to 6 words
  // has only two left for it. An entry length of 480 starting at word 4 would end at 484, past the
  // record's 480.
  const Case cases[] = {
      {"entry shorter than its header", [](Words& r) { SetAtomLength(r.data() + 4, 2); }},
      {"entry longer than the record", [](Words& r) { SetAtomLength(r.data() + 4, uint16_t(r.size())); }},
      {"entry length 0", [](Words& r) { SetAtomLength(r.data() + 4, 0); }},
      {"entry of another value", [](Words& r) { SetAtomWord(r.data() + 4, kEntryValue, 2); }},
      {"entry of another type", [](Words& r) { SetAtomTypeByte(r.data() + 4, 5); }},
      {"record without room for an entry", [](Words& r) {
         r.resize(6);
         SetAtomLength(r.data(), 6);
       }},
      {"record of another type", [](Words& r) { SetAtomTypeByte(r.data(), AT_PALETTE); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshListZero();
    Words record = SettingsRecord(payload);
    c.damage(record);
    ASSERT_EQ(Append(record), LS_OK);
    EXPECT_EQ(ExtractSettings(), 0);
    ExpectSame(Snapshot(), defaults);
  }
}

// A damaged record does not hide a sound one behind it; only the first
// sound one is applied.
TEST_F(DrawSettings, TheFirstSoundRecordIsApplied) {
  SetDistinctSettings(9);
  Words nine = Gathered();
  const double scale = MeasurementScale;
  SetDistinctSettings(10);
  Words ten = Gathered();
  InitDrawingSettings(false);
  // An entry value of 0 instead of 1 makes the record unusable. It carries the payload of seed 10,
  // so applying it, or the third record, would give a scale other than that of seed 9.
  Words damaged = SettingsRecord(ten, 0);
  ASSERT_EQ(Append(damaged), LS_OK);
  ASSERT_EQ(Append(SettingsRecord(nine)), LS_OK);
  ASSERT_EQ(Append(SettingsRecord(ten)), LS_OK);
  EXPECT_EQ(ExtractSettings(), 1);
  EXPECT_EQ(MeasurementScale, scale);
  EXPECT_EQ(LiveSettingsRecords(), 2);  // the damaged one and the third stay
}

// Values that choose an entry of a table are taken only inside its range.
TEST_F(DrawSettings, OutOfRangeChoicesKeepTheCurrentOnes) {
  Words payload = Gathered();
  // Written byte by byte because the quick zoom values stand at odd offsets, 825 and 827, which a
  // word index cannot reach.
  auto put = [&](int at, uint16_t v) {
    SetAtomByte(payload.data(), at, uint8_t(v));
    SetAtomByte(payload.data(), at + 1, uint8_t(v >> 8));
  };
  put(0, 7);      // page kind
  put(586, 3);    // units
  put(825, 11);   // quick zoom up
  // The start-up values 7 and 1 must remain. 0xFFFF is -1 as a signed word, so the lower end of
  // the range is tested as well as the upper.
  put(827, 0xFFFF);
  // Shows that a refused choice is skipped by itself and does not stop the other fields from being
  // applied.
  put(2, 5000);   // an ordinary field beside them
  ApplySettings(payload.data(), kDrawingSettingsWords);
  EXPECT_EQ(CurrentPrintSettings.pageKind, PK_LETTER);
  EXPECT_EQ(MeasurementUnits, MU_INCHES);
  EXPECT_EQ(QuickZoom[0], 7);
  EXPECT_EQ(QuickZoom[1], 1);
  EXPECT_EQ(CurrentPrintSettings.pageWidth, 5000);
}

TEST_F(DrawSettings, TextFieldsStayTerminated) {
  Words payload = Gathered();
  // Fills the whole file name field, bytes 64 to 319, leaving no terminator in the payload.
  // Reading has to give up the last byte for one, hence a length of 255.
  for (int i = 0; i < 256; ++i) SetAtomByte(payload.data(), 64 + i, 'A');
  // Covers the font entry from its id at 722 up to the text size at 809, so the three names run
  // into each other without a terminator. Each must still end within its own array.
  for (int i = 0; i < 87; ++i) SetAtomByte(payload.data(), 722 + i, 'B');
  ApplySettings(payload.data(), kDrawingSettingsWords);
  EXPECT_EQ(std::strlen(CurrentPrintSettings.fileName), 255u);
  EXPECT_EQ(std::strlen(CurrentFont.faceName), 31u);
  EXPECT_EQ(std::strlen(CurrentFont.fileName), 12u);
  EXPECT_EQ(std::strlen(CurrentFont.styleName), 31u);
}

TEST_F(DrawSettings, PageKindCustomAlsoSetsTheCustomSize) {
  Words payload = Gathered();
  SetAtomWord(payload.data(), 0, PK_CUSTOM);
  SetAtomWord(payload.data(), 1, 4000);
  SetAtomWord(payload.data(), 2, 5000);
  ApplySettings(payload.data(), kDrawingSettingsWords);
  EXPECT_EQ(CurrentPrintSettings.customWidth, 4000);
  EXPECT_EQ(CurrentPrintSettings.customHeight, 5000);

  // The second half shows that the custom size follows only a custom page: an A4 page of width
  // 9524 leaves the 4000 from before.
  SetAtomWord(payload.data(), 0, PK_A4);
  SetAtomWord(payload.data(), 1, 9524);
  ApplySettings(payload.data(), kDrawingSettingsWords);
  EXPECT_EQ(CurrentPrintSettings.customWidth, 4000);
}

// A failed append leaves list 0 without a record; the failure is shown as
// an internal memory error of the memory manager with its location.
TEST_F(DrawSettings, AFailedAppendIsShownAndLeavesNoRecord) {
  // Fill list 0's block so that the record needs a new one.
  Words filler(16000, 0);
  // Given another type than a settings record, so that the filler is not counted by
  // LiveSettingsRecords below.
  SetAtomHeader(filler.data(), 0, AT_PALETTE, uint16_t(filler.size()));
  ASSERT_EQ(Append(filler), LS_OK);
  // Armed only after the filler is stored, so the forced failure meets the allocation made for the
  // settings record and not the filler's own.
  KernelTestFailAllocation(1);
  EXPECT_EQ(InsertSettings(), 0);
  KernelTestFailAllocation(0);
  EXPECT_EQ(LiveSettingsRecords(), 0);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].caption, "Memory manager");
  EXPECT_NE(MessageBoxJournal()[0].text.find("507"), std::string::npos) << MessageBoxJournal()[0].text;
}

}  // namespace
