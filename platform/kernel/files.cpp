// File handles: OpenFile and the _l calls over host file descriptors.
//
// Sharing modes are kept as advisory locks on the host file, so they hold
// between handles of this process and between processes. Each handle takes
// shared open-file-description locks on up to four marker bytes far beyond
// any real data: "has read access", "has write access", "denies reading",
// "denies writing". An open fails with a sharing violation when it wants an
// access another handle denies, or denies an access another handle has.
// Open-file-description locks belong to one open file, not to the process,
// so two handles of the same process conflict exactly as two processes do,
// and closing one handle never drops the locks of another.
#include "kernel/files.h"

#include <win16/kernel.h>

#include "kernel/paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

static_assert(sizeof(OFSTRUCT) == 136, "OFSTRUCT keeps its Win16 size");

namespace kernel {
namespace {

constexpr off_t kMarkerBase = LLONG_MAX - 64;
enum Marker { kHasRead = 0, kHasWrite = 1, kDeniesRead = 2, kDeniesWrite = 3 };

struct Sharing {
  bool read = false;
  bool write = false;
  bool denyRead = false;
  bool denyWrite = false;
};

struct FileHandle {
  bool inUse = false;
  int fd = -1;
  int lockFd = -1;  // holds the sharing locks: fd itself, a second descriptor, or -1
};

// DOS hands out small handle numbers; 0 to 4 are its standard devices.
constexpr int kFirstHandle = 5;
constexpr size_t kMaxHandles = 4096;
std::vector<FileHandle> g_handles;

FileHandle* Lookup(HFILE file) {
  if (file < kFirstHandle) return nullptr;
  size_t i = static_cast<size_t>(file - kFirstHandle);
  if (i >= g_handles.size() || !g_handles[i].inUse) return nullptr;
  return &g_handles[i];
}

int NewHandle(int fd, int lockFd) {
  size_t i = 0;
  while (i < g_handles.size() && g_handles[i].inUse) ++i;
  if (i == kMaxHandles) return -1;
  if (i == g_handles.size()) g_handles.emplace_back();
  g_handles[i] = {true, fd, lockFd};
  return static_cast<int>(i) + kFirstHandle;
}

bool MarkerHeld(int fd, Marker m) {
  struct flock lk = {};
  lk.l_type = F_WRLCK;
  lk.l_whence = SEEK_SET;
  lk.l_start = kMarkerBase + m;
  lk.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &lk) != 0) return false;
  return lk.l_type != F_UNLCK;
}

void HoldMarker(int fd, Marker m) {
  struct flock lk = {};
  lk.l_type = F_RDLCK;
  lk.l_whence = SEEK_SET;
  lk.l_start = kMarkerBase + m;
  lk.l_len = 1;
  fcntl(fd, F_OFD_SETLK, &lk);
}

bool Conflicts(int fd, const Sharing& s) {
  return (s.read && MarkerHeld(fd, kDeniesRead)) || (s.write && MarkerHeld(fd, kDeniesWrite)) ||
         (s.denyRead && MarkerHeld(fd, kHasRead)) || (s.denyWrite && MarkerHeld(fd, kHasWrite));
}

// Checks and takes the markers as one step: the exclusive flock serialises
// openers of the same file while they look and take.
bool AcquireSharing(int lockFd, const Sharing& s) {
  if (lockFd < 0) return true;
  flock(lockFd, LOCK_EX);
  bool conflict = Conflicts(lockFd, s);
  if (!conflict) {
    if (s.read) HoldMarker(lockFd, kHasRead);
    if (s.write) HoldMarker(lockFd, kHasWrite);
    if (s.denyRead) HoldMarker(lockFd, kDeniesRead);
    if (s.denyWrite) HoldMarker(lockFd, kDeniesWrite);
  }
  flock(lockFd, LOCK_UN);
  return !conflict;
}

