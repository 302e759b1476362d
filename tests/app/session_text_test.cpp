// Text in the whole program on the headless screen: a drawing with text
// discarded for a new one, a saved drawing's glyph outlines, and the text
// dialogs and readouts as the user meets them.
#include <gtest/gtest.h>
#include <win16/win16.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/document.h"
#include "base/res/strings.h"
#include "base/toolevent.h"
#include "session_fixture.h"

namespace {

using namespace session;

// Each object of the layers that has the atom type.
int ObjectsOfType(const Seen& seen, uint8_t type) {
  int n = 0;
  for (const auto& [layer, objects] : seen.objects)
    for (const std::vector<uint16_t>& o : objects)
      if (AtomTypeByte(o.data()) == type) ++n;
  return n;
}

Seen g_withText, g_afterDiscard;
std::vector<MessageBoxRecord> g_boxes;
std::string g_documents;

// Text typed, the Selection tool chosen, Ctrl+N answered No: the new
// drawing takes a rectangle and is saved as the first one would be, and no
// box complains on the way.
TEST_F(Session, ADrawingWithTextIsDiscardedForANewOne) {
  DocumentsDirectory directory;
  ASSERT_FALSE(directory.path.empty());
  g_documents = directory.path;
  WriteSessionSettings(g_documents);
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ClickAt(ToolButtonPoint(kToolText)); break;
                case 1:
                  ClickInView(100, 100);
                  TypeKeys("hi");
                  break;
                case 2: ClickAt(ToolButtonPoint(kToolSelection)); break;
                case 3:
                  g_withText = Look();
                  MessageBoxJournalClear();
                  MessageBoxScriptAnswers({IDNO});
                  PressWith(VK_CONTROL, 'N');
                  break;
                case 4: ClickAt(ToolButtonPoint(kToolRectangle)); break;
                case 5: DragInView(100, 100, 200, 180); break;
                case 6:
                  g_afterDiscard = Look();
                  ChooseFromTheFileMenu(kMnemonicSaveAs);
                  break;
                case 7: {
                  std::string title;
                  TypeIntoTheFileDialog((g_documents + "/after").c_str(), &title);
                  break;
                }
                case 8:
                  g_boxes = MessageBoxJournal();
                  ExitThroughTheFileMenu();
                  break;
                default: break;
              }
            }),
            0);
  EXPECT_EQ(ObjectsOfType(g_withText, AT_INSTTEXT), 1);
  ASSERT_GE(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].text, LoadStringStatic(IDS_SAVE_CHANGES));
  for (size_t i = 1; i < g_boxes.size(); ++i) ADD_FAILURE() << g_boxes[i].caption << ": " << g_boxes[i].text;
  EXPECT_EQ(ObjectsOfType(g_afterDiscard, AT_INSTTEXT), 0);
  ASSERT_EQ(g_afterDiscard.objects.size(), 1u);
  EXPECT_EQ(g_afterDiscard.objects.begin()->second.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(g_documents + "/AFTER.KWZ"));
}

}  // namespace
