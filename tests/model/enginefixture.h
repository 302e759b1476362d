// A small drawing for the editing engine's tests: three layers and the
// link-frame list, the atom buffer, the ring and a frame menu; helpers that
// draw paths through the engine, select objects the way the selection
// manager does, and read the drawing back as the user sees it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/atombuffer.h"
#include "base/frameservices.h"
#include "base/iconbarcalls.h"
#include "base/menuitems.h"
#include "base/preferences.h"
#include "model/atoms.h"
#include "model/documentrecord.h"
#include "model/liststore.h"
#include "model/modify.h"
#include "model/select.h"
#include "model/upcalls.h"
#include "objectwriter.h"

// Every live record of a list, its flags byte and undo mask cleared: what
// the drawing shows, whatever its selection and stamps.
using Drawing = std::map<int, std::vector<std::vector<uint16_t>>>;

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    for (int16_t n : {int16_t(1), int16_t(2), int16_t(3), int16_t(LIST_LINK_FRAMES)}) {
      rq.list = n;
      ASSERT_EQ(ListMgr(LM_CREATE, &rq), 0);
    }
    ListCurrentLayer = 1;
    // The buffer lives for the run; a fixture that made it frees it again,
    // leaving the others as it found them.
    ownBuffer_ = !AtomBuffer;
    ASSERT_EQ(AllocAtomBuffer(), 0u);
    FramePreferences.undoSteps = 8;
    FramePreferences.selectionMarks = 1;
    FrameMenuPresent = 1;
    ResetFrameMenu();
    const uint16_t commands[] = {CMD_UNDO, CMD_REDO};
    CreateCommandIconBar(commands, 2);
    ResetModifyHooks();
    ASSERT_EQ(Modify(MK_INITIALISE, nullptr), 0);
    SetDrawingSaved(1);
  }
  void TearDown() override {
    KernelTestFailAllocation(0);
    EXPECT_EQ(GlobalFlags(AtomBuffer) & GMEM_LOCKCOUNT, 0u);
    Modify(MK_FREE, nullptr);
    if (ownBuffer_) FreeAtomBuffer();
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    FrameMenuPresent = 0;
    DestroyCommandIconBar();
    FramePreferences.undoSteps = 8;
  }

 public:
  // A path with one subpath: a move-to at (x, y) and `lineTos` line-tos
  // stepping right, with its box.
  static std::vector<uint16_t> PathWords(Coord x, Coord y, int lineTos = 2, int16_t group = 0) {
    ObjectWriter w;
    w.Path(group);
    w.Subpath({x, Coord(x + 10 * lineTos), y, Coord(y + 5)});
    w.Style(FK_COLOR);
    w.Move(x, y);
    for (int i = 1; i <= lineTos; ++i) w.LineTo(Coord(x + 10 * i), Coord(y + (i & 1) * 5));
    w.CloseAll();
    return w.words();
  }

  // Puts one record into the atom buffer the way the builders do.
  static void Buffer(const std::vector<uint16_t>& words) {
    auto* b = static_cast<uint16_t*>(GlobalLock(AtomBuffer));
    SetAtomWord(b, 0, uint16_t(words.size() + 1));
    for (size_t i = 0; i < words.size(); ++i) b[1 + i] = words[i];
    GlobalUnlock(AtomBuffer);
  }

  static uint16_t Draw(Coord x, Coord y, int lineTos = 2, int16_t kind = MK_DRAW) {
    Buffer(PathWords(x, y, lineTos));
    ModifyRequest rq{};
    return Modify(kind, &rq);
  }

  // Every top-level record of a list, old and deleted ones included.
  static std::vector<uint16_t*> Records(int16_t list) {
    std::vector<uint16_t*> out;
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
    rq.firstList = rq.lastList = list;
    rq.filter = LF_ALL;
    for (uint16_t st = ListMgr(LM_FIRST, &rq); st == LS_OK; st = ListMgr(LM_NEXT, &rq)) {
      uint8_t t = AtomTypeByte(rq.atom);
      if (t != AT_HEAD && t != AT_END) out.push_back(rq.atom);
    }
    ListMgr(LM_CLOSE_CURSOR, &rq);
    return out;
  }

  static std::vector<uint16_t*> Live(int16_t list) {
    std::vector<uint16_t*> out;
    for (uint16_t* r : Records(list))
      if (AtomTypeByte(r) < 0x7F) out.push_back(r);
    return out;
  }

  static Drawing Shown() {
    Drawing d;
    for (int16_t n : {int16_t(1), int16_t(2), int16_t(3), int16_t(LIST_LINK_FRAMES)}) {
      std::vector<std::vector<uint16_t>>& list = d[n];
      for (uint16_t* r : Live(n)) {
        std::vector<uint16_t> w(r, r + AtomLength(r));
        SetAtomFlagByte(w.data(), 0);
        SetUndoMask(w.data(), 0);
        list.push_back(w);
      }
    }
    return d;
  }

  // Selects exactly the live path and text objects for which pick says so.
  template <typename Pick>
  static void SelectWhere(Pick pick) {
    for (int16_t n : {int16_t(1), int16_t(2), int16_t(3)}) {
      int i = 0;
      for (uint16_t* r : Live(n)) {
        uint8_t f = uint8_t(AtomFlagByte(r) & ~(AF_SELECTED | AF_OPEN));
        if (pick(n, i++, r)) f |= AF_SELECTED;
        SetAtomFlagByte(r, f);
      }
    }
  }
  static void SelectOnly(int16_t list, int index) {
    SelectWhere([&](int16_t n, int i, uint16_t*) { return n == list && i == index; });
  }

  bool ownBuffer_ = false;

  static std::string UndoText() { return FrameMenuItemText(CMD_UNDO); }
  static std::string RedoText() { return FrameMenuItemText(CMD_REDO); }
};

