// The Type 1 back-end: glyph outlines from the Type 1 manager's outline
// call, laid down by the exported callbacks, and advance widths and pair
// kerning from the display's font escapes in master units.
#include <cstring>

#include "base/busy.h"
#include "base/dlghelp.h"
#include "text/fontscope.h"
#include "text/atm.h"
#include "text/backends.h"

namespace {

enum Type1Status : uint16_t {
  T1_NOT_USABLE = 2801,
  T1_RELEASE_NOT_USABLE = 2802,
  T1_NOT_FOR_SPEEDO = 2803,
  T1_METRICS_NOT_USABLE = 2804,
  T1_OUTLINES_NOT_USABLE = 2805,
  T1_METRICS_DC = 2808,
  T1_OUTLINE_DC = 2809,
  T1_METRICS_FONT = 2810,
  T1_OUTLINE_FONT = 2811,
  T1_NO_MASTER_HEIGHT = 2812,  // the escapes gave no master height to scale by
  T1_NOT_MANAGER_FONT = 2813,
  T1_PROC_INSTANCES = 2815,
  T1_KERN_TABLE = 2816,
};

constexpr int kFirstUsableMajor = 2;
constexpr BYTE kMetricsOutPrecision = 4;
constexpr BYTE kProofQuality = 2;
constexpr WORD kEnable = 1;
constexpr int kFixedShift = 16;

bool usable = false;

LOGFONT LogFontOf(const OutlineRequest& rq) { return LogFontOfFace(rq.font, rq.size); }

// Opens the context and creates the font; selecting it is the caller's.
uint16_t OpenFont(FontScope* scope, const LOGFONT& lf, uint16_t dcError, uint16_t fontError) {
  scope->dc = GetDC(FrameWindow);
  if (!scope->dc) return dcError;
  scope->font = CreateFontIndirect(&lf);
  return scope->font ? 0 : fontError;
}

// The four callbacks as procedure instances for one outline call.
struct Callbacks {
  FARPROC moveTo = MakeProcInstance(KWZ_PROC(MYATMMOVETO), HINSTANCE());
  FARPROC lineTo = MakeProcInstance(KWZ_PROC(MYATMLINETO), HINSTANCE());
  FARPROC curveTo = MakeProcInstance(KWZ_PROC(MYATMCURVETO), HINSTANCE());
  FARPROC closePath = MakeProcInstance(KWZ_PROC(MYATMCLOSEPATH), HINSTANCE());
  bool Made() const { return moveTo && lineTo && curveTo && closePath; }
  ~Callbacks() {
    for (FARPROC p : {moveTo, lineTo, curveTo, closePath})
      if (p) FreeProcInstance(p);
  }
};

int OutlineOf(HDC dc, char ch, const ATMFIXEDMATRIX& m, const Callbacks& cb, PathSink* sink) {
  return AtmGetOutline(dc, ch, &m, reinterpret_cast<ATMMOVETOPROC>(cb.moveTo), reinterpret_cast<ATMLINETOPROC>(cb.lineTo),
                       reinterpret_cast<ATMCURVETOPROC>(cb.curveTo), reinterpret_cast<ATMCLOSEPATHPROC>(cb.closePath),
                       sink);
}

uint16_t Outlines(OutlineRequest* rq) {
  if (!usable) return T1_OUTLINES_NOT_USABLE;
  Callbacks cb;
  if (!cb.Made()) return T1_PROC_INSTANCES;
  FontScope scope;
  if (uint16_t st = OpenFont(&scope, LogFontOf(*rq), T1_OUTLINE_DC, T1_OUTLINE_FONT)) return st;
  scope.old = SelectObject(scope.dc, scope.font);
  if (!AtmFontSelected(scope.dc)) return T1_NOT_MANAGER_FONT;
  LONG scale = LONG(rq->size) << kFixedShift;
  ATMFIXEDMATRIX m{scale, 0, 0, scale};
  PathSink sink;
  SinkBegin(&sink, rq->destination, rq->room);
  rq->done = 1;
  rq->nextIndex = 0;
  uint16_t status = 0;
  for (uint16_t i = 0; rq->text[i]; ++i) {
    sink.overflow = false;
    SinkStartGlyph(&sink, uint8_t(rq->text[i]));
    uint16_t before = sink.used;
    int answer = OutlineOf(scope.dc, rq->text[i], m, cb, &sink);
    if (answer == ATM_OUTLINE_DONE && !sink.overflow && sink.used == before) SinkEmptyOutline(&sink);
    if (answer == ATM_OUTLINE_DONE && !sink.overflow) {
      SinkEndGlyph(&sink);
      continue;
    }
    // A full destination leaves the character for the next record, as in
    // every back-end; a failure of the manager drops it and goes on after it.
    SinkRollback(&sink);
    rq->done = 0;
    rq->nextIndex = sink.overflow ? i : uint16_t(i + 1);
    status = sink.overflow ? 0 : uint16_t(answer);
    break;
  }
  rq->written = sink.committed;
  return status;
}

// size / master height × units, truncated, kept within 16 bits.
int16_t ScaleByMaster(int16_t size, int16_t master, int16_t units) {
  int64_t v = int64_t(size) * units / master;
  return int16_t(v > INT16_MAX ? INT16_MAX : v < INT16_MIN ? INT16_MIN : v);
}

int16_t ExtentOf(HDC dc, uint8_t ch) {
  uint8_t range[2] = {ch, ch};
  int16_t width = 0;
  Escape(dc, GETEXTENTTABLE, sizeof range, range, &width);
  return width;
}

// The pairs' amounts under the first character of each adjacent pair of the
// text; 0 where the font has no pair.
uint16_t Kerning(HDC dc, const OutlineRequest& rq, uint16_t length, const EXTTEXTMETRIC& etm) {
  if (length < 2 || etm.etmKernPairs == 0) return 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, DWORD(etm.etmKernPairs) * sizeof(KERNPAIR));
  auto* pairs = block ? static_cast<KERNPAIR*>(GlobalLock(block)) : nullptr;
  if (!pairs) {
    if (block) GlobalFree(block);
    return T1_KERN_TABLE;
  }
  int count = Escape(dc, GETPAIRKERNTABLE, 0, nullptr, pairs);
  if (count < 0 || count > etm.etmKernPairs) count = 0;
  for (uint16_t i = 0; i + 1 < length; ++i) {
    WORD both = WORD(uint8_t(rq.text[i]) | uint8_t(rq.text[i + 1]) << 8);
    for (int p = 0; p < count; ++p)
      if (pairs[p].kpPair == both) {
        rq.kerning[i] = ScaleByMaster(rq.size, etm.etmMasterHeight, pairs[p].kpKernAmount);
        break;
      }
  }
  GlobalUnlock(block);
  GlobalFree(block);
  return 0;
}

