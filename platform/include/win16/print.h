// Printing: printer device contexts, device modes, the document and page
// calls, abort procedures and the printer escapes.
//
// Two printer drivers are built in, each a module found by name
// (LoadLibrary("PSCRIPT.DRV") or "RASTER.DRV") that exports "ExtDeviceMode"
// and "DEVICEMODE":
//   PSCRIPT  a PostScript printer: technology text "PostScript"; the job
//            is PostScript of its own making, with the data of PASSTHROUGH
//            escapes written in place on each page and what GDI drew on the
//            page laid over it as a masked image. With the EPS fields of
//            its device mode set it writes an Encapsulated PostScript file
//            bounded by SET_BOUNDS.
//   RASTER   a raster printer: every page is drawn at the printer's
//            resolution and written as a binary PPM image; the job is the
//            pages one after the other.
// A printer DC paints a page surface of the printable area at the device
// mode's resolution (pixel (0, 0) at the printing offset). CreateIC gives
// an information context: the capabilities and escapes without a surface.
//
// Where a job goes: StartDoc's output name when given; else the port. The
// port "FILE:" writes OUTPUT.PS (PostScript) or OUTPUT.PRN (raster) in the
// Windows directory; a port that names a path (it holds a '/' or '\' or a
// '.') is that file; any other port (LPT1:, COM1: ...) hands the finished
// job on standard input to the command of WIN.INI [spooler] "command"
// (default "lp"), split at blanks and started without a shell.
#pragma once

#include <cstdint>

#include <win16/types.h>

#pragma GCC visibility push(default)

// ---- Device modes -------------------------------------------------------------------
#define CCHDEVICENAME 32
#define DM_SPECVERSION 0x030A

// The Windows 3.1 layout (68 bytes); a driver's private fields follow it
// (dmDriverExtra bytes).
struct DEVMODE {
  char dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  int16_t dmOrientation;
  int16_t dmPaperSize;
  int16_t dmPaperLength;  // tenths of a millimetre
  int16_t dmPaperWidth;
  int16_t dmScale;
  int16_t dmCopies;
  int16_t dmDefaultSource;
  int16_t dmPrintQuality;  // dots per inch when positive
  int16_t dmColor;
  int16_t dmDuplex;
  int16_t dmYResolution;
  int16_t dmTTOption;
};
static_assert(sizeof(DEVMODE) == 68);
typedef DEVMODE* LPDEVMODE;

#define DM_ORIENTATION 0x00000001u
#define DM_PAPERSIZE 0x00000002u
#define DM_PAPERLENGTH 0x00000004u
#define DM_PAPERWIDTH 0x00000008u
#define DM_SCALE 0x00000010u
#define DM_COPIES 0x00000100u
#define DM_DEFAULTSOURCE 0x00000200u
#define DM_PRINTQUALITY 0x00000400u
#define DM_COLOR 0x00000800u
#define DM_DUPLEX 0x00001000u
#define DM_YRESOLUTION 0x00002000u
#define DM_TTOPTION 0x00004000u

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMPAPER_LETTER 1
#define DMPAPER_LEGAL 5
#define DMPAPER_A3 8
#define DMPAPER_A4 9
#define DMPAPER_A5 11
#define DMPAPER_B5 13
#define DMPAPER_USER 256
#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2

// ExtDeviceMode's mode bits.
#define DM_UPDATE 1
#define DM_COPY 2
#define DM_PROMPT 4
#define DM_MODIFY 8
#define DM_IN_BUFFER DM_MODIFY
#define DM_IN_PROMPT DM_PROMPT
#define DM_OUT_BUFFER DM_COPY
#define DM_OUT_DEFAULT DM_UPDATE

// The PostScript driver's private fields: nonzero at byte 78 makes the
// job an Encapsulated PostScript file named by the text at byte 116.
#define PSDEVMODE_EPS_FLAG 78
#define PSDEVMODE_EPS_FILE 116
#define PSDEVMODE_EPS_FILE_BYTES 128
#define PSDEVMODE_SIZE (PSDEVMODE_EPS_FILE + PSDEVMODE_EPS_FILE_BYTES)

// "ExtDeviceMode": with mode 0 the size of the driver's device mode; else
// the settings of the printer (WIN.INI section "device,port"), merged with
// devModeIn under DM_IN_BUFFER, offered in the driver's dialog under
// DM_IN_PROMPT, copied to devModeOut under DM_OUT_BUFFER and saved under
// DM_UPDATE. IDOK, IDCANCEL from the dialog, or -1 on a bad argument.
typedef int (*LPFNDEVMODE)(HWND owner, HINSTANCE driver, DEVMODE* devModeOut, LPCSTR device, LPCSTR port,
                           const DEVMODE* devModeIn, LPCSTR profile, UINT mode);
// "DEVICEMODE": the driver's set-up dialog for the printer; its choices are
// saved for the printer.
typedef void (*LPFNDEVICEMODE)(HWND owner, HINSTANCE driver, LPCSTR device, LPCSTR port);

// ---- Documents and pages ------------------------------------------------------------
struct DOCINFO {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;  // a file, or null for the DC's port
};

#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)

// Called while a page is written out and while the job is spooled: FALSE
// stops the job (the call then answers SP_APPABORT).
typedef BOOL (*ABORTPROC)(HDC dc, int error);

// A job number above 0, or SP_ERROR.
int StartDoc(HDC dc, const DOCINFO* info);
// Above 0, or SP_ERROR without a document or after an abort.
int StartPage(HDC dc);
// Writes the page out; above 0, or an SP_ error.
int EndPage(HDC dc);
// Hands the job to its destination; above 0, or an SP_ error.
int EndDoc(HDC dc);
// Drops the job: nothing reaches the destination.
int AbortDoc(HDC dc);
int SetAbortProc(HDC dc, ABORTPROC proc);

// Printer escapes besides those of gdi.h. Data layouts: GETPHYSPAGESIZE,
// GETPRINTINGOFFSET and GETSCALINGFACTOR write a POINT; SETCOPYCOUNT reads
// and writes a 16-bit count; PASSTHROUGH reads a 16-bit byte count and the
// bytes; GETTECHNOLOGY writes a zero-terminated text; SET_BOUNDS reads a
// RECT in device pixels.
#define SET_BOUNDS 4109

#pragma GCC visibility pop
