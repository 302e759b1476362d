// The native drawing file: the document's open file, the drawing extent,
// the renderers' hooks and the dispatcher of the store's file and memory
// transfers. The writer is drawfilewrite.cpp, the readers drawfileread.cpp.
#include "model/drawfile.h"

#include "model/documentrecord.h"
#include "model/drawfileparts.h"

#include <cstring>
#include <string>

Coord DrawingExtent[4] = {32670, -32670, 32670, -32670};
ThumbnailMaker MakeThumbnailHook = nullptr;
ObjectHandlerMetafileMaker MakeObjectHandlerMetafileHook = nullptr;

namespace {

// The full name the document's open file was opened under.
std::string documentFileName;

}  // namespace

namespace drawfile {

void KeepDocumentFile(HFILE file, const char* name) {
  SetDocumentFile(file);
  documentFileName = name;
}

bool TakeDocumentFile(const char* name) {
  if (!name || !*name) return false;
  OFSTRUCT of{};
  HFILE file = OpenFile(name, &of, OF_READWRITE | OF_SHARE_DENY_WRITE);
  if (file == HFILE_ERROR) return false;
  KeepDocumentFile(file, OpenedName(of, name));
  return true;
}

std::string ReleaseDocumentFile() {
  if (DocumentFile == HFILE_ERROR) return {};
  _lclose(DocumentFile);
  SetDocumentFile(HFILE_ERROR);
  return documentFileName;
}

}  // namespace drawfile

uint16_t ListFileOperation(uint16_t op, ListRequest* rq) {
  switch (op) {
    case LM_SAVE_KEEP_OPEN: return drawfile::SaveDocument(rq, true);
    case LM_SAVE_LISTS: return drawfile::SaveListsToFile(rq);
    case LM_SAVE_MEMORY: return drawfile::SaveDocumentToMemory(rq);
    case LM_OPEN_KEEP_OPEN: return drawfile::OpenDrawingFile(rq, true);
    case LM_READ_FILE: return drawfile::OpenDrawingFile(rq, false);
    case LM_READ_MEMORY: return drawfile::ReadDrawingFromMemory(rq);
    case LM_READ_LISTS_FILE: return drawfile::ReadListsFromFile(rq);
    case LM_READ_LISTS_MEMORY: return drawfile::ReadListsFromMemory(rq);
    case LM_SAVE: return drawfile::SaveDocument(rq, false);
  }
  return LS_BAD_LIST;
}
