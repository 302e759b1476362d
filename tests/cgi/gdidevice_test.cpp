// The built-in device's life: opening on metafiles (standard, placeable,
// in memory), printers and host DCs, the state table of its dispatch, its
// inquiries, and closing with the placeable header and the results. Files
// it writes are read back by libwmf and ImageMagick where they are
// installed.
#include "cgi/gdihandlers.h"
#include "cgi/streams.h"
#include "cgi_fixture.h"

#include <cgipacket.h>
#include <win16/atm.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace cgi;
using cgitest::Bytes;
using cgitest::PacketFromText;

// The library names itself as the driver: packets go to its built-in device.
const KwzExport kSelfExports[1] = {{0, "dd_entry", KWZ_PROC(DD_ENTRY)}};
// Registration runs during static initialisation, before a test body can bind to "CGIGDI". The
// comma operator drops the call's result and yields true. The export table has to stand above this
// line, as objects in one source file are initialised in the order they are defined.
const bool kSelfRegistered = (KernelRegisterBuiltinModule("CGIGDI", kSelfExports, 1, FALSE), true);

// An instance bound to the built-in device with a set-up of the given
// device string.
class GdiBinding {
 public:
  // Writes the device string into a fresh set-up, then opens an instance and initialises it with
  // that set-up. The outcome is kept in result instead of being asserted here, so a test can also
  // check a refusal. The callback may be null.
  GdiBinding(const char* deviceSpec, const std::string& output, CgiCallbackBlock* callback,
             const char* driver = "CGIGDI") {
    setup = CreateDefaultSetup();
    if (auto* s = static_cast<FilterSetup*>(GlobalLock(setup))) {
      std::snprintf(s->deviceSpec, sizeof s->deviceSpec, "%s", deviceSpec);
      GlobalUnlock(setup);
    }
    h = _C_OPENCGI();
    // A writable copy in the object itself; a driver string longer than 63 characters would be
    // cut.
    std::snprintf(spec, sizeof spec, "%s", driver);
    result = _C_INIT(h, output.c_str(), spec, 0, setup.value, callback);
  }
  // Also runs after a refused open and after an explicit Close(), so _C_TERM may be called with no
  // device there or for a second time. The set-up goes last because the draw state points to it
  // while the device lives.
  ~GdiBinding() {
    _C_TERM(h);
    _C_CLOSECGI(h);
    DestroySetup(setup);
  }
  // Ends the device early, so that a test can check what was handed back while the binding is
  // still in scope. The destructor's own _C_TERM then comes second.
  int16_t Close() { return _C_TERM(h); }

  HGLOBAL h, setup;
  char spec[64];
  int16_t result;
};

// Gives a test its own scratch directory and makes sure no device outlives it. The device is
// reached through the global TheDevice(), so one left open would carry over into the next test.
class GdiDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kSelfRegistered);
    // The process id and the test name keep the directories of parallel test runs apart.
    dir_ = fs::temp_directory_path() / ("cgi_gdi_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The device is closed before the directory is removed, since closing may still write to or
    // delete a file in it.
    if (TheDevice()) CloseGdiDevice();
    fs::remove_all(dir_);
  }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  // A file that is missing or can't be opened gives an empty result, so callers check the size
  // before they index into the bytes.
  static Bytes ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The temporary stream replaces what the file held and is flushed and closed at the end of the
  // statement, so the text is on disk when the function returns.
  static void WriteHostFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

  // A rectangle filling a 2 by 1 inch picture at 1440 units per inch.
  static void DrawPicture() {
    HDC dc = TheDrawState()->outputDc;
    Rectangle(dc, 0, 0, 2880, 1440);
    int16_t* v = TheDevice()->deviceViewport;
    // The viewport is stored as x1, y1, x2, y2, with y1 the larger y. Closing adds 1 to both y
    // values, so 1439 and -1 come out as 1440 and 0, and the box reported is 0, 0, 2880, 1440.
    v[0] = 0;
    v[1] = 1439;
    v[2] = 2880;
    v[3] = -1;
  }
  fs::path dir_;
};

// Reads a little-endian 16-bit word. The offset isn't checked, so the caller must have made sure
// that at + 1 lies within the bytes.
uint16_t Word(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
uint32_t Long(const Bytes& b, size_t at) { return Word(b, at) | uint32_t(Word(b, at + 2)) << 16; }

// Returns what the command prints on its standard output. A command that can't be started gives an
// empty string, and the exit status is dropped, so callers judge by the text alone.
std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}
// The width or height attribute of the document's <svg> element, 0 when missing.
double SvgLength(const std::string& svg, const std::string& name) {
  size_t at = svg.find("<svg");
  size_t end = svg.find('>', at);
  // The leading space keeps a search for "width" from matching inside a longer name such as
  // "stroke-width". A match beyond the closing '>' belongs to another element and counts as
  // missing.
  size_t attr = svg.find(" " + name + "=\"", at);
  if (at == std::string::npos || attr == std::string::npos || attr > end) return 0;
  // The 3 covers the space, the equals sign and the opening quote: for "width" the number starts 8
  // characters after attr. atof stops at a unit suffix or the closing quote.
  return std::atof(svg.c_str() + attr + name.size() + 3);
}
// Asks the shell, so the program is looked up along PATH as it would be when RunCommand starts it.
bool Installed(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null").c_str()) == 0;
}

// ---- Opening -----------------------------------------------------------------------

