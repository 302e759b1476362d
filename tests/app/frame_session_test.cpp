// The frame, its bars and its views as a user meets them: the program is
// started on the headless screen and driven by scripted keys and clicks,
// and what it shows is read back from the screen.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/frame/commands.h"
#include "app/document/docwindow.h"
#include "app/document/document.h"
#include "app/frame/framewindow.h"
#include "effects/extrude.h"
#include "app/bars/iconbar.h"
#include "app/bars/iconbarengine.h"
#include "app/bars/readoutbar.h"
#include "app/res/barglyphs.h"
#include "app/document/rulers.h"
#include "base/iconbarcalls.h"
#include "base/preferences.h"
#include "base/res/dialogs.h"
#include "base/toolevent.h"
#include "exchange/clipboard.h"
#include "model/select.h"
#include "base/res/settingstrings.h"
#include "base/settings.h"
#include "session_fixture.h"

namespace {

using namespace session;

std::string g_title;

TEST_F(Session, MeasurementsOpensItsDialog) {
  WriteSettingsFile("");
  g_title.clear();
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ChooseMenuCommand(CMD_MEASUREMENTS); break;
                case 1:
                  g_title = ActiveWindowTitle();
                  PressKey(VK_ESCAPE);
                  break;
                case 2: ExitThroughTheFileMenu(); break;
                default: break;
              }
            }),
            0);
  EXPECT_EQ(g_title, "Measurements");
}

constexpr int kBorder = 3;  // the cell's outline and its light or 2-pixel shadow line

// Whether a button's cell on the screen shows a picture: at one place of
// the cell, at the strip's scale, each character of the picture is its
// colour and the rest, inside the cell's border, the button face.
bool CellShows(const std::vector<COLORREF>& cell, int width, int height, const BarPicture& picture) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  for (int scale = 1; scale <= 2; ++scale)
    for (int top = 0; top + kArtHeight * scale <= height; ++top)
      for (int left = 0; left + kArtWidth * scale <= width; ++left) {
        bool all = true;
        for (int y = 0; y < kArtHeight && all; ++y)
          for (int x = 0; x < kArtWidth && all; ++x) {
            char c = picture.rows[y][x];
            int px = left + x * scale, py = top + y * scale;
            bool onBorder = px < kBorder || py < kBorder || px >= width - kBorder || py >= height - kBorder;
            if (!BarPictureOpaque(c) && onBorder) continue;
            all = cell[size_t(py * width + px)] == (BarPictureOpaque(c) ? BarPictureColour(c) : face);
          }
        if (all) return true;
      }
  return false;
}

// Each icon-bar button shows the picture drawn for its own command, and no
// button shows the picture of another command.
TEST_F(Session, IconBarButtonsShowThePicturesOfTheirCommands) {
  WriteSettingsFile("");
  static std::vector<std::string> mismatches;
  static int checked;
  mismatches.clear();
  checked = 0;
  EXPECT_EQ(Run("", [](int step) {
              if (step != 0) return;
              IconBar* bar = FindBar(CommandIconBar);
              for (const IconButton& button : bar->buttons) {
                // A disabled button is drawn as its shape alone: shown up for the look.
                IconBarRequest up{};
                up.barId = bar->id;
                up.button = button.number;
                up.state = IBS_UP;
                IconBarCommand(IB_SET_STATE, &up);
                UpdateWindow(bar->window);
                RECT cell = ButtonCell(*bar, button);
                std::vector<COLORREF> pixels = WindowPixels(bar->window, cell);
                int w = cell.right - cell.left, h = cell.bottom - cell.top;
                for (const BarPicture& picture : IconBarPictures()) {
                  bool own = picture.command == button.command;
                  if (CellShows(pixels, w, h, picture) != own)
                    mismatches.push_back(std::to_string(button.command) + (own ? " lacks" : " shows") +
                                         " the picture of " + std::to_string(picture.command));
                }
                ++checked;
              }
              ExitThroughTheFileMenu();
            }),
            0);
  EXPECT_GE(checked, 18);
  EXPECT_TRUE(mismatches.empty()) << ::testing::PrintToString(mismatches);
}

// One line of the settings file: "[section]\nkey=value\n" from string ids.
std::string SettingLine(UINT section, UINT key, const std::string& value) {
  std::string s = LoadStringStatic(section);
  std::string k = LoadStringStatic(key);
  return "[" + s + "]\n" + k + "=" + value + "\n";
}

// The settings file with one preference set.
void WritePreference(UINT key, UINT value) {
  std::string section = LoadStringStatic(IDS_SECTION_PREFERENCES);
  std::string name = LoadStringStatic(key);
  std::string text = LoadStringStatic(value);
  WriteSettingsFile("[" + section + "]\n" + name + "=" + text + "\n");
}

// The ruler windows among a window's children.
int RulerChildren(HWND window) {
  int count = 0;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (GetRulerKind(child) != RK_NONE) ++count;
  return count;
}

