/*
 * Records each call of RelayOutCurrentView by name through RecordEntryCall.
 */
#include "app/document/docwindow.h"
#include "base/standins.h"

void RelayOutCurrentView() { RecordEntryCall("RelayOutCurrentView"); }