TEST_F(GdiDeviceTest, DeviceSpecificationsGiveTheirTypeOrRefuse) {
  // The type is the number after the dot in the part before the first ';'. So "cgi_gdi.3;other.2"
  // gives 3, while "cgi_gdi;x.2" has no type and is refused. The type column is compared for
  // successful opens and not for refused ones.
  struct Case {
    const char* spec;
    int16_t result;
    int16_t type;
  } cases[] = {
      {"cgi_gdi.3", CGI_OK, 3},
      {"cgi_gdi.2", CGI_OK, 2},
      {"cgi_gdi.1", CGI_OK, 1},
      {"cgi_gdi.3;other.2", CGI_OK, 3},
      {"cgi_gdi.7", CGI_ERR_NO_DEVICE, 7},
      {"cgi_gdi.", CGI_ERR_NO_DEVICE, -1},
      {"cgi_gdi", CGI_ERR_NO_DEVICE, -1},
      {"cgi_gdi.0", CGI_ERR_NO_DEVICE, -1},
      {"cgi_gdi;x.2", CGI_ERR_NO_DEVICE, -1},
  };
  for (const Case& c : cases) {
    // The count is taken before the set-up is made and compared after the binding has left its
    // scope, so the set-up, the instance and the device must all have been given back by then.
    unsigned before = KernelTestLiveGlobalBlocks();
    {
      CgiCallbackBlock cb{};
      GdiBinding b(c.spec, "", &cb);
      EXPECT_EQ(b.result, c.result) << c.spec;
      if (c.result == CGI_OK) {
        ASSERT_NE(TheDevice(), nullptr);
        EXPECT_EQ(TheDevice()->deviceType, c.type) << c.spec;
        EXPECT_EQ(TheDevice()->frame.state, kStateInitialised);
        EXPECT_EQ(b.Close(), CGI_OK);
        EXPECT_NE(cb.memory, 0) << c.spec;
        // After the close the metafile belongs to the host. Without this call its memory would
        // show up as a leak in the block count below.
        DeleteMetaFile(HMETAFILE(cb.memory));
      }
      // Nothing of the device is left after a refused open or a close.
      EXPECT_EQ(TheDevice(), nullptr) << c.spec;
    }
    EXPECT_EQ(KernelTestLiveGlobalBlocks(), before) << c.spec;
  }
}

TEST_F(GdiDeviceTest, OutputNamesGetTheMetafileExtensionOnlyWithoutOne) {
  // The last case has a dot in the directory name, which must not be taken for an extension of the
  // file name.
  struct Case {
    const char* given;
    const char* written;
  } cases[] = {{"picture", "picture.wmf"},
               {"picture.dat", "picture.dat"},
               {"picture.wmf", "picture.wmf"},
               {"in.dir/picture", "in.dir/picture.wmf"}};
  fs::create_directories(dir_ / "in.dir");
  for (const Case& c : cases) {
    {
      GdiBinding b("cgi_gdi.3", PathOf(c.given), nullptr);
      ASSERT_EQ(b.result, CGI_OK) << c.given;
      EXPECT_STREQ(TheDevice()->outputName, PathOf(c.written).c_str());
      DrawPicture();
    }
    Bytes file = ReadHostFile(PathOf(c.written));
    ASSERT_GE(file.size(), 18u) << c.given;
    EXPECT_EQ(Word(file, 0), 2);  // a disk metafile's header
    // The size field at byte 6 of a metafile header counts 16-bit words, hence the doubling.
    EXPECT_EQ(Long(file, 6) * 2, file.size());
    // Two of the cases write picture.wmf. Removing it keeps the first one's file from standing in
    // for the later one's.
    fs::remove(PathOf(c.written));
  }
}

TEST_F(GdiDeviceTest, AnEmptyNameGivesAMemoryMetafileInTheCallbackBlock) {
  CgiCallbackBlock cb{};
  {
    GdiBinding b("cgi_gdi.3", "", &cb);
    ASSERT_EQ(b.result, CGI_OK);
    DrawPicture();
  }
  ASSERT_NE(cb.memory, 0);
  HMETAFILE mf(cb.memory);
  // GetMetaFileBits turns the metafile into a plain memory block, and mf may not be used
  // afterwards. SetMetaFileBits at the end turns the block back into a metafile so that
  // DeleteMetaFile can free it.
  HGLOBAL bits = GetMetaFileBits(mf);
  ASSERT_TRUE(bits);
  auto* p = static_cast<const uint8_t*>(GlobalLock(bits));
  Bytes bytes(p, p + GlobalSize(bits));
  GlobalUnlock(bits);
  EXPECT_EQ(Word(bytes, 0), 1);  // a memory metafile's header
  EXPECT_EQ(Long(bytes, 6) * 2, bytes.size());
  // The box and units per inch are not told outside millimetre mode.
  EXPECT_EQ(cb.unitsPerInch, 0);
  EXPECT_EQ(cb.bounds[0], 0);
  EXPECT_EQ(cb.bounds[1], 0);
  EXPECT_EQ(cb.bounds[2], 2880);
  EXPECT_EQ(cb.bounds[3], 1440);
  DeleteMetaFile(SetMetaFileBits(bits));
}

TEST_F(GdiDeviceTest, OwnSetUpGivesAStandardMetafileAndIsDestroyedAtClose) {
  unsigned before = KernelTestLiveGlobalBlocks();
  CgiCallbackBlock cb{};
  HGLOBAL h = _C_OPENCGI();
  // A set-up handle of 0 makes the library create its own. It notes this in setupCreated and must
  // destroy it at close, which the block count at the end checks.
  ASSERT_EQ(_C_INIT(h, "", "CGIGDI", 0, 0, &cb), CGI_OK);
  EXPECT_EQ(TheDevice()->deviceType, kTypeMetafileReference);
  EXPECT_STREQ(TheDevice()->deviceSpec, "cgi_gdi.3");
  EXPECT_EQ(TheDrawState()->setupCreated, 1);
  _C_TERM(h);
  _C_CLOSECGI(h);
  DeleteMetaFile(HMETAFILE(cb.memory));
  EXPECT_EQ(KernelTestLiveGlobalBlocks(), before);
}

