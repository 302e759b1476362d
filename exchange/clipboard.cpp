#include "exchange/clipboard.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/atombuffer.h"
#include "base/busy.h"
#include "base/bytes.h"
#include "base/dlghelp.h"
#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/settingsaccess.h"
#include "base/standins.h"
#include "base/status.h"
#include "base/toolevent.h"
#include "base/viewtable.h"
#include "exchange/cgiexport.h"
#include "exchange/filterimport.h"
#include "exchange/metafileimport.h"
#include "exchange/importsink.h"
#include "exchange/linkframes.h"
#include "exchange/oleserver.h"
#include "model/atomedit.h"
#include "model/bounds.h"
#include "model/atoms.h"
#include "model/drawfile.h"
#include "model/exchangeservices.h"
#include "model/invalidatebox.h"
#include "model/liststore.h"
#include "model/modify.h"
#include "model/select.h"
#include "render/bitmapobjects.h"
#include "render/print.h"
#include "render/views.h"
#include "text/textedit.h"
#include "text/textobject.h"
#include "text/ui/texttool.h"

namespace {

// ---- Names and numbers -----------------------------------------------------------------

constexpr UINT kCapClipboard = IDS_CAP_CLIPBOARD;
constexpr UINT kCommandCut = 262, kCommandCopy = 263, kCommandPaste = 264, kCommandPasteOnPath = 268;

// Where a failure happened, shown after "Out of memory.".
enum ClipboardLocation : int {
  kLocPasteBuffer = 7901,
  kLocPasteWalkStart = 7902,
  kLocPasteWalkNext = 7903,
  kLocTextWalkStart = 7906,
  kLocTextBufferLock = 7908,
  kLocTextLock = 7909,
  kLocTextWalkNext = 7911,
  kLocPathWalkStart = 7913,
  kLocTextAlloc = 7914,
  kLocPathLock = 7915,
  kLocPathWalkNext = 7916,
  kLocPutDrawing = 7929,
  kLocCopyFree = 7930,
  kLocCopyCreate = 7931,
  kLocCopyLoad = 7932,
  kLocOwnerLink = 7933,
  kLocObjectLink = 7935,
  kLocPasteCreate = 7936,
  kLocPasteLoad = 7937,
  kLocPasteFree = 7938,
};

constexpr uint16_t kWriterGuidesAndMetafile = DF_GUIDES | DF_METAFILE;
constexpr int kPrivateFormatBytes = 8;
constexpr Coord kNoRememberedPoint = 32000;

// Pasted text: runs of at most 1023 characters, and a run ends at a line
// break where the next line would take it to 1373.
constexpr size_t kTextRunChars = 1023;
constexpr size_t kTextRunBreak = 1373;
constexpr uint32_t kTextBlockStep = 2048;
constexpr uint32_t kMostCopiedCharacters = 64000;
constexpr uint32_t kTextBlockSlack = 16;

bool g_busy = false;

// The busy guard of the clipboard commands, for one scope.
struct ClipboardBusy {
  ClipboardBusy() { g_busy = true; }
  ~ClipboardBusy() { g_busy = false; }
};

// The clipboard opened for one scope; closed on every way out.
struct OpenedClipboard {
  bool open;
  explicit OpenedClipboard(HWND owner) : open(OpenClipboard(owner) != FALSE) {}
  ~OpenedClipboard() {
    if (open) CloseClipboard();
  }
};

void OutOfMemory(int location) {
  ErrorBox(kCapClipboard, IDS_OUT_OF_MEMORY, nullptr, location, MB_ICONEXCLAMATION);
}

bool InSymbolWindow() { return CurrentViewSlot == kSymbolSlot; }
bool InSymbolOrPatternWindow() { return CurrentViewSlot == kSymbolSlot || CurrentViewSlot == kPatternSlot; }

bool TextBeingEdited() { return CurrentToolId == kToolText && TextBlockOpen(); }

uint16_t* EditedTextObject() {
  TextEditState* editor = OpenTextEditState();
  return editor ? editor->object : nullptr;
}

// ---- The clipboard list ------------------------------------------------------------------

bool ClipboardListInUse() { return ListInUse(LIST_CLIPBOARD); }

uint16_t FreeClipboardList() {
  ListRequest rq = StoreRequest(LIST_CLIPBOARD);
  return ListMgr(LM_DELETE_LIST, &rq);
}

// The clipboard list made afresh from a Native block: 0, or the location of
// the step that failed (create, load), when the given codes are used.
int LoadClipboardList(HGLOBAL native, bool symbols, int createLocation, int loadLocation) {
  ListRequest rq = StoreRequest(LIST_CLIPBOARD);
  if (IsStatusError(ListMgr(LM_CREATE, &rq))) return createLocation;
  rq.memory = native;
  rq.firstList = symbols ? LIST_SYMBOLS : LIST_FIRST_LAYER;
  rq.lastList = symbols ? LIST_SYMBOLS : LIST_LAST_LAYER;
  if (IsStatusError(ListMgr(LM_READ_LISTS_MEMORY, &rq))) return loadLocation;
  return 0;
}

// The clipboard list loaded from the clipboard's Native data for one
// scope, when it was not loaded already: freed again at the end.
struct BorrowedClipboardList {
  bool loaded = false;  // by this scope
  int failure = 0;      // the location of a failed step
  BorrowedClipboardList() {
    if (ClipboardListInUse()) return;
    HGLOBAL native = GetClipboardData(ClipboardFormatOfSlot(kNativeFormatSlot));
    loaded = true;
    failure = native ? LoadClipboardList(native, false, kLocPasteCreate, kLocPasteLoad) : kLocPasteLoad;
  }
  ~BorrowedClipboardList() {
    if (loaded && ClipboardListInUse() && IsStatusError(FreeClipboardList()) && !failure) OutOfMemory(kLocPasteFree);
  }
};

// ---- The private format -------------------------------------------------------------------

bool ReadPrivateFormat(Box* box) {
  HGLOBAL block = GetClipboardData(ClipboardFormatOfSlot(kPrivateFormatSlot));
  if (!block || GlobalSize(block) < kPrivateFormatBytes) return false;
  GlobalLockRef lock(block);
  if (!lock.data) return false;
  const uint8_t* p = lock.As<uint8_t>();
  *box = Box{Coord(Le16(p)), Coord(Le16(p + 2)), Coord(Le16(p + 4)), Coord(Le16(p + 6))};
  return true;
}

bool PutPrivateFormat() {
  OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kPrivateFormatBytes));
  GlobalLockRef lock(block.handle);
  if (!lock.data) return false;
  uint8_t* p = lock.As<uint8_t>();
  for (int i = 0; i < 4; ++i) PutLe16(p + 2 * i, uint16_t(DrawingExtent[i]));
  lock.Release();
  return SetClipboardData(ClipboardFormatOfSlot(kPrivateFormatSlot), block.handle) ? (block.Release(), true) : false;
}

