// The frame window: every command reaching its handler, help-pick mode,
// the snap toggles and other state commands, closing and the session end,
// the clipboard viewer chain and delayed rendering, the palette messages.
#include <cstdio>
#include <set>
#include <string>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "app/frame/commands.h"
#include "app/startup.h"
#include "app/frame/captionhint.h"
#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/menuitems.h"
#include "base/preferences.h"
#include "base/res/dialogs.h"
#include "base/iconbarcalls.h"
#include "base/settings.h"
#include "effects/envelope.h"
#include "effects/extrude.h"
#include "frame_fixture.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "model/documentrecord.h"
#include "model/linestyle.h"
#include "render/hooks.h"

namespace {

// What a command's handler hands on to the subsystem that does the work,
// as its entry point records it: the entry's name and first argument (the
// template of a dialog; tool events are kind * 10000 + key * 100 + step).
// The file dialogs are real: the test cancels them and notes "Dialog" and
// their title.
struct Reach {
  uint16_t id;
  const char* entry;
  int32_t arg;
};
const Reach kReaches[] = {
    {101, "Dialog Open", 0},
    {105, "Dialog Page Setup", 0},
    {106, "Dialog Print", 0},
    {107, "Dialog Print Setup", 0},
    {111, "Dialog Import", 0},
    {112, "Dialog Get Symbols", 0},
    {128, "PlayEventSound", 11},
    {129, "PlayEventSound", 11},
    {130, "PlayEventSound", 11},
    {136, "PlayEventSound", 10},
    {137, "PlayEventSound", 10},
    {140, "Dialog Blend Two Paths", 0},
    {141, "Dialog Linear Copy", 0},
    {142, "Dialog Rectangular Copy", 0},
    {143, "Dialog Circular Copy", 0},
    {146, "PlayEventSound", 14},
    {162, "MatchAttributes", 0},
    {163, "ApplyAttributesToSelection", 3},
    {165, "Dialog Text Attributes", 0},
    {171, "CreatePatternFromSelection", 0},
    {173, "Dialog Get Palette", 0},
    {174, "Dialog Save Palette", 0},
    {176, "Dialog Bitmap Attributes", 0},
    {260, "PlayEventSound", 15},
    {261, "PlayEventSound", 16},
    {265, "PlayEventSound", 12},
    {271, "PlayEventSound", 0},  // duplicate: no sound, checked below by its absence
    {276, "Dialog Insert drawing", 0},  // cancelled: the server shuts down
    {300, "ToolEvent", 150400},
    {301, "ToolEvent", 150100},
    {305, "ToolEvent", 150600},
    {306, "ToolEvent", 200400},
    {312, "ToolEvent", 150417},
    {323, "ToolEvent", 200617},
    {324, "ToolEvent", 210400},
    {327, "ToolEvent", 210200},
    {328, "ToolEvent", 210417},
    {331, "ToolEvent", 210217},
    {332, "ToolEvent", 240000},
    {362, "Dialog Select Font", 0},
    {375, "Dialog Select Size", 0},
    {400, "ApplyAttributesToSelection", 4},
    {401, "ApplyAttributesToSelection", 4},
    {402, "ApplyAttributesToSelection", 4},
    {403, "RunColorDialog", 2042},
    {404, "RunColorDialog", 2047},
    {405, "RunColorDialog", 2047},
    {406, "Dialog Gradient Fill", 0},
    {407, "Dialog Radial Fill", 0},
    {408, "RunColorDialog", 2046},
    {409, "Dialog Textured Fill", 0},
    {411, "ApplyAttributesToSelection", 4},
    {412, "ApplyAttributesToSelection", 4},
    {413, "ApplyAttributesToSelection", 4},
    {414, "RunColorDialog", 2042},
    {415, "RunColorDialog", 2047},
    {416, "RunColorDialog", 2047},
    {417, "Dialog Textured Line", 0},
    {420, "ApplyAttributesToSelection", 4},
    {426, "ApplyAttributesToSelection", 4},
    {427, "Dialog Line Style", 0},
    {430, "ApplyAttributesToSelection", 4},
    {438, "ApplyAttributesToSelection", 4},
    {439, "Dialog Line Width", 0},
    {477, "PlayEventSound", 4},  // the Quick Vexo dialog opens with its sound
};

// Cancels the file or print dialog that waits, noting its title.
void CancelFileDialog() {
  static std::set<std::string> names;
  HWND dialog = GetActiveWindow();
  char title[64] = {};
  GetWindowText(dialog, title, sizeof title);
  // Message boxes end by themselves.
  if (!dialog || (!GetDlgItem(dialog, edt1) && !GetDlgItem(dialog, IDC_DIALOG_HELP))) return;
  RecordEntryCall(names.insert(std::string("Dialog ") + title).first->c_str(), 0);
  PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(FrameTest, EveryCommandReachesItsHandler) {
  UserTestSetIdleHook(CancelFileDialog);
  for (const Reach& r : kReaches) {
    ResetCurrentTool();  // the warp and perspective adds make Select Points current
    ClearEntryCallJournal();
    ToolEvents().clear();
    EXPECT_EQ(Command(r.id), 0) << r.id;
    if (r.id == CMD_DUPLICATE)
      EXPECT_FALSE(EntryCalled("PlayEventSound")) << r.id;
    else if (std::string(r.entry) == "ToolEvent")
      EXPECT_TRUE(ToolEventSeen(r.arg)) << r.id << " " << r.arg;
    else
      EXPECT_TRUE(EntryCalled(r.entry, r.arg)) << r.id << " " << r.entry << " " << r.arg;
  }
  UserTestSetIdleHook(nullptr);
}

// The document commands reach the document itself: each opens its window.
TEST_F(FrameTest, DocumentCommandsOpenTheirWindows) {
  auto viewsOfKind = [](int16_t kind) {
    int n = 0;
    for (int slot = 0; slot < kViewSlotCount; ++slot)
      if (ViewSlots[slot].inUse && ViewSlots[slot].window && ViewSlots[slot].viewKind == kind) ++n;
    return n;
  };
  EXPECT_EQ(Command(CMD_NEW), 0);
  EXPECT_EQ(viewsOfKind(kViewPreview), 1);
  EXPECT_EQ(Command(CMD_NEW_OUTLINE), 0);
  EXPECT_EQ(viewsOfKind(kViewOutline), 1);
  EXPECT_EQ(Command(CMD_NEW_PREVIEW), 0);
  EXPECT_EQ(viewsOfKind(kViewPreview), 2);
  EXPECT_EQ(Command(CMD_FULL_SCREEN), 0);
  HWND full = ViewSlots[kFullScreenPreviewSlot].window;
  EXPECT_TRUE(full && IsWindow(full));
}

TEST_F(FrameTest, TheAttributesDialogOpensOnceAndComesForward) {
  Command(CMD_ALL_ATTRIBUTES);
  HWND dialog = Frame.attributesDialog;
  ASSERT_TRUE(dialog);
  EXPECT_EQ(AllAttributesDialog, dialog) << "the message loop offers it its keys";
  char title[64] = {};
  GetWindowText(dialog, title, sizeof title);
  EXPECT_STREQ(title, "Line and Fill Attributes");
  // Rolled up, the command brings it back down instead of a second one.
  RECT full;
  GetWindowRect(dialog, &full);
  SendMessage(dialog, 1043, 0, 0);
  Command(CMD_ALL_ATTRIBUTES);
  Drain();
  EXPECT_EQ(Frame.attributesDialog, dialog);
  RECT now;
  GetWindowRect(dialog, &now);
  EXPECT_EQ(now.bottom - now.top, full.bottom - full.top);
  // Editing the attributes of nothing selected matches the open dialog.
  Command(CMD_EDIT_SELECTION_ATTRIBUTES);
  EXPECT_TRUE(EntryCalled("GetSelectionAttributes", 4));
  SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(Frame.attributesDialog);
  EXPECT_FALSE(AllAttributesDialog);
}

// The text effects reach their engine: with nothing selected each refuses
// with its own message.
TEST_F(FrameTest, TextEffectsRefuseAnEmptySelection) {
  const std::pair<uint16_t, const char*> commands[] = {
      {144, "Select one block of text."},
      {150, "Select one block of text and one path."},
      {151, "Select one block of text and two paths."},
      {152, "Select one block of text and one path."},
      {153, "Select one block of text and one path."}};
  for (const auto& [id, text] : commands) {
    MessageBoxJournalClear();
    EXPECT_EQ(Command(id), 0) << id;
    ASSERT_EQ(MessageBoxJournal().size(), 1u) << id;
    EXPECT_EQ(MessageBoxJournal()[0].caption, "Text effects") << id;
    EXPECT_EQ(MessageBoxJournal()[0].text, text) << id;
  }
}

TEST_F(FrameTest, EnvelopeCommandsReachTheEffectsDispatcher) {
  const std::pair<uint16_t, uint16_t> commands[] = {{146, WC_ADD_WARP},           {148, WC_REMOVE_WARP},
                                                    {455, WC_COPY_WARP},          {456, WC_PASTE_WARP},
                                                    {460, WC_ADD_PERSPECTIVE},    {461, WC_REMOVE_PERSPECTIVE},
                                                    {463, WC_COPY_PERSPECTIVE},   {464, WC_PASTE_PERSPECTIVE}};
  for (const auto& [id, code] : commands) {
    WarpCommandJournalClear();
    Command(id);
    EXPECT_EQ(WarpCommandJournal(), std::vector<uint16_t>{code}) << id;
  }
}

TEST_F(FrameTest, HelpCommandsShowTheirTopics) {
  struct Topic {
    uint16_t id;
    int16_t kind, context;
  };
  const Topic topics[] = {{240, kHelpContext, 1262}, {241, kHelpContext, 1260}, {243, kHelpContext, 1261},
                          {244, kHelpContents, 244}, {245, kHelpSearch, 245}};
  for (const Topic& t : topics) {
    Command(t.id);
    EXPECT_EQ(LastHelpRequest.kind, t.kind) << t.id;
    EXPECT_EQ(LastHelpRequest.context, t.context) << t.id;
  }
}

TEST_F(FrameTest, ToolWorkIsFinishedExceptWhereTheTextToolKeepsIt) {
  struct Case {
    uint16_t id;
    int16_t tool;
    bool finishes;
  };
  const Case cases[] = {{CMD_GROUP, 0, true},      {CMD_SNAP_TOGGLE, 0, false}, {305, 0, false},
                        {CMD_PREVIEW_OUTLINE, 0, false}, {CMD_COPY, 2, false}, {CMD_COPY, 0, true},
                        {404, 2, true},            {403, 2, false},            {CMD_SIZE_OTHER, 2, false},
                        {CMD_UNDO, 2, true}};
  for (const Case& c : cases) EXPECT_EQ(CommandFinishesTool(c.id, c.tool), c.finishes) << c.id << " " << c.tool;
}

TEST_F(FrameTest, UnknownCommandsReachTheActiveDocumentWindow) {
  WNDCLASS wc{};
  wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_COMMAND) RecordedMessages().commands.push_back(static_cast<uint16_t>(wp));
    return DefMDIChildProc(w, m, wp, lp);
  };
  wc.lpszClassName = "FrameTestDocument";
  if (!GetClassInfo(HINSTANCE(), wc.lpszClassName, &wc)) RegisterClass(&wc);
  MDICREATESTRUCT create{"FrameTestDocument", "drawing", HINSTANCE(), 0, 0, 200, 150, 0, 0};
  HWND child = HWND(static_cast<uint16_t>(
      SendMessage(Frame.mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create))));
  ASSERT_TRUE(child);
  Command(9999);
  EXPECT_EQ(RecordedMessages().commands, std::vector<uint16_t>{9999});
}

