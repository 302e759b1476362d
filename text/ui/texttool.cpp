// The text tool's handler: the state machine over the tool events, new and
// opened blocks, ending a block, the frame handles, kerning, tracking and
// baseline shift, and the requests of the other subsystems.
#include "text/ui/texttool.h"

#include "model/documentrecord.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/busy.h"
#include "base/coord.h"
#include "base/frameservices.h"
#include "base/iconbarcalls.h"
#include "base/menuitems.h"
#include "base/msgbox.h"
#include "base/readoutcalls.h"
#include "base/res/cursors.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/units.h"
#include "base/viewtable.h"
#include "base/status.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/invalidatebox.h"
#include "model/liststore.h"
#include "model/select.h"
#include "model/textservices.h"
#include "model/viewservices.h"
#include "text/catalog.h"
#include "text/textedit.h"
#include "text/textlayout.h"
#include "text/textobject.h"

// Turns mouse, key, nudge and paint events into edits of one text block. While open, the block
// lives in the edit buffer held by g, and it reaches the drawing when EndBlock commits it.
// TextToolEvent dispatches on the event and on g.state, TextToolRequest answers the other
// subsystems, and both finish by publishing OpenTextBlock. Edits are bracketed by HideFeedback and
// ShowFeedback, so caret, highlight and outline are off while the atoms change. Once the block has
// been handed out, ReReadMarks has to run before the pointers in g.edit are used again. The hooks
// start null and are tested before each call here.
TextToolHookTable TextToolHooks{nullptr, nullptr, nullptr};
// A copy for readers outside the state machine, rewritten by PublishBlockState. TextBlockOpen and
// TextBlockHasSelection answer from it, so during an event they still give the state as it was
// after the previous one.
TextBlockState OpenTextBlock{};

