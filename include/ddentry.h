// The device entry every device of the graphics interface offers (the
// library's built-in device, driver libraries exporting "dd_entry", the
// program's element-stream receiver), the blocks handed across it, and the
// status codes the library and its devices report.
#pragma once

#include <win16/win16.h>

#include <cstdint>

namespace cgi {

// DD_ENTRY(type, buffer, length) -> 16-bit signed result.
enum DdEntryType : int16_t {
  DD_OPEN = 0,      // buffer: DeviceOpenBlock; result 0 or an error code
  DD_READ = 1,      // buffer: destination, length: its size; result: bytes copied
  DD_WRITE = 2,     // bytes of the stream, any split; result: length, or -(error pushed)
  DD_CLOSE = -1,    // result: the device's close result
  DD_VERSION = -2,  // buffer: 4 bytes receiving the version; result 4
};
using DdEntryProc = int16_t (*)(int16_t type, void* buffer, uint16_t length);

// Status callback with the arguments of GETSET_DIALOGSTATUS: host word,
// operation, sub-operation or message number, two values, a style word and
// a far argument array.
using CgiStatusProc = int16_t (*)(uint16_t hostWord, int16_t operation, int16_t code, int16_t d, int16_t e,
                                  int16_t f, void* args);

// The version a device answers at DD_VERSION; a driver is accepted when the
// high word matches the interface's.
constexpr uint32_t kCgiInterfaceVersion = 0x01090009;  // _C_INQCGIVERSION
constexpr uint32_t kDeviceVersion = 0x01090001;        // the built-in device's DD_VERSION answer
constexpr uint16_t VersionFamily(uint32_t v) { return uint16_t(v >> 16); }

// ---- Status codes -----------------------------------------------------------
enum CgiError : int16_t {
  CGI_OK = 0,
  CGI_ERR_NO_DRIVER = 20,        // driver not found, no "dd_entry", or another interface version
  CGI_ERR_NO_DEVICE = 22,        // no usable device type or output context
  CGI_ERR_ALREADY_BOUND = 24,    // binding while an entry is bound without a library handle
  CGI_ERR_NOT_BOUND = 25,        // a packet or reply with no device entry bound
  CGI_ERR_RECORD_ALLOC = 27,     // device record creation failed (the open reports 300)
  CGI_ERR_FONT_FILE = 76,        // an outline font file cannot be opened
  CGI_ERR_MEMORY = 300,          // out of memory, or a packet too large for the device's buffers
  CGI_ERR_GDI = 303,             // a GDI object, output context or metafile operation failed
  CGI_ERR_NEWFRAME = 304,        // a printer page was not ended
  CGI_ERR_VIEWPORT = 308,        // the VDC-to-device transform does not fit the device viewport
  CGI_ERR_CANCEL = 901,          // the host's status callback asked to cancel
};

// ---- Blocks -------------------------------------------------------------------
// Records handed between libraries of one process: native pointers, in the
// order of the 34-byte and 50-byte layouts they stand for.

// Built by the host and given to _C_INIT.
struct CgiCallbackBlock {
  uint16_t reserved0;
  uint16_t hostWord;      // first argument of the status callback
  CgiStatusProc status;   // or null
  DdEntryProc entry;      // or null; when set packets go to it and no library is loaded
  uint16_t outputDc;      // read by the built-in device
  uint16_t referenceDc;
  uint16_t memory;        // the built-in device's metafile at close; a host's block for an import filter
  int16_t bounds[4];      // out: left, top, right, bottom of the picture written
  uint16_t unitsPerInch;  // out
  uint8_t reserved1[6];
};

// Built by the binding and passed with DD_OPEN.
struct DeviceOpenBlock {
  uint16_t reserved0;
  uint16_t reserved1;
  uint16_t libraryInstance;  // the graphics interface library's instance handle
  uint16_t cgiInstance;      // global handle of the calling instance
  const char* outputName;
  char* driverSpec;          // with its port part after a colon, if any
  const char* filterDirectory;
  const char* fontDirectory;
  const char* driverPath;
  const char* secondDirectory;
  uint16_t packetSize;
  uint8_t* packetBuffer;     // out: the device's packet buffer
  uint16_t overflowSize;
  uint8_t* overflowBuffer;   // out: the device's overflow (figure) buffer
  uint16_t setup;            // FilterSetup handle, or 0: the device makes its own and writes it here
  CgiCallbackBlock* callback;
};

}  // namespace cgi
