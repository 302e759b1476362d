// Internal to the native drawing file (drawfile.cpp, drawfilewrite.cpp,
// drawfileread.cpp): the chunk ids, the limits both sides share, the
// little-endian fields of chunk bodies and the operations the dispatcher
// hands requests to.
#pragma once

#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "base/status.h"
#include "model/drawfile.h"
#include "model/atoms.h"
#include "model/liststore.h"

namespace drawfile {

inline constexpr uint32_t kRiff = RiffId("RIFF"), kForm = RiffId("QWRW"), kHeader = RiffId("DRHD"),
                   kGuidesU = RiffId("GUDU"), kGuidesV = RiffId("GUDV"), kThumbnail = RiffId("TBNL"),
                   kLayer = RiffId("LAYR"), kChunk = RiffId("CHNK"), kEnd = RiffId("AEND"),
                   kBitmap = RiffId("BTMP"), kBitmapId = RiffId("BMID"), kBitmapHeader = RiffId("BMHD"),
                   kBitmapBits = RiffId("BBIT"), kMetafile = RiffId("OWMF");

inline constexpr Coord kSelectionEmpty[4] = {32670, -32670, 32670, -32670};
// The document range that saving and copying use.
inline constexpr int16_t kDocumentFirst = LIST_DOCUMENT, kDocumentLast = LIST_DOCUMENT_END;
// Objects are packed into chunks that each fit one list block.
inline constexpr uint16_t kChunkLimit = kBlockAtomWords;
inline constexpr uint16_t kHeadEndWords = 3;

inline bool IsLayer(int list) { return list >= LIST_FIRST_LAYER && list <= LIST_LAST_LAYER; }
inline bool IsHead(uint8_t type) { return type == AT_HEAD_DOCUMENT || type == AT_HEAD || type == AT_HEAD_OLD; }
inline bool InUse(int16_t list) {
  const ListDescriptor* d = ListDescriptorOf(list);
  return d && d->inUse;
}

// ---- The document's open file ---------------------------------------------------------
// Keeps name open for reading and writing with writers denied as the
// document's open file; false when it could not be opened.
bool TakeDocumentFile(const char* name);
// Closes the document's open file for a save that replaces it; returns the
// name to take it again by, empty when none was open.
std::string ReleaseDocumentFile();
// Makes an open handle the document's open file, opened under name.
void KeepDocumentFile(HFILE file, const char* name);
// The full name OpenFile reported in of, or the name it was asked for when
// the full name was too long for the record to report.
inline const char* OpenedName(const OFSTRUCT& of, const char* asked) {
  return of.szPathName[0] ? of.szPathName : asked;
}

// ---- Operations ---------------------------------------------------------------------------
// Writing (drawfilewrite.cpp): op 13 and 27, op 14, op 15.
uint16_t SaveDocument(ListRequest* rq, bool keepOpen);
uint16_t SaveListsToFile(ListRequest* rq);
uint16_t SaveDocumentToMemory(ListRequest* rq);
// Reading (drawfileread.cpp): op 16 and 17, op 18, op 19, op 20. A file
// of up to wholeFileBytes is read in one piece and loaded from memory, a
// larger one chunk by chunk, so that it is not held twice while its blocks
// are made; both reads give the same drawing and the same status.
constexpr int32_t kWholeFileReadBytes = 64L << 20;
uint16_t OpenDrawingFile(ListRequest* rq, bool keepOpen, int32_t wholeFileBytes = kWholeFileReadBytes);
uint16_t ReadDrawingFromMemory(ListRequest* rq);
uint16_t ReadListsFromFile(ListRequest* rq, int32_t wholeFileBytes = kWholeFileReadBytes);
uint16_t ReadListsFromMemory(ListRequest* rq);

}  // namespace drawfile
