// The Text tool as the user meets it: a frame window with one document
// window on the headless screen, the text tool chosen, and scripted mouse
// and key input routed through the program's message loop rules (the
// accelerators for arrows, Delete, Undo), over Liberation Sans. What is
// checked are the atoms of the open block and of the stored objects, the
// readout, the cursor and the pixels of the view.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <cctype>
#include <string>
#include <vector>

#include "../model/enginefixture.h"
#include "app/frame/commands.h"
#include "app/document/docwindow.h"
#include "app/document/document.h"
#include "app/frame/framewindow.h"
#include "app/frame/msgloop.h"
#include "app/bars/readoutbar.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/toolevent.h"
#include "base/viewtable.h"
#include "model/bounds.h"
#include "model/textservices.h"
#include "render/renderer.h"
#include "render/views.h"
#include "text/catalog.h"
#include "text/fonts.h"
#include "text/textedit.h"
#include "text/textlayout.h"
#include "text/textobject.h"
#include "text/ui/texttool.h"
#include "tools/tools.h"

namespace {

// The frame's text tool handler is the real one here: no recorders.
class TextToolWindow : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The positions below need a screen of the default size; an earlier
    // test may have left another one.
    screen_ = SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (screen_.cx != kScreenWidth || screen_.cy != kScreenHeight) {
      ASSERT_TRUE(GdiCreateScreen(kScreenWidth, kScreenHeight, kScreenBits));
    }
    UserTestReset();
    ResetFrameState();
    ResetToolDispatcher();
    ResetCurrentTool();
    ResetTextTool();
    MessageBoxJournalClear();
    savedText_ = TextSettings;
    savedFont_ = CurrentFont;
    savedStartingUp_ = StartingUp;
    StartingUp = 0;  // while starting up every cursor is the hourglass
    WNDCLASS wc{};
    if (!GetClassInfo(AppInstance, kFrameClassName, &wc)) {
      ASSERT_TRUE(RegisterFrameClasses(AppInstance));
    }
    frame_ = CreateFrameWindow(AppInstance, SW_SHOW);
    ASSERT_TRUE(frame_);
    SendMessage(frame_, WM_COMMAND, CMD_NEW, 0);
    ASSERT_EQ(OpenViewCount, 1);
    BuildFontCatalog();
    FontRequest none{};
    FontEngine(FE_PROBE, &none);
    ASSERT_EQ(FontEngine(FE_RESET_CACHE, &none), 0);
    ASSERT_EQ(FindFontByName("Arial", &CurrentFont), 0);
    TextDrawingSettings text = TextSettings;
    text.size = kSize;
    text.words[0] = text.words[1] = 0;
    text.words[2] = 460;
    text.widthPercent = 100;
    text.byte1 = kAlignLeft;
    SetTextSettings(text);
    Zoom(kZoom200, CoordPoint{0, 0});
    SetCurrentTool(kToolText);
    Pump();
  }
  void TearDown() override {
    FinishToolAction();
    Pump();
    CloseAllViews();
    if (frame_ && IsWindow(frame_)) DestroyWindow(frame_);
    FreeRenderBlocks();
    ResetTextTool();
    ResetToolDispatcher();
    ResetCurrentTool();
    FontRequest none{};
    FontEngine(FE_DISCARD_CACHE, &none);
    FontEngine(FE_RELEASE_BACKENDS, &none);
    FreeFontCatalog();
    UserTestReset();
    ResetFrameState();
    CurrentViewSlot = -1;
    OpenTextBlock = TextBlockState{};
    for (ViewSlot& slot : ViewSlots) slot = ViewSlot{};
    SetTextSettings(savedText_);
    CurrentFont = savedFont_;
    StartingUp = savedStartingUp_;
    if (screen_.cx != kScreenWidth || screen_.cy != kScreenHeight) GdiCreateScreen(screen_.cx, screen_.cy, kScreenBits);
    EngineTest::TearDown();
  }

  static constexpr int kScreenWidth = 1024, kScreenHeight = 768, kScreenBits = 24;
  static constexpr int16_t kSize = 384;  // 24 points
  // Zoom levels: 16, 8 and 1 drawing units to a pixel.
  static constexpr short kZoom100 = 3, kZoom200 = 5, kZoom1600 = 10;

  // The view at the zoom level, the page point in its middle.
  void Zoom(short level, CoordPoint centre) {
    SetViewZoom(level, centre.x, centre.y, Slot());
    Pump();
  }

  // Every waiting message, routed as the program's loop routes it; the
  // repaints come last, as they do when the queue is empty.
  void Pump() {
    MSG m;
    while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) {
      LoopTargets targets{frame_, Frame.mdiClient, FrameAccelerators(), {}, CurrentToolId};
      RouteMessage(targets, &m);
    }
  }
  static int16_t Slot() { return CurrentViewSlot; }
  static HWND View() { return ViewSlots[Slot()].window; }
  // A pixel of the drawing area (from its top-left corner) and its page point.
  static POINT Pixel(int dx, int dy) {
    const WordRect& area = ViewSlots[Slot()].drawing;
    return POINT{area.left + dx, area.top + dy};
  }
  static CoordPoint PageOf(POINT client) {
    short page[2];
    DeviceToPagePoint2(Slot(), short(client.x), short(client.y), page);
    return CoordPoint{page[0], page[1]};
  }
  static POINT ClientOf(int32_t x, int32_t y) {
    short d[2];
    PageToDevicePoint(Slot(), Coord(x), Coord(y), d);
    return POINT{d[0], d[1]};
  }
  void MoveTo(POINT client) {
    POINT s = client;
    ClientToScreen(View(), &s);
    UserTestMouseMove(s.x, s.y);
    Pump();
  }
  void Button(bool down, int vk = VK_LBUTTON) {
    UserTestMouseButton(vk, down ? TRUE : FALSE);
    Pump();
  }
  void Click(POINT client) {
    KernelTestAdvanceClock(2000);  // never a double click with the last one
    MoveTo(client);
    Button(true);
    Button(false);
  }
  void Drag(POINT from, POINT to) {
    KernelTestAdvanceClock(2000);
    MoveTo(from);
    Button(true);
    MoveTo(to);
    Button(false);
  }
  void Keys(const std::vector<int>& keys) {
    for (int vk : keys) UserTestKey(vk, TRUE);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) UserTestKey(*it, FALSE);
    Pump();
  }
  void Type(const std::string& text) {
    for (char ch : text) {
      if (ch == '.')
        Keys({0xBE});
      else if (std::isupper(static_cast<unsigned char>(ch)))
        Keys({VK_SHIFT, ch});
      else
        Keys({std::toupper(static_cast<unsigned char>(ch))});
    }
  }
  // A menu command from the keyboard: Alt and the menu's letter open it,
  // the item's letter is pressed while the menu waits for input.
  void ChooseFromMenu(int menuKey, int itemKey) {
    static int pending = 0;
    pending = itemKey;
    UserTestSetIdleHook([] {
      if (!pending) return;
      UserTestKey(pending, TRUE);
      UserTestKey(pending, FALSE);
      pending = 0;
    });
    UserTestKey(VK_MENU, TRUE);
    UserTestKey(menuKey, TRUE);
    UserTestKey(menuKey, FALSE);
    UserTestKey(VK_MENU, FALSE);
    Pump();
    UserTestSetIdleHook(nullptr);
    EXPECT_EQ(pending, 0) << "the menu took the item's letter";
  }
  // Esc finishes the tool's work: the block ends.
  void End() { Keys({VK_ESCAPE}); }

  static TextEditState& Edit() { return *OpenTextEditState(); }
  static std::vector<uint16_t*> Chars(uint16_t* line) {
    std::vector<uint16_t*> out;
    for (uint16_t* c = NextCharacter(line, nullptr, nullptr); c; c = NextCharacter(line, c, nullptr)) out.push_back(c);
    return out;
  }
  static std::string TextOf(uint16_t* line) {
    std::string s;
    for (uint16_t* c : Chars(line)) s += char(CharCode(c));
    return s;
  }
  static std::string OpenText() { return TextOf(Edit().block); }
  // The text objects of the drawing's layer (a new drawing's).
  static std::vector<uint16_t*> StoredTexts() {
    std::vector<uint16_t*> out;
    for (uint16_t* r : Live(ListCurrentLayer))
      if (AtomTypeByte(r) == AT_INSTTEXT) out.push_back(r);
    return out;
  }
  static std::vector<std::string> Stored() {
    std::vector<std::string> out;
    for (uint16_t* r : StoredTexts()) out.push_back(TextOf(FirstTextLineAtom(r)));
    return out;
  }
  // The client point over the middle of a character, a little above its baseline.
  static POINT OnCharacter(const uint16_t* c) {
    return ClientOf(AtomShort(c, kCharX) + AtomShort(c, kCharAdvance) / 2, AtomShort(c, kCharY) + kSize / 4);
  }
  static std::vector<COLORREF> Pixels(const RECT& r) {
    std::vector<COLORREF> out;
    HDC dc = GetDC(View());
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) out.push_back(GetPixel(dc, x, y));
    ReleaseDC(View(), dc);
    return out;
  }

  // The client point of a frame handle of the open block, from the top-left
  // one round: the handles stand just outside the frame.
  static POINT HandlePoint(int h) {
    uint16_t* line = Edit().block;
    int32_t left = AtomShort(line, kP1X), right = AtomShort(line, kP2X);
    int32_t top = AtomShort(line, kP1Y), bottom = AtomShort(line, kP3Y);
    int32_t xs[8] = {left, left, left, (left + right) / 2, right, right, right, (left + right) / 2};
    int32_t ys[8] = {top, (top + bottom) / 2, bottom, bottom, bottom, (top + bottom) / 2, top, top};
    POINT p = ClientOf(xs[h], ys[h]);
    int out = HandleHalfSize;
    if (h <= 2) p.x -= out;
    if (h >= 4 && h <= 6) p.x += out;
    if (h == 0 || h == 6 || h == 7) p.y -= out;
    if (h >= 2 && h <= 4) p.y += out;
    return p;
  }
  static std::vector<Coord> Baselines() {
    std::vector<Coord> out;
    for (uint16_t* c : Chars(Edit().block)) out.push_back(AtomShort(c, kCharY));
    return out;
  }
  static size_t LineCount() {
    std::vector<Coord> keys;
    for (uint16_t* c : Chars(Edit().block))
      if (keys.empty() || keys.back() != LineKey(c)) keys.push_back(LineKey(c));
    return keys.size();
  }
  static bool AllWhite(const RECT& r) {
    std::vector<COLORREF> p = Pixels(r);
    return p == std::vector<COLORREF>(p.size(), RGB(255, 255, 255));
  }

  HWND frame_{};
  SIZE screen_{};
  int16_t savedStartingUp_ = 0;
  TextDrawingSettings savedText_{};
  FontCatalogEntry savedFont_{};
};

