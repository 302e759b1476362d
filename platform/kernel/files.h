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

}  // namespace kernel
