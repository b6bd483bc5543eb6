// Colour of band pixels: one row of GdcPixels becomes LinePixels of four
// 12-bit toner values. Spot colours are looked up in the machine's two
// spot maps, process colours go through the job's two colour links, and
// the row corrections follow (removal of near-white pixels, monotone, spot
// transfer with total-ink balancing). Also the making of the colour links.
#include <string.h>

#include <algorithm>

#include "hv527kz_internal.h"

namespace {

// Full toner on the 12-bit scale: 255 * 16, which is why byte values are multiplied by 16
// throughout.
const int32_t kFull = 4080;

inline int32_t Clamp(int32_t v) { return v < 0 ? 0 : v > kFull ? kFull : v; }

// 4080 minus the luminance of (r, g, b) on the 12-bit scale.
inline int32_t Darkness(int32_t r, int32_t g, int32_t b) {
  return Clamp(kFull - (int32_t)(0.587f * (float)g + 0.299f * (float)r + 0.114f * (float)b));
}

// c plus the share of K that covers it: K + c (1 - K / 4080).
inline int32_t WithBlack(int32_t c, int32_t k) {
  // With c = 2040 and k = 2040 half of c still shows beside the black: 2040 + 2040 * 0.5 = 3060.
  return Clamp(k + (int32_t)((float)c * (1.0f - (float)k / 4080.0f)));
}

// Takes toner in the order C, M, Y, K. For spot hits the K place carries a map entry number
// instead of toner until ColourSpotTransfer replaces it.
inline void SetPixel(LinePixel *p, int32_t c, int32_t m, int32_t y, int32_t k, int32_t kind, int32_t pixelClass) {
  p->value[0] = (int16_t)c;
  p->value[1] = (int16_t)m;
  p->value[2] = (int16_t)y;
  p->value[3] = (int16_t)k;
  p->kind = (int16_t)kind;
  p->pixelClass = (int16_t)pixelClass;
}

inline bool HasEntries(HPIGMARA map) { return map && jPigmaraGetNum(map) > 0; }

// One GdcPixel in the rendering space.
void ConvertPixel(const DriverContext *c, const GdcPixel &in, LinePixel *out) {
  uint8_t kind = in.kind;
  if (kind == 0) {
    SetPixel(out, 0, 0, 0, 0, 0, LINE_CLASS_EMPTY);
    return;
  }
  if (kind != RENDCOL_RGB && kind != RENDCOL_CMYK) {
    // A direct value: K, C, M, Y bytes.
    SetPixel(out, in.value[1] * 16, in.value[2] * 16, in.value[3] * 16, in.value[0] * 16, kind, LINE_CLASS_SPOT);
    return;
  }
  int32_t r = 0, g = 0, b = 0, extra = 0, cc = 0, mm = 0, yy = 0, kk = 0;
  if (kind == RENDCOL_RGB) {
    r = in.value[0], g = in.value[1], b = in.value[2], extra = in.value[3];
    uint8_t key[3] = {(uint8_t)r, (uint8_t)g, (uint8_t)b};
    int32_t hit = HasEntries(c->rgbSpots) ? jPigmaraSearch(c->rgbSpots, key) : -1;
    if (hit >= 0) {
      // Kind 3 records that the entry number belongs to rgbSpots; kind 4 below does the same for
      // cmykSpots. The spot class keeps ColourRemoval and ColourMonotone from treating the number
      // as an amount of black.
      SetPixel(out, 0, 0, 0, hit, 3, LINE_CLASS_SPOT);
      return;
    }
    // The spot search comes first, on the original bytes, since a colour converted to the other
    // space would no longer match its map key.
    if (c->rendColSpace == RENDCOL_CMYK) {
      uint32_t packed = jColorRGBtoCMYK(r, g, b);
      cc = (int32_t)(packed >> 24 & 0xFF), mm = (int32_t)(packed >> 16 & 0xFF);
      yy = (int32_t)(packed >> 8 & 0xFF), kk = (int32_t)(packed & 0xFF);
      kind = RENDCOL_CMYK;
    }
  } else {
    kk = in.value[0], cc = in.value[1], mm = in.value[2], yy = in.value[3];
    // The pixel stores K first, but the map key has K last.
    uint8_t key[4] = {(uint8_t)cc, (uint8_t)mm, (uint8_t)yy, (uint8_t)kk};
    int32_t hit = HasEntries(c->cmykSpots) ? jPigmaraSearch(c->cmykSpots, key) : -1;
    if (hit >= 0) {
      SetPixel(out, 0, 0, 0, hit, 4, LINE_CLASS_SPOT);
      return;
    }
    if (c->rendColSpace != RENDCOL_CMYK) {
      uint32_t packed = jColorCMYKtoRGB(cc, mm, yy, kk);
      // The RGB result is packed with red in the lowest byte, while the CMYK result above has C in
      // the highest.
      r = (int32_t)(packed & 0xFF), g = (int32_t)(packed >> 8 & 0xFF), b = (int32_t)(packed >> 16 & 0xFF);
      extra = 0;
      kind = RENDCOL_RGB;
    }
  }
  int v[4];
  const LinkProfile *link;
  if (kind == RENDCOL_CMYK) {
    // Ink-free pixels bypass the link, so paper white gets no toner whatever the profile would
    // give. Kind 1 marks them for ColourSpotTransfer; pure white in RGB is treated the same way
    // below.
    if (!cc && !mm && !yy && !kk) {
      SetPixel(out, 0, 0, 0, 0, 1, LINE_CLASS_PROCESS);
      return;
    }
    v[0] = cc, v[1] = mm, v[2] = yy, v[3] = kk;
    link = c->cmykLink;
  } else {
    if (r == 255 && g == 255 && b == 255) {
      SetPixel(out, 0, 0, 0, 0, 1, LINE_CLASS_PROCESS);
      return;
    }
    v[0] = r, v[1] = g, v[2] = b, v[3] = extra;
    link = c->rgbLink;
  }
  if (link) {
    // The link works in place: v goes in as byte values and comes back as C, M, Y, K, which are
    // clamped below.
    jTintraCOLtoCMYK16(link, v);
  } else if (kind == RENDCOL_CMYK) {
    for (int &x : v) x *= 16;
  } else {
    // Without a link RGB becomes its plain complement with no black: 255 gives 4080 - 4080 = 0,
    // and 0 gives 4080.
    v[0] = kFull - v[0] * 16, v[1] = kFull - v[1] * 16, v[2] = kFull - v[2] * 16, v[3] = 0;
  }
  SetPixel(out, Clamp(v[0]), Clamp(v[1]), Clamp(v[2]), Clamp(v[3]), 4, LINE_CLASS_PROCESS);
}

}  // namespace