namespace {

// Snapping kind of a new block's press point.
constexpr int16_t kSnapNewText = 1;
// A handle is hit within this many pixels of its point.
constexpr int16_t kHandleHitPixels = 5;
// The mark that remembers the object a block was opened from while it is
// deselected, so that ending the block finds it again.
constexpr uint8_t kOpenedFromMark = 0x04;
// Report locations of opening a block.
constexpr int kLocOpenFirst = 1704, kLocOpenNext = 1705;
// Angle words are tenths of a degree.
constexpr double kAngleUnitsPerDegree = 10.0;
// Envelopes re-typed while their text is edited.
constexpr uint8_t kWarpWhileEditing = 16, kPerspectiveWhileEditing = 17;
constexpr int kEnvelopeBox = 2;  // word index of an envelope's box
// Kerning steps: the scaled size / 100, with Ctrl / 10; baseline steps 1
// point, with Ctrl 3.
constexpr int kKernDivisor = 100, kKernCtrlDivisor = 10;
constexpr int16_t kShiftStep = 16, kShiftCtrlStep = 48;
// The width of a run in percent of its size.
constexpr int kPercent = 100;

// The member defaults are also the reset state, because ResetTextTool assigns a fresh TextTool
// over g. A new member needs a default that means "no block, nothing going on".
struct TextTool {
  // Not the same as blockOpen: during kTextDrawingFrame the edit session has been started but no
  // block is open yet, so IsOpen is still false.
  int16_t state = kTextIdle;
  // object is one word into buffer, and block, caret, anchor and insertRun are atoms reached from
  // it. Inserting or removing atoms elsewhere makes these pointers stale, which is what the marks
  // of MarkForHandOver are for.
  TextEditState edit{};
  // Page coordinates of the last press. Selections run from here and handle drags measure their
  // distance from it; for a new block it is the snapped point.
  CoordPoint press{};
  // Last pointer position. ShowOutline builds the outline from it, so a repaint in the middle of a
  // drag can restore the outline without a new mouse event.
  CoordPoint point{};
  // A set of bits: kBlockOpen, joined by kBlockExisting when the block came from a stored object.
  // EndBlock picks the kind of commit by the second bit.
  uint8_t blockOpen = 0;
  double angle = 0;        // degrees of a block turned upright for editing
  // Meaningful while angle is not 0. The block has to be turned back about the same point it was
  // turned upright around, or it would end up displaced.
  CoordPoint centre{};
  bool handedOut = false;  // another part had the block: re-read the marks
  bool recording = false;  // the block is being recorded: repaints show the store only
  bool attributesFilled = false;
  // Attribute bits waiting for the next typed character. A press, a caret move or the end of the
  // block drops them, since they belong to the caret's place at the time.
  uint16_t pendingMask = 0;
  // Handles count from the top left corner down the left side and on round: 0 top left, 2 bottom
  // left, 4 bottom right, 6 top right, odd numbers on the edges between. -1 means no handle.
  int16_t handle = -1;
  bool outlineShown = false;  // the XOR outline of a handle drag is on screen
  EditFrame outline{};        // where it is drawn
  double accumulated = 0;  // the kerning, tracking or shift shown in the readout
  int16_t keys = 0;        // of the last mouse event
  TextAttributeRecord attributes{};
};
TextTool g;

// ---- Small helpers --------------------------------------------------------------------

Coord ClampCoord(int32_t v) { return Coord(std::clamp<int32_t>(v, -32767, 32767)); }

// The frame with its handles and the ink of the block repainted.
void InvalidateBlockArea(const uint16_t* line) {
  if (!line) return;
  // Only the open block has a shown frame with handles; for another line just its box and ink are
  // repainted.
  if (line == g.edit.block) InvalidateShownFrame(&g.edit);
  // Given as left, right, bottom, top. P1 is the top left corner, P2 the top right, P3 the bottom
  // left, and y grows upwards.
  Box box{AtomShort(line, kP3X), AtomShort(line, kP2X), AtomShort(line, kP3Y), AtomShort(line, kP1Y)};
  Box ink = AtomBox(line, kLineBox);
  // Ink can reach beyond the frame, so repainting the frame alone could leave parts of characters
  // behind.
  UnionBox(&box, &ink);
  InvalidateBox(&box, 1);
}

void EnableSaveButton() {
  if (!CommandIconBar) return;
  IconBarRequest rq{};
  rq.barId = CommandIconBar;
  rq.command = uint16_t(CMD_SAVE);
  // A nonzero answer means the bar has no such button, and there is nothing to switch.
  if (IconBarCommand(IB_FIND_COMMAND, &rq) != 0) return;
  rq.state = kIconNormal;
  IconBarCommand(IB_SET_STATE, &rq);
}

int16_t PixelsToUnits(int16_t pixels) {
  // Without a conversion or a valid view the pixel count itself serves as the length, so hit tests
  // and thresholds keep a usable size.
  if (!ViewServices.deviceToPageLength || !IsViewSlotIndex(CurrentViewSlot)) return pixels;
  return ViewServices.deviceToPageLength(CurrentViewSlot, pixels);
}

bool InsideFrame(CoordPoint p) {
  const uint16_t* line = g.edit.block;
  if (!line) return false;
  Coord left = AtomShort(line, kP1X), right = AtomShort(line, kP2X);
  Coord top = AtomShort(line, kP1Y), bottom = AtomShort(line, kP3Y);
  // The edges count as inside. Handles reach over the same area, which is why LeftDown asks
  // HandleAt first.
  return p.x >= left && p.x <= right && p.y >= bottom && p.y <= top;
}

// The frame handle within reach of the point (0 to 7), or -1.
int16_t HandleAt(CoordPoint p) {
  const uint16_t* line = g.edit.block;
  if (!line) return -1;
  int32_t left = AtomShort(line, kP1X), right = AtomShort(line, kP2X);
  int32_t top = AtomShort(line, kP1Y), bottom = AtomShort(line, kP3Y);
  // Both lengths start as pixels, so the handles keep their size and reach on screen at any zoom.
  // off pushes the points outwards from the frame.
  int32_t off = PixelsToUnits(int16_t(HandleHalfSize)), reach = PixelsToUnits(kHandleHitPixels);
  int32_t cx = (left + right) / 2, cy = (top + bottom) / 2;
  // The order of this table is the handle numbering that IsLeftHandle and its companions,
  // HandleCursor and EndHandleDrag rely on. Change it and all of them have to follow.
  const int32_t points[8][2] = {{left - off, top + off},     {left - off, cy},          {left - off, bottom - off},
                                {cx, bottom - off},          {right + off, bottom - off}, {right + off, cy},
                                {right + off, top + off},    {cx, top + off}};
  // When a small frame brings the handles within reach of each other, the lowest number wins.
  for (int16_t h = 0; h < 8; ++h)
    if (std::abs(p.x - points[h][0]) <= reach && std::abs(p.y - points[h][1]) <= reach) return h;
  return -1;
}

// The open block lives in the edit buffer, not in the store, so a repaint
// of the views does not show it: it is drawn over them after every repaint.
void DrawOpenBlock() {
  if (!g.edit.object) return;
  RenderRequest rq{};
  rq.rop = R2_COPYPEN;
  rq.records = g.edit.object;
  rq.count = 1;
  ViewServices.renderAllViews(RM_RECORDS, &rq);
}

// ---- Handle drags ----------------------------------------------------------------------

bool IsLeftHandle(int16_t h) { return h <= 2; }
// A corner belongs to two of these groups, for example 4 to right and bottom, and so moves in both
// axes. An edge handle belongs to one.
bool IsRightHandle(int16_t h) { return h >= 4 && h <= 6; }
// The top side is where the numbering closes its circle, so this group is not a plain range like
// the others.
bool IsTopHandle(int16_t h) { return h == 0 || h == 6 || h == 7; }
bool IsBottomHandle(int16_t h) { return h >= 2 && h <= 4; }
// Without the middle handle 7, which EndHandleDrag treats in a branch of its own because it leaves
// the width alone.
bool IsTopCorner(int16_t h) { return h == 0 || h == 6; }
bool IsBottomCorner(int16_t h) { return h == 2 || h == 4; }

// The sizing cursor of each handle, from the top-left one round.
HCURSOR HandleCursor(int16_t h) {
  // Opposite handles size along the same line, so entry h equals entry h + 4.
  static LPCSTR const kCursors[8] = {IDC_SIZENWSE, IDC_SIZEWE, IDC_SIZENESW, IDC_SIZENS,
                                     IDC_SIZENWSE, IDC_SIZEWE, IDC_SIZENESW, IDC_SIZENS};
  // The mask keeps the index inside the table. The null instance asks Windows for its own cursors.
  return LoadCursor(HINSTANCE(), kCursors[h & 7]);
}

HCURSOR TextToolCursor() {
  RegisterProgramCursors();
  HCURSOR cursor = LoadCursor(AppInstance, MAKEINTRESOURCE(IDC_TEXT_TOOL));
  // If the program's cursor cannot be loaded, the system I-beam stands in.
  return cursor ? cursor : LoadCursor(HINSTANCE(), IDC_IBEAM);
}

// One axis of a dragged outline: the edge the handle sits on follows by d
// (with Shift the other edge goes back by d); a handle on neither edge of
// the axis takes both along.
void DragEdges(bool onFirst, bool onSecond, int32_t d, bool shift, int32_t* first, int32_t* second) {
  // With edges 100 and 300 and d = 20, a handle on the first edge gives 120 and 300, or with Shift
  // 120 and 280. A handle on neither edge gives 120 and 320.
  if (onFirst) {
    *first += d;
    if (shift) *second -= d;
  } else if (onSecond) {
    *second += d;
    if (shift) *first -= d;
  } else {
    *first += d;
    *second += d;
  }
}

// The frame a handle drag shows with the pointer at p: the handle stays at
// its place on the outline and follows the pointer, an edge handle in its
// own axis only unless Ctrl is held (then the frame follows it across);
// with Shift the opposite side moves the other way by as much.
EditFrame DraggedFrame(CoordPoint p, int16_t keys) {
  const uint16_t* line = g.edit.block;
  // Worked on in 32 bits, because an edge plus a long drag can leave the 16-bit range before
  // ClampCoord brings it back.
  int32_t left = AtomShort(line, kP1X), right = AtomShort(line, kP2X);
  int32_t top = AtomShort(line, kP1Y), bottom = AtomShort(line, kP3Y);
  int16_t h = g.handle;
  bool ctrl = keys & kKeyCtrlBit, shift = keys & kKeyShiftBit;
  int32_t dx = int32_t(p.x) - g.press.x, dy = int32_t(p.y) - g.press.y;
  // With the cross movement at 0, DragEdges shifts both edges of the other axis by nothing. Ctrl
  // lets it through, and then both move together.
  if ((h == 1 || h == 5) && !ctrl) dy = 0;
  if ((h == 3 || h == 7) && !ctrl) dx = 0;
  DragEdges(IsLeftHandle(h), IsRightHandle(h), dx, shift, &left, &right);
  DragEdges(IsTopHandle(h), IsBottomHandle(h), dy, shift, &top, &bottom);
  // A handle dragged past the opposite side swaps the edges. With left 100, right 300 and the left
  // handle moved by 250, the left becomes 350 and the frame runs from 300 to 350.
  return EditFrame{ClampCoord(std::min(left, right)), ClampCoord(std::max(top, bottom)),
                   ClampCoord(std::max(left, right)), ClampCoord(std::min(top, bottom))};
}

// One dotted rectangle on the view's NOT-XOR context: drawn twice it is gone.
void ToggleOutline() {
  HDC dc = GetXorViewDC();
  if (!dc) return;
  short a[2] = {0, 0}, b[2] = {0, 0};
  if (ViewServices.pageToDevicePoint) {
    // The outline is kept in page units and converted at each drawing. The view must not scroll
    // between the two drawings of a pair, or the second would miss the first; TE_OUTSIDE hides the
    // outline before scrolling for this reason.
    ViewServices.pageToDevicePoint(CurrentViewSlot, g.outline.left, g.outline.top, a);
    ViewServices.pageToDevicePoint(CurrentViewSlot, g.outline.right, g.outline.bottom, b);
  }
  HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  // Rectangle leaves out its right and bottom edge, hence the + 1.
  Rectangle(dc, a[0], a[1], b[0] + 1, b[1] + 1);
  // The pen has to be out of the context before DeleteObject, as GDI does not delete an object
  // that is still selected.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  ReleaseXorViewDC(dc);
}

void HideOutline() {
  // The test makes repeated calls harmless: drawing an outline that is already off would put it
  // back on the screen.
  if (!g.outlineShown) return;
  ToggleOutline();
  g.outlineShown = false;
}

void ShowOutline() {
  if (g.outlineShown || g.state != kTextDraggingHandle || !g.edit.block) return;
  // The frame is stored before it is drawn, because HideOutline must repeat exactly this
  // rectangle. Callers hide first, then change g.point or g.keys, then show again.
  g.outline = DraggedFrame(g.point, g.keys);
  ToggleOutline();
  g.outlineShown = true;
}

HWND ActiveViewWindowOfSlot() {
  return IsViewSlotIndex(CurrentViewSlot) ? ViewSlots[CurrentViewSlot].window : HWND();
}

void BeginHandleDrag(int16_t h, CoordPoint p, int16_t keys) {
  // Just the caret goes; the highlight and frame stay. ShowFeedback draws the outline in the
  // caret's place for as long as the drag state lasts.
  ShowCaret(kCaretHide, &g.edit);
  g.handle = h;
  g.press = g.point = p;
  g.keys = keys;
  g.state = kTextDraggingHandle;
  SetAppCursor(HandleCursor(h));
  // With the mouse captured, moves and the release still arrive when the pointer leaves the
  // window. StopHandleDrag is the counterpart on both ways out, release and cancel.
  if (ViewWindows.setCapture && ActiveViewWindowOfSlot()) ViewWindows.setCapture(ActiveViewWindowOfSlot());
}

// The outline off, the mouse free again.
void StopHandleDrag() {
  HideOutline();
  if (ViewWindows.releaseCapture) ViewWindows.releaseCapture();
}

// Over a handle of the open block the pointer shows which way it sizes.
void ShowPointerCursor(CoordPoint p) {
  int16_t h = HandleAt(p);
  SetAppCursor(h >= 0 ? HandleCursor(h) : TextToolCursor());
}

// The caret, the highlight and the frame; during a handle drag its outline
// in place of the caret.
void ShowFeedback() {
  if (!g.edit.block) return;
  // frameState 1 stands for a frame on screen, so it is drawn here in the other states. EndBlock
  // and kTextFrameChanged call the same function in state 1 to take the frame off.
  if (g.edit.frameState != 1) ShowTextFrame(&g.edit);
  UpdateSelectionHighlight(kHighlightShow, &g.edit, nullptr);
  if (g.state == kTextDraggingHandle)
    ShowOutline();
  else
    ShowCaret(kCaretShow, &g.edit);
}

// The text frame stays up. Code that moves the frame or ends the block has to deal with frameState
// itself.
void HideFeedback() {
  if (!g.edit.block) return;
  HideOutline();
  ShowCaret(kCaretHide, &g.edit);
  UpdateSelectionHighlight(kHighlightHide, &g.edit, nullptr);
}

const char* FontStyleName(const uint16_t* run, FontCatalogEntry* entry) {
  FontCatalogEntry face{};
  // The font id takes two words, low word first: 0x1234 followed by 0x0001 gives 0x00011234.
  FindFontById(AtomWord(run, kRunFontId) | uint32_t(AtomWord(run, kRunFontId + 1)) << 16, &face);
  // Bit 0 of the style word is italic. The other bits hold the capitalization, as RunAttributes
  // splits them, and must not reach the style search.
  FindNearestFontStyle(&face, AtomWord(run, kRunWeight), AtomWord(run, kRunStyle) & 1, entry);
  // The name lies inside the caller's entry and lives as long as it does. Callers can also read
  // the face name from the entry.
  return entry->styleName;
}

// The insert run as size, face and style in the readout.
void ShowCaretReadout() {
  const uint16_t* run = g.edit.insertRun;
  if (!run) return;
  char size[16];
  // Sizes are sixteenths of a point: 192 * 0.0625 shows as 12.0.
  std::snprintf(size, sizeof size, "%0.1f", AtomShort(run, kRunSize) * 0.0625);
  if (char* dot = std::strchr(size, '.')) *dot = DecimalSeparator;
  FontCatalogEntry entry{};
  FontStyleName(run, &entry);
  char text[128], field[kTextReadoutField + 1];
  std::snprintf(text, sizeof text, "%s %s-%s %s", size, LoadStringStatic(IDS_UNIT_POINTS), entry.faceName,
                entry.styleName);
  FormatTextReadout(text, field);
  ShowToolReadoutText(field, kToolReadoutUpdate);
}

// Tests the bit rather than the whole value, because blockOpen also carries kBlockExisting.
bool IsOpen() { return g.blockOpen & kBlockOpen; }

// The record other parts read, after every event and request.
void PublishBlockState() {
  OpenTextBlock.open = IsOpen() ? 1 : 0;
  // The selection mark on the line atom answers this without a walk over the characters. With no
  // open block the answer is 0.
  OpenTextBlock.hasSelection =
      IsOpen() && g.edit.block && (AtomFlagByte(g.edit.block) & kLineSelectionMark) ? 1 : 0;
}

// ---- Opening and preparing blocks -------------------------------------------------------

uint16_t* EnvelopeBefore(uint16_t* object, uint16_t* line) {
  // An envelope, if there is one, is the atom right behind the object header. If the line already
  // stands there, the answer is null. The type is not tested here; the callers do that.
  uint16_t* a = object + kInstHeaderWords;
  return a < line ? a : nullptr;
}

void RetypeEnvelope(uint16_t* envelope, bool editing) {
  if (!envelope) return;
  // The type is read once, so at most one of the four cases applies and a freshly changed type is
  // not changed back by a later one. Atoms of other types stay as they are.
  uint8_t type = AtomTypeByte(envelope);
  if (editing && type == AT_WARP) SetAtomTypeByte(envelope, kWarpWhileEditing);
  if (editing && type == AT_PERSPECTIVE) SetAtomTypeByte(envelope, kPerspectiveWhileEditing);
  if (!editing && type == kWarpWhileEditing) SetAtomTypeByte(envelope, AT_WARP);
  if (!editing && type == kPerspectiveWhileEditing) SetAtomTypeByte(envelope, AT_PERSPECTIVE);
}

// Corners are stored by rows: P1 and P2 along the top, P3 and P4 along the bottom. The line's own
// ink box is not updated here.
void SetFrame(uint16_t* line, Coord left, Coord top, Coord right, Coord bottom) {
  SetAtomWord(line, kP1X, uint16_t(left));
  SetAtomWord(line, kP1Y, uint16_t(top));
  SetAtomWord(line, kP2X, uint16_t(right));
  SetAtomWord(line, kP2Y, uint16_t(top));
  SetAtomWord(line, kP3X, uint16_t(left));
  SetAtomWord(line, kP3Y, uint16_t(bottom));
  SetAtomWord(line, kP4X, uint16_t(right));
  SetAtomWord(line, kP4Y, uint16_t(bottom));
}

// Calls visit with every object of the layers (hidden and locked layers as
// the filter says) until it answers true; the walk's last status, 0 when no
// cursor could be had.
template <class Visit>
uint16_t WalkLayerObjects(uint16_t filter, Visit visit) {
  StoreCursor walk;
  ListRequest& rq = walk.rq;
  // With no cursor the visitor is not called at all, so callers see the same result as for a
  // drawing without objects.
  if (!rq.cursor) return 0;
  rq.firstList = LIST_FIRST_LAYER;
  rq.lastList = LIST_LAST_LAYER;
  rq.filter = filter;
  uint16_t st = ListMgr(LM_FIRST, &rq);
  bool first = true;
  while (st == LS_OK) {
    // A visitor that stops the walk leaves the status at LS_OK. After a full walk it is the status
    // that ended it, which the caller tests with IsStatusError.
    if (visit(rq.atom, first)) break;
    // Tells the visitor whether the object came from LM_FIRST or LM_NEXT; CopySelectedText uses it
    // for the location in its error report.
    first = false;
    st = ListMgr(LM_NEXT, &rq);
  }
  return st;
}

bool IsSelectedText(const uint16_t* object) {
  return AtomTypeByte(object) == AT_INSTTEXT && (AtomFlagByte(object) & AF_SELECTED);
}

// Walks the selected objects of the layers; 1 with the one text object
// copied into the edit buffer, 0 when there is not exactly one.
int CopySelectedText() {
  int texts = 0, location = kLocOpenFirst;
  uint16_t st = WalkLayerObjects(LF_SKIP_HIDDEN_LOCKED, [&](uint16_t* object, bool first) {
    if (!first) location = kLocOpenNext;
    // The count goes up for each selected text, so a second one turns the answer into 0. The copy
    // is made for the first alone, if it fits, and starts one word into the buffer. Lengths are in
    // words, hence the * 2 for memcpy.
    if (IsSelectedText(object) && ++texts == 1 && AtomLength(object) < kEditBufferBytes / 2 - 1)
      std::memcpy(g.edit.buffer + 1, object, size_t(AtomLength(object)) * 2);
    // The walk goes on after a match, because a further selected text must still be counted.
    return false;
  });
  if (IsStatusError(st)) {
    ReportFileStatus(IDS_CAP_MEMORY_MANAGER, nullptr, location, MB_ICONEXCLAMATION, st);
    return 0;
  }
  return texts == 1;
}

// While its block is open the stored object is marked, so that ending the
// block finds it again, and is not drawn: the views show the edit copy
// only, and characters deleted from it go from the screen at once.
void HideStoredObject() {
  WalkLayerObjects(LF_SKIP_HIDDEN_LOCKED, [](uint16_t* object, bool) {
    // Stops at the first selected text. CopySelectedText has already made sure that there is
    // exactly one.
    if (!IsSelectedText(object)) return false;
    // Two changes at once: the mark by which EndBlock finds the object again, and AF_BUILT off so
    // that the views leave it out.
    SetAtomFlagByte(object, uint8_t((AtomFlagByte(object) | kOpenedFromMark) & ~AF_BUILT));
    Box area{};
    ObjectBoundsWithLine(object, &area);
    InvalidateBox(&area, 1);
    return true;
  });
  // Has to follow the walk, which finds its object by the selection flag that this call clears.
  SelectionQuery q{};
  SelectObjects(SK_DESELECT_ALL, &q);
}

// The stored object drawn again, before the block replaces it (a refused
// change leaves it as it was).
void ShowStoredObject() {
  // Covers hidden and locked layers too, so the marked object is found even if its layer's state
  // changed while the block was open.
  WalkLayerObjects(LF_ALL, [](uint16_t* object, bool) {
    if (AtomTypeByte(object) != AT_INSTTEXT || !(AtomFlagByte(object) & kOpenedFromMark)) return false;
    // The opened-from mark stays on, as EndBlock selects the object by it right afterwards.
    SetAtomFlagByte(object, uint8_t(AtomFlagByte(object) | AF_BUILT));
    return true;
  });
}

// Algorithms of opening: the selected text object into the edit buffer.
bool OpenSelectedText() {
  // A buffer already started by StartBlockAt is used again. A nonzero answer from TextEditCommand
  // means failure.
  if (!g.edit.buffer && TextEditCommand(kEditStart, &g.edit, 0)) return false;
  if (!CopySelectedText()) return false;
  g.edit.object = g.edit.buffer + 1;
  g.edit.block = FirstTextLineAtom(g.edit.object);
  // Until here the stored object has not been touched, so these early returns leave the drawing as
  // it was.
  if (!g.edit.block) return false;
  // The copy is drawn as a live object whatever the stored one's state.
  SetAtomFlagByte(g.edit.object, AF_BUILT);
  UpdateEditBufferCount(&g.edit);
  // Follows the copy, since it clears the selection by which CopySelectedText finds the object.
  HideStoredObject();
  // Works on the copy in the buffer. The stored object keeps its angle and envelope until the
  // block is committed.
  PrepareTextForEditing(g.edit.object, &g.angle, &g.centre);
  uint16_t* last = nullptr;
  // A block of one line counts as point text, which LayOutAgain lays out without wrapping at the
  // frame width.
  if (IsSingleLineBlock(g.edit.block, &last)) g.edit.flags |= kEditPointText;
  g.blockOpen = kBlockOpen | kBlockExisting;
  g.edit.frameState = 0;
  LocateCaret(&g.edit, nullptr);
  MoveCaret(&g.edit, kCaretEnd, 0, 1);
  ShowTextFrame(&g.edit);
  return true;
}

// ---- Ending a block ---------------------------------------------------------------------

void EndBlock() {
  // A session can have a buffer and no open block, for example when a press arrives while a frame
  // is being drawn. Then it is closed without a commit.
  if (!(g.blockOpen & kBlockOpen)) {
    if (g.edit.buffer) EndTextEditing(&g.edit);
    return;
  }
  ShowToolReadoutText("", kToolReadoutClear);
  // The feedback goes first, while the block is still in the upright form it was drawn in.
  HideFeedback();
  if (g.edit.frameState == 1) ShowTextFrame(&g.edit);
  uint16_t* object = g.edit.object;
  uint16_t* line = g.edit.block;
  // The open mark belongs to the edit copy and must not be recorded with it.
  SetAtomFlagByte(line, uint8_t(AtomFlagByte(line) & ~kLineOpenMark));
  // The bottom is worked out before the envelope type and the rotation come back, while the frame
  // is still upright.
  RecalcBlockBottom(line, 1, 1);
  uint16_t* envelope = EnvelopeBefore(object, line);
  RetypeEnvelope(envelope, false);
  if (g.angle != 0) {
    RotateTextObject(object, g.centre.x, g.centre.y, g.angle);
    // Turns degrees back into the stored tenths: 30.0 becomes 300. PrepareTextForEditing had set
    // the word to 0.
    SetAtomWord(line, kLineSetting, uint16_t(int16_t(std::lround(g.angle * kAngleUnitsPerDegree))));
  }
  UpdateEditBufferCount(&g.edit);
  // Recording repaints the views at once; the block's feedback, taken off
  // above, must not come back in those repaints.
  struct RecordingScope {
    // Held by an object so that the flag falls when the function is left. It stays up to the end,
    // and so also covers the repaints during EndTextEditing.
    RecordingScope() { g.recording = true; }
    ~RecordingScope() { g.recording = false; }
  } recording;
  if (g.blockOpen & kBlockExisting) {
    // The order matters: the stored object becomes drawable again, is then selected by its mark,
    // and the commit of the edited block comes last.
    ShowStoredObject();
    SelectionQuery q{};
    q.marks = kOpenedFromMark;
    SelectObjects(SK_SELECT_BY_MARKS, &q);
    TextEditCommand(kEditCommitEdited, &g.edit, 0);
  } else {
    TextEditCommand(kEditCommitNew, &g.edit, 0);
  }
  EndTextEditing(&g.edit);
  // Cleared after the commit, which still needed the kBlockExisting bit to choose its kind.
  g.blockOpen = 0;
  g.angle = 0;
  g.pendingMask = 0;
  g.handedOut = false;
}

// ---- New blocks -------------------------------------------------------------------------

void PassToFrameDrag(int16_t kind, MouseEvent* event) {
  // The event can be null: kTextEndBlock reaches Finish without one, and Finish passes it on while
  // a frame is being drawn. A hook has to cope with that.
  if (TextToolHooks.frameDrag) TextToolHooks.frameDrag(kind, event);
}

// A press outside any open block: ends it and starts the next one here.
void StartBlockAt(MouseEvent* event) {
  EndBlock();
  g.press = g.point = CoordPoint{event->x, event->y};
  // If no session can be started, the tool goes idle and the press has no further effect. The
  // previous block has been ended by then.
  if (TextEditCommand(kEditStart, &g.edit, 0)) {
    g.state = kTextIdle;
    return;
  }
  SelectionQuery q{};
  int16_t at[2] = {g.press.x, g.press.y};
  q.data = at;
  // Asks for text at the press point. at is a local array, so q must not be used after this
  // function returns.
  SelectObjects(SK_TEXT_FOR_EDITING, &q);
  // One hit is opened for editing. With no hit, several, or a failed opening, the press starts the
  // frame of a new block instead.
  if (q.count == 1 && OpenSelectedText()) {
    MouseSelectRequest rq{g.press, g.press};
    // OpenSelectedText leaves the caret at the end of the text; this moves it to where the user
    // pressed.
    SelectByMouse(kMousePlace, &rq, &g.edit);
    ShowFeedback();
    ShowCaretReadout();
    g.state = kTextEditing;
    return;
  }
  if (TextToolHooks.snap) TextToolHooks.snap(kSnapNewText, &g.press);
  // The snapped point goes back into the event, so that the frame drag starts at the same place
  // BuildNewBlock will measure from.
  event->x = g.press.x;
  event->y = g.press.y;
  g.state = kTextDrawingFrame;
  PassToFrameDrag(TE_LEFT_DOWN, event);
}

// The frame of a new block from the press and the release point.
void BuildNewBlock(CoordPoint release) {
  int32_t size = TextSettings.size;
  EditFrame f{};
  CoordPoint origin{};
  // Press and release on the same point make point text: the baseline starts at the click and the
  // frame is built round it. At (1000, 1000) with size 192 the frame has left 1000, top 1192,
  // right 1192 and bottom 904.
  if (release.x == g.press.x && release.y == g.press.y) {
    f = {g.press.x, ClampCoord(g.press.y + size), ClampCoord(g.press.x + size), ClampCoord(g.press.y - size / 2)};
    origin = g.press;
    g.edit.flags |= kEditPointText;
  } else {
    Coord left = std::min(g.press.x, release.x), right = std::max(g.press.x, release.x);
    Coord bottom = std::min(g.press.y, release.y), top = std::max(g.press.y, release.y);
    // A frame flatter than one line is extended downwards to one and a half sizes, and a narrow
    // one to the right to one size. The top left corner stays where the user put it. Size 192
    // gives a height of 288.
    if (top - bottom < size) bottom = ClampCoord(top - std::lround(1.5 * size));
    if (right - left < size) right = ClampCoord(left + size);
    f = {left, top, right, bottom};
    // The first baseline lies one text size below the top, which leaves room for the first line
    // inside the frame.
    origin = {left, ClampCoord(top - size)};
  }
  g.edit.frame = f;
  g.edit.origin = origin;
  // Failure closes the session, so no buffer is left behind without a block.
  if (TextEditCommand(kEditNewBlock, &g.edit, 0)) {
    EndTextEditing(&g.edit);
    g.state = kTextIdle;
    return;
  }
  // Without kBlockExisting, so that EndBlock records a new object rather than replacing a stored
  // one.
  g.blockOpen = kBlockOpen;
  g.edit.frameState = 0;
  ShowFeedback();
  ShowCaretReadout();
  g.state = kTextEditing;
}

// ---- Frame handles ----------------------------------------------------------------------

// Moves the top to y and every character with it; false (block restored,
// message shown) when a character would leave the drawing.
bool MoveTopTo(int32_t y, HGLOBAL copy) {
  uint16_t* line = g.edit.block;
  int32_t dy = y - AtomShort(line, kP1Y);
  // Each character is checked before the first is moved, so a refusal does not come halfway
  // through. The sum is made in int and cannot wrap round in 16 bits before the comparison.
  for (uint16_t* c = NextCharacter(line, nullptr, nullptr); c; c = NextCharacter(line, c, nullptr))
    if (AtomShort(c, kCharY) + dy < kLowestTextCoord) {
      // This also frees the copy. The false answer tells EndHandleDrag not to free it again.
      RestoreBlockCopy(&g.edit, copy);
      return false;
    }
  for (uint16_t* c = NextCharacter(line, nullptr, nullptr); c; c = NextCharacter(line, c, nullptr))
    SetAtomWord(c, kCharY, uint16_t(AtomShort(c, kCharY) + dy));
  // The reference baseline moves by the same distance as the characters, or later layout would
  // start from the old height.
  SetAtomWord(line, kLineRefY, uint16_t(AtomShort(line, kLineRefY) + dy));
  SetAtomWord(line, kP1Y, uint16_t(y));
  SetAtomWord(line, kP2Y, uint16_t(y));
  // The bottom is not moved with the top but worked out again from the text.
  RecalcBlockBottom(line, 0, 0);
  return true;
}

// Expects the new width already in the corners, as SetFrame leaves it. False means that the block
// was restored and the copy is gone.
bool RewrapAtWidth(HGLOBAL copy) {
  uint16_t* line = g.edit.block;
  uint16_t* first = NextCharacter(line, nullptr, nullptr);
  // Without characters there is nothing to wrap, and the new frame stands as it is.
  if (!first) return true;
  int16_t largest = MaxRunSizeOfLine(line, first, nullptr, 0, 1);
  SetAtomWord(line, kLineRefX, AtomWord(line, kP1X));
  // The first baseline hangs below the top by the largest size found: top 2000 and size 192 put it
  // at 1808.
  SetAtomWord(line, kLineRefY, uint16_t(AtomShort(line, kP1Y) - largest));
  RewrapRequest rq{};
  rq.limit = AtomShort(line, kP2X) - AtomShort(line, kP1X);
  // Starts from the top edge of the frame, unlike LayOutAgain, which keeps the first line's
  // present baseline.
  rq.baseline = AtomShort(line, kP1Y);
  rq.wholeBlock = 1;
  rq.firstLineDone = 1;
  if (RewrapFrom(line, first, FindRunBefore(line, first), &rq)) {
    RestoreBlockCopy(&g.edit, copy);
    return false;
  }
  // Looked up again, as the pointer from before the rewrap need not hold any more. The reference
  // then takes the baseline the first line really got.
  first = NextCharacter(line, nullptr, nullptr);
  SetAtomWord(line, kLineRefY, uint16_t(LineKey(first)));
  RecalcBlockBottom(line, 0, 0);
  uint16_t* last = nullptr;
  // The new width can turn several lines into one or the reverse, so the flag is set or cleared to
  // match. It decides how LayOutAgain works.
  if (IsSingleLineBlock(line, &last))
    g.edit.flags |= kEditPointText;
  else
    g.edit.flags &= uint8_t(~kEditPointText);
  return true;
}

// The release of a handle drag.
void EndHandleDrag(CoordPoint p) {
  uint16_t* line = g.edit.block;
  int16_t h = g.handle;
  // Reset before the early returns, so that no handle stays active after any release.
  g.handle = -1;
  if (!line || h < 0) return;
  HGLOBAL copy{};
  // Without a copy to fall back on the change is not attempted.
  if (SaveBlockCopy(&g.edit, &copy)) return;
  // A refused change gives the copy back and frees it.
  bool restored = false;
  // Read before anything changes, because the choices below compare the pointer with the old
  // frame.
  Coord top = AtomShort(line, kP1Y), bottom = AtomShort(line, kP3Y);
  Coord left = AtomShort(line, kP1X), right = AtomShort(line, kP2X);
  // The old area is marked for repainting here and the new one after the change; both are needed
  // when the block moves or shrinks.
  InvalidateBlockArea(line);
  bool changed = true;
  if (h == 7) {
    // The top cannot go below the bottom: with the bottom at 1500, a release at 1200 counts as
    // 1500.
    restored = !MoveTopTo(std::max<int32_t>(p.y, bottom), copy);
  } else if (h == 3) {
    // The height follows the text, so pulling the bottom edge does not set it. A release above the
    // top takes the top, and the text with it, up to that point.
    if (p.y > top) restored = !MoveTopTo(p.y, copy);
  } else {
    Coord edge = IsLeftHandle(h) ? left : right;
    Coord opposite = IsLeftHandle(h) ? right : left;
    // A new width needs a rewrap. If x is unchanged, a corner can still move the top, which
    // MoveTopTo does without wrapping again.
    if (p.x != edge) {
      // A top corner sets the top but stops at the bottom edge, a bottom corner can just raise it,
      // and a side handle leaves it.
      Coord newTop = IsTopCorner(h) ? std::max(p.y, bottom) : IsBottomCorner(h) ? std::max(p.y, top) : top;
      // A side dragged past the opposite one changes places with it: left 100 and right 300 with
      // the left handle released at 350 give 300 to 350.
      SetFrame(line, std::min(opposite, p.x), newTop, std::max(opposite, p.x), bottom);
      restored = !RewrapAtWidth(copy);
    } else if (IsTopCorner(h)) {
      restored = !MoveTopTo(std::max<int32_t>(p.y, bottom), copy);
    } else {
      changed = false;
    }
  }
  // Comes before the early return below, since an unchanged block also still owns its copy.
  if (!restored) GlobalFree(copy);
  if (!changed) return;
  UpdateEditBufferCount(&g.edit);
  InvalidateBlockArea(line);
  // The same caret character, but its place on the page has to be found again after the layout.
  LocateCaret(&g.edit, g.edit.caret);
}

// ---- Kerning, tracking and baseline shift -------------------------------------------------

std::vector<uint16_t*> AffectedCharacters(bool* selection) {
  std::vector<uint16_t*> out;
  uint16_t* line = g.edit.block;
  for (uint16_t* c = NextCharacter(line, nullptr, nullptr); c; c = NextCharacter(line, c, nullptr))
    if (AtomFlagByte(c) & kCharSelected) out.push_back(c);
  *selection = !out.empty();
  // With nothing selected the character behind the caret is taken. At the end of the text there is
  // none, the list stays empty and the callers do nothing.
  if (out.empty()) {
    uint16_t* next = NextCharacter(line, g.edit.caret, nullptr);
    if (next) out.push_back(next);
  }
  // The pointers hold as long as no atoms are inserted or removed. The callers therefore write
  // words in place and call LayOutAgain when they have finished with the list.
  return out;
}

void LayOutAgain() {
  uint16_t* line = g.edit.block;
  uint16_t* first = NextCharacter(line, nullptr, nullptr);
  if (!first) return;
  // Point text keeps its lines as they are. Other blocks are wrapped again, since a changed
  // character width can move the line breaks. Either way the first line's baseline is kept.
  if (g.edit.flags & kEditPointText) {
    LayOutPointText(line, first, FindRunBefore(line, first), LineKey(first), 1);
  } else {
    RewrapRequest rq{};
    rq.limit = AtomShort(line, kP2X) - AtomShort(line, kP1X);
    rq.baseline = LineKey(first);
    rq.wholeBlock = 1;
    rq.editor = &g.edit;
    RewrapFrom(line, first, FindRunBefore(line, first), &rq);
  }
  RecalcBlockBottom(line, 0, 0);
}

void ShowAccumulated(UINT label, bool ems) {
  char value[32], text[96], field[kTextReadoutField + 1];
  if (ems) {
    std::snprintf(value, sizeof value, "%8.2f", g.accumulated);
    if (char* dot = std::strchr(value, '.')) *dot = DecimalSeparator;
  } else {
    // Points are shown as whole numbers, ems with two decimals.
    std::snprintf(value, sizeof value, "%d", int(std::lround(g.accumulated)));
  }
  // The string loader keeps one buffer: the label is copied first.
  char name[48];
  std::snprintf(name, sizeof name, "%s", LoadStringStatic(label));
  std::snprintf(text, sizeof text, "%s%s%s", name, value, LoadStringStatic(ems ? IDS_READOUT_EMS : IDS_UNIT_POINTS));
  FormatTextReadout(text, field);
  ShowToolReadoutText(field, kToolReadoutUpdate);
}

void Kern(bool right, bool ctrl) {
  // The first step of a series starts the readout from 0, and further steps add to it until an
  // event that KeepsKerningMode refuses.
  if (g.state != kTextKerning) {
    g.state = kTextKerning;
    g.accumulated = 0;
  }
  bool selection = false;
  std::vector<uint16_t*> chars = AffectedCharacters(&selection);
  if (chars.empty()) return;
  InvalidateBlockArea(g.edit.block);
  int32_t moved = 0;
  for (uint16_t* c : chars) {
    const uint16_t* run = FindRunBefore(g.edit.block, c);
    // Whole-number division: a scaled size of 192 gives 1 unit, or 19 with Ctrl. A character
    // without a run gives 0.
    int32_t step = (run ? AtomShort(run, kRunScaled) : 0) / (ctrl ? kKernCtrlDivisor : kKernDivisor);
    if (!right) step = -step;
    // Each character carries the steps of those before it as well. Three characters with a step of
    // 19 move by 19, 38 and 57.
    moved += step;
    SetAtomWord(c, kCharKerning, uint16_t(AtomShort(c, kCharKerning) + step));
    SetAtomWord(c, kCharX, uint16_t(ClampCoord(AtomShort(c, kCharX) + moved)));
  }
  LayOutAgain();
  UpdateEditBufferCount(&g.edit);
  InvalidateBlockArea(g.edit.block);
  // Hundredths or tenths of an em, matching the two divisors above.
  g.accumulated += (right ? 1 : -1) * (ctrl ? 0.1 : 0.01);
  ShowAccumulated(selection ? IDS_READOUT_TRACKING : IDS_READOUT_KERNING, true);
}

void ShiftBaseline(bool up, bool ctrl) {
  if (g.state != kTextShifting) {
    g.state = kTextShifting;
    g.accumulated = 0;
  }
  bool selection = false;
  std::vector<uint16_t*> chars = AffectedCharacters(&selection);
  if (chars.empty()) return;
  int16_t step = ctrl ? kShiftCtrlStep : kShiftStep;
  if (!up) step = int16_t(-step);
  // The whole group is tested before the first write. One character that would go too low stops
  // the step for the others too, and the block stays untouched.
  for (uint16_t* c : chars)
    if (AtomShort(c, kCharY) + step < kLowestTextCoord) return;
  InvalidateBlockArea(g.edit.block);
  for (uint16_t* c : chars) {
    // Shift and position change together, because ResetKerningAndShift finds the unshifted height
    // by subtracting the one from the other.
    SetAtomWord(c, kCharShift, uint16_t(AtomShort(c, kCharShift) + step));
    SetAtomWord(c, kCharY, uint16_t(AtomShort(c, kCharY) + step));
  }
  int32_t lowest = AtomShort(g.edit.block, kP3Y);
  for (uint16_t* c : chars) lowest = std::min<int32_t>(lowest, AtomShort(c, kCharY));
  // Characters pushed below the frame pull its bottom down by the overhang: bottom 1000 and lowest
  // baseline 984 make it 16 units. Shifting up does not shrink the frame here.
  if (lowest < AtomShort(g.edit.block, kP3Y))
    GrowFrameVertically(&g.edit, int16_t(AtomShort(g.edit.block, kP3Y) - lowest), 1);
  InvalidateBlockArea(g.edit.block);
  g.accumulated += step / kUnitsPerPoint;
  ShowAccumulated(IDS_READOUT_BASELINE_SHIFT, false);
}

// Ctrl+Space: shifts gone, natural pair kerning back.
void ResetKerningAndShift() {
  bool selection = false;
  std::vector<uint16_t*> chars = AffectedCharacters(&selection);
  if (chars.empty()) return;
  InvalidateBlockArea(g.edit.block);
  uint16_t* line = g.edit.block;
  for (uint16_t* c : chars) {
    // Must come before the shift is cleared: y 1016 with a shift of 16 goes back to 1000.
    SetAtomWord(c, kCharY, uint16_t(AtomShort(c, kCharY) - AtomShort(c, kCharShift)));
    SetAtomWord(c, kCharShift, 0);
    uint16_t* previous = nullptr;
    uint16_t* previousRun = nullptr;
    // Finds the character just before c, walking from the start of the line atom. For the first
    // character previous and its run stay null.
    for (uint16_t* p = NextCharacter(line, nullptr, nullptr); p && p != c; p = NextCharacter(line, p, nullptr))
      previous = p;
    if (previous) previousRun = FindRunBefore(line, previous);
    CharMetrics m{};
    // The kerning is replaced if the metrics could be had (answer 0); otherwise the character
    // keeps the value it has.
    if (GetCharacterMetrics(previous, previousRun, FindRunBefore(line, c), line, c, nullptr, nullptr, &m) == 0)
      SetAtomWord(c, kCharKerning, uint16_t(m.kerningPrevious));
  }
  LayOutAgain();
  UpdateEditBufferCount(&g.edit);
  InvalidateBlockArea(g.edit.block);
}

// ---- Events -----------------------------------------------------------------------------

void LeftDown(MouseEvent* e) {
  CoordPoint p{e->x, e->y};
  // Attributes chosen for the next character were meant for the old caret place, so any press
  // drops them.
  g.pendingMask = 0;
  if (g.state == kTextEditing || g.state == kTextKerning || g.state == kTextShifting) {
    g.state = kTextEditing;
    // Handles come before the frame, as their reach overlaps its inner edge.
    int16_t h = HandleAt(p);
    if (h >= 0) {
      BeginHandleDrag(h, p, e->keys);
      return;
    }
    if (InsideFrame(p)) {
      HideFeedback();
      ShowFeedback();
      g.press = g.point = p;
      // Click or drag is not decided yet: Move turns this into a selection past the threshold, and
      // LeftUp places the caret if that did not happen.
      g.state = kTextPressed;
      return;
    }
  }
  // Reached from a press outside handle and frame, and from the states without an editable block.
  StartBlockAt(e);
}

void Move(MouseEvent* e) {
  CoordPoint p{e->x, e->y};
  bool buttonDown = e->keys & kKeyLeftBit;
  switch (g.state) {
    case kTextPressed:
      // The threshold is in pixels, converted so that it feels the same at any zoom. This event
      // just changes the state; selecting starts with the next move or the release.
      if (std::abs(p.x - g.press.x) > PixelsToUnits(MovementThreshold) ||
          std::abs(p.y - g.press.y) > PixelsToUnits(MovementThreshold))
        g.state = kTextSelecting;
      break;
    case kTextSelecting:
    case kTextSelectingWords:
      if (buttonDown) {
        HideFeedback();
        // Selected anew from the press point each time, so moving back makes the selection smaller
        // again.
        MouseSelectRequest rq{g.press, p};
        SelectByMouse(g.state == kTextSelecting ? kMouseExtend : kMouseExtendWords, &rq, &g.edit);
        ShowFeedback();
      } else {
        // The button came up without a release event being seen; the selection stays as it was
        // last drawn.
        g.state = kTextEditing;
      }
      break;
    case kTextEditing:
    case kTextKerning:
    case kTextShifting: ShowPointerCursor(p); break;
    case kTextDrawingFrame: PassToFrameDrag(TE_MOVE, e); break;
    case kTextDraggingHandle:
      // The outline must go before point and keys change, and be shown after, so that each drawing
      // is undone with the same rectangle.
      HideOutline();
      g.point = p;
      g.keys = e->keys;
      ShowOutline();
      break;
    default: break;
  }
  // Kept up to date in every state, not just during drags.
  g.point = p;
}

// Shift or Ctrl pressed or let go: a handle drag's outline follows.
void ModifiersChanged(MouseEvent* e) {
  if (g.state != kTextDraggingHandle) return;
  HideOutline();
  // Takes just the modifier bits from the event, so the button bits of the last mouse event are
  // kept.
  g.keys = int16_t((g.keys & ~kModifierBits) | (e->keys & kModifierBits));
  ShowOutline();
}

void LeftUp(MouseEvent* e) {
  CoordPoint p{e->x, e->y};
  switch (g.state) {
    // The words were already selected by the double click and the moves after it.
    case kTextSelectingWords: g.state = kTextEditing; break;
    case kTextSelecting: {
      HideFeedback();
      // Extends once more to the release point, which may lie beyond the last move.
      MouseSelectRequest rq{g.press, p};
      SelectByMouse(kMouseExtend, &rq, &g.edit);
      ShowFeedback();
      g.state = kTextEditing;
      break;
    }
    case kTextPressed: {
      HideFeedback();
      MouseSelectRequest rq{p, p};
      SelectByMouse(kMousePlace, &rq, &g.edit);
      ShowFeedback();
      ShowCaretReadout();
      g.state = kTextEditing;
      break;
    }
    case kTextDrawingFrame:
      // The frame drag sees the release before the new block is built and drawn.
      PassToFrameDrag(TE_LEFT_UP, e);
      BuildNewBlock(p);
      break;
    case kTextDraggingHandle:
      // Outline and capture go first, then the block changes. The state is set before
      // ShowFeedback, which would otherwise draw the outline again instead of the caret.
      StopHandleDrag();
      EndHandleDrag(p);
      g.state = kTextEditing;
      ShowFeedback();
      break;
    default: break;
  }
}

void Finish(int16_t kind, MouseEvent* e) {
  if (g.state == kTextDrawingFrame) {
    PassToFrameDrag(kind, e);
    // While a frame is being drawn there is no block to record, so the session closes without a
    // commit.
    EndTextEditing(&g.edit);
    g.state = kTextIdle;
    return;
  }
  if (g.state == kTextDraggingHandle) {
    // A handle drag is cancelled.
    StopHandleDrag();
    // Cancelling leaves the block as it was before the drag, since changes are made on release
    // alone. The block is then ended like any other.
    SetAppCursor(TextToolCursor());
  }
  g.handle = -1;
  HideFeedback();
  EndBlock();
  g.state = kTextIdle;
}

void Character(MouseEvent* e) {
  if (g.state == kTextKerning || g.state == kTextShifting) g.state = kTextEditing;
  if (g.state != kTextEditing || !(g.blockOpen & kBlockOpen) || !g.edit.inserted) return;
  int16_t code = e->keys;
  // Character events reuse the mouse record: the code is in keys, and view tells a key press from
  // a typed character.
  bool key = e->view & kKeyPressed;
  bool selected = CountSelectedCharacters(g.edit.object) > 0;
  int16_t op = -1;
  if (key && code == kDeleteKeyCode)
    op = kEditDelete;
  else if (code == kBackspaceCode)
    op = kEditBackspace;
  else if (code == 0 && selected)  // the frame's Cut and Clear over selected characters
    op = kEditDelete;
  else if (!key && (code == kCharReturn || (code >= kCharSpace && code <= 0xFF)))
    op = g.pendingMask && !selected ? kEditInsertWithAttributes : kEditInsert;
  // Codes that match none of the cases leave the block and its feedback alone.
  if (op < 0) return;
  HideFeedback();
  g.edit.lastKey = uint16_t(code);
  TextEditCommand(op, &g.edit, g.pendingMask);
  // Used up by one character, so the next is inserted the plain way.
  if (op == kEditInsertWithAttributes) g.pendingMask = 0;
  // Not ShowFeedback, because after typing the view should also scroll to the caret.
  UpdateSelectionHighlight(kHighlightShow, &g.edit, nullptr);
  // State 2 is a frame that was up when a repaint began; see TE_BEFORE_PAINT.
  if (g.edit.frameState == 2) ShowTextFrame(&g.edit);
  ShowCaret(kCaretShowAndScroll, &g.edit);
}

void Nudge(int16_t kind, MouseEvent* e) {
  if (g.state == kTextKerning || g.state == kTextShifting) g.state = kTextEditing;
  if (g.state != kTextEditing) return;
  g.pendingMask = 0;
  HideFeedback();
  // For nudges keys holds the direction and x the size of the step. With Shift the third argument
  // is true.
  MoveCaret(&g.edit, e->keys, kind == TE_SHIFT_NUDGE, e->x == kNudgeStepCtrl);
  ShowFeedback();
  ShowCaretReadout();
}

// Kerning and baseline shifting go on (and their readout adds up) through
// further Alt+arrow steps, pointer moves, modifier changes and the repaints
// the steps cause; anything else ends them.
bool KeepsKerningMode(int16_t kind) {
  return kind == TE_ALT_NUDGE || kind == TE_MOVE || kind == TE_MODIFIERS || kind == TE_BEFORE_PAINT ||
         kind == TE_AFTER_PAINT;
}

void AltNudge(MouseEvent* e) {
  if (g.state != kTextEditing && g.state != kTextKerning && g.state != kTextShifting) return;
  // Ctrl chooses the coarser step here, in contrast to Nudge, where it goes to MoveCaret.
  bool ctrl = e->x == kNudgeStepCtrl;
  HideFeedback();
  switch (e->keys) {
    case kNudgeRight:
    case kNudgeLeft: Kern(e->keys == kNudgeRight, ctrl); break;
    case kNudgeUp:
    case kNudgeDown: ShiftBaseline(e->keys == kNudgeUp, ctrl); break;
    default: break;
  }
  ShowFeedback();
}

void ReReadMarks() {
  // Does nothing unless the block was handed out, so it can be called before any event or request
  // without cost.
  if (!g.handedOut || !g.edit.block) return;
  g.handedOut = false;
  TextEditCommand(kEditReadMarks, &g.edit, 0);
}

void MarkForHandOver() {
  if (!g.edit.block) return;
  // Flags travel with their atoms when another part inserts or removes words; the pointers would
  // not.
  if (g.edit.caret) SetAtomFlagByte(g.edit.caret, uint8_t(AtomFlagByte(g.edit.caret) | kCharCaretMark));
  // An anchor equal to the block is the start of the text rather than a character, so the
  // character mark must not go into its flag byte.
  if (g.edit.anchor && g.edit.anchor != g.edit.block)
    SetAtomFlagByte(g.edit.anchor, uint8_t(AtomFlagByte(g.edit.anchor) | kCharAnchorMark));
  g.handedOut = true;
}

// ---- Attributes ---------------------------------------------------------------------------

int16_t WidthPercentOf(const uint16_t* run) {
  int16_t size = AtomShort(run, kRunSize);
  // A scaled size of 96 on a size of 192 is 50 percent. Size 0 answers 100 and avoids the
  // division.
  return size ? int16_t(std::lround(AtomShort(run, kRunScaled) * double(kPercent) / size)) : int16_t(kPercent);
}

void AttributesOfOpenBlock(TextAttributeRecord* out) {
  uint16_t* line = g.edit.block;
  bool any = false;
  uint16_t* run = nullptr;
  for (uint16_t* c = NextCharacter(line, nullptr, &run); c; c = NextCharacter(line, c, &run)) {
    // Characters with no run before them have no attributes to report and are passed over.
    if (!(AtomFlagByte(c) & kCharSelected) || !run) continue;
    if (!any)
      RunAttributes(run, AtomShort(c, kCharShift), out);
    else
      CommonRunAttributes(run, AtomShort(c, kCharShift), out);
    any = true;
  }
  // With nothing selected the attributes are those the next typed character would get.
  if (!any && g.edit.insertRun) RunAttributes(g.edit.insertRun, 0, out);
  if (g.edit.caret) out->baselineShift = AtomShort(g.edit.caret, kCharShift);
}

void CurrentTextAttributes(TextAttributeRecord* out) {
  const TextDrawingSettings& t = TextSettings;
  *out = TextAttributeRecord{};
  out->size = t.size;
  out->fontId = CurrentFont.id;
  out->weight = CurrentFont.weight;
  out->italic = uint8_t(CurrentFont.style & 1);
  // Moved up one bit, because bit 0 of a run's style word is italic: setting 1 becomes 2, the form
  // RunAttributes reports.
  out->capitalization = uint16_t(t.byteSetting * 2);
  out->letterSpacing = t.words[0];
  out->wordSpacing = t.words[1];
  out->lineSpacing = t.words[2];
  out->widthPercent = t.widthPercent;
  out->alignment = t.byte1;
  out->justifyLast = t.byte2;
  out->mask = kTAttrAllCommon | kTAttrNothingSelected;
}

}  // namespace

