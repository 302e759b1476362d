// Inquiries: a request packet, then the device's reply read back into the
// caller's memory item by item.
#include "cgi/elements.h"

#include "cgi/elementsend.h"

#include <cstring>

namespace cgi {

namespace {

// Sends the request, then reads the reply; the reader is handed to `read`.
template <typename Pack, typename Read>
int16_t Inquire(HGLOBAL h, uint16_t opcode, Pack pack, Read read) {
  InstanceLock in(h);
  // A handle that does not lock returns 0, the same value as a completed inquiry, and neither
  // callback runs, so the caller's outputs keep what they held before.
  if (!in) return 0;
  BeginElement(in.get(), opcode);
  pack(in.get());
  EndElement(in.get());
  ReadReply(in.get(), opcode);
  // The callback must take the items in the order the device sends them, and before EndReply
  // finishes the exchange.
  ReplyReader reply(in.get());
  read(reply);
  EndReply(in.get());
  return 0;
}

// Only the first two bytes of the cell change; the rest keeps the caller's contents.
void StoreCellWord(VdcCell& cell, uint16_t w) { std::memcpy(cell.bytes, &w, 2); }
// The upper half survives: 0x12345678 with w = 9 becomes 0x12340009. A caller wanting a plain
// number clears the variable first.
void StoreLowWord(int32_t& v, uint16_t w) { v = int32_t((uint32_t(v) & 0xFFFF0000u) | w); }

}  // namespace

int16_t _CGETESC(HGLOBAL h, int32_t id, int16_t length, const void* data, int16_t replyLength, void* reply) {
  return Inquire(
      h, OP_ESCAPE,
      [&](CgiInstance* in) {
        PackInteger(in, id);
        // A negative length is sent as an empty record.
        PackData(in, uint16_t(length > 0 ? length : 0), data);
      },
      [&](ReplyReader& r) {
        if (reply && replyLength > 0) r.Bytes(reply, uint32_t(replyLength));
      });
}

int16_t _CINQDISPSURF(HGLOBAL h, VdcCell* limits4, int32_t* size2) {
  return Inquire(
      h, OP_INQDISPSURF, [](CgiInstance*) {},
      [&](ReplyReader& r) {
        for (int i = 0; i < 4; ++i) {
          // The word is read even when limits4 is null, because the two size words follow these
          // four in the reply.
          uint16_t w = r.Word();
          if (limits4) StoreCellWord(limits4[i], w);
        }
        for (int i = 0; i < 2; ++i) {
          uint16_t w = r.Word();
          if (size2) StoreLowWord(size2[i], w);
        }
      });
}

int16_t _CINQDEVICEVIEWPORT(HGLOBAL h, VdcCell* cells4) {
  return Inquire(
      h, OP_INQDEVICEVIEWPORT, [](CgiInstance*) {},
      [&](ReplyReader& r) {
        for (int i = 0; i < 4; ++i) {
          uint16_t w = r.Word();
          if (cells4) StoreCellWord(cells4[i], w);
        }
      });
}

int16_t _CINQTEXTEXTENT(HGLOBAL h, const VdcPoint* at, const char* text, VdcPoint* extent5) {
  return Inquire(
      h, OP_INQTEXTEXTENT,
      [&](CgiInstance* in) {
        PackPoints(in, 1, at);
        PackString(in, text);
      },
      [&](ReplyReader& r) {
        for (int i = 0; i < 10; ++i) {
          // Ten words make five x, y pairs, so i = 7 lands in extent5[3].y. Each is sign-extended
          // and written as four bytes, unlike the two-byte stores above.
          int32_t v = int16_t(r.Word());
          if (extent5) {
            VdcCell& cell = (i % 2 == 0) ? extent5[i / 2].x : extent5[i / 2].y;
            std::memcpy(cell.bytes, &v, 4);
          }
        }
      });
}

int16_t _CINQERRORSTACK(HGLOBAL h, int16_t* count, int16_t* first2, int16_t* overflow) {
  return Inquire(
      h, OP_INQERRORSTACK, [](CgiInstance*) {},
      [&](ReplyReader& r) {
        int16_t n = int16_t(r.Word());
        int16_t opcode = int16_t(r.Word()), code = int16_t(r.Word());
        int16_t over = int16_t(r.Word());
        if (count) *count = n;
        // The reply carries the opcode before the code; the caller's array takes them the other
        // way round.
        if (first2) {
          first2[0] = code;
          first2[1] = opcode;
        }
        if (overflow) *overflow = over;
      });
}

int16_t _CPOPERRORSTACK(HGLOBAL h, int32_t n, int32_t* count, int16_t* entries) {
  // Cleared here because StoreLowWord later sets just the low half, and so that a failed lock
  // reports no entries.
  if (count) *count = 0;
  int32_t asked = 0;
  return Inquire(
      h, OP_POPERRORSTACK,
      [&](CgiInstance* in) {
        // Kept outside the lambda since the reader, which runs after this one, limits its loop by
        // it.
        asked = CountArgument(in, n);
        if (asked < 0) asked = 0;
        PackInteger(in, asked);
      },
      [&](ReplyReader& r) {
        int32_t got = int16_t(r.Word());
        // The caller's array holds what it asked for, whatever a device answers.
        if (got < 0) got = 0;
        // With asked = 2 and an answer of 5, two pairs are stored and the count is 2.
        if (got > asked) got = asked;
        // Without an array the count comes back 0, although the request still carried the number
        // asked for.
        if (!entries) got = 0;
        for (int32_t i = 0; i < got; ++i) {
          int16_t opcode = int16_t(r.Word()), code = int16_t(r.Word());
          entries[2 * i] = code;
          entries[2 * i + 1] = opcode;
        }
        if (count) StoreLowWord(*count, uint16_t(got));
      });
}

int16_t _CEMPTYERRORSTACK(HGLOBAL h) { return SendEmptyElement(h, OP_EMPTYERRORSTACK); }

}  // namespace cgi
