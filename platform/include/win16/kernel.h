// KERNEL: global and local memory, files and DOS file services, paths and
// the Windows directory, INI files, resources, atoms, the clock, modules,
// WinExec, debug output and the ANSI string helpers.
#pragma once

#include <win16/types.h>

#pragma GCC visibility push(default)

// ---- Global memory -------------------------------------------------------
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GMEM_LOWER GMEM_NOT_BANKED
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// GlobalFlags: the low byte is the lock count.
#define GMEM_DISCARDED 0x4000
#define GMEM_LOCKCOUNT 0x00FF

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags);
HGLOBAL GlobalFree(HGLOBAL mem);
void* GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
DWORD GlobalSize(HGLOBAL mem);
UINT GlobalFlags(HGLOBAL mem);
HGLOBAL GlobalDiscard(HGLOBAL mem);
HGLOBAL GlobalLRUNewest(HGLOBAL mem);
HGLOBAL GlobalLRUOldest(HGLOBAL mem);
DWORD GlobalCompact(DWORD minFree);
// Win16 takes a selector; here the far pointer a GlobalLock returned (or any
// pointer into the block) stands for it. The low word of the result is the
// handle, the high word is nonzero when one was found.
DWORD GlobalHandle(const void* pointerIntoBlock);
#define GlobalPtrHandle(lp) ((HGLOBAL)LOWORD(GlobalHandle(lp)))
#define GlobalLockPtr(lp) ((BOOL)GlobalLock(GlobalPtrHandle(lp)))
#define GlobalUnlockPtr(lp) GlobalUnlock(GlobalPtrHandle(lp))
#define GlobalAllocPtr(flags, cb) (GlobalLock(GlobalAlloc((flags), (cb))))
#define GlobalFreePtr(lp) (GlobalUnlockPtr(lp), (BOOL)GlobalFree(GlobalPtrHandle(lp)))

// ---- Local memory (the data segment's heap) --------------------------------
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_NOCOMPACT 0x0010
#define LMEM_NODISCARD 0x0020
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
#define LMEM_DISCARDABLE 0x0F00
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LMEM_DISCARDED 0x4000
#define LMEM_LOCKCOUNT 0x00FF

HLOCAL LocalAlloc(UINT flags, UINT bytes);
HLOCAL LocalReAlloc(HLOCAL mem, UINT bytes, UINT flags);
HLOCAL LocalFree(HLOCAL mem);
void* LocalLock(HLOCAL mem);
BOOL LocalUnlock(HLOCAL mem);
UINT LocalSize(HLOCAL mem);
UINT LocalFlags(HLOCAL mem);

// ---- Test hooks -------------------------------------------------------------
// Makes the n-th global or local allocation from now fail (1 = the next one);
// 0 turns the hook off.
void KernelTestFailAllocation(unsigned nth);
// The same for count allocations in a row from the n-th on.
void KernelTestFailAllocations(unsigned nth, unsigned count);
// Discards every discardable block that is not locked, as low memory would.
void KernelTestDiscardAll();
// Number of live global blocks, for leak checks in tests.
unsigned KernelTestLiveGlobalBlocks();
// Number of procedure instances made by MakeProcInstance and not yet freed.
unsigned KernelTestLiveProcInstances();
// Number of FreeProcInstance calls on an instance that was not live.
unsigned KernelTestStrayProcFrees();

// The bytes from p to the end of the global or local block that holds p, so
// a call given a bare pointer can keep its reads inside that block; -1 when
// p lies in no block (the caller's own memory, whose size it vouches for).
int64_t KernelBlockBytesFrom(const void* p);

#pragma GCC visibility pop

#pragma GCC visibility push(default)

// ---- Resources compiled into a module -------------------------------------
// Each module keeps its string table (and, as the resource kinds arrive, its
// other resources) as data in one place and registers it once, before the
// first LoadString, with the instance handle its code passes around.
struct StringResource {
  UINT id;
  const char* text;
};
void KernelRegisterStringTable(HINSTANCE module, const StringResource* entries, size_t count);
// Copies the string into buffer (at most size - 1 characters and the
// terminating zero); returns the number of characters copied, 0 when the
// id is not in the module's table or the buffer has no room.
int LoadString(HINSTANCE module, UINT id, LPSTR buffer, int size);

#pragma GCC visibility pop

#pragma GCC visibility push(default)

// ---- Resource identifiers ---------------------------------------------------
// A resource name or type is either a string or a 16-bit id carried in the
// pointer value (its high part zero), as Windows does it.
#define MAKEINTRESOURCE(i) ((LPSTR)(uintptr_t)(WORD)(i))
#define IS_INTRESOURCE(p) ((((uintptr_t)(p)) >> 16) == 0)
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

