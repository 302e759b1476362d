// The font catalogue: every outline font the program can draw with, one
// table per technology ('A' Type 1, 'B' Speedo, 'T' TrueType), built once at
// start-up from the fonts GDI lists and the Speedo directories, and the
// lookups the text code, the importers and the dialogs make of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include <win16/win16.h>

#include "model/textservices.h"

constexpr char kType1Letter = 'A';
constexpr char kSpeedoLetter = 'B';
constexpr char kTrueTypeLetter = 'T';
constexpr char kDisabledLetter = ' ';

// One record of a table: the common head and what each technology adds.
struct CatalogRecord {
  FontCatalogEntry head;
  uint8_t familyClass;       // pitch-and-family high nibble
  char postScriptName[60];   // Type 1
  uint16_t paintType;        // Type 1: 0 filled, 2 stroked
  uint16_t emSize;           // TrueType: design units per em
};

// Bytes of each record kind as the original tables and the index file lay
// them out; the table maximum is 65519 divided by them.
constexpr uint16_t kSpeedoRecordBytes = 88;
constexpr uint16_t kType1RecordBytes = 150;
constexpr uint16_t kTrueTypeRecordBytes = 90;
constexpr uint16_t kEntryBytes = 87;

// The font id: the complement of a reflected CRC-32 register started at 0
// and fed the technology letter and then the face name.
uint32_t FontIdOf(char technology, const char* faceName);

// SetDefaultCatalogFont: Arial as TrueType; the character set is left alone.
void SetDefaultCatalogFont(FontCatalogEntry* entry);

// Building (engine code 11) and freeing (code 12); both answer 0.
uint16_t BuildFontCatalog();
uint16_t FreeFontCatalog();

// The records of one table, for the lists of faces and for tests; the count
// is 0 for an unknown letter.
const CatalogRecord* CatalogRecords(char technology, uint16_t* count);

// The enumeration callbacks handed to GDI.
struct FontEnumContext {
  HDC dc;
  uint16_t listType1;  // 1 when Type 1 faces are listed
};
int ENUMFAM(const LOGFONT* logFont, const TEXTMETRIC* metrics, int fontType, void* context);
int ENUMFACES(const LOGFONT* logFont, const TEXTMETRIC* metrics, int fontType, void* context);

// Lookups: each copies the record's head into out. Disabled records are
// never found.
uint16_t FindFontById(uint32_t id, FontCatalogEntry* out);          // default font when absent
uint16_t FindFontByIdOrNone(uint32_t id, FontCatalogEntry* out);    // kNoFontId when absent
uint16_t FindFontByName(const char* faceName, FontCatalogEntry* out);
void FindNearestFontStyle(const FontCatalogEntry* entry, uint16_t weight, bool italic, FontCatalogEntry* out);
// FindFontById, then FindNearestFontStyle of what it found.
void FindFontStyleById(uint32_t id, uint16_t weight, bool italic, FontCatalogEntry* out);
// A font described by face name, family class, weight and style flags.
void FindFontForText(const FontCatalogEntry* style, uint8_t familyClass, FontCatalogEntry* out);
void FindSpeedoFontByFile(const char* fileName, FontCatalogEntry* out);
void FindAtmFontByFile(const char* fileName, FontCatalogEntry* out);
void FindTrueTypeFontByFile(const char* fileName, FontCatalogEntry* out);
void FindAtmFontByPostScriptName(const char* name, FontCatalogEntry* out);
void FindTrueTypeFontByStyleName(const char* fullName, FontCatalogEntry* out);
void FindAtmFontByFamily(uint8_t familyClass, FontCatalogEntry* out);
void FindTrueTypeFontByFamily(uint8_t familyClass, FontCatalogEntry* out);
// The family class of the record with the entry's id, weight and style; ' ' when absent.
char GetCatalogFontFamily(char technology, const FontCatalogEntry* entry);
void GetAtmPostScriptName(const FontCatalogEntry* entry, char* out, size_t size);
uint16_t GetTrueTypeEmSize(const FontCatalogEntry* entry);

// style: the weight in the low 16 bits, the italic flag in bit 16.
void SelectCurrentFont(uint32_t id, uint32_t style);
uint16_t SelectFirstAvailableFont();

typedef int (*CatalogFaceProc)(FontCatalogEntry* copy, void* user);
uint16_t EnumCatalogFaces(CatalogFaceProc callback, void* user);
void EnumFaceStyles(const FontCatalogEntry* entry, CatalogFaceProc callback, void* user);

// The PostScript name and paint type of a Type 1 font file's clear text:
// the /FontName and /PaintType keys after the first 6 bytes. The name is
// left empty when absent; the paint type is left as it was.
void ScanType1Names(const uint8_t* data, size_t size, char* postScriptName, uint16_t* paintType);

// The Speedo index file KWZFONT.IDX.
constexpr uint16_t kIndexMarkA = 0x0306;
constexpr uint16_t kIndexMarkB = 0x0102;
constexpr size_t kIndexHeaderBytes = 12;
// The records of an index file whose header holds the checksum and the
// marks; false when the file is in any doubt (short, other marks, another
// checksum, a count the bytes do not hold, a record that is not a Speedo
// face with its own id), and then nothing is appended.
bool ParseFontIndex(const uint8_t* data, size_t size, uint32_t checksum, CatalogRecord* out, uint16_t room,
                    uint16_t* count);
// One record in its 88 bytes and back.
void WriteSpeedoRecord(const CatalogRecord& record, uint8_t* bytes);
void ReadSpeedoRecord(const uint8_t* bytes, CatalogRecord* record);
