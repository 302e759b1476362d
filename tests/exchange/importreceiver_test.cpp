// The element-stream receiver: the program's device entry reached through
// its module and through the graphics interface library as a filter reaches
// it, open and close, replies and the error stack, what is taken without a
// trace, oversized packets, and what reaches the import device.
#include "exchange/importreceiver.h"

#include <gtest/gtest.h>

#include <cgipacket.h>

#include <cstring>
#include <vector>

#include "../model/enginefixture.h"
#include "base/coord.h"
#include "base/settings.h"
#include "cgi/elements.h"
#include "cgi/instance.h"
#include "exchange/programexports.h"

namespace {

using namespace cgi;

// Builds one element packet: opcode, then payload length in bytes, then the words, all low byte
// first. The length leaves out the 4 header bytes, so two words give a length of 4 and a packet of
// 8 bytes.
std::vector<uint8_t> Packet(uint16_t opcode, std::vector<int16_t> words = {}) {
  std::vector<uint8_t> p = {uint8_t(opcode), uint8_t(opcode >> 8), uint8_t(words.size() * 2),
                            uint8_t(words.size() * 2 >> 8)};
  for (int16_t w : words) {
    p.push_back(uint8_t(w));
    p.push_back(uint8_t(uint16_t(w) >> 8));
  }
  return p;
}

// Makes a header-only packet, patches its length and appends counting bytes. For 400 the length
// bytes become 0x90 and 0x01, and the payload repeats from 0 after 255, so a shifted or lost piece
// shows when the delivered packet is compared.
std::vector<uint8_t> Bytes(uint16_t opcode, size_t payloadBytes) {
  std::vector<uint8_t> p = Packet(opcode);
  p[2] = uint8_t(payloadBytes);
  p[3] = uint8_t(payloadBytes >> 8);
  for (size_t i = 0; i < payloadBytes; ++i) p.push_back(uint8_t(i));
  return p;
}

// What the import device's handler was handed, packet by packet.
std::vector<std::vector<uint8_t>> g_delivered;
// Begin picture is noted by its opcode and dropped text by 0xFFFF, so one list also keeps the
// order of the two hooks.
std::vector<uint16_t> g_hooksCalled;

void RecordPacket(const uint8_t* packet) {
  g_delivered.emplace_back(packet, packet + kPacketHeaderBytes + PacketLength(packet));
}
// Offers a handler for whatever opcode is asked about, so an element missing from g_delivered was
// held back by the receiver and not refused here.
ElementHandler TakeEveryOpcode(uint16_t) { return RecordPacket; }
void NoteBeginPicture(const uint8_t*) { g_hooksCalled.push_back(OP_BEGINPIC); }
void NoteDropText() { g_hooksCalled.push_back(0xFFFF); }
const ImportDeviceHooks kRecordingDevice = {TakeEveryOpcode, nullptr, NoteBeginPicture, nullptr, NoteDropText,
                                            nullptr, nullptr};

// The device and its hooks are global, so each test starts with empty recordings and no import
// device, and TearDown closes whatever a test left open, even after a failed ASSERT. A close must
// therefore also be harmless when the test has already closed the device.
class ImportReceiver : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_delivered.clear();
    g_hooksCalled.clear();
    InstallImportDeviceHooks(nullptr);
  }
  void TearDown() override {
    ImportDdEntry(DD_CLOSE, nullptr, 0);
    InstallImportDeviceHooks(nullptr);
    SetImportChartTiling(false);
    EXPECT_EQ(ImportDevice(), nullptr);
    EngineTest::TearDown();
  }

  // Rebuilds block_ on every call, so buffer pointers found in it afterwards come from this open
  // and not an earlier one.
  int16_t Open(uint16_t packetSize = 1024, uint16_t overflowSize = 4096) {
    block_ = DeviceOpenBlock{};
    block_.packetSize = packetSize;
    block_.overflowSize = overflowSize;
    block_.driverSpec = spec_;
    block_.callback = &callback_;
    return ImportDdEntry(DD_OPEN, &block_, sizeof block_);
  }
  // Answers the number of bytes taken, 0 when there is no open device, or a negated error code.
  // The vector is passed by value, so the entry works on a writable copy.
  static int16_t Write(std::vector<uint8_t> bytes) {
    return ImportDdEntry(DD_WRITE, bytes.data(), uint16_t(bytes.size()));
  }
  // A negative answer is raised to 0, since it would otherwise give the vector a reversed range.
  // An empty result thus means that no reply was waiting or that the read failed.
  static std::vector<uint8_t> Read() {
    uint8_t reply[256];
    int16_t n = ImportDdEntry(DD_READ, reply, sizeof reply);
    return std::vector<uint8_t>(reply, reply + std::max<int16_t>(n, 0));
  }
  // State and Errors follow the device pointer unchecked, so call them only while ImportDevice()
  // is not null.
  static uint16_t State() { return ImportDevice()->frame.state; }
  static uint16_t Errors() { return ImportDevice()->frame.stackCount; }

  DeviceOpenBlock block_{};
  CgiCallbackBlock callback_{};
  char spec_[16] = "KWZ.7";
};

