// The tools' state at start-up, kept apart from the start-up's other steps
// because the tools' header and the editing engine's do not go together.
#pragma once

#include <cstdint>

// The tool the program starts with: Selection.
constexpr int16_t kStartTool = 0;

// Selection is current and Space returns to the Rectangle tool.
void SetToolDefaults();
// SetCurrentTool of the tools.
void MakeToolCurrent(int16_t tool);
