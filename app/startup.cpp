/*
 * Starts the program, runs its message loop and shuts it down. AppMain calls InitApplication,
 * which takes libraries, settings, memory blocks, the frame and the engines in a fixed order and
 * stops at the first failure. It then reads the command line, shows the frame, opens the first
 * drawing and enters the loop. What must be released later is held mainly in one run record; the
 * frees clear their handles, so they can meet empty ones after a partial start. Shut-down normally
 * runs from the frame's destruction, and a flag in the record keeps a second call from repeating
 * it.
 */
#include "app/startup.h"

#include "app/frame/captionhint.h"
#include "app/frame/framewindow.h"
#include "app/frame/msgfilter.h"
#include "app/splash.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "app/bars/iconbar.h"
#include "app/frame/menustate.h"
#include "app/frame/msgloop.h"
#include "app/dialogs/patternfilldlg.h"
#include "app/frame/programsettings.h"
#include "app/document/viewhelpers.h"
#include "base/frameservices.h"
#include "base/standins.h"
#include "base/iconbarcalls.h"
#include "base/atombuffer.h"
#include "base/busy.h"
#include "base/dlghelp.h"
#include "base/filename.h"
#include "base/msgbox.h"
#include "base/msgframe.h"
#include "base/oleservices.h"
#include "base/preferences.h"
#include "base/res/settingstrings.h"
#include "base/res/strings.h"
#include "base/settingsaccess.h"
#include "base/utilities.h"
#include "base/viewtable.h"
#include "exchange/linkframes.h"
#include "model/bitmaps.h"
#include "render/bitmapobjects.h"
#include "model/liststore.h"
#include "model/modify.h"
#include "model/textservices.h"
#include "render/device.h"
#include "render/print.h"
#include "render/textures.h"
#include "render/views.h"
#include "app/frame/tooldefaults.h"
#include "app/dialogs/textmenu.h"

HWND MdiClientWindow;
HACCEL FrameAcceleratorTable;
HWND AllAttributesDialog;
HWND QuickEffectsDialog;
// Non-zero when AppMain should send the frame a WM_SIZE at the end of start-up.
int16_t SizePending;
UINT CanPasteGlyphboxMessage;
UINT PasteGlyphboxMessage;
ATOM ProgramModuleAtom;
char DefaultFilePattern[8];
CommandLine StartCommandLine;
// Optional observer told the name of each step as it begins; Step does nothing while it is null.
void (*StartupStepRecorder)(const char* step);

