// Opening and closing instances, storing their directories, binding them to
// a driver library, a host's device entry or the built-in device, and the
// control functions around a device opening.
#include "cgi/instance.h"

#include "cgi/gdidevice.h"
#include "cgi/library.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace cgi {

// A null handle and a failed GlobalLock both leave in_ null, so one bool test by the caller covers
// the two cases.
InstanceLock::InstanceLock(HGLOBAL h) : h_(h), in_(nullptr) {
  if (h_) in_ = static_cast<CgiInstance*>(GlobalLock(h_));
}

InstanceLock::~InstanceLock() {
  if (in_) GlobalUnlock(h_);
}

namespace {

// The block is zeroed and stays locked until FreeLocked, since the instance keeps the raw pointer
// between calls. A null result leaves nothing for the caller to free.
uint8_t* AllocLocked(HGLOBAL* handle, DWORD bytes) {
  *handle = GlobalAlloc(GHND, bytes);
  if (!*handle) return nullptr;
  auto* p = static_cast<uint8_t*>(GlobalLock(*handle));
  if (!p) {
    GlobalFree(*handle);
    *handle = HGLOBAL();
  }
  return p;
}

// Undoes the one lock left by AllocLocked. An empty handle is accepted and a freed one is cleared,
// so a second call does nothing.
void FreeLocked(HGLOBAL* handle) {
  if (!*handle) return;
  GlobalUnlock(*handle);
  GlobalFree(*handle);
  *handle = HGLOBAL();
}

void SetDefaults(CgiInstance* in) {
  in->packetSize = kDefaultPacketSize;
  in->overflowSize = kDefaultOverflowSize;
  in->workSize = kDefaultWorkSize;
  in->vdcType = 0;
  in->integerPrecision = 16;
  in->autoScale = 1;
  in->xScale = 1.0;
  in->yScale = 1.0;
  SelectVdcType(in, 0);
}

// Only resets fields. The entry and the library handle are lost here, so the device must be closed
// and the library freed before. The cursor goes back behind the header of the own buffer.
void ForgetBinding(CgiInstance* in) {
  in->entry = nullptr;
  in->library = 0;
  in->hostWord = 0;
  in->status = nullptr;
  in->packet = in->ownPacket;
  in->cursor = in->packet + kPacketHeaderBytes;
}

// Loads the driver named by the instance's driver path and checks its entry
// and interface version. Returns 0 or 20; the library is freed on refusal.
int16_t LoadDriver(CgiInstance* in) {
  HINSTANCE lib = LoadLibrary(in->driverPath);
  if (lib.value <= 32) return CGI_ERR_NO_DRIVER;
  auto entry = reinterpret_cast<DdEntryProc>(GetProcAddress(lib, "dd_entry"));
  uint8_t version[4] = {};
  // The driver must answer with exactly 4 bytes, and the upper word, low byte first, has to match
  // the family of this interface version. Bytes 2 and 3 of 0x34 and 0x12 read as 0x1234.
  if (!entry || entry(DD_VERSION, version, 4) != 4 ||
      uint16_t(version[2] | version[3] << 8) != VersionFamily(kCgiInterfaceVersion)) {
    // The handle is not yet stored in the instance, so _C_TERM could not free it later.
    FreeLibrary(lib);
    return CGI_ERR_NO_DRIVER;
  }
  // Naming this library itself selects the built-in device.
  if (entry != &DD_ENTRY) in->external = 1;
  in->entry = entry;
  in->library = lib.value;
  return CGI_OK;
}

int16_t OpenBound(HGLOBAL h, CgiInstance* in, const char* outputName, char* spec, uint16_t setup,
                  CgiCallbackBlock* callback) {
  DeviceOpenBlock block{};
  block.libraryInstance = OwnModule().value;
  block.cgiInstance = h.value;
  block.outputName = outputName ? outputName : "";
  block.driverSpec = spec;
  block.filterDirectory = in->filterDirectory;
  block.fontDirectory = in->fontDirectory;
  block.driverPath = in->driverPath;
  block.secondDirectory = in->secondDirectory;
  block.packetSize = in->packetSize;
  block.overflowSize = in->overflowSize;
  block.setup = setup;
  block.callback = callback;
  if (in->external) return in->entry(DD_OPEN, &block, uint16_t(sizeof block));
  int16_t result = DD_ENTRY(DD_OPEN, &block, uint16_t(sizeof block));
  // Packets are then built directly where the device reads them.
  if (result == CGI_OK && block.packetBuffer) {
    in->packet = block.packetBuffer;
    in->cursor = in->packet + kPacketHeaderBytes;
  }
  return result;
}

}  // namespace