TEST_F(TextToolWindow, AClickGivesPointTextAndASmallDragTheSmallestFrame) {
  struct Case {
    const char* name;
    int dx, dy;  // of the release from the press, in pixels
  };
  // One drawing unit to a pixel: the drag is 10 x 10 units.
  Zoom(kZoom1600, CoordPoint{0, 0});
  const Case cases[] = {{"click", 0, 0}, {"10 x 10 drag", 10, 10}};
  int column = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    POINT press = Pixel(20 + 500 * column++, 400), release{press.x + c.dx, press.y + c.dy};
    CoordPoint p = PageOf(press), q = PageOf(release);
    Drag(press, release);
    ASSERT_TRUE(TextBlockOpen());
    uint16_t* line = Edit().block;
    Type("A");
    if (c.dx == 0) {
      EXPECT_EQ(AtomShort(Chars(line)[0], kCharY), p.y) << "the first baseline is the click's";
      EXPECT_NE(Edit().flags & kEditPointText, 0);
      EXPECT_EQ(AtomShort(line, kP1X), p.x);
      EXPECT_EQ(AtomShort(line, kP1Y), p.y + kSize);
    } else {
      ASSERT_EQ(q.x - p.x, 10);
      ASSERT_EQ(p.y - q.y, 10);
      EXPECT_EQ(Edit().flags & kEditPointText, 0);
      EXPECT_EQ(AtomShort(line, kP2X) - AtomShort(line, kP1X), kSize);
      EXPECT_EQ(AtomShort(line, kP1Y) - AtomShort(line, kP3Y), kSize * 3 / 2);
    }
    End();
    EXPECT_FALSE(TextBlockOpen());
  }
}

