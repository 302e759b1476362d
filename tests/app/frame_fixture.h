// A frame window over the headless screen, the program's message loop in
// small (the accelerators' rules of the real loop), and recorders of what
// reached a window.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/dialogs/coloredit.h"
#include "base/standins.h"
#include "app/document/document.h"
#include "app/frame/framewindow.h"
#include "base/frameservices.h"
#include "model/liststore.h"
#include "model/modify.h"
#include "render/renderer.h"
#include "app/document/viewhelpers.h"
#include "base/utilities.h"
#include "base/res/strings.h"
#include "base/viewtable.h"
#include "model/upcalls.h"
#include "tools/tools.h"
#include "app/document/docwindow.h"
#include "app/document/filedialogs.h"
#include "app/frame/menustate.h"
#include "text/ui/texttool.h"
#include "base/toolevent.h"

// A window class that records the WM_COMMAND ids, characters and other
// messages it is sent.
struct Recorded {
  std::vector<uint16_t> commands;
  std::string characters;
  std::vector<UINT> messages;
};
inline Recorded& RecordedMessages() {
  static Recorded r;
  return r;
}
inline LRESULT CALLBACK RecorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Recorded& r = RecordedMessages();
  if (message == WM_COMMAND) r.commands.push_back(static_cast<uint16_t>(wParam));
  if (message == WM_CHAR) r.characters.push_back(static_cast<char>(wParam));
  if (message >= WM_USER || message == WM_DRAWCLIPBOARD || message == WM_CHANGECBCHAIN) r.messages.push_back(message);
  return DefWindowProc(window, message, wParam, lParam);
}
inline HWND CreateRecorder(HWND parent = HWND(), DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
  WNDCLASS wc{};
  wc.lpfnWndProc = RecorderProc;
  wc.lpszClassName = "FrameTestRecorder";
  if (!GetClassInfo(HINSTANCE(), wc.lpszClassName, &wc)) RegisterClass(&wc);
  return CreateWindow("FrameTestRecorder", "recorder", parent ? (WS_CHILD | WS_VISIBLE) : style, 10, 10, 200, 100,
                      parent, HMENU(), HINSTANCE(), nullptr);
}

// The message loop's order: a control character typed with Ctrl goes to
// the accelerators, one typed without Ctrl straight to its window; every
// other message is offered to the accelerators first.
inline void PumpWithAccelerators(HWND owner, HACCEL accelerators) {
  MSG m;
  while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) {
    bool control = m.message == WM_CHAR && m.wParam < 32;
    bool ctrlDown = GetKeyState(VK_CONTROL) < 0;
    if ((!control || ctrlDown) && TranslateAccelerator(owner, accelerators, &m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

// Presses the keys in order and lets them go in reverse.
inline void PressKeys(const std::vector<int>& keys) {
  for (int vk : keys) UserTestKey(vk, TRUE);
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) UserTestKey(*it, FALSE);
}

// The events the current tool was given, each packed as kind * 10000 +
// key word * 100 + x word, and the last one whole.
inline std::vector<int32_t>& ToolEvents() {
  static std::vector<int32_t> events;
  return events;
}
inline MouseEvent& LastToolEvent() {
  static MouseEvent event;
  return event;
}
inline void RecordToolEvent(int16_t kind, MouseEvent* event) {
  ToolEvents().push_back(kind * 10000 + (event ? event->keys * 100 + event->x : 0));
  LastToolEvent() = event ? *event : MouseEvent{};
}
inline bool ToolEventSeen(int32_t packed) {
  for (int32_t e : ToolEvents())
    if (e == packed) return true;
  return false;
}

// The frame window, its class registered once per test program.
inline HWND CreateTestFrame() {
  WNDCLASS wc{};
  if (!GetClassInfo(AppInstance, kFrameClassName, &wc) && !RegisterFrameClasses(AppInstance)) return HWND();
  return CreateFrameWindow(AppInstance, SW_SHOW);
}

// The event sounds and the pattern tile are real services: the frame test
// notes their calls in the entry journal beside the least entry points.
inline BOOL RecordSound(const char* fileName, UINT) {
  const char* number = fileName ? std::strstr(fileName, "SOUND") : nullptr;
  RecordEntryCall("PlayEventSound", number ? std::atoi(number + 5) : -1);
  return TRUE;
}
inline uint16_t RecordPatternTile(int16_t, int16_t) {
  RecordEntryCall("CreatePatternFromSelection", 0);
  return 1;
}
// Applying and matching attributes are real too; the frame's calls of them
// are noted in the same journal.
inline void RecordApply(int16_t kind, const AttributeMask*) { RecordEntryCall("ApplyAttributesToSelection", kind); }
inline void RecordMatch() { RecordEntryCall("MatchAttributes", 0); }
// The Mix Colors and Named Colors dialogs are noted by template and answer
// as cancelled; the other colour dialogs run.
inline int RecordColorDialog(UINT templateId, HWND parent, const ColorDialogRequest* request) {
  if (templateId != CDT_MIX_COLORS && templateId != CDT_NAMED_COLORS)
    return RunColorDialogByTemplate(templateId, parent, request);
  RecordEntryCall("RunColorDialog", static_cast<int32_t>(templateId));
  return 0;
}
inline uint16_t RecordCollect(int16_t mode, uint8_t*) {
  RecordEntryCall("GetSelectionAttributes", mode);
  return 0;
}

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSounds_ = SoundServices;
    savedHelpers_ = FrameHelperServices;
    SoundServices.playSound = RecordSound;
    FrameHelperServices.patternTileCommand = RecordPatternTile;
    FrameHelperServices.applyAttributes = RecordApply;
    FrameHelperServices.matchAttributes = RecordMatch;
    FrameHelperServices.collectAttributes = RecordCollect;
    ColorDialogRunner = RecordColorDialog;
    UserTestReset();
    ResetFrameState();
    ResetCurrentTool();
    ResetToolDispatcher();
    for (int16_t tool : {kToolSelection, kToolText}) ReplaceToolHandler(tool, RecordToolEvent);
    ToolEvents().clear();
    CurrentViewSlot = -1;
    RecordedMessages() = Recorded{};
    MessageBoxJournalClear();
    frame_ = CreateTestFrame();
    ASSERT_TRUE(frame_);
    ClearEntryCallJournal();
    ToolEvents().clear();
    // No drawing with changes to ask about is left from an earlier test.
    SetDrawingSaved(1);
  }
  void TearDown() override {
    // The commands open real views (and the full-screen preview).
    CloseAllViews();
    if (HWND full = ViewSlots[kFullScreenPreviewSlot].window; full && IsWindow(full)) DestroyWindow(full);
    FreeRenderBlocks();
    OpenViewCount = 0;
    Modify(MK_FREE, nullptr);
    ListRequest all{};
    ListMgr(LM_FREE_ALL, &all);
    UserTestReset();
    ResetFrameState();
    ResetToolDispatcher();
    ResetCurrentTool();
    CurrentViewSlot = -1;
    OpenTextBlock = TextBlockState{};
    for (ViewSlot& slot : ViewSlots) slot = ViewSlot{};
    SoundServices = savedSounds_;
    FrameHelperServices = savedHelpers_;
    ColorDialogRunner = RunColorDialogByTemplate;
  }
  LRESULT Command(uint16_t id, LPARAM lParam = 0) { return SendMessage(frame_, WM_COMMAND, id, lParam); }
  static void Drain() {
    MSG m;
    while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }
  HWND frame_;
  SoundServiceTable savedSounds_;
  FrameHelperServiceTable savedHelpers_;
};
