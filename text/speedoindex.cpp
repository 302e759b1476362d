// The Speedo descriptions of a font directory and their index file. The
// index is trusted only when every part of it agrees with itself and with
// the directory listing; in any doubt the directory is described again and
// the file rewritten.
#include "text/speedoindex.h"

#include <cstring>

#include "base/busy.h"
#include "base/msgbox.h"
#include "base/res/settingstrings.h"
#include "base/res/strings.h"
#include "base/settingsaccess.h"
#include "base/bytes.h"

namespace {

constexpr int kLocIndex = 1116;
constexpr int16_t kFirstBusyFrame = 3;
constexpr size_t kNameField = 13;
constexpr int kPathChars = 144;
const char kIndexName[] = "KWZFONT.IDX";
const char kPattern[] = "*.SPD";

struct Listing {
  uint32_t checksum = 0;
  std::vector<std::string> files;
};

// The 13 bytes of each 8.3 name field, as signed bytes, summed.
Listing ListDirectory(const std::string& pattern) {
  Listing l;
  find_t f{};
  // Attribute 0 limits the search to ordinary files, leaving out hidden and system files and
  // directories.
  for (unsigned st = _dos_findfirst(pattern.c_str(), 0, &f); st == 0; st = _dos_findnext(&f)) {
    char field[kNameField] = {};
    std::strncpy(field, f.name, kNameField - 1);
    // Sums the names alone, so the order of the files does not matter. Bytes above 127 count as
    // negative: 0xE9 takes 23 off the sum, modulo 2^32. The index file stores this sum, so
    // changing the calculation makes existing index files invalid.
    for (char c : field) l.checksum += uint32_t(int32_t(int8_t(c)));
    l.files.emplace_back(field);
  }
  return l;
}

std::string DirectoryOf(const char* path) {
  std::string dir(path);
  // Cuts the path at the first blank, or keeps it whole if there is none. An empty result becomes
  // the root directory, "\".
  dir = dir.substr(0, dir.find(' '));
  if (dir.empty() || (dir.back() != '\\' && dir.back() != '/')) dir += '\\';
  return dir;
}

std::string IndexPath() {
  char windows[kPathChars] = "";
  GetWindowsDirectory(windows, sizeof windows);
  std::string path(windows);
  if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
  return path + kIndexName;
}

// Writes the low byte first on any machine, to match the Le16 and Le32 that read the values back.
void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, uint16_t(v));
  Put16(p + 2, uint16_t(v >> 16));
}