// One resource of a module: its type and name (each an id through
// MAKEINTRESOURCE or a string; string names match case-insensitively, and
// "#123" stands for the id 123) and its bytes, which the module keeps alive.
struct ResourceEntry {
  LPCSTR type;
  LPCSTR name;
  const void* data;
  DWORD size;
};
// Registers a module's resources; registering a (type, name) again replaces it.
void KernelRegisterResources(HINSTANCE module, const ResourceEntry* entries, size_t count);

HRSRC FindResource(HINSTANCE module, LPCSTR name, LPCSTR type);
// The resource's bytes in a moveable global block; loading a resource that
// is already loaded returns the same block and counts one more use.
HGLOBAL LoadResource(HINSTANCE module, HRSRC resource);
void* LockResource(HGLOBAL resource);
#define UnlockResource(h) GlobalUnlock(h)
DWORD SizeofResource(HINSTANCE module, HRSRC resource);
// Zero when the last use was released (or a use was counted down), as on Win16.
BOOL FreeResource(HGLOBAL resource);

// ---- Atoms ---------------------------------------------------------------------
// String atoms are 0xC000..0xFFFF, reference counted and matched
// case-insensitively; integer atoms (MAKEINTATOM, or the string "#n") are
// 1..0xBFFF and never counted.
#define MAKEINTATOM(i) ((LPCSTR)(uintptr_t)(WORD)(i))
#define MAXINTATOM 0xC000
ATOM GlobalAddAtom(LPCSTR name);
ATOM GlobalFindAtom(LPCSTR name);
// Zero on success, the atom itself when it was not in the table.
ATOM GlobalDeleteAtom(ATOM atom);
UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size);
BOOL InitAtomTable(int entries);
ATOM AddAtom(LPCSTR name);
ATOM FindAtom(LPCSTR name);
ATOM DeleteAtom(ATOM atom);
UINT GetAtomName(ATOM atom, LPSTR buffer, int size);

// ---- Clock and version -----------------------------------------------------------
// Milliseconds since the platform started, wrapping at 32 bits.
DWORD GetTickCount();
DWORD GetCurrentTime();
// Windows 3.10 on DOS 5.0: low byte 3, next byte 10, high word 0x0500.
DWORD GetVersion();
// Test clock: once set, GetTickCount returns the set time and moves only by
// KernelTestAdvanceClock; KernelTestRealClock returns to the host clock.
void KernelTestSetClock(DWORD ticks);
void KernelTestAdvanceClock(DWORD milliseconds);
void KernelTestRealClock();

// ---- Files -------------------------------------------------------------------------
#define OFS_MAXPATHNAME 128
// The longest full host path the file calls take, its terminating zero
// included (the host's own limit).
#define MAX_HOST_PATH 4096
// The Win16 record: 136 bytes, szPathName receives the full host path. A
// path that does not fit the record is still opened, created, deleted or
// tested; only its report is refused: szPathName is left empty, and
// OF_PARSE, which only reports, fails with DOSERR_PATH_NOT_FOUND.
struct OFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  UINT nErrCode;
  BYTE reserved[4];  // DOS time and date of the file, for OF_VERIFY
  char szPathName[OFS_MAXPATHNAME];
};
typedef OFSTRUCT* LPOFSTRUCT;

#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000

// DOS error codes left in OFSTRUCT.nErrCode and returned by the _dos_ calls.
#define DOSERR_FILE_NOT_FOUND 2
#define DOSERR_PATH_NOT_FOUND 3
#define DOSERR_TOO_MANY_OPEN_FILES 4
#define DOSERR_ACCESS_DENIED 5
#define DOSERR_INVALID_HANDLE 6
#define DOSERR_NO_MORE_FILES 18
#define DOSERR_SHARING_VIOLATION 32
#define DOSERR_HANDLE_DISK_FULL 39

// Sharing modes hold between all handles of this process and of other
// processes that use this layer (advisory locks on the host file).
HFILE OpenFile(LPCSTR fileName, LPOFSTRUCT of, UINT style);
HFILE _lopen(LPCSTR path, int mode);
// Creates or truncates the file and opens it for reading and writing;
// attribute 1 makes the new file read-only (the handle stays writable).
HFILE _lcreat(LPCSTR path, int attribute);
UINT _lread(HFILE file, void* buffer, UINT count);
// A count of 0 cuts the file at the current position.
UINT _lwrite(HFILE file, const void* buffer, UINT count);
LONG _hread(HFILE file, void* buffer, LONG count);
LONG _hwrite(HFILE file, const void* buffer, LONG count);
LONG _llseek(HFILE file, LONG offset, int origin);
HFILE _lclose(HFILE file);
// Name of a new temporary file in $TEMP (else $TMP, else /tmp):
// "~" + up to three characters of the prefix + four hex digits + ".TMP".
// With unique 0 the number is chosen and the file created; the buffer must
// hold 144 characters. Returns the number used, 0 on failure.
int GetTempFileName(BYTE driveLetter, LPCSTR prefix, UINT unique, LPSTR tempFileName);