bool ExtentsEmpty() { return DrawingExtent[1] <= DrawingExtent[0] && DrawingExtent[3] <= DrawingExtent[2]; }

// ---- Group ids of pasted copies ------------------------------------------------------------

// The highest group id in use, or the next free one when none is.
int16_t GroupBase() {
  SelectionStats stats{};
  SelectionQuery q{};
  q.data = &stats;
  SelectObjects(SK_STATISTICS, &q);
  return stats.highestGroup >= kFirstGroupId ? stats.highestGroup : stats.nextGroup;
}

// How many group ids one copy of the clipboard's drawing takes: its highest
// group id above 1000. Each copy of a series takes its own range above the
// base, so copies never share a group with each other or the drawing.
int16_t GroupSpan() {
  StoreCursor cursor;
  ListRequest& lr = cursor.rq;
  lr.firstList = lr.lastList = LIST_CLIPBOARD;
  lr.filter = LF_ALL;
  int span = 0;
  for (uint16_t st = ListMgr(LM_FIRST, &lr); st == LS_OK; st = ListMgr(ListNext, &lr)) {
    const uint8_t type = AtomTypeByte(lr.atom);
    if (type != AT_INST && type != AT_INSTTEXT) continue;
    span = std::max(span, int(int16_t(lr.atom[kInstGroupId])) - (kFirstGroupId - 1));
  }
  return int16_t(std::max(span, 1));
}