namespace {

// ---- Names and numbers -----------------------------------------------------------------

constexpr char kSpinLibrary[] = "MUSCROLL.DLL";
constexpr char kCtl3dLibrary[] = "CTL3D.DLL";
constexpr char kModuleAtomName[] = "PLOVA200_MODULE";
constexpr char kCanPasteMessage[] = "CanPasteGlyphbox";
constexpr char kPasteMessage[] = "PasteGlyphbox";
constexpr char kDrawingClipboardFormat[] = "ORLAVAN_DRAW";
constexpr char kToolFontFace[] = "QWW1TOOL";
constexpr UINT kFirstLibraryHandle = 32;  // LoadLibrary answers errors below it

// Passed to ErrorBox to mark where a start-up error arose. The 16-byte block and the spin library
// share 8904 and are told apart by their message.
constexpr int kLocationAtomBuffer = 8901;
constexpr int kLocationWorkBlock = 8902;
constexpr int kLocationBlock4096 = 8903;
constexpr int kLocationBlock16 = 8904;
constexpr int kLocationSpinLibrary = 8904;

constexpr DWORD kDocumentRecordBytes = 9360;
constexpr DWORD kWorkBlockBytes = 32770;
constexpr DWORD kBlock4096Bytes = 4096;
constexpr DWORD kBlock16Bytes = 16;

constexpr UINT kFirstCursor = 3001;
constexpr UINT kLastCursor = 3028;
constexpr UINT kFirstBusyCursor = 3021;
constexpr WPARAM kPrintCommand = 106;
constexpr int16_t kOpenDrawing = 2;
constexpr int16_t kNewDrawing = 3;
constexpr int kHelpFileChars = 13;

// ---- State of the run -------------------------------------------------------------------

struct OwnedBlock {
  HGLOBAL handle;
  void* locked;  // for the blocks kept locked
};

struct RunState {
  HINSTANCE instance;
  HINSTANCE spinLibrary;
  HINSTANCE ctl3dLibrary;
  BOOL (*ctl3dUnregister)(HINSTANCE);
  BOOL (*registerPenApp)(UINT, BOOL);
  DWORD windowsVersion;
  OwnedBlock documentRecord;
  OwnedBlock workBlock;
  OwnedBlock block4096;
  OwnedBlock block16;
  HCURSOR cursors[kLastCursor - kFirstCursor + 1];
  HCURSOR arrow;
  LOGFONT toolFont;
  char helpFile[kHelpFileChars];
  UINT drawingClipboardFormat;
  // Set at the top of InitApplication and cleared at the end of FreeTheRest; ShutDownApplication
  // does nothing while it is false.
  bool initialised;  // resources to free exist
};
RunState run{};

void Step(const char* name) {
  if (StartupStepRecorder) StartupStepRecorder(name);
}

// ---- The least forms of the services the start-up calls ---------------------------------

// Not installed, no drawing is opened or made: a failure.
uint16_t NoDocument(int16_t, const char*) {
  ServiceNotInstalled("StartupServices");
  return 1;
}
void InstallProgramMessageFilter() { InstallMessageFilter(run.instance); }

// ---- Blocks -------------------------------------------------------------------------------

bool AllocBlock(OwnedBlock* block, DWORD bytes, bool keepLocked) {
  block->handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!block->handle) return false;
  if (!keepLocked) return true;
  block->locked = GlobalLock(block->handle);
  if (block->locked) return true;
  GlobalFree(block->handle);
  block->handle = HGLOBAL();
  return false;
}

// Clears the record afterwards, so it may be called again or on a block that was never allocated.
void FreeBlock(OwnedBlock* block) {
  if (block->locked) GlobalUnlock(block->handle);
  if (block->handle) GlobalFree(block->handle);
  *block = OwnedBlock{};
}

// Shows the message and answers false, so that a failing step can report and return in one
// statement.
bool OutOfMemory(int location) {
  ErrorBox(IDS_CAP_PROGRAM_START_UP, IDS_OUT_OF_MEMORY, nullptr, location, MB_ICONEXCLAMATION);
  return false;
}

// The procedural textures' noise table and span row, kept locked.
uint16_t AllocGlobalBuffers() { return AllocTextureBuffers(); }

void FreeGlobalBuffers() { FreeTextureBuffers(); }

// ---- Libraries ------------------------------------------------------------------------------

bool IsLibraryHandle(HINSTANCE module) { return static_cast<UINT>(module) >= kFirstLibraryHandle; }

template <class Proc>
Proc Bind(HINSTANCE module, const char* name) {
  return reinterpret_cast<Proc>(GetProcAddress(module, name));
}

// The 3-D look: the library and its six entries must be there and the
// registration must succeed; the look is on when auto-subclassing is.
void BindCtl3d() {
  // Keeps Windows from showing its own file-not-found box, as the 3-D look is optional; the old
  // mode returns right after the load.
  UINT oldMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  HINSTANCE library = LoadLibrary(kCtl3dLibrary);
  SetErrorMode(oldMode);
  Ctl3dActive = 0;
  if (!IsLibraryHandle(library)) return;
  auto registerLook = Bind<BOOL (*)(HINSTANCE)>(library, "Ctl3dRegister");
  auto unregisterLook = Bind<BOOL (*)(HINSTANCE)>(library, "Ctl3dUnregister");
  auto autoSubclass = Bind<BOOL (*)(HINSTANCE)>(library, "Ctl3dAutoSubclass");
  bool complete = registerLook && unregisterLook && autoSubclass && GetProcAddress(library, "Ctl3dSubclassDlg") &&
                  GetProcAddress(library, "Ctl3dCtlColorEx") && GetProcAddress(library, "Ctl3dColorChange");
  if (!complete || !registerLook(run.instance)) {
    FreeLibrary(library);
    return;
  }
  // Stored only once registration has succeeded. On the earlier exits the record stays empty and
  // FreeTheRest leaves the library alone.
  run.ctl3dLibrary = library;
  run.ctl3dUnregister = unregisterLook;
  Ctl3dActive = autoSubclass(run.instance) ? 1 : 0;
}