// With rulers on, a view added from the Window menu gets its own rulers,
// painted, and the view it was added to keeps its one set.
TEST_F(Session, AnAddedViewGetsItsOwnRulers) {
  WritePreference(IDS_KEY_RULERS, IDS_ON);
  static std::vector<int> rulers;
  static size_t rulerColours;
  rulers.clear();
  rulerColours = 0;
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ChooseMenuCommand(CMD_NEW_OUTLINE); break;
                case 1: {
                  for (int16_t slot = kFirstDrawingSlot; slot <= kLastDrawingSlot; ++slot)
                    if (ViewSlots[slot].inUse) rulers.push_back(RulerChildren(ViewSlots[slot].window));
                  const ViewSlot& added = ViewSlots[CurrentViewSlot];
                  if (added.rulerH) {
                    RECT r;
                    GetClientRect(added.rulerH, &r);
                    std::vector<COLORREF> pixels = WindowPixels(added.rulerH, r);
                    std::sort(pixels.begin(), pixels.end());
                    rulerColours = size_t(std::unique(pixels.begin(), pixels.end()) - pixels.begin());
                  }
                  ExitThroughTheFileMenu();
                  break;
                }
                default: break;
              }
            }),
            0);
  EXPECT_EQ(rulers, (std::vector<int>{3, 3}));
  EXPECT_GE(rulerColours, 2u);  // its scale is drawn, not left as whatever was there
}

// The document window starts maximised; its scroll bars lie inside the
// frame's client area, and a click on the vertical bar's down arrow
// scrolls the view.
TEST_F(Session, AMaximisedViewShowsItsScrollBars) {
  WriteSettingsFile("");
  static bool zoomed, inside;
  static int before, after;
  EXPECT_EQ(Run("", [](int step) {
              HWND view = ActiveViewWindow;
              switch (step) {
                case 0: {
                  zoomed = IsZoomed(view);
                  RECT client, area;
                  GetClientRect(view, &client);
                  MapWindowPoints(view, HWND(), reinterpret_cast<POINT*>(&client), 2);
                  GetClientRect(GetParent(view), &area);
                  MapWindowPoints(GetParent(view), HWND(), reinterpret_cast<POINT*>(&area), 2);
                  inside = client.right + GetSystemMetrics(SM_CXVSCROLL) <= area.right &&
                           client.bottom + GetSystemMetrics(SM_CYHSCROLL) <= area.bottom;
                  before = GetScrollPos(view, SB_VERT);
                  ClickAt(POINT{client.right + GetSystemMetrics(SM_CXVSCROLL) / 2,
                                client.bottom - GetSystemMetrics(SM_CYVSCROLL) / 2});
                  break;
                }
                case 1:
                  after = GetScrollPos(view, SB_VERT);
                  ExitThroughTheFileMenu();
                  break;
                default: break;
              }
            }),
            0);
  EXPECT_TRUE(zoomed);
  EXPECT_TRUE(inside);
  EXPECT_GT(after, before);
}

// A tiled view maximised by its maximise box shows the page once, centred
// where it was, as a full redraw of the view would.
TEST_F(Session, AMaximisedTiledViewIsRedrawnWhole) {
  WriteSettingsFile("");
  static bool zoomed;
  static std::vector<COLORREF> shown, redrawn;
  static CoordPoint before, after;
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ChooseMenuCommand(CMD_NEW_OUTLINE); break;  // two views, tiled
                case 1:
                  CentreOfView(CurrentViewSlot, &before);
                  ClickAt(MaximiseBoxPoint(ActiveViewWindow));
                  break;
                case 2:
                  zoomed = IsZoomed(ActiveViewWindow);
                  CentreOfView(CurrentViewSlot, &after);
                  shown = ViewPixels();
                  redrawn = RedrawnViewPixels();
                  ExitThroughTheFileMenu();
                  break;
                default: break;
              }
            }),
            0);
  EXPECT_TRUE(zoomed);
  EXPECT_NEAR(after.x, before.x, 64);  // within a pixel or two at the start's zoom
  EXPECT_NEAR(after.y, before.y, 64);
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(shown == redrawn);
}

// Whether a window is the one seen at its middle.
bool SeenOnTop(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  HWND seen = WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  return window && IsWindowVisible(window) && (seen == window || IsChild(window, seen));
}
bool ToolboxSeen() { return SeenOnTop(IconBarWindow(ToolboxIconBar)); }

// The frame comes back at the rectangle saved at the last shut-down, and a
// toolbox left floating is seen above it, also after a click in the view
// brings the frame forward.
TEST_F(Session, TheFrameAndAFloatingToolboxComeBackWhereTheyWere) {
  const std::string floating = LoadStringStatic(IDS_STATE_FLOATING);
  WriteSettingsFile(SettingLine(IDS_SECTION_APPWINDOW, IDS_KEY_WINDOWPOS, "20 10 520 400") +
                    SettingLine(IDS_SECTION_APPWINDOW, IDS_KEY_WINDOWFLAGS, "0") +
                    SettingLine(IDS_SECTION_TOOLBOX, IDS_KEY_STATE, floating) +
                    SettingLine(IDS_SECTION_TOOLBOX, IDS_KEY_WINDOWPOS, "400 50"));
  static RECT frame;
  static bool seenAtStart, seenAfterClick;
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0:
                  GetWindowRect(FrameWindow, &frame);
                  seenAtStart = ToolboxSeen();
                  ClickInView(20, 20);
                  break;
                case 1:
                  seenAfterClick = ToolboxSeen();
                  ExitThroughTheFileMenu();
                  break;
                default: break;
              }
            }),
            0);
  EXPECT_EQ(frame.left, 20);
  EXPECT_EQ(frame.top, 10);
  EXPECT_EQ(frame.right, 520);
  EXPECT_EQ(frame.bottom, 400);
  EXPECT_TRUE(seenAtStart);
  EXPECT_TRUE(seenAfterClick);
}

