// The Mix Colors dialog run modally on headless screens of 24 and 8 bits:
// typed channels and their ranges, Enter in a field, the model from the
// settings file (and a busy one), picking on the wheel, the wheel's pixels,
// and Apply followed by Cancel. Also the instance list on its own.
#include "app/dialogs/mixcolors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "drawing_helpers.h"
#include "app/dialogs/coloredit.h"
#include "app/dialogs/namedcolorsdlg.h"
#include "base/preferences.h"
#include "base/settingsaccess.h"
#include "color/drawingpalette.h"
#include "model/atomedit.h"
#include "model/attributes.h"
#include "model/currentattributes.h"
#include "model/select.h"
#include "render/outputpalette.h"
#include "tests/support/dialog_script.h"

namespace {

using Step = DialogStep;

// Runs the mixer dialog modally through a list of steps, each called with the dialog's window, and
// checks what the dialog shows, stores and returns. A step that inspects the dialog copies its
// values into locals of the test, because the instance record is gone once the dialog has closed.
// MixColorsTest prepares the palette, the spin control library and empty settings, and its
// tear-down checks that no record stays in the list. The wheel helpers compare screen pixels with
// computed colours, and the last test uses the instance list without a dialog.
const ColorValue kWhite{0, 0, 0, 0, 200, 128};
// The initializer does not follow the usual ink order: cyan is second, black third, yellow fourth
// and the tint fifth. Inks and tint run from 0 to 200, so 200 is 100 percent.
const ColorValue kBlack{0, 0, 200, 0, 200, 128};

// Works only while the dialog is open; without a record for the window the expectation fails and
// the state comes back zeroed.
MixerState StateOf(HWND dialog) {
  MixerState s{};
  EXPECT_EQ(GetInstData(MixerInstances, dialog, &s, sizeof s), 0);
  return s;
}
// Moving the focus away is what makes the dialog take a typed field, so the tests put this step
// after the typing.
Step Focus(int id) {
  return [id](HWND d) { SetFocus(GetDlgItem(d, id)); };
}
// Returns its argument unchanged; it only marks a step in the list as an inspection.
Step Check(std::function<void(HWND)> check) { return check; }
// Rows count from 0, and the ids of successive fields lie kMixRowStep apart.
int Field(int row) { return IDC_MIX_FIELD1 + kMixRowStep * row; }

void SetModelSetting(const char* value) { WritePrivateProfileString("Preferences", "Color model", value, kSettingsFile); }
// The default "(none)" tells a key that is missing from one that has a value.
std::string Setting(const char* key) {
  char value[64] = "";
  GetPrivateProfileString("Preferences", key, "(none)", value, sizeof value, kSettingsFile);
  return value;
}

class MixColorsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UserTestReset();
    InitAttributeDefaults();
    ClearPaletteList();
    PaletteRequest rq{};
    PaletteCommand(PO_BUILD_DEFAULT, &rq);
    // The library has to be loaded before a dialog with its spin controls is created. LoadLibrary
    // reports an error with a value below 32.
    spinLibrary_ = LoadLibrary("MUSCROLL.DLL");
    ASSERT_GE(spinLibrary_.value, 32);
    // A null value deletes the key, so a model or pivot written by an earlier test cannot decide
    // how the dialog opens.
    for (const char* key : {"Color model", "RGB Pivot", "CMYK Pivot", "HSL Pivot", "HSV Pivot"})
      WritePrivateProfileString("Preferences", key, nullptr, kSettingsFile);
    // The journal keeps growing, so its present length is the mark from which NewBeeps counts.
    beeps_ = MessageBeepJournal().size();
  }
  void TearDown() override {
    // The hook goes first, so that no remaining step can run during the rest of the tear-down.
    UserTestSetIdleHook(nullptr);
    UserTestReset();
    FreeLibrary(spinLibrary_);
    InitAttributeDefaults();
    EXPECT_FALSE(MixerInstances) << "a dialog's record was left in the list";
    EXPECT_EQ(MixColorsOpen, 0);
    EngineTest::TearDown();
  }
  // Mode 2 is the mixer without a Name row. The black start means that RGB channels which are not
  // typed read 0.
  static MixColorsRequest Request(int16_t model, ColorValue colour = kBlack, int16_t target = MIX_APPLY_NONE) {
    MixColorsRequest rq{};
    rq.mode = 2;
    rq.applyTarget = target;
    rq.model = model;
    rq.colour = colour;
    return rq;
  }
  // Gives the dialog's result, 1 for OK and 0 for Cancel. The request is passed by pointer, so the
  // caller sees what the dialog wrote into it.
  int Run(MixColorsRequest* rq, std::vector<Step> steps) {
    return RunScripted(std::move(steps), [rq] { return RunMixColorsDialog(HWND(), rq); });
  }
  size_t NewBeeps() const { return MessageBeepJournal().size() - beeps_; }

  HINSTANCE spinLibrary_;
  size_t beeps_ = 0;
};

