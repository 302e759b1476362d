#include "exchange/importreceiver.h"

#include <cgipacket.h>

#include <algorithm>
#include <cstring>

#include "base/coord.h"
#include "base/settings.h"
#include "base/standins.h"

namespace {

using cgi::DeviceFrame;
using cgi::DeviceOpenBlock;
using cgi::ElementHandler;
using cgi::GdiBuffer;
using cgi::GdiDevice;

HGLOBAL g_deviceHandle;
GdiDevice* g_device = nullptr;
const ImportDeviceHooks* g_hooks = nullptr;
const ImportFontTableCalls* g_fontTable = nullptr;
bool g_chartTiling = false;

// ---- Stand-ins ------------------------------------------------------------------

// The library's font tables are not compiled into the program yet: no table
// is made, and there is nothing to release.
int16_t ImportFontTableStandInInit(GdiDevice*) {
  RecordEntryCall("ImportFontTableStandIn");
  return 1;
}
void ImportFontTableStandInTerm(GdiDevice*) {}
const ImportFontTableCalls kFontTableStandIn = {ImportFontTableStandInInit, ImportFontTableStandInTerm};

const ImportFontTableCalls& FontTable() { return g_fontTable ? *g_fontTable : kFontTableStandIn; }

// ---- Buffers --------------------------------------------------------------------

// A zeroed, locked block of the capacity (at least one byte, so that an
// empty buffer is still a valid address). False when it cannot be had.
bool TakeBuffer(GdiBuffer& b, uint16_t capacity) {
  b.handle = GlobalAlloc(GHND, std::max<DWORD>(capacity, 1));
  b.data = b.handle ? static_cast<uint8_t*>(GlobalLock(b.handle)) : nullptr;
  b.capacity = capacity;
  return b.data != nullptr;
}

void ReleaseBuffer(GdiBuffer& b) {
  if (b.handle) {
    if (b.data) GlobalUnlock(b.handle);
    GlobalFree(b.handle);
  }
  b = GdiBuffer{};
}

void ReleaseBuffers(GdiDevice* d) {
  ReleaseBuffer(d->packetBuffer);
  ReleaseBuffer(d->figureBuffer);
  ReleaseBuffer(d->workBuffer);
  d->frame.packet = d->frame.overflow = nullptr;
  d->frame.packetCapacity = d->frame.overflowCapacity = 0;
}

// ---- Handlers the receiver owns -----------------------------------------------------

void NoopHandler(const uint8_t*) {}

void SetState(uint16_t state) {
  if (g_device) g_device->frame.state = state;
}

void DropPendingText() {
  if (g_hooks && g_hooks->dropPendingText) g_hooks->dropPendingText();
}

void OpenDeviceElement(const uint8_t*) {
  if (!g_device) return;
  cgi::EmptyErrorStack(g_device->frame);
  SetState(cgi::kStateOpen);
}

void CloseDeviceElement(const uint8_t*) {
  DropPendingText();
  SetState(cgi::kStateInitialised);
}

void BeginPictureElement(const uint8_t* packet) {
  SetState(cgi::kStateDescriptor);
  if (g_hooks && g_hooks->beginPicture) g_hooks->beginPicture(packet);
}

void BeginPictureBodyElement(const uint8_t* packet) {
  SetState(cgi::kStateBody);
  if (g_hooks && g_hooks->beginPictureBody) g_hooks->beginPictureBody(packet);
}

void EndPictureElement(const uint8_t*) {
  SetState(cgi::kStateEnded);
  DropPendingText();
}

void InquireErrorStackElement(const uint8_t*) {
  if (g_device) cgi::InquireErrorStack(g_device->frame);
}
void PopErrorStackElement(const uint8_t* packet) {
  if (g_device) cgi::PopErrorStack(g_device->frame, packet);
}
void EmptyErrorStackElement(const uint8_t*) {
  if (g_device) cgi::EmptyErrorStack(g_device->frame);
}

// ---- The fixed table ------------------------------------------------------------

// A run of opcodes and who takes them: the receiver's own handler, or (own
// null) the import device. Opcodes in no run are ignored; so are the
// library device's 524 (the device viewport's units mode) and the bundle
// index elements, which the import does not take.
struct HandlerRun {
  uint16_t first, last;
  ElementHandler own;
};
constexpr ElementHandler kImportDevice = nullptr;

const HandlerRun kHandlerTable[] = {
    {cgi::OP_BEGINMF, cgi::OP_BEGINMF, OpenDeviceElement},  // the device's open device
    {cgi::OP_ENDMF, cgi::OP_ENDMF, CloseDeviceElement},   // and close device
    {cgi::OP_BEGINPIC, cgi::OP_BEGINPIC, BeginPictureElement},
    {cgi::OP_BEGINPICBODY, cgi::OP_BEGINPICBODY, BeginPictureBodyElement},
    {cgi::OP_ENDPIC, cgi::OP_ENDPIC, EndPictureElement},
    {cgi::OP_BEGINSEG, cgi::OP_ENDSEG, NoopHandler},
    {cgi::OP_SETUP, cgi::OP_SETUP, NoopHandler},  // set-up message
    {cgi::OP_FONTLIST, cgi::OP_FONTLIST, kImportDevice},
    {cgi::OP_VDCEXTENT, cgi::OP_DEVICEVIEWPORT, kImportDevice},
    {cgi::OP_INQVDCEXTENT, cgi::OP_INQDEVICEVIEWPORT, kImportDevice},
    {cgi::OP_AUXCOLR, cgi::OP_TRAN, NoopHandler},
    {cgi::OP_CLIPRECT, cgi::OP_CLIPIND, kImportDevice},
    {775, 775, NoopHandler},  // line clipping mode
    {776, 776, kImportDevice},  // reset attributes to the picture defaults
    {777, 777, NoopHandler},  // edge clipping mode
    {cgi::OP_BEGINFIGURE, cgi::OP_NEWREGION, kImportDevice},
    {899, 900, NoopHandler},  // inquire auxiliary colour, transparency: no reply
    {901, 902, kImportDevice},  // inquire clip rectangle, clip indicator
    // The primitives, POLYGON SET among them: a polygon set is imported as
    // one compound path.
    {cgi::OP_POLYLINE, cgi::OP_ELLIPARCCLOSE, kImportDevice},
    {cgi::OP_LINETYPE, cgi::OP_LINECOLR, kImportDevice},
    {cgi::OP_MARKERTYPE, cgi::OP_MARKERCOLR, kImportDevice},
    {cgi::OP_TEXTFONTIND, cgi::OP_TEXTALIGN, kImportDevice},
    {cgi::OP_FILLINTSTYLE, cgi::OP_FILLPATIND, kImportDevice},
    {cgi::OP_EDGETYPE, cgi::OP_FILLREFPT, kImportDevice},
    {cgi::OP_PATTABLE, cgi::OP_PATTABLE, NoopHandler},
    {cgi::OP_PATSIZE, cgi::OP_COLRTABLE, kImportDevice},
    {cgi::OP_INTERPINTDEF, cgi::OP_INTERPINTDEF, kImportDevice},
    {1410, 1439, kImportDevice},  // attribute inquiries
    {1442, 1442, kImportDevice},
    {cgi::OP_ESCAPE, cgi::OP_ESCAPE, kImportDevice},
    {cgi::OP_INQDISPSURF, cgi::OP_INQDISPSURF, kImportDevice},
    {cgi::OP_DRAWMODE, cgi::OP_DRAWMODE, NoopHandler},
    {2691, 2691, NoopHandler},
    {cgi::OP_INQERRORSTACK, cgi::OP_INQERRORSTACK, InquireErrorStackElement},
    {cgi::OP_EMPTYERRORSTACK, cgi::OP_EMPTYERRORSTACK, EmptyErrorStackElement},
    {cgi::OP_INQTEXTEXTENT, cgi::OP_INQTEXTEXTENT, NoopHandler},  // no reply
    {cgi::OP_INQCOLRCAPS, cgi::OP_INQDEVICESPEC, kImportDevice},
};

ElementHandler ImportDeviceHandler(uint16_t opcode) {
  ElementHandler h = g_hooks && g_hooks->handler ? g_hooks->handler(opcode) : nullptr;
  return h ? h : NoopHandler;
}

// ---- Open -----------------------------------------------------------------------

// Copies a name from the open block into a field of the record; a name too
// long for its field is cut there (the device only keeps it).
void CopyName(char* field, size_t size, const char* name) {
  field[0] = '\0';
  if (!name) return;
  size_t n = strnlen(name, size - 1);
  std::memcpy(field, name, n);
  field[n] = '\0';
}

// The digits (at most 3) after the first '.' of the device string's first
// part (before any ';'); -1 when there are none or they give 0.
int16_t DeviceTypeOf(const char* spec) {
  const char* end = spec + std::strcspn(spec, ";");
  const char* dot = std::find(spec, end, '.');
  if (dot == end) return -1;
  int value = 0, digits = 0;
  for (const char* c = dot + 1; c < end && digits < 3 && *c >= '0' && *c <= '9'; ++c, ++digits)
    value = value * 10 + (*c - '0');
  return value > 0 ? int16_t(value) : int16_t(-1);
}

void CopyNames(GdiDevice* d, const DeviceOpenBlock* b) {
  CopyName(d->filterDirectory, sizeof d->filterDirectory, b->filterDirectory);
  CopyName(d->fontDirectory, sizeof d->fontDirectory, b->fontDirectory);
  CopyName(d->driverPath, sizeof d->driverPath, b->driverPath);
  CopyName(d->secondDirectory, sizeof d->secondDirectory, b->secondDirectory);
  CopyName(d->outputName, sizeof d->outputName, b->outputName);
  CopyName(d->deviceSpec, sizeof d->deviceSpec, b->driverSpec);
  int16_t type = DeviceTypeOf(d->deviceSpec);
  if (type > 0) d->deviceType = type;
}

void NoPoints(int16_t, CgiPoint16*) {}
void NoRectangle(int16_t, int16_t, int16_t, int16_t) {}
void Nothing() {}

void FillProcedures(GdiDevice* d) {
  d->procs = {NoPoints, NoPoints, NoPoints, NoRectangle, Nothing, Nothing, Nothing, Nothing};
  d->figureProcs = {Nothing, Nothing, Nothing};
  if (g_hooks && g_hooks->fillProcedures) g_hooks->fillProcedures(d);
}

// The surface the filter draws on, in drawing units: the page, or the
// square of one chart tile at the page corner.
void SetDisplaySurface(GdiDevice* d) {
  const int32_t width = g_chartTiling ? kChartTileSide : CurrentPrintSettings.pageWidth;
  const int32_t height = g_chartTiling ? kChartTileSide : CurrentPrintSettings.pageHeight;
  d->surfaceLimits[0] = d->surfaceLimits[1] = kPageCorner;
  d->surfaceLimits[2] = Coord(std::clamp<int32_t>(width - kPageBias, kPageCorner, 32767));
  d->surfaceLimits[3] = Coord(std::clamp<int32_t>(height - kPageBias, kPageCorner, 32767));
  d->surfaceWidth = int16_t(d->surfaceLimits[2] - d->surfaceLimits[0]);
  d->surfaceHeight = int16_t(d->surfaceLimits[3] - d->surfaceLimits[1]);
}

bool DeviceMayOpen() { return !g_device || g_device->frame.state == cgi::kDeviceClosed; }

}  // namespace