TEST_F(FrameTest, HelpPickShowsHelpInsteadOfRunning) {
  HelpPickMode = 1;
  Command(CMD_TILE);
  EXPECT_EQ(LastHelpRequest.kind, kHelpContext);
  EXPECT_EQ(LastHelpRequest.context, CMD_TILE);
  EXPECT_EQ(HelpPickMode, 0);

  // Nudges do nothing and keep help-pick mode on.
  HelpPickMode = 1;
  ClearEntryCallJournal();
  Command(303);
  EXPECT_EQ(HelpPickMode, 1);
  EXPECT_TRUE(EntryCallJournal().empty());

  // Grouped commands share one topic.
  const std::pair<uint16_t, int16_t> groups[] = {{116, 114}, {355, 350}, {370, 363}, {380, 376}, {424, 420},
                                                 {433, 430}, {402, 400}, {412, 411}, {405, 1231}, {416, 1231},
                                                 {404, 1250}, {415, 1250}, {1003, 1241}, {185, 180}, {190, 180}};
  for (const auto& [id, topic] : groups) {
    HelpPickMode = 1;
    Command(id);
    EXPECT_EQ(LastHelpRequest.context, topic) << id;
  }
}

TEST_F(FrameTest, F1InAnOpenMenuEntersHelpPickAndChoosesTheItem) {
  UserTestKey(VK_F1, TRUE);
  Drain();
  SendMessage(frame_, WM_ENTERIDLE, 2, 0);
  EXPECT_EQ(HelpPickMode, 1);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, frame_, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  EXPECT_EQ(m.wParam, VK_RETURN);
  UserTestKey(VK_F1, FALSE);
}