uint16_t Metrics(OutlineRequest* rq) {
  if (!usable) return T1_METRICS_NOT_USABLE;
  if (!rq->text || !rq->advances || !rq->kerning) return 0;
  LOGFONT lf = LogFontOf(*rq);
  lf.lfOutPrecision = kMetricsOutPrecision;
  lf.lfQuality = kProofQuality;
  FontScope scope;
  if (uint16_t st = OpenFont(&scope, lf, T1_METRICS_DC, T1_METRICS_FONT)) return st;
  AtmForceExactWidth();
  scope.old = SelectObject(scope.dc, scope.font);
  AtmClearAllForce();
  Escape(scope.dc, ENABLERELATIVEWIDTHS, sizeof kEnable, &kEnable, nullptr);
  Escape(scope.dc, ENABLEPAIRKERNING, sizeof kEnable, &kEnable, nullptr);
  EXTTEXTMETRIC etm{};
  WORD wanted = sizeof etm;
  Escape(scope.dc, GETEXTENDEDTEXTMETRICS, sizeof wanted, &wanted, &etm);
  // Every width is scaled by the master height: without one there is
  // nothing to measure by.
  if (etm.etmMasterHeight <= 0) return T1_NO_MASTER_HEIGHT;
  uint16_t length = 0;
  for (; rq->text[length]; ++length) {
    CheckUserAbort();
    uint8_t ch = uint8_t(rq->text[length]);
    rq->kerning[length] = 0;
    rq->advances[length] =
        ch == '\r' || ch == '\n' ? 0 : ScaleByMaster(rq->size, etm.etmMasterHeight, ExtentOf(scope.dc, ch));
  }
  return Kerning(scope.dc, *rq, length, etm);
}

uint16_t Probe() {
  usable = AtmIsUp() && (AtmGetVersion() & 0xFF) >= kFirstUsableMajor;
  return usable ? 0 : T1_NOT_USABLE;
}

}  // namespace

uint16_t Type1Backend(uint16_t op, OutlineRequest* rq) {
  switch (op) {
    case BE_PROBE: return Probe();
    case BE_RELEASE: return usable ? 0 : T1_RELEASE_NOT_USABLE;
    case BE_DESCRIBE: return usable ? 0 : T1_NOT_FOR_SPEEDO;
    case BE_OUTLINES: return Outlines(rq);
    case BE_METRICS: return Metrics(rq);
    default: return 0;
  }
}