// A caller may look the entry up by ordinal or by name, so both must lead to the same procedure.
TEST_F(ImportReceiver, TheProgramsModuleExportsItsEntryAtOrdinal57) {
  HINSTANCE program = RegisterProgramModule();
  ASSERT_NE(program, HINSTANCE());
  FARPROC entry = GetProcAddress(program, MAKEINTRESOURCE(kDdEntryOrdinal));
  EXPECT_EQ(entry, KWZ_PROC(ImportDdEntry));
  EXPECT_EQ(GetProcAddress(program, "DD_ENTRY"), entry);
  // Not the library's own entry of the same name.
  EXPECT_NE(entry, KWZ_PROC(cgi::DD_ENTRY));
}

TEST_F(ImportReceiver, OpensOnceClosesAndOpensAgain) {
  ASSERT_EQ(Open(), CGI_OK);
  GdiDevice* first = ImportDevice();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(State(), kStateInitialised);
  EXPECT_NE(block_.packetBuffer, nullptr);
  EXPECT_NE(block_.overflowBuffer, nullptr);
  EXPECT_EQ(first->packetBuffer.capacity, 1024);
  EXPECT_EQ(first->figureBuffer.capacity, 4096);
  // Open asks only for 1024 and 4096 bytes; the 2048 of the work buffer is the receiver's own
  // choice.
  EXPECT_EQ(first->workBuffer.capacity, 2048);
  EXPECT_EQ(first->deviceType, 7);
  EXPECT_EQ(first->hatchMin, -37);
  // A second open while the device is open changes nothing.
  uint8_t* packet = block_.packetBuffer;
  // Moves the state on from kStateInitialised, so that a second open which started the device
  // afresh would show in the state check below.
  EXPECT_EQ(Write(Packet(OP_BEGINMF)), 4);
  // Open clears block_, which is why the buffer address was saved first. The different sizes are
  // not an error: the call answers CGI_OK and the old buffer stays.
  EXPECT_EQ(Open(64, 64), CGI_OK);
  EXPECT_EQ(ImportDevice()->packetBuffer.data, packet);
  EXPECT_EQ(State(), kStateOpen);
  EXPECT_EQ(ImportDdEntry(DD_CLOSE, nullptr, 0), 0);
  EXPECT_EQ(ImportDevice(), nullptr);
  // Closed, nothing is taken; then it opens afresh.
  EXPECT_EQ(Write(Packet(OP_BEGINMF)), 0);
  EXPECT_EQ(Read().size(), 0u);
  ASSERT_EQ(Open(), CGI_OK);
  EXPECT_EQ(State(), kStateInitialised);
  EXPECT_EQ(ImportDevice()->frame.replyLength, 0);
}

TEST_F(ImportReceiver, OpenFailuresAnswer300AndKeepAtMostTheRecord) {
  EXPECT_EQ(ImportDdEntry(DD_OPEN, nullptr, 0), CGI_ERR_MEMORY);
  EXPECT_EQ(ImportDevice(), nullptr);
  // The record, then the packet, overflow and work buffers in turn.
  for (unsigned nth : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(nth);
    // The count starts at 1 for the next allocation, and 0 switches the failure off again. That
    // must happen before the retry below, which needs all four allocations.
    KernelTestFailAllocation(nth);
    EXPECT_EQ(Open(), CGI_ERR_MEMORY);
    KernelTestFailAllocation(0);
    if (nth == 1) {
      EXPECT_EQ(ImportDevice(), nullptr);
    } else {
      ASSERT_NE(ImportDevice(), nullptr);
      // When the third or fourth allocation fails, the packet buffer had already been obtained, so
      // the null handle shows that the failed open let go of it. The record alone does not count
      // as an open device: writes are answered with 0.
      EXPECT_EQ(ImportDevice()->packetBuffer.handle, HGLOBAL());
      EXPECT_EQ(Write(Packet(OP_BEGINMF)), 0);
    }
    // The failed device opens on the next try.
    ASSERT_EQ(Open(), CGI_OK);
    ASSERT_EQ(ImportDdEntry(DD_CLOSE, nullptr, 0), 0);
  }
}

