// A stand-in for the built-in device's dispatch and output (the library's
// own is put back afterwards): it opens the
// device record with its framing fields and buffers, keeps every packet a
// handler receives (and where it was), and lets the text font index element
// push the error code it carries, as a device handler reports faults.
#pragma once

#include "cgi_fixture.h"

namespace cgitest {

struct HandledPacket {
  Bytes bytes;
  const uint8_t* where;
};

class TestDevice {
 public:
  TestDevice() {
    Self() = this;
    previous_ = cgi::InstalledBuiltinDevice();
    cgi::InstallBuiltinDevice(&kOps);
    KernelRegisterBuiltinModule("CGISELF", kSelfExports, 1, FALSE);
  }
  ~TestDevice() {
    if (cgi::TheDevice()) cgi::ReleaseDeviceRecord();
    cgi::InstallBuiltinDevice(previous_);
    Self() = nullptr;
  }

  // An instance bound to the device through this library's own entry.
  HGLOBAL Bind(uint16_t packetSize = 0, uint16_t overflowSize = 0) {
    HGLOBAL h = cgi::_C_OPENCGI();
    if (packetSize || overflowSize) {
      cgi::InstanceLock in(h);
      if (packetSize) in->packetSize = packetSize;
      if (overflowSize) in->overflowSize = overflowSize;
    }
    openResult = cgi::_C_INIT(h, "", "CGISELF", 0, 0, nullptr);
    return h;
  }

  cgi::DeviceFrame& Frame() { return cgi::TheDevice()->frame; }
  int16_t Write(const Bytes& b, size_t from, size_t n) {
    return cgi::DD_ENTRY(cgi::DD_WRITE, const_cast<uint8_t*>(b.data() + from), uint16_t(n));
  }
  int16_t WriteAll(const Bytes& b) { return Write(b, 0, b.size()); }

  std::vector<HandledPacket> handled;
  Bytes packet, overflow;
  int16_t openResult = -1;

 private:
  const cgi::BuiltinDeviceOps* previous_;
  static TestDevice*& Self() {
    static TestDevice* self = nullptr;
    return self;
  }
  static int16_t Open(cgi::DeviceOpenBlock* b) {
    if (cgi::CreateDeviceRecord() != 0) return cgi::CGI_ERR_MEMORY;
    TestDevice* t = Self();
    t->packet.assign(b->packetSize, 0);
    t->overflow.assign(b->overflowSize, 0);
    cgi::DeviceFrame& f = cgi::TheDevice()->frame;
    f.packet = t->packet.data();
    f.packetCapacity = b->packetSize;
    f.overflow = t->overflow.data();
    f.overflowCapacity = b->overflowSize;
    f.instance = HGLOBAL(b->cgiInstance);
    f.callback = b->callback;
    f.state = 0x0008;  // picture body
    b->packetBuffer = f.packet;
    b->overflowBuffer = f.overflow;
    return 0;
  }
  static int16_t Close() {
    cgi::ReleaseDeviceRecord();
    return 0;
  }
  static void Record(const uint8_t* p) {
    Self()->handled.push_back({Bytes(p, p + 4 + cgi::PacketLength(p)), p});
  }
  static void PushCarriedCode(const uint8_t* p) { cgi::_PUSH_ER(int16_t(p[4] | p[5] << 8)); }
  static cgi::ElementHandler Find(uint16_t opcode) {
    switch (opcode) {
      case cgi::OP_INQERRORSTACK: return cgi::HandleInquireErrorStack;
      case cgi::OP_POPERRORSTACK: return cgi::HandlePopErrorStack;
      case cgi::OP_EMPTYERRORSTACK: return cgi::HandleEmptyErrorStack;
      case cgi::OP_TEXTFONTIND: return PushCarriedCode;
    }
    return Record;
  }
  static constexpr cgi::BuiltinDeviceOps kOps = {Open, Close, Find, Find};
  static inline const KwzExport kSelfExports[1] = {{0, "dd_entry", KWZ_PROC(cgi::DD_ENTRY)}};
};

// A polyline packet of n points (x = i, y = -i).
inline Bytes PolylinePacket(uint16_t opcode, int n) {
  Bytes b;
  PutWord(b, opcode);
  PutWord(b, 4 * n);
  for (int i = 0; i < n; ++i) {
    PutWord(b, i);
    PutWord(b, -i);
  }
  return b;
}

}  // namespace cgitest