int16_t PastedGroup(int16_t group, int16_t copy, int16_t base, int16_t span) {
  if (group == 0) return 0;
  const int id = base + copy * span + (group - (kFirstGroupId - 1));
  return int16_t(std::clamp(id, int(kFirstGroupId), 32767));
}

// ---- Text out --------------------------------------------------------------------------

// The characters of the text atoms of an object, in order; only those
// flagged selected when selectedOnly.
void CollectCharacters(const uint16_t* object, bool selectedOnly, std::string* out) {
  for (const uint16_t* line : ChildAtoms(object, kInstHeaderWords)) {
    if (AtomTypeByte(line) != AT_TEXT_LINE) continue;
    for (const uint16_t* a : ChildAtoms(line, kTextLineHeaderWords)) {
      if (AtomTypeByte(a) != AT_TEXT_CHAR || AtomLength(a) < kTextCharWords) continue;
      if (selectedOnly && !(AtomFlagByte(a) & AF_SELECTED)) continue;
      if (out->size() >= kMostCopiedCharacters) return;
      out->push_back(char(a[kCharCode] & 0xFF));
    }
  }
}

// The selected text objects' characters; empty when a selected path is met
// (a mixed selection copies no text). False after a reported walk error.
bool SelectedTextCharacters(std::string* out) {
  StoreCursor cursor;
  ListRequest& lr = cursor.rq;
  lr.firstList = InSymbolWindow() ? LIST_SYMBOLS : LIST_FIRST_LAYER;
  lr.lastList = InSymbolWindow() ? LIST_SYMBOLS : LIST_LAST_LAYER;
  lr.filter = LF_SKIP_HIDDEN_LOCKED;
  int location = kLocTextWalkStart;
  uint16_t st = ListMgr(LM_FIRST, &lr);
  for (; st == LS_OK; st = ListMgr(ListNext, &lr)) {
    location = kLocTextWalkNext;
    if (!(AtomFlagByte(lr.atom) & AF_SELECTED)) continue;
    const uint8_t type = AtomTypeByte(lr.atom);
    if (type == AT_INST) {
      out->clear();
      return true;
    }
    if (type == AT_INSTTEXT) CollectCharacters(lr.atom, false, out);
  }
  if (!IsStatusError(st)) return true;
  ReportFileStatus(kCapClipboard, nullptr, location, MB_ICONEXCLAMATION, st);
  return false;
}

// ---- Pasting one object ---------------------------------------------------------------------

struct PasteSeries {
  int16_t copy;
  int16_t base;
  int16_t span;
  int32_t dx, dy;
  bool first = true;  // the next insert opens the undo step
};

// Copies the object into the buffer, moves it and inserts it: the engine's
// status, or 0 when the object is skipped.
uint16_t PasteObject(uint16_t* buffer, const uint16_t* object, PasteSeries& series) {
  const uint16_t length = AtomLength(object);
  if (length < kInstHeaderWords || uint32_t(length) + 1 > kAtomBufferBytes / 2) return 0;
  std::memcpy(buffer + 1, object, size_t(length) * 2);
  buffer[0] = uint16_t(length + 1);
  uint16_t* copy = buffer + 1;
  if (AtomTypeByte(copy) == AT_INSTTEXT && series.copy == 0 && CacheTextOutlines(copy) == 0) return 0;
  Box moved = kEmptyBox;
  OffsetObject(copy, PackPoint(Coord(series.dx), Coord(series.dy)), &moved);
  copy[kInstGroupId] = uint16_t(PastedGroup(int16_t(copy[kInstGroupId]), series.copy, series.base, series.span));
  ModifyRequest rq{};
  uint16_t st = Modify(series.first ? MK_INSERT_FIRST : MK_INSERT_NEXT, &rq);
  series.first = false;
  return st;
}

