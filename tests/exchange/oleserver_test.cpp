// The OLE server driven as a client program drives it: a client in the
// same process embeds and links drawings through the platform's client
// library, which calls the server's callbacks; the frame's routines are
// fakes that record what the server asks of them.
#include "exchange/oleserver.h"

#include <gtest/gtest.h>
#include <win16/oletest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "../render/object_fixture.h"
#include "base/atombuffer.h"
#include "base/globalblock.h"
#include "base/commandids.h"
#include "base/preferences.h"
#include "base/res/strings.h"
#include "base/res/settingstrings.h"
#include "base/settingsaccess.h"
#include "exchange/clipboard.h"
#include "exchange/linkframes.h"
#include "exchange/programexports.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/select.h"
#include "model/drawfile.h"
#include "model/liststore.h"
#include "model/modify.h"
#include "model/upcalls.h"
#include "render/hooks.h"
#include <oleserverinfo.h>

namespace {

// What the fakes write and the tests read. SetUp assigns a fresh record, so no test sees the
// commands or titles of the one before. A failMode of 0 leaves the modes the tests meet, such as 2
// and 14, working.
struct HostRecord {
  std::vector<std::pair<int16_t, std::string>> commands;
  int shown = 0;
  std::string title;
  bool embedded = false;
  bool forClient = false;
  uint16_t failMode = 0;  // a document mode that fails
};
HostRecord host;
// SetUp creates this window after it has installed the fake host. That order works because the
// host's frame routine reads the variable when it is called, not when it is installed.
HWND g_frame;

uint16_t FakeDocumentCommand(int16_t mode, const char* path, HGLOBAL native) {
  host.commands.emplace_back(mode, path ? path : "");
  if (mode == host.failMode) return 0x4001;
  if (mode == 14) {
    // Mode 14 is the one mode that does real work: it reads the block into the list store, so a
    // test can compare the atoms loaded with those drawn. The other modes only report success.
    ListRequest rq = StoreRequest(0);
    rq.memory = native;
    return ListMgr(LM_READ_MEMORY, &rq);
  }
  return 0;
}

void InstallFakeHost() {
  OleServerHost.frame = [] { return g_frame; };
  OleServerHost.documentCommand = FakeDocumentCommand;
  OleServerHost.showFrame = [] { ++host.shown; };
  // A null name changes the embedded flag alone and leaves the last title in place, so
  // drawingTitle goes on answering with it.
  OleServerHost.setEmbeddedTitle = [](const char* name, bool embedded) {
    host.embedded = embedded;
    if (name) host.title = name;
  };
  OleServerHost.drawingTitle = [](char* out, int size) { std::snprintf(out, size_t(size), "%s", host.title.c_str()); };
  OleServerHost.openedForClient = [] { return host.forClient; };
}

// The client: its object's notifications in order.
struct TestClient {
  OLECLIENT base;
  std::vector<int> codes;
};
int CALLBACK ClientCallBack(LPOLECLIENT client, OLE_NOTIFICATION code, LPOLEOBJECT) {
  reinterpret_cast<TestClient*>(client)->codes.push_back(code);
  return 1;
}
OLECLIENTVTBL ClientTable{ClientCallBack};

// The messages the frame received (its posted ones are dispatched first).
std::vector<std::pair<UINT, WPARAM>> g_frameMessages;
// WM_CLOSE is recorded and swallowed. DefWindowProc would answer it by destroying the window, and
// the tests must still be able to count further closes and use the frame afterwards.
LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE || message == WM_COMMAND || message == WM_DESTROY) {
    g_frameMessages.emplace_back(message, wParam);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}