// Must hold before a fixed-size field is used as a C string, or reading would run on into the next
// field.
bool Terminated(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

// The index file's bytes, or false (with the reading error shown) when it
// cannot be read whole.
bool ReadIndexFile(const std::string& path, size_t maximum, std::vector<uint8_t>* bytes) {
  OFSTRUCT of{};
  // A missing index file is an ordinary case and gives no message; only a failed read does.
  if (OpenFile(path.c_str(), &of, OF_EXIST) == HFILE_ERROR) return false;
  HFILE f = _lopen(path.c_str(), OF_READ | OF_SHARE_DENY_WRITE);
  if (f == HFILE_ERROR) return false;
  // One byte beyond the largest valid file shows a file that is too long.
  bytes->assign(kIndexHeaderBytes + maximum * kSpeedoRecordBytes + 1, 0);
  LONG got = _hread(f, bytes->data(), LONG(bytes->size()));
  _lclose(f);
  if (got < 0) {
    ErrorBox(IDS_CAP_TEXT, IDS_ERROR_READING_FILE, path.c_str(), kLocIndex, MB_ICONEXCLAMATION);
    return false;
  }
  // Cut to what was really read, because ParseFontIndex compares the size exactly.
  bytes->resize(size_t(got));
  return true;
}

void DescribeFiles(const Listing& listing, std::vector<CatalogRecord>* table, uint16_t maximum) {
  WaitCursor busy(kFirstBusyFrame);
  for (const std::string& file : listing.files) {
    CheckUserAbort();
    // The limit counts the records already in the table, not just those added here.
    if (table->size() >= maximum) break;
    FontRequest rq{};
    // The defaults must be in place before the call, since fields that the engine does not set
    // keep them and go into the record.
    SetDefaultCatalogFont(&rq.font);
    rq.font.technology = kSpeedoLetter;
    std::strncpy(rq.font.fileName, file.c_str(), sizeof rq.font.fileName - 1);
    TextServices.fontEngine(FE_DESCRIBE_SPEEDO, &rq);
    CatalogRecord r{};
    r.head = rq.font;
    r.head.technology = kSpeedoLetter;
    // The name is closed with a zero before its id is worked out. ParseFontIndex computes the id
    // again from the stored name and rejects the whole index if the two differ.
    r.head.faceName[sizeof r.head.faceName - 1] = 0;
    r.head.id = FontIdOf(kSpeedoLetter, r.head.faceName);
    r.familyClass = uint8_t(rq.word3);
    table->push_back(r);
  }
}

void WriteIndexFile(const std::string& path, uint32_t checksum, const CatalogRecord* records, uint16_t count) {
  OFSTRUCT of{};
  // OF_CREATE empties an existing file. It is then closed and opened again for writing with
  // exclusive access.
  HFILE f = OpenFile(path.c_str(), &of, OF_CREATE | OF_SHARE_DENY_WRITE);
  if (f == HFILE_ERROR) {
    MessageBoxById(IDS_CAP_TEXT, IDS_CANT_WRITE_FONT_INDEX, nullptr, MB_ICONEXCLAMATION);
    return;
  }
  _lclose(f);
  f = OpenFile(path.c_str(), &of, OF_WRITE | OF_SHARE_EXCLUSIVE);
  if (f == HFILE_ERROR) {
    MessageBoxById(IDS_CAP_TEXT, IDS_CANT_WRITE_FONT_INDEX, nullptr, MB_ICONEXCLAMATION);
    return;
  }
  uint8_t header[kIndexHeaderBytes];
  Put32(header, checksum);
  Put32(header + 4, count);
  Put16(header + 8, kIndexMarkA);
  Put16(header + 10, kIndexMarkB);
  // A failed write does not end the loop; it is remembered and leads to one message after the file
  // is closed.
  bool shortWrite = _lwrite(f, header, sizeof header) != sizeof header;
  for (uint16_t i = 0; i < count; ++i) {
    uint8_t bytes[kSpeedoRecordBytes];
    WriteSpeedoRecord(records[i], bytes);
    // The write stands to the left of ||, so it is carried out even after an earlier one has
    // failed.
    shortWrite = _lwrite(f, bytes, sizeof bytes) != sizeof bytes || shortWrite;
  }
  _lclose(f);
  if (shortWrite) MessageBoxById(IDS_CAP_TEXT, IDS_ERROR_WRITING_FILE, path.c_str(), MB_ICONEXCLAMATION);
}

}  // namespace

// Lays the fields out at fixed byte offsets, independent of how the compiler pads the structure:
// the face name fills bytes 4 to 35, the technology byte 36, the file name 37 to 49.
// ReadSpeedoRecord mirrors these offsets, so the two must change together.
void WriteSpeedoRecord(const CatalogRecord& r, uint8_t* b) {
  std::memset(b, 0, kSpeedoRecordBytes);
  Put32(b, r.head.id);
  std::memcpy(b + 4, r.head.faceName, 32);
  b[36] = uint8_t(r.head.technology);
  std::memcpy(b + 37, r.head.fileName, 13);
  Put16(b + 50, r.head.weight);
  Put16(b + 52, r.head.style);
  std::memcpy(b + 54, r.head.styleName, 32);
  b[86] = r.head.charSet;
  b[87] = r.familyClass;
}

