// The extrusion's entry, its edit callback and the text walk.
#include "effects/extrudeengine.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "base/atombuffer.h"
#include "base/busy.h"
#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/readoutcalls.h"
#include "base/res/strings.h"
#include "effects/booleans.h"
#include "effects/extrudefaces.h"
#include "effects/textlinestate.h"
#include "effects/extrudeorder.h"
#include "effects/extrudeoutput.h"
#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/modify.h"
#include "model/select.h"

// Cleared when a run starts and set by MakeBackCopy for an object it cannot take. The run goes on
// after that, but ExtrudeSelection returns this code in preference to the status of Modify.
uint16_t ExtrudeEngineError;

namespace {

constexpr double kRadiansPerDegree = 0.01745329252;
// 65536 units make a full turn, so an angle kept in a uint16_t wraps exactly at 360 degrees.
constexpr double kTurnUnitsPerDegree = 182.04444444444445;
// The block one character's outline object is built in.
constexpr uint16_t kGlyphBlockWords = kGlyphBlockBytes / 2;
constexpr uint16_t kCarriageReturn = 13, kLineFeed = 10, kSpace = 32;
// FacesOf reports steps 0 to 3, the sort reports 4 and ObjectDone reports 5.
constexpr int32_t kPathSteps = 5;

// The work block of the running ExtrudeSelection: the callback's signature
// is the editing engine's, so the block cannot be passed to it.
ExtrudeWork* running;

bool Invisible(uint16_t code) { return code == kCarriageReturn || code == kLineFeed || code == kSpace; }
// Path chain states lie below kTextChainFirst, so Step can treat what is neither text nor one of
// the single states as a path state.
bool IsTextState(uint16_t state) { return state >= kTextChainFirst && state < kExtrudeObjectDone; }

// Level 0 counts objects. Level 1 counts the steps of a path or the characters of a text, and
// level 2 the steps within one character.
void Progress(int16_t level, int32_t done, int32_t total) { ShowReadoutProgress(level, done, total); }

// The pointer holds only while the caller's lock object lives; null when the buffer could not be
// locked.
uint16_t* LockedBuffer(GlobalLockRef& lock) {
  lock.Lock(AtomBuffer);
  return lock.As<uint16_t>();
}

// The centre is the fixed point: with centre 1000 and factor 0.75, a value of 200 becomes 1000 -
// 800 * 0.75 = 400.
Coord ScaleCoord(int16_t v, Coord centre, double factor) { return RoundToShort(centre + (v - centre) * factor); }

void ScaleWord(uint16_t* a, int index, Coord centre, double factor) {
  SetAtomWord(a, index, uint16_t(ScaleCoord(AtomShort(a, index), centre, factor)));
}
void ScalePoint(uint16_t* a, int index, Coord cx, Coord cy, double factor) {
  ScaleWord(a, index, cx, factor);
  ScaleWord(a, index + 1, cy, factor);
}
// A box of xmin, xmax, ymin, ymax.
void ScaleBox(uint16_t* a, int index, Coord cx, Coord cy, double factor) {
  ScaleWord(a, index + kBoxXMin, cx, factor);
  ScaleWord(a, index + kBoxXMin + 1, cx, factor);
  ScaleWord(a, index + kBoxYMin, cy, factor);
  ScaleWord(a, index + kBoxYMin + 1, cy, factor);
}

// Each length test makes sure that the words about to be rewritten belong to the atom; a shorter
// atom stays as it is. Bitmap placements and mesh boxes scale along with the points, or they would
// no longer match the outline.
void ScalePathChildren(uint16_t* container, Coord cx, Coord cy, double f) {
  for (uint16_t* c : ChildAtoms(container, kSubpathHeaderWords)) {
    uint16_t n = AtomLength(c);
    switch (AtomTypeByte(c)) {
      case AT_START_POINT:
      case AT_MOVE_TO:
      case AT_LINE_TO:
        if (n >= kPointWords) ScalePoint(c, kPointX, cx, cy, f);
        break;
      case AT_CURVE_TO:
        if (n < kCurveWords) break;
        ScalePoint(c, kCurveEndX, cx, cy, f);
        ScalePoint(c, kCurveC1X, cx, cy, f);
        ScalePoint(c, kCurveC2X, cx, cy, f);
        break;
      case AT_BITMAP:
        if (n >= kBitmapWords) ScaleBox(c, kBitmapPlacement, cx, cy, f);
        break;
      case AT_WARP_MESH:
        if (n >= kMeshWords) ScaleBox(c, kMeshBox, cx, cy, f);
        break;
    }
  }
}

// The line's box, corners and reference point scale about the centre like the points of a path.
void ScaleTextLine(uint16_t* line, Coord cx, Coord cy, double f) {
  ScaleBox(line, kLineBox, cx, cy, f);
  for (int corner = 0; corner < 4; ++corner) ScalePoint(line, kLineCorners + 2 * corner, cx, cy, f);
  ScalePoint(line, kLineRefX, cx, cy, f);
  for (uint16_t* c : ChildAtoms(line, kTextLineHeaderWords)) {
    uint8_t type = AtomTypeByte(c);
    if (type == AT_TEXT_CHAR && AtomLength(c) >= kTextCharWords) {
      ScalePoint(c, kCharX, cx, cy, f);
    } else if (type == AT_TEXT_RUN && AtomLength(c) >= kTextRunWords) {
      // These are lengths, not positions, so they are multiplied without the centre: a size of 240
      // at factor 0.75 becomes 180.
      for (int index : {kRunSize, kRunLetterSpacing, kRunWordSpacing, kRunLineSpacing})
        SetAtomWord(c, index, uint16_t(RoundToShort(AtomShort(c, index) * f)));
    }
  }
}

// ---- The text walk's pieces ------------------------------------------------------------

// The words of the fill and its colour atoms, as far as the line holds them.
uint16_t FillSpanWords(const uint16_t* fill, const uint16_t* lineEnd) {
  // The count includes the fill atom itself. With a count of 3 and atoms of 6, 4 and 4 words the
  // span is 14; it ends sooner if the line does.
  int atoms = FillAtomCount(fill, AtomLength(fill));
  const uint16_t* end = fill;
  for (const uint16_t* a : AtomsBetween(fill, lineEnd)) {
    if (atoms-- == 0) break;
    end = a + AtomLength(a);
  }
  return uint16_t(end - fill);
}

// Builds the font request that GlyphOf reuses for each character up to the next run; only the
// character and the destination change in between.
void TakeRun(ExtrudeWork& w, const uint16_t* line, const uint16_t* run) {
  w.font = TextRunRequest(line, run);
  w.haveRun = 1;
}

// The outline the font engine gives for a character, or null when it
// refuses or writes no whole glyph into the outline block.
const uint16_t* GlyphOf(ExtrudeWork& w, uint16_t code) {
  // A character that comes before the first run of its line has no font request and is refused,
  // which ends the walk of the whole text.
  if (!w.haveRun || !w.outlineBuffer || !TextServices.fontEngine) return nullptr;
  SetAtomWord(w.outlineBuffer, 1, 0);
  w.font.character = code;
  w.font.destination = w.outlineBuffer;
  if (TextServices.fontEngine(FE_GLYPH_OUTLINE, &w.font) != 0) return nullptr;
  uint16_t length = AtomLength(w.outlineBuffer);
  // Refuses a length shorter than the glyph header or longer than the block, since
  // AppendGlyphAtoms walks the atoms by this length. The returned outline lasts until the next
  // call, which writes into the same block.
  if (length < kGlyphHeaderWords || length > kGlyphBlockWords) return nullptr;
  return w.outlineBuffer;
}

// One character's outline object: the text's group id, one subpath, the
// line's style and fill, the glyph moved to the character. False when it
// would not fit the block or an object.
bool BuildGlyphObject(ExtrudeWork& w, const uint16_t* text, const uint16_t* glyph, const uint16_t* ch,
                      uint16_t* block, uint16_t blockWords) {
  // The smaller of the two limits holds for everything appended below, so the finished length fits
  // both the block and an atom.
  const uint32_t limit = blockWords < kMaxAtomWords ? blockWords : kMaxAtomWords;
  if (limit < kInstHeaderWords + kSubpathHeaderWords) return false;
  uint32_t at = MakePathInstHeader(block, nullptr, AtomShort(text, kInstGroupId));
  // Remembers where the subpath starts, because its length is known only after the style, the fill
  // and the points have gone in.
  const uint32_t sub = at;
  at += MakeSubpathAtom(block + at, nullptr, 0, 0, 0, 0, 0);
  if (w.lineStyle) {
    uint16_t n = CopyAtomWords(block, w.lineStyle, AtomLength(w.lineStyle), at, limit);
    if (!n) return false;
    at += n;
  }
  if (w.lineFill) {
    uint16_t n = CopyAtomWords(block, w.lineFill, w.lineFillWords, at, limit);
    if (!n) return false;
    at += n;
  }
  if (!AppendGlyphAtoms(block, &at, limit, glyph, AtomShort(ch, kCharX), AtomShort(ch, kCharY))) return false;
  // Both lengths are patched at the end: with sub at 8 and at ending on 108, the subpath gets 100
  // words and the object 108. The bounds come after them, as they are computed from the finished
  // subpath.
  SetAtomLength(block + sub, uint16_t(at - sub));
  SetAtomLength(block, uint16_t(at));
  RecalcSubpathBounds(block + sub);
  return true;
}

}  // namespace

