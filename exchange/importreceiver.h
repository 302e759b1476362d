// The program's element-stream receiver: the device entry an import filter
// library draws into as if the program were a driver library. The filter
// opens the graphics interface library with a callback block whose device
// entry is the program's DD_ENTRY (exported at ordinal kDdEntryOrdinal of the
// program's module, exchange/programexports.h), and every element it calls
// arrives here as packets.
//
// The receiving device keeps the library's device record layout (its
// framing, replies and error stack are the library's own code, compiled into
// the program) but has no Windows side: the import device builds objects
// through the import object sink (exchange/importsink.h) instead of drawing.
// The receiver owns open and close, reassembly, replies, the error stack and
// picture control; every other element the receiver takes goes to the
// import device's handlers (ImportDeviceHooks), which are no-ops until the
// import device is installed.
#pragma once

#include "cgi/gdidevice.h"

#include <ddentry.h>

#include <cstdint>

// The ordinal of DD_ENTRY in the program's export table.
constexpr uint16_t kDdEntryOrdinal = 57;

// The program's device entry, called exactly as a driver's "dd_entry":
// DD_OPEN (0 or 300), DD_WRITE (bytes taken, or the negated error a
// completed element pushed), DD_READ (reply bytes copied), DD_CLOSE (0) and
// DD_VERSION (writes cgi::kDeviceVersion, returns 4); anything else 0.
// Reads and writes do nothing while no device is open.
int16_t ImportDdEntry(int16_t type, void* buffer, uint16_t length);

// The receiving device's record; null while no import device exists.
cgi::GdiDevice* ImportDevice();

// Allocates the record with the library's defaults unless it exists: 0 when
// the record is usable, else 1 (nothing stays allocated).
uint16_t AllocImportDevice();
// Opens the device from the open block: buffers, names, precision
// defaults, procedure table and a display surface in drawing units. 0, or
// 300 for a null block or no memory (only the record stays allocated).
int16_t OpenImportDevice(cgi::DeviceOpenBlock* block);
// Closes the device (a close device first when the stream left it open),
// frees its buffers, font table and device fonts, then the record. 0.
int16_t CloseImportDevice();
void FreeImportDevice();
// The handler of an opcode from the receiver's fixed table (no state
// masks); the no-op for an opcode not in it.
cgi::ElementHandler FindImportHandler(uint16_t opcode);

// The display surface while chart pictures are tiled (a square of 2448
// drawing units at the page corner) rather than the page.
constexpr int16_t kChartTileSide = 2448;
// Set by the filter import for the length of an import whose pictures are
// tiled; read when the device opens.
void SetImportChartTiling(bool tiled);
bool ImportChartTiling();

// ---- The import device ---------------------------------------------------------
// What the import device (primitives to objects, import attributes, escapes
// and inquiries, imported text) installs into the receiver. Every member may
// be null: the receiver then does its own part of the element and nothing
// more. `handler` answers the opcodes the fixed table gives the import
// device (the primitives with POLYGON SET, which it imports as one compound
// path, figures, attributes, inquiries, the escape, the font list).
struct ImportDeviceHooks {
  cgi::ElementHandler (*handler)(uint16_t opcode);
  // Open: the procedure tables of the device record.
  void (*fillProcedures)(cgi::GdiDevice* device);
  // Begin picture: geometry and mapping, the attribute reset and the next
  // tiling cell. Begin picture body: the mapping and the character
  // orientation.
  void (*beginPicture)(const uint8_t* packet);
  void (*beginPictureBody)(const uint8_t* packet);
  // Close device and end picture drop the text still pending.
  void (*dropPendingText)();
  // Close: the device fonts the imported text loaded.
  void (*freeDeviceFonts)();
  // Close: what the import device still holds (a bitmap begun and never
  // ended), before the buffers go.
  void (*closeDevice)();
};
// Null: none (the elements are taken and draw nothing).
void InstallImportDeviceHooks(const ImportDeviceHooks* hooks);

// For the import device's handlers: pushes an error under the element in
// progress (the write that completes it then answers the negated code), and
// appends reply bytes after those pending, cut to the packet buffer. Both
// do nothing while no device exists.
void PushImportError(int16_t code);
void WriteImportReply(const void* bytes, uint16_t count);

// ---- The library's device fonts --------------------------------------------------
// The device's font table is the library's (initialised at allocation,
// released at close). The library's font tables are not part of the
// program yet; until InstallImportFontTable is called the stand-ins
// (ImportFontTableStandIn) refuse to make a table and the device has none.
struct ImportFontTableCalls {
  int16_t (*init)(cgi::GdiDevice* device);  // 0 when the table was made
  void (*term)(cgi::GdiDevice* device);
};
void InstallImportFontTable(const ImportFontTableCalls* calls);  // null: the stand-ins