// The modeless attributes dialog stays above the frame when the user
// clicks in the view behind it.
TEST_F(Session, AModelessDialogStaysAboveTheFrame) {
  WriteSettingsFile("");
  static HWND dialog;
  static bool seenBefore, seenAfter;
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ChooseMenuCommand(CMD_ALL_ATTRIBUTES); break;
                case 1:
                  dialog = Frame.attributesDialog;
                  seenBefore = SeenOnTop(dialog);
                  ClickInView(5, 5);
                  break;
                case 2:
                  seenAfter = SeenOnTop(dialog);
                  ExitThroughTheFileMenu();
                  break;
                default: break;
              }
            }),
            0);
  EXPECT_TRUE(seenBefore);
  EXPECT_TRUE(seenAfter);
}

// F1 with the focus on a control of the modeless attributes dialog asks for
// the dialog's help, as it does in a modal dialog.
TEST_F(Session, F1InAModelessDialogAsksForItsHelp) {
  WriteSettingsFile("");
  static uint32_t requests;
  static bool focusInDialog;
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ChooseMenuCommand(CMD_ALL_ATTRIBUTES); break;
                case 1:
                  focusInDialog = IsChild(Frame.attributesDialog, GetFocus());
                  requests = HelpRequestCount;
                  MessageBoxScriptAnswers({IDOK});  // no help file here
                  PressKey(VK_F1);
                  break;
                case 2:
                  requests = HelpRequestCount - requests;
                  ExitThroughTheFileMenu();
                  break;
                default: break;
              }
            }),
            0);
  EXPECT_TRUE(focusInDialog);
  EXPECT_EQ(requests, 1u);
}

// The state of the commands that act on the selection.
struct EditState {
  bool selected = false;
  bool cut = false, copy = false, clear = false, duplicate = false;  // enabled
  bool cutButton = false, copyButton = false;
  bool undo = false;
  size_t objects = 0;
};

size_t ObjectCount() {
  size_t n = 0;
  for (const auto& layer : Look().objects) n += layer.second.size();
  return n;
}

bool ButtonEnabled(uint16_t command, uint16_t barId = CommandIconBar) {
  IconBarRequest rq{};
  rq.barId = barId;
  rq.command = command;
  if (IconBarCommand(IB_FIND_COMMAND, &rq) != 0) return false;
  IconBarCommand(IB_GET_STATE, &rq);
  return rq.state != IBS_DISABLED;
}

EditState ReadEditState() {
  EditState e;
  e.selected = ObjectsSelected != 0;
  e.cut = !MenuCommandGreyed(CMD_CUT);
  e.copy = !MenuCommandGreyed(CMD_COPY);
  e.clear = !MenuCommandGreyed(CMD_CLEAR);
  e.duplicate = !MenuCommandGreyed(CMD_DUPLICATE);
  e.cutButton = ButtonEnabled(CMD_CUT);
  e.copyButton = ButtonEnabled(CMD_COPY);
  e.undo = !MenuCommandGreyed(CMD_UNDO);
  e.objects = ObjectCount();
  return e;
}

// Leaving the program while it owns the clipboard asks whether to keep the
// clipboard's contents: No empties it, Yes leaves the picture there.
TEST_F(Session, LeavingAsksWhetherToKeepTheClipboard) {
  for (int answer : {IDNO, IDYES}) {
    WriteSettingsFile("");
    static int g_answer;
    g_answer = answer;
    EXPECT_EQ(Run("", [](int step) {
                switch (step) {
                  case 0: ClickAt(ToolButtonPoint(kToolRectangle)); break;
                  case 1: DragInView(60, 60, 200, 160); break;
                  case 2: PressWith(VK_CONTROL, 'C'); break;
                  case 3:
                    MessageBoxScriptAnswers({IDNO, g_answer});  // the drawing is not kept
                    ExitThroughTheFileMenu();
                    break;
                  default: break;
                }
              }),
              0);
    bool asked = false;
    for (const auto& box : MessageBoxJournal()) asked |= box.text == "Keep clipboard contents?";
    EXPECT_TRUE(asked) << answer;
    EXPECT_EQ(IsClipboardFormatAvailable(CF_METAFILEPICT) != FALSE, answer == IDYES) << answer;
  }
}

