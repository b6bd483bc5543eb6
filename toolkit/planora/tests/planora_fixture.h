// A Planora preview in a shown host window, checked for freed memory when
// the host is destroyed.
#ifndef PLANORA_FIXTURE_H
#define PLANORA_FIXTURE_H

#include "planora.h"
#include "preview_test_util.h"

class PreviewTest : public ::testing::Test {
 public:
  static const int kWidth = 620, kHeight = 420;

 protected:
  void SetUp() override {
    host_ = CreateHost(kWidth, kHeight);
    ASSERT_TRUE(host_ != NULL);
    preview_ = jCreatePreviewWindowEx(0, 0, host_, 100, GetModuleHandleA(NULL));
    ASSERT_TRUE(preview_ != NULL);
    PlacePreview(preview_, kWidth, kHeight);
  }
  void TearDown() override {
    DestroyWindow(host_);
    memory_.ExpectBalanced();
  }
  // Rulers off, start (0, 0), scale 1: model x is the pixel column and
  // model y counts up from the bottom row.
  void PlainScope() {
    jPreviewSetRulerFlag(preview_, 0);
    jPreviewSetScope(preview_, 0, 0, 1, 1);
  }

  MemoryCheck memory_;
  HWND host_ = NULL;
  HWND preview_ = NULL;
};

#endif
