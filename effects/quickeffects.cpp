/*
 * Holds the rows of the quick-effect list, the refusal flag and the message texts. Each row ties a
 * text id to a preview picture, a sound and a recipe, so a chosen row leads straight to the
 * function to call. The same rows feed the string table, which lets the recipes title their
 * refusals by row id. Registration has to come before those ids are looked up.
 */
#include "effects/quickeffects.h"

#include <iterator>

#include "base/res/strings.h"

// Tells a refusal from a success, since a refusing recipe answers 0 as well. RecipeFitInsideOval
// also reads it between its two steps.
int16_t QuickEffectFailed = 0;

// A heading has a null recipe, so test that before calling. The name ids are repeated as constants
// beside the recipes and must change together. In each effect row the preview id is the name id
// plus 3030, as 172 gives 3202.
const QuickEffectRow QuickEffectTable[kQuickEffectRows] = {
    {170, "Shading effects", 0, 0, nullptr},
    {172, "  Chrome", 3202, 5, RecipeChrome},
    {174, "  Blue Steel", 3204, 5, RecipeBlueSteel},
    {176, "  Glow", 3206, 5, RecipeGlow},
    {178, "  Backlight", 3208, 5, RecipeBacklight},
    {180, "  Reflection", 3210, 5, RecipeReflection},
    {182, "  Simple emboss", 3212, 5, RecipeSimpleEmboss},
    {184, "  Fancy emboss", 3214, 5, RecipeFancyEmboss},
    {186, "  Standard extrude", 3216, 5, RecipeStandardExtrude},
    {188, "  Shaded depth", 3218, 5, RecipeShadedDepth},
    {190, "Text effects", 0, 0, nullptr},
    {191, "  Three dimensional", 3221, 5, RecipeThreeDimensional},
    {192, "  Fit between corners", 3222, 5, RecipeFitBetweenCorners},
    {194, "  Fit inside circle", 3224, 5, RecipeFitInsideCircle},
    {196, "  Fit inside oval", 3226, 5, RecipeFitInsideOval},
    {198, "  Fit around circle", 3228, 5, RecipeFitAroundCircle},
    {200, "Shadows", 0, 0, nullptr},
    {202, "  Drop shadow", 3232, 5, RecipeDropShadow},
    {204, "  Tilted shadow", 3234, 5, RecipeTiltedShadow},
    {206, "  Skewed shadow", 3236, 5, RecipeSkewedShadow},
    {208, "  Transparent", 3238, 5, RecipeTransparent},
    {210, "Fills", 0, 0, nullptr},
    {212, "  Clouds", 3242, 5, RecipeClouds},
    {214, "  Dark wood", 3244, 5, RecipeDarkWood},
    {216, "  Light wood", 3246, 5, RecipeLightWood},
    {218, "  Fancy stuff", 3248, 5, RecipeFancyStuff},
    {220, "  Bad reception", 3250, 5, RecipeBadReception},
    {222, "  Cowhide", 3252, 6, RecipeCowhide},
    {224, "  Red stone", 3254, 5, RecipeRedStone},
    {226, "Sweeps", 0, 0, nullptr},
    {228, "  Quarter sweep", 3258, 5, RecipeQuarterSweep},
    {230, "  Full sweep", 3260, 5, RecipeFullSweep},
    {232, "  Swoosh", 3262, 8, RecipeSwoosh},
    {234, "Bitmap effects", 0, 0, nullptr},
    {236, "  Spatters", 3266, 5, RecipeSpatters},
    {238, "  Rain on glass", 3268, 9, RecipeRainOnGlass},
    {240, "  Shower glass", 3270, 9, RecipeShowerGlass},
    {242, "  Frosted glass", 3272, 7, RecipeFrostedGlass},
    {244, "  Blobby", 3274, 5, RecipeBlobby},
    {246, "  Mirage", 3276, 5, RecipeMirage},
    {248, "  Mosaic", 3278, 5, RecipeMosaic},
};

void RegisterQuickEffectStrings() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Static, so the array outlives the call; 41 rows and 3 messages make 44 entries, all filled
  // below.
  static StringResource strings[kQuickEffectRows + 3];
  for (int i = 0; i < kQuickEffectRows; ++i)
    strings[i] = StringResource{QuickEffectTable[i].name, QuickEffectTable[i].text};
  strings[kQuickEffectRows] = StringResource{kQuickEffectFailedMessage,
                                             "This quick effect has failed.  Use\nUndo (under the Edit menu)\nto "
                                             "reverse the effect."};
  strings[kQuickEffectRows + 1] = StringResource{kQuickMsgOneBitmap, "Select one bitmap."};
  strings[kQuickEffectRows + 2] = StringResource{kQuickMsgOneTextOrPath, "Select one block of text or one path."};
  KernelRegisterStringTable(AppInstance, strings, std::size(strings));
}
