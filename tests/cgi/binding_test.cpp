// Binding an instance: drivers by name with their version checked, a host's
// own device entry, directories and paths, and the library's exports.
#include "cgi_fixture.h"

#include "cgi/exports.h"

#include <dlfcn.h>

#include <set>

namespace {

using namespace cgi;
using cgitest::PacketFromText;
using cgitest::PacketText;
using cgitest::RecorderBinding;

// Binds instances to a recording driver, a host's callback and the library's built-in device, and
// checks what reaches each of them. RecorderBinding loads the recorder itself, so its state can be
// read while an instance draws into the same module; packets are compared as text. The order is
// the same throughout: open, set paths, initialise, draw, terminate, close. The LoadedLibrary
// tests make these calls through addresses looked up in the shared library instead of the linked
// functions.
TEST(Binding, DriverSpecificationWithPortLoadsTheNameAndHandsThePortToTheDevice) {
  RecorderBinding b("CGIRECORDER.DLL:LPT1");
  ASSERT_EQ(b.initResult, 0);
  EXPECT_EQ(b.rec->opens, 1);
  EXPECT_EQ(b.rec->driverSpec, "CGIRECORDER.DLL:LPT1");
  // The port is cut off for the file name only; the specification above keeps it.
  EXPECT_EQ(b.rec->driverPath, std::string(KWZ_CGI_DRIVER_DIR) + "\\CGIRECORDER.DLL");
  EXPECT_EQ(b.rec->outputName, "picture.cgm");
  EXPECT_EQ(b.rec->packetSize, kDefaultPacketSize);
  EXPECT_GT(b.rec->overflowSize, kDefaultPacketSize);
  EXPECT_EQ(b.rec->cgiInstance, b.h.value);
  // A second binding keeps the first.
  EXPECT_EQ(_C_INIT(b.h, "", "OTHER.DLL", 0, 0, nullptr), 0);
  EXPECT_EQ(b.rec->opens, 1);
  // Terminated here to read the close count; the fixture's destructor then calls _C_TERM once more
  // on an instance that is no longer bound.
  EXPECT_EQ(_C_TERM(b.h), 0);
  EXPECT_EQ(b.rec->closes, 1);
}

TEST(Binding, DriversOfAnotherVersionOrMissingAreRefusedAndNotKept) {
  {
    RecorderBinding probe;  // holds the recorder loaded to reach its state
    probe.rec->version = 0x01080005;
    HGLOBAL h = _C_OPENCGI();
    __CSPATHS(h, KWZ_CGI_DRIVER_DIR, "", "");
    HINSTANCE lib = GetModuleHandle("CGIRECORDER");
    int before = GetModuleUsage(lib);
    EXPECT_EQ(_C_INIT(h, "", "CGIRECORDER.DLL", 0, 0, nullptr), CGI_ERR_NO_DRIVER);
    // The probe keeps the module loaded, so an unchanged count means that the refused binding gave
    // back its own reference.
    EXPECT_EQ(GetModuleUsage(lib), before);
    EXPECT_EQ(probe.rec->opens, 1);  // only the probe's own
    _C_CLOSECGI(h);
  }
  HGLOBAL h = _C_OPENCGI();
  __CSPATHS(h, KWZ_CGI_DRIVER_DIR, "", "");
  EXPECT_EQ(_C_INIT(h, "", "NOSUCH.DLL", 0, 0, nullptr), CGI_ERR_NO_DRIVER);
  _C_CLOSECGI(h);
}

// The entry is a plain function pointer without a context argument, so its packets have to go to a
// global.
std::vector<cgitest::Bytes> g_hostPackets;
// Answers a write with the number of bytes taken and any other request with 0, which is enough for
// _C_INIT to succeed.
int16_t HostEntry(int16_t type, void* buffer, uint16_t length) {
  if (type == DD_WRITE) {
    auto* b = static_cast<uint8_t*>(buffer);
    g_hostPackets.emplace_back(b, b + length);
    return int16_t(length);
  }
  return 0;
}

TEST(Binding, HostDeviceEntryBindsWithoutLoadingAndTakesTheLatestCallback) {
  CgiCallbackBlock cb{};
  cb.entry = HostEntry;
  cb.hostWord = 3;
  HGLOBAL h = _C_OPENCGI();
  // The name would fail if it were looked up, as the test above shows, so success means the
  // callback's entry was used instead.
  EXPECT_EQ(_C_INIT(h, "", "NOSUCH.DLL", 0, 0, &cb), 0);
  CgiCallbackBlock second{};
  second.hostWord = 9;
  // The second block has no entry: the host word changes to 9 while HostEntry stays in place.
  EXPECT_EQ(_C_INIT(h, "", "", 0, 0, &second), 0);
  {
    // The inner scope ends the lock before _CLINE works on the same instance.
    InstanceLock in(h);
    EXPECT_EQ(in->library, 1);
    EXPECT_EQ(in->hostWord, 9);
    EXPECT_EQ(in->entry, &HostEntry);
  }
  g_hostPackets.clear();
  const VdcPoint p = IntPoint(5, 6);
  _CLINE(h, 1, &p);
  ASSERT_EQ(g_hostPackets.size(), 1u);
  EXPECT_EQ(PacketText(g_hostPackets[0]), PacketText(PacketFromText("1025: 5 6")));
  _C_TERM(h);
  _C_CLOSECGI(h);
}

TEST(Binding, UnboundInstancesSendNothing) {
  HGLOBAL h = _C_OPENCGI();
  const VdcPoint p = IntPoint(5, 6);
  EXPECT_EQ(_CLINE(h, 1, &p), 0);
  EXPECT_EQ(_C_INTERPITEM(h, nullptr, nullptr), 0);
  EXPECT_EQ(_C_CLOSECGI(h), 0);
}

TEST(Binding, InterpItemWritesHeaderThenData) {
  RecorderBinding b;
  // Drops whatever binding wrote, so that only the item's own writes are counted.
  b.rec->writes.clear();
  // Words are stored low byte first: 0x01, 0x04 is opcode 1025, and 4, 0 is the length of the data
  // that follows.
  const uint8_t header[4] = {0x01, 0x04, 4, 0};
  const uint8_t data[4] = {1, 0, 2, 0};
  _C_INTERPITEM(b.h, header, data);
  EXPECT_EQ(b.rec->writes, (std::vector<uint16_t>{4, 4}));
  ASSERT_EQ(b.rec->packets.size(), 1u);
  EXPECT_EQ(PacketText(b.rec->packets[0]), PacketText(PacketFromText("1025: 1 2")));
}

TEST(Paths, DirectoriesAndFileNames) {
  struct Dir {
    const char* in;
    const char* out;
  };
  // A separator is added only where one is needed: a bare drive, an empty string and a directory
  // already ending in either slash stay as they are.
  for (Dir d : {Dir{"C:\\FILTERS", "C:\\FILTERS\\"}, Dir{"C:\\F\\", "C:\\F\\"}, Dir{"D:", "D:"}, Dir{"", ""},
                Dir{"/opt/f/", "/opt/f/"}}) {
    char out[kPathChars];
    NormaliseDirectory(out, d.in);
    EXPECT_STREQ(out, d.out) << d.in;
  }
  std::string longDir(126, 'a');
  char out[kPathChars];
  NormaliseDirectory(out, longDir.c_str());
  EXPECT_STREQ(out, "");

  struct Name {
    const char* name;
    const char* ext;
    const char* out;
  };
  // A plain extension is used only when the name has none, so PROFILE.CFG keeps its own. A leading
  // '=' forces it, and only three characters count: "=INIX" turns PROFILE.CFG into PROFILE.INI.
  for (Name n : {Name{"MOCGM.6", nullptr, "D\\MOCGM.6"}, Name{"PROFILE", "INI", "D\\PROFILE.INI"},
                 Name{"PROFILE.CFG", "INI", "D\\PROFILE.CFG"}, Name{"PROFILE.CFG", "=INIX", "D\\PROFILE.INI"},
                 Name{"averylongdrivername.so", nullptr, "D\\averylongdrivername.so"}}) {
    char path[kPathChars] = "D\\";
    AppendFileName(path, n.name, n.ext);
    EXPECT_STREQ(path, n.out) << n.name;
  }
  // A name that does not fit is refused, never cut to another name.
  char path[kPathChars] = "D\\";
  AppendFileName(path, std::string(200, 'n').c_str(), nullptr);
  // The directory already in the buffer is cleared too, so a caller must check for an empty path.
  EXPECT_STREQ(path, "");
}

TEST(Instance, OpeningFailsCleanlyWhenMemoryRunsOut) {
  unsigned before = KernelTestLiveGlobalBlocks();
  // Each round makes a later allocation fail, so blocks obtained before the failure have to be
  // released again.
  for (unsigned nth = 1; nth <= 3; ++nth) {
    KernelTestFailAllocation(nth);
    EXPECT_FALSE(_C_OPENCGI()) << nth;
    KernelTestFailAllocation(0);
    EXPECT_EQ(KernelTestLiveGlobalBlocks(), before) << nth;
  }
  HGLOBAL h = _C_OPENCGI();
  ASSERT_TRUE(h);
  EXPECT_EQ(_C_INQCGIVERSION(), 0x01090009u);
  _C_CLOSECGI(h);
  EXPECT_EQ(KernelTestLiveGlobalBlocks(), before);
}

// The shared library as a caller loads it.
class LoadedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    lib = LoadLibrary(KWZ_CGI_LIBRARY);
    // Values up to 32 are error codes of LoadLibrary, not module handles.
    ASSERT_GT(lib.value, 32);
  }
  void TearDown() override { FreeLibrary(lib); }
  HINSTANCE lib;
};