TEST_F(ImportReceiver, AnswersTheDeviceVersion) {
  uint8_t out[4] = {};
  EXPECT_EQ(ImportDdEntry(DD_VERSION, out, sizeof out), 4);
  uint32_t version;
  std::memcpy(&version, out, 4);
  EXPECT_EQ(version, 0x01090001u);
  EXPECT_EQ(VersionFamily(version), VersionFamily(kCgiInterfaceVersion));
  // The answer is 0 both for a buffer too short for the 4 bytes and for request type 7.
  EXPECT_EQ(ImportDdEntry(DD_VERSION, out, 2), 0);
  EXPECT_EQ(ImportDdEntry(7, out, 4), 0);
}

TEST_F(ImportReceiver, PictureControlMovesTheStateWord) {
  ASSERT_EQ(Open(), CGI_OK);
  InstallImportDeviceHooks(&kRecordingDevice);
  // The order of the rows matters: one device takes all five steps without being reopened, and the
  // last brings it back to the state it had after opening.
  const struct {
    uint16_t opcode;
    uint16_t state;
  } steps[] = {
      {OP_BEGINMF, kStateOpen},     {OP_BEGINPIC, kStateDescriptor}, {OP_BEGINPICBODY, kStateBody},
      {OP_ENDPIC, kStateEnded},     {OP_ENDMF, kStateInitialised},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.opcode);
    EXPECT_EQ(Write(Packet(s.opcode)), 4);
    EXPECT_EQ(State(), s.state);
  }
  // Begin picture reached the import device's part; end picture and close
  // device dropped the pending text. Picture control itself is no element
  // of the import device.
  EXPECT_EQ(g_hooksCalled, (std::vector<uint16_t>{OP_BEGINPIC, 0xFFFF, 0xFFFF}));
  EXPECT_TRUE(g_delivered.empty());
}

// Elements the receiver takes without drawing or complaining, with the
// import device not installed and with it installed.
TEST_F(ImportReceiver, SegmentsSetUpMessagesAndIgnoredElementsLeaveNoTrace) {
  // Text is packed two characters to a word with the first in the low byte, so 'H' | 'i' << 8
  // arrives as "Hi". The polygon set is quiet only while no import device is installed.
  const std::vector<uint8_t> quiet[] = {
      Packet(OP_BEGINSEG, {1}), Packet(OP_ENDSEG), Packet(OP_SETUP, {5, 'H' | 'i' << 8}),
      Packet(OP_INQTEXTEXTENT, {3, 'a' | 'b' << 8}), Packet(899), Packet(900), Packet(OP_DEVVPSPECMODE, {1}),
      Packet(OP_FILLIND, {2}), Packet(9999), Packet(OP_POLYGONSET, {0, 0, 1, 10, 0, 1, 10, 10, 3}),
  };
  for (bool installed : {false, true}) {
    SCOPED_TRACE(installed);
    ASSERT_EQ(Open(), CGI_OK);
    ASSERT_EQ(Write(Packet(OP_BEGINMF)), 4);
    ASSERT_EQ(Write(Packet(OP_BEGINPIC)), 4);
    ASSERT_EQ(Write(Packet(OP_BEGINPICBODY)), 4);
    // Installed only after the picture has been opened, so both passes reach kStateBody in the
    // same way.
    InstallImportDeviceHooks(installed ? &kRecordingDevice : nullptr);
    for (const auto& p : quiet) {
      if (installed && PacketOpcode(p.data()) == OP_POLYGONSET) continue;  // delivered, below
      EXPECT_EQ(Write(p), int16_t(p.size())) << PacketOpcode(p.data());
      EXPECT_EQ(Read().size(), 0u) << PacketOpcode(p.data());
    }
    EXPECT_EQ(Errors(), 0);
    EXPECT_EQ(State(), kStateBody);
    EXPECT_TRUE(g_delivered.empty());
    ASSERT_EQ(ImportDdEntry(DD_CLOSE, nullptr, 0), 0);
    InstallImportDeviceHooks(nullptr);
  }
  EXPECT_TRUE(Live(1).empty());
}