// The access and sharing an OpenFile style asks for; false for a style DOS
// rejects (access 3, share modes above deny-none).
bool SharingFromStyle(UINT style, Sharing* s) {
  switch (style & 0x3) {
    case OF_READ: s->read = true; break;
    case OF_WRITE: s->write = true; break;
    case OF_READWRITE: s->read = s->write = true; break;
    default: return false;
  }
  switch (style & 0x70) {
    case OF_SHARE_EXCLUSIVE: s->denyRead = s->denyWrite = true; break;
    case OF_SHARE_DENY_WRITE: s->denyWrite = true; break;
    case OF_SHARE_DENY_READ: s->denyRead = true; break;
    // Compatibility mode is taken as deny-none: there are no DOS FCBs here
    // for it to be compatible with.
    case OF_SHARE_COMPAT:
    case OF_SHARE_DENY_NONE: break;
    default: return false;
  }
  return true;
}

UINT DosErrorFromErrno(int err) {
  switch (err) {
    case ENOENT: return DOSERR_FILE_NOT_FOUND;
    case ENOTDIR: return DOSERR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return DOSERR_TOO_MANY_OPEN_FILES;
    default: return DOSERR_ACCESS_DENIED;
  }
}

bool ParentExists(const std::string& path) {
  size_t cut = path.rfind('/');
  if (cut == std::string::npos) return true;
  struct stat st;
  return stat(cut == 0 ? "/" : path.substr(0, cut).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

// Opens a host file with the given access and sharing; on failure returns
// -1 with the DOS error in *error. Creating truncates, but only once the
// sharing check passed, so a denied create leaves the file as it was.
int OpenHostFile(const std::string& path, Sharing s, bool create, UINT* error) {
  struct stat st;
  bool exists = stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return *error = DOSERR_ACCESS_DENIED, -1;
  if (!exists && !ParentExists(path)) return *error = DOSERR_PATH_NOT_FOUND, -1;
  if (!exists && !create) return *error = DOSERR_FILE_NOT_FOUND, -1;
  if (create) s.read = s.write = true;
  // Read-only is the missing write permission, checked here because a
  // process running as root would be let through by the host.
  if (exists && s.write && IsReadOnly(st)) return *error = DOSERR_ACCESS_DENIED, -1;
  int flags = (s.read && s.write) ? O_RDWR : s.write ? O_WRONLY : O_RDONLY;
  if (create) flags |= O_CREAT;
  int fd = OpenRegularFile(path, flags, 0666);
  if (fd < 0) return *error = DosErrorFromErrno(errno), -1;
  int lockFd = s.read ? fd : OpenRegularFile(path, O_RDONLY);
  if (!AcquireSharing(lockFd, s)) {
    if (lockFd != fd && lockFd >= 0) close(lockFd);
    close(fd);
    return *error = DOSERR_SHARING_VIOLATION, -1;
  }
  if (create && ftruncate(fd, 0) != 0) {
    if (lockFd != fd && lockFd >= 0) close(lockFd);
    close(fd);
    return *error = DosErrorFromErrno(errno), -1;
  }
  int handle = NewHandle(fd, lockFd);
  if (handle < 0) {
    if (lockFd != fd && lockFd >= 0) close(lockFd);
    close(fd);
    return *error = DOSERR_TOO_MANY_OPEN_FILES, -1;
  }
  return handle;
}

// Where OpenFile looks for a name without a directory, as Windows does: the
// current directory, the Windows directory, the system directory and the
// program's directory.
std::string LocateFile(const std::string& name, bool search) {
  if (HasDirectory(name) || !search) return FullHostPath(name);
  std::string here = FullHostPath(name);
  struct stat st;
  if (stat(here.c_str(), &st) == 0) return here;
  for (const std::string& dir : {WindowsDirectory(), SystemDirectory(), ProgramDirectory()}) {
    std::string p = FullHostPath(dir + "/" + name);
    if (stat(p.c_str(), &st) == 0) return p;
  }
  return here;
}

// True when some handle holds either marker on the file.
bool MarkersHeld(const std::string& path, Marker one, Marker other) {
  int probe = OpenRegularFile(path, O_RDONLY);
  if (probe < 0) return false;
  bool held = MarkerHeld(probe, one) || MarkerHeld(probe, other);
  close(probe);
  return held;
}

// True when some handle holds the file open.
bool HeldOpen(const std::string& path) { return MarkersHeld(path, kHasRead, kHasWrite); }

UINT DeleteHostFile(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return ParentExists(path) ? DOSERR_FILE_NOT_FOUND : DOSERR_PATH_NOT_FOUND;
  if (S_ISDIR(st.st_mode) || IsReadOnly(st)) return DOSERR_ACCESS_DENIED;
  // DOS refuses to delete a file that a handle holds open.
  if (HeldOpen(path)) return DOSERR_SHARING_VIOLATION;
  return unlink(path.c_str()) == 0 ? 0 : DosErrorFromErrno(errno);
}

void StoreTimeDate(int handle, OFSTRUCT* of) {
  struct stat st;
  unsigned short time = 0, date = 0;
  if (FileHandle* h = Lookup(handle); h && fstat(h->fd, &st) == 0) DosTimeDate(st.st_mtime, &time, &date);
  of->reserved[0] = static_cast<BYTE>(time);
  of->reserved[1] = static_cast<BYTE>(time >> 8);
  of->reserved[2] = static_cast<BYTE>(date);
  of->reserved[3] = static_cast<BYTE>(date >> 8);
}

}  // namespace

int OpenRegularFile(const std::string& hostPath, int flags, mode_t mode) {
  int fd = open(hostPath.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EACCES;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool SharingForbids(const std::string& hostPath, bool read, bool write) {
  int fd = OpenRegularFile(hostPath, O_RDONLY);
  if (fd < 0) return false;
  bool forbidden = (read && MarkerHeld(fd, kDeniesRead)) || (write && MarkerHeld(fd, kDeniesWrite));
  close(fd);
  return forbidden;
}

void DosTimeDate(long seconds, unsigned short* time, unsigned short* date) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tm;
  if (!localtime_r(&t, &tm) || tm.tm_year < 80) {
    *time = 0;
    *date = (1 << 5) | 1;  // 1 January 1980, the first DOS date
    return;
  }
  *time = static_cast<unsigned short>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  *date = static_cast<unsigned short>(((std::min(tm.tm_year - 80, 127)) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

}  // namespace kernel

HFILE OpenFile(LPCSTR fileName, LPOFSTRUCT of, UINT style) {
  OFSTRUCT scratch = {};
  if (!of) of = &scratch;
  std::string name;
  if (style & OF_REOPEN)
    name.assign(of->szPathName, strnlen(of->szPathName, OFS_MAXPATHNAME));
  else if (fileName)
    name = fileName;
  BYTE previous[4];
  std::memcpy(previous, of->reserved, 4);
  of->cBytes = sizeof(OFSTRUCT);
  of->fFixedDisk = 1;
  of->nErrCode = 0;
  if (name.empty()) return of->nErrCode = DOSERR_FILE_NOT_FOUND, HFILE_ERROR;

  bool search = !(style & (OF_CREATE | OF_PARSE | OF_REOPEN));
  std::string path = kernel::LocateFile(kernel::HostNameFromAnsi(name), search);
  // The record reports the full path (in ANSI) when it fits; a longer one,
  // or one ANSI cannot spell, is never cut, it is left unreported.
  if (path.size() >= MAX_HOST_PATH) return of->nErrCode = DOSERR_PATH_NOT_FOUND, HFILE_ERROR;
  std::string reported;
  bool fits = kernel::AnsiNameFromHost(path, &reported) && reported.size() < OFS_MAXPATHNAME;
  std::memset(of->szPathName, 0, OFS_MAXPATHNAME);
  if (fits) std::memcpy(of->szPathName, reported.c_str(), reported.size());
  if (style & OF_PARSE) return fits ? 0 : (of->nErrCode = DOSERR_PATH_NOT_FOUND, HFILE_ERROR);

  if (style & OF_DELETE) {
    if (UINT err = kernel::DeleteHostFile(path)) return of->nErrCode = err, HFILE_ERROR;
    return 1;
  }
  kernel::Sharing sharing;
  if (!kernel::SharingFromStyle(style, &sharing)) return of->nErrCode = 12, HFILE_ERROR;  // invalid access
  UINT err = 0;
  int handle = kernel::OpenHostFile(path, sharing, (style & OF_CREATE) != 0, &err);
  if (handle < 0) return of->nErrCode = err, HFILE_ERROR;
  kernel::StoreTimeDate(handle, of);
  // OF_VERIFY: the file must not have changed since the record was filled.
  if ((style & OF_VERIFY) && std::memcmp(previous, of->reserved, 4) != 0) {
    _lclose(handle);
    return HFILE_ERROR;
  }
  if (style & OF_EXIST) {
    _lclose(handle);
    return 1;
  }
  return handle;
}

HFILE _lopen(LPCSTR path, int mode) {
  if (!path || !*path) return HFILE_ERROR;
  kernel::Sharing sharing;
  if (!kernel::SharingFromStyle(static_cast<UINT>(mode), &sharing)) return HFILE_ERROR;
  UINT err = 0;
  int handle = kernel::OpenHostFile(kernel::FullHostPathOfAnsi(path), sharing, false, &err);
  return handle < 0 ? HFILE_ERROR : handle;
}

HFILE _lcreat(LPCSTR path, int attribute) {
  if (!path || !*path) return HFILE_ERROR;
  std::string host = kernel::FullHostPathOfAnsi(path);
  kernel::Sharing sharing;
  sharing.read = sharing.write = true;
  UINT err = 0;
  int handle = kernel::OpenHostFile(host, sharing, true, &err);
  if (handle < 0) return HFILE_ERROR;
  if (attribute & _A_RDONLY) _dos_setfileattr(host.c_str(), _A_RDONLY);
  return handle;
}

namespace {

// Bytes that may still be read before the simulated read error.
uint64_t g_readAllowance = UINT64_MAX;

}  // namespace

ssize_t kernel::ReadHost(int fd, void* buffer, size_t count) {
  if (g_readAllowance != UINT64_MAX) {
    if (g_readAllowance == 0) {
      errno = EIO;
      return -1;
    }
    count = static_cast<size_t>(std::min<uint64_t>(count, g_readAllowance));
  }
  ssize_t n = read(fd, buffer, count);
  if (n > 0 && g_readAllowance != UINT64_MAX) g_readAllowance -= static_cast<uint64_t>(n);
  return n;
}

namespace {

long ReadAll(HFILE file, void* buffer, size_t count) {
  kernel::FileHandle* h = kernel::Lookup(file);
  if (!h || (!buffer && count)) return -1;
  size_t done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < count) {
    ssize_t n = kernel::ReadHost(h->fd, p + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<long>(done);
}

// Bytes that may still be written before the simulated disk is full.
uint64_t g_writeAllowance = UINT64_MAX;

// write() of a host file descriptor; under the full-disk test hook the
// disk fills as a host disk does: short, then ENOSPC.
ssize_t WriteHost(int fd, const void* buffer, size_t count) {
  if (g_writeAllowance != UINT64_MAX) {
    if (g_writeAllowance == 0) {
      errno = ENOSPC;
      return -1;
    }
    count = static_cast<size_t>(std::min<uint64_t>(count, g_writeAllowance));
  }
  ssize_t n = write(fd, buffer, count);
  if (n > 0 && g_writeAllowance != UINT64_MAX) g_writeAllowance -= static_cast<uint64_t>(n);
  return n;
}

long WriteAll(HFILE file, const void* buffer, size_t count) {
  kernel::FileHandle* h = kernel::Lookup(file);
  if (!h || (!buffer && count)) return -1;
  size_t done = 0;
  auto* p = static_cast<const char*>(buffer);
  while (done < count) {
    ssize_t n = WriteHost(h->fd, p + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    // A full disk writes short, as DOS does, even when not a byte fits.
    if (n < 0 && (errno == ENOSPC || errno == EDQUOT)) return static_cast<long>(done);
    if (n <= 0) return done > 0 ? static_cast<long>(done) : -1;
    done += static_cast<size_t>(n);
  }
  return static_cast<long>(done);
}

}  // namespace

UINT _lread(HFILE file, void* buffer, UINT count) {
  long n = ReadAll(file, buffer, count);
  return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

UINT _lwrite(HFILE file, const void* buffer, UINT count) {
  if (count == 0) {
    kernel::FileHandle* h = kernel::Lookup(file);
    if (!h) return static_cast<UINT>(HFILE_ERROR);
    off_t here = lseek(h->fd, 0, SEEK_CUR);
    if (here < 0 || ftruncate(h->fd, here) != 0) return static_cast<UINT>(HFILE_ERROR);
    return 0;
  }
  long n = WriteAll(file, buffer, count);
  return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

LONG _hread(HFILE file, void* buffer, LONG count) {
  if (count < 0) return HFILE_ERROR;
  long n = ReadAll(file, buffer, static_cast<size_t>(count));
  return n < 0 ? HFILE_ERROR : static_cast<LONG>(n);
}

LONG _hwrite(HFILE file, const void* buffer, LONG count) {
  if (count < 0) return HFILE_ERROR;
  if (count == 0) return static_cast<LONG>(_lwrite(file, buffer, 0)) == 0 ? 0 : HFILE_ERROR;
  long n = WriteAll(file, buffer, static_cast<size_t>(count));
  return n < 0 ? HFILE_ERROR : static_cast<LONG>(n);
}

LONG _llseek(HFILE file, LONG offset, int origin) {
  kernel::FileHandle* h = kernel::Lookup(file);
  if (!h || origin < 0 || origin > 2) return HFILE_ERROR;
  off_t pos = lseek(h->fd, offset, origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END);
  if (pos < 0 || pos > INT32_MAX) return HFILE_ERROR;
  return static_cast<LONG>(pos);
}

HFILE _lclose(HFILE file) {
  kernel::FileHandle* h = kernel::Lookup(file);
  if (!h) return HFILE_ERROR;
  if (h->lockFd >= 0 && h->lockFd != h->fd) close(h->lockFd);
  int rc = close(h->fd);
  *h = kernel::FileHandle{};
  return rc == 0 ? 0 : HFILE_ERROR;
}

unsigned _dos_getfileattr(LPCSTR path, unsigned* attrib) {
  if (!path || !attrib) return DOSERR_FILE_NOT_FOUND;
  std::string host = kernel::FullHostPathOfAnsi(path);
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return kernel::DosErrorFromErrno(errno);
  unsigned a = 0;
  if (S_ISDIR(st.st_mode)) a |= _A_SUBDIR;
  if (kernel::IsReadOnly(st)) a |= _A_RDONLY;
  std::string base = kernel::BaseName(host);
  if (base.size() > 1 && base[0] == '.' && base != "..") a |= _A_HIDDEN;
  *attrib = a;
  return 0;
}

unsigned _dos_setfileattr(LPCSTR path, unsigned attrib) {
  if (!path) return DOSERR_FILE_NOT_FOUND;
  if (attrib & (_A_SUBDIR | _A_VOLID)) return DOSERR_ACCESS_DENIED;
  std::string host = kernel::FullHostPathOfAnsi(path);
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return kernel::DosErrorFromErrno(errno);
  mode_t mode = st.st_mode & 07777;
  if (attrib & _A_RDONLY)
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  else
    mode |= S_IWUSR;
  return chmod(host.c_str(), mode) == 0 ? 0 : kernel::DosErrorFromErrno(errno);
}

void KernelTestFailWritesAfter(DWORD bytes) { g_writeAllowance = bytes == 0xFFFFFFFF ? UINT64_MAX : bytes; }

void KernelTestFailReadsAfter(DWORD bytes) { g_readAllowance = bytes == 0xFFFFFFFF ? UINT64_MAX : bytes; }

namespace kernel {
namespace {

// Links followed before a chain is taken for a loop, as the host does.
constexpr int kMaxLinks = 40;

// The file a name stands for: a symbolic link's final target (which need
// not exist yet), through every link of a chain, the name itself otherwise.
std::string ResolvedTarget(const std::string& path) {
  char real[PATH_MAX];
  if (realpath(path.c_str(), real)) return real;
  std::string at = path;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat st;
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    // A dangling link: its target is created where the last link points.
    char link[PATH_MAX];
    ssize_t n = readlink(at.c_str(), link, sizeof link - 1);
    if (n <= 0) return at;
    link[n] = '\0';
    size_t cut = at.rfind('/');
    at = link[0] == '/' ? std::string(link) : (cut == std::string::npos ? std::string() : at.substr(0, cut + 1)) + link;
  }
  return at;
}

std::string DirectoryOf(const std::string& path) {
  size_t cut = path.rfind('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : path.substr(0, cut);
}

// True when a handle other than a plain reader holds the file: one that may
// write it or that denies writers.
bool HeldAgainstReplacing(const std::string& path) { return MarkersHeld(path, kHasWrite, kDeniesWrite); }

}  // namespace
}  // namespace kernel

unsigned KernelReplaceFile(LPCSTR source, LPCSTR target) {
  if (!source || !target || !*source || !*target) return DOSERR_FILE_NOT_FOUND;
  std::string from = kernel::FullHostPathOfAnsi(source);
  std::string to = kernel::ResolvedTarget(kernel::FullHostPathOfAnsi(target));
  struct stat st;
  if (stat(from.c_str(), &st) != 0) return kernel::DosErrorFromErrno(errno);
  if (S_ISDIR(st.st_mode)) return DOSERR_ACCESS_DENIED;
  if (stat(to.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || kernel::IsReadOnly(st))) return DOSERR_ACCESS_DENIED;
  // The new file must be closed. The old one may be open to readers, who
  // keep reading the old bytes; one that may write it or denies writers
  // holds it against being replaced.
  if (kernel::HeldOpen(from) || kernel::HeldAgainstReplacing(to)) return DOSERR_SHARING_VIOLATION;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : kernel::DosErrorFromErrno(errno);
}

HFILE KernelCreateFileBeside(LPCSTR target, UINT style, LPSTR newName) {
  if (newName) newName[0] = '\0';
  if (!target || !*target || !newName) return HFILE_ERROR;
  kernel::Sharing sharing;
  if (!kernel::SharingFromStyle((style & 0x70) | OF_READWRITE, &sharing)) return HFILE_ERROR;
  std::string resolved = kernel::ResolvedTarget(kernel::FullHostPathOfAnsi(target));
  std::string dir = kernel::DirectoryOf(resolved);
  // The new file's name goes back to the program, which spells it in ANSI.
  std::string ansiDir;
  if (!kernel::AnsiNameFromHost(dir, &ansiDir)) return HFILE_ERROR;
  struct stat old;
  bool hasOld = stat(resolved.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  unsigned start = (static_cast<unsigned>(std::time(nullptr)) ^ static_cast<unsigned>(getpid()) * 2654435761u) & 0xFFFFFF;
  static unsigned calls = 0;
  start += ++calls * 0x9E37u;
  for (unsigned i = 0; i < 0x1000; ++i) {
    char base[16];
    std::snprintf(base, sizeof base, "~%06X.$$$", (start + i * 0x3B9u) & 0xFFFFFF);
    std::string name = (dir == "/" ? "" : dir) + "/" + base;
    if (name.size() >= MAX_HOST_PATH) return HFILE_ERROR;
    // Created exclusively: an existing file of that name, the target's own
    // included, is never opened, let alone truncated.
    int fd = open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return HFILE_ERROR;
    }
    if (hasOld) {
      // The new file takes the old one's owner where that is allowed, then
      // its mode (after the owner, which may clear set-id bits).
      int owned = fchown(fd, old.st_uid, old.st_gid);
      if (owned != 0) owned = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
      int moded = fchmod(fd, old.st_mode & 07777);
      (void)owned;
      (void)moded;
    }
    int handle = kernel::AcquireSharing(fd, sharing) ? kernel::NewHandle(fd, fd) : -1;
    if (handle < 0) {
      close(fd);
      unlink(name.c_str());
      return HFILE_ERROR;
    }
    std::string ansiName = (ansiDir == "/" ? "" : ansiDir) + "/" + base;
    std::memcpy(newName, ansiName.c_str(), ansiName.size() + 1);
    return handle;
  }
  return HFILE_ERROR;
}

namespace {
int g_commitError = 0;
}  // namespace

void KernelTestFailCommits(int hostError) { g_commitError = hostError; }

unsigned KernelCommitFile(HFILE file) {
  kernel::FileHandle* h = kernel::Lookup(file);
  if (!h) return DOSERR_INVALID_HANDLE;
  int error = g_commitError;
  if (!error && fsync(h->fd) != 0) error = errno;
  if (!error) return 0;
  // Data written short of room on the host (delayed allocation, quotas,
  // network disks) is refused only when it is flushed.
  if (error == ENOSPC || error == EDQUOT) return DOSERR_HANDLE_DISK_FULL;
  return DOSERR_ACCESS_DENIED;
}

int GetTempFileName(BYTE, LPCSTR prefix, UINT unique, LPSTR tempFileName) {
  if (!tempFileName) return 0;
  tempFileName[0] = '\0';
  std::string dir;
  for (const char* var : {"TEMP", "TMP"})
    if (const char* v = std::getenv(var); v && *v && dir.empty()) dir = v;
  dir = kernel::FullHostPath(dir.empty() ? "/tmp" : dir);
  // The name goes back to the program in ANSI: a directory it cannot spell
  // gives way to /tmp.
  std::string ansiDir;
  if (!kernel::AnsiNameFromHost(dir, &ansiDir)) dir = ansiDir = "/tmp";
  std::string pre = prefix ? std::string(prefix).substr(0, 3) : "";
  auto nameFor = [&](unsigned n) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "%04X", n & 0xFFFF);
    return (ansiDir == "/" ? "" : ansiDir) + "/~" + pre + hex + ".TMP";
  };
  // Callers provide 144 characters, the longest DOS path and more.
  constexpr size_t kBuffer = 144;
  if (unique != 0) {
    std::string name = nameFor(unique);
    if (name.size() >= kBuffer) return 0;
    std::memcpy(tempFileName, name.c_str(), name.size() + 1);
    return unique;
  }
  unsigned start = static_cast<unsigned>(std::time(nullptr) ^ getpid()) & 0xFFFF;
  for (unsigned i = 0; i < 0x10000; ++i) {
    unsigned n = (start + i) & 0xFFFF;
    if (n == 0) continue;
    std::string name = nameFor(n);
    if (name.size() >= kBuffer) return 0;
    int fd = open(kernel::HostNameFromAnsi(name).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return 0;
    }
    close(fd);
    std::memcpy(tempFileName, name.c_str(), name.size() + 1);
    return static_cast<int>(n);
  }
  return 0;
}

bool kernel::ReplaceFileWithText(const std::string& target, const std::string& text, mode_t mode, bool stopHalfway) {
  size_t cut = target.rfind('/');
  std::string dir = cut == std::string::npos ? "." : target.substr(0, cut == 0 ? 1 : cut);
  std::string temp = dir + "/." + kernel::BaseName(target) + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return false;
  size_t bytes = stopHalfway ? text.size() / 2 : text.size();
  bool ok = write(fd, text.data(), bytes) == static_cast<ssize_t>(bytes) && !stopHalfway;
  ok = fchmod(fd, mode) == 0 && ok;
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(name.data(), target.c_str()) == 0;
  if (!ok) unlink(name.data());
  return ok;
}