// ---- Object copies -----------------------------------------------------------------------

uint16_t* CopyObjectToAtomBuffer(const uint16_t* object, uint16_t* buffer) {
  // Word 0 counts itself as well, so an object of 50 words gives 51. An object of impossible
  // length leaves the buffer empty and returns null.
  uint16_t length = AtomLength(object);
  if (length < kInstHeaderWords || length > kMaxAtomWords) {
    SetAtomWord(buffer, 0, 0);
    return nullptr;
  }
  std::memmove(buffer + 1, object, size_t(length) * 2);
  SetAtomWord(buffer, 0, uint16_t(length + 1));
  uint16_t* copy = buffer + 1;
  // Clears the high bit that marks an old version, and the selection, so the copy goes in as a
  // live, unselected object. MakeBackCopy selects its copy again afterwards.
  SetAtomTypeByte(copy, uint8_t(AtomTypeByte(copy) & 0x7F));
  SetAtomFlagByte(copy, uint8_t(AtomFlagByte(copy) & ~AF_SELECTED));
  return copy;
}

// Needs the type byte with its high bit clear, as CopyObjectToAtomBuffer leaves it. With the bit
// set, a text would count as a path and its lines would stay unscaled.
void ScaleObjectAbout(uint16_t* object, Coord cx, Coord cy, double factor) {
  const bool text = AtomTypeByte(object) == AT_INSTTEXT;
  for (uint16_t* a : ChildAtoms(object, kInstHeaderWords)) {
    uint8_t type = AtomTypeByte(a);
    if (type == AT_SUBPATH && !text && AtomLength(a) >= kSubpathHeaderWords) {
      ScaleBox(a, kSubpathBox, cx, cy, factor);
      ScalePathChildren(a, cx, cy, factor);
    } else if (type == AT_TEXT_LINE && text && AtomLength(a) >= kTextLineHeaderWords) {
      ScaleTextLine(a, cx, cy, factor);
    }
  }
}

