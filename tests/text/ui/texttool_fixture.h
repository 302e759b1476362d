// The Text tool driven by its events over a drawing with the undo ring:
// the current font is Liberation Sans at 24 points, the tool and its hooks
// start afresh, and everything is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/atombuffer.h"
#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/settings.h"
#include "base/toolevent.h"
#include "model/liststore.h"
#include "model/modify.h"
#include "model/select.h"
#include "text/textedit.h"
#include "text/textobject.h"
#include "text/ui/texttool.h"
#include "tests/text/textfixture.h"

namespace textfixture {

class TextToolTest : public TextSettingsTest {
 protected:
  void SetUp() override {
    TextSettingsTest::SetUp();
    ownBuffer = !AtomBuffer;
    ASSERT_EQ(AllocAtomBuffer(), 0u);
    ListCurrentLayer = 1;
    FramePreferences.undoSteps = 8;
    ResetModifyHooks();
    ASSERT_EQ(Modify(MK_INITIALISE, nullptr), 0);
    ResetTextTool();
    savedHooks = TextToolHooks;
    TextToolHooks = TextToolHookTable{};
  }
  void TearDown() override {
    ResetTextTool();
    TextToolHooks = savedHooks;
    Modify(MK_FREE, nullptr);
    if (ownBuffer) FreeAtomBuffer();
    ObjectsSelected = 0;
    TextSettingsTest::TearDown();
  }
  void Send(int16_t kind, int16_t keys = 0, int16_t x = 0, int16_t y = 0, int16_t view = 0) {
    MouseEvent e{keys, x, y, view};
    TextToolEvent(kind, &e);
  }
  void Click(int16_t x, int16_t y) {
    Send(TE_LEFT_DOWN, kKeyLeftBit, x, y);
    Send(TE_LEFT_UP, 0, x, y);
  }
  void Type(const std::string& text) {
    for (char ch : text) Send(TE_CHARACTER, int16_t(uint8_t(ch)), 0, 0, kCharacterTyped);
  }
  void Undo() { ASSERT_LT(Modify(MK_UNDO, nullptr), 0x4000); }

  TextToolHookTable savedHooks{};
  bool ownBuffer = false;
};

}  // namespace textfixture
