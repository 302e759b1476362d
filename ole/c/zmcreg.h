// ZMCREG: writes an OLE 1 server class into the registration database and
// answers questions about the classes registered there. It keeps no state
// between calls.
//
// Every key lives under HKEY_CLASSES_ROOT. For a class <class> the entries
// are (values are strings):
//
//   <ext> (each extension)                          = <class>
//   <class>                                         = description (empty when none)
//   <class>\shell\print\command                     = print command, when given
//   <class>\shell\open\command                      = open command, when given
//   <class>\protocol                                = empty
//   <class>\protocol\StdFileEditing                 = empty
//   <class>\protocol\StdFileEditing\server          = server path
//   <class>\protocol\StdFileEditing\verb            = empty
//   <class>\protocol\StdFileEditing\handler         = handler path, when given
//   <class>\protocol\StdFileEditing\SetDataFormats  = the list, when given
//   <class>\protocol\StdFileEditing\RequestDataFormats = the list, when given
//   <class>\protocol\StdFileEditing\verb\<n>        = verb n's name, n = 0, 1, 2
//
// Programs reach the exports through LoadLibrary("ZMCREG.DLL") and
// GetProcAddress by ordinal (ZMCREG_ORD_*); tests link the static copy.
#pragma once

#include <win16/win16.h>

#include <cstdint>


#include <oleserverinfo.h>

// The export table's ordinals, which callers bind.
enum : WORD {
  ZMCREG_ORD_LIBMAIN = 1,
  ZMCREG_ORD_WEP = 2,
  ZMCREG_ORD_OLESWINPARSE = 3,
  ZMCREG_ORD_OLESREGISTERDATABASE = 4,
  ZMCREG_ORD_OLESCHECKKEYVALUES = 5,
  ZMCREG_ORD_OLESISINREGISTERDATABASE = 6,
  ZMCREG_ORD_OLESREGISTERVERBS = 7,
  ZMCREG_ORD_REGENUMSERVERNAME = 8,
  ZMCREG_ORD_REGGETCLASSNAME = 9,
  ZMCREG_ORD_REGGETSERVERNAME = 10,
  ZMCREG_ORD_REGGETVERBNAME = 11,
  ZMCREG_ORD_REGOPENROOT = 12,
  ZMCREG_ORD_REGCLOSEROOT = 13,
  ZMCREG_ORD_REGGETCLASSFROMEXT = 14,
};

// The sizes of the callers' buffers the queries fill.
constexpr int kRegClassNameBytes = 50;     // REGENUMSERVERNAME, REGGETVERBNAME
constexpr int kRegDescriptionBytes = 75;   // REGENUMSERVERNAME, REGGETSERVERNAME
constexpr int kRegExtClassBytes = 100;     // REGGETCLASSFROMEXT
constexpr int kOleParseBufferBytes = 256;  // OLESWINPARSE's output file name

// Loading always succeeds: 1.
int LIBMAIN(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR commandLine);
int WEP(int exitCode);

// Finds "-Embedding" or "/Embedding" (any case) in the first 254
// characters of the command line and takes the word after it as the file
// name, upper-cased, into out (kOleParseBufferBytes); a following switch
// leaves out empty. With blank set, the switch, the blanks after it and
// the name are blanked in the line. 1 when the switch was found, else 0.
int OLESWINPARSE(LPSTR line, LPSTR out, int16_t blank);

// Rewrites the class's entries unless they already equal the record (case
// ignored): 1 when they are current or every class entry was written. A
// rewrite that fails puts the previous entries (the class's tree and the
// extension keys) back as they were and answers 0.
int OLESREGISTERDATABASE(const OleServerInfo* info);
// 1 when the registered class entries equal the record (case ignored;
// values compared whole; extension keys are not compared).
int OLESCHECKKEYVALUES(const OleServerInfo* info);
// 1 when the key exists with a value that can be read.
int OLESISINREGISTERDATABASE(LPCSTR key);
// Writes <class>\protocol\StdFileEditing\verb\<n> for every verb: 1 when
// all were written (also when there are none).
int OLESREGISTERVERBS(const OleServerInfo* info);

// From *index on, the next subkey of root that is an OLE class (it has
// \protocol\StdFileEditing): its name into name (kRegClassNameBytes) and
// its description into description (kRegDescriptionBytes); *index is left
// at the class found. 1 when found and the description was read.
int REGENUMSERVERNAME(HKEY root, int16_t* index, LPSTR name, LPSTR description);
// The class whose description is the given one (case ignored) into out
// (kRegClassNameBytes): 1 when found.
int REGGETCLASSNAME(LPCSTR description, LPSTR out);
// The class's description into out (kRegDescriptionBytes); when it cannot
// be read out holds the class name itself and the result is 0.
int REGGETSERVERNAME(LPCSTR className, LPSTR out);
// The name of the class's verb (the low 16 bits of verb) into out
// (kRegClassNameBytes): 1 when that verb is registered.
int REGGETVERBNAME(LPCSTR className, LONG verb, LPSTR out);
// HKEY_CLASSES_ROOT opened for enumeration, or 0.
HKEY REGOPENROOT();
LONG REGCLOSEROOT(HKEY root);
// The class of a file extension into out (kRegExtClassBytes): 0 when
// found, else the registry's error (out is then empty).
LONG REGGETCLASSFROMEXT(LPCSTR extension, LPSTR out);

// Internal routines, reachable by the tests through the static copy.
// Creates key + subkey with the value; a key whose value could not be set
// is deleted again. 1 when every step succeeded.
int regkeycreate(LPCSTR key, LPCSTR subKey, LPCSTR value);
// regkeycreate(extension, "", class) for each of count extensions: the AND.
int DBREGISTEREXTENSIONS(LPCSTR const* extensions, LPCSTR className, int16_t count);

// The library's export table (what KwzModuleExports answers).
const KwzExportTable* ZmcregExportTable();

typedef int (*OLESISINREGISTERDATABASEPROC)(LPCSTR key);
typedef int (*OLESREGISTERDATABASEPROC)(const OleServerInfo* info);