TEST_F(FrameTest, SnapTogglesBringBackWhatTheyTurnedOff) {
  SetSnapToGrid(0);
  SetSnapToPoints(1);
  Command(CMD_SNAP_SUSPEND);
  EXPECT_EQ(SnapToGrid + SnapToPoints, 0);
  Command(CMD_SNAP_RESTORE);
  EXPECT_EQ(SnapToGrid, 0);
  EXPECT_EQ(SnapToPoints, 1);
  // F3 with a snap on does nothing.
  SetSnapToGrid(1);
  SetSnapToPoints(0);
  Command(CMD_SNAP_RESTORE);
  EXPECT_EQ(SnapToGrid, 1);
  EXPECT_EQ(SnapToPoints, 0);
  // Snap on/off turns both off and back on as they were.
  Command(CMD_SNAP_TOGGLE);
  EXPECT_EQ(SnapToGrid + SnapToPoints, 0);
  Command(CMD_SNAP_TOGGLE);
  EXPECT_EQ(SnapToGrid, 1);
  Command(CMD_SNAP_TO_POINTS);
  Command(CMD_SNAP_TO_GRID);
  EXPECT_EQ(SnapToGrid, 0);
  EXPECT_EQ(SnapToPoints, 1);
  SetSnapToGrid(0);
  SetSnapToPoints(0);
}