// Half of v, rounded toward zero.
int32_t Half(int32_t v) { return v / 2; }

// ---- Copy ------------------------------------------------------------------------------

// Steps 3 and 4 of a copy: Native and the private format, and the clipboard
// list reloaded from them. 0, or the location of the failure.
int PutDrawingAndReload() {
  if (PutDrawingOnClipboard() != 0) return kLocPutDrawing;
  if (ClipboardListInUse() && IsStatusError(FreeClipboardList())) return kLocCopyFree;
  HGLOBAL native = GetClipboardData(ClipboardFormatOfSlot(kNativeFormatSlot));
  return LoadClipboardList(native, InSymbolWindow(), kLocCopyCreate, kLocCopyLoad);
}

void AnnounceRenderedFormats() {
  SetClipboardData(CF_METAFILEPICT, HANDLE());
  SetClipboardData(CF_DIB, HANDLE());
  SetClipboardData(ClipboardFormatOfSlot(kInterchangeFormatSlot), HANDLE());
  SetClipboardData(CF_PALETTE, HANDLE());
}

// A Copy of objects in a drawing clients may link to offers a link to what
// it copied; a Cut does not (what it copied is gone), nor a Copy in the
// symbol or pattern window, which are not the drawing.
bool OffersObjectLink() { return ObjectsSelected && !InSymbolOrPatternWindow() && IsOleFileDocument(); }

// The frame a client's link to the copy will name: over the selected frames
// and the copied objects' extents, pending until a client connects to it.
bool PutPendingFrameLink() {
  uint16_t frame[kLinkFrameWords] = {};
  PrepareLinkFrame(frame);
  Box box = AtomBox(frame, kFrameBox);
  const Box extents{DrawingExtent[0], DrawingExtent[1], DrawingExtent[2], DrawingExtent[3]};
  UnionBox(&box, &extents);
  SetAtomBox(frame, kFrameBox, box);
  SetPendingLinkFrame(frame);
  return PutObjectLinkData(LinkFrameName(frame).c_str()) != FALSE;
}

uint16_t CopySelection(bool cut) {
  WaitCursor busy(3);
  const bool editing = TextBeingEdited();
  uint16_t* edited = editing ? EditedTextObject() : nullptr;
  // Without its editor there is nothing to copy from: nothing is cut.
  if (editing && !edited) return 1;
  if (editing && CountSelectedCharacters(edited) == 0) return 0;
  OpenedClipboard clipboard(FrameWindow);
  if (!clipboard.open) return 1;
  EmptyClipboard();
  if (!editing) {
    if (int failure = PutDrawingAndReload()) {
      EmptyClipboard();
      OutOfMemory(failure);
      return 1;
    }
    // OwnerLink names the drawing's document when the OLE server has one.
    if (!ExtentsEmpty() && HasServerDocument() && !PutOwnerLinkData()) {
      EmptyClipboard();
      OutOfMemory(kLocOwnerLink);
      return 1;
    }
    AnnounceRenderedFormats();
    if (!cut && OffersObjectLink() && !PutPendingFrameLink()) {
      EmptyClipboard();
      OutOfMemory(kLocObjectLink);
      return 1;
    }
  }
  CopyTextToClipboard(editing, edited);
  return 0;
}

// ---- Paste ------------------------------------------------------------------------------

// The richest format on the clipboard, or 0 for none.
UINT FormatToPaste() {
  if (TextBeingEdited() && IsClipboardFormatAvailable(CF_TEXT)) return CF_TEXT;
  for (UINT format : {ClipboardFormatOfSlot(kPrivateFormatSlot), ClipboardFormatOfSlot(kInterchangeFormatSlot),
                      UINT(CF_METAFILEPICT), UINT(CF_TEXT), UINT(CF_DIB), UINT(CF_BITMAP)})
    if (IsClipboardFormatAvailable(format)) return format;
  return 0;
}