// ---- Entries ----------------------------------------------------------------------------------

void FormatTextReadout(const char* text, char out[kTextReadoutField + 1]) {
  // Cut to kTextReadoutChars characters and padded with blanks to kTextReadoutField. A null text
  // gives a field of blanks.
  std::snprintf(out, kTextReadoutField + 1, "%-*.*s", kTextReadoutField, kTextReadoutChars, text ? text : "");
}

// Fills the record for one character. The baseline shift comes as an argument because it is kept
// on the character, while the rest is read from its run.
void RunAttributes(const uint16_t* run, int16_t baselineShift, TextAttributeRecord* r) {
  r->size = AtomShort(run, kRunSize);
  r->fontId = AtomWord(run, kRunFontId) | uint32_t(AtomWord(run, kRunFontId + 1)) << 16;
  r->weight = AtomWord(run, kRunWeight);
  r->italic = uint8_t(AtomWord(run, kRunStyle) & 1);
  r->capitalization = uint16_t(AtomWord(run, kRunStyle) & ~1u);
  r->letterSpacing = AtomShort(run, kRunLetterSpacing);
  r->wordSpacing = AtomShort(run, kRunWordSpacing);
  r->lineSpacing = AtomShort(run, kRunLineSpacing);
  r->widthPercent = WidthPercentOf(run);
  r->alignment = AtomByte(run, kRunAlignmentByte);
  r->justifyLast = AtomByte(run, kRunJustifyLastByte);
  r->baselineShift = baselineShift;
  // Starts with the common bits set. CommonRunAttributes clears them and sets none, so this has to
  // be the first call of a series.
  r->mask = kTAttrAllCommon;
}