// The pen extensions, when Windows reports them: every entry must be found.
void BindPenExtensions() {
  PenSupport = 0;
  // This metric is the pen library's module handle, or 0 when pen support is absent.
  int penModule = GetSystemMetrics(SM_PENWINDOWS);
  if (!penModule) return;
  HINSTANCE module(static_cast<uint16_t>(penModule));
  char name[kSettingNameChars];
  // The five entry names are string resources with consecutive ids, the first being the
  // registration entry bound below. One missing entry leaves PenSupport at 0.
  for (UINT i = 0; i < 5; ++i) {
    if (!GetProcAddress(module, LoadStringInto(IDS_PEN_REGISTER_APP + i, name, sizeof name))) return;
  }
  run.registerPenApp = Bind<BOOL (*)(UINT, BOOL)>(module, LoadStringInto(IDS_PEN_REGISTER_APP, name, sizeof name));
  PenSupport = 1;
  run.registerPenApp(1, TRUE);
}

// The private tool font: mode 0 adds it, 1 removes it; any other mode does
// nothing and answers mode - 1. Every top-level window hears of a change.
int LoadToolFont(int mode) {
  if (mode != 0 && mode != 1) return mode - 1;
  char path[OFS_MAXPATHNAME];
  HINSTANCE module = GetModuleHandle(LoadStringStatic(IDS_PROGRAM_MODULE));
  if (!module || GetModuleFileName(module, path, sizeof path) == 0) return 0;
  size_t directory = PathDirectory(path).size();
  if (!directory) return 0;
  // Overwrites the file name in the module's own path, so the font is looked for in the program's
  // directory.
  std::snprintf(path + directory, sizeof path - directory, "%s", LoadStringStatic(IDS_TOOL_FONT_FILE));
  int done = mode == 0 ? AddFontResource(path) : RemoveFontResource(path);
  if (done) {
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
      SendMessage(w, WM_FONTCHANGE, 0, 0);
    }
  }
  return done;
}

// ---- Steps of InitApplication -----------------------------------------------------------------

// The logical font of the caption hints: the face of the private tool font.
void SetToolFontDefaults() {
  LOGFONT& f = run.toolFont;
  f = LOGFONT{};
  f.lfHeight = 16;
  f.lfWidth = 20;
  f.lfWeight = 200;
  f.lfClipPrecision = 3;
  f.lfQuality = 2;
  f.lfPitchAndFamily = 2;
  std::snprintf(f.lfFaceName, sizeof f.lfFaceName, "%s", kToolFontFace);
  SetCaptionHintToolFont(&f);
}

void SetFileDefaults() {
  ResetViewTable();
  ViewSlots[6].inUse = 0;
  ViewSlots[7].inUse = 0;
  // The buffer takes "*.", up to five characters of the module name and the terminator; a longer
  // name is cut.
  std::snprintf(DefaultFilePattern, sizeof DefaultFilePattern, "*.%s", LoadStringStatic(IDS_PROGRAM_MODULE));
}

// Stops at the first block that fails and frees nothing itself; the blocks already taken are
// released by FreeRunResources when AppMain sees the failure.
bool AllocSharedBlocks() {
  if (AllocAtomBuffer() != 0) return OutOfMemory(kLocationAtomBuffer);
  if (!AllocBlock(&run.workBlock, kWorkBlockBytes, false)) return OutOfMemory(kLocationWorkBlock);
  if (!AllocBlock(&run.block4096, kBlock4096Bytes, false)) return OutOfMemory(kLocationBlock4096);
  if (!AllocBlock(&run.block16, kBlock16Bytes, false)) return OutOfMemory(kLocationBlock16);
  return true;
}

void LoadProgramCursors() {
  run.arrow = LoadCursor(HINSTANCE(), IDC_ARROW);
  for (UINT id = kFirstCursor; id <= kLastCursor; ++id) {
    run.cursors[id - kFirstCursor] = LoadCursor(run.instance, MAKEINTRESOURCE(id));
  }
  // Cursors 3001 to 3028 fill indexes 0 to 27, and the busy frames start at 3021, index 20. That
  // leaves room for at most 8 frames before the array ends.
  for (int i = 0; i < kBusyCursorFrames; ++i) BusyCursors[i] = run.cursors[kFirstBusyCursor - kFirstCursor + i];
}

