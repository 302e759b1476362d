/*
 * Passes the command's name and flags to RecordEntryCall and edits nothing.
 */
#include "effects/envelopepermanent.h"

#include "base/standins.h"

void MakeEnvelopesPermanent(int16_t flags) { RecordEntryCall("MakeEnvelopesPermanent", flags); }