TEST_F(TextToolWindow, EveryEditIsOneUndoStep) {
  Click(Pixel(60, 120));
  Type("Hello");
  End();
  ASSERT_EQ(Stored(), std::vector<std::string>{"Hello"});
  Keys({VK_CONTROL, 'Z'});
  EXPECT_TRUE(Stored().empty()) << "one undo removes the new block";
  Keys({VK_CONTROL, 'R'});
  ASSERT_EQ(Stored(), std::vector<std::string>{"Hello"});

  // A click on the text opens it; typing and ending replace the object.
  uint16_t* line = FirstTextLineAtom(StoredTexts()[0]);
  Click(OnCharacter(Chars(line)[1]));
  ASSERT_TRUE(TextBlockOpen());
  EXPECT_EQ(TextToolBlockOpen(), kBlockOpen | kBlockExisting);
  Keys({VK_CONTROL, VK_END});
  Type(" you");
  End();
  EXPECT_EQ(Stored(), std::vector<std::string>{"Hello you"});
  Keys({VK_CONTROL, 'Z'});
  EXPECT_EQ(Stored(), std::vector<std::string>{"Hello"}) << "undo brings the old text back";

  // Left empty, an existing block is deleted.
  line = FirstTextLineAtom(StoredTexts()[0]);
  Click(OnCharacter(Chars(line)[0]));
  Keys({VK_CONTROL, VK_END});
  Keys({VK_SHIFT, VK_CONTROL, VK_HOME});
  Keys({VK_DELETE});
  EXPECT_EQ(OpenText(), "");
  End();
  EXPECT_TRUE(Stored().empty());
  // An empty new block records nothing: the next undo is the deletion's.
  Click(Pixel(200, 200));
  ASSERT_TRUE(TextBlockOpen());
  End();
  EXPECT_TRUE(Stored().empty());
  Keys({VK_CONTROL, 'Z'});
  EXPECT_EQ(Stored(), std::vector<std::string>{"Hello"});
}

