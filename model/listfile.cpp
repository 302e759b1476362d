// The file and memory transfers of the object store belong to the native
// drawing file; until it is built they report that they are not available.
#include "model/liststore.h"

uint16_t ListFileOperation(uint16_t, ListRequest*) { return LS_NOT_AVAILABLE; }