TEST_F(ImportReceiver, APolygonSetReachesTheImportDeviceWhole) {
  ASSERT_EQ(Open(), CGI_OK);
  InstallImportDeviceHooks(&kRecordingDevice);
  // Two rings: the edge flags 1 (visible) and 3 (visible, closes the ring).
  const std::vector<uint8_t> set =
      Packet(OP_POLYGONSET, {0, 0, 1, 100, 0, 1, 100, 100, 3, 20, 20, 1, 80, 20, 1, 50, 60, 3});
  // Cut anywhere, even inside the header.
  const size_t cuts[] = {3, 11, set.size()};
  size_t from = 0;
  for (size_t to : cuts) {
    std::vector<uint8_t> piece(set.begin() + from, set.begin() + to);
    // Each piece is answered with its own length, although the packet is complete only after the
    // last.
    EXPECT_EQ(Write(piece), int16_t(piece.size()));
    from = to;
  }
  ASSERT_EQ(g_delivered.size(), 1u);
  EXPECT_EQ(g_delivered[0], set);
  EXPECT_EQ(Errors(), 0);
}

TEST_F(ImportReceiver, OversizedPacketsOverflowOnlyWhenTheyMay) {
  const struct {
    const char* name;
    uint16_t opcode;
    size_t payload;
    bool inFigure;
    bool taken;
  } cases[] = {
      {"polyline that fits the overflow buffer", OP_POLYLINE, 400, false, true},
      {"polygon that fits the overflow buffer", OP_POLYGON, 400, false, true},
      {"text", OP_TEXT, 100, false, false},
      {"polyline too long for the overflow buffer", OP_POLYLINE, 600, false, false},
      {"polyline inside a figure", OP_POLYLINE, 400, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With 64 bytes for a packet and 512 for overflow, all five cases exceed the packet buffer. A
    // payload of 400 makes 404 bytes and fits the overflow buffer; 600 makes 604 and does not.
    ASSERT_EQ(Open(64, 512), CGI_OK);
    InstallImportDeviceHooks(&kRecordingDevice);
    g_delivered.clear();
    // Sets the state directly instead of building a figure. The same 404 bytes that are taken
    // outside a figure must be refused inside one.
    if (c.inFigure) ImportDevice()->frame.state = kStateFigureOpen;
    std::vector<uint8_t> p = Bytes(c.opcode, c.payload);
    // The first 40 bytes fit the packet buffer in every case, so that write succeeds even for a
    // packet that is refused later.
    std::vector<uint8_t> head(p.begin(), p.begin() + 40), rest(p.begin() + 40, p.end());
    EXPECT_EQ(Write(head), 40);
    if (c.taken) {
      EXPECT_EQ(Write(rest), int16_t(rest.size()));
      ASSERT_EQ(g_delivered.size(), 1u);
      EXPECT_EQ(g_delivered[0], p);
      EXPECT_EQ(Errors(), 0);
    } else {
      // The refusal comes with the rest of the packet, as the negated code, while the stack keeps
      // the code positive beside the opcode.
      EXPECT_EQ(Write(rest), -CGI_ERR_MEMORY);
      EXPECT_TRUE(g_delivered.empty());
      ASSERT_EQ(Errors(), 1);
      EXPECT_EQ(ImportDevice()->frame.stack[0].opcode, int16_t(c.opcode));
      EXPECT_EQ(ImportDevice()->frame.stack[0].code, CGI_ERR_MEMORY);
    }
    // The packet buffer is back in place for the next packet.
    EXPECT_EQ(ImportDevice()->frame.packet, block_.packetBuffer);
    // A plain answer of 4 shows that the refused packet was skipped to its end and none of its
    // payload was read as a header.
    EXPECT_EQ(Write(Packet(OP_BEGINSEG)), 4);
    // An open on an open device changes nothing, so without this close the next case would inherit
    // the figure state and the error stack.
    ASSERT_EQ(ImportDdEntry(DD_CLOSE, nullptr, 0), 0);
    InstallImportDeviceHooks(nullptr);
  }
}

TEST_F(ImportReceiver, TheErrorStackAnswersAndUnreadRepliesAreLost) {
  ASSERT_EQ(Open(64, 512), CGI_OK);
  EXPECT_EQ(Write(Bytes(OP_TEXT, 100)), -CGI_ERR_MEMORY);
  // Inquire: count, first entry, overflow count.
  ASSERT_EQ(Write(Packet(OP_INQERRORSTACK)), 4);
  // Four words, low byte first: one entry, its opcode 0x0404, its code 0x012C, which is 300, and
  // no overflow. Inquiring leaves the entry on the stack, where the pop below still finds it.
  EXPECT_EQ(Read(), (std::vector<uint8_t>{1, 0, 0x04, 0x04, 0x2C, 0x01, 0, 0}));
  // A reply not read before the next write is gone.
  ASSERT_EQ(Write(Packet(OP_INQERRORSTACK)), 4);
  ASSERT_EQ(Write(Packet(OP_BEGINSEG)), 4);
  EXPECT_EQ(Read().size(), 0u);
  // Pop two: one is there.
  ASSERT_EQ(Write(Packet(OP_POPERRORSTACK, {2})), 6);
  // The count is the number of entries popped, not the 2 asked for, and no overflow count follows.
  EXPECT_EQ(Read(), (std::vector<uint8_t>{1, 0, 0x04, 0x04, 0x2C, 0x01}));
  EXPECT_EQ(Errors(), 0);
  // Empty.
  EXPECT_EQ(Write(Bytes(OP_TEXT, 100)), -CGI_ERR_MEMORY);
  ASSERT_EQ(Write(Packet(OP_EMPTYERRORSTACK)), 4);
  EXPECT_EQ(Errors(), 0);
  // A reply is read in pieces.
  ASSERT_EQ(Write(Packet(OP_INQERRORSTACK)), 4);
  uint8_t part[3];
  EXPECT_EQ(ImportDdEntry(DD_READ, part, sizeof part), 3);
  // The inquiry answers 8 bytes even for an empty stack, so 5 remain after the first 3.
  EXPECT_EQ(Read().size(), 5u);
}

// An import device's handler that cannot build its object pushes 300; one
// that answers an inquiry writes its reply, cut to the packet buffer.
void FailToBuild(const uint8_t*) { PushImportError(CGI_ERR_MEMORY); }
// Each byte equals its index, so the last byte of the reply tells where it was cut.
void AnswerLong(const uint8_t*) {
  uint8_t answer[100];
  for (int i = 0; i < 100; ++i) answer[i] = uint8_t(i);
  WriteImportReply(answer, sizeof answer);
}
ElementHandler FailOrAnswer(uint16_t opcode) { return opcode == OP_INQDISPSURF ? AnswerLong : FailToBuild; }
const ImportDeviceHooks kFailingDevice = {FailOrAnswer, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

TEST_F(ImportReceiver, TheImportDevicesErrorsAndRepliesComeBackToTheFilter) {
  ASSERT_EQ(Open(64, 512), CGI_OK);
  InstallImportDeviceHooks(&kFailingDevice);
  // The handler pushes only the code; the receiver adds the opcode of the element being handled,
  // as the stack entry below shows.
  EXPECT_EQ(Write(Packet(OP_RECT, {0, 0, 10, 10})), -CGI_ERR_MEMORY);
  ASSERT_EQ(Errors(), 1);
  EXPECT_EQ(ImportDevice()->frame.stack[0].opcode, OP_RECT);
  // The next element that pushes nothing answers its length again.
  EXPECT_EQ(Write(Packet(OP_BEGINSEG)), 4);
  ASSERT_EQ(Write(Packet(OP_INQDISPSURF)), 4);
  std::vector<uint8_t> reply = Read();
  // The 100 bytes are cut to the 64 of the packet buffer given at open, so the last one is number
  // 63.
  ASSERT_EQ(reply.size(), 64u);
  EXPECT_EQ(reply[63], 63);
}

TEST_F(ImportReceiver, TheDisplaySurfaceIsThePageOrOneChartTile) {
  const Coord savedWidth = CurrentPrintSettings.pageWidth, savedHeight = CurrentPrintSettings.pageHeight;
  PrintSettings print = CurrentPrintSettings;
  print.pageWidth = 12240;
  print.pageHeight = 15840;
  SetPrintSettings(print);
  const struct {
    bool tiled;
    int16_t limits[4];
  } cases[] = {
      {false, {-13824, -13824, 12240 - 13824, 15840 - 13824}},
      {true, {-13824, -13824, -11376, -11376}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tiled);
    // Tiling is chosen before the device is opened, and each case closes it again, because a
    // repeated open would leave the old limits in place.
    SetImportChartTiling(c.tiled);
    ASSERT_EQ(Open(), CGI_OK);
    GdiDevice* d = ImportDevice();
    EXPECT_EQ(std::vector<int16_t>(d->surfaceLimits, d->surfaceLimits + 4),
              std::vector<int16_t>(c.limits, c.limits + 4));
    EXPECT_EQ(d->surfaceWidth, c.limits[2] - c.limits[0]);
    EXPECT_EQ(d->surfaceHeight, c.limits[3] - c.limits[1]);
    ASSERT_EQ(ImportDdEntry(DD_CLOSE, nullptr, 0), 0);
  }
  // Starts from the settings as they are now, so that only the page size is put back.
  print = CurrentPrintSettings;
  print.pageWidth = savedWidth;
  print.pageHeight = savedHeight;
  SetPrintSettings(print);
}

// As a filter does: an instance of the graphics interface library whose
// callback block holds the program's entry, taken from the program's module.
TEST_F(ImportReceiver, AFilterDrawsIntoTheProgramThroughTheLibrary) {
  HINSTANCE lib = LoadLibrary(KWZ_CGI_LIBRARY);
  // In 16-bit Windows a LoadLibrary result of 32 or less is an error code, not a module handle.
  ASSERT_GT(lib.value, 32);
  // The declarations lend only their types; the addresses come from the loaded library, by name or
  // by ordinal, as a separate program would get them.
  auto open = reinterpret_cast<decltype(&_C_OPENCGI)>(GetProcAddress(lib, "_C_OPENCGI"));
  auto init = reinterpret_cast<decltype(&_C_INIT)>(GetProcAddress(lib, "_C_INIT"));
  auto beginSegment = reinterpret_cast<decltype(&_CBEGINSEG)>(GetProcAddress(lib, MAKEINTRESOURCE(6)));
  auto endSegment = reinterpret_cast<decltype(&_CENDSEG)>(GetProcAddress(lib, MAKEINTRESOURCE(7)));
  auto polygonSet = reinterpret_cast<decltype(&_CPOLYGONSET)>(GetProcAddress(lib, MAKEINTRESOURCE(1032)));
  auto term = reinterpret_cast<decltype(&_C_TERM)>(GetProcAddress(lib, "_C_TERM"));
  auto close = reinterpret_cast<decltype(&_C_CLOSECGI)>(GetProcAddress(lib, "_C_CLOSECGI"));
  ASSERT_TRUE(open && init && beginSegment && endSegment && polygonSet && term && close);
  CgiCallbackBlock callback{};
  callback.entry = reinterpret_cast<DdEntryProc>(
      GetProcAddress(RegisterProgramModule(), MAKEINTRESOURCE(kDdEntryOrdinal)));
  ASSERT_NE(callback.entry, nullptr);
  InstallImportDeviceHooks(&kRecordingDevice);

  HGLOBAL h = open();
  // Init opens the device through callback.entry, so the entry must be filled in before this call.
  ASSERT_EQ(init(h, "", "FILTER.1", 0, 0, &callback), CGI_OK);
  ASSERT_NE(ImportDevice(), nullptr);
  const VdcPoint box[2] = {IntPoint(0, 0), IntPoint(10, 10)};
  beginSegment(h, 1, box);
  endSegment(h);
  const PolygonSetEntry ring[3] = {{IntPoint(0, 0), 1}, {IntPoint(100, 0), 1}, {IntPoint(50, 80), 3}};
  polygonSet(h, 3, ring);
  EXPECT_EQ(Errors(), 0);
  // Only the polygon set is the import device's.
  ASSERT_EQ(g_delivered.size(), 1u);
  EXPECT_EQ(PacketOpcode(g_delivered[0].data()), OP_POLYGONSET);
  // Term closes the program's device as well. The instance is closed next and the library freed
  // last, since these procedures live in it.
  EXPECT_EQ(term(h), CGI_OK);
  EXPECT_EQ(ImportDevice(), nullptr);
  close(h);
  FreeLibrary(lib);
}

}  // namespace
