// The program's data resources: RCDATA 800, the encoding differences that
// every font of an exported Illustrator file is re-encoded with (the Windows
// character set's accented letters and signs from code 145 on).
#pragma once

#include <win16/win16.h>

enum DataResourceId : UINT {
  IDR_ENCODING_DIFFERENCES = 800,
};

// Registers the data resources with the kernel under AppInstance once; the
// code that loads one calls it first.
void RegisterDataResources();