TEST_F(MixColorsTest, RgbPercentagesBecomeChannelsRoundedHalfAway) {
  SetModelSetting("RGB");
  struct Case {
    const char* typed;
    int16_t channel;
  };
  // The channel is the percentage of 255: 50 gives 127.5 and so 128, and 1 gives 2.55 and so 3.
  const Case cases[] = {{"100", 255}, {"50", 128}, {"0", 0}, {"1", 3}};
  for (const Case& c : cases) {
    MixColorsRequest rq = Request(kMixPreferredModel);
    // -1 is no channel value, so a check that never ran cannot pass for a result.
    int16_t red = -1, green = -1;
    EXPECT_EQ(Run(&rq, {TypeInto(Field(0), c.typed), Focus(Field(1)),
                        Check([&](HWND d) {
                          red = StateOf(d).channels[0];
                          green = StateOf(d).channels[1];
                        }),
                        Press(IDCANCEL)}),
              0);
    EXPECT_EQ(red, c.channel) << c.typed;
    EXPECT_EQ(green, 0) << c.typed;
  }
  EXPECT_EQ(NewBeeps(), 0u);
}

// A field out of its range beeps and takes the focus back; nothing of the
// colour changes until it holds a number in range.
TEST_F(MixColorsTest, ATintAbove100IsRefusedWithABeep) {
  MixColorsRequest rq = Request(CM_CMYK);
  int16_t tintAfterRefusal = -1, tintAfterFix = -1;
  int focusAfterRefusal = 0;
  EXPECT_EQ(Run(&rq, {Focus(IDC_MIX_TINT), TypeInto(IDC_MIX_TINT, "150"), Focus(Field(0)),
                      Check([&](HWND d) {
                        focusAfterRefusal = GetDlgCtrlID(GetFocus());
                        tintAfterRefusal = StateOf(d).channels[MC_TINT];
                      }),
                      TypeInto(IDC_MIX_TINT, "60"), Focus(Field(0)),
                      Check([&](HWND d) { tintAfterFix = StateOf(d).channels[MC_TINT]; }), Press(IDCANCEL)}),
            0);
  // One refusal gives one beep; the corrected value adds none.
  EXPECT_EQ(NewBeeps(), 1u);
  EXPECT_EQ(focusAfterRefusal, IDC_MIX_TINT);
  // Still the starting tint of 100 percent, stored as 200; the accepted 60 is stored as 120.
  EXPECT_EQ(tintAfterRefusal, 200);
  EXPECT_EQ(tintAfterFix, 120);
}

// Enter in a field moves on, and the field it leaves is taken.
TEST_F(MixColorsTest, EnterInAFieldMovesToTheNextField) {
  MixColorsRequest rq = Request(CM_CMYK);
  int focusBefore = 0, focusAfter = 0;
  int16_t cyan = -1;
  bool open = false;
  EXPECT_EQ(Run(&rq, {Check([&](HWND) { focusBefore = GetDlgCtrlID(GetFocus()); }), TypeInto(Field(0), "50"),
                      [](HWND) {
                        // The key is pressed and released as on a keyboard, so it passes through
                        // the dialog's own handling of Enter, which might otherwise press the
                        // default button.
                        UserTestKey(VK_RETURN, TRUE);
                        UserTestKey(VK_RETURN, FALSE);
                      },
                      Check([&](HWND d) {
                        focusAfter = GetDlgCtrlID(GetFocus());
                        // Shows that Enter did not close the dialog.
                        open = IsWindow(d) && GetDlgItem(d, IDC_MIX_WHEEL);
                        cyan = StateOf(d).channels[MC_CYAN];
                      }),
                      Press(IDCANCEL)}),
            0);
  EXPECT_EQ(focusBefore, Field(0));
  EXPECT_EQ(focusAfter, Field(1));
  EXPECT_TRUE(open);
  EXPECT_EQ(cyan, 100);
}