uint16_t MakeBackCopy(ExtrudeWork& w, uint16_t* copy, uint16_t* buffer) {
  uint8_t type = copy ? AtomTypeByte(copy) : 0;
  if (type != AT_INST && type != AT_INSTTEXT) {
    // Nothing of it goes in here; the object keeps its front copy.
    ExtrudeEngineError = kExtrudeNotPathOrText;
    SetAtomWord(buffer, 0, 0);
    return kExtrudeObjectDone;
  }
  // The back copy is left out here, but the object still goes on to its faces.
  if (w.request.removeHidden) {
    SetAtomWord(buffer, 0, 0);
    return kExtrudeRoute;
  }
  // Parallel shifts the copy by the offset SetUp computed. Perspective shrinks it toward the
  // vanishing point, so it lands where the sides converge at that depth.
  if (w.request.projection == kExtrudeParallel)
    OffsetObject(copy, PackPoint(w.dx, w.dy), nullptr);
  else
    ScaleObjectAbout(copy, w.request.vanishX, w.request.vanishY, w.request.backScale);
  SetAtomFlagByte(copy, uint8_t(AtomFlagByte(copy) | AF_SELECTED));
  return kExtrudeRoute;
}

uint16_t RouteExtrudeObject(const ExtrudeWork& w, const uint16_t* object) {
  uint8_t type = uint8_t(AtomTypeByte(object) & 0x7F);
  // 0 is perspective, 1 perspective shaded, 2 parallel and 3 parallel shaded. Each variant owns
  // four path states or three text states, so a parallel shaded path starts at kPathChainFirst +
  // 12 and such a text at kTextChainFirst + 9.
  uint16_t variant = uint16_t(2 * (w.request.projection == kExtrudeParallel) + (w.request.shaded != 0));
  if (type == AT_INST) return uint16_t(kPathChainFirst + 4 * variant);
  if (type == AT_INSTTEXT) return uint16_t(kTextChainFirst + 3 * variant);
  return kExtrudeObjectDone;
}