// Dispatches what is queued for the frame, then hands over the record and leaves it empty, so each
// call returns only what came since the last one. Several tests call it just to discard earlier
// messages before the step they measure.
std::vector<std::pair<UINT, WPARAM>> TakeFrameMessages() {
  MSG msg;
  while (PeekMessage(&msg, g_frame, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  std::vector<std::pair<UINT, WPARAM>> out;
  out.swap(g_frameMessages);
  return out;
}
// The default w, WPARAM(-1), means that the parameter does not matter. A WM_COMMAND is counted
// with its command id, a WM_CLOSE without one.
int CountOf(const std::vector<std::pair<UINT, WPARAM>>& msgs, UINT message, WPARAM w = WPARAM(-1)) {
  int n = 0;
  for (auto& [m, p] : msgs) n += m == message && (w == WPARAM(-1) || p == w) ? 1 : 0;
  return n;
}

// The length is the block's own GlobalSize, not one read from the data, so a test that compares
// the result with an expected string also checks that the block is exactly as long. A block that
// cannot be locked gives an empty vector.
std::vector<uint8_t> Bytes(HGLOBAL block) {
  GlobalLockRef lock(block);
  const uint8_t* p = static_cast<const uint8_t*>(lock.data);
  return p ? std::vector<uint8_t>(p, p + GlobalSize(block)) : std::vector<uint8_t>();
}

// A block of the caller's own holding what block holds: data a client got
// from an object stays the object's, so what it hands on is a copy.
HGLOBAL CopyOf(HGLOBAL block) {
  std::vector<uint8_t> bytes = Bytes(block);
  // The caller owns this new block: it either frees it, or passes it to OleSetData, which takes it
  // over.
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DWORD(bytes.size()));
  GlobalLockRef lock(copy);
  if (lock.data) std::memcpy(lock.data, bytes.data(), bytes.size());
  return copy;
}

// The words of every atom of the drawing's layer lists, in order.
std::vector<uint16_t> DrawingWords() {
  // The words are copied out, not pointed to, so the result outlives the store: one test takes it,
  // empties the store, loads the drawing again and compares. Equality then means the same atoms
  // with the same contents in the same order.
  std::vector<uint16_t> words;
  StoreCursor cursor;
  ListRequest& lr = cursor.rq;
  lr.firstList = 1;
  lr.lastList = LIST_DOCUMENT_END - 1;
  // The walk stops at the first status other than LS_OK, so an error and the end of the lists look
  // alike here.
  for (uint16_t st = ListMgr(LM_FIRST, &lr); st == LS_OK; st = ListMgr(LM_NEXT, &lr))
    words.insert(words.end(), lr.atom, lr.atom + AtomLength(lr.atom));
  return words;
}

// The fixture readies the library, the fake host, the frame window, the registration library and
// one client document, but does not start the server. Tests call Start themselves, since some need
// the state before it or a start that fails.
class OleServerTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // The buffer is allocated only when none exists, and ownBuffer_ remembers that, so TearDown
    // frees it only if this fixture made it.
    if (!AtomBuffer) ownBuffer_ = AllocAtomBuffer() == 0;
    OleTestReset();
    ResetOleServerForTests();
    host = HostRecord{};
    InstallOleServerServices();
    InstallFakeHost();
    // The class name is the same for each test. If an earlier test's registration still stands,
    // this call fails without harm, because CreateWindow finds the class by its name.
    WNDCLASS wc{};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = AppInstance;
    wc.lpszClassName = "OleTestFrame";
    RegisterClass(&wc);
    g_frame = CreateWindow("OleTestFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, HWND(), HMENU(),
                           AppInstance, nullptr);
    char system[MAX_HOST_PATH];
    ASSERT_GT(GetSystemDirectory(system, sizeof system), 0u);
    // The server looks for its registration library in the system directory, so a link to the
    // built one is put there. An old link is removed first, because symlink fails when the name
    // exists, as it would after a run that was cut short.
    installed_ = std::string(system) + "/libzmcreg.so";
    unlink(installed_.c_str());
    ASSERT_EQ(symlink(KWZ_ZMCREG_LIBRARY, installed_.c_str()), 0);
    // With Hotlink off, changes to a linked document are held back instead of being sent at once.
    // Tests that want the other behaviour set FramePreferences.hotlink themselves.
    WriteSetting(IDS_SECTION_PREFERENCES, IDS_KEY_HOTLINK, "Off");
    MessageBoxJournalClear();
    DropPendingLinkFrame();
    ASSERT_EQ(Modify(MK_INITIALISE, nullptr), 0);
    // The callback table must be in place before the client is first passed to the library, which
    // reaches ClientCallBack through it.
    client_.base.lpvtbl = &ClientTable;
    ASSERT_EQ(OleRegisterClientDoc("Writer", "letter.doc", 0, &clientDoc_), OLE_OK);
  }
  void TearDown() override {
    // The clipboard outlives a test, so what a Copy left there is removed; otherwise a later test
    // could find formats it never put there.
    if (OpenClipboard(HWND())) {
      EmptyClipboard();
      CloseClipboard();
    }
    ResetOleServerForTests();
    OleTestReset();
    // Posted messages are dispatched while the window still exists. The WM_DESTROY that
    // DestroyWindow sends next is recorded after this drain and stays in g_frameMessages until
    // somebody takes it.
    TakeFrameMessages();
    DestroyWindow(g_frame);
    unlink(installed_.c_str());
    // These are the two roots under which start-up writes its registration. Removing them makes
    // the next test's registry checks depend on that test's own start.
    RegDeleteKey(HKEY_CLASSES_ROOT, "OrlavanVexo");
    RegDeleteKey(HKEY_CLASSES_ROOT, ".KWZ");
    DropPendingLinkFrame();
    Modify(MK_FREE, nullptr);
    if (ownBuffer_) FreeAtomBuffer();
    // This hook is a global pointer that outlives the fixture. Cleared, it cannot lead a later
    // test's edits into the server.
    ModifyServices.notifyLinkClients = nullptr;
    ResetModifyHooks();
    RenderTest::TearDown();
  }
  // An ASSERT in a helper returns from the helper only, so when start-up fails the test is marked
  // as failed but runs on.
  void Start() { ASSERT_EQ(OleServerInit(), 0); }
  // A new embedded object, as a client's Insert Object makes it.
  LPOLEOBJECT Embed() {
    LPOLEOBJECT object = nullptr;
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. When the
    // creation fails the caller may get null, which is why most tests assert the object before
    // they use it.
    EXPECT_EQ(OleCreate("StdFileEditing", &client_.base, "OrlavanVexo", clientDoc_, "Drawing 1", &object,
                        olerender_draw, 0),
              OLE_OK);
    return object;
  }
  // The path decides what the server does: one already registered as its document is linked
  // directly, while another is first opened through documentCommand. The item may be empty, which
  // links to the document as a whole.
  LPOLEOBJECT Link(const char* path, const char* item) {
    LPOLEOBJECT object = nullptr;
    EXPECT_EQ(OleCreateLinkFromFile("StdFileEditing", &client_.base, "OrlavanVexo", path, item, clientDoc_, "Link",
                                    &object, olerender_draw, 0),
              OLE_OK);
    return object;
  }
  void Rectangles() {
    // The corners, 0 to 1152 across and 0 to 576 down, come back in later checks: as the selection
    // bounds of a shown link and as part of the box of a frame over the whole drawing.
    Object red = FilledRect(0, 0, 1152, 576, RGB(255, 0, 0));
    AppendToLayer(red);
  }
  // Corners are given as x0, y0, x1, y1, while Subpath, like Box, takes both x values and then
  // both y values. FilledRect(2000, 1000, 2600, 1400) thus fills Box{2000, 2600, 1000, 1400}.
  static Object FilledRect(Coord x0, Coord y0, Coord x1, Coord y1, COLORREF colour) {
    Object o;
    o.Subpath(x0, x1, y0, y1).Add(LineStyle(FK_NONE)).Add(SolidFill(colour)).Rect(x0, y0, x1, y1);
    return o;
  }
  std::string installed_;
  bool ownBuffer_ = false;
  TestClient client_{};
  LHCLIENTDOC clientDoc_ = 0;
};

std::string RegValue(const char* key) {
  char value[256] = "";
  LONG bytes = sizeof value;
  if (RegQueryValue(HKEY_CLASSES_ROOT, key, value, &bytes) != ERROR_SUCCESS) return "<none>";
  return value;
}

// ---- Start-up ------------------------------------------------------------------------

TEST_F(OleServerTest, StartUpRegistersTheFormatsTheClassAndTheServer) {
  Start();
  EXPECT_EQ(ClipboardFormatTable[kNativeFormatSlot], RegisterClipboardFormat("Native"));
  EXPECT_EQ(ClipboardFormatTable[kOwnerLinkFormatSlot], RegisterClipboardFormat("OwnerLink"));
  EXPECT_EQ(ClipboardFormatTable[kMetafileFormatSlot], UINT(CF_METAFILEPICT));
  EXPECT_EQ(ClipboardFormatTable[kDibFormatSlot], UINT(CF_DIB));
  EXPECT_EQ(ClipboardFormatTable[kObjectLinkFormatSlot], RegisterClipboardFormat("ObjectLink"));
  EXPECT_EQ(ClipboardFormatTable[kPrivateFormatSlot], RegisterClipboardFormat("OrlavanVexoPrivate"));
  EXPECT_EQ(ClipboardFormatTable[kInterchangeFormatSlot], RegisterClipboardFormat("ZMC Interchange"));
  for (int slot = 0; slot < kClipboardFormatSlots; ++slot)
    EXPECT_EQ(ClipboardFormatTable[slot], ClipboardFormatOfSlot(int16_t(slot))) << slot;
  EXPECT_NE(OleServerStateForTests().server, 0);
  // The instance count watches the callback tables: it is 25 while the server is registered and
  // must be 0 again once the tables are freed, which the failure and shut-down tests check.
  EXPECT_EQ(KernelTestLiveProcInstances(), 25u);
  EXPECT_EQ(RegValue("OrlavanVexo"), "Orlavan Vexo Drawing");
  EXPECT_EQ(RegValue(".KWZ"), "OrlavanVexo");
  EXPECT_EQ(RegValue("OrlavanVexo\\protocol\\StdFileEditing\\verb\\0"), "Edit");
  EXPECT_EQ(RegValue("OrlavanVexo\\protocol\\StdFileEditing\\RequestDataFormats"), "Native, CF_METAFILEPICT, CF_DIB");
  // The program's path depends on where the test runs, so it is read back instead of spelled out.
  // What is checked is that both shell commands start with the same path as the server entry.
  std::string server = RegValue("OrlavanVexo\\protocol\\StdFileEditing\\server");
  EXPECT_EQ(RegValue("OrlavanVexo\\shell\\open\\command"), server + " %1");
  EXPECT_EQ(RegValue("OrlavanVexo\\shell\\print\\command"), server + " /p %1");
  EXPECT_TRUE(MessageBoxJournal().empty());
}

