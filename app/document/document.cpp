// The drawing's life: new, open, save, further views and closing them.
#include "app/document/document.h"
#include "exchange/oleserver.h"
#include "exchange/linkframes.h"

#include "app/document/filedialogs.h"

#include <cstdio>
#include <cstring>

#include "app/document/docwindow.h"
#include "app/frame/framewindow.h"
#include "app/document/viewhelpers.h"
#include "app/dialogs/textmenu.h"
#include "app/res/filestrings.h"
#include "base/filename.h"
#include "base/frameservices.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/viewtable.h"
#include "base/status.h"
#include "color/drawingpalette.h"
#include "model/bitmaps.h"
#include "render/bitmapobjects.h"
#include "model/drawfile.h"
#include "model/drawfileparts.h"
#include "model/layers.h"
#include "model/liststore.h"
#include "model/modify.h"
#include "model/riff.h"
#include "model/upcalls.h"
#include "model/textservices.h"
#include "render/views.h"
#include "tools/tools.h"
#include "app/frame/menustate.h"
#include "text/ui/texttool.h"
#include "base/coord.h"
#include "base/toolevent.h"

int16_t OpenViewCount;
int16_t RepaintDue;

namespace {

constexpr int kLocationLayers = 4201;
constexpr int kLocationWindowList = 5104;
constexpr int kLocationWindowListEmpty = 5105;
constexpr int kLocationDocumentStatus = 5107;
constexpr int16_t kLastPointStored = 2;

struct StatusMessage {
  uint16_t status;
  UINT text;
};
constexpr StatusMessage kStatusMessages[] = {
    {FS_READ_ERROR, IDS_ERROR_READING_FILE}, {FS_WRITE_ERROR, IDS_ERROR_WRITING_FILE},
    {FS_INVALID, IDS_FILE_NOT_FOUND},        {FS_CLOSE_FAILED, IDS_ERROR_CLOSING_FILE},
    {FS_OPEN_FAILED, IDS_ERROR_CREATING_FILE}, {FS_NOT_RIFF, IDS_INCOMPATIBLE_FILE},
    {FS_DISK_FULL, IDS_DISK_FULL},           {FS_IN_USE, IDS_FILE_PROTECTED},
    {FS_READ_ONLY, IDS_FILE_READ_ONLY},
};

// A save that the file's read-only mark refused says so, not "open a
// copy" as a refused open does.
void ReportSaveStatus(uint16_t status, const std::string& path) {
  if (status != FS_READ_ONLY) return ReportDocumentStatus(status, path);
  RegisterFileStrings();
  FileMessageBox(IDS_CAP_DRAWING_FILE, IDS_EXISTING_READ_ONLY, path.c_str(), MB_ICONEXCLAMATION);
}

void StartNewPageState() {
  SetRulerOrigin(CoordPoint{static_cast<Coord>(CurrentPrintSettings.pageWidth / 2 + kPageCorner),
                            static_cast<Coord>(CurrentPrintSettings.pageHeight / 2 + kPageCorner)});
  LastPointState = kLastPointStored;
  DrawPointMarker(-1);
}

// The repaints postponed while the drawing was rebuilt are made now.
void ResumeRepaints() {
  RepaintSuppressed = 0;
  if (RepaintDue) {
    RepaintDue = 0;
    RepaintAllViews();
  }
}

// List 0 and a layer for a new drawing. A list the reset could not delete
// stays as it is, so that the program always has a drawing to work on.
uint16_t MakeEmptyDrawingLists() {
  ListRequest rq = StoreRequest(LIST_DOCUMENT);
  uint16_t st = ListInUse(LIST_DOCUMENT) ? 0 : ListMgr(LM_CREATE, &rq);
  if (IsStatusError(st)) return st;
  for (int16_t layer = LIST_FIRST_LAYER; layer <= LIST_LAST_LAYER; ++layer)
    if (ListInUse(layer)) {
      ListCurrentLayer = layer;
      return 0;
    }
  rq.list = LIST_NEW_DRAWING_LAYER;
  if (!(st = ListMgr(LM_CREATE, &rq))) ListCurrentLayer = LIST_NEW_DRAWING_LAYER;
  return st;
}

void AfterDrawingChanged() {
  if (SelectServices.updateEditMenus) SelectServices.updateEditMenus();
}

uint16_t NewDrawing(int16_t mode, const DocRequest& rq) {
  StartNewPageState();
  ResetDocument(mode);
  StartDocumentPalette(true);
  bool maximise = mode == DM_NEW;
  uint16_t st = CreateViewWindow(rq.viewKind, 1, maximise ? 1 : 0, -1);
  ResumeRepaints();
  AfterDrawingChanged();
  return st;
}

// What a failed open must give back: the drawing as a memory image with its
// name and clean flag.
struct HeldDrawing {
  HGLOBAL image;
  std::string path;
  uint16_t saved;
  int16_t viewKind;
};

HeldDrawing HoldDrawing() {
  HeldDrawing held{};
  if (!DrawingOpen && OpenViewCount == 0) return held;
  ListRequest rq = StoreRequest(0);
  rq.firstList = LIST_DOCUMENT;
  rq.lastList = LIST_DOCUMENT_END;
  rq.filter = DF_DOCUMENT;
  rq.flags = DW_ALL_OBJECTS;
  if (ListMgr(LM_SAVE_MEMORY, &rq) == 0) held.image = rq.memory;
  held.path = DocumentPath();
  held.saved = DrawingSaved;
  held.viewKind = IsViewSlotIndex(CurrentViewSlot) ? ViewSlots[CurrentViewSlot].viewKind : kViewPreview;
  return held;
}

// Puts the held drawing back after a failed open: its lists, its name, its
// clean flag, its file held again, and one view of it.
void RestoreDrawing(const HeldDrawing& held) {
  ListRequest rq = StoreRequest(0);
  rq.memory = held.image;
  ListMgr(LM_READ_MEMORY, &rq);
  SetDocumentPath(held.path);
  SetDrawingSaved(held.saved);
  if (!held.path.empty()) drawfile::TakeDocumentFile(held.path.c_str());
  CreateViewWindow(held.viewKind, 1, 1, -1);
}

uint16_t OpenDrawing(int16_t mode, DocRequest& rq) {
  HeldDrawing held = mode == DM_OPEN_OLE ? HeldDrawing{} : HoldDrawing();
  StartNewPageState();
  ResetDocument(mode);
  if (mode == DM_OPEN_OLE) Frame.embedded = 1;
  ListRequest lr = StoreRequest(0);
  uint16_t st;
  if (mode == DM_OPEN_OLE) {
    lr.memory = rq.oleData;
    st = ListMgr(LM_READ_MEMORY, &lr);
  } else {
    lr.fileName = rq.path.c_str();
    st = ListMgr(mode == DM_OPEN ? LM_OPEN_KEEP_OPEN : LM_READ_FILE, &lr);
    // The store reads an empty or cut file as an invalid stream, as it does
    // a missing one: a file that is there but holds no drawing is one of
    // another type.
    if (st == FS_INVALID && FileExists(rq.path.c_str())) st = FS_NOT_RIFF;
  }
  if (IsStatusError(st) && held.image) {
    // A file that cannot be read leaves the drawing that was open as it
    // was, instead of an empty one in its place.
    ResetDocument(DM_OPEN);
    RestoreDrawing(held);
  } else {
    if (IsStatusError(st)) {
      ResetDocument(DM_NEW);
      SetDocumentPath({});
    } else if (!Frame.embedded) {
      SetDocumentPath(mode == DM_OPEN_COPY ? std::string() : PathAsOnDisk(rq.path));
    }
    CreateViewWindow(rq.viewKind, 1, 1, -1);
  }
  if (held.image) GlobalFree(held.image);
  // A drawing opened for a client shows its link frames as the program
  // shows them.
  if (mode != DM_OPEN_OLE && (Frame.embedded || IsInOleCallback())) ShowLinkFrameLayer(LinkFrameDisplay);
  StartDocumentPalette(IsStatusError(st) && !held.image);
  ResumeRepaints();
  ReportDocumentStatus(st, rq.path);
  AfterDrawingChanged();
  return st;
}

uint16_t SaveDrawing(int16_t mode, DocRequest& rq) {
  FontRequest font{};
  if (TextServices.fontEngine) TextServices.fontEngine(FE_CLEAN_CACHE, &font);
  ListRequest lr = StoreRequest(0);
  lr.fileName = rq.path.c_str();
  uint16_t st = ListMgr(mode == DM_SAVE ? LM_SAVE_KEEP_OPEN : LM_SAVE, &lr);
  ReportSaveStatus(st, rq.path);
  if (IsStatusError(st) || mode != DM_SAVE) return st;
  if (!Frame.embedded) {
    // The drawing takes the name it was saved under only once the file is
    // there: a failed save leaves it named as it was.
    SetDocumentPath(PathAsOnDisk(rq.path));
    SetDrawingSaved(1);
    RetitleDocumentWindows();
  } else {
    drawfile::ReleaseDocumentFile();
  }
  return st;
}

// Modes 5 and 6: a file's layers into the symbol or the pattern window.
uint16_t LoadWindowList(int16_t mode, const DocRequest& rq) {
  bool symbols = mode == DM_LOAD_SYMBOLS;
  int16_t list = symbols ? LIST_SYMBOLS : LIST_PATTERN;
  int16_t slot = symbols ? kSymbolSlot : kPatternSlot;
  char* directory = symbols ? SymbolDirectory : PatternDirectory;
  std::snprintf(directory, kWindowDirectoryChars, "%.*s", static_cast<int>(PathDirectory(rq.path).size()),
                rq.path.c_str());
  ListRequest lr = StoreRequest(list);
  uint16_t st = 0;
  if (ListInUse(list) && IsStatusError(st = ListMgr(LM_DELETE_LIST, &lr)))
    ReportFileStatus(IDS_CAP_MEMORY_MANAGER, nullptr, kLocationWindowList, MB_ICONEXCLAMATION, st);
  if (IsStatusError(st = ListMgr(LM_CREATE, &lr)))
    ReportFileStatus(IDS_CAP_MEMORY_MANAGER, nullptr, kLocationWindowList, MB_ICONEXCLAMATION, st);
  lr.fileName = rq.path.c_str();
  lr.firstList = LIST_FIRST_LAYER;
  lr.lastList = LIST_LAST_LAYER;
  st = ListMgr(LM_READ_LISTS_FILE, &lr);
  ViewSlot& v = ViewSlots[slot];
  if (IsStatusError(st)) {
    ListMgr(LM_DELETE_LIST, &lr);
    if (v.inUse && v.window) {
      uint16_t made = ListMgr(LM_CREATE, &lr);
      if (IsStatusError(made)) ReportFileStatus(IDS_CAP_MEMORY_MANAGER, nullptr, kLocationWindowListEmpty, MB_ICONEXCLAMATION, made);
      HWND window = v.window;
      v = ViewSlot{};
      SendMessage(Frame.mdiClient, WM_MDIDESTROY, static_cast<WPARAM>(window), 0);
    }
    v.inUse = 0;
    ReportDocumentStatus(st, rq.path);
    return st;
  }
  if (v.inUse && v.window) {
    BuildViewTitle(slot, kViewPreview);
    SetWindowText(v.window, v.title);
    InvalidateRect(v.window, nullptr, TRUE);
  } else {
    CreateViewWindow(symbols ? kViewSymbol : kViewPreview, 1, 0, slot);
  }
  return st;
}

// Mode 10: the slot of a closing window is freed.
uint16_t ForgetView(const DocRequest& rq) {
  short slot = ViewFromHwnd(rq.window);
  if (slot < 0) return 0;
  ShowWindow(rq.window, SW_HIDE);
  ViewSlots[slot] = ViewSlot{};
  if (!IsSymbolOrPatternSlot(slot) && OpenViewCount > 0) --OpenViewCount;
  if (rq.nextWindow && IsWindow(rq.nextWindow)) {
    ActivateView(rq.nextWindow);
  } else {
    CurrentViewSlot = -1;
    ActiveViewWindow = HWND();
    OpenViewCount = 0;
  }
  if (IsSymbolOrPatternSlot(slot)) {
    ListRequest lr = StoreRequest(slot == kSymbolSlot ? LIST_SYMBOLS : LIST_PATTERN);
    uint16_t st = ListMgr(LM_DELETE_LIST, &lr);
    if (IsStatusError(st)) ReportFileStatus(IDS_CAP_MEMORY_MANAGER, nullptr, kLocationWindowList, MB_ICONEXCLAMATION, st);
  }
  return 0;
}

uint16_t Dispatch(int16_t mode, DocRequest& rq) {
  switch (mode) {
    case DM_NEW_SHOWN:
    case DM_NEW: return NewDrawing(mode, rq);
    case DM_OPEN:
    case DM_OPEN_COPY:
    case DM_OPEN_OLE: return OpenDrawing(mode, rq);
    case DM_SAVE:
    case DM_SAVE_PLAIN: return SaveDrawing(mode, rq);
    case DM_LOAD_SYMBOLS:
    case DM_LOAD_PATTERN: return LoadWindowList(mode, rq);
    case DM_CLOSE_VIEW: return ForgetView(rq);
    case DM_NEW_PREVIEW: return CreateViewWindow(kViewPreview, 1, 0, -1);
    case DM_NEW_OUTLINE: return CreateViewWindow(kViewOutline, 1, 0, -1);
    case DM_FULL_SCREEN: return OpenFullScreenPreview();
  }
  return 0;
}

}  // namespace