TEST_F(MixColorsTest, ThePreferredModelComesFromTheSettings) {
  struct Case {
    const char* setting;  // null: no key
    int16_t model;
  };
  // The name is matched without regard to case. A missing key gives HSL, but a name that is not
  // known gives CMYK.
  const Case cases[] = {{nullptr, CM_HSL}, {"hsv", CM_HSV}, {"Rgb", CM_RGB}, {"CMYK", CM_CMYK}, {"Lab", CM_CMYK}};
  for (const Case& c : cases) {
    SetModelSetting(c.setting);
    MixColorsRequest rq = Request(kMixPreferredModel);
    int16_t model = -1;
    LRESULT shown = -1;
    bool tintShown = true;
    Run(&rq, {Check([&](HWND d) {
                model = StateOf(d).model;
                // The list's index is compared with the model constant itself, so the entries must
                // stand in the order of the constants.
                shown = SendDlgItemMessage(d, IDC_MIX_MODEL, CB_GETCURSEL, 0, 0);
                tintShown = IsWindowVisible(GetDlgItem(d, IDC_MIX_TINT));
              }),
              Press(IDCANCEL)});
    EXPECT_EQ(model, c.model) << (c.setting ? c.setting : "none");
    EXPECT_EQ(shown, c.model) << (c.setting ? c.setting : "none");
    EXPECT_EQ(tintShown, c.model == CM_CMYK) << (c.setting ? c.setting : "none");
  }
  // A request that names no preference opens in CMYK whatever is set; OK
  // writes the model and its pivot.
  SetModelSetting("HSV");
  MixColorsRequest rq = Request(CM_RGB);
  int16_t model = -1;
  // The focus goes to OK before the press, so the field that had it is left and taken first.
  EXPECT_EQ(Run(&rq, {Check([&](HWND d) { model = StateOf(d).model; }), Focus(IDOK), Press(IDOK)}), 1);
  EXPECT_EQ(model, CM_CMYK);
  EXPECT_EQ(Setting("Color model"), "CMYK");
  EXPECT_EQ(Setting("CMYK Pivot"), "C");
}

TEST_F(MixColorsTest, ABusySettingsFileGivesCmykAndIsNotWritten) {
  SetModelSetting("HSV");
  char directory[OFS_MAXPATHNAME];
  GetWindowsDirectory(directory, sizeof directory);
  std::string path = std::string(directory) + "\\" + kSettingsFile;
  OFSTRUCT of;
  // Holding the file open for exclusive use is what makes it count as busy; the assertion below
  // confirms this before the dialog is run.
  HFILE held = OpenFile(path.c_str(), &of, OF_READ | OF_SHARE_EXCLUSIVE);
  ASSERT_NE(held, HFILE_ERROR);
  ASSERT_TRUE(IsIniFileBusy());
  MixColorsRequest rq = Request(kMixPreferredModel, ColorValue{0, 100, 0, 50, 200, 128});
  int16_t model = -1;
  bool pivotsShown = false;
  EXPECT_EQ(Run(&rq, {Check([&](HWND d) {
                        model = StateOf(d).model;
                        pivotsShown = IsWindowVisible(GetDlgItem(d, IDC_MIX_PIVOT1));
                      }),
                      Focus(IDOK), Press(IDOK)}),
            1);
  // Released before the settings are read back through the same file.
  _lclose(held);
  EXPECT_EQ(model, CM_CMYK);
  EXPECT_TRUE(pivotsShown);
  EXPECT_EQ(rq.model, CM_CMYK);
  // With CMYK on both sides the inks come back just as they went in.
  EXPECT_EQ(rq.colour.cyan, 100);
  EXPECT_EQ(rq.colour.yellow, 50);
  EXPECT_EQ(DialogColor.cyan, 100);
  // OK succeeded, yet neither the model nor the pivot was written.
  EXPECT_EQ(Setting("Color model"), "HSV");
  EXPECT_EQ(Setting("CMYK Pivot"), "(none)");
}