// Only "No", in any mixture of cases, switches the handler off. An absent key and an empty value
// both leave it on.
TEST_F(OleServerTest, TheHandlerPathFollowsUseObjectHandler) {
  struct Case {
    const char* value;  // null: the key absent
    bool handler;
  } cases[] = {{nullptr, true}, {"No", false}, {"nO", false}, {"Yes", true}, {"", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "absent");
    // A null value makes WritePrivateProfileString delete the key, which is how the "absent" case
    // comes about.
    WritePrivateProfileString("Preferences", "UseObjectHandler", c.value, kSettingsFile);
    OleServerInfo info{};
    FillOleServerInfo(&info);
    ASSERT_TRUE(info.serverPath);
    if (!c.handler) {
      EXPECT_EQ(info.handlerPath, nullptr);
      continue;
    }
    ASSERT_TRUE(info.handlerPath);
    std::string path = info.serverPath;
    size_t slash = path.rfind('\\');
    // The handler is expected in the server's own directory: C:\APP\PROG.EXE would give
    // C:\APP\QWHANDLE.DLL. Without a backslash in the path only the bare file name is expected, so
    // npos must be caught before 1 is added to it.
    EXPECT_EQ(std::string(info.handlerPath), (slash == std::string::npos ? "" : path.substr(0, slash + 1)) +
                                                 "QWHANDLE.DLL");
  }
  WritePrivateProfileString("Preferences", "UseObjectHandler", nullptr, kSettingsFile);
}

TEST_F(OleServerTest, WithoutTheRegistrationLibraryTheProgramRunsWithoutOle) {
  // Undoes the link SetUp made, so that start-up does not find the library. The failure must leave
  // nothing behind: no server handle, no procedure instances and no message box.
  unlink(installed_.c_str());
  EXPECT_EQ(OleServerInit(), -100);
  EXPECT_EQ(OleServerStateForTests().server, 0);
  EXPECT_EQ(KernelTestLiveProcInstances(), 0u);
  EXPECT_TRUE(MessageBoxJournal().empty());
  LPOLEOBJECT object = nullptr;
  EXPECT_EQ(OleCreate("StdFileEditing", &client_.base, "OrlavanVexo", clientDoc_, "x", &object, olerender_draw, 0),
            OLE_ERROR_LAUNCH);
  EXPECT_EQ(RegisterOleDocument("/tmp/a.kwz"), -2);
  EXPECT_TRUE(MessageBoxJournal().empty());  // no server had been registered: no box
}

// ---- Embedding --------------------------------------------------------------------------