// ---- Record ---------------------------------------------------------------------

GdiDevice* ImportDevice() { return g_device; }

uint16_t AllocImportDevice() {
  if (g_device) return 0;
  g_deviceHandle = GlobalAlloc(GHND, sizeof(GdiDevice));
  g_device = g_deviceHandle ? static_cast<GdiDevice*>(GlobalLock(g_deviceHandle)) : nullptr;
  if (!g_device) {
    FreeImportDevice();
    return 1;
  }
  g_device->firstWord = 3;
  g_device->deviceType = -1;
  g_device->deviceWord = -1;
  DeviceFrame& f = g_device->frame;
  f.state = cgi::kDeviceClosed;
  f.stackCapacity = cgi::kErrorStackCapacity;
  f.opcodeInProgress = -1;
  // Without a font table the text elements find no font; the rest of the
  // stream is taken as usual.
  FontTable().init(g_device);
  return 0;
}

void FreeImportDevice() {
  if (g_deviceHandle) {
    if (g_device) GlobalUnlock(g_deviceHandle);
    GlobalFree(g_deviceHandle);
  }
  g_deviceHandle = HGLOBAL();
  g_device = nullptr;
}

int16_t OpenImportDevice(DeviceOpenBlock* block) {
  if (!block || AllocImportDevice()) return cgi::CGI_ERR_MEMORY;
  GdiDevice* d = g_device;
  DeviceFrame& f = d->frame;
  cgi::EmptyErrorStack(f);
  if (!TakeBuffer(d->packetBuffer, block->packetSize) || !TakeBuffer(d->figureBuffer, block->overflowSize) ||
      !TakeBuffer(d->workBuffer, uint16_t(block->overflowSize / 2))) {
    ReleaseBuffers(d);
    return cgi::CGI_ERR_MEMORY;
  }
  f.packet = d->packetBuffer.data;
  f.packetCapacity = d->packetBuffer.capacity;
  f.overflow = d->figureBuffer.data;
  f.overflowCapacity = d->figureBuffer.capacity;
  block->packetBuffer = f.packet;
  block->overflowBuffer = f.overflow;
  f.instance = HGLOBAL(block->cgiInstance);
  CopyNames(d, block);
  d->hatchMin = -37;
  d->hatchMax = 6;
  d->patternMin = 0;
  d->patternMax = 32767;
  FillProcedures(d);
  SetDisplaySurface(d);
  f.state = cgi::kStateInitialised;
  return cgi::CGI_OK;
}