// ---- Text walk ---------------------------------------------------------------------------

int32_t CountTextChars(const uint16_t* text) {
  // The total serves the readout, and a value above 0 also tells ObjectDone that a text was
  // walked.
  int32_t count = 0;
  for (const uint16_t* line : ChildAtoms(text, kInstHeaderWords)) {
    if (AtomTypeByte(line) != AT_TEXT_LINE || AtomLength(line) < kTextLineHeaderWords) continue;
    for (const uint16_t* c : ChildAtoms(line, kTextLineHeaderWords))
      if (AtomTypeByte(c) == AT_TEXT_CHAR && AtomLength(c) >= kTextCharWords && AtomWord(c, kCharCode) != kSpace)
        ++count;
  }
  return count;
}

// The walk is spread over many callback calls and keeps raw pointers to lines, runs and fills in
// between. They point into this private copy, which therefore stays locked until EndTextExtrude.
bool CopyTextObject(ExtrudeWork& w, const uint16_t* object) {
  uint16_t length = AtomLength(object);
  if (length < kInstHeaderWords || length > kMaxAtomWords) return false;
  OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE, DWORD(length) * 2));
  auto* copy = block.handle ? static_cast<uint16_t*>(GlobalLock(block.handle)) : nullptr;
  if (!copy) return false;
  std::memcpy(copy, object, size_t(length) * 2);
  SetAtomTypeByte(copy, uint8_t(AtomTypeByte(copy) & 0x7F));
  // From here the work block owns the handle; on the earlier exits the local owner frees it.
  w.textCopy = block.Release();
  return true;
}

bool BeginTextExtrude(ExtrudeWork& w) {
  if (!w.textCopy) return false;
  OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE, kGlyphBlockBytes));
  auto* outline = block.handle ? static_cast<uint16_t*>(GlobalLock(block.handle)) : nullptr;
  // A failure leaves textCopy with the work block. TextStart then ends the object, and ObjectDone
  // frees the copy through EndTextExtrude.
  if (!outline) return false;
  w.outlineBlock = block.Release();
  w.outlineBuffer = outline;
  const auto* text = static_cast<const uint16_t*>(GlobalLock(w.textCopy));
  GlobalUnlock(w.textCopy);  // locked since CopyTextObject; this only reads the address
  // Starts at the first child of the text. A null walkChild means that the line has not been
  // entered yet.
  w.walkLine = text + kInstHeaderWords;
  w.walkChild = nullptr;
  w.haveRun = 0;
  w.lineFill = w.lineStyle = nullptr;
  w.textCharTotal = CountTextChars(text);
  return true;
}

// Can be called repeatedly, because the handles are zeroed after they are freed. NextCharacter,
// ObjectDone and the RunningWork destructor all rely on this.
void EndTextExtrude(ExtrudeWork& w) {
  if (w.outlineBlock) {
    GlobalUnlock(w.outlineBlock);
    GlobalFree(w.outlineBlock);
  }
  if (w.textCopy) {
    GlobalUnlock(w.textCopy);
    GlobalFree(w.textCopy);
  }
  w.outlineBlock = w.textCopy = HGLOBAL();
  w.outlineBuffer = nullptr;
  w.walkLine = w.walkChild = nullptr;
  w.lineFill = w.lineStyle = nullptr;
}

