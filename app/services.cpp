#include "app/services.h"

#include "effects/envelope.h"
#include "exchange/drawstate.h"
#include "render/renderer.h"
#include "text/fonts.h"

void InstallProgramServices() {
  InstallViewServices();
  InstallTextServices();
  InstallEnvelopeServices();
  InstallExchangeServices();
}
