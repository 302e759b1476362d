// File > Import of a placeable metafile on the headless screen: the picture
// Inkscape wrote of a red rectangle and a blue circle becomes two path
// objects of one group, centred on the page and drawn in the view as libwmf
// draws the file, and one Undo takes them both away.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/settings.h"
#include "model/atoms.h"
#include "render/views.h"
#include "session_fixture.h"

namespace {

using namespace session;

std::string g_path;
std::string g_title;
std::vector<std::string> g_messages;
size_t g_imported = 0, g_afterUndo = 0;
std::vector<int16_t> g_groups;
int g_red = 0, g_blue = 0;

// Points of the SVG the picture was made from (pixels of 1/96 inch), in the
// part of the page the view shows: inside the red rectangle, inside the blue
// circle, on the empty page between them, and near the shapes' edges.
struct SamplePoint {
  int x, y;
};
constexpr SamplePoint kSamples[] = {{50, 30}, {150, 50}, {105, 15}, {20, 45}, {165, 35}};
std::vector<COLORREF> g_ours;

// What a pixel shows, coarsely: 'r'ed, 'b'lue, 'w'hite or 'o'ther.
char ColourClass(int r, int g, int b) {
  if (r > 200 && g < 80 && b < 80) return 'r';
  if (b > 200 && r < 80 && g < 80) return 'b';
  if (r > 200 && g > 200 && b > 200) return 'w';
  return 'o';
}

// Our view's pixels at the sample points: the picture is centred on the
// page at 12 drawing units to the SVG's pixel.
void SampleOurPixels() {
  const int left = CurrentPrintSettings.pageWidth / 2 - kPageBias - 1199;
  const int top = CurrentPrintSettings.pageHeight / 2 - kPageBias + 599;
  HDC dc = GetDC(ActiveViewWindow);
  for (const SamplePoint& p : kSamples) {
    short device[2];
    PageToDevicePoint(CurrentViewSlot, Coord(left + 12 * p.x), Coord(top - 12 * p.y), device);
    g_ours.push_back(GetPixel(dc, device[0], device[1]));
  }
  ReleaseDC(ActiveViewWindow, dc);
}

// libwmf's rendering of the file (wmf2gd, at 72 pixels to its inch of 96
// SVG pixels) at the sample points; empty when the tools are missing.
std::string LibwmfClasses(const std::string& wmf, const std::string& dir) {
  const std::string png = dir + "/libwmf.png", ppm = dir + "/libwmf.ppm";
  if (std::system(("wmf2gd -t png -o '" + png + "' '" + wmf + "' >/dev/null 2>&1 && convert '" + png +
                   "' -depth 8 ppm:'" + ppm + "' >/dev/null 2>&1").c_str()) != 0)
    return "";
  std::FILE* f = std::fopen(ppm.c_str(), "rb");
  if (!f) return "";
  int width = 0, height = 0, depth = 0;
  std::string classes;
  if (std::fscanf(f, "P6 %d %d %d", &width, &height, &depth) == 3 && std::fgetc(f) != EOF) {
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    if (std::fread(rgb.data(), 1, rgb.size(), f) == rgb.size())
      for (const SamplePoint& p : kSamples) {
        const int x = p.x * width / 200, y = p.y * height / 100;
        const unsigned char* c = &rgb[(size_t(y) * width + x) * 3];
        classes += ColourClass(c[0], c[1], c[2]);
      }
  }
  std::fclose(f);
  return classes;
}

void ImportScript(int step) {
  switch (step) {
    case 0: ChooseFromTheFileMenu('I'); break;
    case 1: {
      HWND dialog = GetActiveWindow();
      SendDlgItemMessage(dialog, cmb1, CB_SETCURSEL, 2, 0);  // the metafile entry
      SendMessage(dialog, WM_COMMAND, cmb1, MAKELPARAM(0, CBN_SELCHANGE));
      MessageBoxJournalClear();
      TypeIntoTheFileDialog(g_path.c_str(), &g_title);
      break;
    }
    case 2: {
      for (const MessageBoxRecord& m : MessageBoxJournal()) g_messages.push_back(m.text);
      Seen seen = Look();
      for (const auto& [layer, objects] : seen.objects)
        for (const std::vector<uint16_t>& o : objects) g_groups.push_back(AtomShort(o.data(), kInstGroupId));
      g_imported = g_groups.size();
      for (COLORREF c : seen.pixels) {
        if (GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60) ++g_red;
        if (GetBValue(c) > 200 && GetRValue(c) < 60 && GetGValue(c) < 60) ++g_blue;
      }
      SampleOurPixels();
      PressWith(VK_CONTROL, 'Z');
      break;
    }
    case 3: {
      size_t n = 0;
      for (const auto& [layer, objects] : Look().objects) n += objects.size();
      g_afterUndo = n;
      ExitWithoutSaving();
      break;
    }
    default: break;
  }
}

TEST_F(Session, FileImportOfAMetafileMakesItsShapesAsOneUndoStep) {
  ScratchDirectory scratch;
  WriteSessionSettings(scratch.path);
  g_path = scratch.path + "/shapes.wmf";
  std::filesystem::copy_file(std::filesystem::path(KWZ_TEST_DATA) / "wmf" / "shapes.wmf", g_path);
  EXPECT_EQ(Run("", ImportScript), 0);
  EXPECT_EQ(g_title, "Import");
  EXPECT_TRUE(g_messages.empty()) << g_messages[0];
  ASSERT_EQ(g_imported, 2u);
  EXPECT_EQ(g_groups[0], g_groups[1]) << "one group";
  EXPECT_GT(g_red, 100) << "the rectangle is drawn";
  EXPECT_GT(g_blue, 100) << "the circle is drawn";
  EXPECT_EQ(g_afterUndo, 0u);

  std::string ours;
  for (COLORREF c : g_ours) ours += ColourClass(GetRValue(c), GetGValue(c), GetBValue(c));
  EXPECT_EQ(ours, "rbwrb");
  // libwmf, another reader of the format, shows the same at those points.
  const std::string theirs = LibwmfClasses(g_path, scratch.path);
  if (theirs.empty()) GTEST_SKIP() << "wmf2gd or convert missing";
  EXPECT_EQ(ours, theirs);
}

}  // namespace