TEST_F(FrameTest, LineWidthsAndSolidFillsBecomeCurrent) {
  const std::pair<uint16_t, uint16_t> widths[] = {{430, 0},  {431, 4},  {432, 8},  {433, 12}, {434, 16},
                                                  {435, 24}, {436, 32}, {437, 64}, {438, 128}};
  for (const auto& [id, units] : widths) {
    Command(id);
    EXPECT_EQ(CurrentAttributes.lineWidth, units) << id;
  }
  Command(CMD_FILL_BLACK);
  EXPECT_EQ(CurrentAttributes.fillKind, FK_COLOR);
  ColorValue black = AtomColorValue(CurrentAttributes.startColour, kColorValueByte);
  EXPECT_EQ(black.black, 200);
  Command(CMD_FILL_NONE);
  EXPECT_EQ(CurrentAttributes.fillKind, FK_NONE);
  Command(421);
  EXPECT_EQ(CurrentAttributes.dash[0], 32);
  EXPECT_EQ(CurrentLineStyleCommand, 421);
  Command(420);
  EXPECT_EQ(CurrentLineStyleCommand, 420);
  InitAttributeDefaults();
}

TEST_F(FrameTest, PreviewOutlineSwitchesOnlyThoseTwoKinds) {
  ViewSlots[0].inUse = 1;
  ViewSlots[0].viewKind = kViewFront;
  CurrentViewSlot = 0;
  Command(CMD_PREVIEW_OUTLINE);
  EXPECT_EQ(ViewSlots[0].viewKind, kViewFront);
  EXPECT_TRUE(EntryCallJournal().empty());
  EXPECT_TRUE(ToolEvents().empty());

  ViewSlots[0].viewKind = kViewOutline;
  Command(CMD_PREVIEW_OUTLINE);
  EXPECT_EQ(ViewSlots[0].viewKind, kViewPreview);
  EXPECT_EQ(ToolEvents(), (std::vector<int32_t>{130000, 140000}));
  EXPECT_STREQ(ViewSlots[0].title, "Preview - untitled");
}

