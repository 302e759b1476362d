// The renderer's side of the model's view services.
#include "render/renderer.h"
#include "render/views.h"

// Must run before the model first calls through any of these pointers; other entries of the table
// are left as they are.
void InstallViewServices() {
  ViewServices.renderAllViews = RenderAllViews;
  ViewServices.renderViewsAsOutline = RenderViewsAsOutline;
  ViewServices.setupViewTransform = SetupViewTransform;
  ViewServices.pageToDevicePoint = PageToDevicePoint;
  ViewServices.deviceToPageLength = DeviceToPageLength;
  ViewServices.drawPageArea = DrawPageArea;
  ViewServices.setViewZoom = SetViewZoom;
}