// The spin buttons step by one or to the next multiple of ten, the hue
// wraps around, the others stop at their ends; the tint spin steps by tens.
TEST_F(MixColorsTest, SpinButtonsStepWrapAndStop) {
  struct Case {
    const char* model;
    int field;  // the field whose spin is pressed
    const char* typed;
    WPARAM code;
    const char* shown;
  };
  // For the rows, "down" raises the value: 359 wraps to 0, and 95 goes to 100. The tint works the
  // other way, where "up" takes 35 to 40. A page step goes to the next ten, so 47 falls to 40 but
  // 40 falls to 30.
  const Case cases[] = {
      {"HSL", Field(0), "359", SB_LINEDOWN, "0"},  {"HSL", Field(0), "0", SB_LINEUP, "359"},
      {"HSL", Field(1), "95", SB_PAGEDOWN, "100"}, {"HSL", Field(1), "100", SB_LINEDOWN, "100"},
      {"RGB", Field(2), "40", SB_PAGEUP, "30"},    {"RGB", Field(2), "47", SB_PAGEUP, "40"},
      {"CMYK", IDC_MIX_TINT, "35", SB_LINEUP, "40"}, {"CMYK", IDC_MIX_TINT, "40", SB_LINEDOWN, "30"},
  };
  for (const Case& c : cases) {
    SetModelSetting(c.model);
    MixColorsRequest rq = Request(kMixPreferredModel);
    std::string shown;
    // A row's spin control has the id two below its field; the tint has a constant of its own.
    int spin = c.field == IDC_MIX_TINT ? IDC_MIX_TINT_SPIN : c.field - 2;
    // The tint's spin button reports as a vertical scroll bar, those of the rows as horizontal
    // ones.
    UINT message = c.field == IDC_MIX_TINT ? WM_VSCROLL : WM_HSCROLL;
    Run(&rq, {TypeInto(c.field, c.typed),
              [&](HWND d) { SendMessage(d, message, c.code, MAKELPARAM(0, GetDlgItem(d, spin).value)); },
              Check([&](HWND d) { shown = DialogItemText(d, c.field); }), Press(IDCANCEL)});
    EXPECT_EQ(shown, c.shown) << c.model << " " << c.field << " " << c.typed;
  }
}

// A colour picked in the dialog's colour bar arrives in the dialog's model.
TEST_F(MixColorsTest, AColourFromTheBarIsShownInTheModel) {
  // Magenta and yellow at full strength, which make red.
  const ColorValue red{200, 0, 0, 200, 200, 128};
  SetAtomHeader(SelectByColorRecord.start, FK_COLOR, AT_FILL, kSolidFillWords);
  SetAtomColor(SelectByColorRecord.start, kColorDisplayByte, kColorValueByte, red);
  MixColorsRequest rq = Request(kMixPreferredModel);
  MixerState s{};
  std::string hue, saturation;
  Run(&rq, {[](HWND d) { SendMessage(d, kMixPickedColour, 1, 0); },
            Check([&](HWND d) {
              s = StateOf(d);
              hue = DialogItemText(d, Field(0));
              saturation = DialogItemText(d, Field(1));
            }),
            Press(IDCANCEL)});
  // The record is global, so the picked colour is cleared for the tests that follow.
  SelectByColorRecord = ColorRecord{};
  // The hue is kept in degrees, the other two channels in half percents: saturation 200 is 100
  // percent and lightness 100 is 50 percent.
  EXPECT_EQ(s.channels[0], 0);
  EXPECT_EQ(s.channels[1], 200);
  EXPECT_EQ(s.channels[2], 100);
  EXPECT_EQ(hue, "0");  // a hue of 0 is shown, not left empty
  EXPECT_EQ(saturation, "100");
  EXPECT_EQ(s.blackLimit, 0);
}