// A rectangle drawn and selected; then Cut from its keys puts it on the
// clipboard and deletes it, Paste brings it back at the view's centre, and
// File New: nothing is selected, the selection's commands are greyed, and
// Del records no step.
TEST_F(Session, SelectionCommandsFollowTheDrawing) {
  WriteSettingsFile("");
  static EditState drawn, afterCut, afterPaste, afterNew, afterDelete;
  static bool pasteAfterCut;
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ClickAt(ToolButtonPoint(kToolRectangle)); break;
                case 1: DragInView(60, 60, 200, 160); break;
                case 2:
                  drawn = ReadEditState();
                  PressWith(VK_CONTROL, 'X');
                  break;
                case 3:
                  afterCut = ReadEditState();
                  pasteAfterCut = ButtonEnabled(CMD_PASTE);
                  PressWith(VK_CONTROL, 'V');
                  break;
                case 4:
                  afterPaste = ReadEditState();
                  MessageBoxScriptAnswers({IDNO});  // the rectangle is not kept
                  ChooseMenuCommand(CMD_NEW);
                  break;
                case 5:
                  afterNew = ReadEditState();
                  PressKey(VK_DELETE);
                  break;
                case 6:
                  afterDelete = ReadEditState();
                  ExitThroughTheFileMenu();
                  break;
                default: break;
              }
            }),
            0);
  EXPECT_TRUE(drawn.selected);
  EXPECT_EQ(drawn.objects, 1u);
  EXPECT_TRUE(drawn.clear && drawn.duplicate);
  EXPECT_TRUE(drawn.cut && drawn.copy && drawn.cutButton && drawn.copyButton);
  EXPECT_EQ(afterCut.objects, 0u);
  EXPECT_TRUE(pasteAfterCut);
  EXPECT_EQ(afterPaste.objects, 1u);
  EXPECT_TRUE(afterPaste.selected) << "the pasted rectangle is selected";
  EXPECT_FALSE(afterNew.selected);
  EXPECT_EQ(afterNew.objects, 0u);
  EXPECT_FALSE(afterNew.cut || afterNew.copy || afterNew.clear || afterNew.duplicate);
  EXPECT_FALSE(afterNew.cutButton || afterNew.copyButton);
  EXPECT_FALSE(afterDelete.undo);
}

// The Warp items follow the selection. Warp Add puts an envelope in front of
// the selected rectangle and makes Select Points current; Copy warp takes
// it, and Paste warp onto a second rectangle moves that one's image onto
// the copied outline, so the second rectangle's place is drawn empty.
TEST_F(Session, WarpAddCopyAndPasteMoveTheImageOntoTheCopiedOutline) {
  WriteSettingsFile("");
  static std::vector<UINT> greyed;
  static std::vector<std::vector<uint16_t>> objects;
  static int16_t tool;
  static int inkBefore, inkAfter, inkOfFirst;
  greyed.clear();
  // The dark pixels of a rectangle of the view's drawing area.
  static auto ink = [](const std::vector<COLORREF>& pixels, RECT r) {
    const WordRect& area = ViewSlots[CurrentViewSlot].drawing;
    int width = area.right - area.left, n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        COLORREF c = pixels[size_t(y * width + x)];
        n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
      }
    return n;
  };
  static const RECT kFirst{50, 50, 210, 170}, kSecond{50, 190, 210, 270};
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ClickAt(ToolButtonPoint(kToolRectangle)); break;
                case 1: DragInView(60, 60, 200, 160); break;
                case 2: OpenMenuAt(CMD_WARP_ADD); break;
                case 3:
                  for (UINT id : {UINT(CMD_WARP_ADD), UINT(CMD_WARP_REMOVE), UINT(CMD_WARP_PERMANENT),
                                  UINT(CMD_COPY_WARP), UINT(CMD_PERSPECTIVE_ADD)})
                    if (MenuCommandGreyed(id)) greyed.push_back(id);
                  PressKey(VK_RETURN);
                  break;
                case 4:
                  // The Select Points tool takes letter keys for itself;
                  // the menus are reached from the Selection tool.
                  tool = CurrentToolId;
                  ClickAt(ToolButtonPoint(kToolSelection));
                  break;
                case 5: ChooseMenuCommand(CMD_COPY_WARP); break;
                case 6: ClickAt(ToolButtonPoint(kToolRectangle)); break;
                case 7: DragInView(60, 200, 200, 260); break;
                case 8:
                  inkBefore = ink(RedrawnViewPixels(), kSecond);
                  ChooseMenuCommand(CMD_PASTE_WARP);
                  break;
                case 9: {
                  std::vector<COLORREF> pixels = RedrawnViewPixels();
                  inkAfter = ink(pixels, kSecond);
                  inkOfFirst = ink(pixels, kFirst);
                  objects = Look().objects.begin()->second;
                  MessageBoxScriptAnswers({IDNO});
                  ExitThroughTheFileMenu();
                  break;
                }
                default: break;
              }
            }),
            0);
  EXPECT_TRUE(greyed.empty()) << ::testing::PrintToString(greyed);
  EXPECT_EQ(tool, kToolSelectPoints);
  ASSERT_EQ(objects.size(), 2u);
  for (const std::vector<uint16_t>& o : objects) {
    ASSERT_GT(o.size(), size_t(kInstHeaderWords + 2));
    EXPECT_EQ(AtomTypeByte(o.data() + kInstHeaderWords), AT_WARP) << "an envelope stands first";
  }
  EXPECT_GT(inkBefore, 100) << "the second rectangle is drawn before the paste";
  EXPECT_EQ(inkAfter, 0) << "its image left its own place";
  EXPECT_GT(inkOfFirst, 100);
}

