// The frame's routines the OLE server calls (exchange/oleserver.h): the
// document operations on a file or on a client's native data, showing the
// frame started hidden, and the embedded drawing's name in the titles.
#include <cstdio>
#include <string>

#include "app/document/docwindow.h"
#include "app/document/document.h"
#include "app/frame/framewindow.h"
#include "app/services.h"
#include "app/startup.h"
#include "base/dlghelp.h"
#include "base/filename.h"
#include "exchange/oleserver.h"

namespace {

HWND ServerFrame() { return FrameWindow; }

uint16_t ServerDocumentCommand(int16_t mode, const char* path, HGLOBAL native) {
  DocRequest rq = RequestForFile(path ? path : "", kViewPreview);
  rq.oleData = native;
  return DocumentCommand(mode, &rq);
}

// An embedded drawing is named after the client's document; the titles of
// its windows say that it is embedded.
void ServerEmbeddedTitle(const char* name, bool embedded) {
  Frame.embedded = embedded ? 1 : 0;
  if (embedded && name) SetDocumentPath(name);
  RetitleDocumentWindows();
}

void ServerDrawingTitle(char* out, int size) {
  std::string base(PathBaseName(DocumentPath()));
  std::snprintf(out, size_t(size), "%s", base.c_str());
}

bool OpenedForClient() { return Frame.startedByOle != 0; }

}  // namespace

void InstallOleServerHost() {
  InstallOleServerServices();
  OleServerHost.frame = ServerFrame;
  OleServerHost.documentCommand = ServerDocumentCommand;
  OleServerHost.showFrame = ShowFrameForServer;
  OleServerHost.setEmbeddedTitle = ServerEmbeddedTitle;
  OleServerHost.drawingTitle = ServerDrawingTitle;
  OleServerHost.openedForClient = OpenedForClient;
}
