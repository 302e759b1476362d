// The document and page calls of printer DCs. A job is written to an
// unnamed spool file as it goes; EndDoc hands the whole of it to its
// destination (a host file, or the spool command's standard input), and
// AbortDoc drops it, so an aborted job never reaches the destination.
#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>
#include <strings.h>

#include "kernel/paths.h"
#include "print/print_internal.h"

// Runs a print job through its states, all held in the Job record of the printer's Device.
// StartDoc fixes the destination and opens the spool, StartPage and EndPage clear the page surface
// and write it out, and EndDoc finishes the spool, delivers it and resets the record. An abort
// procedure that says stop, or a page that cannot be written, sets the failed flag; after that no
// new page starts and EndDoc discards the job. Calls made out of order return SP_ERROR.
extern char** environ;

using namespace print;

namespace {

constexpr int kJobId = 1;
constexpr int kCommandBytes = 256;
constexpr size_t kCopyBytes = 64 * 1024;
constexpr const char* kDefaultSpoolCommand = "lp";

// "out.ps" or a path counts as a file, while "LPT1:" does not and leaves the job to the spool
// command.
bool NamesFile(const std::string& port) {
  return port.find('/') != std::string::npos || port.find('\\') != std::string::npos ||
         port.find('.') != std::string::npos;
}

// The host file a job goes to, or "" for the spool command. The names the
// program gives (the output file, the EPS file, the port) are ANSI.
std::string DestinationOf(const Device& d, LPCSTR output) {
  // The order sets the precedence: an EPS file name in the settings wins over the program's output
  // name, which wins over the port.
  if (d.driver->kind == DriverKind::kPostScript && d.settings.eps && !d.settings.epsFile.empty())
    return kernel::FullHostPathOfAnsi(d.settings.epsFile);
  if (output && *output && strcasecmp(output, "FILE:") != 0) return kernel::FullHostPathOfAnsi(output);
  // Any other output name has already returned, so a non-empty one here must be "FILE:", which
  // asks for the default file just as the port "FILE:" does.
  if (strcasecmp(d.port.c_str(), "FILE:") == 0 || (output && *output)) {
    const char* name = d.driver->kind == DriverKind::kPostScript ? "OUTPUT.PS" : "OUTPUT.PRN";
    return kernel::WindowsDirectory() + "/" + name;
  }
  if (NamesFile(d.port)) return kernel::FullHostPathOfAnsi(d.port);
  return "";
}

bool CallAbortProc(Device& d) {
  if (!d.abort) return true;
  if (d.abort(d.dc, 0)) return true;
  // Remembering the refusal makes later pages fail and EndDoc drop the job.
  d.job.failed = true;
  return false;
}

bool CopyInto(std::FILE* from, std::FILE* to) {
  std::vector<char> buffer(kCopyBytes);
  // Writing left the position at the end of the spool, so without this nothing would be copied.
  std::rewind(from);
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), from)) > 0)
    if (std::fwrite(buffer.data(), 1, n, to) != n) return false;
  return !std::ferror(from);
}

int ToFile(std::FILE* spool, const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return SP_ERROR;
  bool ok = CopyInto(spool, out);
  // Buffered data may fail to reach the disk only at the close, so its result counts too. The
  // close comes first in the expression so that it happens even after a failed copy.
  ok = std::fclose(out) == 0 && ok;
  return ok ? kJobId : SP_OUTOFDISK;
}

// The spool command of WIN.INI [spooler] "command", split at blanks,
// started without a shell with the job on its standard input.
int ToCommand(std::FILE* spool) {
  char command[kCommandBytes];
  GetProfileString("spooler", "command", kDefaultSpoolCommand, command, sizeof command);
  std::vector<std::string> words;
  for (char* w = std::strtok(command, " \t"); w; w = std::strtok(nullptr, " \t")) words.emplace_back(w);
  if (words.empty()) return SP_ERROR;
  std::vector<char*> argv;
  // These pointers lead into the strings of words, which must therefore stay unchanged until the
  // command has been started.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // The child reads the file descriptor, not this stream's buffer, so pending data must be written
  // and the offset moved to the start first.
  std::fflush(spool);
  std::rewind(spool);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fileno(spool), STDIN_FILENO);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return SP_ERROR;
  int status = 0;
  // Blocks until the command ends, because its exit status decides the result; a wait interrupted
  // by a signal is repeated.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kJobId : SP_ERROR;
}