TEST_F(OleServerTest, AnEmbeddedObjectOffersItsFormatsInOrder) {
  Start();
  Rectangles();
  LPOLEOBJECT object = Embed();
  ASSERT_TRUE(object);
  // The kinds seen in these tests are 0 for no document, 3 for an embedded drawing, 4 for a file
  // the program registered itself, and 5 for a file opened through a link or renamed by Save As.
  EXPECT_EQ(ServerDocumentKind(), 3);
  EXPECT_TRUE(IsEmbeddedDocument());
  EXPECT_FALSE(IsOleFileDocument());
  EXPECT_STREQ(ServerDocumentName(), "letter.doc");
  EXPECT_STREQ(ServerClientName(), "Writer");
  EXPECT_TRUE(host.embedded);
  EXPECT_EQ(host.shown, 1);
  EXPECT_TRUE(IsServerObjectShown());
  // The flag is 0 while the client lacks the drawing's latest state. Data set by the client makes
  // it 1, a change to the drawing makes it 0 again, and ConfirmUpdateEmbedded asks the user only
  // when it is 0.
  EXPECT_EQ(EmbeddedDataCurrent, 0);
  // A new object asks the user what to insert.
  auto posted = TakeFrameMessages();
  EXPECT_EQ(CountOf(posted, WM_COMMAND, CMD_OLE_INSERT), 1);
  char save[64] = "";
  GetMenuString(GetMenu(g_frame), CMD_SAVE, save, sizeof save, MF_BYCOMMAND);

  std::vector<UINT> formats;
  // Enumeration is a chain: 0 asks for the first format, each answer is passed back to get the
  // next, and 0 ends it. The order matters, since a client may take the first format it can use.
  for (UINT f = OleEnumFormats(object, 0); f; f = OleEnumFormats(object, f)) formats.push_back(f);
  EXPECT_EQ(formats, (std::vector<UINT>{ClipboardFormatTable[0], ClipboardFormatTable[1], UINT(CF_METAFILEPICT),
                                        UINT(CF_DIB), ClipboardFormatTable[4]}));

  struct Case {
    UINT format;
    OLESTATUS status;
  } cases[] = {{CF_TEXT, OLE_ERROR_FORMAT}, {ClipboardFormatTable[kPrivateFormatSlot], OLE_ERROR_FORMAT},
               {ClipboardFormatTable[kInterchangeFormatSlot], OLE_ERROR_FORMAT}, {CF_DIB, OLE_OK},
               {CF_METAFILEPICT, OLE_OK}, {ClipboardFormatTable[kNativeFormatSlot], OLE_OK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // The handle starts non-null on purpose: a refused request must set it to null, and a handle
    // left untouched would fail the check below.
    HANDLE data = HANDLE(1);
    EXPECT_EQ(OleGetData(object, c.format, &data), c.status);
    EXPECT_EQ(bool(data), c.status == OLE_OK);
    if (c.format == CF_METAFILEPICT && data) {
      GlobalLockRef lock(data);
      const METAFILEPICT* mfp = lock.As<METAFILEPICT>();
      EXPECT_EQ(mfp->mm, MM_ANISOTROPIC);
      EXPECT_GT(mfp->xExt, 0);
      EXPECT_GT(mfp->yExt, 0);
      // The picture plays into a bitmap at its extents: the red rectangle fills it.
      HDC dc = CreateCompatibleDC(GdiTestScreenDC());
      HBITMAP bm = CreateCompatibleBitmap(GdiTestScreenDC(), 64, 32);
      HGDIOBJ was = SelectObject(dc, bm);
      // The bitmap starts white, so a picture that draws nothing, or misses the middle, cannot
      // pass the red pixel check.
      PatBlt(dc, 0, 0, 64, 32, WHITENESS);
      SetMapMode(dc, MM_ANISOTROPIC);
      SetViewportExtEx(dc, 64, 32, nullptr);
      EXPECT_TRUE(PlayMetaFile(dc, mfp->hMF));
      // Back to MM_TEXT, so that 32, 16 in GetPixel are device pixels, the middle of the 64 by 32
      // bitmap, and not units of the picture's mapping.
      SetMapMode(dc, MM_TEXT);
      EXPECT_EQ(GetPixel(dc, 32, 16), RGB(255, 0, 0));
      // The old bitmap goes back in first, because GDI does not delete a bitmap that is still
      // selected into a device context.
      SelectObject(dc, was);
      DeleteObject(bm);
      DeleteDC(dc);
    }
  }
  EXPECT_EQ(OleRelease(object), OLE_OK);
}

// What a connected object answers is its own: a second request of a format
// replaces the first answer, other formats keep theirs, and the release
// frees them all, so drawing or measuring an object again and again does
// not pile up copies of the drawing.
TEST_F(OleServerTest, DataAConnectedObjectGivesIsItsOwnUntilAskedAgain) {
  Start();
  Rectangles();
  LPOLEOBJECT object = Embed();
  ASSERT_TRUE(object);
  const unsigned before = KernelTestLiveGlobalBlocks();
  HANDLE native = HANDLE(), picture = HANDLE();
  ASSERT_EQ(OleGetData(object, ClipboardFormatTable[kNativeFormatSlot], &native), OLE_OK);
  ASSERT_EQ(OleGetData(object, CF_METAFILEPICT, &picture), OLE_OK);
  // Counted when both formats have been served once. Each of the five further Native requests must
  // free the answer it replaces, so the number has to stay the same, and the picture, not asked
  // for again, must still be readable.
  const unsigned held = KernelTestLiveGlobalBlocks();
  EXPECT_GT(held, before);
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(OleGetData(object, ClipboardFormatTable[kNativeFormatSlot], &native), OLE_OK);
  EXPECT_EQ(KernelTestLiveGlobalBlocks(), held);
  EXPECT_EQ(Bytes(picture).size(), sizeof(METAFILEPICT));
  EXPECT_EQ(std::memcmp(Bytes(native).data(), "RIFF", 4), 0);
  EXPECT_EQ(OleRelease(object), OLE_OK);
  // The release also closes the server and frees its records, so the number need not return to the
  // one taken before; it must only be lower than while the answers were held.
  EXPECT_LT(KernelTestLiveGlobalBlocks(), held);
}

// A round trip: the drawing is served as Native data, everything is thrown away, and a new server
// loads the client's copy. The atoms must then equal those recorded before the object was made.
TEST_F(OleServerTest, NativeDataReadBackByTheLoaderIsTheDrawing) {
  Start();
  Rectangles();
  Object blue = FilledRect(864, 432, 1152, 576, RGB(0, 0, 255));
  AppendToLayer(blue);
  const std::vector<uint16_t> drawn = DrawingWords();
  LPOLEOBJECT object = Embed();
  HANDLE served;
  ASSERT_EQ(OleGetData(object, ClipboardFormatTable[kNativeFormatSlot], &served), OLE_OK);
  ASSERT_TRUE(served);
  // The served block belongs to the object and goes with its release, so a copy is taken while the
  // object still lives.
  HGLOBAL native = CopyOf(served);
  EXPECT_EQ(Bytes(native).size() > 12 && std::memcmp(Bytes(native).data(), "RIFF", 4) == 0, true);
  // The client activates its stored copy later: the server edits it.
  ListRequest rq{};
  // The store is emptied and initialised again, so the drawing compared at the end can only have
  // come from the loaded block.
  ListMgr(LM_FREE_ALL, &rq);
  ListMgr(LM_INIT, &rq);
  OleRelease(object);
  OleTestReset();
  ResetOleServerForTests();
  // The host's routines are installed again after the reset and before the new start. The host
  // record is not cleared, so the check below looks at the last command instead of counting them.
  InstallFakeHost();
  Start();
  LPOLEOBJECT stored = nullptr;
  ASSERT_EQ(OleCreateFromNative(&client_.base, "OrlavanVexo", clientDoc_, "Drawing 1", native, &stored), OLE_OK);
  // Freed before the activation, so the stored object has to work from its own copy of the data.
  GlobalFree(native);
  EXPECT_EQ(OleActivate(stored, 0, TRUE, TRUE, HWND(), nullptr), OLE_OK);
  ASSERT_FALSE(host.commands.empty());
  EXPECT_EQ(host.commands.back().first, 14);
  EXPECT_EQ(DrawingWords(), drawn);
  EXPECT_EQ(EmbeddedDataCurrent, 1);
  EXPECT_EQ(ServerDocumentKind(), 3);
  OleRelease(stored);
}

// Whatever the outcome, OleSetData takes the block over: the number of live blocks must be back
// where it was even when the format is refused or the load fails. EmbeddedDataCurrent becomes 1 in
// these cases too.
TEST_F(OleServerTest, SetDataTakesNativeOnlyAndAlwaysFreesTheBlock) {
  Start();
  LPOLEOBJECT object = Embed();
  ASSERT_TRUE(object);
  struct Case {
    const char* what;
    UINT format;
    bool block;
    uint16_t failMode;
    OLESTATUS status;
  } cases[] = {
      {"CF_TEXT", CF_TEXT, true, 0, OLE_ERROR_SETDATA_FORMAT},
      {"an unknown format", 0xC777, true, 0, OLE_ERROR_SETDATA_FORMAT},
      {"Native that cannot be loaded", 0, true, 14, OLE_ERROR_MEMORY},
      {"a null Native block", 0, false, 0, OLE_ERROR_MEMORY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.failMode = c.failMode;
    // Reset for each row, so the 1 expected below must come from this very call.
    EmbeddedDataCurrent = 0;
    // Native's number is known only after start-up has registered it, so the table writes it as 0
    // and it is filled in here.
    UINT format = c.format ? c.format : ClipboardFormatTable[kNativeFormatSlot];
    unsigned before = KernelTestLiveGlobalBlocks();
    // The 16 bytes are never given contents. Two rows are refused by their format, and in the
    // third the fake fails on mode 14 before it reads the block.
    HGLOBAL block = c.block ? GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 16) : HGLOBAL();
    EXPECT_EQ(OleSetData(object, format, block), c.status);
    EXPECT_EQ(KernelTestLiveGlobalBlocks(), before);
    EXPECT_EQ(EmbeddedDataCurrent, 1);
  }
  OleRelease(object);
}

// The frame was created without WS_VISIBLE and never shown, so the server ran for the client alone
// and the last release closes it. A test that wants the server to outlive its objects shows the
// frame first.
TEST_F(OleServerTest, ReleasingTheLastObjectClosesTheFrame) {
  Start();
  LPOLEOBJECT object = Embed();
  TakeFrameMessages();
  EXPECT_EQ(OleRelease(object), OLE_OK);
  EXPECT_TRUE(IsServerDocClosed());
  EXPECT_EQ(OleServerStateForTests().server, 0);
  EXPECT_EQ(ServerDocumentKind(), 0);  // the records are freed
  EXPECT_EQ(CountOf(TakeFrameMessages(), WM_CLOSE), 1);
  EXPECT_FALSE(IsWindowVisible(g_frame));
}

TEST_F(OleServerTest, UpdateAndCloseOfAnEmbeddedDrawing) {
  Start();
  Rectangles();
  LPOLEOBJECT object = Embed();
  // A null Native block cannot be loaded, but the call still sets EmbeddedDataCurrent, which is
  // all that is wanted here: the drawing stays and counts as up to date.
  OleSetData(object, ClipboardFormatTable[kNativeFormatSlot], HGLOBAL());
  ASSERT_EQ(EmbeddedDataCurrent, 1);
  // The data is current: closing asks nothing.
  EXPECT_TRUE(ConfirmUpdateEmbedded());
  EXPECT_TRUE(MessageBoxJournal().empty());
  // Update sends the client the saved drawing.
  NotifyOleDocumentSaved();
  EXPECT_EQ(client_.codes, (std::vector<int>{OLE_SAVED}));
  ASSERT_TRUE(OleQueryNative(object));
  client_.codes.clear();
  // Cancel returns FALSE, so the close must not go on. No returns TRUE and sends the client
  // nothing. Yes returns TRUE after the client has been sent its data with OLE_CLOSED.
  struct Case {
    int answer;
    BOOL result;
    std::vector<int> codes;
  } cases[] = {{IDCANCEL, FALSE, {}}, {IDNO, TRUE, {}}, {IDYES, TRUE, {OLE_CLOSED}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Makes the client's data out of date for each row; without that ConfirmUpdateEmbedded would
    // return without asking, as it did above.
    DrawingChangedForOle();
    EXPECT_EQ(EmbeddedDataCurrent, 0);
    MessageBoxJournalClear();
    MessageBoxScriptAnswers({c.answer});
    client_.codes.clear();
    EXPECT_EQ(ConfirmUpdateEmbedded(), c.result);
    ASSERT_EQ(MessageBoxJournal().size(), 1u);
    EXPECT_EQ(MessageBoxJournal()[0].caption, "Orlavan Vexo embedded drawing");
    EXPECT_NE(MessageBoxJournal()[0].text.find("letter.doc"), std::string::npos);
    EXPECT_EQ(client_.codes, c.codes);
  }
  OleRelease(object);
}

// ---- Links --------------------------------------------------------------------------

TEST_F(OleServerTest, LinkDataNamesTheClassTheDocumentAndTheItem) {
  Start();
  // The user's drawing shows in the frame: the server stays when the link goes.
  ShowWindow(g_frame, SW_SHOWNORMAL);
  ASSERT_EQ(RegisterOleDocument("/tmp/plans.kwz"), 0);
  EXPECT_EQ(ServerDocumentKind(), 4);
  EXPECT_TRUE(IsOleFileDocument());
  const std::string longItem(60, 'i');
  LPOLEOBJECT object = Link("/tmp/plans.kwz", longItem.c_str());
  ASSERT_TRUE(object);
  HANDLE data;
  ASSERT_EQ(OleGetData(object, ClipboardFormatTable[kObjectLinkFormatSlot], &data), OLE_OK);
  // Link data is three strings, each with its own null, and one more null at the end. The
  // 60-letter item is cut to 39 characters.
  std::string expected = std::string("OrlavanVexo") + '\0' + "/tmp/plans.kwz" + '\0' + longItem.substr(0, 39) +
                         '\0' + '\0';
  std::vector<uint8_t> bytes = Bytes(data);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
  ASSERT_EQ(OleGetData(object, ClipboardFormatTable[kOwnerLinkFormatSlot], &data), OLE_OK);
  bytes = Bytes(data);
  // OwnerLink names the document but no item. The three nulls after the path are the path's own,
  // that of the empty item, and the closing one.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("OrlavanVexo") + '\0' + "/tmp/plans.kwz" + '\0' +
                                                         '\0' + '\0');
  OleRelease(object);
  EXPECT_NE(OleServerStateForTests().server, 0);
  // A long document name is cut to 127 characters.
  const std::string longName = "/tmp/" + std::string(200, 'n') + ".kwz";
  CloseServerDocument();
  ASSERT_EQ(RegisterOleDocument(longName.c_str()), 0);
  // The 127 characters kept are the 5 of "/tmp/" and 122 of the 200 letters, so the extension is
  // lost.
  EXPECT_EQ(std::string(ServerDocumentName()), longName.substr(0, 127));
}

// A Copy from a drawing the server has as a document puts OwnerLink naming
// it beside the drawing, and ObjectLink naming the frame it offers.
TEST_F(OleServerTest, ACopyPutsOwnerLinkNamingTheDocument) {
  Start();
  ShowWindow(g_frame, SW_SHOWNORMAL);
  ASSERT_EQ(RegisterOleDocument("/tmp/plans.kwz"), 0);
  Object red = FilledRect(0, 0, 1152, 576, RGB(255, 0, 0));
  red.Flags(AF_BUILT | AF_SELECTED);
  AppendToLayer(red);
  // The selected flag on the atom and this count are kept separately, so a test that flags an
  // object by hand must set the count as well.
  ObjectsSelected = 1;
  ASSERT_EQ(ClipboardCommand(CMD_COPY), 0);
  ASSERT_TRUE(OpenClipboard(HWND()));
  HANDLE owner = GetClipboardData(ClipboardFormatTable[kOwnerLinkFormatSlot]);
  ASSERT_TRUE(owner);
  std::vector<uint8_t> bytes = Bytes(owner);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            std::string("OrlavanVexo") + '\0' + "/tmp/plans.kwz" + '\0' + '\0' + '\0');
  HANDLE link = GetClipboardData(ClipboardFormatTable[kObjectLinkFormatSlot]);
  ASSERT_TRUE(link);
  bytes = Bytes(link);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            std::string("OrlavanVexo") + '\0' + "/tmp/plans.kwz" + '\0' + "KWZ_link" + '\0' + '\0');
  EXPECT_TRUE(IsClipboardFormatAvailable(ClipboardFormatOfSlot(kNativeFormatSlot)));
  EmptyClipboard();
  CloseClipboard();
}