TEST_F(FrameTest, RecentFileThatFailsToOpenLeavesTheList) {
  RecentFiles = RecentFileValues{};
  for (const char* name : {"C:\\ART\\ONE.KWZ", "C:\\ART\\TWO.KWZ", "C:\\ART\\THREE.KWZ"}) AddRecentFile(name);
  Command(CMD_RECENT_FIRST + 1);
  EXPECT_TRUE(DocumentPath().empty());
  EXPECT_STREQ(RecentFiles.names[0], "C:\\ART\\ONE.KWZ");
  EXPECT_STREQ(RecentFiles.names[1], "C:\\ART\\THREE.KWZ");
  EXPECT_STREQ(RecentFiles.names[2], "");
  EXPECT_EQ(RecentFiles.count, 2);
}

TEST_F(FrameTest, UndoTellsTheExtrudeDialogByItsOwnMessage) {
  ExtrudeDialogWindow = CreateRecorder();
  Command(CMD_UNDO);
  Drain();
  EXPECT_EQ(RecordedMessages().messages, std::vector<UINT>{FM_EXTRUDE_UNDONE});
  EXPECT_NE(FM_EXTRUDE_UNDONE, kExtrudeSelectionNotice);
  ExtrudeDialogWindow = HWND();
}

// The Extrude command opens one modeless dialog with its on-screen tool
// current; closing it brings the earlier tool back.
TEST_F(FrameTest, ExtrudeOpensOneDialogAndItsTool) {
  SetCurrentTool(kToolRectangle);
  EXPECT_EQ(Command(CMD_EXTRUDE), 0);
  HWND dialog = ExtrudeDialogWindow;
  ASSERT_TRUE(dialog);
  EXPECT_EQ(Command(CMD_EXTRUDE), 0);
  EXPECT_EQ(ExtrudeDialogWindow, dialog);
  char title[32] = {};
  GetWindowText(dialog, title, sizeof title);
  EXPECT_STREQ(title, "Extrude");
  EXPECT_EQ(CurrentToolId, kToolExtrude);
  SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(ExtrudeDialogWindow);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(CurrentToolId, kToolRectangle);
  SetCurrentTool(kToolSelection);
}

TEST_F(FrameTest, ClearAndCutInATextBlock) {
  CurrentToolId = 2;
  OpenTextBlock = TextBlockState{1, 0};
  // Nothing selected: Clear is the Delete key, marked as a key so that it
  // is not taken for the full stop that shares its code; Cut does nothing.
  Command(CMD_CLEAR);
  EXPECT_EQ(ToolEvents(), std::vector<int32_t>{64600});
  EXPECT_EQ(LastToolEvent().view, kKeyPressed);
  ClearEntryCallJournal();
  ToolEvents().clear();
  Command(CMD_CUT);
  EXPECT_TRUE(EntryCallJournal().empty());
  EXPECT_TRUE(ToolEvents().empty());
  // With selected characters Cut puts them on the clipboard first and
  // deletes them only when it took them (here the block has no editor to
  // copy from); Clear deletes them.
  OpenTextBlock = TextBlockState{1, 1};
  Command(CMD_CUT);
  EXPECT_TRUE(ToolEvents().empty());
  Command(CMD_CLEAR);
  EXPECT_EQ(ToolEvents(), std::vector<int32_t>{60000});
  EXPECT_EQ(LastToolEvent().view, kCharacterTyped);
  // Without an open block the selection is deleted as objects.
  OpenTextBlock = TextBlockState{};
  Command(CMD_CLEAR);
  EXPECT_TRUE(EntryCalled("PlayEventSound", 12));
}