void NormaliseDirectory(char* dest, const char* dir) {
  dest[0] = '\0';
  size_t n = dir ? std::strlen(dir) : 0;
  // 125 characters, an added backslash and the terminator make 127 bytes, which fits a field of
  // 128. Null, empty or longer input leaves dest empty. A trailing colon gets no backslash, as
  // "C:\" would mean the root and not the drive's current directory.
  if (n < 1 || n > 125) return;
  std::memcpy(dest, dir, n + 1);
  if (dir[n - 1] != '\\' && dir[n - 1] != ':' && dir[n - 1] != '/') std::strcat(dest, "\\");
}

// The name is never cut: a DOS-length cut would name another file. A path
// that does not fit its 128 characters is refused (left empty).
void AppendFileName(char* dest, const char* name, const char* defaultExtension) {
  if (!name) name = "";
  std::string result = dest;
  std::string given = name;
  if (!defaultExtension || !*defaultExtension) {
    result += given;
  } else {
    // The base ends at the first dot. For "PIC.OLD", the default "=NEW" gives "PIC.NEW" and "NEW"
    // keeps "PIC.OLD"; for "PIC" both give "PIC.NEW". At most three characters of the default are
    // used.
    std::string base = given.substr(0, given.find('.'));
    if (defaultExtension[0] == '=')
      result += base + "." + std::string(defaultExtension + 1).substr(0, 3);
    else if (given.size() > base.size())
      result += given;
    else
      result += base + "." + std::string(defaultExtension).substr(0, 3);
  }
  if (result.size() >= size_t(kPathChars)) {
    dest[0] = '\0';
    return;
  }
  std::memcpy(dest, result.c_str(), result.size() + 1);
}

HGLOBAL _C_OPENCGI() {
  HGLOBAL h = GlobalAlloc(GHND, sizeof(CgiInstance));
  if (!h) return HGLOBAL();
  auto* in = static_cast<CgiInstance*>(GlobalLock(h));
  if (!in) {
    GlobalFree(h);
    return HGLOBAL();
  }
  SetDefaults(in);
  if (in->workSize == 0) in->workSize = kDefaultWorkSize;
  in->work = AllocLocked(&in->workHandle, in->workSize);
  if (in->packetSize == 0) in->packetSize = kFallbackPacketSize;
  if (in->work) in->ownPacket = AllocLocked(&in->packetHandle, DWORD(in->packetSize) + kPacketSlack);
  // Either failure ends here. The packet buffer is not tried without the work buffer, and
  // FreeLocked passes over a handle that is still empty.
  if (!in->work || !in->ownPacket) {
    FreeLocked(&in->workHandle);
    FreeLocked(&in->packetHandle);
    GlobalUnlock(h);
    GlobalFree(h);
    return HGLOBAL();
  }
  in->packet = in->ownPacket;
  in->cursor = in->packet + kPacketHeaderBytes;
  GlobalUnlock(h);
  return h;
}

int16_t __CSPATHS(HGLOBAL h, const char* filterDirectory, const char* secondDirectory, const char* fontDirectory) {
  InstanceLock in(h);
  if (!in) return CGI_ERR_NOT_BOUND;
  NormaliseDirectory(in->filterDirectory, filterDirectory);
  NormaliseDirectory(in->secondDirectory, secondDirectory);
  NormaliseDirectory(in->fontDirectory, fontDirectory);
  return CGI_OK;
}