// The record keeps the values of the first character; just the mask changes. With sizes 192, 240
// and 192 the size bit goes at the second and does not return at the third.
void CommonRunAttributes(const uint16_t* run, int16_t baselineShift, TextAttributeRecord* r) {
  TextAttributeRecord o{};
  RunAttributes(run, baselineShift, &o);
  auto drop = [&](bool differ, uint16_t bit) {
    if (differ) r->mask = uint16_t(r->mask & ~bit);
  };
  drop(o.size != r->size, kTAttrSize);
  drop(o.fontId != r->fontId, kTAttrFont);
  // Weight and italic share a bit, so a difference in either drops both.
  drop(o.weight != r->weight || o.italic != r->italic, kTAttrWeight);
  drop(o.capitalization != r->capitalization, kTAttrCapitalization);
  drop(o.letterSpacing != r->letterSpacing, kTAttrLetterSpacing);
  drop(o.wordSpacing != r->wordSpacing, kTAttrWordSpacing);
  drop(o.lineSpacing != r->lineSpacing, kTAttrLineSpacing);
  drop(o.widthPercent != r->widthPercent, kTAttrWidthScale);
  drop(o.alignment != r->alignment, kTAttrAlignment);
  drop(o.justifyLast != r->justifyLast, kTAttrJustifyLast);
  drop(o.baselineShift != r->baselineShift, kTAttrBaselineShift);
}