void ColourConvertRow(const DriverContext *c, const GdcPixel *in, int32_t count, LinePixel *out) {
  if (!c || !in || !out) return;
  GdcPixel last;
  bool haveLast = false;
  for (int32_t x = 0; x < count; ++x) {
    // A run of equal pixels is converted once.
    if (haveLast && memcmp(&in[x], &last, sizeof last) == 0) {
      out[x] = out[x - 1];
      continue;
    }
    ConvertPixel(c, in[x], &out[x]);
    last = in[x];
    haveLast = true;
  }
}

void ColourRemoval(const DriverContext *c, LinePixel *row, int32_t count) {
  if (!c || !row) return;
  // The tolerance is a percentage of full toner: 5 gives a limit of 204.
  int32_t limit = (int32_t)(c->removalTolerance * 4080.0f / 100.0f);
  bool black = c->inkType == 0;
  for (int32_t x = 0; x < count; ++x) {
    LinePixel &p = row[x];
    // Spot pixels must be skipped, because their K place may hold an entry number.
    if (p.pixelClass != LINE_CLASS_PROCESS || p.kind == 0) continue;
    int32_t cc = p.value[0], mm = p.value[1], yy = p.value[2], kk = p.value[3];
    int32_t a;
    if (c->removalFilter != 0) {
      // Plain mean of C, M and Y; the factor 3 makes K count in full, so K = 100 alone gives 100,
      // while C = 300 alone also gives 100.
      a = black ? (cc + mm + yy + 3 * kk) / 3 : (cc + mm + yy) / 3;
    } else {
      // Black is first folded into the three colours, because Darkness takes only three
      // components, here the complements of C, M and Y.
      if (black) cc = WithBlack(cc, kk), mm = WithBlack(mm, kk), yy = WithBlack(yy, kk);
      a = Darkness(kFull - cc, kFull - mm, kFull - yy);
    }
    if (a <= limit) SetPixel(&p, 0, 0, 0, 0, 1, LINE_CLASS_PROCESS);
  }
}