// A click in a corner of the wheel's square, outside its disc, takes the
// rim's colour in that direction; a black start gets the middle lightness.
TEST_F(MixColorsTest, AClickOutsideTheDiscPicksTheRim) {
  struct Case {
    int cornerX, cornerY;  // 0 left or top, 1 right or bottom
    int16_t hue;
  };
  // Hues run counter-clockwise from the right edge, so the top right corner is 45 degrees and the
  // bottom right 315.
  const Case cases[] = {{1, 0, 45}, {0, 0, 135}, {0, 1, 225}, {1, 1, 315}};
  for (const Case& c : cases) {
    MixColorsRequest rq = Request(kMixPreferredModel);
    MixerState s{};
    Run(&rq, {[&](HWND d) {
                RECT r;
                GetWindowRect(GetDlgItem(d, IDC_MIX_WHEEL), &r);
                // The rectangle's right and bottom lie just outside the window, so subtracting 2
                // lands one pixel in from the edge, as adding 1 does on the other sides.
                UserTestMouseMove(c.cornerX ? r.right - 2 : r.left + 1, c.cornerY ? r.bottom - 2 : r.top + 1);
                UserTestMouseButton(VK_LBUTTON, TRUE);
                UserTestMouseButton(VK_LBUTTON, FALSE);
              },
              Check([&](HWND d) { s = StateOf(d); }), Press(IDCANCEL)});
    EXPECT_EQ(s.model, CM_HSL);
    // The corner pixels are not exactly on the diagonal, so one degree of difference is allowed.
    EXPECT_NEAR(s.channels[0], c.hue, 1) << c.hue;
    EXPECT_EQ(s.channels[1], 200) << c.hue;
    EXPECT_EQ(s.channels[2], 100) << c.hue;
  }
}

// The wheel's pixel in the middle of a sector and a ring.
struct WheelCell {
  int sector, ring;
  int16_t hue, saturation;
};
// From sector 1 on the hue is ten times the sector less one: sector 9 gives 89. The saturation is
// ring * 200 / 6 without its fraction: ring 5 gives 166, and ring 6 the full 200.
const WheelCell kWheelCells[] = {{0, 6, 0, 200},   {1, 3, 9, 100},    {9, 5, 89, 166},  {12, 6, 119, 200},
                                 {18, 1, 179, 33}, {24, 4, 239, 133}, {27, 2, 269, 66}, {35, 6, 349, 200}};

COLORREF WheelPixel(HWND wheel, const WheelCell& cell) {
  RECT c;
  GetClientRect(wheel, &c);
  double side = std::min(c.right, c.bottom);
  double scale = side / kWheelPictureSide;
  // Half a ring is added to reach the ring's middle. The angle gets no such half, because a sector
  // is centred on its multiple of ten degrees.
  double radius = (cell.ring + 0.5) * kWheelRingPixels * scale, angle = cell.sector * 10 * M_PI / 180;
  // Screen rows grow downwards, so the sine is subtracted: sector 9, at 90 degrees, lies straight
  // above the centre.
  int x = int(c.right / 2.0 + std::cos(angle) * radius), y = int(c.bottom / 2.0 - std::sin(angle) * radius);
  HDC dc = GetDC(wheel);
  // On a palette screen the colours are read through the application's palette; the old one is put
  // back before the DC is released.
  HPALETTE old = AppPalette.palette ? SelectPalette(dc, AppPalette.palette, FALSE) : HPALETTE();
  COLORREF pixel = GetPixel(dc, x, y) & 0xFFFFFF;
  if (old) SelectPalette(dc, old, FALSE);
  ReleaseDC(wheel, dc);
  return pixel;
}

