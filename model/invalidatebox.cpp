/*
 * Maps a box of the drawing to a pixel rectangle in each open drawing view and asks for its
 * repainting there.
 */
#include "model/invalidatebox.h"

#include "base/viewtable.h"
#include "model/viewservices.h"

void InvalidateBox(const Box* box, int16_t inflate) {
  if (!box || box->xmax < box->xmin || box->ymax < box->ymin) return;
  for (int slot = kFirstDrawingSlot; slot <= kLastDrawingSlot; ++slot) {
    const ViewSlot& view = ViewSlots[slot];
    if (!view.inUse || !view.window) continue;
    short topLeft[2], bottomRight[2];
    // Page y grows upwards and device y downwards, so the top left corner takes ymax, not ymin.
    ViewServices.pageToDevicePoint(static_cast<short>(slot), box->xmin, box->ymax, topLeft);
    ViewServices.pageToDevicePoint(static_cast<short>(slot), box->xmax, box->ymin, bottomRight);
    RECT r{topLeft[0], topLeft[1], bottomRight[0], bottomRight[1]};
    if (inflate != 0) InflateRect(&r, inflate, inflate);
    ViewWindows.invalidateRect(view.window, &r, TRUE);
  }
}