// The item is asked for as "corner" while the frame is named "Corner", so the lookup must ignore
// case. The frame's box, -100 to 1300 by -100 to 700, holds the red rectangle and leaves the far
// one outside.
TEST_F(OleServerTest, ShowingALinkedItemSelectsWhatItsFrameHolds) {
  Start();
  Rectangles();
  Object far = FilledRect(4000, 4000, 4600, 4400, RGB(0, 0, 255));
  AppendToLayer(far);
  uint16_t frame[kLinkFrameWords] = {};
  SetAtomHeader(frame, 0, AT_LINK_FRAME, kLinkFrameWords);
  SetAtomBox(frame, kFrameBox, Box{-100, 1300, -100, 700});
  // Seven bytes are the six letters and their null.
  std::memcpy(reinterpret_cast<char*>(frame) + kFrameNameByte, "Corner", 7);
  ListRequest rq = StoreRequest(LIST_LINK_FRAMES);
  ASSERT_EQ(ListMgr(LM_CREATE, &rq), 0);
  rq.data = frame;
  rq.count = kLinkFrameWords;
  ASSERT_EQ(ListMgr(LM_APPEND, &rq), 0);
  ASSERT_EQ(RegisterOleDocument("/tmp/plans.kwz"), 0);
  LPOLEOBJECT object = Link("/tmp/plans.kwz", "corner");
  ASSERT_TRUE(object);
  // The frame shows with the program's palette realised and put back.
  static int realised, restored;
  realised = restored = 0;
  RenderServices.selectRealizePalette = [](HDC) { ++realised; };
  RenderServices.restoreOldPalette = [](HDC) { ++restored; };
  EXPECT_EQ(OleActivate(object, 0, TRUE, TRUE, HWND(), nullptr), OLE_OK);
  EXPECT_EQ(realised, 1);
  EXPECT_EQ(restored, 1);
  EXPECT_TRUE(IsServerObjectShown());
  SelectionBounds bounds{};
  bounds.options = BO_SELECTED;
  SelectionQuery q{};
  q.data = &bounds;
  SelectObjects(SK_BOUNDS, &q);
  // The bounds of the selected objects must be the red rectangle's alone. Had the far one been
  // selected too, the right edge would be 4600 instead of 1152.
  EXPECT_EQ(bounds.selected[kSelXMin], 0);
  EXPECT_EQ(bounds.selected[kSelXMax], 1152);
  EXPECT_EQ(bounds.selected[kSelYMax], 576);
  OleRelease(object);
}