// The callbacks of kind 11 used by the tests: a copy of the old version with
// every point moved right by 7; and a copy followed by a second, moved one.
inline void MovePoints(uint16_t* object, Coord dx) {
  uint16_t* end = object + AtomLength(object);
  for (uint16_t* a = object + kInstHeaderWords; a < end; a += AtomLength(a)) {
    if (AtomTypeByte(a) != AT_SUBPATH) continue;
    SetAtomWord(a, kSubpathBox, uint16_t(AtomShort(a, kSubpathBox) + dx));
    SetAtomWord(a, kSubpathBox + 1, uint16_t(AtomShort(a, kSubpathBox + 1) + dx));
    uint16_t* cend = a + AtomLength(a);
    for (uint16_t* c = a + kSubpathHeaderWords; c < cend; c += AtomLength(c)) {
      uint8_t t = AtomTypeByte(c);
      if (t == AT_MOVE_TO || t == AT_START_POINT || t == AT_LINE_TO)
        SetAtomWord(c, kPointX, uint16_t(AtomShort(c, kPointX) + dx));
    }
  }
}

inline uint16_t WriteMovedCopy(const uint16_t* oldVersion, Coord dx, uint16_t at) {
  auto* b = static_cast<uint16_t*>(GlobalLock(AtomBuffer));
  uint16_t length = AtomLength(oldVersion);
  for (uint16_t i = 0; i < length; ++i) b[at + i] = oldVersion[i];
  SetAtomTypeByte(b + at, uint8_t(AtomTypeByte(b + at) & 0x7F));
  MovePoints(b + at, dx);
  SetAtomWord(b, 0, uint16_t(at + length));
  GlobalUnlock(AtomBuffer);
  return length;
}

inline uint16_t MoveRightCallback(const uint16_t* oldVersion, ModifyRequest*) {
  WriteMovedCopy(oldVersion, 7, 1);
  return 0;
}

inline uint16_t CopyAndMoveCallback(const uint16_t* oldVersion, ModifyRequest*) {
  uint16_t n = WriteMovedCopy(oldVersion, 0, 1);
  WriteMovedCopy(oldVersion, 100, uint16_t(1 + n));
  return 0;
}