// While a stored object is open, the views show the edit copy only:
// deleted characters go from the screen before the block ends.
TEST_F(TextToolWindow, DeletedCharactersOfAnOpenObjectLeaveTheScreen) {
  // Opened by a click on it, or by choosing the tool while it is selected.
  struct Way {
    const char* name;
    bool click;
  };
  const Way ways[] = {{"click", true}, {"tool chosen", false}};
  int row = 0;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    Click(Pixel(60, 80 + 120 * row++));
    Type("Hello");
    End();
    uint16_t* line = FirstTextLineAtom(StoredTexts().back());
    std::vector<uint16_t*> chars = Chars(line);
    // The pixels of "He", and of "llo" clear of the caret before them and
    // of the frame's edge and handles after them.
    Coord baseline = AtomShort(chars[0], kCharY);
    POINT head = ClientOf(AtomShort(chars[0], kCharX), baseline + kSize * 2 / 3);
    POINT from = ClientOf(AtomShort(chars[2], kCharX), baseline + kSize * 2 / 3);
    POINT to = ClientOf(AtomShort(chars[4], kCharX) + AtomShort(chars[4], kCharAdvance), baseline);
    RECT kept{head.x, head.y, from.x, to.y};
    RECT inked{from.x + 8, from.y, to.x - 8, to.y};
    ASSERT_LT(inked.left, inked.right);
    ASSERT_LT(inked.top, inked.bottom);
    ASSERT_FALSE(AllWhite(inked)) << "the text shows";

    if (way.click) {
      Click(OnCharacter(chars[0]));
    } else {
      SetCurrentTool(kToolSelection);
      Click(OnCharacter(chars[0]));
      SetCurrentTool(kToolText);
      Pump();
    }
    ASSERT_TRUE(TextBlockOpen());
    Keys({VK_CONTROL, VK_END});
    for (int i = 0; i < 3; ++i) Keys({VK_BACK});
    EXPECT_EQ(OpenText(), "He");
    EXPECT_TRUE(AllWhite(inked));
    EXPECT_FALSE(AllWhite(kept));
    End();
    // Ended, the object shows as it was edited, and no caret is left
    // behind (it stood before "llo").
    RECT withCaret{from.x + 1, from.y, to.x - 8, to.y};
    EXPECT_TRUE(AllWhite(withCaret));
    EXPECT_FALSE(AllWhite(kept));
    EXPECT_EQ(Stored().back(), "He");
  }
}

