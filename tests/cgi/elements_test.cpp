// The packets a driver receives for element calls: opcodes, payload items
// and their packing, the defaults a picture starts with, real VDC mapping.
#include "cgi_fixture.h"

#include <functional>

namespace {

using namespace cgi;
using cgitest::PacketFromText;
using cgitest::PacketText;
using cgitest::RecorderBinding;

// Checks the exact bytes a driver is handed when element calls are made on an instance bound to a
// recording driver. The case table pairs a call with the packets it must produce, written as text:
// an opcode, then words, with b for a byte, r for a real and s for a string preceded by its
// length. Expected text is parsed and printed again, so both sides are compared in one form. The
// separate tests cover what depends on earlier calls, such as picture defaults and VDC scaling,
// and the replies that inquiries copy back to the caller. Tests clear the recorded packets after
// set-up, so that only the calls under test are compared.
struct ElementCase {
  const char* name;
  std::function<void(HGLOBAL)> call;
  std::vector<const char*> packets;
};

// The values differ within each array, so a swapped or dropped coordinate changes the text, and -3
// shows that a negative word keeps its sign.
const VdcPoint kTwo[2] = {IntPoint(1, 2), IntPoint(-3, 4)};
const VdcPoint kThree[3] = {IntPoint(1, 2), IntPoint(3, 4), IntPoint(5, 6)};
const VdcCell kFour[4] = {IntCell(10), IntCell(20), IntCell(30), IntCell(40)};
// The line and fill colour packets carry 255 alone: these calls send the first component as an
// index and leave out 0 and 7.
const CgiColor kRed{{255, 0, 7}};

std::vector<ElementCase> Cases() {
  return {
      {"polyline", [](HGLOBAL h) { _CLINE(h, 2, kTwo); }, {"1025: 1 2 -3 4"}},
      {"polygon", [](HGLOBAL h) { _CPOLYGON(h, 3, kThree); }, {"1031: 1 2 3 4 5 6"}},
      {"disjoint line and marker",
       [](HGLOBAL h) {
         _CDISJLINE(h, 2, kTwo);
         _CMARKER(h, 1, kTwo);
       },
       {"1026: 1 2 -3 4", "1027: 1 2"}},
      {"text with odd string", [](HGLOBAL h) { _CTEXT(h, &kTwo[0], 1, "Hello"); }, {"1028: 1 2 1 s'Hello'"}},
      {"restricted text",
       [](HGLOBAL h) { _CRESTRTEXT(h, kFour, &kTwo[1], 0, "ab"); },
       {"1029: 10 20 -3 4 0 s'ab'"}},
      {"append text", [](HGLOBAL h) { _CAPPENDTEXT(h, 1, "z"); }, {"1030: 1 s'z'"}},
      {"polygon set of two",
       [](HGLOBAL h) {
         // An entry goes out as its point followed at once by its own flag, so two entries make
         // six words.
         PolygonSetEntry e[2] = {{IntPoint(1, 2), 1}, {IntPoint(3, 4), 0}};
         _CPOLYGONSET(h, 2, e);
       },
       {"1032: 1 2 1 3 4 0"}},
      {"rectangle and circle",
       [](HGLOBAL h) {
         _CRECT(h, kTwo);
         _CCIRC(h, &kTwo[0], IntCell(9));
       },
       {"1035: 1 2 -3 4", "1036: 1 2 9"}},
      {"arcs",
       [](HGLOBAL h) {
         _CCIRCARC3PTCLOSE(h, kThree, 1);
         _CCIRCARCCTRCLOSE(h, &kTwo[0], kFour, IntCell(5), 0);
         _CELLIPARCCLOSE(h, &kThree[0], &kThree[1], kFour, 1);
       },
       {"1038: 1 2 3 4 5 6 1", "1040: 1 2 10 20 30 40 5 0", "1043: 1 2 3 4 5 6 10 20 30 40 1"}},
      {"cell array",
       [](HGLOBAL h) {
         const int32_t n[2] = {3, 2};
         const uint8_t cells[6] = {1, 2, 3, 4, 5, 6};
         _CCELLARRAY(h, kThree, n, 8, 1, cells);
       },
       {"1033: 1 2 3 4 5 6 3 2 8 1 b1 b2 b3 b4 b5 b6"}},
      {"gdp", [](HGLOBAL h) { _CGDP(h, 7, 1, kTwo, 3, "xyz"); }, {"1034: 7 1 1 2 s'xyz'"}},
      {"poly bezier", [](HGLOBAL h) { _C_POLYBEZIER(h, 2, kTwo, 5); }, {"1034: -1 2 1 2 -3 4 2 5"}},
      {"sharp poly bezier",
       [](HGLOBAL h) { _C_SHARPPOLYBEZIER(h, 1, kTwo, 0x10002, 3, 4, 5, 6); },
       {"1034: -2 1 1 2 10 2 3 4 5 6"}},
      {"round rect", [](HGLOBAL h) { _C_ROUNDRECT(h, kTwo, &kThree[2]); }, {"1034: -4 3 1 2 -3 4 5 6 0"}},
      {"insert file",
       [](HGLOBAL h) { _C_INSERTFILE(h, kTwo, 9, "a.b"); },
       {"1034: -7 2 1 2 -3 4 10 9 3 'a.b' b0 b0 b0"}},
      {"line attributes",
       [](HGLOBAL h) {
         VdcCell w = IntCell(12);
         // Only the low word is sent, so 0x10003 reaches the driver as 3.
         _CSETLINETYPE(h, 0x10003);
         _CSETLINEWIDTH(h, &w);
         _CSETLINECOLR(h, &kRed);
       },
       {"1282: 3", "1283: 12", "1284: 255"}},
      {"text attributes",
       [](HGLOBAL h) {
         const int16_t align[2] = {1, 2};
         const double cont[2] = {0.5, 0.25};
         _CSETCHAREXPANFACTOR(h, 1.5);
         _CSETCHARHT(h, IntCell(300));
         _CSETCHARORI(h, kFour);
         _CSETTEXTALIGN(h, align, cont);
       },
       {"1292: r1.5", "1295: 300", "1296: 10 20 30 40", "1298: 1 2 r0.5 r0.25"}},
      {"fill attributes",
       [](HGLOBAL h) {
         _CSETFILLINTSTYLE(h, 1);
         _CSETFILLCOLR(h, &kRed);
         _CSETFILLREFPT(h, &kTwo[1]);
       },
       {"1302: 1", "1303: 255", "1311: -3 4"}},
      {"colour table",
       [](HGLOBAL h) {
         // Table colours take three bytes each, and a component is cut to its low byte: 0x106 goes
         // out as 6.
         const CgiColor c[2] = {{{1, 2, 3}}, {{4, 5, 0x106}}};
         _CSETCOLRTABLE(h, 16, 2, c);
       },
       {"1314: 16 b1 b2 b3 b4 b5 b6"}},
      {"aspect source flags",
       [](HGLOBAL h) {
         const int16_t pairs[4] = {1, 0, 2, 1};
         _CSETASFS(h, 2, pairs);
       },
       {"1315: 1 0 2 1"}},
      {"pattern table of one-bit cells",
       [](HGLOBAL h) {
         // At one bit per cell a row of 8 fits in one byte, so the 8 by 8 pattern is 8 bytes; 0x81
         // appears as b129.
         const uint8_t cells[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
         _CSETPATTABLE(h, 2, 8, 8, 0, cells);
       },
       {"1312: 2 8 8 0 b129 b66 b36 b24 b24 b36 b66 b129"}},
      {"interpolated interior",
       [](HGLOBAL h) {
         // As with the line colour, only the first component of each colour is sent, here 3 and 9.
         const CgiColor c[2] = {{{3, 0, 0}}, {{9, 0, 0}}};
         _CSETINTERPINTDEF(h, kTwo, c, 2);
       },
       {"1407: 1 2 -3 4 3 9 2"}},
      {"escape and message",
       [](HGLOBAL h) {
         _CESC(h, 77, 2, "hi");
         _CMSG(h, 1, "note");
         _CAPPLDATA(h, 5, 1, "q");
       },
       {"1537: 77 s'hi'", "1793: 1 s'note'", "1794: 5 s'q'"}},
      {"private escapes",
       [](HGLOBAL h) {
         // In these packets the word after the negative escape number is the byte count of the
         // data that follows. The shadow call sends 1, 6, 10 and 20, which is four words, hence 8;
         // the last two cells of kFour are not sent.
         int16_t w = 6;
         _C_SETUNDERLINEMODE(h, 2, &w);
         _C_SETLINECAPTYPE(h, 1);
         _C_SETSHADOWMODE(h, 1, &w, kFour);
         _C_BEGINEFFECT(h);
       },
       {"1537: -1 4 2 6", "1537: -17 2 1", "1537: -3 8 1 6 10 20", "1537: -37 0"}},
      {"device colour table",
       [](HGLOBAL h) {
         // The count of 8 is the start index word (the low word of 0x10004, so 4) plus two colours
         // of three bytes.
         const uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
         _C_SETDEVCOLRTABLE(h, 0x10004, 2, rgb);
       },
       {"1537: -33 8 4 b1 b2 b3 b4 b5 b6"}},
      {"device font list",
       [](HGLOBAL h) {
         // Each pair is joined as "name=replacement" behind a length word, and an empty
         // replacement leaves "X=". The byte count is 2 + 15 + 2 + 2 = 21. The second call, with a
         // count of 0, must send nothing, which is why just one packet is expected.
         const char* a[2] = {"Arial", "X"};
         const char* b[2] = {"Helvetica", ""};
         _C_SETDEVFONTLIST(h, 2, a, b);
         _C_SETDEVFONTLIST(h, 0, a, b);
       },
       {"1537: -34 21 15 'Arial=Helvetica' 2 'X='"}},
      {"eps data",
       [](HGLOBAL h) {
         // The last argument is split into two words, low word first: 0x00020001 becomes 1 2. Four
         // cells and these two words make the 12 bytes.
         _C_BEGINEPSDATA(h, kFour, 0x00020001);
         _C_EPSDATA(h, 3, "%!P");
         _C_ENDEPSDATA(h);
       },
       {"1537: -42 12 10 20 30 40 1 2", "1537: -43 s'%!P'", "1537: -44 0"}},
      {"figures and clip",
       [](HGLOBAL h) {
         _CBEGINFIGURE(h);
         _CNEWREGION(h);
         _CENDFIGURE(h);
         _CSETCLIPRECT(h, kTwo);
         _CSETCLIPIND(h, 1);
       },
       {"780:", "782:", "781:", "773: 1 2 -3 4", "774: 1"}},
      {"segments and set-up",
       [](HGLOBAL h) {
         _CBEGINSEG(h, 4, kTwo);
         _CENDSEG(h);
         _C_SETUP(h, 3, "go");
         _C_NOOP(h, 2, "ab");
       },
       {"6: 4 1 2 -3 4", "7:", "255: 3 s'go'", "0: s'ab'"}},
      {"begin and end metafile send nothing",
       [](HGLOBAL h) {
         _C_BEGINMF(h);
         _C_ENDMF(h);
       },
       {}},
      {"device viewport and its mode",
       [](HGLOBAL h) {
         VdcCell vp[4] = {IntCell(0), IntCell(0), IntCell(100), IntCell(50)};
         _CSETDEVICEVIEWPORT(h, vp);
         _CSETDEVVPSPECMODE(h, 1, 0.5);
         _CSETDEVVPMAP(h, 1, 2, 3);
       },
       {"520: 0 0 100 50", "524: 1 r0.5", "525: 1 2 3"}},
      {"element list and font list",
       [](HGLOBAL h) {
         const int32_t pairs[4] = {4, 1, 5, 3};
         const char* fonts[2] = {"Times", "Sans"};
         _C_MFELEMLIST(h, 2, pairs);
         _CSETFONTLIST(h, 2, fonts);
       },
       {"267: 2 4 1 5 3", "269: s'Times' s'Sans'"}},
  };
}

// Every case gets a fresh binding, so attributes or defaults set by one case cannot change the
// packets of the next. The case name is added to a failed comparison, since all cases share the
// same lines.
TEST(ElementPackets, EachCallSendsExactlyItsPackets) {
  for (const ElementCase& c : Cases()) {
    RecorderBinding b;
    ASSERT_EQ(b.initResult, 0);
    ASSERT_NE(b.rec, nullptr);
    // Drops whatever binding the instance has already sent.
    b.rec->packets.clear();
    c.call(b.h);
    std::vector<std::string> expected;
    for (const char* p : c.packets) expected.push_back(PacketText(PacketFromText(p)));
    EXPECT_EQ(b.Texts(), expected) << c.name;
    EXPECT_TRUE(b.rec->pending.empty()) << c.name;
  }
}

TEST(ElementPackets, EveryPacketIsOneWriteOfItsFullLength) {
  RecorderBinding b;
  b.rec->writes.clear();
  _CTEXT(b.h, &kTwo[0], 1, "Hello");
  ASSERT_EQ(b.rec->writes.size(), 1u);
  // The leading 4 is the opcode word and the length word; the string is a length word plus 5
  // characters with no padding byte. The total is 17.
  EXPECT_EQ(b.rec->writes[0], 4 + 4 + 2 + 7);  // point, flag, string of 5 (odd)
}

// Defaults go out in two groups. BEGIN PICTURE sends the metafile ones, 257 to 267, before its own
// packet 3, and BEGIN PICTURE BODY sends 524 and 514 to 517 before packet 4. The second picture
// sends just 3 and 4.
TEST(ElementPackets, FirstPictureSendsTheMissingDefaultsOnce) {
  RecorderBinding b;
  _C_OPENDEVICE(b.h, "out");
  _CSETVDCTYPE(b.h, 0);  // the caller's own VDC TYPE suppresses that default only
  b.rec->packets.clear();
  _C_BEGINPIC(b.h, "p1");
  _C_BEGINPICBODY(b.h);
  _C_ENDPIC(b.h);
  _C_BEGINPIC(b.h, "p2");
  _C_BEGINPICBODY(b.h);
  std::vector<std::string> expected;
  // 259 is absent because the caller set the VDC type before the packets were cleared, and its
  // neighbours 258 and 260 are still sent.
  for (const char* p : {"257: 1", "258: s'Sorvenda Software Labs v03.01'", "260: 16", "261: 1 16 16", "262: 16",
                        "263: 8", "264: 16", "265: 255", "266: b0 b0 b0 b255 b255 b255", "267: 1 -1 0", "3: s'p1'",
                        "524: 0 r1", "514: 0", "515: 0", "516: 0", "517: 0", "4:", "5:", "3: s'p2'", "4:"})
    expected.push_back(PacketText(PacketFromText(p)));
  EXPECT_EQ(b.Texts(), expected);
}

// The record of which defaults were sent must not outlive the device: the second file needs them
// as much as the first did.
TEST(ElementPackets, OpeningTheDeviceAgainResetsTheDefaults) {
  RecorderBinding b;
  _C_OPENDEVICE(b.h, "one");
  _C_BEGINPIC(b.h, "");
  _C_CLOSEDEVICE(b.h);
  _C_OPENDEVICE(b.h, "two");
  b.rec->packets.clear();
  _C_BEGINPIC(b.h, "");
  // No default was suppressed here, so there are 11 packets, 257 to 267, and then BEGIN PICTURE
  // itself.
  EXPECT_EQ(b.rec->packets.size(), 12u);
  ASSERT_FALSE(b.rec->packets.empty());
  EXPECT_EQ(PacketText(b.rec->packets[0]), PacketText(PacketFromText("257: 1")));
}

// The extent is packed as colour bytes, so the driver has to know the colour precision before it
// can read them. Setting the extent therefore sends the default precision, 263, ahead of 266.
TEST(ElementPackets, ColourValueExtentFirstSendsColourPrecision) {
  RecorderBinding b;
  _C_OPENDEVICE(b.h, "");
  b.rec->packets.clear();
  CgiColor lo{{0, 0, 0}}, hi{{100, 100, 100}};
  _CSETCOLRVALUEEXTENT(b.h, &lo, &hi);
  _C_BEGINPIC(b.h, "");
  std::vector<std::string> got = b.Texts();
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], PacketText(PacketFromText("263: 8")));
  EXPECT_EQ(got[1], PacketText(PacketFromText("266: b0 b0 b0 b100 b100 b100")));
  // BEGIN PICTURE then sends neither again.
  EXPECT_EQ(std::count(got.begin(), got.end(), got[0]), 1);
  EXPECT_EQ(std::count(got.begin(), got.end(), got[1]), 1);
}

