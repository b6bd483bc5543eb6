// The guard around every exported body: no exception crosses an export.
// An exception inside (out of memory in a container, a throwing callback)
// becomes the export's failure value.
#ifndef SUITE_NO_THROW_H
#define SUITE_NO_THROW_H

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

#endif
