// Settings-store benchmark: open, look up and write back stores of 10,000
// and 100,000 lines, and the whole round a caller makes (open, change one
// key, write back, close) against the safe raw write of the same file
// (temporary file beside it, flushed, moved over it) in this process.
// Prints milliseconds per step (medians of 9 rounds) and the median ratio of
// the round to the raw write made right after it.
#include <stdio.h>
#include <algorithm>
#include <string>
#include <vector>
#include "base.h"
#include "bench_clock.h"

namespace {

// The bytes of a file of `lines` lines: directories of 20 keys each.
std::string MakeText(int lines) {
  std::string text;
  int dirs = lines / 22;
  for (int d = 0; d < dirs; ++d) {
    text += "<JOB_" + std::to_string(d) + ">\r\n";
    for (int k = 0; k < 20; ++k)
      text += "    KEY_" + std::to_string(k) + " = value of key " + std::to_string(k) + "\r\n";
    text += "</JOB_" + std::to_string(d) + ">\r\n";
  }
  return text;
}

void WritePlain(const std::string &path, const std::string &text) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  DWORD n;
  WriteFile(h, text.data(), (DWORD)text.size(), &n, NULL);
  CloseHandle(h);
}

// The reference: the bytes to a temporary file beside the target, flushed,
// then moved over the target.
void SafeRawWrite(const std::string &path, const std::string &text) {
  std::string temp = path + ".raw.tmp";
  HANDLE h = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  DWORD n;
  WriteFile(h, text.data(), (DWORD)text.size(), &n, NULL);
  FlushFileBuffers(h);
  CloseHandle(h);
  MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  std::string path = std::string(temp) + "regs_bench.rgs";
  for (int lines : {10000, 100000}) {
    std::string text = MakeText(lines);
    WritePlain(path, text);
    const int rounds = 9, lookups = 1000;
    std::vector<double> open, lookup, flush, close, round, raw, ratio;
    for (int r = 0; r < rounds; ++r) {
      double t0 = BenchMilliseconds();
      HREGS s = jRegsOpen(path.c_str());
      double t1 = BenchMilliseconds();
      char value[REGS_VALUE_BUFFER];
      int dirs = lines / 22;
      for (int i = 0; i < lookups; ++i) {
        int d = (int)((i * 7919LL) % dirs);
        jRegsOpenDirectory(s, ("\\JOB_" + std::to_string(d)).c_str());
        jRegsGetKey(s, ("KEY_" + std::to_string(i % 20)).c_str(), value);
      }
      double t2 = BenchMilliseconds();
      jRegsFlush(s);
      double t3 = BenchMilliseconds();
      jRegsClose(s);
      double t4 = BenchMilliseconds();
      open.push_back(t1 - t0);
      lookup.push_back(t2 - t1);
      flush.push_back(t3 - t2);
      close.push_back(t4 - t3);

      // The round a caller makes, then the raw write of the same bytes.
      t0 = BenchMilliseconds();
      s = jRegsOpen(path.c_str());
      jRegsOpenDirectory(s, "\\JOB_0");
      jRegsSetKey(s, "KEY_0", "value of key 0");
      jRegsFlush(s);
      jRegsClose(s);
      t1 = BenchMilliseconds();
      SafeRawWrite(path, text);
      t2 = BenchMilliseconds();
      round.push_back(t1 - t0);
      raw.push_back(t2 - t1);
      ratio.push_back((t1 - t0) / (t2 - t1));
    }
    double lookupMs = Median(lookup);
    printf("%7d lines: open %8.2f ms, %d lookups %8.2f ms (%.1f us each), write back %8.2f ms, close %6.2f ms\n",
           lines, Median(open), lookups, lookupMs, lookupMs * 1000 / lookups, Median(flush), Median(close));
    printf("%7d lines: open + one change + write back + close %8.2f ms, safe raw write %8.2f ms, ratio %.2f\n",
           lines, Median(round), Median(raw), Median(ratio));
  }
  DeleteFileA(path.c_str());
  return 0;
}