// The caller works in reals, but the driver is told integer VDC (259: 0) and gets scaled values.
// The longer side, 200, maps to 16383, a factor of 81.915 for both axes: 100 gives 8191.5 and is
// rounded to 8192, 50 gives 4096, and the width 2.0 gives 164.
TEST(ElementPackets, RealVdcIsMappedToSixteenBitIntegers) {
  RecorderBinding b;
  b.rec->packets.clear();
  _CSETVDCTYPE(b.h, 1);
  const VdcPoint extent[2] = {RealPoint(0, 0), RealPoint(200, 100)};
  _CSETVDCEXTENT(b.h, extent);
  const VdcPoint p = RealPoint(100, 50);
  _CLINE(b.h, 1, &p);
  VdcCell w = RealCell(2.0);
  _CSETLINEWIDTH(b.h, &w);
  std::vector<std::string> expected;
  for (const char* t : {"259: 0", "518: 0 0 16383 8192", "1025: 8192 4096", "1283: 164"})
    expected.push_back(PacketText(PacketFromText(t)));
  EXPECT_EQ(b.Texts(), expected);
}

// With an extent of 1 by 1 the factor is 16383, so 10 would become 163830, far beyond a 16-bit
// word. Such values stop at 32767 or -32768, while 0.5 is still scaled normally to 8192.
TEST(ElementPackets, FarRealCoordinatesAreHeldAtTheEdgeNotWrapped) {
  RecorderBinding b;
  _CSETVDCTYPE(b.h, 1);
  const VdcPoint extent[2] = {RealPoint(0, 0), RealPoint(1, 1)};
  _CSETVDCEXTENT(b.h, extent);
  b.rec->packets.clear();
  const VdcPoint far[2] = {RealPoint(10, -10), RealPoint(0.5, 0.5)};
  _CLINE(b.h, 2, far);
  ASSERT_EQ(b.rec->packets.size(), 1u);
  EXPECT_EQ(PacketText(b.rec->packets[0]), PacketText(PacketFromText("1025: 32767 -32768 8192 8192")));
}