// After Warp Add, dragging a corner of the envelope with Select Points
// bends the object: its image reaches the corner's new place, and the
// envelope stays closed (its start and its closing curve's end move as one).
TEST_F(Session, DraggingAnEnvelopeCornerBendsTheObject) {
  WriteSettingsFile("");
  static std::vector<COLORREF> before, after;
  static int width;
  static std::vector<uint16_t> object;
  static const RECT kUpLeft{30, 30, 50, 50};
  EXPECT_EQ(Run("", [](int step) {
              const POINT corner = PointInView(60, 60);
              switch (step) {
                case 0: ClickAt(ToolButtonPoint(kToolRectangle)); break;
                case 1: DragInView(60, 60, 200, 160); break;
                case 2: ChooseMenuCommand(CMD_WARP_ADD); break;
                case 3:
                  before = RedrawnViewPixels();
                  ClickAt(corner);  // selects the envelope's corner
                  break;
                case 4:
                  KernelTestAdvanceClock(2000);  // not a double click
                  UserTestMouseMove(corner.x, corner.y);
                  UserTestMouseButton(VK_LBUTTON, TRUE);
                  break;
                case 5: UserTestMouseMove(corner.x - 15, corner.y - 15); break;
                case 6: UserTestMouseMove(PointInView(20, 20).x, PointInView(20, 20).y); break;
                case 7: UserTestMouseButton(VK_LBUTTON, FALSE); break;
                case 8:
                  after = RedrawnViewPixels();
                  width = ViewSlots[CurrentViewSlot].drawing.right - ViewSlots[CurrentViewSlot].drawing.left;
                  object = Look().objects.begin()->second.front();
                  MessageBoxScriptAnswers({IDNO});
                  ClickAt(ToolButtonPoint(kToolSelection));
                  break;
                case 9: ExitThroughTheFileMenu(); break;
                default: break;
              }
            }),
            0);
  ASSERT_EQ(before.size(), after.size());
  int changed = 0;
  for (int y = kUpLeft.top; y < kUpLeft.bottom; ++y)
    for (int x = kUpLeft.left; x < kUpLeft.right; ++x) changed += before[size_t(y * width + x)] != after[size_t(y * width + x)];
  EXPECT_GT(changed, 50) << "the bent object reaches the corner's new place";
  ASSERT_GT(object.size(), size_t(kInstHeaderWords + 2));
  uint16_t* envelope = object.data() + kInstHeaderWords;
  ASSERT_EQ(AtomTypeByte(envelope), AT_WARP);
  std::vector<CoordPoint> nodes;
  for (uint16_t* a : ChildAtoms(envelope, kSubpathHeaderWords))
    if (AtomTypeByte(a) == AT_MOVE_TO || AtomTypeByte(a) == AT_CURVE_TO) nodes.push_back(AtomPoint(a));
  ASSERT_GE(nodes.size(), 2u);
  EXPECT_EQ(nodes.front().x, nodes.back().x);
  EXPECT_EQ(nodes.front().y, nodes.back().y);
}

// A double click on a tool's button opens the tool's dialog: the Text
// tool's is Text Attributes, the Rectangle tool's its own (for comparison).
TEST_F(Session, ADoubleClickOnAToolButtonOpensItsDialog) {
  WriteSettingsFile("");
  static std::vector<std::string> titles;
  titles.clear();
  EXPECT_EQ(Run("", [](int step) {
              static const int16_t kTools[] = {kToolText, kToolRectangle};
              if (step % 2 == 0 && step / 2 < 2) {
                DoubleClickBarButton(ToolboxIconBar, uint16_t(kTools[step / 2]));
              } else if (step % 2 == 1) {
                titles.push_back(GetActiveWindow() == FrameWindow ? "" : ActiveWindowTitle());
                PressKey(VK_ESCAPE);
              } else if (step == 4) {
                ExitThroughTheFileMenu();
              }
            }),
            0);
  EXPECT_EQ(titles, (std::vector<std::string>{"Text Attributes", "Rectangle Tool"}));
}

// In the Text Attributes dialog, Home and End in the Size box move the
// caret: the typed digits land at the start and the end of the size.
TEST_F(Session, HomeAndEndMoveTheCaretInAnEditableComboOfADialog) {
  WriteSettingsFile("");
  static std::string typed;
  static LRESULT listBefore, listAfter;
  EXPECT_EQ(Run("", [](int step) {
              HWND size = GetDlgItem(GetActiveWindow(), IDC_TEXT_SIZE);
              switch (step) {
                case 0: DoubleClickBarButton(ToolboxIconBar, uint16_t(kToolText)); break;
                case 1:
                  SetFocus(size);
                  SetWindowText(size, "12");
                  SendMessage(size, CB_SETEDITSEL, 0, MAKELPARAM(2, 2));
                  listBefore = SendMessage(size, CB_GETCURSEL, 0, 0);
                  PressKey(VK_HOME);
                  PressKey('4');
                  PressKey(VK_END);
                  PressKey('8');
                  break;
                case 2: {
                  char text[16] = "";
                  GetWindowText(size, text, sizeof text);
                  typed = text;
                  listAfter = SendMessage(size, CB_GETCURSEL, 0, 0);
                  PressKey(VK_ESCAPE);
                  break;
                }
                case 3: ExitThroughTheFileMenu(); break;
                default: break;
              }
            }),
            0);
  EXPECT_EQ(typed, "4128");
  EXPECT_EQ(listAfter, listBefore);
}

// Two views of one drawing, tiled: Ctrl+Tab makes the other view active;
// closing it (Ctrl+F4, or Close from its own system menu opened with Alt+-)
// leaves one view, maximised again, showing what a full redraw of it paints
// (no scroll bars of the closed one).
struct WindowKeysSeen {
  HWND first, afterTab;
  int viewsLeft = 0;
  bool zoomed = false;
  std::vector<COLORREF> shown, redrawn;
};
WindowKeysSeen g_windowKeys;
bool g_closeFromSystemMenu = false;