TEST_F(TextToolWindow, DeleteAndClearRemoveTheSelectionThenTheNextCharacter) {
  // The Delete key, and Clear chosen from the Edit menu ("Cl&ear").
  struct Way {
    const char* name;
    bool menu;
  };
  const Way ways[] = {{"Delete", false}, {"Edit Clear", true}};
  auto remove = [&](const Way& way) {
    if (way.menu)
      ChooseFromMenu('E', 'E');
    else
      Keys({VK_DELETE});
  };
  int row = 0;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    Click(Pixel(60, 80 + 120 * row++));
    Type("abc.def");
    EXPECT_EQ(OpenText(), "abc.def") << "a typed '.' is a full stop";
    Keys({VK_HOME});
    Keys({VK_RIGHT});
    Keys({VK_RIGHT});
    Keys({VK_SHIFT, VK_RIGHT});
    Keys({VK_SHIFT, VK_RIGHT});
    ASSERT_TRUE(TextBlockHasSelection());
    remove(way);
    EXPECT_EQ(OpenText(), "abdef");
    remove(way);
    EXPECT_EQ(OpenText(), "abef");
    End();
  }
}

TEST_F(TextToolWindow, AltArrowsKernAndShift) {
  ShowWindow(ReadoutWindow, SW_SHOWNA);
  Click(Pixel(60, 120));
  Type("AV");
  Keys({VK_LEFT});
  uint16_t* v = Chars(Edit().block)[1];
  int16_t kerning = AtomShort(v, kCharKerning);
  Coord x = AtomShort(v, kCharX), y = AtomShort(v, kCharY);
  // Ctrl and Alt held over two presses of Right.
  UserTestKey(VK_CONTROL, TRUE);
  UserTestKey(VK_MENU, TRUE);
  for (int i = 0; i < 2; ++i) {
    UserTestKey(VK_RIGHT, TRUE);
    UserTestKey(VK_RIGHT, FALSE);
  }
  UserTestKey(VK_MENU, FALSE);
  UserTestKey(VK_CONTROL, FALSE);
  Pump();
  v = Chars(Edit().block)[1];
  EXPECT_EQ(AtomShort(v, kCharKerning), kerning + 76);
  EXPECT_EQ(AtomShort(v, kCharX), x + 76);
  EXPECT_EQ(std::string(ReadoutShown().message).substr(0, 20), "Kerning:     0.20ems");
  Keys({VK_MENU, VK_UP});
  v = Chars(Edit().block)[1];
  EXPECT_EQ(AtomShort(v, kCharShift), 16);
  EXPECT_EQ(AtomShort(v, kCharY), y + 16);
  EXPECT_EQ(std::string(ReadoutShown().message).substr(0, 19), "Baseline shift: 1pt");
}

