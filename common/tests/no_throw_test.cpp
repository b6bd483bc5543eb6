// The reporting guards: the failure value, and what threw and where at
// the installed reporter.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "no_throw.h"

namespace {

// Shared by the tests and filled by Keep; ReporterScope empties it on entry, and the table test
// again before each case.
std::vector<std::string> gReports;

void Keep(const char *site, const char *what) { gReports.push_back(std::string(site) + "|" + what); }

// Installs Keep for one scope and puts the previous reporter back in the destructor, even when a
// failed ASSERT leaves the test early.
struct ReporterScope {
  NoThrowReporter before;
  ReporterScope() : before(NoThrowSetReporter(Keep)) { gReports.clear(); }
  ~ReporterScope() { NoThrowSetReporter(before); }
};

// Not derived from std::exception, so there is no what() to report and a fixed text stands in.
struct NotStd {};

}  // namespace

TEST(NoThrowAt, ReportsWhatThrewAndWhere) {
  ReporterScope scope;
  struct Case {
    const char *site;
    std::function<int()> body;
    int expected;
    const char *report;  // NULL: none
  };
  const Case cases[] = {
      {"Fine", [] { return 7; }, 7, nullptr},
      {"Runtime", []() -> int { throw std::runtime_error("disk full"); }, -1, "Runtime|disk full"},
      {"Alloc", []() -> int { throw std::bad_alloc(); }, -1, nullptr},
      {"Other", []() -> int { throw NotStd(); }, -1, "Other|unknown exception"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.site);
    gReports.clear();
    EXPECT_EQ(c.expected, NoThrowAt(c.site, -1, c.body));
    // This case has a null report in the table but does expect one, so it must be tested before
    // the branch that expects silence.
    if (std::string(c.site) == "Alloc") {
      ASSERT_EQ(1u, gReports.size());
      EXPECT_EQ(0u, gReports[0].find("Alloc|"));  // what() of bad_alloc is the library's text
    } else if (c.report) {
      ASSERT_EQ(1u, gReports.size());
      EXPECT_EQ(c.report, gReports[0]);
    } else {
      EXPECT_TRUE(gReports.empty());
    }
  }
}

TEST(NoThrowAt, VoidFormAndFuncAsSite) {
  ReporterScope scope;
  bool ran = false;
  // __func__ is evaluated outside the lambda, so it names the test's function, as in the
  // comparison below.
  NoThrowVoidAt(__func__, [&] {
    ran = true;
    throw std::logic_error("bad step");
  });
  EXPECT_TRUE(ran);
  ASSERT_EQ(1u, gReports.size());
  EXPECT_EQ(std::string(__func__) + "|bad step", gReports[0]);
}

TEST(NoThrowAt, QuietFormAndDefaultReporterStayQuietOrSafe) {
  {
    ReporterScope scope;
    // NoThrow takes no site and bypasses the reporter: Keep is installed, yet nothing arrives.
    EXPECT_EQ(0, NoThrow(0, []() -> int { throw std::runtime_error("x"); }));
    EXPECT_TRUE(gReports.empty());
  }
  // Without an installed reporter the debugger's output takes it.
  NoThrowReporter before = NoThrowSetReporter(nullptr);
  EXPECT_EQ(0, NoThrowAt("Default", 0, []() -> int { throw std::runtime_error("x"); }));
  NoThrowSetReporter(before);
}
