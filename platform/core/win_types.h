// Basic types of the platform layer. The names and numbers follow the conventions the system's code
// was written against, so that it reads the same; everything here is our own declaration.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using BOOL = int;
using CHAR = char;
using UCHAR = unsigned char;
using COLORREF = DWORD;
using ATOM = WORD;

// Messages carry pointers, so both parameters are pointer-sized.
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using LONG_PTR = std::intptr_t;

using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Kernel objects (events, mutexes, threads, files, searches) share one handle space.
using HANDLE = void*;
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))

// User and graphics objects have handle types of their own so that they cannot be mixed up.
#define KRV_DECLARE_HANDLE(name) \
  struct name##__;               \
  using name = name##__*
KRV_DECLARE_HANDLE(HWND);
KRV_DECLARE_HANDLE(HINSTANCE);
KRV_DECLARE_HANDLE(HMENU);
KRV_DECLARE_HANDLE(HDC);
KRV_DECLARE_HANDLE(HBITMAP);
KRV_DECLARE_HANDLE(HBRUSH);
KRV_DECLARE_HANDLE(HPEN);
KRV_DECLARE_HANDLE(HFONT);
KRV_DECLARE_HANDLE(HRGN);
KRV_DECLARE_HANDLE(HPALETTE);
KRV_DECLARE_HANDLE(HICON);
KRV_DECLARE_HANDLE(HACCEL);
KRV_DECLARE_HANDLE(HHOOK);
struct HGDIOBJ__;
using HGDIOBJ = void*;
using HCURSOR = HICON;
using HMODULE = HINSTANCE;

struct POINT {
  LONG x = 0;
  LONG y = 0;
};
struct SIZE {
  LONG cx = 0;
  LONG cy = 0;
};
struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};
using LPRECT = RECT*;
using LPPOINT = POINT*;

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr UINT MAX_PATH = 260;

#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<std::uintptr_t>(p) >> 16) == 0)
#define LOWORD(l) (static_cast<WORD>(static_cast<std::uintptr_t>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<std::uintptr_t>(l) >> 16) & 0xFFFF))
#define MAKELONG(a, b) (static_cast<LONG>(static_cast<WORD>(a) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define RGB(r, g, b) \
  (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>((c) & 0xFF))
#define GetGValue(c) (static_cast<BYTE>(((c) >> 8) & 0xFF))
#define GetBValue(c) (static_cast<BYTE>(((c) >> 16) & 0xFF))
