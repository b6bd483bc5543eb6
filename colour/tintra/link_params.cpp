// The parameter record of link building and its initial values.
#include "tintra_internal.h"

extern "C" int jCmsInitCms(LinkBuildParams *params) {
  if (!params) return 0;
  memset(params, 0, sizeof *params);
  params->attenuation = 200;
  return 1;
}