int16_t CloseImportDevice() {
  if (!g_device) return 0;
  if (g_device->frame.state != cgi::kStateInitialised) CloseDeviceElement(nullptr);
  if (g_hooks && g_hooks->closeDevice) g_hooks->closeDevice();
  ReleaseBuffers(g_device);
  FontTable().term(g_device);
  if (g_hooks && g_hooks->freeDeviceFonts) g_hooks->freeDeviceFonts();
  FreeImportDevice();
  return 0;
}

ElementHandler FindImportHandler(uint16_t opcode) {
  // Popping the error stack comes before every other opcode.
  if (opcode == cgi::OP_POPERRORSTACK) return PopErrorStackElement;
  for (const HandlerRun& run : kHandlerTable)
    if (opcode >= run.first && opcode <= run.last) return run.own ? run.own : ImportDeviceHandler(opcode);
  return NoopHandler;
}

// ---- Entry ----------------------------------------------------------------------

int16_t ImportDdEntry(int16_t type, void* buffer, uint16_t length) {
  switch (type) {
    case cgi::DD_OPEN: {
      if (!DeviceMayOpen()) return cgi::CGI_OK;
      int16_t result = OpenImportDevice(static_cast<DeviceOpenBlock*>(buffer));
      if (result == cgi::CGI_OK) cgi::ResetAssembly(g_device->frame);
      return result;
    }
    case cgi::DD_WRITE:
      if (!g_device || !buffer) return 0;
      return cgi::FrameWrite(g_device->frame, FindImportHandler, static_cast<const uint8_t*>(buffer), length);
    case cgi::DD_READ:
      if (!g_device) return 0;
      return cgi::FrameRead(g_device->frame, static_cast<uint8_t*>(buffer), length);
    case cgi::DD_CLOSE:
      if (g_device) g_device->frame.lastError.code = 0;
      return CloseImportDevice();
    case cgi::DD_VERSION: {
      if (!buffer || length < 4) return 0;
      uint32_t v = cgi::kDeviceVersion;
      std::memcpy(buffer, &v, 4);
      return 4;
    }
  }
  return 0;
}

void SetImportChartTiling(bool tiled) { g_chartTiling = tiled; }
bool ImportChartTiling() { return g_chartTiling; }

void InstallImportDeviceHooks(const ImportDeviceHooks* hooks) { g_hooks = hooks; }

void PushImportError(int16_t code) {
  if (!g_device) return;
  DeviceFrame& f = g_device->frame;
  cgi::PushError(f, f.opcodeInProgress, code);
}

void WriteImportReply(const void* bytes, uint16_t count) {
  if (g_device && bytes) cgi::FrameWriteReply(g_device->frame, bytes, count);
}
void InstallImportFontTable(const ImportFontTableCalls* calls) { g_fontTable = calls; }