int16_t _C_INIT(HGLOBAL h, const char* outputName, const char* driverSpec, int16_t, uint16_t setup,
                CgiCallbackBlock* callback) {
  InstanceLock in(h);
  if (!in) return CGI_ERR_NOT_BOUND;
  if (callback) {
    in->hostWord = callback->hostWord;
    in->status = callback->status;
  }
  // Host word and status procedure are taken over above even when a device is bound already; the
  // binding itself is kept and DD_OPEN is not sent a second time.
  if (in->entry) return in->library ? CGI_OK : CGI_ERR_ALREADY_BOUND;
  if (callback && callback->entry) {
    in->entry = callback->entry;
    in->external = 1;
    // 1 marks a bound instance without a library to free; _C_TERM frees only values above 32.
    in->library = 1;
  } else if (callback) {
    in->external = 0;
  }
  // The device gets the whole device string with its port part; the library is
  // named by what comes before the colon.
  char spec[kPathChars] = {};
  if (driverSpec) std::strncpy(spec, driverSpec, sizeof spec - 1);
  std::string name = spec;
  // "DRV:LPT1" gives "DRV" for the library while spec keeps the whole; without a colon the whole
  // string is the name.
  name = name.substr(0, name.find(':'));
  std::strcpy(in->driverPath, in->filterDirectory);
  AppendFileName(in->driverPath, name.c_str(), nullptr);
  if (!in->entry) {
    if (int16_t st = LoadDriver(in.get()); st != CGI_OK) return st;
  }
  return OpenBound(h, in.get(), outputName, spec, setup, callback);
}

int16_t _C_OPENDEVICE(HGLOBAL h, const char* outputName) {
  InstanceLock in(h);
  if (!in) return CGI_ERR_NOT_BOUND;
  std::memset(in->counters, 0, sizeof in->counters);
  BeginElement(in.get(), OP_BEGINMF);
  PackString(in.get(), outputName);
  EndElement(in.get());
  return CGI_OK;
}

int16_t _C_CLOSEDEVICE(HGLOBAL h) {
  InstanceLock in(h);
  if (!in) return CGI_ERR_NOT_BOUND;
  SendEmpty(in.get(), OP_ENDMF);
  return CGI_OK;
}

int16_t _C_TERM(HGLOBAL h) {
  InstanceLock in(h);
  if (!in) return CGI_ERR_NOT_BOUND;
  int16_t result = 0;
  if (in->entry) result = in->external ? in->entry(DD_CLOSE, nullptr, 0) : DD_ENTRY(DD_CLOSE, nullptr, 0);
  // The driver has to handle DD_CLOSE before this, since the entry's code lies in the library. 0
  // and the host marker 1 are not module handles.
  if (in->library > 32) FreeLibrary(HINSTANCE(in->library));
  // The device's buffers are gone with it: packets are built in the own
  // buffer again.
  ForgetBinding(in.get());
  return result;
}

int16_t _C_CLOSECGI(HGLOBAL h) {
  {
    // The inner scope ends the lock before GlobalFree releases the instance. No DD_CLOSE is sent
    // and no driver library is freed here, so a bound instance needs _C_TERM first.
    InstanceLock in(h);
    if (!in) return CGI_ERR_NOT_BOUND;
    ForgetBinding(in.get());
    if (in->spillHandle) {
      GlobalUnlock(in->spillHandle);
      GlobalFree(in->spillHandle);
    }
    FreeLocked(&in->workHandle);
    FreeLocked(&in->packetHandle);
  }
  GlobalFree(h);
  return CGI_OK;
}

uint32_t _C_INQCGIVERSION() { return kCgiInterfaceVersion; }

int16_t _C_INQCGIDEFAULT(const char* section, const char* key, const char* defaultValue, char* out, int16_t size) {
  if (!out || size <= 0) return 0;
  std::string ini = LibraryIniPath();
  return int16_t(GetPrivateProfileString(section, key, defaultValue ? defaultValue : "", out, size, ini.c_str()));
}

int16_t _C_INTERPITEM(HGLOBAL h, const uint8_t* header, const uint8_t* data) {
  InstanceLock in(h);
  if (!in || !header || !in->external || !in->entry) return CGI_OK;
  uint8_t head[kPacketHeaderBytes];
  std::memcpy(head, header, kPacketHeaderBytes);
  in->entry(DD_WRITE, head, kPacketHeaderBytes);
  // The payload size comes from the item's own header, so data must hold at least that many bytes;
  // the header is sent on its own first.
  uint16_t length = PacketLength(head);
  if (length && data) in->entry(DD_WRITE, const_cast<uint8_t*>(data), length);
  return CGI_OK;
}

int16_t _C_UNKNOWN() { return 0; }

}  // namespace cgi