TEST_F(Session, TheWindowKeysSwitchAndCloseViews) {
  for (bool systemMenu : {false, true}) {
    SCOPED_TRACE(systemMenu ? "system menu" : "Ctrl+F4");
    WriteSettingsFile("");
    g_windowKeys = {};
    g_closeFromSystemMenu = systemMenu;
    EXPECT_EQ(Run("", [](int step) {
                WindowKeysSeen& w = g_windowKeys;
                switch (step) {
                  case 0: ChooseMenuCommand(CMD_NEW_OUTLINE); break;  // two views, tiled
                  case 1:
                    w.first = ActiveViewWindow;
                    PressWith(VK_CONTROL, VK_TAB);
                    break;
                  case 2:
                    w.afterTab = ActiveViewWindow;
                    if (g_closeFromSystemMenu)
                      PressWith(VK_MENU, VK_SUBTRACT);
                    else
                      PressWith(VK_CONTROL, VK_F4);
                    break;
                  case 3:
                    if (g_closeFromSystemMenu) PressKey('C');  // the menu's Close
                    else UserTestMouseMove(0, 0);
                    break;
                  case 4:
                    w.viewsLeft = OpenViewCount;
                    w.zoomed = IsZoomed(ActiveViewWindow);
                    w.shown = ViewPixels();
                    w.redrawn = RedrawnViewPixels();
                    ExitThroughTheFileMenu();
                    break;
                  default: break;
                }
              }),
              0);
    const WindowKeysSeen& w = g_windowKeys;
    EXPECT_NE(w.afterTab, w.first);
    EXPECT_EQ(w.viewsLeft, 1);
    EXPECT_TRUE(w.zoomed);
    ASSERT_FALSE(w.shown.empty());
    EXPECT_TRUE(w.shown == w.redrawn);
  }
}

// With rulers on, a guide dragged out of the horizontal ruler into the view
// is drawn where it was let go, and stays after a full redraw of the view.
TEST_F(Session, AGuideDraggedFromTheRulerIsDrawnAndStays) {
  WritePreference(IDS_KEY_RULERS, IDS_ON);
  static size_t shownGuidePixels;
  static std::vector<COLORREF> shown, redrawn;
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: {
                  RECT r;
                  HWND ruler = ViewSlots[CurrentViewSlot].rulerH;
                  GetWindowRect(ruler, &r);
                  DragBetween(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, PointFromViewMiddle(0, 0));
                  break;
                }
                case 1:
                  shown = ViewPixels();
                  shownGuidePixels = size_t(std::count(shown.begin(), shown.end(), kGuideColour));
                  redrawn = RedrawnViewPixels();
                  ExitWithoutSaving();
                  break;
                default: break;
              }
            }),
            0);
  EXPECT_GT(shownGuidePixels, 100u);  // a line across the view
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(shown == redrawn);
}

// A click on a button of the active dialog.
void ClickDialogButton(int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(GetActiveWindow(), id), &r);
  ClickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// The screen point at the middle of a readout swatch.
POINT SwatchPoint(int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(ReadoutWindow, id), &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// With a rectangle selected, a click on the readout's fill swatch opens the
// fill's colour dialog (cancelled: the rectangle stays as it was), one on
// the line swatch the line's; a colour typed there and confirmed becomes
// the rectangle's outline.
TEST_F(Session, TheReadoutSwatchesEditTheSelection) {
  WriteSettingsFile("");
  static std::string fillTitle, lineTitle;
  static std::vector<std::vector<uint16_t>> drawn, afterFill, afterLine;
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ClickAt(ToolButtonPoint(kToolRectangle)); break;
                case 1: DragInView(60, 60, 200, 160); break;
                case 2:
                  drawn = Look().objects.begin()->second;
                  ClickAt(SwatchPoint(kFillSwatchId));
                  break;
                case 3:
                  fillTitle = GetActiveWindow() == FrameWindow ? "" : ActiveWindowTitle();
                  PressKey(VK_ESCAPE);
                  break;
                case 4:
                  afterFill = Look().objects.begin()->second;
                  ClickAt(SwatchPoint(kLineSwatchId));
                  break;
                case 5:
                  lineTitle = GetActiveWindow() == FrameWindow ? "" : ActiveWindowTitle();
                  TypeKeys("40");  // the first channel, its text selected
                  ClickDialogButton(IDOK);
                  break;
                case 6:
                  afterLine = Look().objects.begin()->second;
                  ExitWithoutSaving();
                  break;
                default: break;
              }
            }),
            0);
  EXPECT_EQ(fillTitle, "Mix Fill Colors");
  EXPECT_EQ(afterFill, drawn);
  EXPECT_EQ(lineTitle, "Mix Line Colors");
  EXPECT_NE(afterLine, drawn);
}

// Which of the Selection, Zoom, Pen and Rectangle tool buttons are enabled.
std::vector<bool> ToolButtonsEnabled() {
  std::vector<bool> enabled;
  for (int16_t tool : {kToolSelection, kToolZoom, kToolPen, kToolRectangle})
    enabled.push_back(ButtonEnabled(uint16_t(tool), ToolboxIconBar));
  return enabled;
}

