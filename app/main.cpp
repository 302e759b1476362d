// The program's entry: hands over to the application's start-up.
#include <win16/win16.h>

#include "app/version.h"

int main() {
  // Until the application frame exists the program only brings up the
  // platform layer and ends.
  HGLOBAL probe = GlobalAlloc(GMEM_MOVEABLE, 16);
  if (!probe) return 1;
  GlobalFree(probe);
  return 0;
}
