// The guard around every exported body: no exception crosses an export.
// An exception inside (out of memory in a container, a throwing callback)
// becomes the export's failure value.
//
// NoThrow and NoThrowVoid keep quiet. NoThrowAt and NoThrowVoidAt also
// tell what threw and where: the site (the caller's __func__ or a name of
// its own) and the exception's what() go to the process's reporter, the
// debugger's output unless a program installs its own (its log).
#ifndef SUITE_NO_THROW_H
#define SUITE_NO_THROW_H

#include <exception>

template <class R, class F>
R NoThrow(R failure, F body) {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

// For bodies without a result.
template <class F>
void NoThrowVoid(F body) {
  try {
    body();
  } catch (...) {
  }
}

// Receives every exception a reporting guard stopped: where, and what
// (the exception's what(), or "unknown exception"). May run on any thread;
// it must not throw.
typedef void (*NoThrowReporter)(const char *site, const char *what);

// Installs the process's reporter; NULL restores the debugger's output.
// The previous one.
NoThrowReporter NoThrowSetReporter(NoThrowReporter reporter);
// Hands one stopped exception to the reporter; never throws.
void NoThrowReport(const char *site, const char *what) noexcept;

template <class R, class F>
R NoThrowAt(const char *site, R failure, F body) {
  try {
    return body();
  } catch (const std::exception &e) {
    NoThrowReport(site, e.what());
  } catch (...) {
    NoThrowReport(site, "unknown exception");
  }
  return failure;
}

template <class F>
void NoThrowVoidAt(const char *site, F body) {
  try {
    body();
  } catch (const std::exception &e) {
    NoThrowReport(site, e.what());
  } catch (...) {
    NoThrowReport(site, "unknown exception");
  }
}

#endif
