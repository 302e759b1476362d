/*
 * Plays back a scripted list of steps when the host calls ImportFile, and keeps what the host
 * passed and answered in one module-wide state. A test gets that state through the exported
 * TestFilterState entry and fills in the steps before the import starts. A draw step loads the
 * graphics library, looks up its functions by name and sends one picture through the host's
 * callback block. Counters and answers add up over calls until the test clears the state.
 */
#include "testfilter.h"

#include <win16/win16.h>

#include "cgi/elements.h"
#include "cgi/instance.h"

namespace {

TestFilterState g_state;
TestFilterState* State() { return &g_state; }

// The filter's request block as the program lays it out.
struct Request {
  // The fields are read by position, so their order and widths must match what the program writes.
  uint16_t reserved0;
  uint16_t setup;
  uint16_t reserved1;
  const char* filterDirectory;
  const char* empty;
  const char* fontPath;
  cgi::CgiCallbackBlock* callback;
  uint16_t reserved2, reserved3, reserved4;
};

// The cast checks nothing and a missing export gives null, so callers test each pointer before
// use.
template <typename F>
F Bind(HINSTANCE lib, const char* name) {
  return reinterpret_cast<F>(GetProcAddress(lib, name));
}

// A text in two pieces, in the first face of a font list.
void DrawText(HINSTANCE lib, HGLOBAL h) {
  using namespace cgi;
  auto fontList = Bind<decltype(&_CSETFONTLIST)>(lib, "_CSETFONTLIST");
  auto fontIndex = Bind<decltype(&_CSETTEXTFONTIND)>(lib, "_CSETTEXTFONTIND");
  auto height = Bind<decltype(&_CSETCHARHT)>(lib, "_CSETCHARHT");
  auto text = Bind<decltype(&_CTEXT)>(lib, "_CTEXT");
  auto append = Bind<decltype(&_CAPPENDTEXT)>(lib, "_CAPPENDTEXT");
  if (!fontList || !fontIndex || !height || !text || !append) return;
  const char* const faces[] = {"[Arial]"};
  fontList(h, 1, faces);
  fontIndex(h, 1);
  height(h, IntCell(1000));
  const VdcPoint at = IntPoint(2000, 3000);
  // The 0 leaves the text open for more and the 1 on the append ends it, giving "Filter".
  text(h, &at, 0, "Fil");
  append(h, 1, "ter");
}

// A picture of one triangle (and, when asked, a text), drawn as a filter
// draws: an instance bound to the program's device entry by the callback
// block.
int16_t DrawPicture(uint16_t setup, cgi::CgiCallbackBlock* callback, bool withText) {
  using namespace cgi;
  HINSTANCE lib = LoadLibrary(g_state.cgiLibrary.c_str());
  if (lib.value < 32) return 1;
  auto open = Bind<decltype(&_C_OPENCGI)>(lib, "_C_OPENCGI");
  auto init = Bind<decltype(&_C_INIT)>(lib, "_C_INIT");
  auto openDevice = Bind<decltype(&_C_OPENDEVICE)>(lib, "_C_OPENDEVICE");
  auto beginPic = Bind<decltype(&_C_BEGINPIC)>(lib, "_C_BEGINPIC");
  auto beginBody = Bind<decltype(&_C_BEGINPICBODY)>(lib, "_C_BEGINPICBODY");
  auto polygon = Bind<decltype(&_CPOLYGON)>(lib, "_CPOLYGON");
  auto endPic = Bind<decltype(&_C_ENDPIC)>(lib, "_C_ENDPIC");
  auto closeDevice = Bind<decltype(&_C_CLOSEDEVICE)>(lib, "_C_CLOSEDEVICE");
  auto term = Bind<decltype(&_C_TERM)>(lib, "_C_TERM");
  auto close = Bind<decltype(&_C_CLOSECGI)>(lib, "_C_CLOSECGI");
  // Stays 2 when an entry is missing; 1 above means the library did not load, and otherwise init's
  // result replaces it.
  int16_t result = 2;
  if (open && init && openDevice && beginPic && beginBody && polygon && endPic && closeDevice && term && close) {
    HGLOBAL h = open();
    result = init(h, "", "TESTFILT.1", 0, setup, callback);
    if (result == CGI_OK) {
      openDevice(h, "");
      beginPic(h, "PICTURE");
      beginBody(h);
      const VdcPoint triangle[3] = {IntPoint(0, 0), IntPoint(100, 0), IntPoint(50, 80)};
      polygon(h, 3, triangle);
      if (withText) DrawText(lib, h);
      endPic(h);
      closeDevice(h);
      term(h);
    }
    // Runs after a failed init too, because the handle came from open; term is only for a
    // successful init.
    close(h);
  }
  FreeLibrary(lib);
  return result;
}

uint16_t CreateSetup(HINSTANCE, const char* iniPath, const char* mode, int16_t, int16_t) {
  ++g_state.creates;
  g_state.iniPath = iniPath ? iniPath : "";
  g_state.mode = mode ? mode : "";
  // Each create gives a different value, 0x4001 and then 0x4002, so a test can match the setup
  // later imported with or destroyed.
  g_state.setupMade = uint16_t(0x4000 + g_state.creates);
  return g_state.setupMade;
}
int16_t EditSetup(uint16_t, FARPROC, HWND) { return 0; }
int16_t DestroySetup(uint16_t setup) {
  ++g_state.destroys;
  g_state.setupDestroyed = setup;
  return 0;
}

int16_t ImportFile(int16_t, int16_t, const char*, const char*, const char* file, Request* request) {
  ++g_state.imports;
  g_state.file = file ? file : "";
  g_state.setupInRequest = request->setup;
  g_state.filterDirectory = request->filterDirectory ? request->filterDirectory : "";
  g_state.fontPath = request->fontPath ? request->fontPath : "";
  // The marker tells a null pointer from an empty string.
  g_state.empty = request->empty ? request->empty : "<null>";
  cgi::CgiCallbackBlock* cb = request->callback;
  if (!cb) return 1;
  g_state.callback = *cb;
  // The test callback must not resize the steps, since this loop is still iterating over them.
  for (const FilterStep& step : g_state.steps) {
    ++g_state.stepsRun;
    if (step.kind == FilterStep::kStatus) {
      int16_t answer = cb->status ? cb->status(cb->hostWord, step.type, step.code, step.p, step.q, 0,
                                               const_cast<int32_t*>(step.args))
                                  : int16_t(-1);
      // Stored before the stop check, so the answer that ends the run is listed too. On answer 1,
      // type 0 with code 3 goes on, while type 0 with code 0 or type 2 stops.
      g_state.answers.push_back(answer);
      // A filter stops when it is told to.
      if (answer == 1 && (step.type != 0 || step.code == 0)) break;
    } else if (step.kind == FilterStep::kDraw) {
      g_state.drawResult = DrawPicture(request->setup, cb, step.code == kDrawWithText);
    } else if (g_state.test) {
      // Passes a zero-based index that runs on over imports: after three steps, the next import
      // starts at 3.
      g_state.test(g_state.stepsRun - 1);
    }
  }
  return 0;
}

const KwzExport kExports[] = {
    {0, "CreateSetup", KWZ_PROC(CreateSetup)},
    {0, "EditSetup", KWZ_PROC(EditSetup)},
    {0, "DestroySetup", KWZ_PROC(DestroySetup)},
    {0, "ImportFile", KWZ_PROC(ImportFile)},
    {0, "TestFilterState", KWZ_PROC(State)},
};
const KwzExportTable kTable = {"TESTFILT", kExports, sizeof kExports / sizeof kExports[0]};

}  // namespace

extern "C" __attribute__((visibility("default"))) const KwzExportTable* KwzModuleExports() { return &kTable; }