TEST(ElementPackets, InquiriesReadTheDriversReply) {
  RecorderBinding b;
  // The reply is read as words, low byte first: 1, 2, -1 and 4 for the limits, then 9 and 10 for
  // the size.
  b.rec->reply = {1, 0, 2, 0, 0xFF, 0xFF, 4, 0, 9, 0, 10, 0};
  VdcCell limits[4] = {};
  // The high words are set beforehand to show that the call leaves them alone.
  int32_t size[2] = {0x70000, 0x70000};
  _CINQDISPSURF(b.h, limits, size);
  EXPECT_EQ(CellWord(limits[0]), 1);
  EXPECT_EQ(CellWord(limits[2]), -1);
  EXPECT_EQ(CellWord(limits[3]), 4);
  EXPECT_EQ(size[0], 0x70009);  // only the low word is answered
  EXPECT_EQ(size[1], 0x7000A);

  // The same reply word comes back both as the return value and through the pointer.
  b.rec->reply = {0x34, 0x12};
  int16_t supported = 0;
  EXPECT_EQ(_C_INQFUNCTIONSUPPORT(b.h, 3, 4, &supported), 0x1234);
  EXPECT_EQ(supported, 0x1234);
  EXPECT_EQ(PacketText(b.rec->packets.back()), PacketText(PacketFromText("1537: 0 4 3 4")));
}