TEST_F(FrameTest, SessionQueryAsksAndTheEndTearsDown) {
  Command(CMD_NEW);
  ASSERT_TRUE(ViewSlots[0].inUse);
  ClearEntryCallJournal();
  SetDrawingSaved(0);
  MessageBoxScriptAnswers({IDNO});
  EXPECT_EQ(SendMessage(frame_, WM_QUERYENDSESSION, 0, 0), 1);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].text, "Save current changes?");
  EXPECT_TRUE(ViewSlots[0].inUse);
  EXPECT_TRUE(IsWindow(frame_));

  // The session goes on: nothing changes.
  SendMessage(frame_, WM_ENDSESSION, FALSE, 0);
  EXPECT_TRUE(IsWindow(frame_));
  EXPECT_TRUE(ViewSlots[0].inUse);

  SendMessage(frame_, WM_ENDSESSION, TRUE, 0);
  EXPECT_FALSE(ViewSlots[0].inUse);
  EXPECT_FALSE(CommandIconBar);
  EXPECT_FALSE(ToolboxIconBar);
  EXPECT_FALSE(IsWindow(frame_));
  MSG m;
  EXPECT_TRUE(PeekMessage(&m, HWND(), WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(FrameTest, CloseWaitsForARunningImport) {
  HWND progress = CreateRecorder();
  Frame.progressDialog = progress;
  EXPECT_EQ(SendMessage(frame_, WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(IsWindow(frame_));
  EXPECT_EQ(RecordedMessages().commands, std::vector<uint16_t>{IDCANCEL});
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, frame_, WM_CLOSE, WM_CLOSE, PM_REMOVE));

  // Once it has gone the close goes through.
  Frame.progressDialog = HWND();
  DispatchMessage(&m);
  EXPECT_FALSE(IsWindow(frame_));
  EXPECT_TRUE(EntryCalled("DeleteApplicationPalette"));
}

TEST_F(FrameTest, ClipboardViewerChainPassesOn) {
  DestroyWindow(frame_);
  ResetFrameState();
  HWND earlier = CreateRecorder();
  SetClipboardViewer(earlier);
  frame_ = CreateFrameWindow(AppInstance, SW_SHOW);
  ASSERT_EQ(Frame.nextViewer, earlier);
  RecordedMessages() = Recorded{};
  SendMessage(frame_, WM_DRAWCLIPBOARD, 0, 0);
  EXPECT_EQ(RecordedMessages().messages, std::vector<UINT>{WM_DRAWCLIPBOARD});
  MSG m;
  EXPECT_TRUE(PeekMessage(&m, frame_, FM_CLIPBOARD_CHANGED, FM_CLIPBOARD_CHANGED, PM_REMOVE));

  // The next viewer leaves: the one after it takes its place.
  HWND later = CreateRecorder();
  RecordedMessages() = Recorded{};
  SendMessage(frame_, WM_CHANGECBCHAIN, earlier.value, MAKELPARAM(later.value, 0));
  EXPECT_EQ(Frame.nextViewer, later);
  EXPECT_EQ(RecordedMessages().messages, std::vector<UINT>{WM_CHANGECBCHAIN});
}

TEST_F(FrameTest, RenderingAfterTheDrawingLeftTheClipboardSaysSo) {
  SendMessage(frame_, WM_RENDERFORMAT, CF_METAFILEPICT, 0);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_NE(MessageBoxJournal()[0].text.find("no longer on the clipboard"), std::string::npos);
  EXPECT_FALSE(EntryCalled("RenderToMetafile"));
  // Nothing of ours on the clipboard: no question at its destruction.
  SendMessage(frame_, WM_RENDERALLFORMATS, 0, 0);
  EXPECT_EQ(MessageBoxJournal().size(), 1u);
}

int g_realised = 0;
TEST_F(FrameTest, PaletteIsRealisedOnActivation) {
  RenderHooks saved = RenderServices;
  RenderServices.selectRealizePalette = [](HDC) { ++g_realised; };
  g_realised = 0;
  EXPECT_EQ(SendMessage(frame_, WM_QUERYNEWPALETTE, 0, 0), 1);
  EXPECT_EQ(SendMessage(frame_, WM_ACTIVATEAPP, TRUE, 0), 1);
  EXPECT_EQ(SendMessage(frame_, WM_ACTIVATEAPP, FALSE, 0), 1);
  EXPECT_EQ(g_realised, 2);
  RenderServices = saved;
}

}  // namespace

namespace {

// The outside programs the frame starts: the system menu's utilities (a
// failure is only traced, never shown), the symbol library (a missing one is reported)
// and the online books (the settings file's command line).
TEST_F(FrameTest, OutsideProgramsAreStartedOrTheirFailureTold) {
  // (The trace is a file for the whole run; its own tests read it.)
  SendMessage(frame_, WM_SYSCOMMAND, CMD_PRINT_MANAGER, 0);
  SendMessage(frame_, WM_SYSCOMMAND, CMD_CONTROL_PANEL, 0);
  EXPECT_TRUE(MessageBoxJournal().empty());
  EXPECT_TRUE(IsWindow(frame_));

  Command(CMD_SYMBOL_LIBRARY);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].text, "The Symbol Library Manager wasn't found.");
  EXPECT_FALSE(Frame.symbolLibrary);

  char marker[] = "/tmp/kwz-frame-books-XXXXXX";
  int fd = mkstemp(marker);
  ASSERT_GE(fd, 0);
  close(fd);
  std::remove(marker);
  std::string command = std::string("touch ") + marker;
  WritePrivateProfileString("Utilities", "BookDir", command.c_str(), "KWZ110.INI");
  Command(CMD_ONLINE_BOOKS);
  KernelTestWaitForPrograms();
  EXPECT_TRUE(std::ifstream(marker).good());
  std::remove(marker);
  WritePrivateProfileString("Utilities", "BookDir", "none", "KWZ110.INI");
}

}  // namespace