// The centre of the current view's drawing area, in page units.
CoordPoint ViewCentre() {
  const int16_t slot = CurrentViewSlot;
  if (slot < 0 || slot >= kViewSlotCount) return CoordPoint{0, 0};
  const WordRect& r = ViewSlots[slot].drawing;
  short a[2], b[2];
  DeviceToPagePoint(slot, r.left, r.top, a);
  DeviceToPagePoint(slot, r.right, r.bottom, b);
  return CoordPoint{Coord(a[0] + (int32_t(b[0]) - a[0]) / 2), Coord(a[1] + (int32_t(b[1]) - a[1]) / 2)};
}

uint16_t PastePrivateFormat() {
  WaitCursor busy;
  const CoordPoint centre = ViewCentre();
  const int16_t base = GroupBase();
  BorrowedClipboardList list;
  if (list.failure) {
    OutOfMemory(list.failure);
    return 1;
  }
  return PasteDrawingAt(centre.x, centre.y, 0, base) ? 0 : 1;
}

// A DIB (or a bitmap turned into one) written to a temporary file and
// inserted as a bitmap object.
uint16_t PasteBitmap(UINT format) {
  HGLOBAL dib = HGLOBAL();
  OwnedGlobal converted;
  if (format == CF_DIB) {
    dib = GetClipboardData(CF_DIB);
  } else {
    HPALETTE palette = HPALETTE(GetClipboardData(CF_PALETTE).value);
    if (!palette) palette = HPALETTE(GetStockObject(DEFAULT_PALETTE).value);
    converted.handle = DibFromBitmap(HBITMAP(GetClipboardData(CF_BITMAP).value), BI_RGB, 0, palette);
    dib = converted.handle;
  }
  if (!dib) return 0;
  char path[OFS_MAXPATHNAME];
  GetTempFileName(0, "BMP", 0, path);
  if (WriteBmpFile(path, dib) != 0) {
    OutOfMemory(0);
    return 1;
  }
  uint16_t failed = ImportBitmapFile(path);
  OFSTRUCT of{};
  OpenFile(path, &of, OF_DELETE);
  return failed;
}

// ---- The interchange format -----------------------------------------------------------------

constexpr char kInterchangeFilter[] = "MOCGM.6";
constexpr size_t kModuleNameChars = 8;

// The import filter matching the export driver: the driver's name with its
// third letter an "I", cut to eight characters.
std::string InterchangeImportModule() {
  std::string module = InterchangeExportDriver();
  if (module.size() >= 3) module[2] = 'I';
  if (module.size() > kModuleNameChars) module.resize(kModuleNameChars);
  return module;
}

uint16_t PasteInterchange() {
  HGLOBAL stream = GetClipboardData(ClipboardFormatOfSlot(kInterchangeFormatSlot));
  if (!stream) return 0;
  const std::string module = InterchangeImportModule();
  if (module.empty()) return 0;
  return ImportWithFilter(kInterchangeFilter, module.c_str(), nullptr, stream, HWND()) == 1 ? 1 : 0;
}

// ---- Pasted text ----------------------------------------------------------------------------

// The text split into the runs that become text objects, each with the
// number of lines it takes.
struct TextRun {
  std::string characters;
  int lines;
};

std::vector<TextRun> SplitPastedText(const char* text) {
  std::string kept;
  for (const char* c = text; *c; ++c)
    if (uint8_t(*c) >= 32 || *c == '\r') kept.push_back(*c);
  std::vector<TextRun> runs;
  TextRun run{{}, 0};
  auto finish = [&](bool onCharacter) {
    if (onCharacter) ++run.lines;
    runs.push_back(run);
    run = TextRun{{}, 0};
  };
  for (size_t i = 0; i < kept.size(); ++i) {
    const char c = kept[i];
    if (c == '\r') {
      size_t next = kept.find('\r', i + 1);
      const size_t following = (next == std::string::npos ? kept.size() : next) - (i + 1);
      ++run.lines;
      if (run.characters.size() + following >= kTextRunBreak) {
        finish(false);  // the break that ends a run is dropped
        continue;
      }
      run.characters.push_back(c);
    } else {
      run.characters.push_back(c);
    }
    if (run.characters.size() >= kTextRunChars) finish(c != '\r');
  }
  if (!run.characters.empty()) finish(run.characters.back() != '\r');
  return runs;
}

