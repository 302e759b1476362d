// The text tool's handler. Until the text tool is built this is its least
// form: it takes no event, so choosing the tool edits nothing.
#pragma once

#include <cstdint>

#include "base/toolevent.h"

// Kinds beyond the tool events: requests of other subsystems.
constexpr int16_t kTextTakeUpSelection = 26;  // the tool takes up the selected text

void TextToolEvent(int16_t kind, MouseEvent* event);