// The screen point on a window's caption, left of its buttons.
POINT CaptionPoint(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return POINT{r.left + 3 * GetSystemMetrics(SM_CXSIZE), r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYSIZE) / 2};
}

// A saved drawing taken into the pattern window (Fill > Pattern, its
// library button): with that window made current by a click on its caption
// only Selection and Zoom can be chosen; back in the drawing's view
// (Ctrl+Tab) every tool can.
TEST_F(Session, ThePatternWindowKeepsOnlySelectionAndZoom) {
  ScratchDirectory directory;
  WriteSessionSettings(directory.path);
  static std::string saved;
  saved = directory.path + "/patterns.KWZ";  // the library's dialog starts in the patterns' folder
  static std::vector<bool> inDrawing, inPatterns, backInDrawing;
  static bool patternsCurrent, drawingCurrent;
  static std::string title;
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ClickAt(ToolButtonPoint(kToolRectangle)); break;
                case 1: DragInView(60, 60, 200, 160); break;
                case 2: ClickAt(ToolButtonPoint(kToolSelection)); break;
                case 3: ChooseFromTheFileMenu(kMnemonicSaveAs); break;
                case 4: TypeIntoTheFileDialog("patterns", &title); break;
                case 5:
                  inDrawing = ToolButtonsEnabled();
                  ChooseMenuCommand(CMD_FILL_PATTERN);
                  break;
                case 6: ClickDialogButton(IDC_PATTERN_LIBRARY); break;
                case 7: TypeIntoTheFileDialog(saved.c_str(), &title); break;
                case 8: ClickAt(CaptionPoint(ViewSlots[kPatternSlot].window)); break;
                case 9:
                  patternsCurrent = CurrentViewSlot == kPatternSlot;
                  inPatterns = ToolButtonsEnabled();
                  PressWith(VK_CONTROL, VK_TAB);
                  break;
                case 10:
                  drawingCurrent = !IsSymbolOrPatternSlot(CurrentViewSlot);
                  backInDrawing = ToolButtonsEnabled();
                  ExitWithoutSaving();
                  break;
                default: break;
              }
            }),
            0);
  EXPECT_EQ(inDrawing, (std::vector<bool>{true, true, true, true}));
  EXPECT_TRUE(patternsCurrent);
  EXPECT_EQ(inPatterns, (std::vector<bool>{true, true, false, false}));
  EXPECT_TRUE(drawingCurrent);
  EXPECT_EQ(backInDrawing, (std::vector<bool>{true, true, true, true}));
}

// The effects and tools that are built follow the selection; the Extrude
// command opens its dialog and is greyed while the dialog is open.
TEST_F(Session, BuiltEffectsAndToolsAreEnabledAndExtrudeGreysWhileOpen) {
  WriteSettingsFile("");
  static bool extrudeGreyed, extrudeGreyedWhileOpen, blendGreyed, autotraceEnabled, rectangleEnabled, opened;
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ClickAt(ToolButtonPoint(kToolRectangle)); break;
                case 1: DragInView(60, 60, 200, 160); break;
                case 2: OpenMenuAt(CMD_EXTRUDE); break;
                case 3:
                  extrudeGreyed = MenuCommandGreyed(CMD_EXTRUDE);
                  blendGreyed = MenuCommandGreyed(CMD_BLEND);
                  autotraceEnabled = ButtonEnabled(uint16_t(kToolAutotrace), ToolboxIconBar);
                  rectangleEnabled = ButtonEnabled(uint16_t(kToolRectangle), ToolboxIconBar);
                  for (int level = 0; level < 3; ++level) PressKey(VK_ESCAPE);
                  break;
                case 4: ChooseMenuCommand(CMD_EXTRUDE); break;
                case 5:
                  opened = ExtrudeDialogWindow && IsWindowVisible(ExtrudeDialogWindow);
                  SetActiveWindow(FrameWindow);  // the keys go to the frame's menu, not the dialog
                  OpenMenuAt(CMD_EXTRUDE);
                  break;
                case 6:
                  extrudeGreyedWhileOpen = MenuCommandGreyed(CMD_EXTRUDE);
                  for (int level = 0; level < 3; ++level) PressKey(VK_ESCAPE);
                  break;
                case 7:
                  if (ExtrudeDialogWindow) SendMessage(ExtrudeDialogWindow, WM_COMMAND, IDCANCEL, 0);
                  ExitWithoutSaving();
                  break;
                default: break;
              }
            }),
            0);
  EXPECT_FALSE(extrudeGreyed);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(extrudeGreyedWhileOpen);
  EXPECT_FALSE(blendGreyed);
  EXPECT_TRUE(autotraceEnabled);
  EXPECT_TRUE(rectangleEnabled);
}