// With hotlink off, a change only marks the document's objects as pending, here both of them, and
// SendPendingLinkUpdates tells each client once and clears the marks. With it on, the same hook
// notifies at once and leaves nothing pending.
TEST_F(OleServerTest, HotlinkOffHoldsChangesUntilTheNextSave) {
  Start();
  ASSERT_EQ(RegisterOleDocument("/tmp/plans.kwz"), 0);
  LPOLEOBJECT first = Link("/tmp/plans.kwz", "");
  TestClient second{{&ClientTable}, {}};
  LPOLEOBJECT other = nullptr;
  ASSERT_EQ(OleCreateLinkFromFile("StdFileEditing", &second.base, "OrlavanVexo", "/tmp/plans.kwz", "", clientDoc_,
                                  "Link 2", &other, olerender_draw, 0),
            OLE_OK);
  EXPECT_EQ(ServerObjectCount(), 2);
  // The editing core tells the server of every change.
  ModifyServices.notifyLinkClients();
  EXPECT_EQ(PendingServerObjects(), 2);
  EXPECT_TRUE(client_.codes.empty());
  SendPendingLinkUpdates();
  EXPECT_EQ(client_.codes, (std::vector<int>{OLE_CHANGED}));
  EXPECT_EQ(second.codes, (std::vector<int>{OLE_CHANGED}));
  EXPECT_EQ(PendingServerObjects(), 0);
  // Hotlink on: at once.
  FramePreferences.hotlink = 1;
  ModifyServices.notifyLinkClients();
  EXPECT_EQ(client_.codes, (std::vector<int>{OLE_CHANGED, OLE_CHANGED}));
  EXPECT_EQ(PendingServerObjects(), 0);
  // Save As: the clients learn the new name.
  client_.codes.clear();
  RenameServerDocument("/tmp/plans2.kwz");
  EXPECT_STREQ(ServerDocumentName(), "/tmp/plans2.kwz");
  // The new name is sent before the saved notice, so a client already knows the new file when it
  // hears of the save.
  EXPECT_EQ(client_.codes, (std::vector<int>{OLE_RENAMED, OLE_SAVED}));
  EXPECT_EQ(ServerDocumentKind(), 5);
  OleRelease(first);
  OleRelease(other);
}

// Both settings are tried because they take different ways: off could leave pending marks for a
// later save, and on could notify at once. An embedded drawing must do neither.
TEST_F(OleServerTest, AnEmbeddedDocumentIsNeverNotifiedOfChanges) {
  Start();
  LPOLEOBJECT object = Embed();
  FramePreferences.hotlink = 0;
  ModifyServices.notifyLinkClients();
  EXPECT_EQ(PendingServerObjects(), 0);
  FramePreferences.hotlink = 1;
  ModifyServices.notifyLinkClients();
  SendPendingLinkUpdates();
  EXPECT_TRUE(client_.codes.empty());
  OleRelease(object);
}

// No document is registered here, so the link makes the server open the file itself, through
// documentCommand with mode 2 and the client's path. When that fails the client gets
// OLE_ERROR_OPEN and no object.
TEST_F(OleServerTest, OpeningALinkedFileGoesThroughTheDocumentOperations) {
  Start();
  LPOLEOBJECT object = Link("/tmp/other.kwz", "");
  ASSERT_TRUE(object);
  ASSERT_EQ(host.commands.size(), 1u);
  EXPECT_EQ(host.commands[0], (std::pair<int16_t, std::string>{2, "/tmp/other.kwz"}));
  EXPECT_EQ(ServerDocumentKind(), 5);
  OleRelease(object);
  // A file that cannot be opened answers OLE_ERROR_OPEN.
  OleTestReset();
  ResetOleServerForTests();
  InstallFakeHost();
  Start();
  host.failMode = 2;
  LPOLEOBJECT none = nullptr;
  EXPECT_EQ(OleCreateLinkFromFile("StdFileEditing", &client_.base, "OrlavanVexo", "/tmp/missing.kwz", "", clientDoc_,
                                  "Link", &none, olerender_draw, 0),
            OLE_ERROR_OPEN);
  EXPECT_EQ(none, nullptr);
}

// ---- Blocking, failures and shut-down ---------------------------------------------

TEST_F(OleServerTest, ABlockedServerTakesRequestsWhenUnblocked) {
  Start();
  BlockOleServer();
  // The blocked call still hands out an object, which stays busy while the request waits in the
  // queue. UnblockOleServer runs the queued request, and only then does the server have a
  // document.
  LPOLEOBJECT object = nullptr;
  EXPECT_EQ(OleCreate("StdFileEditing", &client_.base, "OrlavanVexo", clientDoc_, "Drawing 1", &object,
                      olerender_draw, 0),
            OLE_WAIT_FOR_RELEASE);
  EXPECT_EQ(ServerDocumentKind(), 0);
  EXPECT_EQ(OleQueryReleaseStatus(object), OLE_BUSY);
  UnblockOleServer();
  EXPECT_EQ(OleServerStateForTests().blocks, 0);
  EXPECT_EQ(ServerDocumentKind(), 3);
  EXPECT_EQ(OleQueryReleaseStatus(object), OLE_OK);
  EXPECT_EQ(OleQueryReleaseError(object), OLE_OK);
  OleRelease(object);
}

TEST_F(OleServerTest, AFailedDocumentShowsOneFailureAndClosesTheFrameOnce) {
  Start();
  // Discards what is left from before, including the WM_DESTROY recorded when an earlier test's
  // frame was torn down, since this test counts that message too.
  TakeFrameMessages();
  // Makes an allocation inside RegisterOleDocument fail; the 0 afterwards lets allocations succeed
  // again. Unlike the start without the registration library, a server was registered here, so the
  // failure does show a box.
  KernelTestFailAllocation(1);
  EXPECT_EQ(RegisterOleDocument("/tmp/a.kwz"), -2);
  KernelTestFailAllocation(0);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].caption, "OLE FAILURE");
  EXPECT_EQ(MessageBoxJournal()[0].text, "Can't initialize document for OLE server");
  EXPECT_EQ(MessageBoxJournal()[0].type, UINT(MB_SYSTEMMODAL | MB_ICONHAND));
  // The server went with the document; its tables are freed.
  EXPECT_EQ(OleServerStateForTests().server, 0);
  EXPECT_EQ(KernelTestLiveProcInstances(), 0u);
  // The frame closes through WM_CLOSE, so the save prompt still comes.
  auto posted = TakeFrameMessages();
  EXPECT_GE(CountOf(posted, WM_CLOSE), 1);
  EXPECT_EQ(CountOf(posted, WM_DESTROY), 0);
  // A second failure shows its box but closes nothing more.
  EXPECT_EQ(RegisterOleDocument("/tmp/b.kwz"), -2);
  EXPECT_EQ(MessageBoxJournal().size(), 2u);
  EXPECT_EQ(CountOf(TakeFrameMessages(), WM_CLOSE), 0);
}

TEST_F(OleServerTest, ShutDownRevokesEverythingAndFreesTheTablesOnce) {
  Start();
  LPOLEOBJECT object = Embed();
  // The count of stray frees is compared with its value here, not with zero. A second shut-down
  // and a reset must leave it alone, or the tables would be freed twice.
  unsigned stray = KernelTestStrayProcFrees();
  ShutDownOleServer();
  EXPECT_EQ(client_.codes, (std::vector<int>{OLE_CLOSED}));
  EXPECT_EQ(OleServerStateForTests().server, 0);
  EXPECT_EQ(ServerDocumentKind(), 0);
  EXPECT_EQ(KernelTestLiveProcInstances(), 0u);
  ShutDownOleServer();
  ResetOleServerForTests();
  EXPECT_EQ(KernelTestStrayProcFrees(), stray);
  // The client's object is cut off.
  HANDLE data;
  EXPECT_EQ(OleGetData(object, CF_DIB, &data), OLE_ERROR_NOT_OPEN);
  OleRelease(object);
}