namespace {

// The symbol library program's main window, as it would answer the frame.
LRESULT g_libraryAnswer = 0;
HWND CreateSymbolLibraryWindow(HINSTANCE instance) {
  WNDCLASS wc{};
  wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == FM_SYMBOL_LIBRARY_QUERY_CLOSE) return g_libraryAnswer;
    if (m == WM_CLOSE) RecordedMessages().messages.push_back(WM_CLOSE);
    return DefWindowProc(w, m, wp, lp);
  };
  wc.hInstance = instance;
  wc.lpszClassName = kSymbolLibraryClass;
  if (!GetClassInfo(instance, kSymbolLibraryClass, &wc)) RegisterClass(&wc);
  return CreateWindow(kSymbolLibraryClass, "Symbols", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, HWND(), HMENU(), instance,
                      nullptr);
}

TEST_F(FrameTest, TheSymbolLibraryMayRefuseTheClose) {
  const HINSTANCE library(0x3301);
  ASSERT_TRUE(CreateSymbolLibraryWindow(library));
  Frame.symbolLibrary = library;
  g_libraryAnswer = 0;
  EXPECT_EQ(SendMessage(frame_, WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(IsWindow(frame_));
  EXPECT_EQ(SendMessage(frame_, WM_QUERYENDSESSION, 0, 0), 0);
  // A window of that class that this program did not start is not asked.
  Frame.symbolLibrary = HINSTANCE(0x3302);
  EXPECT_EQ(SendMessage(frame_, WM_QUERYENDSESSION, 0, 0), 1);
  // Agreeing, it is closed with the frame.
  Frame.symbolLibrary = library;
  g_libraryAnswer = 1;
  SendMessage(frame_, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(frame_));
  EXPECT_EQ(RecordedMessages().messages, std::vector<UINT>{WM_CLOSE});
}

}  // namespace

namespace {

// While the frame exists the lower folders' calls reach it: the real menu,
// and a repaint that hides and shows the tool's feedback around it. When it
// has gone they reach the stand-ins again.
TEST_F(FrameTest, TheFrameServesTheLowerFoldersWhileItExists) {
  EXPECT_EQ(FrameMenu(), GetMenu(frame_));
  EXPECT_TRUE(ChangeFrameMenuItem(FrameMenu(), CMD_UNDO, "&Undo move\tCtrl+Z", MF_GRAYED));
  char text[32] = {};
  GetMenuString(GetMenu(frame_), CMD_UNDO, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&Undo move\tCtrl+Z");
  EXPECT_TRUE(GetMenuState(GetMenu(frame_), CMD_UNDO, MF_BYCOMMAND) & MF_GRAYED);
  RepaintAllViews();
  EXPECT_EQ(ToolEvents(), (std::vector<int32_t>{130000, 140000}));

  HMENU menu = GetMenu(frame_);
  DestroyWindow(frame_);
  EXPECT_NE(FrameMenu(), menu);
  ToolEvents().clear();
  RepaintAllViews();
  EXPECT_TRUE(ToolEvents().empty());
}

}  // namespace

namespace {

TEST_F(FrameTest, OwnerDrawnMenuItemsAreMeasuredAndDrawnByTheirPainters) {
  for (UINT id : {350u, 361u}) {
    MEASUREITEMSTRUCT item{};
    item.CtlType = ODT_MENU;
    item.itemID = id;
    EXPECT_EQ(SendMessage(frame_, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&item)), 1);
    EXPECT_GT(item.itemWidth, 0u) << id;
    EXPECT_GT(item.itemHeight, 0u) << id;
  }
  HDC dc = GetDC(frame_);
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  // A path effect: its label and room for the icon wide, the text high.
  MEASUREITEMSTRUCT meld{};
  meld.CtlType = ODT_MENU;
  meld.itemID = 481;
  SendMessage(frame_, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&meld));
  SIZE extent{};
  GetTextExtentPoint(dc, "Meld", 4, &extent);
  EXPECT_EQ(meld.itemWidth, static_cast<UINT>(extent.cx + 19));
  EXPECT_EQ(meld.itemHeight, static_cast<UINT>(metrics.tmHeight));
  // Any other item: six of the widest characters wide, the font height less
  // an eighth high.
  MEASUREITEMSTRUCT dash{};
  dash.CtlType = ODT_MENU;
  dash.itemID = 421;
  SendMessage(frame_, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&dash));
  EXPECT_EQ(dash.itemWidth, static_cast<UINT>(6 * metrics.tmMaxCharWidth));
  EXPECT_EQ(dash.itemHeight, static_cast<UINT>(metrics.tmHeight - metrics.tmHeight / 8));

  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 100, 20);
  HGDIOBJ old = SelectObject(memory, bitmap);
  DRAWITEMSTRUCT draw{};
  draw.CtlType = ODT_MENU;
  draw.itemID = 421;
  draw.hDC = memory;
  draw.rcItem = RECT{0, 0, 100, 20};
  draw.itemAction = ODA_FOCUS;
  EXPECT_EQ(SendMessage(frame_, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw)), 0);
  for (UINT action : {UINT(ODA_DRAWENTIRE), UINT(ODA_SELECT)}) {
    draw.itemAction = action;
    EXPECT_EQ(SendMessage(frame_, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw)), 1) << action;
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(frame_, dc);
}

