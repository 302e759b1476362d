// SHELL: the registration database, where OLE classes and file types are
// recorded for every program.
//
// The database is a tree of keys under HKEY_CLASSES_ROOT; every key has a
// name (compared without regard to letter case, kept as first spelt), one
// string value (empty until set) and subkeys in the order they were made.
// A subkey path names keys below a key, separated by '\'. Key names are at
// most 255 bytes and paths at most 64 keys deep; a value holds at most
// 65535 bytes. Values are read truncated to the caller's buffer, as in
// Windows 3.1, and the byte count tells how much was copied.
//
// The database lives in the file REG.DAT of the Windows directory (the
// file's format is described in platform/shell/regdb.h). Every call reads
// the file, so another program's changes are seen at once; every change
// writes the whole file anew beside the old one and renames it into place,
// so the file is always either the old database or the new one. A damaged
// file is read up to the first line that is not sound and is then not
// written again (ERROR_BADDB) until it is repaired or removed.
#pragma once

#include <win16/types.h>

#pragma GCC visibility push(default)

typedef DWORD HKEY;
typedef HKEY FAR* PHKEY;

#define HKEY_CLASSES_ROOT ((HKEY)1)

// The only kind of value Windows 3.1 keeps.
#define REG_SZ 1

#define ERROR_SUCCESS 0L
#define ERROR_BADDB 1L              // the database file is damaged: no change is written
#define ERROR_BADKEY 2L             // no such key, or a handle that is not open
#define ERROR_CANTOPEN 3L           // the database file cannot be opened
#define ERROR_CANTREAD 4L           // the database file cannot be read whole
#define ERROR_CANTWRITE 5L          // the new database could not be written
#define ERROR_OUTOFMEMORY 6L
#define ERROR_INVALID_PARAMETER 7L  // a null pointer, a zero-sized buffer, a value type other than REG_SZ
#define ERROR_ACCESS_DENIED 8L      // HKEY_CLASSES_ROOT itself cannot be deleted
#define ERROR_NO_MORE_ITEMS 259L    // RegEnumKey past the last subkey

// Opens an existing key (a null or empty subkey opens the key itself); the
// handle stays valid until RegCloseKey. A key is never created here.
LONG RegOpenKey(HKEY key, LPCSTR subKey, PHKEY result);
// Opens the key, creating it and every missing key on its path first.
LONG RegCreateKey(HKEY key, LPCSTR subKey, PHKEY result);
// Closing HKEY_CLASSES_ROOT is allowed and does nothing.
LONG RegCloseKey(HKEY key);
// Deletes the key with its value and every key below it. A null or empty
// subkey deletes the key of the handle; handles of deleted keys answer
// ERROR_BADKEY from then on (RegCloseKey still frees them).
LONG RegDeleteKey(HKEY key, LPCSTR subKey);
// Sets the value of the subkey (the key itself when it is null or empty),
// creating the keys on its path. The value is the zero-terminated string;
// valueBytes is not used, as in Windows 3.1.
LONG RegSetValue(HKEY key, LPCSTR subKey, DWORD type, LPCSTR value, DWORD valueBytes);
// Copies the value of the subkey (the key itself when null or empty) into
// value: at most *valueBytes - 1 bytes and a zero. *valueBytes receives the
// bytes copied including the zero.
LONG RegQueryValue(HKEY key, LPCSTR subKey, LPSTR value, LONG FAR* valueBytes);
// The name of the index-th subkey of key (0 first), truncated to the
// buffer; ERROR_NO_MORE_ITEMS when there are no more.
LONG RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD nameBytes);

// ---- Test hooks -------------------------------------------------------------
// Makes the n-th change of the database from now fail part-way through
// writing the new file (1 = the next); the call answers ERROR_CANTWRITE and
// the file stays as it was. 0 turns the hook off.
void ShellTestFailRegistryWrite(unsigned nth);
// How many times the database file was written since the process started.
unsigned ShellTestRegistryWrites();

#pragma GCC visibility pop