void CollectSelectedTextAttributes(TextAttributeRecord* out) {
  bool any = false;
  // Locked layers count here, unlike in CopySelectedText: their text can be described though it is
  // not opened.
  WalkLayerObjects(LF_SKIP_HIDDEN, [&](uint16_t* object, bool) {
    uint16_t* line = IsSelectedText(object) ? FirstTextLineAtom(object) : nullptr;
    uint16_t* run = nullptr;
    for (uint16_t* c = line ? NextCharacter(line, nullptr, &run) : nullptr; c; c = NextCharacter(line, c, &run)) {
      if (!run) continue;
      if (!any)
        RunAttributes(run, AtomShort(c, kCharShift), out);
      else
        CommonRunAttributes(run, AtomShort(c, kCharShift), out);
      any = true;
    }
    return false;
  });
  // Selected objects without characters count as nothing selected, and the current settings are
  // given.
  if (!any) CurrentTextAttributes(out);
}

void PrepareTextForEditing(uint16_t* object, double* angle, CoordPoint* centre) {
  uint16_t* line = FirstTextLineAtom(object);
  *angle = 0;
  if (!line) return;
  // Marks the edit copy as open; EndBlock takes the mark off again before the commit.
  SetAtomFlagByte(line, uint8_t(AtomFlagByte(line) | kLineOpenMark));
  uint16_t* envelope = EnvelopeBefore(object, line);
  if (envelope && (AtomTypeByte(envelope) == AT_WARP || AtomTypeByte(envelope) == AT_PERSPECTIVE)) {
    // Read before RetypeEnvelope changes the type byte, after which the test would fail.
    bool warp = AtomTypeByte(envelope) == AT_WARP;
    RetypeEnvelope(envelope, true);
    if (warp) {
      Box b = AtomBox(envelope, kEnvelopeBox);
      // Warped text is edited in a plain frame the size of the envelope's box. Perspective text
      // keeps its own frame.
      SetFrame(line, b.xmin, b.ymax, b.xmax, b.ymin);
    }
  }
  int16_t word = AtomShort(line, kLineSetting);
  // centre is written just for turned text, so callers must look at angle before using it.
  if (word != 0) {
    Box b = AtomBox(line, kLineBox);
    *centre = CoordPoint{Coord((int32_t(b.xmin) + b.xmax) / 2), Coord((int32_t(b.ymin) + b.ymax) / 2)};
    *angle = word / kAngleUnitsPerDegree;
    // Turned by the opposite angle about the middle of the line's box: a stored 450 is 45 degrees
    // and gives a turn of -45. The word is then 0 while the block counts as upright.
    RotateTextObject(object, centre->x, centre->y, -*angle);
    SetAtomWord(line, kLineSetting, 0);
  }
  RecalcBlockBottom(line, 0, 0);
}

