// Link profiles sampled from a transform of the system's colour management
// (mscms): the source and destination profiles are opened by file name,
// validated and joined into one transform, which converts the 16-bit colour
// of every grid node.
#include "tintra_internal.h"

#include <icm.h>

namespace {

using SystemProfile = Scoped<HPROFILE, CloseWith<HPROFILE, BOOL, CloseColorProfile>>;
using Transform = Scoped<HTRANSFORM, CloseWith<HTRANSFORM, BOOL, DeleteColorTransform>>;

// A profile opened through the system's colour management by file name;
// empty when it cannot be opened or is not valid.
SystemProfile OpenSystemProfile(const char *path) {
  PROFILE file;
  file.dwType = PROFILE_FILENAME;
  file.pProfileData = (PVOID)path;
  file.cbDataSize = (DWORD)strlen(path) + 1;
  SystemProfile profile(OpenColorProfileA(&file, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING));
  BOOL valid = FALSE;
  if (profile && (!IsColorProfileValid(profile.get(), &valid) || !valid)) profile.reset();
  return profile;
}

// An RGB destination gives three outputs, a CMYK one four; a header that
// cannot be read is taken as CMYK (the system then refuses the file).
// False for a destination that cannot give RGB or CMYK.
bool DestinationOutputs(const char *path, bool *rgb) {
  IccProfile *header = jIccLoadHeader(path);
  *rgb = IccFitsRole(header, kIccSpaceRgb, ProfileRole::kOutput);
  bool fits = !header || *rgb || IccFitsRole(header, kIccSpaceCmyk, ProfileRole::kOutput);
  jIccRelease(header);
  if (!fits) SetLastError(ERROR_INVALID_COLORSPACE);
  return fits;
}

LinkProfile *Sample(const LinkBuildParams *params, int inputs, DWORD intentCount) {
  if (params->intent < 0 || params->intent > 3) return NULL;
  // The source's data must be what the link takes in.
  if (!IccFileFitsRole(params->targetPath, inputs == 3 ? kIccSpaceRgb : kIccSpaceCmyk, ProfileRole::kSource))
    return NULL;
  bool rgbOut = false;
  if (!DestinationOutputs(params->printerPath, &rgbOut)) return NULL;
  SystemProfile source = OpenSystemProfile(params->targetPath);
  if (!source) return NULL;
  SystemProfile destination = OpenSystemProfile(params->printerPath);
  if (!destination) return NULL;
  HPROFILE profiles[2] = {source.get(), destination.get()};
  DWORD intents[2] = {(DWORD)params->intent, (DWORD)params->intent};
  Transform transform(CreateMultiProfileTransform(profiles, 2, intents, intentCount, BEST_MODE, INDEX_DONT_CARE));
  if (!transform) return NULL;
  LinkProfile *link = jTintraCreateProfile(inputs, LINK_GRID_POINTS);
  if (!link) return NULL;

  TintraWaitCursor wait;
  COLORTYPE inType = inputs == 3 ? COLOR_RGB : COLOR_CMYK;
  COLORTYPE outType = rgbOut ? COLOR_RGB : COLOR_CMYK;
  bool ok = true;
  ForEachLinkNode(inputs, [&](const int *index, size_t node) {
    COLOR in, out;
    memset(&in, 0, sizeof in);
    memset(&out, 0, sizeof out);
    if (inputs == 3) {
      in.rgb.red = (WORD)LinkLevel16(index[0]);
      in.rgb.green = (WORD)LinkLevel16(index[1]);
      in.rgb.blue = (WORD)LinkLevel16(index[2]);
    } else {
      in.cmyk.cyan = (WORD)LinkLevel16(index[0]);
      in.cmyk.magenta = (WORD)LinkLevel16(index[1]);
      in.cmyk.yellow = (WORD)LinkLevel16(index[2]);
      in.cmyk.black = (WORD)LinkLevel16(index[3]);
    }
    if (!ok || !TranslateColors(transform.get(), &in, 1, inType, &out, outType)) {
      ok = false;
      return;
    }
    uint16_t *v = link->grid + node * 4;
    if (rgbOut) {
      v[0] = out.rgb.red >> 4;
      v[1] = out.rgb.green >> 4;
      v[2] = out.rgb.blue >> 4;
      v[3] = 0;
    } else {
      v[0] = out.cmyk.cyan >> 4;
      v[1] = out.cmyk.magenta >> 4;
      v[2] = out.cmyk.yellow >> 4;
      v[3] = out.cmyk.black >> 4;
    }
  });
  if (!ok) {
    jTintraReleaseProfile(link);
    return NULL;
  }
  return link;
}

LinkProfile *SampleChecked(const LinkBuildParams *params, int inputs, DWORD intentCount) {
  if (!params || !TintraPathGiven(params->targetPath) || !TintraPathGiven(params->printerPath)) return NULL;
  return NoThrow<LinkProfile *>(NULL, [&] { return Sample(params, inputs, intentCount); });
}

}  // namespace

extern "C" LinkProfile *jTintraCombineIcmRgbProfile(const LinkBuildParams *params) {
  return SampleChecked(params, 3, 1);
}

extern "C" LinkProfile *jTintraCombineIcmCmykProfile(const LinkBuildParams *params) {
  return SampleChecked(params, 4, 1);
}

extern "C" LinkProfile *jTintraCombineIcmRgbProfileEx(const LinkBuildParams *params) {
  return SampleChecked(params, 3, 2);
}

extern "C" LinkProfile *jTintraCombineIcmCmykProfileEx(const LinkBuildParams *params) {
  return SampleChecked(params, 4, 2);
}