uint16_t CopyAtomWords(uint16_t* to, const uint16_t* from, uint16_t words, uint32_t at, uint32_t limit) {
  // The sum is taken in 32 bits, so 65000 + 1000 is compared as 66000 and does not wrap to 464. A
  // result of 0 means that nothing was copied, and callers with something to copy treat it as a
  // failure.
  if (words == 0 || at + words > limit) return 0;
  std::memcpy(to + at, from, size_t(words) * 2);
  return words;
}

bool AppendGlyphAtoms(uint16_t* object, uint32_t* at, uint32_t limit, const uint16_t* glyph, Coord dx, Coord dy) {
  // The caller's position moves only on success; after a failure the object may hold some copied
  // atoms, but *at still has its old value.
  uint32_t pos = *at;
  for (const uint16_t* a : ChildAtoms(glyph, kGlyphHeaderWords)) {
    uint8_t type = AtomTypeByte(a);
    uint16_t n = AtomLength(a);
    // The range test relies on the codes from AT_START_POINT to AT_LINE_TO all being point atoms.
    // Other atoms of the glyph are skipped.
    bool point = (type >= AT_START_POINT && type <= AT_LINE_TO && n >= kPointWords) ||
                 (type == AT_CURVE_TO && n >= kCurveWords);
    if (!point) continue;
    if (!CopyAtomWords(object, a, n, pos, limit)) return false;
    uint16_t* c = object + pos;
    SetAtomFlagByte(c, uint8_t(AtomFlagByte(c) | AF_BUILT));
    auto move = [&](int index) {
      SetAtomWord(c, index, uint16_t(Coord(AtomShort(c, index) + dx)));
      SetAtomWord(c, index + 1, uint16_t(Coord(AtomShort(c, index + 1) + dy)));
    };
    // For a curve this moves the end point, so the two control points are all that is left to move
    // below.
    move(kPointX);
    if (type == AT_CURVE_TO) {
      move(kCurveC1X);
      move(kCurveC2X);
    }
    pos += n;
  }
  *at = pos;
  return true;
}

// Resumes where the last call stopped and returns 1 with the next visible character's object in
// the block, or 0 at the end. A null walkLine marks a finished walk, so further calls also give 0.
int16_t NextGlyphOutline(ExtrudeWork& w, uint16_t* block, uint16_t blockWords) {
  if (!w.textCopy || !w.walkLine) return 0;
  const auto* text = static_cast<const uint16_t*>(GlobalLock(w.textCopy));
  GlobalUnlock(w.textCopy);
  const uint16_t* textEnd = text + AtomLength(text);
  for (const uint16_t* line : AtomsBetween(w.walkLine, textEnd)) {
    const uint16_t lineLength = AtomLength(line);
    if (AtomTypeByte(line) != AT_TEXT_LINE || lineLength < kTextLineHeaderWords) continue;
    const uint16_t* lineEnd = line + lineLength;
    // Only a newly entered line resets the run, fill and style. When the walk resumes within a
    // line they must survive, since the atoms that set them lie before walkChild.
    if (line != w.walkLine || !w.walkChild) {
      w.walkLine = line;
      w.walkChild = line + kTextLineHeaderWords;
      w.haveRun = 0;
      w.lineFill = w.lineStyle = nullptr;
    }
    for (const uint16_t* c : AtomsBetween(w.walkChild, lineEnd)) {
      uint8_t type = AtomTypeByte(c);
      uint16_t n = AtomLength(c);
      if (type == AT_FILL) {
        w.lineFill = c;
        w.lineFillWords = FillSpanWords(c, lineEnd);
      } else if (type == AT_LINE_STYLE) {
        w.lineStyle = c;
      } else if (type == AT_TEXT_RUN && n >= kTextRunWords) {
        TakeRun(w, line, c);
      } else if (type == AT_TEXT_CHAR && n >= kTextCharWords && !Invisible(AtomWord(c, kCharCode))) {
        const uint16_t* glyph = GlyphOf(w, AtomWord(c, kCharCode));
        // A refused glyph, or one whose object would not fit the block,
        // ends the text's extrusion; its front copy still goes in.
        if (!glyph || !BuildGlyphObject(w, text, glyph, c, block, blockWords)) {
          w.walkLine = nullptr;
          return 0;
        }
        // Steps past this character before returning, or the next call would deliver it again.
        w.walkChild = c + n;
        return 1;
      }
    }
    w.walkChild = nullptr;
  }
  w.walkLine = nullptr;
  return 0;
}

