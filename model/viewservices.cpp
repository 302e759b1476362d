#include "model/viewservices.h"

namespace {

void NoRender(short, RenderRequest*) {}
void NoSetup(short) {}
void NoMapping(short, Coord x, Coord y, short out[2]) {
  out[0] = x;
  out[1] = y;
}
short NoLength(short, short pixels) { return pixels; }
void NoPageArea(short, HDC) {}

}  // namespace

ViewServiceTable ViewServices{NoRender, NoRender, NoSetup, NoMapping, NoLength, NoPageArea, nullptr};