void CloseJob(Device& d) {
  // Closing a tmpfile stream also deletes the file.
  if (d.job.spool) std::fclose(d.job.spool);
  d.job = Job{};
}

Device* JobDevice(HDC dc) {
  Device* d = DeviceOf(dc);
  return d && !d->info ? d : nullptr;
}

}  // namespace

int StartDoc(HDC dc, const DOCINFO* info) {
  Device* d = JobDevice(dc);
  if (!d || d->job.open) return SP_ERROR;
  d->job = Job{};
  d->job.destination = DestinationOf(*d, info ? info->lpszOutput : nullptr);
  d->job.docName = info && info->lpszDocName ? info->lpszDocName : "";
  d->job.spool = std::tmpfile();
  // The job is not marked open yet, so a later StartDoc can try again.
  if (!d->job.spool) return SP_ERROR;
  d->job.open = true;
  WriteJobHeader(*d);
  return kJobId;
}

int StartPage(HDC dc) {
  Device* d = JobDevice(dc);
  if (!d || !d->job.open || d->job.failed) return SP_ERROR;
  // Starting a page that is already open keeps what has been drawn on it.
  if (d->job.inPage) return kJobId;
  COLORREF c = d->job.background;
  // COLORREF keeps red in the low byte while the surface keeps it in the high one: 0x000000FF
  // becomes 0x00FF0000.
  std::fill(d->page.px.begin(), d->page.px.end(), uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c));
  // With ignoring still on from an earlier page, the blank page becomes the snapshot that EndPage
  // puts back, dropping what is drawn meanwhile.
  if (d->job.ignoring) d->job.keptPage = d->page.px;
  d->job.inPage = true;
  d->job.implicitPage = false;
  return kJobId;
}

int EndPage(HDC dc) {
  Device* d = JobDevice(dc);
  if (!d || !d->job.open || !d->job.inPage) return SP_ERROR;
  d->job.inPage = false;
  if (d->job.ignoring && d->job.keptPage.size() == d->page.px.size()) d->page.px = d->job.keptPage;
  if (d->job.failed || !CallAbortProc(*d)) return SP_APPABORT;
  ++d->job.pages;
  if (!WritePage(*d)) {
    d->job.failed = true;
    return SP_OUTOFDISK;
  }
  d->job.pageText.clear();
  return kJobId;
}

int EndDoc(HDC dc) {
  Device* d = JobDevice(dc);
  if (!d || !d->job.open) return SP_ERROR;
  // A page that was begun implicitly and never drawn on is forgotten, so the job does not end with
  // an empty sheet.
  if (d->job.inPage && d->job.implicitPage && PageBlank(*d)) d->job.inPage = false;
  // The result can be ignored because a failure here also sets the failed flag tested next.
  if (d->job.inPage) EndPage(dc);
  if (d->job.failed || !CallAbortProc(*d)) {
    CloseJob(*d);
    return SP_APPABORT;
  }
  // The flush brings out write errors while the job can still be dropped instead of delivered
  // incomplete.
  if (!WriteJobTrailer(*d) || std::fflush(d->job.spool) != 0) {
    CloseJob(*d);
    return SP_OUTOFDISK;
  }
  int result = d->job.destination.empty() ? ToCommand(d->job.spool) : ToFile(d->job.spool, d->job.destination);
  CloseJob(*d);
  return result;
}

int AbortDoc(HDC dc) {
  Device* d = JobDevice(dc);
  if (!d || !d->job.open) return SP_ERROR;
  CloseJob(*d);
  return kJobId;
}

int SetAbortProc(HDC dc, ABORTPROC proc) {
  Device* d = JobDevice(dc);
  if (!d) return SP_ERROR;
  // Kept on the device rather than in the job, so it can be set before StartDoc and outlasts
  // CloseJob. A null procedure turns the asking off.
  d->abort = proc;
  return kJobId;
}
