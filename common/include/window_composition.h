// Whether the system composites its windows: only then does a layered
// window's per-pixel alpha blend with what lies behind it (without it, on an
// X server without a compositor for one, the alpha is lost).
#ifndef WINDOW_COMPOSITION_H
#define WINDOW_COMPOSITION_H

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when DwmIsCompositionEnabled of dwmapi.dll (from the system folder)
 * reports composition; 0 when it does not, fails or is missing. */
int WindowsComposited(void);

#ifdef __cplusplus
}
#endif

#endif