char SymbolDirectory[kWindowDirectoryChars];
char PatternDirectory[kWindowDirectoryChars];

uint16_t DocumentCommand(int16_t mode, DocRequest* request) {
  DocRequest empty{};
  empty.viewKind = kViewPreview;
  DocRequest& rq = request ? *request : empty;
  FinishToolAction();
  MouseEvent none{};
  DispatchToolEvent(TE_DISABLE, &none);
  uint16_t st = Dispatch(mode, rq);
  if (OpenViewCount > 0) DispatchToolEvent(TE_ENABLE, &none);
  // A drawing opened or started: the Font menu lists the fonts of its text.
  const bool newDrawing = mode == DM_NEW_SHOWN || mode == DM_NEW || mode == DM_OPEN || mode == DM_OPEN_COPY ||
                          mode == DM_OPEN_OLE;
  if (newDrawing && !IsStatusError(st)) RebuildFontMenu();
  // A drawing of the user's own is a document OLE clients may link to.
  if (newDrawing && mode != DM_OPEN_OLE && !IsStatusError(st) && !Frame.embedded && !IsInOleCallback())
    RegisterOleDocument(DocumentPath().c_str());
  return st;
}

void ResetDocument(int16_t mode) {
  if (!Frame.embedded) CloseServerDocument();
  for (int16_t orientation : {int16_t(1), int16_t(0)}) {
    GuideRequest g{};
    g.viewSlot = CurrentViewSlot;
    g.orientation = orientation;
    GuideCommand(GO_REMOVE_ALL, &g);
  }
  CloseAllViews();
  RepaintSuppressed = 1;
  // The images only the closed drawing's layers used go with it.
  BitmapTable(BT_RELEASE, nullptr);
  BitmapTable(BT_LOCK, nullptr);
  bool opening = mode == DM_OPEN || mode == DM_OPEN_COPY || mode == DM_OPEN_OLE;
  // The font engine keeps a cursor on the glyph cache between fetches; the
  // store will not delete a list a cursor stands on.
  FontRequest font{};
  if (TextServices.fontEngine) TextServices.fontEngine(FE_RELEASE_CACHE, &font);
  ResetDocumentLists(opening ? 2 : 1);
  if (!opening && TextServices.fontEngine) TextServices.fontEngine(FE_RESET_CACHE, &font);
  Modify(MK_FREE, nullptr);
  Modify(MK_INITIALISE, nullptr);
}

