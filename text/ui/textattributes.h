// Applying changed text attributes: the current text attributes (the
// current font and TextSettings) written into the style runs of the
// affected characters, with runs split at the ends of the range and merged
// again, the characters measured and the block laid out anew. A change that
// would put characters off the page is undone with a message.
//
// The change mask uses the bits of TextAttributeRecord (kTAttr*).
#pragma once

#include <cstdint>

#include "model/textservices.h"

struct TextDrawingSettings;
struct TextEditState;

// Where the current text attributes keep the values TextDrawingSettings
// has no own name for.
constexpr int kTextLetterSpacingWord = 0;
constexpr int kTextWordSpacingWord = 1;
constexpr int kTextLineSpacingWord = 2;
constexpr int kTextBaselineShiftWord = 3;
// TextSettings.byte3: a size change scales the spacings with it.
bool AutoUpdateSpacing();
void SetAutoUpdateSpacing(bool on);

// The groups that belong to whole paragraphs.
constexpr uint16_t kParagraphGroups = 0x040 | 0x400;

// The values a change writes: a font and the text settings.
struct TextValues {
  FontCatalogEntry font;
  const TextDrawingSettings* settings;
};
// The current text attributes as TextValues.
TextValues CurrentTextValues();

// The four spacings of the settings scaled by newSize / oldSize (each
// truncated), as auto-update spacing does for a size change.
void RescaleSpacings(TextDrawingSettings* settings, int16_t oldSize, int16_t newSize);

// Writes the groups of the mask into one run (12 words).
void ApplyAttributesToRun(uint16_t* run, uint16_t mask, const TextValues& values);
// Inserts a copy of run at position (a child boundary of the object's line
// atom) and applies the mask to the copy: the words inserted, or 0 when
// the object cannot grow (message shown).
uint16_t SplitRunAt(uint16_t* object, uint16_t* position, const uint16_t* run, uint16_t mask,
                    const TextValues& values);
// Removes the runs of the line atom that nothing follows before the next
// run and the runs that repeat the run in force before them.
void MergeRuns(uint16_t* object, uint16_t* line);

// Which characters a change affects.
enum ApplyScope : int16_t {
  kScopeSelected = 0,   // the characters marked selected
  kScopeEditor = 1,     // the open block's selection
  kScopeParagraph = 2,  // the paragraph around the caret mark only
};
// Applies the mask to the block; editor is the open block's state or null.
// 1 on success; 0 when the change was undone (message shown).
int ApplyAttributesToBlock(uint16_t mask, uint16_t* line, uint16_t* object, int16_t scope, TextEditState* editor);

// The change goes to the open block (its selection, the caret's paragraph,
// pending attributes for the next characters typed, or the empty block's
// run), else to every selected text object as one undoable step. 0.
uint16_t ApplyTextAttributes(uint16_t mask);

// The pending changes given to the next character typed: set when a
// change reaches an open block without a selection.
void ApplyPendingValues(uint16_t* run, uint16_t mask);

// Installs ApplyPendingValues as the editor's pending-attribute hook.
void InstallTextAttributeServices();
