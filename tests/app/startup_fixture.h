// Shared by the start-up and settings tests: a clean Windows directory for
// each test, the settings file's path, and a helper process that holds a
// file open exclusively, as another program would.
#pragma once

#include <gtest/gtest.h>
#include <win16/win16.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/settingsaccess.h"

inline std::string WindowsPath(const char* name) {
  char directory[OFS_MAXPATHNAME];
  GetWindowsDirectory(directory, sizeof directory);
  return std::string(directory) + "/" + name;
}

inline std::string SettingsPath() { return WindowsPath(kSettingsFile); }

// A child process that opens the file with OF_SHARE_EXCLUSIVE and keeps it
// open until the holder is destroyed.
class ExclusiveHolder {
 public:
  explicit ExclusiveHolder(const std::string& path) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      close(ready[0]);
      close(release[1]);
      OFSTRUCT of;
      HFILE file = OpenFile(path.c_str(), &of, OF_READWRITE | OF_SHARE_EXCLUSIVE);
      char answer = file == HFILE_ERROR ? 'n' : 'y';
      if (write(ready[1], &answer, 1) != 1) _exit(1);
      char wait;
      if (read(release[0], &wait, 1) < 0) _exit(1);
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char answer = 'n';
    held_ = read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]);
  }
  ~ExclusiveHolder() {
    if (release_ >= 0) close(release_);
    if (child_ > 0) waitpid(child_, nullptr, 0);
  }
  bool held() const { return held_; }

 private:
  pid_t child_ = -1;
  int release_ = -1;
  bool held_ = false;
};

// Writes the settings file whole (an empty text removes it).
inline void WriteSettingsFile(const std::string& text) {
  std::remove(SettingsPath().c_str());
  if (text.empty()) return;
  std::FILE* f = std::fopen(SettingsPath().c_str(), "wb");
  ASSERT_TRUE(f);
  std::fputs(text.c_str(), f);
  std::fclose(f);
}