// ---- The callback ------------------------------------------------------------------------

namespace {

uint16_t SetUp(ExtrudeWork& w) {
  const ExtrudeRequest& rq = w.request;
  // The conversion goes through int32_t so that negative angles wrap: -90 degrees gives -16384,
  // stored as 49152, the same as 270 degrees.
  w.extrusionAngle = uint16_t(int32_t(rq.angle * kTurnUnitsPerDegree));
  w.lightAngle = uint16_t(int32_t(rq.lightAngle * kTurnUnitsPerDegree));
  double radians = rq.angle * kRadiansPerDegree;
  w.cosAngle = std::cos(radians);
  w.sinAngle = std::sin(radians);
  // Every back copy of a parallel run shares this one offset, since SetUp runs once: depth 100 at
  // 30 degrees gives 87 and 50.
  w.dx = RoundToShort(rq.parallelDepth * w.cosAngle);
  w.dy = RoundToShort(rq.parallelDepth * w.sinAngle);
  w.abort = 0;
  return kExtrudeBackCopy;
}

// Simplifies the object into the atom buffer, cuts its curves and builds
// its faces; the buffer is left empty.
void FacesOf(ExtrudeWork& w, const uint16_t* object, uint16_t* buffer, uint16_t state, int16_t level, int32_t step0) {
  SetAtomWord(buffer, 0, 0);
  Progress(level, step0, kPathSteps);
  uint16_t failed = SimplifyPath(object, AtomBuffer);
  // A failed simplification stops the run only when the user asked for it; otherwise whatever the
  // buffer holds decides whether faces are built.
  if (failed && UserAbortRequested()) w.abort = 1;
  Progress(level, step0 + 1, kPathSteps);
  // Without this reset, a path that simplifies to nothing would still carry the faces of the
  // previous path or character.
  w.faceCount = 0;
  if (!w.abort && AtomWord(buffer, 0) > 1) {
    uint16_t* simplified = buffer + 1;
    SetAtomTypeByte(simplified, uint8_t(AtomTypeByte(simplified) & 0x7F));
    SetAtomFlagByte(simplified, uint8_t(AtomFlagByte(simplified) & ~AF_SELECTED));
    BuildSideCurves(w, simplified);
    Progress(level, step0 + 2, kPathSteps);
    if (!w.abort) BuildFaces(w, simplified, state);
    Progress(level, step0 + 3, kPathSteps);
  }
  // The simplified path was only working material; left in the buffer, it would go into the
  // drawing as an object.
  SetAtomWord(buffer, 0, 0);
}

// The faces of a path: its old version as a live copy goes through the
// path engine.
uint16_t PathFaces(ExtrudeWork& w, const uint16_t* object, uint16_t* buffer, uint16_t state) {
  // The high bit of the type has to be cleared and the engine's object is const, so the change is
  // made on a copy.
  std::vector<uint16_t> copy(object, object + AtomLength(object));
  SetAtomTypeByte(copy.data(), uint8_t(AtomTypeByte(copy.data()) & 0x7F));
  FacesOf(w, copy.data(), buffer, state, 1, 0);
  if (w.abort) return kExtrudeObjectDone;
  return uint16_t(state + 1);
}

uint16_t Sort(ExtrudeWork& w, uint16_t state) {
  if (w.abort) return kExtrudeObjectDone;
  SortFaces(w);
  // A stop during the sort ends the object with its front copy: faces in
  // a half-made order would draw hidden sides over visible ones.
  if (w.abort) return kExtrudeObjectDone;
  Progress(1, 4, kPathSteps);
  // Makes the output of faces start from its beginning for this object.
  w.outputSubState = 0;
  return uint16_t(state + 1);
}

uint16_t TextStart(ExtrudeWork& w, const uint16_t* object, uint16_t* buffer, uint16_t state) {
  SetAtomWord(buffer, 0, 0);
  // Either failure ends the object with just its back and front copies.
  if (!CopyTextObject(w, object) || !BeginTextExtrude(w)) return kExtrudeObjectDone;
  w.charsDone = 0;
  Progress(1, 0, w.textCharTotal);
  return uint16_t(state + 1);
}

uint16_t NextCharacter(ExtrudeWork& w, uint16_t* buffer, uint16_t state) {
  SetAtomWord(buffer, 0, 0);
  // A block for one character only: the lock, declared after its owner, is released before the
  // block is freed.
  OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE, kGlyphBlockBytes));
  GlobalLockRef lock(block.handle);
  uint16_t* glyph = lock.As<uint16_t>();
  if (!glyph || !NextGlyphOutline(w, glyph, kGlyphBlockWords)) {
    EndTextExtrude(w);
    return kExtrudeObjectDone;
  }
  Progress(1, w.charsDone, w.textCharTotal);
  // A character runs through faces and sort within a single step, where a path takes a step for
  // each.
  FacesOf(w, glyph, buffer, state, 2, 0);
  if (w.abort) return kExtrudeObjectDone;
  SortFaces(w);
  if (w.abort) return kExtrudeObjectDone;
  Progress(2, 4, kPathSteps);
  w.outputSubState = 0;
  return uint16_t(state + 1);
}