TEST_F(GdiDeviceTest, OpenSetsTheSurfaceDefaultsAndPatterns) {
  GdiBinding b("cgi_gdi.1", "", nullptr);
  ASSERT_EQ(b.result, CGI_OK);
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  EXPECT_EQ(d->deviceClass, 4);
  EXPECT_EQ(d->colorsH, 255);
  EXPECT_EQ(d->raster, 1);
  EXPECT_EQ(d->surfaceLimits[2], 32767);
  EXPECT_EQ(d->backgroundMode, 1);
  EXPECT_EQ(s->devVpSpecMode, 2);
  EXPECT_EQ(s->drawingMode, 3);
  EXPECT_EQ(d->hatchMin, -37);
  EXPECT_EQ(d->patternMax, 32767);
  EXPECT_EQ(d->frame.packetCapacity, kDefaultPacketSize);
  EXPECT_EQ(d->frame.overflowCapacity, kDefaultOverflowSize);
  EXPECT_EQ(d->workBuffer.capacity, kDefaultOverflowSize);
  EXPECT_EQ(d->procs.polyline, DrawStyledPolyline);
  EXPECT_NE(d->transform.vdcToDevice, nullptr);
  // The pattern chain holds indices 1 to 8 in order; entry 8's first row is 0x77.
  std::vector<int16_t> indices;
  uint8_t lastFirstRow = 0;
  // The chain is linked by global handles, not pointers. An entry can be read only while it is
  // locked, so next is copied out before the unlock.
  for (HGLOBAL at = s->patternTable; at;) {
    auto* e = static_cast<GdiPatternEntry*>(GlobalLock(at));
    indices.push_back(e->index);
    EXPECT_EQ(e->width, 8);
    EXPECT_EQ(e->precision, 0);
    // The rows of the pattern lie directly behind the entry in the same block, so e + 1 points at
    // the first of them.
    lastFirstRow = reinterpret_cast<const uint8_t*>(e + 1)[0];
    HGLOBAL next = e->next;
    GlobalUnlock(at);
    at = next;
  }
  EXPECT_EQ(indices, (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(lastFirstRow, 0x77);
}

TEST_F(GdiDeviceTest, BandRasterComesFromTheLibrarySettings) {
  // Linked into the test the library has no module file: its settings file
  // is the one in the Windows directory.
  for (const char* value : {"TRUE", "FALSE", "true", static_cast<const char*>(nullptr)}) {
    // A null value deletes the key, which gives the absent case. It comes last, so the test leaves
    // no setting behind. The value has to be written before the binding, since the flag is
    // expected to be settled once the open returns.
    WritePrivateProfileString("cgi_gdi", "Band Raster Data", value, "ZMGDSF_2.INI");
    GdiBinding b("cgi_gdi.3", "", nullptr);
    ASSERT_EQ(b.result, CGI_OK);
    // An absent key counts as on. The comparison is case-sensitive, so "true" turns the setting
    // off just as "FALSE" does.
    bool on = !value || std::string(value) == "TRUE";
    EXPECT_EQ(TheDrawState()->bandRaster, on ? 1 : 0) << (value ? value : "(absent)");
  }
}

TEST_F(GdiDeviceTest, TypeManagerFontsAreUsableFromVersion15) {
  // With the major number in the low byte, 0x0501 is 1.5 and 0x0401 is 1.4. Version 2.0 is 0x0002,
  // which is smaller than 0x0401 as a plain number, so the bytes must be compared major first. The
  // last case is recent enough but not loaded.
  struct Case {
    bool loaded;
    WORD version;  // major in the low byte
    int16_t usable;
  } cases[] = {{true, 0x0501, 1}, {true, 0x0401, 0}, {true, 0x0002, 1}, {true, 0x0901, 1}, {false, 0x0502, 0}};
  for (const Case& c : cases) {
    AtmTestSetLoaded(c.loaded ? TRUE : FALSE);
    AtmTestSetVersion(c.version);
    {
      GdiBinding b("cgi_gdi.3", "", nullptr);
      ASSERT_EQ(b.result, CGI_OK);
      EXPECT_EQ(TheDrawState()->atmUsable, c.usable) << std::hex << c.version;
    }
  }
  // These settings hold for the whole process, so they are put back for the tests that follow.
  AtmTestSetLoaded(TRUE);
  AtmTestSetVersion(0);
}

TEST_F(GdiDeviceTest, AllocationFailuresAtOpenFreeEverything) {
  unsigned before = KernelTestLiveGlobalBlocks();
  int failures = 0;
  // Makes the first allocation fail, then the second and so on, so that a failure falls on each
  // step of the open in turn. Once nth is past the allocations an open makes, the open succeeds
  // and is closed normally.
  for (unsigned nth = 1; nth < 60; ++nth) {
    CgiCallbackBlock cb{};
    HGLOBAL setup = CreateDefaultSetup();
    DeviceOpenBlock block{};
    char spec[] = "CGIGDI";
    block.outputName = "";
    block.driverSpec = spec;
    block.packetSize = 512;
    block.overflowSize = 1024;
    block.setup = setup.value;
    block.callback = &cb;
    // Armed only after the set-up exists, and OpenGdiDevice is called directly, so the count
    // covers the allocations of the open itself. It is disarmed before the close, which must not
    // fail.
    KernelTestFailAllocation(nth);
    int16_t result = OpenGdiDevice(&block);
    KernelTestFailAllocation(0);
    if (result == CGI_OK) {
      CloseGdiDevice();
      if (cb.memory) DeleteMetaFile(HMETAFILE(cb.memory));
    } else {
      ++failures;
      EXPECT_TRUE(result == CGI_ERR_MEMORY || result == CGI_ERR_NO_DEVICE) << nth << ": " << result;
      EXPECT_EQ(TheDevice(), nullptr);
      EXPECT_EQ(cb.memory, 0) << "a refused open hands nothing back";
    }
    // The set-up was passed in by the caller, so the caller frees it whether or not the open
    // succeeded.
    DestroySetup(setup);
    EXPECT_EQ(KernelTestLiveGlobalBlocks(), before) << nth;
  }
  // Guards against a sweep that proves nothing: if the failure hook stopped working, the opens
  // would succeed and the checks above would not be reached.
  EXPECT_GT(failures, 10);
}

// The callback is a plain function, so its answer and its log are globals. A test sets the answer
// before it binds, and clears the log if it looks at the calls.
int16_t g_statusAnswer;
std::vector<std::array<int, 6>> g_statusCalls;
int16_t Status(uint16_t hostWord, int16_t op, int16_t code, int16_t d, int16_t e, int16_t f, void* args) {
  // The last number folds in whether args was given: f of 0 with null args gives 0, and f of 0
  // with args gives 1.
  g_statusCalls.push_back({hostWord, op, code, d, e, f + (args ? 1 : 0)});
  return g_statusAnswer;
}

TEST_F(GdiDeviceTest, TheHostsStatusCallbackMayCancelTheOpen) {
  for (int16_t answer : {0, 1}) {
    g_statusAnswer = answer;
    g_statusCalls.clear();
    CgiCallbackBlock cb{};
    cb.hostWord = 77;
    cb.status = Status;
    GdiBinding b("cgi_gdi.3", PathOf("cancel"), &cb);
    EXPECT_EQ(b.result, answer ? CGI_ERR_CANCEL : CGI_OK);
    ASSERT_EQ(g_statusCalls.size(), 1u);
    // The open asks the host once, passing on the host word from the callback block. An answer of
    // 0 lets it go on, and 1 makes it return CGI_ERR_CANCEL.
    EXPECT_EQ(g_statusCalls[0], (std::array<int, 6>{77, 0, -2, 100, 0, 0}));
    b.Close();
    // A cancelled open leaves no file and no metafile behind.
    EXPECT_EQ(fs::exists(PathOf("cancel.wmf")), answer == 0);
    EXPECT_EQ(cb.memory != 0, answer == 0);
    if (cb.memory) DeleteMetaFile(HMETAFILE(cb.memory));
    fs::remove(PathOf("cancel.wmf"));
  }
}

TEST_F(GdiDeviceTest, AFilePresentBeforeAFailedOpenSurvivesIt) {
  std::string path = PathOf("kept.wmf");
  g_statusAnswer = 1;
  CgiCallbackBlock cancel{};
  cancel.status = Status;
  // The refusals come from an unknown type, a missing type, a cancelling host, and type 4 with
  // neither a host DC nor a printer driver after the driver name.
  struct Case {
    const char* spec;
    CgiCallbackBlock* cb;
    int16_t result;
  } cases[] = {{"cgi_gdi.7", nullptr, CGI_ERR_NO_DEVICE},
               {"cgi_gdi", nullptr, CGI_ERR_NO_DEVICE},
               {"cgi_gdi.3", &cancel, CGI_ERR_CANCEL},
               {"cgi_gdi.4", nullptr, CGI_ERR_NO_DEVICE}};
  for (const Case& c : cases) {
    // Written anew for each case, so that damage done by one case can't show up in the next.
    WriteHostFile(path, "the user's file");
    {
      GdiBinding b(c.spec, path, c.cb);
      EXPECT_EQ(b.result, c.result) << c.spec;
    }
    const std::string kept = "the user's file";
    EXPECT_EQ(ReadHostFile(path), Bytes(kept.begin(), kept.end())) << c.spec;
  }
}

TEST_F(GdiDeviceTest, AMetafileThatCannotBeWrittenIsRemovedAtClose) {
  std::string path = PathOf("broken.wmf");
  {
    GdiBinding b("cgi_gdi.3", path, nullptr);
    ASSERT_EQ(b.result, CGI_OK);
    DrawPicture();
    // Writes fail only from here on, after the open has succeeded, so the error arises when the
    // metafile is finished.
    KernelTestFailWritesAfter(0);
    // Close device is ignored in the initialised state, so open device has to be sent first for
    // the close to reach its handler.
    DD_ENTRY(DD_WRITE, PacketFromText("1:").data(), 4);
    Bytes close = PacketFromText("2:");
    DD_ENTRY(DD_WRITE, close.data(), 4);
    // Writing is switched back on before the assertions, as a failed ASSERT leaves the function
    // and would pass the failure on to later tests.
    KernelTestFailWritesAfter(0xFFFFFFFF);
    ASSERT_NE(TheDevice(), nullptr);
    // The failed close still brings the device back to the initialised state. The failure is
    // reported through the error stack, together with the opcode that caused it.
    EXPECT_EQ(TheDevice()->frame.state, kStateInitialised);
    ASSERT_GE(TheDevice()->frame.stackCount, 1);
    EXPECT_EQ(TheDevice()->frame.stack[0].code, CGI_ERR_GDI);
    EXPECT_EQ(TheDevice()->frame.stack[0].opcode, OP_ENDMF);
  }
  EXPECT_FALSE(fs::exists(path));
}

// ---- Closing: the placeable header -------------------------------------------------

TEST_F(GdiDeviceTest, PlaceableFilesStartWithTheirHeaderAndChecksum) {
  std::string path = PathOf("placeable.wmf");
  CgiCallbackBlock cb{};
  {
    GdiBinding b("cgi_gdi.2", path, &cb);
    ASSERT_EQ(b.result, CGI_OK);
    DrawPicture();
  }
  Bytes file = ReadHostFile(path);
  ASSERT_GE(file.size(), 60u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{0xD7, 0xCD, 0xC6, 0x9A}));
  EXPECT_EQ(Word(file, 4), 0);
  EXPECT_EQ(int16_t(Word(file, 6)), 0);
  EXPECT_EQ(int16_t(Word(file, 8)), 0);  // y2 + 1
  EXPECT_EQ(int16_t(Word(file, 10)), 2880);
  EXPECT_EQ(int16_t(Word(file, 12)), 1440);  // y1 + 1
  EXPECT_EQ(Word(file, 14), 1440);
  EXPECT_EQ(Long(file, 16), 0u);
  uint16_t sum = 0;
  // The checksum is the exclusive or of the ten words before it, at bytes 0 to 18.
  for (int i = 0; i < 10; ++i) sum ^= Word(file, 2 * i);
  EXPECT_EQ(Word(file, 20), sum);
  // The metafile header follows, its size 11 words (the placeholder record)
  // less than what GDI wrote: exactly the rest of the file.
  EXPECT_EQ(Word(file, 22), 2);
  EXPECT_EQ(Word(file, 24), 9);
  // The placeable header takes 22 bytes and is not counted in the metafile's own size, so that
  // field lies at 22 + 6 = 28 and covers the file less those 22 bytes.
  EXPECT_EQ(Long(file, 28) * 2, file.size() - 22);
  // Its largest record is the rectangle's (7 words), no longer the
  // placeholder's (11), so readers do not read past the end.
  EXPECT_EQ(Long(file, 34), 7u);
  // The first record after the header is one the picture drew.
  uint16_t function = Word(file, 40 + 4);
  EXPECT_NE(function, 0x0626) << "the placeholder comment is still there";
  EXPECT_EQ(cb.bounds[2], 2880);
  // The host gets the handle of the metafile on disk.
  ASSERT_NE(cb.memory, 0);
  EXPECT_TRUE(DeleteMetaFile(HMETAFILE(cb.memory)));
}

TEST_F(GdiDeviceTest, MillimetreModeIsHeldTo1440UnitsPerInch) {
  // At 2880 units per inch the header is held to 1440 and the box shrinks by the same half, so
  // 1000 becomes 500. At or below 1440 the box keeps its numbers. 0.5 is raised to 1, as the field
  // holds whole units and must not be 0. The bottom is one more because of the 1 added to y1.
  struct Case {
    double unitsPerInch;
    uint16_t header;
    int16_t right, bottom;
  } cases[] = {{2880, 1440, 500, 501}, {1440, 1440, 1000, 1001}, {720, 720, 1000, 1001}, {0.5, 1, 1000, 1001}};
  for (const Case& c : cases) {
    std::string path = PathOf("mm.wmf");
    CgiCallbackBlock cb{};
    {
      GdiBinding b("cgi_gdi.2", path, &cb);
      ASSERT_EQ(b.result, CGI_OK);
      // Set after the open, which puts mode 2 here. Mode 1 is the millimetre mode, and metricScale
      // is then millimetres per unit: 25.4 / 1440 is about 0.0176.
      TheDrawState()->devVpSpecMode = 1;
      TheDrawState()->metricScale = 25.4 / c.unitsPerInch;
      int16_t* vdc = TheDevice()->vdcExtent;
      vdc[0] = vdc[1] = 0;
      vdc[2] = vdc[3] = 1000;
      int16_t* v = TheDevice()->deviceViewport;
      v[0] = 0;
      v[1] = 1000;
      v[2] = 1000;
      v[3] = 0;
      Rectangle(TheDrawState()->outputDc, 0, 0, 1000, 1000);
    }
    Bytes file = ReadHostFile(path);
    ASSERT_GE(file.size(), 40u);
    EXPECT_EQ(Word(file, 14), c.header) << c.unitsPerInch;
    EXPECT_EQ(int16_t(Word(file, 10)), c.right) << c.unitsPerInch;
    EXPECT_EQ(int16_t(Word(file, 12)), c.bottom) << c.unitsPerInch;
    // In this mode the host is told the units per inch, and it gets the limited value from the
    // header, not the one that was set.
    EXPECT_EQ(cb.unitsPerInch, c.header);
    EXPECT_EQ(cb.bounds[2], c.right);
    DeleteMetaFile(HMETAFILE(cb.memory));
    fs::remove(path);
  }
}

TEST_F(GdiDeviceTest, AMemoryPlaceableMetafileIsRewrittenInItsBits) {
  CgiCallbackBlock cb{};
  {
    GdiBinding b("cgi_gdi.2", "", &cb);
    ASSERT_EQ(b.result, CGI_OK);
    DrawPicture();
  }
  HGLOBAL bits = GetMetaFileBits(HMETAFILE(cb.memory));
  ASSERT_TRUE(bits);
  auto* p = static_cast<const uint8_t*>(GlobalLock(bits));
  Bytes bytes(p, p + GlobalSize(bits));
  GlobalUnlock(bits);
  ASSERT_GE(bytes.size(), 40u);
  // The bits themselves now start with the placeable key, so the metafile header begins at byte
  // 22, as it does in a file.
  EXPECT_EQ(Long(bytes, 0), 0x9AC6CDD7u);
  EXPECT_EQ(Long(bytes, 28) * 2, bytes.size() - 22);
  GlobalFree(bits);
}

TEST_F(GdiDeviceTest, TheHostResultRecordTakesTheMetafileHandle) {
  HostResultRecord result{};
  CgiCallbackBlock cb{};
  GdiBinding b("cgi_gdi.3", "", &cb);
  ASSERT_EQ(b.result, CGI_OK);
  // The draw state exists only once the device is open, so the record is hooked in here. It is
  // declared before the binding and so outlives it. When it is present it takes the handle, and
  // the callback block's memory stays 0.
  TheDrawState()->setup->hostResult = &result;
  b.Close();
  EXPECT_NE(result.metafile, 0);
  EXPECT_EQ(cb.memory, 0);
  DeleteMetaFile(HMETAFILE(result.metafile));
}

// ---- Outside readers ---------------------------------------------------------------

TEST_F(GdiDeviceTest, OutsideReadersTakeTheMetafilesAtTheirSize) {
  bool svg = Installed("wmf2svg"), magick = Installed("identify");
  // One reader is enough to run the test; each is checked below only if it is there.
  if (!svg && !magick) GTEST_SKIP() << "neither wmf2svg nor ImageMagick is installed";
  for (const char* spec : {"cgi_gdi.2", "cgi_gdi.3"}) {
    // spec[8] is the type digit, so the files are outside2.wmf and outside3.wmf.
    std::string path = PathOf(std::string("outside") + spec[8] + ".wmf");
    {
      GdiBinding b(spec, path, nullptr);
      ASSERT_EQ(b.result, CGI_OK);
      DrawPicture();
    }
    if (svg) {
      std::string out = RunCommand("wmf2svg " + path + " 2>/dev/null");
      double w = SvgLength(out, "width"), h = SvgLength(out, "height");
      // Rules out a missing size before the division. Only the ratio is compared, 2880 / 1440 = 2,
      // so the unit of the SVG lengths doesn't matter.
      ASSERT_GT(w * h, 0) << spec << ": " << out.substr(0, 300);
      EXPECT_NEAR(w / h, 2.0, 0.05) << spec << ": " << out.substr(0, 300);
      EXPECT_NE(out.find("<rect"), std::string::npos) << spec;
    }
    if (magick) {
      std::string out = RunCommand("identify -format '%w %h' " + path + " 2>/dev/null");
      int w = 0, h = 0;
      ASSERT_EQ(std::sscanf(out.c_str(), "%d %d", &w, &h), 2) << spec << ": " << out;
      // 2 by 1 inches at ImageMagick's 72 dots per inch (the standard
      // metafile's box is that of the rectangle drawn, with its pen).
      EXPECT_NEAR(w, 144, 1.5) << spec << ": " << out;
      EXPECT_NEAR(h, 72, 1.5) << spec << ": " << out;
    }
  }
}

// ---- Printers and host DCs ---------------------------------------------------------

TEST_F(GdiDeviceTest, APrinterJobEndsAtClose) {
  std::string path = PathOf("job.ppm");
  {
    // The part of the driver string after the colon names the printer driver, and the output name
    // is where the job goes.
    GdiBinding b("cgi_gdi.4", path, nullptr, "CGIGDI:RASTER");
    ASSERT_EQ(b.result, CGI_OK);
    GdiDrawState* s = TheDrawState();
    EXPECT_EQ(s->printerDcCreated, 1);
    EXPECT_EQ(s->referenceDc, s->outputDc);
    EXPECT_STREQ(s->printerDriver, "RASTER");
    EXPECT_EQ(TheDevice()->deviceClass, 0);
    EXPECT_EQ(TheDevice()->surfaceWidth, GetDeviceCaps(s->outputDc, HORZRES));
    EXPECT_EQ(TheDevice()->raster, 1);
    Bytes open = PacketFromText("1:");
    DD_ENTRY(DD_WRITE, open.data(), 4);
    EXPECT_EQ(TheDevice()->frame.state, kStateOpen);
    EXPECT_NE(s->abortProc, nullptr);
    // The picture's begin starts the document; here the test does.
    DOCINFO info{sizeof(DOCINFO), "", nullptr};
    ASSERT_GT(StartDoc(s->outputDc, &info), 0);
    ASSERT_GT(StartPage(s->outputDc), 0);
    Rectangle(s->outputDc, 10, 10, 200, 100);
    ASSERT_GT(EndPage(s->outputDc), 0);
    // Ending the page doesn't produce the file yet; the job is written out when close device ends
    // the document.
    EXPECT_FALSE(fs::exists(path));
    Bytes close = PacketFromText("2:");
    DD_ENTRY(DD_WRITE, close.data(), 4);
    EXPECT_EQ(TheDevice()->frame.state, kStateInitialised);
    // Close device gives up the printer DC, but the draw state stays until termination, so s may
    // still be read here.
    EXPECT_FALSE(s->outputDc);
  }
  Bytes job = ReadHostFile(path);
  ASSERT_GE(job.size(), 2u);
  EXPECT_EQ(job[0], 'P');
  EXPECT_EQ(job[1], '6');
}

TEST_F(GdiDeviceTest, AHostDcIsDrawnIntoAndKept) {
  HDC host = CreateCompatibleDC(HDC());
  // A fresh memory DC has just a 1 by 1 monochrome bitmap, so a real one is selected to draw on.
  HBITMAP bm = CreateBitmap(32, 32, 1, 24, nullptr);
  HGDIOBJ old = SelectObject(host, bm);
  for (const char* spec : {"cgi_gdi.5", "cgi_gdi.4", "cgi_gdi.3"}) {
    CgiCallbackBlock cb{};
    // A DC from the host takes the place of the one the device would make, for the metafile and
    // printer types as well as for type 5. The 99 is a stale value that must be cleared, since no
    // metafile results.
    cb.outputDc = host.value;
    cb.memory = 99;
    {
      GdiBinding b(spec, "", &cb);
      ASSERT_EQ(b.result, CGI_OK) << spec;
      EXPECT_EQ(TheDrawState()->outputDc, host);
      EXPECT_EQ(TheDevice()->deviceClass, 4) << "a host's DC is not asked";
    }
    EXPECT_EQ(cb.memory, 0) << spec;
    EXPECT_NE(GetDeviceCaps(host, HORZRES), 0) << "the host's DC is not deleted";
  }
  // The old bitmap is selected back first, because GDI doesn't delete a bitmap that is still
  // selected into a DC.
  SelectObject(host, old);
  DeleteObject(bm);
  DeleteDC(host);
}

// ---- Dispatch ----------------------------------------------------------------------

TEST(GdiDispatch, TheTableHolds81SlotsAndPopIsAnsweredInAnyErrorStackState) {
  int used = 0;
  // An opcode of 0 marks a free slot. The 81 used ones are expected to end at slot 80, with slot
  // 81 empty.
  for (int i = 0; i < kDispatchSlots; ++i) used += DispatchTable()[i].opcode != 0;
  EXPECT_EQ(used, 81);
  EXPECT_EQ(DispatchTable()[80].opcode, OP_INQDEVICESPEC);
  EXPECT_EQ(DispatchTable()[81].handler, nullptr);
}

TEST_F(GdiDeviceTest, StatesDecideWhichElementsAreHandled) {
  GdiBinding b("cgi_gdi.3", "", nullptr);
  ASSERT_EQ(b.result, CGI_OK);
  struct Case {
    uint16_t state;
    uint16_t opcode;
    bool handled;
  } cases[] = {
      {0x0001, OP_BEGINMF, true},     {0x0002, OP_BEGINMF, false},       {0x0001, OP_SETUP, true},
      {0x0001, OP_ENDMF, false},      {0x0002, OP_ENDMF, true},          {0x0040, OP_ENDMF, true},
      {0x0002, OP_POLYLINE, false},   {0x0004, OP_POLYLINE, false},      {0x0008, OP_POLYLINE, true},
      {0x0020, OP_POLYLINE, true},    {0x0100, OP_POLYLINE, true},       {0x0008, OP_POLYMARKER, true},
      {0x0020, OP_POLYMARKER, false}, {0x0010, OP_BEGINPIC, true},       {0x0008, OP_BEGINPIC, false},
      {0x0008, OP_ENDFIGURE, false},  {0x0020, OP_ENDFIGURE, true},      {0x0100, OP_NEWREGION, true},
      {0x0040, OP_APPENDTEXT, true},  {0x0080, OP_LINECOLR, true},       {0x0080, OP_VDCEXTENT, true},
      {0x0040, OP_TEXTFONTIND, true}, {0x0040, OP_LINECOLR, false},      {0x0002, OP_FONTLIST, true},
      {0x0004, OP_FONTLIST, false},   {0x0010, OP_INQBACKGCOLR, false},  {0x0008, OP_INQBACKGCOLR, true},
      {0x0001, OP_ESCAPE, true},      {0x0100, OP_PATTABLE, true},       {0x8000, OP_PATTABLE, false},
      {0x8000, OP_LINECOLR, true},    {0x0001, OP_INQDEVICESPEC, false}, {0x0100, OP_INQDEVICESPEC, true},
      {0x0008, OP_LINEIND, false},    {0x0008, OP_ASFS, false},          {0x0008, OP_PELARRAY, false},
      {0x0008, OP_NOOP, false},
  };
  for (const Case& c : cases) {
    // The state is set directly, without sending the elements that would lead to it. An element
    // refused in a state yields NoopElementHandler, not null, so the caller can call the result
    // without a test.
    TheDevice()->frame.state = c.state;
    EXPECT_EQ(FindElementHandler(c.opcode) != NoopElementHandler, c.handled)
        << "state " << std::hex << c.state << std::dec << " opcode " << c.opcode;
  }
  // Pop error stack: every state with a bit of 0x017F, never 0x0080 or 0x8000 alone.
  for (int bit = 0; bit < 16; ++bit) {
    uint16_t state = uint16_t(1u << bit);
    TheDevice()->frame.state = state;
    // 0x017F has bits 0 to 6 and bit 8 set, so the states from 0x0200 up are refused as well.
    EXPECT_EQ(FindElementHandler(OP_POPERRORSTACK) == HandlePopErrorStack, (state & 0x017F) != 0) << state;
  }
  // Puts back the state the open left, so that the binding's destructor closes the device as
  // usual.
  TheDevice()->frame.state = kStateInitialised;
}

TEST_F(GdiDeviceTest, TheDirectRoadSkipsTheStateTest) {
  GdiBinding b("cgi_gdi.3", "", nullptr);
  ASSERT_EQ(b.result, CGI_OK);
  TheDevice()->frame.state = kStateInitialised;
  EXPECT_EQ(DirectElementHandler(OP_POLYLINE), DrawPolylineElement);
  // Line index and aspect source flags were refused by the state test above, yet they have real
  // handlers, which can be reached this way.
  EXPECT_EQ(DirectElementHandler(OP_LINEIND), SetBundleIndex);
  EXPECT_EQ(DirectElementHandler(OP_ASFS), SetAspectSourceFlags);
  EXPECT_EQ(DirectElementHandler(OP_MFVERSION), NoopElementHandler);
  EXPECT_EQ(DirectElementHandler(OP_INQVDCEXTENT), InquireVdcExtent);
}

// Writes the packet through the device entry and reads what it answers.
Bytes Exchange(const std::string& text) {
  Bytes packet = PacketFromText(text);
  DD_ENTRY(DD_WRITE, packet.data(), uint16_t(packet.size()));
  uint8_t reply[64] = {};
  int16_t n = DD_ENTRY(DD_READ, reply, sizeof reply);
  // A negative count is treated as no answer, so an ignored element and a failed read both come
  // back empty.
  return Bytes(reply, reply + std::max<int16_t>(n, 0));
}

// Builds an expected answer as 16-bit words; negative numbers go in as their two's complement.
Bytes Words(std::initializer_list<int> words) {
  Bytes b;
  for (int w : words) cgitest::PutWord(b, w);
  return b;
}

TEST_F(GdiDeviceTest, InquiriesAnswerThroughTheDeviceEntry) {
  GdiBinding b("cgi_gdi.3", "", nullptr);
  ASSERT_EQ(b.result, CGI_OK);
  GdiDevice* d = TheDevice();
  // Before open device the inquiries of an open device are ignored.
  EXPECT_TRUE(Exchange("646:").empty());
  EXPECT_TRUE(Exchange("1:").empty());
  ASSERT_EQ(d->frame.state, kStateOpen);
  const int16_t vdc[4] = {-10, -20, 300, 400}, viewport[4] = {1, 2, 3, 4};
  std::copy(vdc, vdc + 4, d->vdcExtent);
  std::copy(viewport, viewport + 4, d->deviceViewport);
  d->backgroundSet = 1;
  TheDrawState()->colorTable[0] = 10;
  TheDrawState()->colorTable[1] = 20;
  TheDrawState()->colorTable[2] = 30;
  EXPECT_EQ(Exchange("646:"), Words({-10, -20, 300, 400}));
  // Viewport elements 0, 3, 1 and 2 are sent in that order, while the VDC extent above goes out as
  // it is stored.
  EXPECT_EQ(Exchange("648:"), Words({1, 4, 2, 3}));
  EXPECT_EQ(Exchange("2051:"), Words({0, 0, 32767, 32767, 0, 0}));
  EXPECT_EQ(Exchange("4226:"), Words({255, 255, 0, 1, 1, 0}));
  EXPECT_EQ(Exchange("4227:"), Words({4}));
  // The text comes back bare, with neither a length in front nor a terminating zero.
  EXPECT_EQ(Exchange("4228:"), Bytes({'c', 'g', 'i', '_', 'g', 'd', 'i', '.', '3'}));
  // The background colour only from the picture descriptor on.
  EXPECT_TRUE(Exchange("647:").empty());
  // The state is moved by hand; the colour is the first three entries of the colour table set
  // above.
  d->frame.state = kStateBody;
  EXPECT_EQ(Exchange("647:"), Bytes({10, 20, 30}));
  // Close device returns to the initialised state; open device is taken again.
  Exchange("2:");
  EXPECT_EQ(d->frame.state, kStateInitialised);
  EXPECT_TRUE(Exchange("4227:").empty());
}

TEST_F(GdiDeviceTest, ElementFunctionsReachTheHandlersWithoutTheStateTest) {
  GdiBinding b("cgi_gdi.3", "", nullptr);
  ASSERT_EQ(b.result, CGI_OK);
  ASSERT_EQ(TheDevice()->frame.state, kStateInitialised);
  // Through the entry the display surface is not asked before open device;
  // an element function calls its handler in place.
  VdcCell limits[4] = {};
  // Starts at -1 so that a written zero can be told from a value left alone.
  int32_t size[2] = {-1, -1};
  _CINQDISPSURF(b.h, limits, size);
  EXPECT_EQ(CellWord(limits[2]), 32767);
  EXPECT_EQ(CellWord(limits[3]), 32767);
  EXPECT_EQ(size[0] & 0xFFFF, 0);
  // Open and close device through the instance.
  _C_OPENDEVICE(b.h, "");
  EXPECT_EQ(TheDevice()->frame.state, kStateOpen);
  _C_CLOSEDEVICE(b.h);
  EXPECT_EQ(TheDevice()->frame.state, kStateInitialised);
}

TEST_F(GdiDeviceTest, ASecondCloseDeviceKeepsTheFirstResults) {
  CgiCallbackBlock cb{};
  GdiBinding b("cgi_gdi.3", "", &cb);
  ASSERT_EQ(b.result, CGI_OK);
  Exchange("1:");
  Exchange("2:");
  // The handle is delivered by close device itself. A second round of open and close, and then the
  // termination, must leave it alone, so there is one metafile to delete at the end.
  uint16_t first = cb.memory;
  ASSERT_NE(first, 0);
  Exchange("1:");
  Exchange("2:");
  EXPECT_EQ(cb.memory, first);
  b.Close();
  EXPECT_EQ(cb.memory, first);
  DeleteMetaFile(HMETAFILE(first));
}

TEST_F(GdiDeviceTest, OpenDeviceEmptiesTheErrorStack) {
  GdiBinding b("cgi_gdi.3", "", nullptr);
  ASSERT_EQ(b.result, CGI_OK);
  // Pushed while the device is still in the initialised state, as an error from before open device
  // would be.
  PushError(TheDevice()->frame, 1025, 303);
  ASSERT_EQ(TheDevice()->frame.stackCount, 1);
  Exchange("1:");
  EXPECT_EQ(TheDevice()->frame.stackCount, 0);
  EXPECT_EQ(TheDrawState()->abortProc, nullptr) << "only printers get an abort procedure";
}

TEST_F(GdiDeviceTest, TheSetUpMessageIsShownInABox) {
  GdiBinding b("cgi_gdi.3", "", nullptr);
  ASSERT_EQ(b.result, CGI_OK);
  struct Case {
    std::string packet;
    std::string shown;
  } cases[] = {
      {"255: s'Choose a printer'", "Choose a printer"},
      {"255: 40 'short'", "short"},  // a count past the packet reads only the packet
      {"255: s'" + std::string(200, 'x') + "'", std::string(143, 'x')},
  };
  for (const Case& c : cases) {
    MessageBoxJournalClear();
    MessageBoxScriptAnswers({IDOK});
    Exchange(c.packet);
    ASSERT_EQ(MessageBoxJournal().size(), 1u) << c.packet.substr(0, 20);
    EXPECT_EQ(MessageBoxJournal().back().caption, "d_setup");
    EXPECT_EQ(MessageBoxJournal().back().text, c.shown);
  }
  MessageBoxJournalClear();
  Exchange("255:");  // no payload: nothing to show
  EXPECT_TRUE(MessageBoxJournal().empty());
}

}  // namespace