TEST_F(TextToolWindow, HandlesShowTheirCursorsAndTheDraggedOutline) {
  Drag(Pixel(100, 60), Pixel(400, 160));
  Type("one two three");
  // Over each handle its sizing cursor; inside the frame the tool's own.
  LPCSTR const sizing[8] = {IDC_SIZENWSE, IDC_SIZEWE, IDC_SIZENESW, IDC_SIZENS,
                            IDC_SIZENWSE, IDC_SIZEWE, IDC_SIZENESW, IDC_SIZENS};
  for (int h = 0; h < 8; ++h) {
    SCOPED_TRACE(h);
    MoveTo(HandlePoint(h));
    EXPECT_EQ(GetCursor(), LoadCursor(HINSTANCE(), sizing[h]));
  }
  MoveTo(Pixel(240, 150));
  EXPECT_EQ(GetCursor(), ToolCursor);

  // The right handle dragged 40 pixels right and 30 down: the outline's
  // right edge follows in x only; Shift moves the left edge the other way;
  // Ctrl lets the frame follow in y as well.
  uint16_t* line = Edit().block;
  POINT topLeft = ClientOf(AtomShort(line, kP1X), AtomShort(line, kP1Y));
  POINT bottomRight = ClientOf(AtomShort(line, kP4X), AtomShort(line, kP4Y));
  int midY = (topLeft.y + bottomRight.y) / 2;
  POINT grip = HandlePoint(5);
  MoveTo(grip);
  Button(true);
  EXPECT_EQ(TextToolState(), kTextDraggingHandle);
  EXPECT_EQ(GetCapture(), View());
  RECT rightEdge{bottomRight.x + 40 - 1, midY - 4, bottomRight.x + 40 + 2, midY + 4};
  RECT leftEdge{topLeft.x - 40 - 1, midY - 4, topLeft.x - 40 + 2, midY + 4};
  RECT lowered{topLeft.x + 60, bottomRight.y + 30 - 1, topLeft.x + 80, bottomRight.y + 30 + 2};
  ASSERT_TRUE(AllWhite(rightEdge) && AllWhite(leftEdge) && AllWhite(lowered));
  MoveTo(POINT{grip.x + 40, grip.y + 30});
  EXPECT_FALSE(AllWhite(rightEdge));
  EXPECT_TRUE(AllWhite(leftEdge));
  EXPECT_TRUE(AllWhite(lowered));
  UserTestKey(VK_SHIFT, TRUE);
  Pump();
  EXPECT_FALSE(AllWhite(leftEdge));
  UserTestKey(VK_SHIFT, FALSE);
  UserTestKey(VK_CONTROL, TRUE);
  Pump();
  EXPECT_TRUE(AllWhite(leftEdge));
  EXPECT_FALSE(AllWhite(lowered));
  UserTestKey(VK_CONTROL, FALSE);
  Pump();
  EXPECT_TRUE(AllWhite(lowered));

  // The right button cancels the drag: the outline goes, the mouse is
  // free, the block ends as it was.
  Button(true, VK_RBUTTON);
  Button(false, VK_RBUTTON);
  EXPECT_EQ(TextToolState(), kTextIdle);
  EXPECT_FALSE(TextBlockOpen());
  EXPECT_EQ(GetCapture(), HWND());
  EXPECT_TRUE(AllWhite(rightEdge));
  Button(false);
  EXPECT_EQ(Stored(), std::vector<std::string>{"one two three"});
}

TEST_F(TextToolWindow, HandlesRewrapMoveAndRefuse) {
  Drag(Pixel(40, 60), Pixel(440, 160));
  Type("one two three four five six");
  size_t wide = LineCount();
  // The right handle narrows the frame: the text wraps at the new width.
  POINT grip = HandlePoint(5);
  Drag(grip, POINT{grip.x - 250, grip.y});
  ASSERT_EQ(TextToolState(), kTextEditing);
  EXPECT_EQ(AtomShort(Edit().block, kP2X), PageOf(POINT{grip.x - 250, grip.y}).x);
  EXPECT_GT(LineCount(), wide);
  // The top handle moves every character with the top.
  std::vector<Coord> before = Baselines();
  Coord top = AtomShort(Edit().block, kP1Y);
  grip = HandlePoint(7);
  POINT raised{grip.x, grip.y - 20};
  Drag(grip, raised);
  int dy = PageOf(raised).y - top;
  EXPECT_EQ(AtomShort(Edit().block, kP1Y), PageOf(raised).y);
  std::vector<Coord> after = Baselines();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i] + dy);
  End();

  // Near the lowest page line a re-wrap that would put characters below it
  // is refused with message 4023 and the block stays as it was.
  Zoom(kZoom100, CoordPoint{2000, -21000});
  CoordPoint corner = PageOf(Pixel(40, 40));
  Drag(ClientOf(corner.x, -21000), ClientOf(corner.x + 6000, -21500));
  Type("one two three four five six seven eight");
  std::vector<uint16_t> block(Edit().object, Edit().object + AtomLength(Edit().object));
  MessageBoxJournalClear();
  grip = HandlePoint(5);
  Drag(grip, ClientOf(corner.x + 700, PageOf(grip).y));
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].text.rfind(LoadStringStatic(IDS_TEXT_TOO_FAR_OFF_PAGE), 0), 0u);
  EXPECT_EQ(std::vector<uint16_t>(Edit().object, Edit().object + AtomLength(Edit().object)), block);
}