void InsertPastedText(const char* text) {
  KeptDrawingState kept;
  const PrintSettings& page = CurrentPrintSettings;
  Coord x = Coord(page.pageWidth / 2 - kPageBias);
  int32_t y = page.pageHeight / 2 - kPageBias;
  const int16_t spacing = TextSettings.words[2];
  for (const TextRun& run : SplitPastedText(text)) {
    uint16_t st = InsertImportedText(x, Coord(std::clamp(y, -32767, 32767)), 0, 0, TextSettings.size,
                                     run.characters.c_str());
    if (st != 0) return;
    y -= int32_t(run.lines) * spacing;
  }
}

// ---- Paste on path ---------------------------------------------------------------------------

// A copy of the first selected path of the drawing; empty when none. False
// after a reported failure.
bool FirstSelectedPath(std::vector<uint16_t>* path) {
  StoreCursor cursor;
  ListRequest& lr = cursor.rq;
  lr.firstList = LIST_FIRST_LAYER;
  lr.lastList = LIST_LAST_LAYER;
  lr.filter = LF_SKIP_HIDDEN;
  int location = kLocPathWalkStart;
  uint16_t st = ListMgr(LM_FIRST, &lr);
  for (; st == LS_OK; st = ListMgr(ListNext, &lr)) {
    location = kLocPathWalkNext;
    if (AtomTypeByte(lr.atom) == AT_INST && (AtomFlagByte(lr.atom) & AF_SELECTED)) {
      path->assign(lr.atom, lr.atom + AtomLength(lr.atom));
      return true;
    }
  }
  if (!IsStatusError(st)) return true;
  ReportFileStatus(kCapClipboard, nullptr, location, MB_ICONEXCLAMATION, st);
  return false;
}

// One copy of the clipboard's drawing at every point of the path's
// subpaths; a closed subpath's closing point is not pasted twice.
void PasteAlongPath(const std::vector<uint16_t>& path, int16_t base) {
  int16_t copy = 0;
  for (const uint16_t* subpath : ChildAtoms(path.data(), kInstHeaderWords)) {
    if (AtomTypeByte(subpath) != AT_SUBPATH) continue;
    bool closed = false, first = false;
    CoordPoint remembered{kNoRememberedPoint, kNoRememberedPoint};
    for (const uint16_t* a : ChildAtoms(subpath, kSubpathHeaderWords)) {
      const uint8_t type = AtomTypeByte(a);
      if (type != AT_START_POINT && type != AT_MOVE_TO && type != AT_LINE_TO && type != AT_CURVE_TO) continue;
      if (type == AT_START_POINT || type == AT_MOVE_TO) {
        closed = type == AT_MOVE_TO;
        first = true;
      }
      const CoordPoint p = AtomPoint(a);
      const bool repeat = closed && p.x == remembered.x && p.y == remembered.y;
      if (first) {
        remembered = p;
        first = false;
      }
      if (repeat) continue;
      if (!PasteDrawingAt(p.x, p.y, copy++, base)) return;
    }
  }
}

uint16_t PasteOnPath() {
  if (!IsPrivateFormatOnClipboard()) return 0;
  OpenedClipboard clipboard(FrameWindow);
  if (!clipboard.open) return 0;
  WaitCursor busy;
  BorrowedClipboardList list;
  if (list.failure) return 1;
  std::vector<uint16_t> path;
  if (!FirstSelectedPath(&path)) return 1;
  if (path.empty()) return 0;
  PasteAlongPath(path, GroupBase());
  return 0;
}

}  // namespace

// ---- The entry points ----------------------------------------------------------------------

