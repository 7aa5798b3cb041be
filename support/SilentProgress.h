// A build nobody watches: pictures are turned upright, nothing is shown, nothing stops it.
// Header only, for the fuzz targets and the benchmark as much as for tests.
#pragma once

#include "album/build/BuildProgress.h"

namespace testing_support {

class SilentProgress : public album::BuildProgress {
 public:
  explicit SilentProgress(unsigned conversionThreads = 1) : conversionThreads_(conversionThreads) {}
  bool AutoRotate() override { return true; }
  unsigned ConversionThreads() const override { return conversionThreads_; }

 private:
  unsigned conversionThreads_;
};

}  // namespace testing_support