void ColourMonotone(const DriverContext *c, LinePixel *row, int32_t count) {
  if (!c || !row) return;
  // Keeps the ink a valid index into value, 0 for C up to 3 for K.
  int32_t ink = std::min(3, std::max(0, c->monotoneInk));
  for (int32_t x = 0; x < count; ++x) {
    LinePixel &p = row[x];
    if (p.pixelClass != LINE_CLASS_PROCESS || p.kind == 0) continue;
    int32_t k = p.value[3];
    int32_t grey = Darkness(kFull - WithBlack(p.value[0], k), kFull - WithBlack(p.value[1], k),
                            kFull - WithBlack(p.value[2], k));
    // The grey is computed before this line, which wipes the values it was made from. All toner
    // then goes into the one chosen ink.
    p.value[0] = p.value[1] = p.value[2] = p.value[3] = 0;
    p.value[ink] = (int16_t)grey;
  }
}

// Last of the row corrections: spot entry numbers become toner, ink-free pixels are settled, and
// process colours are balanced. Run it once per row, since spot pixels leave with kind 4 and a
// second pass would take their K toner for an entry number in cmykSpots.
void ColourSpotTransfer(const DriverContext *c, LinePixel *row, int32_t count) {
  if (!c || !row) return;
  // Balancing trades K against C, M and Y, so it needs black toner and must not run on monotone
  // rows, where it would spread the grey over other inks.
  bool balance = c->inkType == 0 && c->monotone == 0;
  int32_t limit = c->inkLimit8 * 16;
  // Remembers the last balanced colour, so that runs of it are worked out once. Toner values are
  // not negative, so -1 cannot match the first pixel.
  int16_t lastIn[4] = {-1, -1, -1, -1}, lastOut[4] = {0, 0, 0, 0};
  for (int32_t x = 0; x < count; ++x) {
    LinePixel &p = row[x];
    if (p.pixelClass == LINE_CLASS_EMPTY) continue;
    if (p.pixelClass == LINE_CLASS_SPOT) {
      HPIGMARA map = p.kind == 3 ? c->rgbSpots : p.kind == 4 ? c->cmykSpots : NULL;
      if (map) {
        int16_t v[4] = {0, 0, 0, 0};
        // An entry that cannot be transferred prints as no toner, not as its number.
        if (!jPigmaraTransfer(map, p.value[3], v)) v[0] = v[1] = v[2] = v[3] = 0;
        for (int i = 0; i < 4; ++i) p.value[i] = (int16_t)Clamp(v[i]);
      }
      p.kind = 4;
      continue;
    }
    if (p.pixelClass != LINE_CLASS_PROCESS) continue;
    if (p.kind == 1) {
      p.value[0] = p.value[1] = p.value[2] = 0;
      if (c->inkType == 0) p.value[3] = 0;
      p.kind = 4;
      continue;
    }
    if (p.kind != 4 || !balance) continue;
    if (memcmp(p.value, lastIn, sizeof lastIn) == 0) {
      memcpy(p.value, lastOut, sizeof lastOut);
      continue;
    }
    memcpy(lastIn, p.value, sizeof lastIn);
    int32_t cc = p.value[0], mm = p.value[1], yy = p.value[2], kk = p.value[3];
    // With keepPureBlack at 1, a colour of K alone stays K and is not turned into C, M and Y.
    if (!(c->colour.keepPureBlack == 1 && !cc && !mm && !yy)) {
      int32_t s = cc + mm + yy + kk;
      if (s < limit) {
        // Moving h from K to C, M and Y adds 3h and takes h away, so the total grows by 2h; hence
        // the half. It is also bounded by the K there is and the room left in the fullest colour.
        // With limit 8000 and 1000, 500, 0, 1500, h is 1500 and the result 2500, 2000, 1500, 0.
        int32_t h = std::min(std::min((limit - s) / 2, kk), kFull - std::max(cc, std::max(mm, yy)));
        cc += h, mm += h, yy += h, kk -= h;
      } else if (s > limit) {
        // The reverse exchange lowers the total by 2h. With limit 8000 and 3000, 3000, 3000, 1000,
        // h is 1000 and all four end at 2000. The smallest colour bounds h, so a total with little
        // common grey can stay above the limit.
        int32_t h = std::min((s - limit) / 2, std::min(cc, std::min(mm, yy)));
        if (kk + h > kFull) h = kFull - kk;
        cc -= h, mm -= h, yy -= h, kk += h;
      }
    }
    SetPixel(&p, cc, mm, yy, kk, 4, LINE_CLASS_PROCESS);
    memcpy(lastOut, p.value, sizeof lastOut);
  }
}