void ExpectWheelCells(MixColorsRequest* rq, int tolerance) {
  std::vector<COLORREF> pixels;
  RunScripted({[&](HWND d) {
                       HWND wheel = GetDlgItem(d, IDC_MIX_WHEEL);
                       // Painting is forced here, since the pixels are read at once.
                       UpdateWindow(d);
                       for (const WheelCell& cell : kWheelCells) pixels.push_back(WheelPixel(wheel, cell));
                     },
                     Press(IDCANCEL)},
                    [rq] { return RunMixColorsDialog(HWND(), rq); });
  // Without this a step that never ran would leave the list empty and the loop would check
  // nothing.
  ASSERT_EQ(pixels.size(), std::size(kWheelCells));
  for (size_t i = 0; i < pixels.size(); ++i) {
    const WheelCell& cell = kWheelCells[i];
    int16_t r, g, b;
    // The wheel is compared at lightness 100, the middle of the range, where the hues are purest.
    HslToRgb(cell.hue, cell.saturation, 100, &r, &g, &b);
    EXPECT_NEAR(GetRValue(pixels[i]), r, tolerance) << cell.sector << " " << cell.ring;
    EXPECT_NEAR(GetGValue(pixels[i]), g, tolerance) << cell.sector << " " << cell.ring;
    EXPECT_NEAR(GetBValue(pixels[i]), b, tolerance) << cell.sector << " " << cell.ring;
  }
}

TEST_F(MixColorsTest, WheelPixelsShowTheirSectorsAndRings) {
  MixColorsRequest rq = Request(kMixPreferredModel);
  ExpectWheelCells(&rq, 0);
}

// At 256 colours with the colour-cube palette the wheel is dithered to the
// cube: each pixel is within one cube step of its colour.
TEST_F(MixColorsTest, At256ColoursTheWheelIsDithered) {
  ASSERT_TRUE(GdiCreateScreen(1024, 768, 8));
  CountDisplayColors(8, 1);
  // The preference must be set before the output mode is chosen, and the palette is created after
  // both.
  FramePreferences.dither = 1;
  ChooseOutputMode();
  CreateAppPalette();
  // Restores the 24-bit screen in a destructor, because a failed assertion leaves the test early
  // and later tests need that screen.
  struct Restore {
    ~Restore() {
      FramePreferences.dither = 0;
      GdiCreateScreen(1024, 768, 24);
      CountDisplayColors(24, 1);
      ChooseOutputMode();
    }
  } restore;
  ASSERT_TRUE(AppPalette.palette);
  ASSERT_TRUE(AppPalette.cubeLayout);
  // Steps of 51 divide 0 to 255 into five parts, which makes six levels for a channel.
  constexpr int kCubeStep = 51;
  MixColorsRequest rq = Request(kMixPreferredModel);
  ExpectWheelCells(&rq, kCubeStep);
}