TEST_F(TextToolWindow, ChoosingTheToolOpensOneSelectedTextObject) {
  Click(Pixel(60, 120));
  Type("first");
  End();
  // Rotated by 30 degrees: opened upright, turned back when it ends.
  uint16_t* object = StoredTexts()[0];
  Box box{};
  ObjectBounds(object, &box);
  RotateTextObject(object, Coord((box.xmin + box.xmax) / 2), Coord((box.ymin + box.ymax) / 2), 30);
  SetAtomWord(FirstTextLineAtom(object), kLineSetting, 300);
  SetCurrentTool(kToolSelection);
  Keys({VK_CONTROL, 'A'});
  SetCurrentTool(kToolText);
  Pump();
  ASSERT_TRUE(TextBlockOpen());
  EXPECT_EQ(AtomShort(Edit().block, kLineSetting), 0);
  Type("s");
  End();
  ASSERT_EQ(Stored(), std::vector<std::string>{"firsts"});
  EXPECT_EQ(AtomShort(FirstTextLineAtom(StoredTexts()[0]), kLineSetting), 300);

  // With two text objects selected neither is opened; their attributes
  // are common but for the size.
  TextDrawingSettings text = TextSettings;
  text.size = kSize + 96;
  SetTextSettings(text);
  Click(Pixel(60, 300));
  Type("second");
  End();
  SetCurrentTool(kToolSelection);
  Keys({VK_CONTROL, 'A'});
  SetCurrentTool(kToolText);
  Pump();
  EXPECT_FALSE(TextBlockOpen());
  uint16_t* buffer = nullptr;
  TextAttributeRecord record{};
  TextToolRequestBlock request{&buffer, &record};
  TextToolRequest(kTextGetAttributes, &request);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(record.mask, kTAttrAllCommon & ~kTAttrSize);
}

TEST_F(TextToolWindow, OnlyEditingCharactersReachTheBlock) {
  Click(Pixel(60, 120));
  Type("ab");
  // Control characters other than Backspace and CR are dropped.
  for (WPARAM code : {1, 7, 9, 10, 27, 31}) PostMessage(View(), WM_CHAR, code, 0);
  Pump();
  EXPECT_EQ(OpenText(), "ab");
  Keys({VK_RETURN});
  EXPECT_EQ(OpenText(), "ab\r") << "CR ends the paragraph";
  Keys({VK_BACK});
  Keys({VK_BACK});
  EXPECT_EQ(OpenText(), "a");
  End();

  // A character whose line would fall below the lowest page line is
  // refused; what is typed after it is ignored until a new block starts.
  Zoom(kZoom200, CoordPoint{0, -22500});
  Coord left = PageOf(Pixel(60, 0)).x;
  MessageBoxJournalClear();
  Drag(ClientOf(left, -22300), ClientOf(left + 3000, -22900));
  ASSERT_TRUE(TextBlockOpen());
  Type("a");
  Keys({VK_RETURN});
  Type("b");
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].text.rfind(LoadStringStatic(IDS_TEXT_TOO_FAR_OFF_PAGE), 0), 0u);
  Type("c");
  Keys({VK_BACK});
  EXPECT_EQ(OpenText(), "a\r");
  EXPECT_EQ(MessageBoxJournal().size(), 1u);
  Click(ClientOf(left, -21500));
  Type("d");
  EXPECT_EQ(OpenText(), "d");
}

}  // namespace
