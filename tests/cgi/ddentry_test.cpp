// The device entry: reassembly over split writes, the overflow buffer for
// long polylines and polygons, replies, and the error stack.
#include "device_fixture.h"

namespace {

using namespace cgi;
using cgitest::Bytes;
using cgitest::PolylinePacket;
using cgitest::TestDevice;

// Writes packets to the built-in device in chosen pieces and checks what it handles, refuses,
// answers and stacks as errors. TestDevice provides the packet and overflow buffers and records
// each handled packet with the address it was handled at; Frame() exposes the state that the entry
// keeps between writes. Some tests call DD_ENTRY or the fixture's writes directly, others go
// through the element functions, which build the packets themselves. Each bound instance is
// terminated and closed before the next one is bound.
TEST(DeviceEntry, SplitWritesMakeOnePacket) {
  // The cuts fall after the header, inside its length word and inside its opcode, so even the
  // header has to be put together from pieces.
  for (size_t first : {size_t(4), size_t(3), size_t(1)}) {
    TestDevice dev;
    HGLOBAL h = dev.Bind();
    ASSERT_EQ(dev.openResult, 0);
    Bytes p = PolylinePacket(OP_POLYLINE, 3);
    EXPECT_EQ(dev.Write(p, 0, first), int16_t(first));
    EXPECT_TRUE(dev.handled.empty()) << first;
    EXPECT_EQ(dev.Write(p, first, p.size() - first), int16_t(p.size() - first));
    ASSERT_EQ(dev.handled.size(), 1u) << first;
    EXPECT_EQ(dev.handled[0].bytes, p);
    // -1 means that no packet is under way.
    EXPECT_EQ(dev.Frame().opcodeInProgress, -1);
    _C_TERM(h);
    _C_CLOSECGI(h);
  }
}

TEST(DeviceEntry, LongPolylinesAndPolygonsGoThroughTheOverflowBuffer) {
  struct Case {
    uint16_t opcode;
    int points;
    bool overflows;
  };
  // 2048 points make a packet exactly as long as the packet buffer (8196):
  // that one already takes the overflow road.
  for (Case c : {Case{OP_POLYLINE, 3000, true}, Case{OP_POLYGON, 2048, true}, Case{OP_POLYLINE, 2047, false}}) {
    TestDevice dev;
    HGLOBAL h = dev.Bind();
    // A point takes 4 bytes after the 4-byte header: 2047 points make 8192 bytes and stay in the
    // packet buffer, 3000 make 12004.
    Bytes p = PolylinePacket(c.opcode, c.points);
    // Pieces no larger than the packet buffer, as a driver would write them.
    for (size_t at = 0; at < p.size(); at += 4000) dev.Write(p, at, std::min<size_t>(4000, p.size() - at));
    ASSERT_EQ(dev.handled.size(), 1u) << c.points;
    EXPECT_EQ(dev.handled[0].bytes, p);
    // The address tells which buffer the handler was given, which the equal bytes above cannot
    // show.
    EXPECT_EQ(dev.handled[0].where == dev.overflow.data(), c.overflows) << c.points;
    EXPECT_EQ(dev.Frame().packet, dev.packet.data());  // the packet buffer is in place again
    EXPECT_EQ(dev.Frame().stackCount, 0);
    _C_TERM(h);
    _C_CLOSECGI(h);
  }
}

TEST(DeviceEntry, OversizedPacketsThatMayNotOverflowAreRefusedWith300) {
  struct Case {
    const char* name;
    uint16_t opcode;
    uint16_t overflowSize;
    bool figureOpen;
  };
  // The three reasons for refusal are an opcode that may not overflow, an overflow buffer of 9000
  // bytes for a packet of 12004, and an open figure.
  for (Case c : {Case{"polygon set", OP_POLYGONSET, 0, false}, Case{"overflow too small", OP_POLYLINE, 9000, false},
                 Case{"figure open", OP_POLYLINE, 0, true}}) {
    TestDevice dev;
    HGLOBAL h = dev.Bind(0, c.overflowSize);
    if (c.figureOpen) dev.Frame().state = kStateFigureOpen;
    Bytes p = PolylinePacket(c.opcode, 3000);
    int16_t last = 0;
    // Only the answer to the final piece is kept, since that is where the refusal is checked.
    for (size_t at = 0; at < p.size(); at += 4000) last = dev.Write(p, at, std::min<size_t>(4000, p.size() - at));
    EXPECT_EQ(last, -CGI_ERR_MEMORY) << c.name;
    EXPECT_TRUE(dev.handled.empty()) << c.name;
    ASSERT_EQ(dev.Frame().stackCount, 1) << c.name;
    EXPECT_EQ(dev.Frame().stack[0].opcode, int16_t(c.opcode));
    EXPECT_EQ(dev.Frame().stack[0].code, CGI_ERR_MEMORY);
    // The stream goes on with the next packet.
    dev.Frame().state = 0x0008;
    // The refused packet must have been consumed to its last byte, or this header would be looked
    // for in the middle of it.
    dev.WriteAll(PolylinePacket(OP_POLYLINE, 2));
    EXPECT_EQ(dev.handled.size(), 1u) << c.name;
    _C_TERM(h);
    _C_CLOSECGI(h);
  }
}

TEST(DeviceEntry, ElementFunctionsSendLongPolylinesWithTheDefaultSizes) {
  TestDevice dev;
  HGLOBAL h = dev.Bind();
  std::vector<VdcPoint> pts;
  // Every point is different, so a piece that was lost, repeated or misplaced changes the bytes
  // compared below.
  for (int i = 0; i < 5000; ++i) pts.push_back(IntPoint(i, -i));
  _CLINE(h, int16_t(pts.size()), pts.data());
  ASSERT_EQ(dev.handled.size(), 1u);
  EXPECT_EQ(dev.handled[0].bytes, PolylinePacket(OP_POLYLINE, 5000));
  EXPECT_EQ(dev.Frame().packet, dev.packet.data());
  // A short one is handled in place, in the device's packet buffer.
  _CLINE(h, 2, pts.data());
  ASSERT_EQ(dev.handled.size(), 2u);
  EXPECT_EQ(dev.handled[1].where, dev.packet.data());
  _C_TERM(h);
  _C_CLOSECGI(h);
}

TEST(DeviceEntry, DriversGetLongPacketsInPiecesAndNeverAPacketTooLongToTell) {
  cgitest::RecorderBinding b;
  std::vector<VdcPoint> pts;
  for (int i = 0; i < 5000; ++i) pts.push_back(IntPoint(i, -i));
  b.rec->writes.clear();
  _CPOLYGON(b.h, int16_t(pts.size()), pts.data());
  ASSERT_EQ(b.rec->packets.size(), 1u);
  EXPECT_EQ(b.rec->packets[0], PolylinePacket(OP_POLYGON, 5000));
  // The packet of 20004 bytes reaches the driver in several writes, none longer than the packet
  // size it was told at opening.
  for (uint16_t n : b.rec->writes) EXPECT_LE(n, kDefaultPacketSize);
  // A string whose packet would not fit a 16-bit length is not sent at all.
  std::string huge(70000, 'x');
  b.rec->packets.clear();
  b.rec->writes.clear();
  // Cut to 16 bits, a length of 70000 would read as 4464, and the receiver would take the
  // remaining text for new packets.
  _CTEXT(b.h, &pts[0], 1, huge.c_str());
  _CMSG(b.h, 0, huge.c_str());
  EXPECT_TRUE(b.rec->writes.empty());
  // The instance goes on with the next element.
  _CLINE(b.h, 1, pts.data());
  EXPECT_EQ(b.rec->packets.size(), 1u);
}

TEST(DeviceEntry, TooLongPacketsOnTheBuiltInRoadPush300) {
  TestDevice dev;
  HGLOBAL h = dev.Bind();
  std::string huge(70000, 'x');
  const VdcPoint at = IntPoint(0, 0);
  _CTEXT(h, &at, 1, huge.c_str());
  EXPECT_TRUE(dev.handled.empty());
  // Here the refusal leaves an entry on the device's stack, which names the element that was not
  // drawn.
  ASSERT_EQ(dev.Frame().stackCount, 1);
  EXPECT_EQ(dev.Frame().stack[0].opcode, OP_TEXT);
  EXPECT_EQ(dev.Frame().stack[0].code, CGI_ERR_MEMORY);
  _C_TERM(h);
  _C_CLOSECGI(h);
}

TEST(ErrorStack, ErrorsStackAndPopNewestFirst) {
  TestDevice dev;
  HGLOBAL h = dev.Bind();
  for (int code : {301, 302, 302, 303}) _CSETTEXTFONTIND(h, code);  // the device pushes each code
  // The -1 values show whether the inquiry really wrote its results.
  int16_t count = -1, first[2] = {}, overflow = -1;
  _CINQERRORSTACK(h, &count, first, &overflow);
  EXPECT_EQ(count, 3);  // the exact repeat was dropped
  EXPECT_EQ(first[0], 301);
  EXPECT_EQ(first[1], OP_TEXTFONTIND);
  EXPECT_EQ(overflow, 0);

  // Each entry takes two words, the code and then the opcode, so eight words hold the four entries
  // asked for at most.
  int16_t entries[8] = {};
  int32_t got = 0;
  _CPOPERRORSTACK(h, 2, &got, entries);
  ASSERT_EQ(got, 2);
  EXPECT_EQ(entries[0], 303);
  EXPECT_EQ(entries[1], OP_TEXTFONTIND);
  EXPECT_EQ(entries[2], 302);
  // Asking for more than is left gives what there is; on an empty stack the count is 0.
  _CPOPERRORSTACK(h, 4, &got, entries);
  ASSERT_EQ(got, 1);
  EXPECT_EQ(entries[0], 301);
  _CPOPERRORSTACK(h, 4, &got, entries);
  EXPECT_EQ(got, 0);
  _C_TERM(h);
  _C_CLOSECGI(h);
}

TEST(ErrorStack, ElevenErrorsOverwriteTheNewestAndCountTheOverflow) {
  TestDevice dev;
  HGLOBAL h = dev.Bind();
  // The codes differ, so none is dropped as a repeat and the eleventh finds the ten places full.
  for (int i = 1; i <= 11; ++i) _CSETTEXTFONTIND(h, 400 + i);
  DeviceFrame& f = dev.Frame();
  EXPECT_EQ(f.stackCount, 10);
  EXPECT_EQ(f.stackOverflow, 1);
  // The eleventh error took the place of 410, which is lost; 409 and those below it stay.
  EXPECT_EQ(f.stack[9].code, 411);
  EXPECT_EQ(f.stack[8].code, 409);

  _CEMPTYERRORSTACK(h);
  int16_t count = -1, first[2] = {}, overflow = -1;
  _CINQERRORSTACK(h, &count, first, &overflow);
  EXPECT_EQ(count, 0);
  // Emptying the stack also resets the overflow count, which was 1.
  EXPECT_EQ(overflow, 0);
  // The first error is the first one pushed since the stack was last empty.
  _CSETTEXTFONTIND(h, 500);
  _CSETTEXTFONTIND(h, 501);
  _CINQERRORSTACK(h, &count, first, &overflow);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(first[0], 500);
  _C_TERM(h);
  _C_CLOSECGI(h);
}

TEST(DeviceEntry, RepliesAreReadOnceAndDiscardedByTheNextWrite) {
  TestDevice dev;
  HGLOBAL h = dev.Bind();
  PushError(dev.Frame(), 7, 300);
  Bytes inquire = {uint8_t(OP_INQERRORSTACK), uint8_t(OP_INQERRORSTACK >> 8), 0, 0};
  dev.WriteAll(inquire);
  uint8_t reply[32] = {};
  // The reply is 8 bytes long: 3 are read here and 5 next, after which nothing is left.
  EXPECT_EQ(DD_ENTRY(DD_READ, reply, 3), 3);  // in pieces
  EXPECT_EQ(DD_ENTRY(DD_READ, reply + 3, sizeof reply - 3), 5);
  EXPECT_EQ(DD_ENTRY(DD_READ, reply, sizeof reply), 0);
  // The words are count 1, opcode 7, code 300 (44 + 256) and overflow 0. The opcode precedes the
  // code here, while _CINQERRORSTACK returns the code first.
  EXPECT_EQ(Bytes(reply, reply + 8), (Bytes{1, 0, 7, 0, 44, 1, 0, 0}));

  // This reply is never read; the polyline written after it discards it.
  dev.WriteAll(inquire);
  dev.WriteAll(PolylinePacket(OP_POLYLINE, 1));
  EXPECT_EQ(DD_ENTRY(DD_READ, reply, sizeof reply), 0);
  _C_TERM(h);
  _C_CLOSECGI(h);
}

TEST(DeviceEntry, NothingIsTakenWhileTheDeviceIsClosed) {
  TestDevice dev;
  HGLOBAL h = dev.Bind();
  dev.Frame().state = kDeviceClosed;
  EXPECT_EQ(dev.WriteAll(PolylinePacket(OP_POLYLINE, 2)), 0);
  uint8_t buf[4];
  EXPECT_EQ(DD_ENTRY(DD_READ, buf, 4), 0);
  EXPECT_TRUE(dev.handled.empty());
  uint8_t version[4] = {};
  // The version is answered even while the device is closed, unlike reads and writes.
  EXPECT_EQ(DD_ENTRY(DD_VERSION, version, 4), 4);
  EXPECT_EQ(version[2] | version[3] << 8, 0x0109);
  EXPECT_EQ(version[0] | version[1] << 8, 0x0001);
  _C_TERM(h);
  _C_CLOSECGI(h);
}

TEST(DeviceEntry, WithoutTheBuiltInDeviceInstalledBindingToItFails) {
  // The module does export a device entry, so binding gets past the driver lookup and fails for
  // want of a device.
  static const KwzExport self[1] = {{0, "dd_entry", KWZ_PROC(DD_ENTRY)}};
  KernelRegisterBuiltinModule("CGIBARE", self, 1, FALSE);
  const BuiltinDeviceOps* installed = InstalledBuiltinDevice();
  InstallBuiltinDevice(nullptr);
  HGLOBAL h = _C_OPENCGI();
  EXPECT_EQ(_C_INIT(h, "", "CGIBARE", 0, 0, nullptr), CGI_ERR_NO_DEVICE);
  _C_TERM(h);
  _C_CLOSECGI(h);
  // The built-in device is shared by the whole process, so later tests need it back.
  InstallBuiltinDevice(installed);
}

TEST(DeviceRecord, CreationDefaultsAndFailureKeepsNothing) {
  unsigned before = KernelTestLiveGlobalBlocks();
  ASSERT_EQ(CreateDeviceRecord(), 0);
  GdiDevice* d = TheDevice();
  EXPECT_EQ(d->firstWord, 3);
  EXPECT_EQ(d->frame.state, kDeviceClosed);
  EXPECT_EQ(d->deviceType, -1);
  EXPECT_EQ(d->frame.stackCapacity, 10);
  EXPECT_EQ(TheDrawState()->dashUnitFloor, 5);
  EXPECT_EQ(TheDrawState()->polygonSetCapacity, 40);
  ReleaseDeviceRecord();
  EXPECT_EQ(KernelTestLiveGlobalBlocks(), before);
  // Each round fails one allocation further on; creation must free the earlier blocks and leave no
  // half-made record for TheDevice to return.
  for (unsigned nth = 1; nth <= 3; ++nth) {
    KernelTestFailAllocation(nth);
    EXPECT_EQ(CreateDeviceRecord(), CGI_ERR_RECORD_ALLOC) << nth;
    KernelTestFailAllocation(0);
    EXPECT_EQ(TheDevice(), nullptr);
    EXPECT_EQ(KernelTestLiveGlobalBlocks(), before) << nth;
  }
}

}  // namespace

