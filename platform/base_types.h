// Scalar types, handles and message parameters shared by every part of the
// platform layer and by the program above it.
#pragma once

#include <cstdint>

using ULONG = std::uint32_t;
using LONG = std::int32_t;
using USHORT = std::uint16_t;
using SHORT = std::int16_t;
using UCHAR = std::uint8_t;
using CHAR = char;
using BYTE = std::uint8_t;
using BOOL = std::uint32_t;
using APIRET = ULONG;
// An unsigned integer as wide as a pointer: clipboard data handles carry
// the address of their block in it.
using ULONG_PTR = std::uintptr_t;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Handles are 32 bits wide, as the shared parameter block stores them.
using LHANDLE = ULONG;
using HWND = LHANDLE;
using HAB = LHANDLE;
using HMQ = LHANDLE;
using HPS = LHANDLE;
using HMODULE = LHANDLE;
using HINI = LHANDLE;
using HEV = LHANDLE;
using HPOINTER = LHANDLE;
using NULLHANDLE_T = LHANDLE;
constexpr LHANDLE NULLHANDLE = 0;

// Message parameters and results are pointer sized here (64 bits): a
// parameter may carry a pointer, as WM_ADJUSTFRAMEPOS does.
using MPARAM = std::uintptr_t;
using MRESULT = std::uintptr_t;

constexpr MPARAM MPVOID = 0;
constexpr MPARAM MPFROMLONG(ULONG l) {
    return static_cast<MPARAM>(l);
}
constexpr MPARAM MPFROMSHORT(USHORT s) {
    return static_cast<MPARAM>(s);
}
constexpr MPARAM MPFROM2SHORT(USHORT lo, USHORT hi) {
    return static_cast<MPARAM>(static_cast<ULONG>(lo) | (static_cast<ULONG>(hi) << 16));
}
constexpr MPARAM MPFROMHWND(HWND h) {
    return static_cast<MPARAM>(h);
}
inline MPARAM MPFROMP(const void* p) {
    return reinterpret_cast<MPARAM>(p);
}
constexpr ULONG LONGFROMMP(MPARAM mp) {
    return static_cast<ULONG>(mp);
}
constexpr USHORT SHORT1FROMMP(MPARAM mp) {
    return static_cast<USHORT>(mp & 0xFFFF);
}
constexpr USHORT SHORT2FROMMP(MPARAM mp) {
    return static_cast<USHORT>((mp >> 16) & 0xFFFF);
}
constexpr HWND HWNDFROMMP(MPARAM mp) {
    return static_cast<HWND>(mp);
}
template <typename T>
T* PVOIDFROMMP(MPARAM mp) {
    return reinterpret_cast<T*>(mp);
}
constexpr MRESULT MRFROMLONG(ULONG l) {
    return static_cast<MRESULT>(l);
}
constexpr MRESULT MRFROMSHORT(USHORT s) {
    return static_cast<MRESULT>(s);
}
constexpr MRESULT MRFROM2SHORT(USHORT lo, USHORT hi) {
    return static_cast<MRESULT>(static_cast<ULONG>(lo) | (static_cast<ULONG>(hi) << 16));
}
constexpr ULONG LONGFROMMR(MRESULT mr) {
    return static_cast<ULONG>(mr);
}
constexpr USHORT SHORT1FROMMR(MRESULT mr) {
    return static_cast<USHORT>(mr & 0xFFFF);
}
constexpr USHORT SHORT2FROMMR(MRESULT mr) {
    return static_cast<USHORT>((mr >> 16) & 0xFFFF);
}

struct POINTL {
    LONG x = 0;
    LONG y = 0;
    bool operator==(const POINTL&) const = default;
};

// Rectangles are inclusive-exclusive: xRight and yTop lie just outside.
struct RECTL {
    LONG xLeft = 0;
    LONG yBottom = 0;
    LONG xRight = 0;
    LONG yTop = 0;
    bool operator==(const RECTL&) const = default;
};
