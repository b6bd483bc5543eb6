// Calibration of a machine's prints: the curve file kept for the machine
// ("calib\_<machine>.clb" beside its plug-in) becomes a table per ink that
// the print device's drawing context applies to every CMYK pixel it
// renders. A machine readied for the calibration chart prints without it
// until its print device or the machine itself closes.
#include <mutex>
#include <vector>

#include "device_internal.h"
#include "gdc_internal.h"
#include "tintra.h"

namespace {

// Open machines readied for the chart, by entry and driver context;
// guarded by gChartLock (machines may be printed from worker threads).
struct ChartMachine {
  const MachineEntry *entry;
  const void *context;
};
std::mutex gChartLock;
std::vector<ChartMachine> gChartMachines;

}  // namespace

std::string DeviceCalibPath(const MachineEntry *entry) {
  char name[DEVICE_NAME_SIZE], plugin[DEVICE_PATH_SIZE];
  CopyTextField(name, sizeof name, entry->machineName);
  CopyTextField(plugin, sizeof plugin, entry->driverPath);
  if (!IsPlainFileName(name)) return std::string();
  const char *last = NULL;
  for (const char *p = plugin; *p; p = CharNextA(p))
    if (*p == '\\' || *p == '/') last = p;
  if (!last) return std::string();
  return std::string(plugin, (size_t)(last - plugin)) + "\\calib\\_" + name + ".clb";
}

void DeviceCalibChartMode(const MachineEntry *entry, bool chart) {
  std::lock_guard<std::mutex> lock(gChartLock);
  for (size_t i = gChartMachines.size(); i-- > 0;)
    if (gChartMachines[i].entry == entry) gChartMachines.erase(gChartMachines.begin() + (ptrdiff_t)i);
  if (chart) gChartMachines.push_back({entry, entry->driverContext});
}

bool DeviceCalibIsChart(const MachineEntry *entry) {
  std::lock_guard<std::mutex> lock(gChartLock);
  for (const ChartMachine &m : gChartMachines)
    if (m.entry == entry && m.context == entry->driverContext) return true;
  return false;
}

// Table layout, one 256-byte row per GdcPixel byte:
//
//   row 0  K     row 1  C     row 2  M     row 3  Y
//
// Curve channels CH1 ... CH4 are C, M, Y and K; a channel the file lacks
// keeps its ink unchanged.
bool DeviceCalibTable(const MachineEntry *entry, uint8_t table[GDC_TRANSFER_SIZE]) {
  if (!entry || DeviceCalibIsChart(entry)) return false;
  const std::string path = DeviceCalibPath(entry);
  if (path.empty() || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  CalibCurveSet *set = jPFCalibLoadCurve(path.c_str());
  if (!set) return false;
  int channels = 0, range = 0, limit = 0;
  bool ok = jPFCalibGetCurveInfo(set, &channels, &range, &limit) && range > 0 && limit > 0;
  const int rowOfChannel[4] = {1, 2, 3, 0};
  for (int row = 0; row < 4; ++row)
    for (int v = 0; v < 256; ++v) table[row * 256 + v] = (uint8_t)v;
  for (int c = 0; ok && c < 4 && c < channels; ++c) {
    uint8_t *out = table + rowOfChannel[c] * 256;
    for (int v = 0; v < 256; ++v) {
      const float y = jPFCalibGetToneValue(set, c, (float)v * (float)range / 255.0f);
      const float scaled = y * 255.0f / (float)limit + 0.5f;
      out[v] = (uint8_t)(scaled < 0.0f ? 0 : scaled > 255.0f ? 255 : (int)scaled);
    }
  }
  jPFCalibReleaseCurve(set);
  return ok;
}