TEST_F(FrameTest, TheCaptionTitleComesBackAfterAHint) {
  StartingUp = 0;
  ShowCaptionHint(7, 1);
  ASSERT_EQ(CurrentCaptionHint(), 7);
  SendMessage(frame_, WM_TIMER, kCaptionTimerId, 0);
  EXPECT_EQ(CurrentCaptionHint(), kHintRestoreTitle);
  // Pointing at the caption or the menu bar puts the title back too.
  ShowCaptionHint(7, 0);
  ASSERT_EQ(CurrentCaptionHint(), 7);
  RECT window;
  GetWindowRect(frame_, &window);
  SendMessage(frame_, WM_NCHITTEST, 0, MAKELPARAM(window.left + 100, window.top + 5));
  EXPECT_EQ(CurrentCaptionHint(), kHintRestoreTitle);
  // Painting the frame's border and caption keeps the hint shown.
  ShowCaptionHint(7, 0);
  SendMessage(frame_, WM_NCPAINT, 1, 0);
  EXPECT_EQ(CurrentCaptionHint(), 7);
  // The recent files' hints name them.
  RecentFiles = RecentFileValues{};
  for (const char* name : {"C:\\ART\\ONE.KWZ", "C:\\ART\\TWO.KWZ"}) AddRecentFile(name);
  EXPECT_STREQ(CaptionHintRecentFile(1), "C:\\ART\\TWO.KWZ");
}

}  // namespace