uint16_t ResetDocumentLists(int16_t mode) {
  uint16_t first = 0;
  for (int16_t list = LIST_DOCUMENT; list <= LIST_DOCUMENT_END; ++list) {
    if (!ListInUse(list)) continue;
    ListRequest rq = StoreRequest(list);
    uint16_t st = ListMgr(LM_DELETE_LIST, &rq);
    if (!first && IsStatusError(st)) first = st;
  }
  if (mode == 1) {
    uint16_t made = MakeEmptyDrawingLists();
    if (!first) first = made;
  }
  if (IsStatusError(first)) ReportFileStatus(IDS_CAP_LAYER, nullptr, kLocationLayers, MB_ICONEXCLAMATION, first);
  return first;
}

void ReportDocumentStatus(uint16_t status, std::string_view path) {
  if (!IsStatusError(status)) return;
  for (const StatusMessage& m : kStatusMessages)
    if (m.status == status) {
      FileMessageBox(IDS_CAP_DRAWING_FILE, m.text, std::string(path).c_str(), MB_ICONEXCLAMATION);
      return;
    }
  ReportFileStatus(IDS_CAP_MEMORY_MANAGER, nullptr, kLocationDocumentStatus, MB_ICONEXCLAMATION, status);
}

DocRequest RequestForFile(std::string_view path, int16_t viewKind) {
  DocRequest rq{};
  rq.viewKind = viewKind;
  rq.path = path;
  return rq;
}

std::string PathAsOnDisk(std::string_view path) {
  std::string name(path);
  OFSTRUCT of{};
  if (name.empty() || OpenFile(name.c_str(), &of, OF_PARSE) == HFILE_ERROR) return name;
  return of.szPathName;
}

uint16_t RevertDocument() {
  if (DocumentPath().empty()) return 1;
  DocRequest rq = RequestForFile(DocumentPath(), kViewPreview);
  return DocumentCommand(DM_OPEN, &rq);
}

int16_t AskToSaveChanges() { return SaveChangesPrompt(AppInstance, Frame.frame); }

uint16_t StartupDocumentCommand(int16_t mode, const char* name) {
  DocRequest rq = RequestForFile(mode == DM_OPEN && name ? name : "", kViewPreview);
  return DocumentCommand(mode, &rq);
}
