// The Quick Vexo dialog's preview pictures, built at registration as bitmap
// resources under the preview ids of the quick-effect table: a sample shape
// on white, drawn in the manner of its group of effects (a shaded oval, a
// block letter, a shape over its shadow, a striped fill, a swept ring, a
// mosaic of cells) in a colour of its own.
#pragma once

// The pictures' size in pixels.
constexpr int kQuickPreviewWidth = 96;
constexpr int kQuickPreviewHeight = 64;

// Registers the 35 pictures under AppInstance once.
void RegisterQuickEffectPreviews();