UINT ClipboardFormatOfSlot(int16_t slot) {
  // The server's start-up fills the table; before it (and in programs
  // without it) the registrations by name give the same numbers.
  if (slot >= 0 && slot < kClipboardFormatSlots && ClipboardFormatTable[slot]) return ClipboardFormatTable[slot];
  switch (slot) {
    case kNativeFormatSlot: return RegisterClipboardFormat("Native");
    case kOwnerLinkFormatSlot: return RegisterClipboardFormat("Ownerlink");
    case kMetafileFormatSlot: return CF_METAFILEPICT;
    case kDibFormatSlot: return CF_DIB;
    case kObjectLinkFormatSlot: return RegisterClipboardFormat("Objectlink");
    case kPrivateFormatSlot: return RegisterClipboardFormat("OrlavanVexoPrivate");
    case kInterchangeFormatSlot: return RegisterClipboardFormat("ZMC Interchange");
    default: return 0;
  }
}

BOOL ClipboardAvailable() { return TRUE; }

BOOL IsPrivateFormatOnClipboard() { return IsClipboardFormatAvailable(ClipboardFormatOfSlot(kPrivateFormatSlot)); }

uint16_t ClipboardCommand(uint16_t command) {
  if (g_busy) return 0;
  ClipboardBusy busy;
  switch (command) {
    case kCommandCut: return CopySelection(true);
    case kCommandCopy: return CopySelection(false);
    case kCommandPaste: {
      UINT format = FormatToPaste();
      return format ? PasteClipboardFormat(format) : 0;
    }
    case kCommandPasteOnPath: return PasteOnPath();
    default: return 0;
  }
}

int16_t PutDrawingOnClipboard() {
  ListRequest rq = StoreRequest(0);
  const bool symbols = InSymbolWindow();
  rq.firstList = symbols ? LIST_SYMBOLS : LIST_DOCUMENT;
  rq.lastList = symbols ? LIST_SYMBOLS : LIST_DOCUMENT_END;
  rq.filter = symbols ? 0 : kWriterGuidesAndMetafile;
  rq.flags = 0;  // only the selected, unlocked objects
  PrintSettings own = CurrentPrintSettings;
  own.selectedOnly = 1;
  RenditionSettingsScope settings(own);
  if (ListMgr(LM_SAVE_MEMORY, &rq) != 0 || !rq.memory) return -1;
  if (!SetClipboardData(ClipboardFormatOfSlot(kNativeFormatSlot), rq.memory)) {
    GlobalFree(rq.memory);
    return -2;
  }
  return PutPrivateFormat() ? 0 : -4;
}

uint16_t PasteDrawingAt(Coord x, Coord y, int16_t copy, int16_t groupBase) {
  if (!IsPrivateFormatOnClipboard()) return 0;
  GlobalLockRef buffer(AtomBuffer);
  if (!buffer.data) {
    OutOfMemory(kLocPasteBuffer);
    return 0;
  }
  Box extents{DrawingExtent[0], DrawingExtent[1], DrawingExtent[2], DrawingExtent[3]};
  if (ReadPrivateFormat(&extents)) {
    DrawingExtent[0] = extents.xmin;
    DrawingExtent[1] = extents.xmax;
    DrawingExtent[2] = extents.ymin;
    DrawingExtent[3] = extents.ymax;
  }
  PasteSeries series{copy, groupBase, GroupSpan(), 0, 0};
  series.dx = x - extents.xmin - Half(int32_t(extents.xmax) - extents.xmin);
  series.dy = y - extents.ymin - Half(int32_t(extents.ymax) - extents.ymin);
  uint16_t last = 0;
  {
    StoreCursor cursor;
    ListRequest& lr = cursor.rq;
    lr.firstList = lr.lastList = LIST_CLIPBOARD;
    lr.filter = LF_ALL;
    int location = kLocPasteWalkStart;
    uint16_t st = ListMgr(LM_FIRST, &lr);
    for (; st == LS_OK; st = ListMgr(ListNext, &lr)) {
      location = kLocPasteWalkNext;
      const uint8_t type = AtomTypeByte(lr.atom);
      if (type != AT_INST && type != AT_INSTTEXT) continue;
      last = PasteObject(buffer.As<uint16_t>(), lr.atom, series);
      if (last != 0) break;
    }
    if (IsStatusError(st)) OutOfMemory(location);
  }
  auto moved = [](int32_t v) { return Coord(std::clamp(v, -32767, 32767)); };
  Box area{moved(extents.xmin + series.dx), moved(extents.xmax + series.dx), moved(extents.ymin + series.dy),
           moved(extents.ymax + series.dy)};
  InvalidateBox(&area, HandleHalfSize);
  return last == 0 ? 1 : 0;
}

