// Internals the other KERNEL units share with the file handles: the DOS
// sharing rules applied to a host file, so that INI files respect a program
// holding the file open.
#pragma once

#include <sys/types.h>

#include <string>

namespace kernel {

// True when some open handle (of this or another process) forbids opening
// the file for the given access: another handle denies reading or writing.
bool SharingForbids(const std::string& hostPath, bool read, bool write);

// Opens a host file with the given open() flags without ever blocking,
// and keeps it only when it is a regular file: a FIFO, device or directory
// under a file's name is refused (errno EACCES) instead of being waited on.
// The descriptor is left blocking, as plain files are. -1 on failure.
int OpenRegularFile(const std::string& hostPath, int flags, mode_t mode = 0);

// The DOS time and date words of a host time stamp (local time).
void DosTimeDate(long seconds, unsigned short* time, unsigned short* date);

// read() of a host file descriptor, under the test hook that makes reads
// fail part-way (KernelTestFailReadsAfter).
ssize_t ReadHost(int fd, void* buffer, size_t count);

// Puts a file holding exactly text in target's place: it is written whole
// into a new file beside target (with the given mode), flushed to the disk
// and renamed over target, so target is always either the old file or the
// whole new one. With stopHalfway (a test hook) only half the text is
// written and the replacement fails. False when anything failed; then no
// new file is left behind.
bool ReplaceFileWithText(const std::string& target, const std::string& text, mode_t mode, bool stopHalfway = false);

}  // namespace kernel