bool LoadSpinLibrary() {
  run.spinLibrary = LoadLibrary(kSpinLibrary);
  if (IsLibraryHandle(run.spinLibrary)) return true;
  // LoadLibrary answers a small error number on failure; it is cleared so that shut-down does not
  // pass it to FreeLibrary as a module.
  run.spinLibrary = HINSTANCE();
  ErrorBox(IDS_CAP_PROGRAM_START_UP, IDS_DLL_NOT_FOUND, kSpinLibrary, kLocationSpinLibrary, MB_ICONEXCLAMATION);
  return false;
}

bool InitStoreAndBlocks() {
  Step("document record");
  if (!AllocBlock(&run.documentRecord, kDocumentRecordBytes, true)) return OutOfMemory(kLocationAtomBuffer);
  Step("object store");
  ListRequest request{};
  ListMgr(LM_INIT, &request);
  LoadNamedColorsSetting();
  Step("shared blocks");
  return AllocSharedBlocks();
}

bool InitEngines() {
  Step("editing engine");
  // A result with the high bit set, 0x8000 or above, means that the engine failed.
  if (Modify(MK_INITIALISE, nullptr) >= 0x8000) return false;
  Step("bitmap table");
  ResetBitmapTable();
  BitmapTable(BT_LOCK, nullptr);
  FontRequest probe{};
  TextServices.fontEngine(FE_PROBE, &probe);
  run.drawingClipboardFormat = RegisterClipboardFormat(kDrawingClipboardFormat);
  LoadStringInto(IDS_HELP_FILE, run.helpFile, sizeof run.helpFile);
  Step("tool pens");
  CreateFramePens();
  Step("cursors");
  LoadProgramCursors();
  return true;
}

// ---- Command line -----------------------------------------------------------------------------

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The drawing's name as typed, with the default extension when it has none
// and no file of the bare name exists.
std::string DrawingName(std::string_view word) {
  std::string name(word);
  // A bare name such as plan is kept when a file of just that name exists; otherwise the default
  // extension is added. A name that has an extension is left alone whether or not the file exists.
  if (!PathExtension(name).empty() || FileExists(name.c_str())) return name;
  return WithDefaultExtension(name, LoadStringStatic(IDS_DEFAULT_EXTENSION));
}

// The first count characters of a and b are equal, ignoring ASCII case.
bool SamePrefixIgnoringCase(const char* a, const char* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y || x == '\0') return x == y;
  }
  return true;
}

// Takes the word when it is one of the two options: "Embedding" (any case,
// any tail) or "p" alone after a "-" or "/". Any other word starting with
// "-" is an option the program does not know and is ignored; one starting
// with "/" that is neither is a file name.
bool ReadOption(std::string_view word, CommandLine* line) {
  constexpr char kEmbedding[] = "Embedding";
  constexpr size_t kEmbeddingChars = sizeof kEmbedding - 1;
  if (word.empty() || (word[0] != '-' && word[0] != '/')) return false;
  std::string_view rest = word.substr(1);
  // The length is tested first so that the comparison stays inside the word. "-embeddingX" has 10
  // characters after the dash, enough for the 9 compared, and is accepted.
  if (rest.size() >= kEmbeddingChars && SamePrefixIgnoringCase(rest.data(), kEmbedding, kEmbeddingChars)) {
    line->embedding = true;
    return true;
  }
  if (rest == "p" || rest == "P") {
    line->print = true;
    return true;
  }
  return word[0] == '-';
}

// The next word from p on: blanks and tabs separate, double quotes keep
// blanks inside a word (and are not part of it). p ends after the word.
std::string NextWord(const char*& p) {
  // From "my plan" -p, with the quotes typed, the first word is my plan and p stops at the blank
  // before -p. An unclosed quote runs to the end of the line, and a pair of quotes with nothing
  // inside gives an empty word.
  std::string word;
  bool quoted = false;
  for (; *p && (quoted || !IsBlank(*p)); ++p) {
    if (*p == '"')
      quoted = !quoted;
    else
      word += *p;
  }
  return word;
}


