// A small deterministic generator (xorshift), the same on every machine: noise bytes, sample
// pictures and random save memory are the same in every run. Header only, for the fuzz targets
// and the tools too.
#pragma once

#include <cstdint>

namespace testing_support {

class Xorshift {
 public:
  // Each seed, 0 included, starts the generator somewhere else (never at 0, where it stays).
  explicit Xorshift(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}

  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }

  // In [0, 1), from the low 24 bits.
  double Unit() { return (Next() & 0xFFFFFF) / double(0x1000000); }

 private:
  std::uint32_t state_;
};

}  // namespace testing_support