TEST_F(MixColorsTest, CancelAfterApplyKeepsTheObjectsColour) {
  DrawRectangleAt(0);
  SelectOnly(1, 0);
  AttributeSet before;
  // Saved before the dialog runs, for the comparison at the end.
  SaveAttributes(&before);
  DialogColor = kWhite;
  MixColorsRequest rq = Request(CM_CMYK, kWhite, MIX_APPLY_FILL);
  EXPECT_EQ(Run(&rq, {TypeInto(Field(0), "100"), Focus(Field(1)), Press(IDC_MIX_APPLY), Press(IDCANCEL)}), 0);
  // The object is fetched after the dialog has closed, so it shows what Apply left behind. The
  // fill is searched from behind the instance header up to the object's end.
  const uint16_t* object = Live(1)[0];
  const uint16_t* fill = FindFillAtom(object + kInstHeaderWords, object + AtomLength(object));
  ASSERT_TRUE(fill);
  ColorValue applied = AtomColorValue(fill, kColorValueByte);
  EXPECT_EQ(applied.cyan, 200);
  EXPECT_EQ(applied.magenta, 0);
  EXPECT_EQ(applied.tint, 200);
  // Cancel takes back the dialog's colour and the current attributes, but not what Apply has done
  // to the object.
  EXPECT_EQ(std::memcmp(&DialogColor, &kWhite, sizeof kWhite), 0) << "the picked colour is the starting one again";
  AttributeSet after;
  SaveAttributes(&after);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

// The Name row shows for modes 0 and 1 only; an emptied name is "Unnamed".
TEST_F(MixColorsTest, TheNameRowShowsForNamedColours) {
  for (int16_t mode : {int16_t(0), int16_t(1), int16_t(2)}) {
    MixColorsRequest rq = Request(CM_CMYK);
    rq.mode = mode;
    std::snprintf(rq.name, sizeof rq.name, "Teal");
    bool shown = false;
    std::vector<Step> steps = {Check([&](HWND d) { shown = IsWindowVisible(GetDlgItem(d, IDC_MIX_NAME)); })};
    // In mode 2 the name field is hidden, so it is not typed into, and the name in the request has
    // to come back untouched.
    if (mode != 2) steps.insert(steps.end(), {Focus(IDC_MIX_NAME), TypeInto(IDC_MIX_NAME, "")});
    steps.insert(steps.end(), {Focus(IDOK), Press(IDOK)});
    EXPECT_EQ(Run(&rq, steps), 1);
    EXPECT_EQ(shown, mode != 2) << mode;
    EXPECT_STREQ(rq.name, mode != 2 ? "Unnamed" : "Teal") << mode;
  }
}

// The Named Colors dialog's Mix command runs the mixer over the entry's
// colour and name and takes both back with the colour's key.
TEST_F(MixColorsTest, MixingANamedColourReturnsItsColourAndName) {
  SetModelSetting("CMYK");
  ColorSetRequest entry{};
  entry.color = kWhite;
  std::snprintf(entry.name, sizeof entry.name, "Paper");
  std::string shownName;
  // The focus moves from the name to the first field and then to OK, so that both typed entries
  // are taken before the dialog closes.
  EXPECT_EQ(RunScripted({Check([&](HWND d) { shownName = DialogItemText(d, IDC_MIX_NAME); }), Focus(IDC_MIX_NAME),
                         TypeInto(IDC_MIX_NAME, "Sky"), Focus(Field(0)), TypeInto(Field(0), "40"), Focus(IDOK),
                         Press(IDOK)},
                        [&] { return MixNamedColor(HWND(), &entry); }),
            1);
  EXPECT_EQ(shownName, "Paper");
  EXPECT_STREQ(entry.name, "Sky");
  // 40 percent in half-percent units.
  EXPECT_EQ(entry.color.cyan, 80);
  // The key is worked out again from the new colour: cyan has the hue 180.
  EXPECT_EQ(entry.hue, 180);
}

TEST(MixerInstanceList, RecordsAreKeptPerWindowAndRemoved) {
  // A null head is the empty list. The window handles below are mere numbers serving as keys.
  HGLOBAL head{};
  MixerState a, b;
  InitMixerState(&a);
  InitMixerState(&b);
  b.model = CM_HSV;
  ASSERT_EQ(AddInstData(&head, HWND(uint16_t(101)), &a, sizeof a), 0);
  ASSERT_EQ(AddInstData(&head, HWND(uint16_t(102)), &b, sizeof b), 0);
  MixerState out{};
  EXPECT_EQ(GetInstData(head, HWND(uint16_t(102)), &out, sizeof out), 0);
  EXPECT_EQ(out.model, CM_HSV);
  // 0 means that the record was found, 1 that the window has none; the list's other functions
  // report in the same way.
  EXPECT_EQ(GetInstData(head, HWND(uint16_t(103)), &out, sizeof out), 1);
  a.channels[0] = 77;
  EXPECT_EQ(SetInstData(head, HWND(uint16_t(101)), &a, sizeof a), 0);
  EXPECT_EQ(GetInstData(head, HWND(uint16_t(101)), &out, sizeof out), 0);
  EXPECT_EQ(out.channels[0], 77);
  // The marker still has the value InitMixerState gave it, so the whole record went through the
  // list, not just the changed channel.
  EXPECT_EQ(out.markerX, -1);
  // Removing the first and then the last node leaves the list empty.
  EXPECT_EQ(DelInstData(&head, HWND(uint16_t(101))), 0);
  EXPECT_EQ(GetInstData(head, HWND(uint16_t(101)), &out, sizeof out), 1);
  EXPECT_EQ(GetInstData(head, HWND(uint16_t(102)), &out, sizeof out), 0);
  EXPECT_EQ(DelInstData(&head, HWND(uint16_t(103))), 1);
  EXPECT_EQ(DelInstData(&head, HWND(uint16_t(102))), 0);
  // Removing the last record sets the head back to null, which is what the tear-down of
  // MixColorsTest looks for.
  EXPECT_FALSE(head);
}

}  // namespace