uint16_t PasteClipboardFormat(UINT format) {
  OpenedClipboard clipboard(FrameWindow);
  if (!clipboard.open) return 0;
  if (format == ClipboardFormatOfSlot(kPrivateFormatSlot)) return PastePrivateFormat();
  if (format == CF_DIB || format == CF_BITMAP) return PasteBitmap(format);
  if (format == CF_TEXT) {
    if (HGLOBAL text = GetClipboardData(CF_TEXT)) PasteText(text);
    return 0;
  }
  if (format == CF_METAFILEPICT) {
    HGLOBAL picture = GetClipboardData(CF_METAFILEPICT);
    return picture ? ImportMetafile(picture, nullptr) : 0;
  }
  if (format == ClipboardFormatOfSlot(kInterchangeFormatSlot)) return PasteInterchange();
  return 0;
}

void PasteText(HGLOBAL text) {
  GlobalLockRef buffer(AtomBuffer);
  if (!buffer.data) {
    ErrorBox(IDS_CAP_IMPORT, IDS_WINDOWS_RESOURCE_ERROR, nullptr, kLocTextBufferLock, MB_ICONEXCLAMATION);
    return;
  }
  buffer.Release();
  GlobalLockRef lock(text);
  if (!lock.data) {
    ErrorBox(IDS_CAP_IMPORT, IDS_WINDOWS_RESOURCE_ERROR, nullptr, kLocTextLock, MB_ICONEXCLAMATION);
    return;
  }
  // The block need not hold its terminating zero: the text ends at the
  // block's end at the latest.
  const char* bytes = lock.As<const char>();
  std::string characters(bytes, strnlen(bytes, GlobalSize(text)));
  lock.Release();
  if (TextBeingEdited()) {
    for (char c : characters) {
      MouseEvent event = CharacterEvent(uint8_t(c));
      TextToolEvent(kCharacterTyped, &event);
    }
    return;
  }
  InsertPastedText(characters.c_str());
}

void CopyTextToClipboard(bool editing, const uint16_t* textObject) {
  std::string text;
  if (editing) {
    if (textObject) CollectCharacters(textObject, true, &text);
  } else if (!SelectedTextCharacters(&text)) {
    return;
  }
  if (text.empty()) return;
  const uint32_t size = uint32_t(text.size()) + 1 + kTextBlockSlack;
  OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::max(size, kTextBlockStep)));
  GlobalLockRef lock(block.handle);
  if (!lock.data) {
    OutOfMemory(kLocTextAlloc);
    return;
  }
  std::memcpy(lock.data, text.c_str(), text.size() + 1);
  lock.Release();
  if (HGLOBAL cut = GlobalReAlloc(block.handle, size, GMEM_MOVEABLE)) block.handle = cut;
  if (SetClipboardData(CF_TEXT, block.handle)) block.Release();
}

HGLOBAL ExportInterchange(const char* filter, const char* driverModule, uint16_t* status) {
  return RenderInterchangeThroughDriver(filter, driverModule, status);
}

std::string InterchangeExportDriver() {
  constexpr char kExportFilters[] = "Export Filters";
  constexpr char kDefaultExportDriver[] = "ZMEMCGM2";
  constexpr int kFilterValueChars = 128;
  char value[kFilterValueChars];
  GetPrivateProfileString(kExportFilters, kInterchangeFilter, "", value, sizeof value, kSettingsFile);
  if (!value[0]) return kDefaultExportDriver;
  const char* paren = std::strchr(value, ')');
  const char* name = paren ? paren + 1 : value + std::strlen(value);
  while (*name == ' ') ++name;
  return name;
}

Box ClipboardExtents() {
  Box box{DrawingExtent[0], DrawingExtent[1], DrawingExtent[2], DrawingExtent[3]};
  ReadPrivateFormat(&box);
  return box;
}
