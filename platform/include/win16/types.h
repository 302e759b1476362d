// Basic types of the Windows 3.1 interfaces, sized as on Win16: UINT and
// WPARAM are 16 bits, LONG and LRESULT 32 bits. LPARAM is pointer-sized:
// many messages carry a pointer in it (CREATESTRUCT, strings, records),
// which needs 64 bits on this host; packed values (MAKELPARAM) still keep
// their two 16-bit halves in the low 32 bits. Handles are 16-bit values in
// distinct small types that compare with 0 and convert explicitly, so the
// usual casts such as (HBRUSH)GetStockObject(...) or (HMENU)id compile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#pragma GCC visibility push(default)

typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint16_t UINT;
typedef int32_t LONG;
typedef UINT WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LONG_PTR;
typedef LONG LRESULT;
typedef int HFILE;
typedef uint16_t ATOM;
typedef DWORD COLORREF;

typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef BYTE* LPBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef int* LPINT;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif
#ifndef NULL
#define NULL nullptr
#endif
#define HFILE_ERROR ((HFILE)-1)

#define CALLBACK
#define WINAPI
#define FAR
#define NEAR
#define PASCAL

#define LOBYTE(w) ((BYTE)((w) & 0xFF))
#define HIBYTE(w) ((BYTE)(((WORD)(w) >> 8) & 0xFF))
#define LOWORD(l) ((WORD)((DWORD)(l) & 0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))
#define MAKEWORD(lo, hi) ((WORD)(((BYTE)(lo)) | (((WORD)(BYTE)(hi)) << 8)))
#define MAKELONG(lo, hi) ((LONG)(((WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))
#define MAKELPARAM(lo, hi) ((LPARAM)MAKELONG(lo, hi))
#define MAKELRESULT(lo, hi) ((LRESULT)MAKELONG(lo, hi))

namespace win16 {

// Tags name the kind of a handle. Kinds that Windows treats as one
// (HGLOBAL is a HANDLE) share a tag through a typedef below.
struct HandleTag {};
struct GdiObjTag {};
struct PenTag : GdiObjTag {};
struct BrushTag : GdiObjTag {};
struct FontTag : GdiObjTag {};
struct BitmapTag : GdiObjTag {};
struct RgnTag : GdiObjTag {};
struct PaletteTag : GdiObjTag {};
struct DcTag {};
struct WndTag {};
struct MenuTag {};
struct InstanceTag {};
struct ResourceTag {};
struct IconTag {};
struct CursorTag {};
struct MetaFileTag {};
struct AccelTag {};
struct TaskTag {};
struct DrvrTag {};

template <class Tag>
struct Handle16 {
  uint16_t value = 0;

  constexpr Handle16() = default;
  constexpr Handle16(std::nullptr_t) {}
  template <class I, std::enable_if_t<std::is_integral_v<I> || std::is_enum_v<I>, int> = 0>
  constexpr explicit Handle16(I v) : value(static_cast<uint16_t>(v)) {}
  // A specific GDI object converts to HGDIOBJ, and any handle to HANDLE,
  // without a cast; every other change of kind needs one, as with STRICT.
  template <class Other>
  static constexpr bool kImplicitFrom =
      !std::is_same_v<Other, Tag> &&
      ((std::is_same_v<Tag, GdiObjTag> && std::is_base_of_v<GdiObjTag, Other>) || std::is_same_v<Tag, HandleTag>);

  template <class Other, std::enable_if_t<kImplicitFrom<Other>, int> = 0>
  constexpr Handle16(Handle16<Other> other) : value(other.value) {}
  template <class Other, std::enable_if_t<!kImplicitFrom<Other> && !std::is_same_v<Other, Tag>, int> = 0>
  constexpr explicit Handle16(Handle16<Other> other) : value(other.value) {}

  template <class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
  constexpr explicit operator I() const { return static_cast<I>(value); }
  constexpr explicit operator bool() const { return value != 0; }
  constexpr bool operator!() const { return value == 0; }

  friend constexpr bool operator==(Handle16 a, Handle16 b) { return a.value == b.value; }
  friend constexpr bool operator==(Handle16 a, std::nullptr_t) { return a.value == 0; }
  friend constexpr bool operator==(Handle16 a, int v) { return a.value == v; }
  friend constexpr bool operator<(Handle16 a, Handle16 b) { return a.value < b.value; }
};

}  // namespace win16

typedef win16::Handle16<win16::HandleTag> HANDLE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef win16::Handle16<win16::GdiObjTag> HGDIOBJ;
typedef win16::Handle16<win16::PenTag> HPEN;
typedef win16::Handle16<win16::BrushTag> HBRUSH;
typedef win16::Handle16<win16::FontTag> HFONT;
typedef win16::Handle16<win16::BitmapTag> HBITMAP;
typedef win16::Handle16<win16::RgnTag> HRGN;
typedef win16::Handle16<win16::PaletteTag> HPALETTE;
typedef win16::Handle16<win16::DcTag> HDC;
typedef win16::Handle16<win16::WndTag> HWND;
typedef win16::Handle16<win16::MenuTag> HMENU;
typedef win16::Handle16<win16::InstanceTag> HINSTANCE;
typedef HINSTANCE HMODULE;
typedef win16::Handle16<win16::ResourceTag> HRSRC;
typedef win16::Handle16<win16::IconTag> HICON;
typedef win16::Handle16<win16::CursorTag> HCURSOR;
typedef win16::Handle16<win16::MetaFileTag> HMETAFILE;
typedef win16::Handle16<win16::AccelTag> HACCEL;
typedef win16::Handle16<win16::TaskTag> HTASK;
typedef win16::Handle16<win16::DrvrTag> HDRVR;

// Geometry records of the API. Their fields are host ints so coordinates
// outside 16 bits clip instead of wrapping; records stored in files or on
// the clipboard are written field by field at their 16-bit sizes.
struct POINT {
  int x;
  int y;
};
struct RECT {
  int left;
  int top;
  int right;
  int bottom;
};
struct SIZE {
  int cx;
  int cy;
};
typedef POINT* LPPOINT;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;
typedef SIZE* LPSIZE;

// The generic function type, so that casting a FARPROC to the procedure's
// real type (or any procedure to FARPROC) compiles without warnings.
typedef void (*FARPROC)();

#pragma GCC visibility pop
