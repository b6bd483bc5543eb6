// One owner for every kind of system handle: the handle is closed when its
// owner goes out of scope, unless it was released to the caller.
//
//   ScopedFile file(CreateFileA(...));     // INVALID_HANDLE_VALUE is empty
//   ScopedGdi<HBITMAP> bitmap(CreateDIBSection(...));
//   ScopedSelect keep(dc, bitmap.get());   // selects back what was there
//   Scoped<HINTERNET, CloseWith<HINTERNET, BOOL, InternetCloseHandle>> s(...);
//   ScopedBlock<char, jMemFree> text((char *)jMemAlloc(n));
#ifndef SUITE_SCOPED_HANDLE_H
#define SUITE_SCOPED_HANDLE_H

#include <windows.h>
#include <utility>

// Traits: Empty() is the value that owns nothing, IsEmpty() tells every
// value that owns nothing, Close() gives the handle back to the system.
template <class H, class R, R(WINAPI *Fn)(H)>
struct CloseWith {
  static H Empty() { return H(); }
  static bool IsEmpty(H h) { return h == H(); }
  static void Close(H h) { Fn(h); }
};

// Kernel handles: both NULL and INVALID_HANDLE_VALUE own nothing.
struct KernelHandleTraits {
  static HANDLE Empty() { return NULL; }
  static bool IsEmpty(HANDLE h) { return h == NULL || h == INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { CloseHandle(h); }
};

struct FindHandleTraits {
  static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
  static bool IsEmpty(HANDLE h) { return h == NULL || h == INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { FindClose(h); }
};

template <class H>
struct GdiObjectTraits {
  static H Empty() { return NULL; }
  static bool IsEmpty(H h) { return h == NULL; }
  static void Close(H h) { DeleteObject((HGDIOBJ)h); }
};

template <class H, class Traits>
class Scoped {
 public:
  Scoped() : h_(Traits::Empty()) {}
  explicit Scoped(H h) : h_(h) {}
  ~Scoped() { reset(); }
  Scoped(Scoped &&other) noexcept : h_(other.release()) {}
  Scoped &operator=(Scoped &&other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  Scoped(const Scoped &) = delete;
  Scoped &operator=(const Scoped &) = delete;

  H get() const { return h_; }
  explicit operator bool() const { return !Traits::IsEmpty(h_); }
  // Hands the handle to the caller; this owner is empty afterwards.
  H release() { return std::exchange(h_, Traits::Empty()); }
  void reset(H h = Traits::Empty()) {
    if (!Traits::IsEmpty(h_)) Traits::Close(h_);
    h_ = h;
  }

 private:
  H h_;
};

using ScopedFile = Scoped<HANDLE, KernelHandleTraits>;
using ScopedFind = Scoped<HANDLE, FindHandleTraits>;
using ScopedModule = Scoped<HMODULE, CloseWith<HMODULE, BOOL, FreeLibrary>>;
using ScopedMemoryDC = Scoped<HDC, CloseWith<HDC, BOOL, DeleteDC>>;
template <class H>
using ScopedGdi = Scoped<H, GdiObjectTraits<H>>;

// A block from an allocator whose free function is Free (malloc's free,
// the suite's jMemFree, ...).
template <class T, auto Free>
class ScopedBlock {
 public:
  ScopedBlock() = default;
  explicit ScopedBlock(T *p) : p_(p) {}
  ~ScopedBlock() { reset(); }
  ScopedBlock(ScopedBlock &&other) noexcept : p_(other.release()) {}
  ScopedBlock &operator=(ScopedBlock &&other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ScopedBlock(const ScopedBlock &) = delete;
  ScopedBlock &operator=(const ScopedBlock &) = delete;

  T *get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T *release() { return std::exchange(p_, nullptr); }
  void reset(T *p = nullptr) {
    if (p_) Free(p_);
    p_ = p;
  }

 private:
  T *p_ = nullptr;
};

// A window's device context, released to its window.
class ScopedWindowDC {
 public:
  explicit ScopedWindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~ScopedWindowDC() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  ScopedWindowDC(const ScopedWindowDC &) = delete;
  ScopedWindowDC &operator=(const ScopedWindowDC &) = delete;
  HDC get() const { return dc_; }
  explicit operator bool() const { return dc_ != NULL; }

 private:
  HWND window_;
  HDC dc_;
};

// An object selected into a device context; the previous one is selected
// back when the selection ends.
class ScopedSelect {
 public:
  ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), previous_(object ? SelectObject(dc, object) : NULL) {}
  ~ScopedSelect() {
    if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
  }
  ScopedSelect(const ScopedSelect &) = delete;
  ScopedSelect &operator=(const ScopedSelect &) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

#endif