uint16_t ObjectDone(ExtrudeWork& w, const uint16_t* object, uint16_t* buffer) {
  // A text fills both of its progress levels. The total is zeroed below so that a path that
  // follows takes the other branch.
  if (w.textCharTotal > 0) {
    Progress(2, kPathSteps, kPathSteps);
    Progress(1, w.textCharTotal, w.textCharTotal);
  } else {
    Progress(1, kPathSteps, kPathSteps);
  }
  EndTextExtrude(w);
  w.textCharTotal = 0;
  ++w.objectsDone;
  Progress(0, w.objectsDone, w.objectsTotal);
  // The front copy goes in last, after the back copy and the faces.
  CopyObjectToAtomBuffer(object, buffer);
  // After a stop the state stays here, so each remaining object gets its front copy and no further
  // work. Otherwise the next object starts at the back copy, without another SetUp.
  return uint16_t(w.abort ? kExtrudeObjectDone : kExtrudeBackCopy);
}

// One step for the object; the state it leaves, and whether the engine
// calls again for the same object.
uint16_t Step(ExtrudeWork& w, const uint16_t* object, uint16_t* buffer, bool* again) {
  // A path runs through SetUp (first object only), back copy, route, the four states of its chain
  // and ObjectDone. The output state can repeat, as OutputNextFace chooses the state that follows
  // it.
  const uint16_t s = w.state;
  *again = true;
  if (s == kExtrudeSetUp) {
    SetAtomWord(buffer, 0, 0);
    return SetUp(w);
  }
  if (s == kExtrudeBackCopy) return MakeBackCopy(w, CopyObjectToAtomBuffer(object, buffer), buffer);
  if (s == kExtrudeRoute) {
    // The buffer still holds the back copy from the step before; it is emptied so that the copy
    // does not go in a second time.
    SetAtomWord(buffer, 0, 0);
    return RouteExtrudeObject(w, object);
  }
  if (s >= kExtrudeObjectDone) {
    *again = false;
    return ObjectDone(w, object, buffer);
  }
  if (IsTextState(s)) {
    // The remainder drops the variant: in a parallel shaded text, kTextChainFirst + 10 leaves 1,
    // the next character. Adding a state to a chain means changing this divisor and the factor in
    // RouteExtrudeObject together.
    switch ((s - kTextChainFirst) % 3) {
      case 0: return TextStart(w, object, buffer, s);
      case 1: return NextCharacter(w, buffer, s);
      default: return OutputNextFace(w, buffer, s);
    }
  }
  switch ((s - kPathChainFirst) % 4) {
    case 0:
      SetAtomWord(buffer, 0, 0);
      w.charsDone = 0;
      return uint16_t(s + 1);
    case 1: return PathFaces(w, object, buffer, s);
    case 2: return Sort(w, s);
    default: return OutputNextFace(w, buffer, s);
  }
}

