// Jobs run ahead on a few worker threads and handed back in order, and what happens when no thread
// can be had.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "album/base/OrderedLookahead.h"

namespace {

struct Done {
  int value = 0;
  std::thread::id thread;
};
using Lookahead = album::OrderedLookahead<int, Done>;

// Starts the first `threads` workers, then fails as a system out of threads (or of memory) does.
Lookahead::ThreadStarter StarterThatFailsAfter(int threads, bool memory) {
  auto started = std::make_shared<int>(0);
  return [=](std::function<void()> body) {
    if ((*started)++ >= threads) {
      if (memory) throw std::bad_alloc();
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    return std::thread(std::move(body));
  };
}

TEST(OrderedLookahead, ResultsComeInOrderWhetherOrNotThreadsCanBeHad) {
  struct Case {
    const char* name;
    unsigned width;
    int threadsThere;  // how many threads the system gives before it fails
    bool memory;       // fails for want of memory rather than of threads
    int expectOnOtherThreads;
  };
  const Case cases[] = {
      {"threads enough", 3, 1000, false, 10},
      {"no thread at all", 3, 0, false, 0},
      {"threads run out after two", 3, 2, false, 2},
      {"memory runs out after one", 3, 1, true, 1},
      {"none ahead", 0, 1000, false, 0},
  };
  const std::thread::id caller = std::this_thread::get_id();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lookahead ahead(c.width, StarterThatFailsAfter(c.threadsThere, c.memory));
    auto job = [](int i) { return [i] { return Done{i * i, std::this_thread::get_id()}; }; };
    std::vector<int> values;
    int onOtherThreads = 0;
    std::set<std::thread::id> workers;
    constexpr int kJobs = 10;
    for (int i = 0; i < kJobs; ++i) {
      for (int k = i; k < kJobs && ahead.HasRoom(); ++k)
        if (!ahead.IsStarted(k)) ahead.Start(k, job(k));
      const std::optional<Done> found = ahead.Collect(i);
      const Done done = found ? *found : job(i)();
      values.push_back(done.value);
      onOtherThreads += done.thread != caller ? 1 : 0;
      if (done.thread != caller) workers.insert(done.thread);
      EXPECT_FALSE(ahead.IsStarted(i));
    }
    EXPECT_EQ(values, (std::vector<int>{0, 1, 4, 9, 16, 25, 36, 49, 64, 81}));
    EXPECT_EQ(onOtherThreads, c.expectOnOtherThreads);
    // The same workers serve job after job: never a thread a job.
    EXPECT_LE(workers.size(), c.width);
  }
}

TEST(OrderedLookahead, NeverMoreJobsAtOnceThanItsWidthAndNoneStartedTwice) {
  Lookahead ahead(2);
  EXPECT_TRUE(ahead.Start(0, [] { return Done{0, {}}; }));
  EXPECT_FALSE(ahead.Start(0, [] { return Done{99, {}}; }));
  EXPECT_TRUE(ahead.Start(5, [] { return Done{5, {}}; }));
  EXPECT_FALSE(ahead.HasRoom());
  EXPECT_FALSE(ahead.Start(6, [] { return Done{6, {}}; }));
  EXPECT_FALSE(ahead.Collect(6).has_value());
  EXPECT_EQ(ahead.Collect(0)->value, 0);
  EXPECT_TRUE(ahead.HasRoom());
  EXPECT_EQ(ahead.Collect(5)->value, 5);
}

}  // namespace
