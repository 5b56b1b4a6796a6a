// Basic types, handles and geometry records of the Windows API subset.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY
#define CONST const

#ifndef NULL
#define NULL nullptr
#endif
#define TRUE 1
#define FALSE 0

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
// Fixed at 32 bits on purpose: `unsigned long` is 64 bits on 64-bit Linux and would change the
// layout of every record built from DWORD.
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int INT;
typedef unsigned int UINT;
typedef short SHORT;
typedef char CHAR;
typedef void VOID;
typedef int32_t HRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;

// These integers are as wide as a pointer, so a pointer survives a trip through WPARAM, LPARAM or
// LRESULT; through a DWORD it would lose its upper half on a 64-bit build.
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef DWORD* LPDWORD;
typedef BYTE* LPBYTE;

// Handles are opaque: the layer hands out identifiers, never addresses, so a
// stale handle can be recognised and refused.
#define CORVANEL_DECLARE_HANDLE(name) \
    struct name##__ {                 \
        int unused;                   \
    };                                \
    typedef struct name##__* name
// A distinct struct per handle type makes passing an HDC where an HWND is expected a compile
// error.
CORVANEL_DECLARE_HANDLE(HWND);
CORVANEL_DECLARE_HANDLE(HINSTANCE);
CORVANEL_DECLARE_HANDLE(HDC);
CORVANEL_DECLARE_HANDLE(HBITMAP);
CORVANEL_DECLARE_HANDLE(HBRUSH);
CORVANEL_DECLARE_HANDLE(HPEN);
CORVANEL_DECLARE_HANDLE(HFONT);
CORVANEL_DECLARE_HANDLE(HICON);
CORVANEL_DECLARE_HANDLE(HMENU);
CORVANEL_DECLARE_HANDLE(HPALETTE);
CORVANEL_DECLARE_HANDLE(HRGN);
#undef CORVANEL_DECLARE_HANDLE
// Typed handles convert to this implicitly, but C++ needs a cast on the way back.
typedef void* HANDLE;
typedef void* HGDIOBJ;
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;

// Right and bottom lie just outside: {10, 20, 110, 70} is 100 wide and 50 high.
typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *PPOINT, *LPPOINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *LPSIZE;

// The result is unsigned, so a packed -5 reads as 65531; cast to SHORT where a coordinate may be
// negative.
#define LOWORD(l) static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff)
#define HIWORD(l) static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff)
// The first argument goes into the low half: MAKELONG(640, 480) is 0x01E00280.
#define MAKELONG(a, b) static_cast<LONG>((static_cast<DWORD>(b) & 0xffff) << 16 | (static_cast<DWORD>(a) & 0xffff))

// Only the sign counts, so positive codes are successes too; comparing with S_OK is stricter.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#define S_OK static_cast<HRESULT>(0)
#define E_NOTIMPL static_cast<HRESULT>(0x80004001u)
#define E_NOINTERFACE static_cast<HRESULT>(0x80004002u)
#define E_POINTER static_cast<HRESULT>(0x80004003u)
#define E_FAIL static_cast<HRESULT>(0x80004005u)
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000Eu)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057u)

typedef struct _GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
} GUID;
typedef GUID IID;
typedef const IID& REFIID;
typedef GUID* LPGUID;

// The root of the reference-counted object interfaces (DirectDraw's objects).
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    // Gives up one reference and returns the count left; the caller must not use its pointer
    // afterwards.
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;