bool ShowsMinimised(int showCommand) {
  return showCommand == SW_SHOWMINIMIZED || showCommand == SW_MINIMIZE || showCommand == SW_SHOWMINNOACTIVE;
}

// The show command of the frame: hidden under OLE, maximised when it was
// and the caller does not ask for a minimised start.
int FrameShowCommand(int showCommand) {
  // Tested before the saved placement, so a frame that was maximised last time still stays hidden
  // when OLE starts the program.
  if (StartCommandLine.embedding) return SW_HIDE;
  FramePlacement placement;
  LoadFramePlacement(&placement);
  if ((placement.flags & kPlacementMaximised) && !ShowsMinimised(showCommand)) return SW_SHOWMAXIMIZED;
  return showCommand;
}

void OpenFirstDrawing(int showCommand) {
  bool named = !StartCommandLine.drawing.empty();
  Step(named ? "open drawing" : "new drawing");
  StartupServices.documentCommand(named ? kOpenDrawing : kNewDrawing, StartCommandLine.drawing.c_str());
  // Under OLE the bars stay hidden with the frame until ShowFrameForServer shows both.
  if (!StartCommandLine.embedding) ShowButtonBars(showCommand);
}

void ShowSplash(int showCommand) {
  // Left at 1 only for a minimised start, which also shows no box; any other start clears it
  // again.
  SizePending = 1;
  if (ShowsMinimised(showCommand)) return;
  SizePending = 0;
  const CommandLine& c = StartCommandLine;
  // The sound and the box belong to a plain start; printing, embedding or a named drawing goes
  // straight to work.
  if (c.print || c.embedding || !c.drawing.empty()) return;
  Step("start-up sound");
  PlayEventSound(kSoundStartUp);
  Step("start-up box");
  // The second argument chooses the modal start-up box. A non-zero skip preference makes it false,
  // and the splash box that closes by itself appears instead.
  StartupServices.showStartupBox(FrameWindow, FramePreferences.skipStartupBox == 0);
}

// What shut-down frees first, before it writes the settings.
void FreePensAndSpinLibrary() {
  Step("free pens and libraries");
  DeleteFramePens();
  if (run.spinLibrary) FreeLibrary(run.spinLibrary);
  run.spinLibrary = HINSTANCE();
}

// What shut-down frees after the settings are written.
void FreeTheRest() {
  Step("delete atom");
  if (ATOM atom = GlobalFindAtom(kModuleAtomName)) GlobalDeleteAtom(atom);
  // Global atoms are counted. With two copies running the count is 2; the first to exit lowers it
  // to 1, still finds the atom and leaves the tool font for the other. The last copy finds none
  // and removes the font.
  if (!GlobalFindAtom(kModuleAtomName)) LoadToolFont(1);
  ProgramModuleAtom = ATOM();
  Step("free engines and store");
  BitmapTable(BT_RELEASE, nullptr);
  FreeBitmapTable();
  Modify(MK_FREE, nullptr);
  FontRequest fonts{};
  TextServices.fontEngine(FE_RELEASE_BACKENDS, &fonts);
  ListRequest request{};
  ListMgr(LM_FREE_ALL, &request);
  TextServices.fontEngine(FE_FREE_CATALOG, &fonts);
  FreeFontMenuTables();
  Step("free blocks");
  FreeBlock(&run.documentRecord);
  FreeAtomBuffer();
  FreeDeviceRenderBlocks();
  FreeBlock(&run.workBlock);
  FreeBlock(&run.block4096);
  FreeBlock(&run.block16);
  PatternTileCommand(PT_FREE);
  FreeGlobalBuffers();
  FreeCordicTable();
  // Undoes the registration made in BindPenExtensions; PenSupport is 1 only when that was reached.
  if (PenSupport && run.registerPenApp) run.registerPenApp(1, FALSE);
  PenSupport = 0;
  if (run.ctl3dLibrary) {
    Step("end 3-D look");
    if (Ctl3dActive && run.ctl3dUnregister) run.ctl3dUnregister(run.instance);
    FreeLibrary(run.ctl3dLibrary);
  }
  run.ctl3dLibrary = HINSTANCE();
  Ctl3dActive = 0;
  run.initialised = false;
}

