// Escape: the device escapes of the DCs the GDI itself drives. A metafile
// DC records every escape but QUERYESCSUPPORT as a META_ESCAPE record and
// answers QUERYESCSUPPORT for MFCOMMENT; display and memory DCs support
// only QUERYESCSUPPORT itself and, while a Type 1 face is selected, the
// font escapes (fontescape.cpp). Printer DCs get their escapes from the
// printing layer.
#include "gdi/fontescape.h"
#include "gdi/gdi_internal.h"
#include "print/print_internal.h"

using namespace gdi;

int Escape(HDC h, int escape, int inBytes, const void* in, void* out) {
  Dc* dc = GetDcPtr(h);
  if (!dc) return 0;
  const uint8_t* data = static_cast<const uint8_t*>(in);
  if (print::Device* printer = print::DeviceOf(h)) return print::PrinterEscape(*printer, escape, inBytes, data, out);
  if (escape == QUERYESCSUPPORT) {
    if (!data || inBytes < 2) return 0;
    int asked = data[0] | (data[1] << 8);
    if (dc->kind == DC_METAFILE) return asked == QUERYESCSUPPORT || asked == MFCOMMENT;
    return asked == QUERYESCSUPPORT || FontEscapeSupported(*dc, asked);
  }
  if (int answer = 0; FontEscape(*dc, escape, inBytes, in, out, &answer)) return answer;
  if (dc->kind == DC_METAFILE) {
    if (inBytes < 0 || (inBytes > 0 && !data)) return -1;
    return MetaEscape(h, escape, data, inBytes) ? 1 : -1;
  }
  return 0;
}