void ResetTextTool() {
  // Must come before g is overwritten, which would lose the buffer pointer. An open block is
  // dropped, not recorded.
  EndTextEditing(&g.edit);
  g = TextTool{};
  PublishBlockState();
}

int16_t TextToolState() { return g.state; }
uint8_t TextToolBlockOpen() { return g.blockOpen; }
bool TextBlockOpen() { return OpenTextBlock.open != 0; }
bool TextBlockHasSelection() { return OpenTextBlock.open && OpenTextBlock.hasSelection; }
// Null also while a new frame is being drawn, although the buffer exists by then. The pointer
// leads into g itself, so changes through it are changes to the tool's own state.
TextEditState* OpenTextEditState() { return IsOpen() ? &g.edit : nullptr; }

void TextToolEvent(int16_t kind, MouseEvent* e) {
  // Other parts may have changed the atoms since the last event, so the pointers are renewed
  // before a handler uses them. Characters do this in their own case, and modifiers touch no
  // characters.
  if (kind != TE_CHARACTER && kind != TE_MODIFIERS) ReReadMarks();
  switch (kind) {
    case TE_LEFT_DOWN: LeftDown(e); break;
    case TE_MOVE: Move(e); break;
    case TE_LEFT_UP: LeftUp(e); break;
    case TE_MODIFIERS: ModifiersChanged(e); break;
    case TE_RIGHT_DOWN:
    case TE_FINISH: Finish(kind, e); break;
    case TE_CHARACTER: ReReadMarks(); Character(e); break;
    case TE_LEFT_DOUBLE:
      // Moves that follow with the button down then extend the selection word by word.
      if (g.state == kTextEditing || g.state == kTextPressed) {
        HideFeedback();
        SelectByMouse(kMouseSelectWord, nullptr, &g.edit);
        ShowFeedback();
        g.state = kTextSelectingWords;
      }
      break;
    case TE_OUTSIDE:
      if (g.state == kTextDrawingFrame) {
        PassToFrameDrag(kind, e);
      } else if ((g.state == kTextDraggingHandle || g.state == kTextSelecting || g.state == kTextSelectingWords) &&
                 TextToolHooks.autoScroll) {
        // Scrolling moves what is on screen, so caret, highlight and outline have to be off during
        // it and are drawn again at their new places.
        HideFeedback();
        TextToolHooks.autoScroll(e->keys);
        ShowFeedback();
      }
      break;
    case TE_BEFORE_PAINT:
      // EndBlock has already taken the feedback off, and the commit's own repaints must not bring
      // it back.
      if (g.recording) break;
      HideFeedback();
      // Remembers that the frame was up and may be painted over.
      if (g.edit.frameState == 1) g.edit.frameState = 2;
      break;
    case TE_AFTER_PAINT:
      if (g.edit.block && !g.recording) {
        DrawOpenBlock();
        // The repaint wiped the frame, so it counts as not drawn and ShowFeedback puts it back
        // over the freshly drawn block.
        g.edit.frameState = 0;
        ShowFeedback();
      }
      break;
    case TE_NUDGE:
    case TE_SHIFT_NUDGE: Nudge(kind, e); break;
    case TE_ALT_NUDGE: AltNudge(e); break;
    case TE_CTRL_SPACE:
      if (g.state == kTextKerning || g.state == kTextShifting) g.state = kTextEditing;
      if (g.state == kTextEditing) {
        HideFeedback();
        ResetKerningAndShift();
        ShowFeedback();
      }
      break;
    case kTextBlockChanged:
    case kTextFrameChanged:
    case kTextEndBlock:
    case kTextTakeUpSelection:
    case kTextGetBlock:
    // These kinds arrive without a request block. For the two get requests that leaves just the
    // marking for the hand-over.
    case kTextGetAttributes: TextToolRequest(kind, nullptr); break;
    default: break;
  }
  // Runs after the handler, so any other event ends the series and the next Alt+arrow step counts
  // from 0 again.
  if (!KeepsKerningMode(kind) && (g.state == kTextKerning || g.state == kTextShifting)) g.state = kTextEditing;
  PublishBlockState();
}

