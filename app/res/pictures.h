// The program's own pictures, built at registration as bitmap resources:
// 3131 is the picture the About box shows on its white background.
#pragma once

#include <win16/win16.h>

enum ProgramPictureId : UINT {
  IDB_PROGRAM_PICTURE = 3131,
};
// Its size in pixels.
constexpr int kProgramPictureWidth = 96;
constexpr int kProgramPictureHeight = 48;

// Registers the pictures with the kernel under AppInstance once.
void RegisterProgramPictures();
