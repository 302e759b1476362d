// The quick effects: one-click effects offered by the Quick Vexo dialog,
// each a recipe that replays the program's own operations on the current
// selection inside one compound change.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "model/colormodel.h"

// A recipe takes no arguments and answers 0 for success. A recipe that
// refused with its own message sets QuickEffectFailed and answers 0.
using QuickEffectRecipe = uint16_t (*)();

struct QuickEffectRow {
  uint16_t name;           // string id of the row's text
  const char* text;        // effect names carry two leading blanks, headings none
  uint16_t preview;        // bitmap resource id of the preview picture, 0 for a heading
  uint16_t sound;          // event sound played after success, 0 for a heading
  QuickEffectRecipe recipe;  // null for a heading
};

constexpr int kQuickEffectRows = 41;
// The rows in list order: six headings and 35 effects.
extern const QuickEffectRow QuickEffectTable[kQuickEffectRows];

// 1 once a recipe has shown its own refusal message; the apply sequence
// clears it before every recipe.
extern int16_t QuickEffectFailed;

// "This quick effect has failed..." shown for a failed recipe without a
// message of its own.
constexpr UINT kQuickEffectFailedMessage = 4100;
// The recipes' own refusals: "Select one bitmap." and "Select one block
// of text or one path."
constexpr UINT kQuickMsgOneBitmap = 4105;
constexpr UINT kQuickMsgOneTextOrPath = 4116;
// The first and last preview picture ids.
constexpr uint16_t kFirstQuickPreview = 3202;
constexpr uint16_t kLastQuickPreview = 3278;

// Registers the row texts and the recipes' messages under AppInstance once.
void RegisterQuickEffectStrings();

// The recipes, one per effect row.
uint16_t RecipeChrome();
uint16_t RecipeBlueSteel();
uint16_t RecipeGlow();
uint16_t RecipeBacklight();
uint16_t RecipeReflection();
uint16_t RecipeSimpleEmboss();
uint16_t RecipeFancyEmboss();
uint16_t RecipeStandardExtrude();
uint16_t RecipeShadedDepth();
uint16_t RecipeThreeDimensional();
uint16_t RecipeFitBetweenCorners();
uint16_t RecipeFitInsideCircle();
uint16_t RecipeFitInsideOval();
uint16_t RecipeFitAroundCircle();
uint16_t RecipeDropShadow();
uint16_t RecipeTiltedShadow();
uint16_t RecipeSkewedShadow();
uint16_t RecipeTransparent();
uint16_t RecipeClouds();
uint16_t RecipeDarkWood();
uint16_t RecipeLightWood();
uint16_t RecipeFancyStuff();
uint16_t RecipeBadReception();
uint16_t RecipeCowhide();
uint16_t RecipeRedStone();
uint16_t RecipeQuarterSweep();
uint16_t RecipeFullSweep();
uint16_t RecipeSwoosh();
uint16_t RecipeSpatters();
uint16_t RecipeRainOnGlass();
uint16_t RecipeShowerGlass();
uint16_t RecipeFrostedGlass();
uint16_t RecipeBlobby();
uint16_t RecipeMirage();
uint16_t RecipeMosaic();

// ---- Building blocks the recipes share --------------------------------------------------

// A colour of the four inks in percent: each ink twice the percentage,
// tint 200.
ColorValue MakeCmykColor(double cyan, double magenta, double yellow, double black);
// Every plain fill and plain line of the selected objects moves the
// fraction of the way from its lightness to the target (0 black, 1 white),
// a line from the last plain fill before it in its container (or from
// SavedFillColor's default); one edit of the editing engine, its status.
uint16_t RecolorSelection(double target, double fraction);
// The colour of the last plain fill the recolour pass met.
extern ColorValue SavedFillColor;