void ReadSpeedoRecord(const uint8_t* b, CatalogRecord* r) {
  *r = CatalogRecord{};
  r->head.id = Le32(b);
  std::memcpy(r->head.faceName, b + 4, 32);
  r->head.technology = char(b[36]);
  std::memcpy(r->head.fileName, b + 37, 13);
  r->head.weight = Le16(b + 50);
  r->head.style = Le16(b + 52);
  std::memcpy(r->head.styleName, b + 54, 32);
  r->head.charSet = b[86];
  r->familyClass = b[87];
}

bool ParseFontIndex(const uint8_t* data, size_t size, uint32_t checksum, CatalogRecord* out, uint16_t room,
                    uint16_t* count) {
  *count = 0;
  // The size is tested first, because the other conditions read from the header.
  if (size < kIndexHeaderBytes || Le32(data) != checksum || Le16(data + 8) != kIndexMarkA ||
      Le16(data + 10) != kIndexMarkB)
    return false;
  uint32_t n = Le32(data + 4);
  // The count is limited to room before it is multiplied, and the size must match exactly, so a
  // file cut short or with extra bytes is refused.
  if (n > room || (size - kIndexHeaderBytes) != size_t(n) * kSpeedoRecordBytes) return false;
  // This pass only checks. Records are copied to the caller in a second pass, once all have
  // passed, so a refused index leaves out untouched.
  for (uint32_t i = 0; i < n; ++i) {
    CatalogRecord r;
    ReadSpeedoRecord(data + kIndexHeaderBytes + i * kSpeedoRecordBytes, &r);
    if (r.head.technology != kSpeedoLetter || !Terminated(r.head.faceName, sizeof r.head.faceName) ||
        !Terminated(r.head.fileName, sizeof r.head.fileName) ||
        !Terminated(r.head.styleName, sizeof r.head.styleName) || r.head.id != FontIdOf(kSpeedoLetter, r.head.faceName))
      return false;
  }
  for (uint32_t i = 0; i < n; ++i) ReadSpeedoRecord(data + kIndexHeaderBytes + i * kSpeedoRecordBytes, &out[i]);
  *count = uint16_t(n);
  return true;
}

bool ReadSpeedoDirectory(const char* path, std::vector<CatalogRecord>* table, uint16_t maximum) {
  std::string dir = DirectoryOf(path);
  Listing listing = ListDirectory(dir + kPattern);
  // False means that the directory holds no matching files; the table and the index file are then
  // left alone.
  if (listing.files.empty()) return false;
  std::string index = IndexPath();
  // What is left of the limit: with a maximum of 500 and 480 records present, 20. A full table
  // gives 0 rather than a negative number wrapped round.
  uint16_t room = uint16_t(maximum > table->size() ? maximum - table->size() : 0);
  std::vector<uint8_t> bytes;
  std::vector<CatalogRecord> cached(room);
  uint16_t count = 0;
  if (ReadIndexFile(index, room, &bytes) &&
      ParseFontIndex(bytes.data(), bytes.size(), listing.checksum, cached.data(), room, &count)) {
    // cached has room entries, but only the first count hold records.
    table->insert(table->end(), cached.begin(), cached.begin() + count);
    return true;
  }
  // Marks where this directory's records begin, so that earlier ones in the table are not written
  // to its index.
  size_t first = table->size();
  DescribeFiles(listing, table, maximum);
  WriteIndexFile(index, listing.checksum, table->data() + first, uint16_t(table->size() - first));
  return true;
}

// Goes through both settings without stopping at the first success, and skips an empty one. The
// result is true if at least one directory held Speedo files.
bool ReadSpeedoDirectories(std::vector<CatalogRecord>* table, uint16_t maximum) {
  bool processed = false;
  for (UINT key : {IDS_KEY_FONT_PATH, IDS_KEY_BTFONTDIR}) {
    char path[kPathSettingChars] = "";
    ReadPathSetting(key, path);
    if (path[0] && ReadSpeedoDirectory(path, table, maximum)) processed = true;
  }
  return processed;
}
