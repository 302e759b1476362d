/*
 * Default view services that report the table's name through ServiceNotInstalled and, where a
 * result is due, hand the input back unchanged.
 */
#include "model/viewservices.h"

#include "base/standins.h"

namespace {

constexpr char kTable[] = "ViewServices";

void NoRender(short, RenderRequest*) { ServiceNotInstalled(kTable); }
void NoSetup(short) { ServiceNotInstalled(kTable); }
// Fills both elements of out in case ServiceNotInstalled returns.
void NoMapping(short, Coord x, Coord y, short out[2]) {
  ServiceNotInstalled(kTable);
  out[0] = x;
  out[1] = y;
}
short NoLength(short, short pixels) {
  ServiceNotInstalled(kTable);
  return pixels;
}
void NoPageArea(short, HDC) { ServiceNotInstalled(kTable); }

}  // namespace

// The last entry has no reporting default and starts null.
ViewServiceTable ViewServices{NoRender, NoRender, NoSetup, NoMapping, NoLength, NoPageArea, nullptr};