// The editing engine answers 1 for a walk that ran to the end of the
// layers, which is how every whole extrusion ends: 0 and 1 are success.
uint16_t ModifyStatusCode(uint16_t status) {
  if (status == 0 || status == 1) return 0;
  if (status == 0x4000) return kExtrudeModify4000;
  // Keeps the eight codes apart: 0x8003 becomes kExtrudeModify8000 + 3.
  if (status >= 0x8000 && status <= 0x8007) return uint16_t(kExtrudeModify8000 + (status - 0x8000));
  return kExtrudeModifyOther;
}

// The refusals: objects the extrusion cannot take; true when any was shown.
// Reads the counts of the last selection statistics.
bool Refused() {
  bool refused = false;
  const std::pair<int16_t, UINT> checks[] = {{SelectedBitmapCount, IDS_EXTRUDE_BITMAPS},
                                            {SelectedWarpCount, IDS_EXTRUDE_WARPED},
                                            {SelectedPerspectiveCount, IDS_EXTRUDE_PERSPECTIVE}};
  // Does not stop at the first hit, so a selection with both bitmaps and warped objects shows two
  // messages.
  for (const auto& [count, text] : checks) {
    if (count <= 0) continue;
    MessageBoxById(IDS_CAP_EXTRUDE, text, nullptr, MB_OK | MB_ICONEXCLAMATION);
    refused = true;
  }
  return refused;
}

// The selected objects; also counts the bitmaps and envelopes Refused reads.
int32_t SelectedObjects() {
  SelectionStats stats{};
  SelectionQuery q{};
  q.data = &stats;
  SelectObjects(SK_STATISTICS, &q);
  return stats.selected;
}

// Clears the running block on every way out of ExtrudeSelection.
struct RunningWork {
  explicit RunningWork(ExtrudeWork* w) { running = w; }
  // Frees the text blocks when Modify ends in the middle of a text, before ObjectDone could do so.
  ~RunningWork() {
    if (running) EndTextExtrude(*running);
    running = nullptr;
  }
  RunningWork(const RunningWork&) = delete;
  RunningWork& operator=(const RunningWork&) = delete;
};

}  // namespace

// One call is one step: the result goes into the atom buffer and the next state into the work
// block. 1 asks for another call with the same object, 0 finishes it. The buffer is locked afresh
// each time, so no pointer into it may be kept between steps.
uint16_t ExtrudeCallback(const uint16_t* object, ModifyRequest*) {
  if (!running) return 0;
  GlobalLockRef lock;
  uint16_t* buffer = LockedBuffer(lock);
  if (!buffer) return 0;
  bool again = true;
  running->state = Step(*running, object, buffer, &again);
  return again ? 1 : 0;
}

uint16_t ExtrudeSelection(uint16_t, const ExtrudeRequest* request) {
  ExtrudeEngineError = 0;
  // The zeroed block starts with null text handles, so EndTextExtrude is harmless in a run that
  // never meets a text.
  OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(ExtrudeWork)));
  if (!block.handle) return kExtrudeNoBlock;
  GlobalLockRef lock(block.handle);
  auto* work = lock.As<ExtrudeWork>();
  if (!work) return kExtrudeLockFailed;
  work->request = *request;
  work->state = kExtrudeSetUp;
  ModifyRequest rq{};
  rq.editCallback = ExtrudeCallback;
  // Must come before Refused, which reads the counts this query fills in.
  work->objectsTotal = SelectedObjects();
  work->objectsDone = 0;
  // The user has already seen the message, so the caller gets 0, as after a success.
  if (Refused()) return 0;
  uint16_t status;
  {
    // The inner scope ends before the work block is unlocked and freed, because the destructor
    // still reads it.
    RunningWork scope(work);
    Progress(0, 0, work->objectsTotal);
    WaitCursor busy(3);
    status = Modify(MK_EDIT, &rq);
  }
  uint16_t result = ExtrudeEngineError ? ExtrudeEngineError : ModifyStatusCode(status);
  // Completes the readout when the walk ended before every selected object was done.
  if (work->objectsDone != work->objectsTotal) Progress(0, work->objectsTotal, work->objectsTotal);
  return result;
}
