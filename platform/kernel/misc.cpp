// The error mode, starting other programs and debug output.
#include <win16/kernel.h>

#include "kernel/paths.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

UINT g_errorMode = 0;
bool g_captureDebug = false;
std::vector<std::string> g_debugJournal;
std::vector<pid_t> g_children;

// Children are reaped whenever another starts, so none stays a zombie for
// long; the program never waits for what it started.
void ReapChildren() {
  for (size_t i = 0; i < g_children.size();) {
    if (waitpid(g_children[i], nullptr, WNOHANG) != 0)
      g_children.erase(g_children.begin() + static_cast<long>(i));
    else
      ++i;
  }
}

// Words of a command line: split at blanks and tabs, double quotes group
// (and are dropped). No other character means anything: there is no shell.
std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> words;
  std::string cur;
  bool quoted = false, inWord = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) words.push_back(cur);
      cur.clear();
      inWord = false;
    } else {
      cur += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(cur);
  return words;
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string WithoutDosExtension(const std::string& name) {
  std::string base = kernel::BaseName(name);
  size_t dot = base.rfind('.');
  if (dot == std::string::npos) return "";
  std::string ext = base.substr(dot);
  for (char& c : ext) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (ext != ".EXE" && ext != ".COM" && ext != ".BAT" && ext != ".PIF") return "";
  return name.substr(0, name.size() - base.size() + dot);
}

// The host program for the command's first word; empty when none exists,
// with *found telling whether a file of that name exists at all.
std::string FindProgram(const std::string& word, bool* found) {
  std::vector<std::string> names = {word};
  if (std::string stem = WithoutDosExtension(word); !stem.empty()) {
    names.push_back(stem);
    std::string lower = stem;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    names.push_back(lower);
  }
  std::vector<std::string> candidates;
  for (const std::string& name : names) {
    if (kernel::HasDirectory(name)) {
      candidates.push_back(kernel::FullHostPath(name));
      continue;
    }
    candidates.push_back(kernel::FullHostPath(name));
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      std::string dir = dirs.substr(start, end - start);
      if (!dir.empty()) candidates.push_back(dir + "/" + name);
      start = end + 1;
    }
  }
  *found = false;
  for (const std::string& c : candidates) {
    if (IsExecutableFile(c)) return *found = true, c;
    if (Exists(c)) *found = true;
  }
  return "";
}

}  // namespace

UINT SetErrorMode(UINT mode) {
  UINT previous = g_errorMode;
  g_errorMode = mode;
  return previous;
}

UINT WinExec(LPCSTR commandLine, UINT) {
  ReapChildren();
  if (!commandLine) return 2;
  std::vector<std::string> words = SplitCommandLine(commandLine);
  if (words.empty()) return 2;
  // The program spells its command lines in ANSI; the host's programs and
  // files take UTF-8.
  for (std::string& w : words) w = kernel::HostNameFromAnsi(w);
  bool exists = false;
  std::string program = FindProgram(words[0], &exists);
  if (program.empty()) return exists ? 11 : 2;
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) return rc == ENOENT ? 2 : (rc == ENOEXEC || rc == EACCES) ? 11 : 0;
  g_children.push_back(pid);
  // Win16 answers with the new instance; a value above 31 is success.
  return static_cast<UINT>(32 + static_cast<unsigned>(pid) % (0xFFFF - 32));
}

void KernelTestWaitForPrograms() {
  for (pid_t pid : g_children) waitpid(pid, nullptr, 0);
  g_children.clear();
}

void OutputDebugString(LPCSTR text) {
  if (!text) return;
  if (g_captureDebug) {
    g_debugJournal.push_back(text);
    return;
  }
  std::fputs(text, stderr);
}

void KernelTestCaptureDebugOutput(BOOL capture) { g_captureDebug = capture != 0; }
const std::vector<std::string>& KernelDebugOutputJournal() { return g_debugJournal; }
void KernelDebugOutputJournalClear() { g_debugJournal.clear(); }