// The reply holds ten words for five points. 0xFFFE has to be read as -2 and 0x8000 as -32768 in
// the full cell.
TEST(ElementPackets, TextExtentRepliesAreSignExtended) {
  RecorderBinding b;
  b.rec->reply = {0xFE, 0xFF, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 0x00, 0x80};
  VdcPoint extent[5];
  // Filling the points with 0xAB makes a call that writes only the low half of a cell fail the
  // checks below.
  std::memset(extent, 0xAB, sizeof extent);
  const VdcPoint at = IntPoint(1, 1);
  _CINQTEXTEXTENT(b.h, &at, "Hi", extent);
  EXPECT_EQ(CellLong(extent[0].x), -2);
  EXPECT_EQ(CellLong(extent[0].y), 2);
  EXPECT_EQ(CellLong(extent[4].y), -32768);
  EXPECT_EQ(PacketText(b.rec->packets.back()), PacketText(PacketFromText("4225: 1 1 s'Hi'")));
}

// Both calls build their packet in a temporary block. If it cannot be allocated they must send
// nothing at all, not a part of a packet.
TEST(ElementPackets, TemporaryBlocksThatCannotBeHadSendNothing) {
  RecorderBinding b;
  b.rec->packets.clear();
  const uint8_t rgb[3] = {1, 2, 3};
  KernelTestFailAllocation(1);
  _C_SETDEVCOLRTABLE(b.h, 0, 1, rgb);
  // The failure is requested again so that the second call meets it as well; the 0 after it ends
  // the simulation before the binding is torn down.
  KernelTestFailAllocation(1);
  _C_INSERTFILE(b.h, kTwo, 0, "x");
  KernelTestFailAllocation(0);
  EXPECT_TRUE(b.rec->packets.empty());
}

// The count in the reply comes from the driver and may exceed the caller's array, so both the
// copying and the reported count are limited to the 2 entries requested.
TEST(ElementPackets, PoppedErrorsNeverExceedWhatWasAsked) {
  RecorderBinding b;
  // A driver that answers five entries to a request for two.
  b.rec->reply = {5, 0, 1, 4, 44, 1, 2, 4, 45, 1, 3, 4, 46, 1, 4, 4, 47, 1, 5, 4, 48, 1};
  // Two entries take four words; the two 99s behind them are guards, and the first is checked for
  // an overrun.
  int16_t entries[4 + 2] = {0, 0, 0, 0, 99, 99};
  int32_t count = -1;
  _CPOPERRORSTACK(b.h, 2, &count, entries);
  EXPECT_EQ(count, 2);
  // The driver sends the element first and the code second, so the pair is swapped on the way out:
  // bytes 1, 4 are 1025 and bytes 44, 1 are 300.
  EXPECT_EQ(entries[0], 300);   // code first
  EXPECT_EQ(entries[1], 1025);  // then the element
  EXPECT_EQ(entries[4], 99);
  EXPECT_EQ(PacketText(b.rec->packets.back()), PacketText(PacketFromText("3842: 2")));
}

}  // namespace
