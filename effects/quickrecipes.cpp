// The quick-effect recipes. Each is a stand-in until its recipe is built:
// it changes nothing, notes its name in the stand-in journal and answers a
// failure, so that the apply sequence reports the effect as failed.
#include "base/standins.h"
#include "effects/quickeffects.h"

namespace {

constexpr uint16_t kRecipeNotBuilt = 0x8000;

uint16_t NotBuilt(const char* name) {
  RecordEntryCall(name);
  return kRecipeNotBuilt;
}

}  // namespace

uint16_t RecipeChrome() { return NotBuilt("RecipeChrome"); }
uint16_t RecipeBlueSteel() { return NotBuilt("RecipeBlueSteel"); }
uint16_t RecipeGlow() { return NotBuilt("RecipeGlow"); }
uint16_t RecipeBacklight() { return NotBuilt("RecipeBacklight"); }
uint16_t RecipeReflection() { return NotBuilt("RecipeReflection"); }
uint16_t RecipeSimpleEmboss() { return NotBuilt("RecipeSimpleEmboss"); }
uint16_t RecipeFancyEmboss() { return NotBuilt("RecipeFancyEmboss"); }
uint16_t RecipeStandardExtrude() { return NotBuilt("RecipeStandardExtrude"); }
uint16_t RecipeShadedDepth() { return NotBuilt("RecipeShadedDepth"); }
uint16_t RecipeThreeDimensional() { return NotBuilt("RecipeThreeDimensional"); }
uint16_t RecipeFitBetweenCorners() { return NotBuilt("RecipeFitBetweenCorners"); }
uint16_t RecipeFitInsideCircle() { return NotBuilt("RecipeFitInsideCircle"); }
uint16_t RecipeFitInsideOval() { return NotBuilt("RecipeFitInsideOval"); }
uint16_t RecipeFitAroundCircle() { return NotBuilt("RecipeFitAroundCircle"); }
uint16_t RecipeDropShadow() { return NotBuilt("RecipeDropShadow"); }
uint16_t RecipeTiltedShadow() { return NotBuilt("RecipeTiltedShadow"); }
uint16_t RecipeSkewedShadow() { return NotBuilt("RecipeSkewedShadow"); }
uint16_t RecipeTransparent() { return NotBuilt("RecipeTransparent"); }
uint16_t RecipeClouds() { return NotBuilt("RecipeClouds"); }
uint16_t RecipeDarkWood() { return NotBuilt("RecipeDarkWood"); }
uint16_t RecipeLightWood() { return NotBuilt("RecipeLightWood"); }
uint16_t RecipeFancyStuff() { return NotBuilt("RecipeFancyStuff"); }
uint16_t RecipeBadReception() { return NotBuilt("RecipeBadReception"); }
uint16_t RecipeCowhide() { return NotBuilt("RecipeCowhide"); }
uint16_t RecipeRedStone() { return NotBuilt("RecipeRedStone"); }
uint16_t RecipeQuarterSweep() { return NotBuilt("RecipeQuarterSweep"); }
uint16_t RecipeFullSweep() { return NotBuilt("RecipeFullSweep"); }
uint16_t RecipeSwoosh() { return NotBuilt("RecipeSwoosh"); }
uint16_t RecipeSpatters() { return NotBuilt("RecipeSpatters"); }
uint16_t RecipeRainOnGlass() { return NotBuilt("RecipeRainOnGlass"); }
uint16_t RecipeShowerGlass() { return NotBuilt("RecipeShowerGlass"); }
uint16_t RecipeFrostedGlass() { return NotBuilt("RecipeFrostedGlass"); }
uint16_t RecipeBlobby() { return NotBuilt("RecipeBlobby"); }
uint16_t RecipeMirage() { return NotBuilt("RecipeMirage"); }
uint16_t RecipeMosaic() { return NotBuilt("RecipeMosaic"); }