// While a guide is dragged out of the horizontal ruler a line across the
// view follows the pointer; once it is let go only the guide is left.
TEST_F(Session, AGuideBeingDraggedShowsWhereItWillGo) {
  WritePreference(IDS_KEY_RULERS, IDS_ON);
  static std::vector<COLORREF> before, during, shown, redrawn;
  static int rowWidth;
  static int rowY;
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: {
                  before = ViewPixels();
                  const WordRect& area = ViewSlots[CurrentViewSlot].drawing;
                  rowWidth = area.right - area.left;
                  rowY = (area.bottom - area.top) / 2 + 40;
                  RECT r;
                  GetWindowRect(ViewSlots[CurrentViewSlot].rulerH, &r);
                  POINT from{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, to = PointFromViewMiddle(0, 40);
                  // (Moves waiting in the queue are one: each step moves once.)
                  KernelTestAdvanceClock(2000);
                  UserTestMouseMove(from.x, from.y);
                  UserTestMouseButton(VK_LBUTTON, TRUE);
                  KernelTestAdvanceClock(500);
                  // Out of the ruler into the view: the ruler hands the drag on.
                  UserTestMouseMove(from.x + (to.x - from.x) / 4, from.y + (to.y - from.y) / 4);
                  break;
                }
                case 1: {
                  POINT to = PointFromViewMiddle(0, 40);
                  UserTestMouseMove(to.x, to.y);
                  break;
                }
                case 2:
                  during = ViewPixels();
                  UserTestMouseButton(VK_LBUTTON, FALSE);
                  break;
                case 3:
                  shown = ViewPixels();
                  redrawn = RedrawnViewPixels();
                  ExitWithoutSaving();
                  break;
                default: break;
              }
            }),
            0);
  ASSERT_EQ(before.size(), during.size());
  int changedOnTheRow = 0, changedElsewhere = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] == during[i]) continue;
    int y = int(i) / rowWidth;
    (y == rowY ? changedOnTheRow : changedElsewhere)++;
  }
  EXPECT_GT(changedOnTheRow, rowWidth / 4) << "a dotted line across the view at the pointer";
  EXPECT_LT(changedElsewhere, rowWidth / 4) << "nothing much besides (the ruler marks)";
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(shown == redrawn) << "the feedback leaves no trace once the guide is placed";
}

// The pattern library loaded from the Pattern Fill dialog leaves the
// pattern window current, with the focus, when the dialog has gone.
TEST_F(Session, ThePatternLibraryTakesTheFocusWhenItLoads) {
  ScratchDirectory directory;
  WriteSessionSettings(directory.path);
  static std::string saved;
  saved = directory.path + "/patterns.KWZ";
  static bool patternsCurrent, patternsFocused;
  static std::string title;
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ClickAt(ToolButtonPoint(kToolRectangle)); break;
                case 1: DragInView(60, 60, 200, 160); break;
                case 2: ChooseFromTheFileMenu(kMnemonicSaveAs); break;
                case 3: TypeIntoTheFileDialog("patterns", &title); break;
                case 4: ChooseMenuCommand(CMD_FILL_PATTERN); break;
                case 5: ClickDialogButton(IDC_PATTERN_LIBRARY); break;
                case 6: TypeIntoTheFileDialog(saved.c_str(), &title); break;
                case 7: UserTestMouseMove(0, 0); break;
                case 8: {
                  HWND patterns = ViewSlots[kPatternSlot].window;
                  patternsCurrent = CurrentViewSlot == kPatternSlot && ActiveViewWindow == patterns;
                  HWND focus = GetFocus();
                  patternsFocused = focus && (focus == patterns || IsChild(patterns, focus));
                  ExitWithoutSaving();
                  break;
                }
                default: break;
              }
            }),
            0);
  EXPECT_TRUE(patternsCurrent);
  EXPECT_TRUE(patternsFocused);
}

// The longest run of caption-text pixels along one row of the frame's
// caption: a letter of the hint font spans a few pixels, the tool font's key
// caps the width of their glyph cell.
int LongestCaptionTextRun(HWND frame) {
  RECT w;
  GetWindowRect(frame, &w);
  const COLORREF text = GetSysColor(COLOR_CAPTIONTEXT);
  // Between the system-menu box and the minimize box.
  const int left = GetSystemMetrics(SM_CXFRAME) + 1 + GetSystemMetrics(SM_CXSIZE);
  const int right = (w.right - w.left) - GetSystemMetrics(SM_CXFRAME) - 2 - 2 * GetSystemMetrics(SM_CXSIZE);
  const int top = GetSystemMetrics(SM_CYFRAME), bottom = top + GetSystemMetrics(SM_CYCAPTION) - 3;
  HDC dc = GetWindowDC(frame);
  int longest = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left, run = 0; x < right; ++x) {
      run = GetPixel(dc, x, y) == text ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  ReleaseDC(frame, dc);
  return longest;
}

TEST_F(Session, ToolHintsDrawTheirKeysInTheToolFont) {
  WriteSettingsFile("");
  static int titleRun, hintRun;
  static bool faceFound;
  titleRun = hintRun = 0;
  faceFound = false;
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0:
                  titleRun = LongestCaptionTextRun(FrameWindow);
                  // The Rectangle tool's hint: the Ctrl and Shift keys.
                  ClickAt(ToolButtonPoint(kToolRectangle));
                  break;
                case 1: {
                  hintRun = LongestCaptionTextRun(FrameWindow);
                  HDC dc = GetDC(FrameWindow);
                  EnumFontFamilies(dc, "QWW1TOOL",
                                   [](const LOGFONT*, const TEXTMETRIC*, int, void*) {
                                     faceFound = true;
                                     return 0;
                                   },
                                   nullptr);
                  ReleaseDC(FrameWindow, dc);
                  ExitThroughTheFileMenu();
                  break;
                }
                default: break;
              }
            }),
            0);
  EXPECT_TRUE(faceFound);
  EXPECT_GE(hintRun, 17);
  EXPECT_LT(titleRun, 17);
}

}  // namespace
