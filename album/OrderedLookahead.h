// Running the jobs ahead of the one the caller has reached, each on a thread of its own, and
// handing their results back in the caller's order.
#pragma once

#include <functional>
#include <future>
#include <map>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

namespace album {

template <typename Key, typename Result>
class OrderedLookahead {
 public:
  using Job = std::function<Result()>;
  // Starts a job on a thread of its own; throws std::system_error or std::bad_alloc when no
  // thread (or no memory for one) can be had.
  using ThreadStarter = std::function<std::future<Result>(Job)>;

  static std::future<Result> StartThread(Job job) { return std::async(std::launch::async, std::move(job)); }

  // width: how many jobs may run ahead at once; 0 runs none ahead.
  explicit OrderedLookahead(unsigned width, ThreadStarter start = StartThread)
      : width_(width), start_(std::move(start)) {}
  ~OrderedLookahead() {
    for (auto& [key, result] : running_)
      if (result.valid()) result.wait();
  }
  OrderedLookahead(const OrderedLookahead&) = delete;
  OrderedLookahead& operator=(const OrderedLookahead&) = delete;

  bool HasRoom() const { return !threadsExhausted_ && running_.size() < width_; }
  bool IsStarted(const Key& key) const { return running_.count(key) != 0; }

  // Starts key's job ahead when there is room. Once a thread cannot be had, no further job is
  // started: the rest run on the caller's thread, which is slower but never fails for it.
  bool Start(const Key& key, Job job) {
    if (!HasRoom() || IsStarted(key)) return false;
    try {
      running_.emplace(key, start_(std::move(job)));
      return true;
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {}
    threadsExhausted_ = true;
    return false;
  }

  // The result of key's job if it was started ahead (waited for); otherwise nothing, and the
  // caller runs the job itself.
  std::optional<Result> Collect(const Key& key) {
    const auto found = running_.find(key);
    if (found == running_.end()) return std::nullopt;
    std::future<Result> result = std::move(found->second);
    running_.erase(found);
    return result.get();
  }

 private:
  unsigned width_;
  ThreadStarter start_;
  bool threadsExhausted_ = false;
  std::map<Key, std::future<Result>> running_;
};

}  // namespace album