void TextToolRequest(int16_t kind, TextToolRequestBlock* block) {
  switch (kind) {
    case kTextGetBlock:
    case kTextGetAttributes:
      // Hands out the start of the buffer, one word before the object. Without an open block the
      // caller gets null.
      if (block && block->buffer) *block->buffer = IsOpen() ? g.edit.buffer : nullptr;
      // Marks caret and anchor before the caller can move atoms. The caller reports back with
      // kTextBlockChanged, where the marks are read again.
      if (IsOpen()) MarkForHandOver();
      if (kind == kTextGetAttributes && block && block->attributes) {
        if (IsOpen())
          AttributesOfOpenBlock(block->attributes);
        else
          CollectSelectedTextAttributes(block->attributes);
        g.attributes = *block->attributes;
        g.attributesFilled = true;
      }
      break;
    case kTextBlockChanged:
      if (!IsOpen()) break;
      // Needed for callers that come here directly; through TextToolEvent the marks have been read
      // already and this does nothing.
      ReReadMarks();
      UpdateEditBufferCount(&g.edit);
      if (DrawingSaved) {
        SetDrawingSaved(0);
        EnableSaveButton();
      }
      [[fallthrough]];
    case kTextFrameChanged:
      if (!IsOpen()) break;
      HideFeedback();
      // The old frame is taken off while it is still recorded as shown; state 0 then makes
      // ShowFeedback draw it for the changed block.
      if (g.edit.frameState == 1) ShowTextFrame(&g.edit);
      InvalidateBlockArea(g.edit.block);
      g.edit.frameState = 0;
      ShowFeedback();
      break;
    case kTextEndBlock:
      Finish(TE_FINISH, nullptr);
      break;
    case kTextTakeUpSelection:
      // The open block is recorded first, since the edit session can hold one block at a time.
      if (IsOpen()) EndBlock();
      if (OpenSelectedText()) {
        ShowFeedback();
        ShowCaretReadout();
        g.state = kTextEditing;
      } else {
        // No single selected text to open: the session is closed so that no buffer stays behind.
        EndTextEditing(&g.edit);
      }
      break;
    default: break;
  }
  PublishBlockState();
}

// Adds to the bits already waiting, so several attribute changes made before typing all apply to
// the next character.
void AddPendingTextAttributes(uint16_t mask) { g.pendingMask = uint16_t(g.pendingMask | mask); }
