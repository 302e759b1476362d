#include "app/services.h"

#include "app/document.h"
#include "app/readout.h"
#include "app/rulers.h"
#include "app/startup.h"

#include "effects/envelope.h"
#include "exchange/drawstate.h"
#include "render/renderer.h"
#include "text/fonts.h"
#include "tools/tools.h"

void InstallProgramServices() {
  InstallViewServices();
  InstallTextServices();
  InstallEnvelopeServices();
  InstallExchangeServices();
  InstallToolServices();
  InstallReadoutServices();
  InstallRulerServices();
  StartupServices.documentCommand = StartupDocumentCommand;
}
