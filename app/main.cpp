// The program's entry: registers the program's module, brings up the
// display and hands the command line over to the application's start-up.
#include <win16/win16.h>

#include <string>

#include "app/services.h"
#include "app/startup.h"
#include "app/version.h"
#include "base/res/strings.h"
#include "exchange/programexports.h"

int main(int argc, char** argv) {
  // The command line is one text of blank-separated words: an argument
  // with a blank in it (a file name) goes in quotes, so that it stays one.
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    // The host's words are UTF-8, the program's texts ANSI; a word ANSI
    // cannot spell goes as it is and names no file the program finds.
    std::string word = argv[i];
    KernelAnsiFromHost(argv[i], &word);
    bool blanks = word.find_first_of(" \t") != std::string::npos;
    commandLine += blanks ? '"' + word + '"' : word;
  }
  InstallProgramServices();
  RegisterProgramModule();
  // On the sdl display the loop ends when the host window is closed.
  if (!DisplayOpen(nullptr)) return 1;
  int code = AppMain(AppInstance, HINSTANCE(), commandLine.c_str(), SW_SHOWNORMAL);
  DisplayClose();
  return code;
}