// Replaces the file target by the file source in one step (the host's
// rename), so that target is either the old file or the whole new one. A
// target that is a symbolic link has the file it points to replaced, the
// link stays. Both names must be on the same disk. Returns 0, or the DOS
// error: 2 or 3 when source is missing, 5 when target is read-only or a
// directory, 32 when a handle holds source open, or holds target with write
// access or denying writers (plain readers keep reading the old file).
unsigned KernelReplaceFile(LPCSTR source, LPCSTR target);
// Creates a new, empty file in the directory of target (of the file a
// symbolic link named target points to), for a save that puts it in
// target's place with KernelReplaceFile once it is complete. Its name is
// "~" + six hex digits + ".$$$", created exclusively and tried again under
// another number while one exists, so no existing file, target included, is
// ever touched. It takes target's mode and, where allowed, its owner. The
// handle is open for reading and writing with the sharing of style
// (OF_SHARE_*); newName (MAX_HOST_PATH characters) receives the full
// name. Returns the handle, or HFILE_ERROR.
HFILE KernelCreateFileBeside(LPCSTR target, UINT style, LPSTR newName);
// Writes the file's data through to the disk (the DOS commit call). Returns
// 0, or a DOS error: DOSERR_HANDLE_DISK_FULL when the disk (or the user's
// quota) has no room for the data, DOSERR_ACCESS_DENIED for other failures.
unsigned KernelCommitFile(HFILE file);
// Test hook for a disk that cannot write the data through: while hostError
// (an errno value) is not 0, KernelCommitFile fails as the host's commit
// failing with it does.
void KernelTestFailCommits(int hostError);
// Test hook for a full disk: from now on the host disk takes the given
// number of bytes in total, then refuses more as a full host disk does
// (ENOSPC); the writes come back short and then write nothing, as a DOS
// write on a full disk returns fewer bytes than asked, not an error.
// 0xFFFFFFFF turns the hook off.
void KernelTestFailWritesAfter(DWORD bytes);
// Test hook for a failing disk: from now on reads deliver the given number of
// bytes in total, then fail with an error. 0xFFFFFFFF turns the hook off.
void KernelTestFailReadsAfter(DWORD bytes);

// ---- DOS file services --------------------------------------------------------------
// What Win16 programs reach through DOS calls: attributes and directory search.
#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_VOLID 0x08
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20

// The DOS find buffer with its fields in DOS order; it lives only in memory,
// so it keeps natural alignment (48 bytes here, 43 packed in DOS). The
// search state lives in the reserved bytes.
struct find_t {
  char reserved[21];
  char attrib;
  WORD wr_time;
  WORD wr_date;
  int32_t size;
  char name[13];
};

// Finds the first file matching a DOS pattern ("DIR\*.SPD", "*.*", '?'),
// matched against 8.3 names: host names that are not valid 8.3 names are not
// listed. Names come back in upper case. Normal files are always listed;
// hidden files and directories only when their bit is in attrib. Returns 0,
// or the DOS error (2, 3, 18).
unsigned _dos_findfirst(LPCSTR pattern, unsigned attrib, find_t* find);
unsigned _dos_findnext(find_t* find);
// Read-only is the host file without write permission; directories report
// _A_SUBDIR. Returns 0 or the DOS error.
unsigned _dos_getfileattr(LPCSTR path, unsigned* attrib);
unsigned _dos_setfileattr(LPCSTR path, unsigned attrib);

// ---- Directories ----------------------------------------------------------------------
// The Windows directory is $KWZ_WINDIR, else $XDG_CONFIG_HOME/kwz, else
// ~/.config/kwz; it is created on first use and WIN.INI seeded there. The
// system directory is its SYSTEM folder. Both return the length copied, or,
// when the buffer is too short, the size needed (nothing is copied).
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
UINT GetSystemDirectory(LPSTR buffer, UINT size);

// ---- INI files --------------------------------------------------------------------------
// A file named without a directory is in the Windows directory. Section and
// key names match case-insensitively; values lose surrounding blanks and one
// pair of surrounding quotes. A null key lists the section's keys, a null
// section the file's sections (each zero-terminated, the list ending in a
// second zero). Writing a null value deletes the key, a null key the section;
// files are replaced atomically.
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                            LPCSTR fileName);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size);
UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