// The shut-down pumps messages while it waits for releases and so can take the WM_QUIT meant for
// the main loop. It must stop waiting and post the quit again with the same exit code, here 7, or
// the program would never end.
TEST_F(OleServerTest, AQuitTakenWhileWaitingForAReleaseIsPostedAgain) {
  Start();
  LPOLEOBJECT object = Embed();
  TakeFrameMessages();
  OleTestHoldReleases(TRUE);
  PostQuitMessage(7);
  // The document's release does not come: the wait meets the quit.
  ShutDownOleServer();
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, HWND(), WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, WPARAM(7));
  EXPECT_EQ(OleServerStateForTests().server, 0);
  // The releases owed arrive later, the document's before the server's,
  // which frees the records.
  EXPECT_EQ(ServerDocumentKind(), 3);
  OleTestHoldReleases(FALSE);
  BOOL more;
  // Delivers the releases held until now. How many requests remain is of no interest, but the call
  // needs a place to put the answer.
  OleUnblockServer(0, &more);
  EXPECT_EQ(ServerDocumentKind(), 0);
  TakeFrameMessages();
  OleRelease(object);
}

TEST_F(OleServerTest, CallbacksWithoutWorkAnswerTheirFixedStatuses) {
  Start();
  LPOLEOBJECT object = Embed();
  HANDLE data;
  EXPECT_EQ(OleGetData(object, 0, &data), OLE_ERROR_FORMAT);
  // A second program instance would serve a second document.
  LPOLEOBJECT second = nullptr;
  // The server already has its one document, so a second creation is refused with OLE_ERROR_LAUNCH
  // and the first object goes on as before.
  EXPECT_EQ(OleCreate("StdFileEditing", &client_.base, "OrlavanVexo", clientDoc_, "Drawing 2", &second,
                      olerender_draw, 0),
            OLE_ERROR_LAUNCH);
  EXPECT_EQ(OleCreate("Static", &client_.base, "OrlavanVexo", clientDoc_, "Drawing 2", &second, olerender_draw, 0),
            OLE_ERROR_PROTOCOL);
  OleRelease(object);
}

// ---- Link frames --------------------------------------------------------------------

struct FrameSeen {
  std::string name;
  Box box;
  bool operator==(const FrameSeen& o) const {
    return name == o.name && box.xmin == o.box.xmin && box.xmax == o.box.xmax && box.ymin == o.box.ymin &&
           box.ymax == o.box.ymax;
  }
};
std::ostream& operator<<(std::ostream& out, const FrameSeen& f) {
  return out << f.name << " (" << f.box.xmin << ", " << f.box.xmax << ", " << f.box.ymin << ", " << f.box.ymax
             << ")";
}

// The live frames of list 251, in order.
std::vector<FrameSeen> Frames() {
  std::vector<FrameSeen> frames;
  // The list does not exist until a frame is first made, so this case means no frames, not an
  // error.
  if (!ListInUse(LIST_LINK_FRAMES)) return frames;
  StoreCursor cursor;
  ListRequest& lr = cursor.rq;
  lr.firstList = lr.lastList = LIST_LINK_FRAMES;
  lr.filter = LF_ALL;
  for (uint16_t st = ListMgr(LM_FIRST, &lr); st == LS_OK; st = ListMgr(LM_NEXT, &lr))
    if (AtomTypeByte(lr.atom) == AT_LINK_FRAME) frames.push_back({LinkFrameName(lr.atom), AtomBox(lr.atom, kFrameBox)});
  return frames;
}

// The item the ObjectLink data on the clipboard names (empty when none).
std::string ItemOnTheClipboard() {
  if (!OpenClipboard(HWND())) return "<not opened>";
  std::string item;
  if (HANDLE link = GetClipboardData(ClipboardFormatTable[kObjectLinkFormatSlot])) {
    std::vector<uint8_t> bytes = Bytes(link);
    std::string all(bytes.begin(), bytes.end());
    // For class "OrlavanVexo" (11 characters) and "/tmp/plans.kwz" (14), the first null is at 11
    // and the second at 26. "KWZ_link" then starts at 27 and its null is at 35, which gives the
    // length 35 - 26 - 1 = 8.
    size_t cls = all.find('\0'), doc = all.find('\0', cls + 1);
    item = all.substr(doc + 1, all.find('\0', doc + 1) - doc - 1);
  }
  CloseClipboard();
  return item;
}

// An index past the end, such as objects.size(), selects none, but the count is still set to 1 and
// the caller must correct it. The whole flag byte is written, so flags other than these two are
// lost.
void SelectOnly(const std::vector<uint16_t*>& objects, size_t which) {
  for (size_t i = 0; i < objects.size(); ++i)
    SetAtomFlagByte(objects[i], uint8_t(i == which ? AF_BUILT | AF_SELECTED : AF_BUILT));
  ObjectsSelected = 1;
}

// Returns addresses inside the store, not copies. They hold only until the list changes, so the
// tests fetch them again after a command instead of keeping them.
std::vector<uint16_t*> LayerObjects() {
  std::vector<uint16_t*> out;
  StoreCursor cursor;
  ListRequest& lr = cursor.rq;
  lr.firstList = lr.lastList = 1;
  lr.filter = LF_ALL;
  for (uint16_t st = ListMgr(LM_FIRST, &lr); st == LS_OK; st = ListMgr(LM_NEXT, &lr))
    if (AtomTypeByte(lr.atom) == AT_INST) out.push_back(lr.atom);
  return out;
}

// A client asking for an item no frame carries gets a frame of that name
// over the whole drawing; asking again (in any case) finds that frame.
TEST_F(OleServerTest, AnUnknownItemGetsAFrameOverTheDrawingFoundAgainNextTime) {
  Start();
  Rectangles();
  Object far = FilledRect(4000, 4000, 4600, 4400, RGB(0, 0, 255));
  AppendToLayer(far);
  ASSERT_EQ(RegisterOleDocument("/tmp/plans.kwz"), 0);
  LPOLEOBJECT first = Link("/tmp/plans.kwz", "Plan view");
  ASSERT_TRUE(first);
  // The new frame spans both rectangles: the left and top edges at 0 come from the red one, the
  // right edge 4600 and bottom edge 4400 from the far one.
  const std::vector<FrameSeen> made = {{"Plan view", Box{0, 4600, 0, 4400}}};
  EXPECT_EQ(Frames(), made);
  TestClient second{{&ClientTable}, {}};
  LPOLEOBJECT again = nullptr;
  ASSERT_EQ(OleCreateLinkFromFile("StdFileEditing", &second.base, "OrlavanVexo", "/tmp/plans.kwz", "PLAN VIEW",
                                  clientDoc_, "Link 2", &again, olerender_draw, 0),
            OLE_OK);
  EXPECT_EQ(Frames(), made);
  EXPECT_TRUE(MessageBoxJournal().empty());
  // Showing the second link selects what the found frame holds.
  EXPECT_EQ(OleActivate(again, 0, TRUE, TRUE, HWND(), nullptr), OLE_OK);
  EXPECT_EQ(Frames(), made);
  OleRelease(first);
  OleRelease(again);
}