// Everything, after a start-up that failed half-way.
void FreeRunResources() {
  FreePensAndSpinLibrary();
  FreeTheRest();
}

void ShowNormalAndUpdate(HWND window) {
  if (!window) return;
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
}

// Destroying the frame can leave a WM_QUIT in the queue, which would end the next message loop of
// this task as soon as it began.
void DropQueuedQuit() {
  MSG msg;
  while (PeekMessage(&msg, HWND(), WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

}  // namespace

// Start-up defaults: the document entry reports failure until InstallProgramServices replaces it,
// while the box entry already works.
StartupServiceTable StartupServices{NoDocument, ShowStartupBox};

CommandLine ParseCommandLine(const char* text) {
  CommandLine line{};
  const char* p = text ? text : "";
  bool named = false;
  while (*p) {
    while (IsBlank(*p)) ++p;
    if (!*p) break;
    std::string word = NextWord(p);
    // Options are read before the check for a second name, so one that follows the drawing still
    // counts. From -p plan other, print is set, plan becomes the drawing and other is ignored.
    if (ReadOption(word, &line) || named || word.empty()) continue;
    named = true;
    line.drawing = DrawingName(word);
  }
  return line;
}

void RegisterWindowClasses(HINSTANCE instance) {
  Step("register classes");
  RegisterFrameClasses(instance);
  RegisterMsgFrameClass(instance);
  // Loaded only by the first instance, as AppMain calls this when there is no previous one;
  // Windows shares the font among the later copies.
  LoadToolFont(0);
}

uint16_t InitApplication(HINSTANCE) {
  // Set before the first resource is taken, so that a shut-down after a failure half-way still
  // releases what exists.
  run.initialised = true;
  Step("load MUSCROLL");
  if (!LoadSpinLibrary()) return 1;
  run.windowsVersion = GetVersion();
  Step("bind CTL3D");
  BindCtl3d();
  Step("add atom");
  ProgramModuleAtom = GlobalAddAtom(kModuleAtomName);
  FrameServices.repaintAllViews = RepaintFrameViews;
  Step("tool and file defaults");
  SetToolDefaults();
  SetToolFontDefaults();
  SetFileDefaults();
  Step("register messages");
  CanPasteGlyphboxMessage = RegisterWindowMessage(kCanPasteMessage);
  PasteGlyphboxMessage = RegisterWindowMessage(kPasteMessage);
  Step("built-in settings");
  SetBuiltInSettings();
  Step("read settings");
  LoadSettings();
  PrinterService(kPrinterStartUp, nullptr);
  if (!InitStoreAndBlocks()) return 1;
  Step("accelerators");
  FrameAcceleratorTable = FrameAccelerators();
  Step("pen extensions");
  BindPenExtensions();
  Step("create frame");
  // Created hidden; AppMain shows it once the command line has settled how it should appear.
  FrameWindow = CreateFrameWindow(run.instance, SW_HIDE);
  if (!FrameWindow) return 1;
  Step("font setting");
  LoadFontSetting();
  Step("outside programs' menu items");
  AddSymbolLibraryMenuItem();
  AddOnlineBooksMenuItem();
  if (!InitEngines()) return 1;
  Step("global buffers");
  if (AllocGlobalBuffers() != 0) return 1;
  Step("CORDIC table");
  InitCordicTable();
  PatternTileCommand(PT_BUILD_DEFAULT);
  return 0;
}

void ShowButtonBars(int) {
  for (uint16_t bar : {CommandIconBar, ToolboxIconBar}) {
    IconBarRequest request{};
    request.barId = bar;
    // Passes over a bar without an id, one whose state cannot be read and one that is switched
    // off.
    if (!bar || IconBarCommand(IB_GET_VISIBLE, &request) != 0 || !request.flag) continue;
    ShowNormalAndUpdate(IconBarWindow(bar));
  }
  for (HWND window : {ReadoutWindow, ColorBarWindow, MdiClientWindow}) ShowNormalAndUpdate(window);
}

// Reveals the frame and bars that an OLE start left hidden; a frame already visible is left as it
// is.
void ShowFrameForServer() {
  if (!FrameWindow || IsWindowVisible(FrameWindow)) return;
  ShowWindow(FrameWindow, SW_SHOWNORMAL);
  ShowButtonBars(SW_SHOWNORMAL);
}

void ShutDownApplication() {
  if (!run.initialised) return;
  FreePensAndSpinLibrary();
  // A busy settings file costs the user only this session's settings, after a message; the
  // resources are freed either way.
  if (IsIniFileBusy()) {
    MessageBoxById(IDS_CAP_SETTINGS_FILE_BUSY, IDS_SETTINGS_NOT_SAVED_AT_EXIT, nullptr, MB_OK);
  } else {
    Step("write settings");
    SaveSettings();
  }
  FreeTheRest();
}

int AppMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand) {
  run.instance = instance;
  FrameWindow = HWND();
  StartingUp = 1;
  // The frame's destruction runs the shut-down (once).
  ShutDownRoutine = ShutDownApplication;
  if (!previous) RegisterWindowClasses(instance);
  Step("count display colours");
  HDC screen = GetDC(GetDesktopWindow());
  CountDisplayColors(GetDeviceCaps(screen, BITSPIXEL), GetDeviceCaps(screen, PLANES));
  ReleaseDC(GetDesktopWindow(), screen);
  Step("settings file check");
  // Checked before InitApplication, so a start refused here has created no frame and read no
  // settings.
  if (IsIniFileBusy()) {
    MessageBoxById(IDS_CAP_PROGRAM_START_UP, IDS_SETTINGS_HELD_AT_START, nullptr, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  // A failed start destroys the frame if one was made, releases whatever was taken and answers 0
  // without entering the message loop.
  if (InitApplication(previous) != 0 || !FrameWindow) {
    if (FrameWindow) DestroyWindow(FrameWindow);
    FrameWindow = HWND();
    FreeRunResources();
    DropQueuedQuit();
    return 0;
  }
  MdiClientWindow = Frame.mdiClient;  // (the frame's first child is a bar, not the client)
  SetAppCursor(run.arrow);
  InstallProgramMessageFilter();

  Step("command line");
  StartCommandLine = ParseCommandLine(commandLine);
  Frame.startedByOle = Frame.embedded = StartCommandLine.embedding ? 1 : 0;
  Frame.printAndClose = StartCommandLine.print ? 1 : 0;
  Step("OLE server");
  OleServerInit();
  LinkFrameDisplay = 1;
  int frameShow = FrameShowCommand(showCommand);
  Step("show frame");
  ShowWindow(FrameWindow, frameShow);
  // A hidden frame has nothing to paint, so it is not updated.
  if (frameShow != SW_HIDE) UpdateWindow(FrameWindow);
  OpenFirstDrawing(showCommand);
  Step("selection tool");
  MakeToolCurrent(kStartTool);
  ShowSplash(showCommand);
  if (StartCommandLine.embedding && StartCommandLine.drawing.empty()) SizePending = 1;
  if (StartCommandLine.print) {
    Step("post print");
    // Posted so that printing begins in the message loop, after the rest of the start-up is done.
    PostMessage(FrameWindow, WM_COMMAND, kPrintCommand, 0);
  }
  UnblockOleServer();
  // The WM_SIZE held back during start-up is sent only to a frame that is visible and not an icon.
  if (SizePending && IsWindowVisible(FrameWindow) && !IsIconic(FrameWindow)) {
    SendMessage(FrameWindow, WM_SIZE, 0, 0);
  }
  StartingUp = 0;
  // The zoom field stays blank while starting up; the first drawing's view
  // was opened then, so its zoom is shown now.
  DrawZoomReadout();
  Step("message loop");
  int exitCode = RunMessageLoop();
  // The frame's destruction runs the shut-down; a loop that ended while the
  // frame stood (the session ended it) destroys the frame first.
  if (FrameWindow && IsWindow(FrameWindow)) DestroyWindow(FrameWindow);
  FrameWindow = HWND();
  // Does nothing when the frame's destruction has already run it, since the initialised flag is
  // then clear.
  ShutDownApplication();
  DropQueuedQuit();
  Step("shut-down sound");
  PlayEventSound(kSoundShutDown);
  return exitCode;
}
