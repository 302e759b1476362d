/*
 * Copies the drawing's settings between the program's globals and a fixed byte payload, and
 * carries that payload into and out of the document list as a record. One template lists the
 * fields once and runs with either a writer or a reader of bytes, whose matching methods return
 * whether the field was transferred. Saving gathers the globals into a record and appends it;
 * loading walks the list for such a record, copies its payload into the atom buffer and applies
 * it. Both lock that shared buffer and clear it first, so its earlier contents are lost.
 */
#include "model/drawsettings.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <win16/win16.h>

#include "base/atombuffer.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/status.h"
#include "model/atoms.h"
#include "model/geometry.h"
#include "model/liststore.h"
#include "model/textservices.h"

namespace {

// Location codes of the store failures shown while the record goes in or out.
constexpr int kLocExtractLock = 502, kLocFirstRecord = 503, kLocFurtherRecord = 504, kLocInsertLock = 506,
              kLocAppend = 507;

// ---- Payload access ------------------------------------------------------------------
// The payload is a byte layout: fields stand at odd offsets from 809 on, so
// every field is put together from single bytes, low byte first.

uint64_t ReadBytes(const uint8_t* p, int n) {
  // Starts at the highest byte and shifts, so the result does not depend on the machine's byte
  // order: the bytes 34 12 give 0x12, then 0x1234.
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

void WriteBytes(uint8_t* p, uint64_t v, int n) {
  for (int i = 0; i < n; ++i, v >>= 8) p[i] = uint8_t(v);
}

// Writes each field into the payload.
struct Gatherer {
  uint8_t* p;

  bool Word(uint16_t at, const int16_t& v) { return Word(at, uint16_t(v)); }
  bool Word(uint16_t at, const uint16_t& v) {
    WriteBytes(p + at, v, 2);
    return true;
  }
  bool Checked(uint16_t at, const int16_t& v, int16_t, int16_t) { return Word(at, v); }
  bool Words(uint16_t at, const int16_t* v, int n) {
    for (int i = 0; i < n; ++i) Word(uint16_t(at + 2 * i), v[i]);
    return true;
  }
  bool Point(uint16_t at, const CoordPoint& v) { return Word(at, v.x) && Word(uint16_t(at + 2), v.y); }
  bool Long(uint16_t at, const uint32_t& v) {
    WriteBytes(p + at, v, 4);
    return true;
  }
  bool Real(uint16_t at, const double& v) {
    WriteBytes(p + at, std::bit_cast<uint64_t>(v), 8);
    return true;
  }
  bool Byte(uint16_t at, const uint8_t& v) {
    p[at] = v;
    return true;
  }
  bool Byte(uint16_t at, const char& v) { return Byte(at, uint8_t(v)); }
  bool Bytes(uint16_t at, const void* v, int n) {
    std::memcpy(p + at, v, n);
    return true;
  }
  bool Text(uint16_t at, const char* v, int n) { return Bytes(at, v, n); }
  // A byte setting kept in a word: the high byte is written as 0.
  bool LowByte(uint16_t at, const uint8_t& v) { return Word(at, uint16_t(v)); }
  // A word written with the drawing that a reading sets to 0.
  bool ZeroOnApply(uint16_t at, const int16_t& v) { return Word(at, v); }
};

// Reads each field that lies wholly inside the first 'limit' bytes of the
// payload into its global; the others keep their values. A field that
// indexes a table is taken only when it is in range.
struct Applier {
  const uint8_t* p;
  unsigned limit;

  // A field ending exactly at the limit counts as inside: the three words at 372 end at 378 and
  // are still read from an older record.
  bool Has(uint16_t at, int n) const { return at + unsigned(n) <= limit; }

  bool Word(uint16_t at, int16_t& v) {
    if (!Has(at, 2)) return false;
    v = int16_t(ReadBytes(p + at, 2));
    return true;
  }
  bool Word(uint16_t at, uint16_t& v) {
    if (!Has(at, 2)) return false;
    v = uint16_t(ReadBytes(p + at, 2));
    return true;
  }
  bool Checked(uint16_t at, int16_t& v, int16_t lo, int16_t hi) {
    // Read into a local first, so a value outside lo to hi, such as 11 for a range of 0 to 10,
    // leaves the global untouched.
    int16_t read = v;
    if (!Word(at, read) || read < lo || read > hi) return false;
    v = read;
    return true;
  }
  bool Words(uint16_t at, int16_t* v, int n) {
    // Arrays are taken whole or not at all; after this test the single Word calls cannot fail, so
    // their results are dropped.
    if (!Has(at, 2 * n)) return false;
    for (int i = 0; i < n; ++i) Word(uint16_t(at + 2 * i), v[i]);
    return true;
  }
  bool Point(uint16_t at, CoordPoint& v) {
    if (!Has(at, 4)) return false;
    return Word(at, v.x) && Word(uint16_t(at + 2), v.y);
  }
  bool Long(uint16_t at, uint32_t& v) {
    if (!Has(at, 4)) return false;
    v = uint32_t(ReadBytes(p + at, 4));
    return true;
  }
  bool Real(uint16_t at, double& v) {
    if (!Has(at, 8)) return false;
    v = std::bit_cast<double>(ReadBytes(p + at, 8));
    return true;
  }
  bool Byte(uint16_t at, uint8_t& v) {
    if (!Has(at, 1)) return false;
    v = p[at];
    return true;
  }
  bool Byte(uint16_t at, char& v) {
    if (!Has(at, 1)) return false;
    v = char(p[at]);
    return true;
  }
  bool Bytes(uint16_t at, void* v, int n) {
    if (!Has(at, n)) return false;
    std::memcpy(v, p + at, n);
    return true;
  }
  // A text field stays terminated inside its bytes whatever the file holds.
  bool Text(uint16_t at, char* v, int n) {
    if (!Bytes(at, v, n)) return false;
    v[n - 1] = 0;
    return true;
  }
  bool LowByte(uint16_t at, uint8_t& v) {
    if (!Has(at, 2)) return false;
    v = p[at];
    return true;
  }
  bool ZeroOnApply(uint16_t at, int16_t& v) {
    if (!Has(at, 2)) return false;
    v = 0;
    return true;
  }
};

// Every field of the record, in the order of the record, from or to its
// global. The same list serves both directions so that they cannot drift.
template <class Copy>
void CopyFields(Copy& f) {
  // Works on a copy that SetPrintSettings stores at the very end; fields that are not read keep
  // the values copied here.
  PrintSettings ps = CurrentPrintSettings;
  f.Checked(DS_PAGE_KIND, ps.pageKind, PK_LETTER, PK_CUSTOM);
  f.Word(DS_PAGE_WIDTH, ps.pageWidth);
  f.Word(DS_PAGE_HEIGHT, ps.pageHeight);
  f.Word(DS_ORIENTATION, ps.orientation);
  f.Words(DS_MARGINS, ps.margins, 4);
  f.Word(DS_SLIDE_BORDER, ps.slideBorder);
  f.Word(DS_SLIDE_SIZE, ps.slideWidth);
  f.Word(DS_SLIDE_SIZE + 2, ps.slideHeight);
  f.Bytes(DS_RESERVED_22, ReservedSettings.afterSlide, 4);
  // A global with a setter passes through a local, and the setter runs only when the field was
  // transferred. Gatherer's methods return true in every case, so gathering runs these setters
  // too, with the values the globals already hold.
  double scale = MeasurementScale;
  if (f.Real(DS_MEASUREMENT_SCALE, scale)) SetMeasurementScale(scale);
  f.Bytes(DS_RESERVED_34, ReservedSettings.afterScale, 2);
  f.Word(DS_TRACE, FreehandTracePoints);
  f.Word(DS_TRACE + 2, FreehandTraceCorners);
  int16_t tracePoints = TracePoints, traceCorners = TraceCorners;
  if (f.Word(DS_TRACE + 4, tracePoints)) SetTracePoints(tracePoints);
  if (f.Word(DS_TRACE + 6, traceCorners)) SetTraceCorners(traceCorners);
  f.Word(DS_TRACE + 8, TraceFilter);
  f.Word(DS_COPIES, ps.copies);
  f.Real(DS_PRINT_SCALE, ps.scale);
  f.Word(DS_HIDDEN_LAYERS, ps.hiddenLayers);
  f.Word(DS_SELECTED_ONLY, ps.selectedOnly);
  f.Word(DS_NEGATIVE, ps.negative);
  f.Word(DS_MIRROR, ps.mirror);
  f.Text(DS_PRINT_FILE_NAME, ps.fileName, sizeof ps.fileName);
  f.Word(DS_SEPARATIONS, ps.separations);
  f.Words(DS_RESERVED_322, ReservedSettings.afterSeparations, 3);
  f.Word(DS_RESOLUTION, ps.resolution);
  f.Words(DS_MARKS, ps.marks, 4);
  f.Words(DS_BLEND, BlendSettings, 5);
  int16_t rectangularCopy[4];
  std::copy(RectangularCopySettings, RectangularCopySettings + 4, rectangularCopy);
  if (f.Words(DS_RECTANGULAR_COPY, rectangularCopy, 4)) SetRectangularCopySettings(rectangularCopy);
  f.Words(DS_LINEAR_COPY, LinearCopySettings, 4);
  f.Words(DS_CIRCULAR_COPY, CircularCopySettings, 4);
  f.Words(DS_ALIGN, AlignDialog, 3);

  // Fields from here on lie beyond byte 378, so only a record of the full 473 words sets them.
  int16_t units = MeasurementUnits;
  if (f.Checked(DS_UNITS, units, MU_INCHES, MU_CENTIMETRES)) SetMeasurementUnits(units);
  for (int axis = 0; axis < 2; ++axis) {
    double spacing = GridSpacing[axis];
    if (f.Real(uint16_t(DS_GRID + 8 * axis), spacing)) SetGridSpacing(axis, spacing);
  }
  Coord offset[2] = {DuplicateOffset[0], DuplicateOffset[1]};
  if (f.Words(DS_DUPLICATE_OFFSET, offset, 2)) SetDuplicateOffset(offset[0], offset[1]);
  int16_t snapToGrid = SnapToGrid, snapToPoints = SnapToPoints, guidesShown = GuidesShown;
  if (f.Word(DS_SNAP_TO_GRID, snapToGrid)) SetSnapToGrid(snapToGrid);
  if (f.Word(DS_SNAP_TO_POINTS, snapToPoints)) SetSnapToPoints(snapToPoints);
  if (f.Word(DS_GUIDES_SHOWN, guidesShown)) SetGuidesShown(guidesShown);
  f.Word(DS_GUIDES_LOCKED, GuidesLocked);
  // Stored directly, without SetConstrainAngle: the directions come from the table read further
  // down.
  f.Real(DS_CONSTRAIN_ANGLE, ConstrainAngle);
  f.Word(DS_NUDGE, NudgeDistance);
  CoordPoint rulerOrigin = RulerOrigin;
  if (f.Point(DS_RULER_ORIGIN, rulerOrigin)) SetRulerOrigin(rulerOrigin);
  CoordPoint secondOrigin = SecondOrigin;
  if (f.Point(DS_SECOND_ORIGIN, secondOrigin)) SetSecondOrigin(secondOrigin);
  Coord cornerRadius = RectangleCornerRadius;
  if (f.Word(DS_RECTANGLE_CORNER, cornerRadius)) SetRectangleCornerRadius(cornerRadius);
  f.Word(DS_POLYGON, PolygonToolSettings.cornerRadius);
  f.Word(DS_POLYGON + 2, PolygonToolSettings.sides);
  f.Word(DS_POLYGON + 4, PolygonToolSettings.spare);
  f.Real(DS_POLYGON + 6, PolygonToolSettings.sine);
  f.Real(DS_POLYGON + 14, PolygonToolSettings.cosine);
  f.Real(DS_POLYGON + 22, PolygonToolSettings.halfTangent);
  f.Word(DS_RESERVED_666, ReservedSettings.afterPolygon);
  f.Word(DS_FLATTENING, CurveFlatteningLevel);
  CoordPoint lastPoint = LastPoint;
  if (f.Point(DS_LAST_POINT, lastPoint)) StoreLastPoint(lastPoint);
  int16_t lock = LastPointLock;
  if (f.Word(DS_LAST_POINT_LOCK, lock)) SetLastPointLock(lock);
  f.Bytes(DS_RESERVED_676, ReservedSettings.afterLastPoint, 18);
  // The directions themselves travel with the drawing, not only the angle.
  int16_t table[kConstraintTableSize];
  // Filled with the current directions first, since gathering writes this array out; on reading it
  // is overwritten only if the whole table lies inside the limit.
  GetConstraintTable(table);
  if (f.Words(DS_CONSTRAINT_TABLE, table, kConstraintTableSize)) SetConstraintTable(table);

  f.Word(DS_TEXT_TOOL, CurrentTextSetting);
  // A reference, so these fields change in place. The sizeof lengths must match the gaps between
  // the offsets, 32 bytes for the face name and 13 for the file name; the 87 bytes in all move the
  // next field to the odd offset 809.
  FontCatalogEntry& font = CurrentFont;
  f.Long(DS_FONT, font.id);
  f.Text(DS_FONT + 4, font.faceName, sizeof font.faceName);
  f.Byte(DS_FONT + 36, font.technology);
  f.Text(DS_FONT + 37, font.fileName, sizeof font.fileName);
  f.Word(DS_FONT + 50, font.weight);
  f.Word(DS_FONT + 52, font.style);
  f.Text(DS_FONT + 54, font.styleName, sizeof font.styleName);
  f.Byte(DS_FONT + 86, font.charSet);
  // Collected in a copy because the text fields stand in two places, here and from offset 938;
  // SetTextSettings gets them together near the end.
  TextDrawingSettings text = TextSettings;
  f.Word(DS_TEXT_SIZE, text.size);
  f.LowByte(DS_TEXT_BYTE, text.byteSetting);
  f.Words(DS_TEXT_WORDS, text.words, 5);
  f.Checked(DS_QUICK_ZOOM, QuickZoom[0], 0, 10);
  f.Checked(DS_QUICK_ZOOM + 2, QuickZoom[1], 0, 10);

  TransformDialogSettings& t = TransformDialogs;
  f.Words(DS_SCALE_WORDS, t.scaleWords, 2);
  f.Real(DS_SCALE_FACTORS, t.scaleFactors[0]);
  f.Real(DS_SCALE_FACTORS + 8, t.scaleFactors[1]);
  f.Word(DS_SCALE_SHARED, t.scaleShared);
  f.Word(DS_ROTATE, t.rotateWord);
  f.Real(DS_ROTATE + 2, t.rotateAngle);
  f.Word(DS_SKEW, t.skewWord);
  f.Real(DS_SKEW + 2, t.skewAngle);
  f.Word(DS_SKEW + 10, t.skewWord2);
  f.Word(DS_MIRROR_DIALOG, t.mirrorWord);
  f.Real(DS_MIRROR_DIALOG + 2, t.mirrorValue);

  ExtrudeDrawingSettings& e = ExtrudeSettings;
  f.Word(DS_EXTRUDE, e.vanishX);
  f.Word(DS_EXTRUDE + 2, e.vanishY);
  f.Real(DS_EXTRUDE + 4, e.perspectiveDepth);
  f.Real(DS_EXTRUDE + 12, e.angle);
  f.Real(DS_EXTRUDE + 20, e.parallelDepth);
  f.Byte(DS_EXTRUDE + 28, e.projection);
  f.Word(DS_EXTRUDE + 29, e.shaded);
  f.Word(DS_EXTRUDE + 31, e.removeHidden);
  f.Real(DS_EXTRUDE + 33, e.lightAngle);
  f.Word(DS_EXTRUDE + 41, e.lightX);
  f.Word(DS_EXTRUDE + 43, e.lightY);
  f.Word(DS_EXTRUDE + 45, e.reserved);

  f.ZeroOnApply(DS_FREEHAND_DIALOG, FreehandDialog[0]);
  f.Words(DS_FREEHAND_DIALOG + 2, FreehandDialog + 1, 3);
  f.Byte(DS_TEXT_BYTE_938, text.byte1);
  f.Word(DS_TEXT_WIDTH, text.widthPercent);
  f.Byte(DS_TEXT_BYTE_941, text.byte2);
  f.Byte(DS_TEXT_BYTE_942, text.byte3);
  f.Word(DS_ALIGN_WORD, AlignDialogWord);
  SetTextSettings(text);
  SetPrintSettings(ps);
}

uint16_t* LockAtomBuffer() {
  // Null means that there is no buffer or that the lock failed. After any other result the caller
  // owes one GlobalUnlock.
  if (!AtomBuffer) return nullptr;
  return static_cast<uint16_t*>(GlobalLock(AtomBuffer));
}

}  // namespace

uint16_t GatherSettings(uint16_t* payload) {
  // Zero ranges such as 378 to 585 are not touched, so the caller clears the payload beforehand.
  Gatherer g{reinterpret_cast<uint8_t*>(payload)};
  CopyFields(g);
  return kDrawingSettingsWords;
}

void ApplySettings(const uint16_t* payload, uint16_t words) {
  // A record of another size comes from an older version, whose layout
  // agrees with this one only in its first 378 bytes.
  unsigned limit = words == kDrawingSettingsWords ? kDrawingSettingsBytes
                                                  : std::min<unsigned>(words * 2u, kOlderSettingsBytes);
  // For example, 100 words give a limit of 200 bytes, 300 words are cut from 600 to 378, and 500
  // words also give 378.
  Applier a{reinterpret_cast<const uint8_t*>(payload), limit};
  CopyFields(a);
  // CopyFields has already stored the page settings, so this copy holds the new ones. The custom
  // size follows only when kind, width and height, the first 6 bytes, were all inside the limit.
  PrintSettings ps = CurrentPrintSettings;
  if (a.Has(DS_PAGE_KIND, 6) && ps.pageKind == PK_CUSTOM) {
    ps.customWidth = ps.pageWidth;
    ps.customHeight = ps.pageHeight;
    SetPrintSettings(ps);
  }
}

uint16_t MakeSettingsRecord(uint16_t* dst) {
  std::memset(dst, 0, kSettingsRecordWords * 2u);
  uint16_t* recordLength = nullptr;
  uint16_t* entryLength = nullptr;
  // The header calls hand back pointers to their length words, which are filled in at the end. The
  // position advances by 4 header words, 3 entry header words and 473 payload words to 480.
  uint16_t at = MakeSettingsHeader(dst, &recordLength);
  at = uint16_t(at + MakeEntryHeader(dst + at, &entryLength, 1));
  at = uint16_t(at + GatherSettings(dst + at));
  SetAtomWord(recordLength, 0, kSettingsRecordWords);
  SetAtomWord(entryLength, 0, kSettingsEntryWords);
  return at;
}

uint16_t InsertSettings() {
  uint16_t* buffer = LockAtomBuffer();
  if (!buffer) {
    ReportFileStatus(IDS_CAP_MEMORY_MANAGER, nullptr, kLocInsertLock, MB_ICONEXCLAMATION, LS_LOCK_FAILED);
    return 0;
  }
  std::memset(buffer, 0, kAtomBufferBytes);
  uint16_t at = MakeSettingsRecord(buffer);

  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.list = LIST_DOCUMENT;
  rq.data = buffer;
  rq.count = at;
  // The request points into the locked buffer, so the unlock waits until the append has returned;
  // it precedes the status test so that both outcomes release the lock.
  uint16_t st = ListMgr(LM_APPEND, &rq);
  GlobalUnlock(AtomBuffer);
  if (IsStatusError(st)) {
    // The drawing is then written without its settings.
    ReportFileStatus(IDS_CAP_MEMORY_MANAGER, nullptr, kLocAppend, MB_ICONEXCLAMATION, st);
    return 0;
  }
  return 1;
}

uint16_t ExtractSettings() {
  uint16_t* buffer = LockAtomBuffer();
  if (!buffer) {
    ReportFileStatus(IDS_CAP_MEMORY_MANAGER, nullptr, kLocExtractLock, MB_ICONEXCLAMATION, LS_LOCK_FAILED);
    return 0;
  }
  std::memset(buffer, 0, kAtomBufferBytes);
  // Pre-fills the payload with the current settings, so that after a shorter record is copied over
  // its start, the rest still holds current values rather than zeros.
  GatherSettings(buffer);

  StoreCursor walk;
  ListRequest& rq = walk.rq;
  rq.firstList = rq.lastList = LIST_DOCUMENT;
  rq.filter = LF_ALL;
  uint16_t result = 0;
  int location = kLocFirstRecord;
  uint16_t st = ListMgr(LM_FIRST, &rq);
  while (st == LS_OK && !result) {
    uint16_t* record = rq.atom;
    if (AtomTypeByte(record) == AT_SETTINGS) {
      // The store keeps every record inside its block; each entry must stay
      // inside its record and hold its three header words.
      uint16_t length = AtomLength(record);
      uint16_t e = kSettingsHeaderWords;
      while (e + kEntryHeaderWords <= length) {
        const uint16_t* entry = record + e;
        uint16_t entryLength = AtomLength(entry);
        // With 480 words and e at 4, a length of 476 is accepted and 477 would reach past the
        // record. A bad length ends the search of this record only; the walk goes on to the next
        // one.
        if (entryLength < kEntryHeaderWords || entryLength > length - e) break;
        if (AtomTypeByte(entry) == AT_ENTRY && AtomWord(entry, kEntryValue) == 1) {
          uint16_t words = uint16_t(entryLength - kEntryHeaderWords);
          // At most 473 words are copied, but ApplySettings gets the uncapped count: a 500-word
          // payload thus still counts as one of another size and sets only fields in the first 378
          // bytes.
          CopyWords(buffer, entry + kEntryHeaderWords, std::min(words, kDrawingSettingsWords));
          ApplySettings(buffer, words);
          // Applied once: neither read again nor written with the next save.
          SetAtomTypeByte(record, AT_DELETED);
          result = 1;
          break;
        }
        // Cannot pass the record's end, as entryLength is at most length - e, and grows by at
        // least 3, so the loop ends.
        e = uint16_t(e + entryLength);
      }
    }
    if (result) break;
    location = kLocFurtherRecord;
    st = ListMgr(LM_NEXT, &rq);
  }
  // Reached after success, at the end of the list or on a failure; only a status that
  // IsStatusError accepts is shown, with the location telling whether the first or a later step
  // failed.
  if (IsStatusError(st)) ReportFileStatus(IDS_CAP_MEMORY_MANAGER, nullptr, location, MB_ICONEXCLAMATION, st);
  walk.Close();
  GlobalUnlock(AtomBuffer);
  return result;
}

void InitDrawingSettings(bool metric) {
  // Has to run first: it sets the ConstrainAngle from which the next call works out the
  // directions.
  InitSettingsGlobals(metric);
  SetConstrainAngle(ConstrainAngle);
}