TEST_F(LoadedLibrary, EveryOrdinalAndNameReachTheSameEntry) {
  std::set<WORD> ordinals;
  for (const KwzExport& e : LibraryExports()) {
    FARPROC byName = GetProcAddress(lib, e.name);
    ASSERT_NE(byName, nullptr) << e.name;
    // Ordinal 0 marks an entry that is exported by name only, so it may occur repeatedly.
    if (e.ordinal == 0) continue;
    EXPECT_TRUE(ordinals.insert(e.ordinal).second) << "ordinal used twice: " << e.ordinal;
    EXPECT_EQ(GetProcAddress(lib, MAKEINTRESOURCE(e.ordinal)), byName) << e.name;
  }
  struct Known {
    WORD ordinal;
    const char* name;
  };
  // The loop above compares the table with itself and would miss two entries that had swapped
  // numbers. These pairs pin the numbers that callers importing by ordinal depend on.
  for (Known k : {Known{1025, "_CLINE"}, Known{2821, "_C_OPENDEVICE"}, Known{1151, "_C_POLYBEZIER"},
                  Known{1664, "_C_INQFUNCTIONSUPPORT"}, Known{1665, "_CGETESC"}, Known{639, "_CSETDEVICEVIEWPORT"},
                  Known{3070, "_C_NOOP"}, Known{2562, "_CPOPERRORSTACK"}, Known{1748, "_C_ENDEPSDATA"}})
    EXPECT_EQ(GetProcAddress(lib, MAKEINTRESOURCE(k.ordinal)), GetProcAddress(lib, k.name)) << k.name;
  // The utility, stream and transform families are in the same table, by name.
  for (const char* name : {"__FSPRINTF", "_S_PUTNAME", "_VKSOPEN", "_VKSCLOSE", "_SET_TRAN", "_VDC2DC"})
    EXPECT_NE(GetProcAddress(lib, name), nullptr) << name;
  // Nothing but the export table is visible to the host's loader.
  void* raw = dlopen(KWZ_CGI_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  // RTLD_NOLOAD gives a handle only if the library is already in the process, as SetUp made sure.
  // It still adds a reference, which dlclose returns.
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(dlsym(raw, "DD_ENTRY"), nullptr);
  EXPECT_NE(dlsym(raw, "KwzModuleExports"), nullptr);
  dlclose(raw);
}

TEST_F(LoadedLibrary, DrawsIntoADriverThroughItsOrdinals) {
  auto open = reinterpret_cast<decltype(&_C_OPENCGI)>(GetProcAddress(lib, "_C_OPENCGI"));
  auto paths = reinterpret_cast<decltype(&__CSPATHS)>(GetProcAddress(lib, "__CSPATHS"));
  auto init = reinterpret_cast<decltype(&_C_INIT)>(GetProcAddress(lib, "_C_INIT"));
  auto line = reinterpret_cast<decltype(&_CLINE)>(GetProcAddress(lib, MAKEINTRESOURCE(1025)));
  auto term = reinterpret_cast<decltype(&_C_TERM)>(GetProcAddress(lib, "_C_TERM"));
  auto close = reinterpret_cast<decltype(&_C_CLOSECGI)>(GetProcAddress(lib, "_C_CLOSECGI"));
  ASSERT_TRUE(open && paths && init && line && term && close);
  // The recorder's state is shared by all users of the module, so what the loaded library draws
  // shows up in this probe.
  RecorderBinding probe;
  probe.rec->packets.clear();
  HGLOBAL h = open();
  paths(h, KWZ_CGI_DRIVER_DIR, "", "");
  ASSERT_EQ(init(h, "", "CGIRECORDER.DLL", 0, 0, nullptr), 0);
  const VdcPoint pts[2] = {IntPoint(7, 8), IntPoint(9, 10)};
  line(h, 2, pts);
  ASSERT_EQ(probe.rec->packets.size(), 1u);
  EXPECT_EQ(PacketText(probe.rec->packets[0]), PacketText(PacketFromText("1025: 7 8 9 10")));
  term(h);
  close(h);
}

TEST_F(LoadedLibrary, NamingTheLibraryItselfSelectsItsBuiltInDevice) {
  // Its own set-up gives a memory metafile when no output name is given.
  auto open = reinterpret_cast<decltype(&_C_OPENCGI)>(GetProcAddress(lib, "_C_OPENCGI"));
  auto init = reinterpret_cast<decltype(&_C_INIT)>(GetProcAddress(lib, "_C_INIT"));
  auto close = reinterpret_cast<decltype(&_C_CLOSECGI)>(GetProcAddress(lib, "_C_CLOSECGI"));
  auto term = reinterpret_cast<decltype(&_C_TERM)>(GetProcAddress(lib, "_C_TERM"));
  HGLOBAL h = open();
  // Binding to the library by its own name must not leave an extra reference behind, so the count
  // is compared after termination.
  int usage = GetModuleUsage(lib);
  CgiCallbackBlock callback{};
  EXPECT_EQ(init(h, "", "ZMGDSF_2.DLL", 0, 0, &callback), CGI_OK);
  EXPECT_EQ(term(h), CGI_OK);
  EXPECT_NE(callback.memory, 0);
  // The metafile outlives the binding and belongs to the caller, who has to delete it.
  DeleteMetaFile(HMETAFILE(callback.memory));
  EXPECT_EQ(GetModuleUsage(lib), usage);
  close(h);
}

TEST_F(LoadedLibrary, DefaultsComeFromTheSettingsFileBesideTheLibrary) {
  // The module's name in the library's directory, whatever its file is called.
  std::string ini = KWZ_CGI_LIBRARY;
  ini = ini.substr(0, ini.rfind('/') + 1) + "ZMGDSF_2.INI";
  ASSERT_TRUE(WritePrivateProfileString("cgi_gdi", "Display Status", "ON", ini.c_str()));
  auto inq = reinterpret_cast<decltype(&_C_INQCGIDEFAULT)>(GetProcAddress(lib, "_C_INQCGIDEFAULT"));
  char out[32] = {};
  // The result is the length of the text without its terminator: 2 for "ON", 3 for the default
  // "OFF".
  EXPECT_EQ(inq("cgi_gdi", "Display Status", "OFF", out, sizeof out), 2);
  EXPECT_STREQ(out, "ON");
  EXPECT_EQ(inq("cgi_gdi", "Missing", "OFF", out, sizeof out), 3);
  EXPECT_STREQ(out, "OFF");
  // A file left behind would feed its settings to later runs.
  std::remove(ini.c_str());
}

}  // namespace