namespace {

// Random packets in random splits against a model of the entry's rule: a
// packet is handled whole when it fits the packet buffer, or when it is a
// polyline or polygon that fits the overflow buffer; any other is refused
// with 300 and the stream goes on.
TEST(DeviceEntry, RandomStreamsMatchTheModel) {
  // Fixed seeds let a failing stream be produced again.
  for (unsigned seed : {1u, 2u, 3u, 17u, 99u}) {
    TestDevice dev;
    HGLOBAL h = dev.Bind(600, 2000);
    std::srand(seed);
    std::vector<Bytes> expectHandled;
    std::vector<uint16_t> expectRefused;
    for (int k = 0; k < 60; ++k) {
      static const uint16_t kOpcodes[] = {OP_POLYLINE, OP_POLYGON, OP_POLYGONSET, OP_TEXT, OP_GDP};
      uint16_t opcode = kOpcodes[std::rand() % 5];
      // With the header, packets run from 4 to 2603 bytes, on both sides of the 600 and 2000 byte
      // limits.
      size_t length = size_t(std::rand() % 2600);
      Bytes p;
      cgitest::PutWord(p, opcode);
      cgitest::PutWord(p, int(length));
      for (size_t i = 0; i < length; ++i) p.push_back(uint8_t(std::rand()));
      // The limits differ at the edge: a packet of exactly 600 bytes no longer fits the packet
      // buffer, while one of exactly 2000 still fits the overflow buffer.
      bool fits = p.size() < 600;
      bool overflows = !fits && (opcode == OP_POLYLINE || opcode == OP_POLYGON) && p.size() <= 2000;
      if (fits || overflows)
        expectHandled.push_back(p);
      else
        expectRefused.push_back(opcode);
      for (size_t at = 0; at < p.size();) {
        // Pieces have 1 to 700 bytes, so some exceed the packet buffer, but none runs over into
        // the next packet.
        size_t n = std::min<size_t>(p.size() - at, 1 + std::rand() % 700);
        dev.Write(p, at, n);
        at += n;
      }
    }
    ASSERT_EQ(dev.handled.size(), expectHandled.size()) << seed;
    for (size_t i = 0; i < expectHandled.size(); ++i) EXPECT_EQ(dev.handled[i].bytes, expectHandled[i]) << seed;
    // Refusals of one element in a row are one entry; the stack keeps ten.
    std::vector<uint16_t> entries;
    // Handled packets do not break a run: a refused text, a drawn line and another refused text
    // still make one entry.
    for (uint16_t op : expectRefused)
      if (entries.empty() || entries.back() != op) entries.push_back(op);
    DeviceFrame& f = dev.Frame();
    EXPECT_EQ(f.stackCount, std::min<size_t>(entries.size(), 10)) << seed;
    EXPECT_EQ(f.packet, dev.packet.data());
    _C_TERM(h);
    _C_CLOSECGI(h);
  }
}

}  // namespace