// ---- Modules --------------------------------------------------------------------------------
// Every library (a host shared object) tells its exports through a table:
// it defines the C function KwzModuleExports returning its KwzExportTable.
// GetProcAddress finds names case-insensitively and ordinals (MAKEINTRESOURCE
// style, in the low word) in that table only, never in the host's symbol
// tables. An entry may have a name, an ordinal (0 for none), or both.
struct KwzExport {
  WORD ordinal;
  LPCSTR name;
  FARPROC proc;
};
struct KwzExportTable {
  LPCSTR moduleName;  // the module name GetModuleHandle matches, e.g. "ZMCREG"
  const KwzExport* entries;
  UINT count;
};
#define KWZ_MODULE_EXPORTS_SYMBOL "KwzModuleExports"
typedef const KwzExportTable* (*KwzModuleExportsProc)();
// Any function as a table entry.
#define KWZ_PROC(f) (reinterpret_cast<FARPROC>(f))

// Built-in modules are the platform's own libraries (CTL3D, MUSCROLL, ATM and
// later ones), found by name before any file. A resident module counts as
// loaded for GetModuleHandle without a LoadLibrary. Registering a name again
// adds entries and updates the resident flag.
HINSTANCE KernelRegisterBuiltinModule(LPCSTR name, const KwzExport* entries, UINT count, BOOL resident);
// The program registers itself once at start-up: its module name and exports.
HINSTANCE KernelRegisterProgramModule(LPCSTR name, const KwzExport* entries, UINT count);

// Returns the module, or a value below 32: 2 file not found, 3 path not
// found, 11 not a library of this system (no export table or not loadable).
// A name without ".DLL"-style extension gets ".DLL"; a file NAME.DLL is also
// looked for as NAME.so and libname.so. Names without a directory are looked
// for in the current, Windows, system and program directories.
HINSTANCE LoadLibrary(LPCSTR name);
void FreeLibrary(HINSTANCE module);
FARPROC GetProcAddress(HINSTANCE module, LPCSTR nameOrOrdinal);
HMODULE GetModuleHandle(LPCSTR moduleName);
// The module's full path; 0 and an empty buffer when it does not fit.
int GetModuleFileName(HINSTANCE module, LPSTR buffer, int size);
int GetModuleUsage(HINSTANCE module);
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);

// ---- Error mode, programs, debug output ---------------------------------------------------------
#define SEM_FAILCRITICALERRORS 0x0001
#define SEM_NOGPFAULTERRORBOX 0x0002
#define SEM_NOOPENFILEERRORBOX 0x8000
UINT SetErrorMode(UINT mode);
// Starts a host program without a shell: the command line is split at blanks
// (double quotes group), the program found like a file (a DOS ".EXE" name
// also without its extension, then on PATH). Returns a value above 31, or
// 2 file not found, 11 not executable, 0 out of resources.
UINT WinExec(LPCSTR commandLine, UINT show);
void OutputDebugString(LPCSTR text);
// Tests: capture debug output in a journal instead of writing it to stderr.
void KernelTestCaptureDebugOutput(BOOL capture);
// Tests: waits until every program WinExec started has ended.
void KernelTestWaitForPrograms();

// ---- Strings (the ANSI character set, Windows 1252) -----------------------------------------------
int lstrcmp(LPCSTR a, LPCSTR b);
int lstrcmpi(LPCSTR a, LPCSTR b);
// A pointer value below 0x10000 is a character in its low byte and the
// converted character comes back the same way, as on Win16.
LPSTR AnsiUpper(LPSTR text);
LPSTR AnsiLower(LPSTR text);
UINT AnsiUpperBuff(LPSTR text, UINT length);
UINT AnsiLowerBuff(LPSTR text, UINT length);
LPSTR AnsiNext(LPCSTR current);
LPSTR AnsiPrev(LPCSTR start, LPCSTR current);
// The host's file names use the program's own character set, so there is no
// OEM set to convert to: both copy the text unchanged.
void AnsiToOem(LPCSTR ansi, LPSTR oem);
void OemToAnsi(LPCSTR oem, LPSTR ansi);

#pragma GCC visibility pop

// ---- Debug output journal (tests) and host texts ------------------------------------------------
#include <string>
#include <vector>

#pragma GCC visibility push(default)
const std::vector<std::string>& KernelDebugOutputJournal();
void KernelDebugOutputJournalClear();
// A text of the host (its command line words are UTF-8) as the program spells
// it, in the ANSI code page. FALSE, with ansi unchanged, when the text is not
// valid UTF-8 or has a character ANSI lacks.
bool KernelAnsiFromHost(const std::string& host, std::string* ansi);
#pragma GCC visibility pop
