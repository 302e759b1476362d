// The record a server program hands the registration library (ZMCREG's
// OLESREGISTERDATABASE) to write its OLE class: shared by the library and
// the program's OLE server.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// The class a server program registers. The record lives in the caller's
// memory only, so its pointers are the host's; the fields keep their
// order. Null strings are allowed where noted.
struct OleServerInfo {
  LPCSTR className;           // the key under HKEY_CLASSES_ROOT; required
  LPCSTR description;         // shown to users; null: the empty string, and not compared
  LPCSTR serverPath;          // the server program; null: not compared, written empty
  LPCSTR handlerPath;         // the object handler library, or null for none
  LPCSTR setDataFormats;      // or null
  LPCSTR requestDataFormats;  // or null
  LPCSTR openCommand;         // or null
  LPCSTR printCommand;        // or null
  int16_t verbCount;          // 0 to 3
  LPCSTR verbs[3];            // the first verbCount are read; a null verb is the empty name
  int16_t extensionCount;     // entries of extensions (a null entry is skipped)
  LPCSTR const* extensions;   // e.g. ".KWZ"
};

constexpr int kOleServerMaxVerbs = 3;
