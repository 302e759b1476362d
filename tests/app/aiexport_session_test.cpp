// Export as an Illustrator file, as a user does it: a rectangle drawn with
// the Rectangle tool, File Export with the Illustrator type, a name typed
// into the dialog; the file's lines hold the rectangle's points.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../support/printjob.h"
#include "app/document/filedialogs.h"
#include "base/commandids.h"
#include "base/toolevent.h"
#include "session_fixture.h"

namespace {

using namespace session;

// Drives a whole program session by numbered steps: a tool is picked, a rectangle dragged, a
// snapshot of the drawing taken, and then the export dialog is filled in and the program left. The
// expected point lines are built from the snapshot's own atoms, so the test follows the
// coordinates the tool really produced. Globals carry the path, title and snapshot, because the
// step function captures nothing. Text after the file's last CR LF is dropped when it is split, so
// the trailer line must be ended too.
std::vector<std::string> FileLines(const std::string& path) {
  std::string text = printjob::ReadFile(path);
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

// Coordinates are shifted by 13824 and divided by 16: an atom's 0 is written as 864.000 and its
// -13824 as 0.000.
std::string PointLine(const uint16_t* point, char op) {
  char line[64];
  std::snprintf(line, sizeof line, "%.3f %.3f %c", (AtomShort(point, kPointX) + 13824) / 16.0,
                (AtomShort(point, kPointY) + 13824) / 16.0, op);
  return line;
}

std::string g_exportPath, g_title;
Seen g_drawn;

TEST_F(Session, ARectangleIsExportedAsAnIllustratorFile) {
  ScratchDirectory scratch;
  WriteSessionSettings(scratch.path);
  g_exportPath = scratch.path + "/drawn.ai";
  // Set before the session starts, as no step picks a type in the dialog.
  FileDialogChoices.lastExportType = kTypeIllustrator;
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ClickAt(ToolButtonPoint(kToolRectangle)); break;
                case 1: DragInView(60, 60, 200, 160); break;
                case 2:
                  g_drawn = Look();
                  ChooseMenuCommand(CMD_EXPORT);
                  break;
                case 3: TypeIntoTheFileDialog(g_exportPath.c_str(), &g_title); break;
                case 4: ExitWithoutSaving(); break;
                default: break;
              }
            }),
            0);
  EXPECT_EQ(g_title, "Export");
  // Boxes with other captions are tolerated; a last box captioned Export would be the export's own
  // complaint.
  EXPECT_TRUE(MessageBoxJournal().empty() || MessageBoxJournal().back().caption != "Export");
  ASSERT_EQ(g_drawn.objects.size(), 1u);
  ASSERT_EQ(g_drawn.objects.begin()->second.size(), 1u);
  const uint16_t* path = g_drawn.objects.begin()->second[0].data();
  const uint16_t* subpath = path + kInstHeaderWords;

  // The point lines the rectangle's atoms give, in order.
  std::vector<std::string> expected;
  for (const uint16_t* a : ChildAtoms(subpath, kSubpathHeaderWords)) {
    const uint8_t type = AtomTypeByte(a);
    if (type == AT_START_POINT || type == AT_MOVE_TO) expected.push_back(PointLine(a, 'm'));
    if (type == AT_LINE_TO) expected.push_back(PointLine(a, 'l'));
  }
  // The four corners and the first one again.
  ASSERT_EQ(expected.size(), 5u);

  std::vector<std::string> lines = FileLines(g_exportPath);
  // The fixed index 2 and the last line but one are read below, so the length is checked first.
  ASSERT_GT(lines.size(), 14u);
  EXPECT_EQ(lines.front(), "%!PS-Adobe-2.0");
  EXPECT_EQ(lines[2], "%%Title: " + g_exportPath);
  EXPECT_EQ(lines.back(), "%%Trailer");
  std::vector<std::string> points;
  // A point line ends in a lone m or l after a space, which keeps out words that merely end in
  // these letters. The file's order is kept, so the comparison covers it as well.
  for (const std::string& l : lines)
    if (l.size() > 2 && (l.back() == 'm' || l.back() == 'l') && l[l.size() - 2] == ' ') points.push_back(l);
  EXPECT_EQ(points, expected);
  // The rectangle comes back to its first corner: a closed painting operator.
  const std::string& paint = lines[lines.size() - 2];
  ASSERT_EQ(paint.size(), 1u);
  EXPECT_NE(std::string("bfsn").find(paint[0]), std::string::npos) << paint;
}

}  // namespace