// Three values are taken as R, G, B and four as C, M, Y, K, with maximum as full scale. The result
// has red in the lowest byte; bad arguments give white.
uint32_t SpotColorPreview(const int16_t *values, int32_t count, int32_t maximum) {
  if (!values || (count != 3 && count != 4) || maximum <= 0) return 0xFFFFFF;
  int32_t v[4];
  for (int32_t i = 0; i < count; ++i) v[i] = std::min(255, std::max(0, (int32_t)((int64_t)values[i] * 255 / maximum)));
  int32_t r = v[0], g = v[1], b = v[2];
  if (count == 4) {
    int32_t k = v[3];
    // Same covering rule as WithBlack, on bytes: c = 127 and k = 127 give 127 + 127 * 128 / 255 =
    // 190, so red is 65.
    r = 255 - std::min(255, k + v[0] * (255 - k) / 255);
    g = 255 - std::min(255, k + v[1] * (255 - k) / 255);
    b = 255 - std::min(255, k + v[2] * (255 - k) / 255);
  }
  return (uint32_t)r | (uint32_t)g << 8 | (uint32_t)b << 16;
}

// ---------------------------------------------------------------------
// Colour links
// ---------------------------------------------------------------------

ProfileQuestionFunc gProfileQuestion = NULL;

namespace {

// Whether printing may go on without a printer profile. A user at the
// screen is asked; a process without a visible desktop (a service printing
// from the hot folder) cannot answer, so it goes on without one.
bool MayPrintWithoutProfile() {
  // When set, this function's answer replaces both the desktop test and the message box.
  if (gProfileQuestion) return gProfileQuestion() != 0;
  USEROBJECTFLAGS flags = {};
  HWINSTA station = GetProcessWindowStation();
  // A failed query counts as no visible desktop, so printing goes on and does not wait on a box
  // nobody can see.
  if (!station || !GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, NULL) ||
      !(flags.dwFlags & WSF_VISIBLE))
    return true;
  return MessageBoxA(NULL, Tr("プリンタプロファイルが未設定です。印刷を続行しますか？"),
                     Tr("プリンタプロファイルエラー"), MB_ICONQUESTION | MB_YESNO) == IDYES;
}

// The missing-profile question; false when the user declines. Yes makes
// the profile "*" (links built from the callback).
bool SettleProfile(ColourAttributes *attributes) {
  if (attributes->printerProfile[0]) return true;
  if (!MayPrintWithoutProfile()) return false;
  // Written into the caller's attributes, so later calls with the same attributes do not ask
  // again.
  strcpy(attributes->printerProfile, "*");
  return true;
}

}  // namespace

extern "C" LinkProfile *jPrintCmsSetup(ColourAttributes *attributes, int32_t space) {
  if (!attributes) return NULL;
  return NoThrow<LinkProfile *>(NULL, [&]() -> LinkProfile * {
    ColourCallback callback = NULL;
    // Only the RGB link gets a callback here; for other spaces it stays NULL.
    if (space == RENDCOL_RGB) callback = ColourCallbackByName(attributes->callbackName, "RgbToCmykFunc16");
    if (!SettleProfile(attributes)) return NULL;
    return jColAttrCreateLink(attributes, space, callback, 0);
  });
}

// Gives the context both links or reports 0. The fallback callback name depends on inkType: 1
// takes the three-colour function, other values the one with black. If the user declines, the
// context's links are left untouched.
int32_t PrintCmsSetupEx(DriverContext *c, ColourAttributes *attributes) {
  if (!c || !attributes) return 0;
  ColourCallback callback =
      ColourCallbackByName(attributes->callbackName, c->inkType == 1 ? "RgbToCmyFunc16" : "RgbToCmykFunc16");
  if (!SettleProfile(attributes)) return 0;
  c->rgbLink = jColAttrCreateLink(attributes, RENDCOL_RGB, callback, 0);
  if (!c->rgbLink) return 0;
  c->cmykLink = jColAttrCreateLink(attributes, RENDCOL_CMYK, callback, 0);
  if (!c->cmykLink) {
    // One link alone is not kept. Clearing the pointer matters, because ConvertPixel uses any link
    // that is not NULL.
    jColAttrReleaseLink(c->rgbLink);
    c->rgbLink = NULL;
    return 0;
  }
  return 1;
}

// The context is cast unchecked, so it must point to a DriverContext.
extern "C" int32_t jPrintCmsSetupEx(void *context, ColourAttributes *attributes) {
  return NoThrow(0, [&] { return PrintCmsSetupEx((DriverContext *)context, attributes); });
}
