// The decoders' memory budget: what does not fit beside the others' reservations waits for
// them, one larger than the whole goes alone, and a thread holding one never waits for itself.
#include "album/base/MemoryBudget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Waits until `waiters` threads wait in the budget (no timing: the budget counts them).
void UntilWaiting(const album::MemoryBudget& budget, unsigned waiters) {
  while (budget.waiting() < waiters) std::this_thread::yield();
}

TEST(MemoryBudget, WhatDoesNotFitWaitsForTheOthers) {
  struct Case {
    const char* name;
    std::uint64_t first, second;
    bool waits;
  };
  const Case cases[] = {
      {"both fit", 40, 60, false},
      {"the second does not fit", 60, 60, true},
      {"larger than the whole, beside another", 10, 150, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    album::MemoryBudget budget(100);
    album::MemoryBudget::Reservation first = budget.Reserve(c.first);
    std::atomic<bool> got{false};
    std::thread other([&] {
      const album::MemoryBudget::Reservation second = budget.Reserve(c.second);
      got = true;
    });
    if (c.waits) {
      UntilWaiting(budget, 1);
      EXPECT_FALSE(got);
      first.Release();
    }
    other.join();
    EXPECT_TRUE(got);
    first.Release();
    EXPECT_EQ(budget.reserved(), 0u);
  }
}

TEST(MemoryBudget, AThreadHoldingAReservationNeverWaitsForItself) {
  album::MemoryBudget budget(100);
  const album::MemoryBudget::Reservation held = budget.Reserve(80);
  const album::MemoryBudget::Reservation more = budget.Reserve(80);
  EXPECT_EQ(budget.reserved(), 160u);
}

}  // namespace
