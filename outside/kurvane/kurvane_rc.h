// Resource ids of the tone-curve editor.
#ifndef KURVANE_RC_H
#define KURVANE_RC_H

#define IDC_CHANNEL 1001
#define IDC_PATH 1002
#define IDC_PREVIEW 1003
#define IDC_VALUE_FIRST 1100  // 17 edits, inputs 0, 16, ... 240, 255
#define IDC_LABEL_FIRST 1200

#endif
