// File > Import of raster pictures on the headless screen: a BMP, a GIF, a
// TIFF, a PCX and a MacPaint file each become one bitmap object holding the
// picture's pixels, found by their contents whatever the chosen entry.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "model/bitmaps.h"
#include "session_fixture.h"

namespace {

using namespace session;

struct ImportCase {
  const char* name;
  const char* convert;  // ImageMagick's output form for the picture
  int entry;            // the import list's entry of the type
  int width, height;
};

std::string g_path;
int g_entry = 0;
std::string g_title;
std::vector<std::string> g_messages;
size_t g_objects = 0;
int32_t g_width = 0, g_height = 0;

std::vector<std::string> JournalTexts() {
  std::vector<std::string> texts;
  for (const MessageBoxRecord& m : MessageBoxJournal()) texts.push_back(m.text);
  return texts;
}

void ImportScript(int step) {
  switch (step) {
    case 0: ChooseFromTheFileMenu('I'); break;
    case 1: {
      HWND dialog = GetActiveWindow();
      SendDlgItemMessage(dialog, cmb1, CB_SETCURSEL, WPARAM(g_entry), 0);
      SendMessage(dialog, WM_COMMAND, cmb1, MAKELPARAM(0, CBN_SELCHANGE));
      MessageBoxJournalClear();
      TypeIntoTheFileDialog(g_path.c_str(), &g_title);
      break;
    }
    case 2: {
      g_messages = JournalTexts();
      g_objects = Look().objects.size();
      // The object's picture is the bitmap table's entry.
      if (BitmapEntry* e = GetBitmapEntry(1); e && e->header) {
        if (const auto* p = static_cast<const uint8_t*>(GlobalLock(e->header))) {
          g_width = int32_t(p[4] | p[5] << 8 | p[6] << 16 | p[7] << 24);
          g_height = int32_t(p[8] | p[9] << 8 | p[10] << 16 | p[11] << 24);
          GlobalUnlock(e->header);
        }
      }
      ExitWithoutSaving();
      break;
    }
    default: break;
  }
}

TEST_F(Session, FileImportPlacesRasterPicturesAsBitmapObjects) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick missing";
  const ImportCase cases[] = {
      {"picture.bmp", "BMP3", 3, 40, 30},  {"picture.tif", "TIFF", 4, 40, 30},  {"picture.pcx", "PCX", 5, 40, 30},
      {"picture.gif", "GIF87", 6, 40, 30}, {"picture.mac", "", 7, 576, 720},
      // A GIF named as a BMP and chosen under the BMP entry is still read as a GIF.
      {"gif-inside.bmp", "GIF87", 3, 40, 30},
  };
  for (const ImportCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    WriteSessionSettings(scratch.path);
    g_path = scratch.path + "/" + c.name;
    std::string make = *c.convert ? "convert -size 40x30 gradient:red-blue -colors 64 " + std::string(c.convert) + ":'" + g_path + "'"
                                  : "convert -size 576x720 xc:white -fill black -draw 'circle 99,99 150,150' pbm:- | pbmtomacp > '" +
                                        g_path + "'";
    ASSERT_EQ(std::system((make + " 2>/dev/null").c_str()), 0) << make;
    g_entry = c.entry;
    g_title.clear();
    g_messages.clear();
    g_objects = 0;
    g_width = g_height = 0;
    EXPECT_EQ(Run("", ImportScript), 0);
    EXPECT_EQ(g_title, "Import");
    EXPECT_TRUE(g_messages.empty()) << g_messages[0];
    EXPECT_EQ(g_objects, 1u);
    EXPECT_EQ(g_width, c.width);
    EXPECT_EQ(g_height, c.height);
  }
}

}  // namespace