// Each Copy offers a fresh name for a frame over what it copied; the frame
// is made only when a client links to it, and a client linking to an
// earlier Copy's name after a later Copy gets a frame of that name over the
// whole drawing, never the later Copy's frame.
TEST_F(OleServerTest, ACopysFrameIsInsertedWhenAClientLinksToIt) {
  Start();
  ShowWindow(g_frame, SW_SHOWNORMAL);
  Rectangles();
  Object blue = FilledRect(2000, 1000, 2600, 1400, RGB(0, 0, 255));
  AppendToLayer(blue);
  ASSERT_EQ(RegisterOleDocument("/tmp/plans.kwz"), 0);
  std::vector<uint16_t*> objects = LayerObjects();
  ASSERT_EQ(objects.size(), 2u);

  SelectOnly(objects, 0);
  ASSERT_EQ(ClipboardCommand(CMD_COPY), 0);
  EXPECT_EQ(ItemOnTheClipboard(), "KWZ_link");
  EXPECT_TRUE(Frames().empty());
  SelectOnly(LayerObjects(), 1);
  ASSERT_EQ(ClipboardCommand(CMD_COPY), 0);
  // The name moves on with each Copy even though no frame has been made yet, so two Copies never
  // offer the same one.
  EXPECT_EQ(ItemOnTheClipboard(), "KWZ_link1");
  EXPECT_TRUE(Frames().empty());

  LPOLEOBJECT second = Link("/tmp/plans.kwz", "KWZ_link1");
  ASSERT_TRUE(second);
  EXPECT_EQ(Frames(), (std::vector<FrameSeen>{{"KWZ_link1", Box{2000, 2600, 1000, 1400}}}));
  // Once the frame is in the list nothing is pending, so the next client to ask for another name
  // cannot be given this Copy's box.
  EXPECT_STREQ(PendingLinkFrameName(), "");
  TestClient other{{&ClientTable}, {}};
  LPOLEOBJECT first = nullptr;
  ASSERT_EQ(OleCreateLinkFromFile("StdFileEditing", &other.base, "OrlavanVexo", "/tmp/plans.kwz", "KWZ_link",
                                  clientDoc_, "Link 2", &first, olerender_draw, 0),
            OLE_OK);
  // The earlier Copy's box, 0 to 1152 by 0 to 576, was forgotten with the second Copy. Its name
  // therefore gets the extent of both rectangles, 0 to 2600 by 0 to 1400.
  EXPECT_EQ(Frames(), (std::vector<FrameSeen>{{"KWZ_link1", Box{2000, 2600, 1000, 1400}},
                                              {"KWZ_link", Box{0, 2600, 0, 1400}}}));

  // The next Copy offers a name no frame carries.
  SelectOnly(LayerObjects(), 0);
  ASSERT_EQ(ClipboardCommand(CMD_COPY), 0);
  EXPECT_EQ(ItemOnTheClipboard(), "KWZ_link2");
  // Revoking the document forgets the pending frame.
  CloseServerDocument();
  EXPECT_STREQ(PendingLinkFrameName(), "");
  OleRelease(first);
  OleRelease(second);
}

// ObjectLink goes with a Copy of selected objects from a document clients
// may link to, and with nothing else.
TEST_F(OleServerTest, OnlyACopyOfObjectsInALinkableDocumentPutsObjectLink) {
  struct Case {
    const char* what;
    uint16_t command;
    bool selected;
    const char* document;  // null: no document registered
    bool linked;
  } cases[] = {
      {"Copy in a named file", CMD_COPY, true, "/tmp/plans.kwz", true},
      {"Cut in a named file", CMD_CUT, true, "/tmp/plans.kwz", false},
      {"Copy of nothing", CMD_COPY, false, "/tmp/plans.kwz", false},
      {"Copy in an untitled drawing", CMD_COPY, true, "", false},
      {"Copy without a document", CMD_COPY, true, nullptr, false},
  };
  Start();
  ShowWindow(g_frame, SW_SHOWNORMAL);
  Rectangles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row starts without a document, so the row with a null name tests exactly that, and a
    // name from the row before cannot make the drawing linkable.
    CloseServerDocument();
    if (c.document) ASSERT_EQ(RegisterOleDocument(c.document), 0);
    std::vector<uint16_t*> objects = LayerObjects();
    SelectOnly(objects, c.selected ? 0 : objects.size());
    ObjectsSelected = c.selected ? 1 : 0;
    // A pending frame left by an earlier row would make the last check see a name this command
    // never offered.
    DropPendingLinkFrame();
    ASSERT_EQ(ClipboardCommand(c.command), 0);
    ASSERT_TRUE(OpenClipboard(HWND()));
    EXPECT_EQ(IsClipboardFormatAvailable(ClipboardFormatTable[kObjectLinkFormatSlot]) != FALSE, c.linked);
    EXPECT_TRUE(IsClipboardFormatAvailable(ClipboardFormatOfSlot(kNativeFormatSlot)));
    CloseClipboard();
    // The pending frame and the ObjectLink data go together: a link on the clipboard without a
    // pending frame would lose the copied box, and a frame without a link could never be asked
    // for.
    EXPECT_EQ(std::string(PendingLinkFrameName()).empty(), !c.linked);
  }
}

// An embedded drawing carries no link frames: loading its data frees them.
TEST_F(OleServerTest, LoadingEmbeddedDataFreesTheLinkFrames) {
  Start();
  Rectangles();
  LPOLEOBJECT object = Embed();
  ASSERT_TRUE(object);
  HANDLE native;
  ASSERT_EQ(OleGetData(object, ClipboardFormatTable[kNativeFormatSlot], &native), OLE_OK);
  ASSERT_EQ(InsertLinkFrame("Left", Box{0, 100, 0, 100}), 0);
  ASSERT_EQ(Frames().size(), 1u);
  // The document operations load the data; the frames are the server's to free.
  OleServerHost.documentCommand = [](int16_t, const char*, HGLOBAL) -> uint16_t { return 0; };
  // A copy is passed because OleSetData takes its block over, while the served block still belongs
  // to the object.
  EXPECT_EQ(OleSetData(object, ClipboardFormatTable[kNativeFormatSlot], CopyOf(native)), OLE_OK);
  EXPECT_FALSE(ListInUse(LIST_LINK_FRAMES));
  OleRelease(object);
}

// The OLE library reaches every callback but the protocol query by name in
// the program's module.
TEST_F(OleServerTest, TheCallbacksAreExportedByName) {
  HINSTANCE program = RegisterProgramModule();
  ASSERT_TRUE(program);
  for (const char* name : {"CBOPEN", "CBCREATE", "CBCREATEFROMTEMPLATE", "CBEDIT", "CBEXIT", "CBRELEASE",
                           "CBEXECUTE", "CBDOCSAVE", "CBDOCCLOSE", "CBDOCSETHOSTNAMES", "CBDOCSETDOCDIMENSIONS",
                           "CBDOCGETOBJECT", "CBDOCRELEASE", "CBDOCSETCOLORSCHEME", "CBDOCEXECUTE", "CBOBJRELEASE",
                           "CBOBJSHOW", "CBOBJDOVERB", "CBOBJGETDATA", "CBOBJSETDATA", "CBOBJSETTARGETDEVICE",
                           "CBOBJSETBOUNDS", "CBOBJENUMFORMATS", "CBOBJSETCOLORSCHEME", "DD_ENTRY"})
    EXPECT_TRUE(GetProcAddress(program, name)) << name;
  EXPECT_FALSE(GetProcAddress(program, "QueryObjectProtocol"));
  // The one behind the name is the server's: a format enumeration from 0
  // starts with Native.
  Start();
  auto enumFormats = reinterpret_cast<OLECLIPFORMAT(CALLBACK*)(LPOLEOBJECT, OLECLIPFORMAT)>(
      GetProcAddress(program, "CBOBJENUMFORMATS"));
  ASSERT_TRUE(enumFormats);
  // Enumeration is accepted with a null object, so the exported routine can be called without a
  // client. Start has to come first, because it fills the format table the answer is compared
  // with.
  EXPECT_EQ(enumFormats(nullptr, 0), ClipboardFormatTable[kNativeFormatSlot]);
}

}  // namespace
