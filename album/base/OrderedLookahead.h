// Running the jobs ahead of the one the caller has reached on a fixed set of worker threads,
// started as they are first needed and kept until the lookahead goes, and handing their
// results back in the caller's order. A worker keeps what it holds per thread (its picture
// reader) from one job to the next: no thread is started per job.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace album {

template <typename Key, typename Result>
class OrderedLookahead {
 public:
  using Job = std::function<Result()>;
  // Starts one worker thread running `body`; throws std::system_error or std::bad_alloc when
  // no thread (or no memory for one) can be had.
  using ThreadStarter = std::function<std::thread(std::function<void()> body)>;

  static std::thread StartThread(std::function<void()> body) { return std::thread(std::move(body)); }

  // width: how many jobs may run ahead at once, each worker running one; 0 runs none ahead.
  explicit OrderedLookahead(unsigned width, ThreadStarter start = StartThread)
      : width_(width), start_(std::move(start)) {}
  ~OrderedLookahead() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      stopping_ = true;
      queued_.clear();  // jobs not begun are not wanted any more
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }
  OrderedLookahead(const OrderedLookahead&) = delete;
  OrderedLookahead& operator=(const OrderedLookahead&) = delete;

  bool HasRoom() const { return !threadsExhausted_ && running_.size() < width_; }
  bool IsStarted(const Key& key) const { return running_.count(key) != 0; }

  // Starts key's job ahead when there is room: one worker for each job not yet collected, up
  // to the width. Once a worker cannot be had, no further job is started: the rest run on the
  // caller's thread, which is slower but never fails for it.
  bool Start(const Key& key, Job job) {
    if (!HasRoom() || IsStarted(key)) return false;
    if (workers_.size() < running_.size() + 1) {
      try {
        workers_.push_back(start_([this] { Work(); }));
      } catch (const std::system_error&) {
        threadsExhausted_ = true;
      } catch (const std::bad_alloc&) {
        threadsExhausted_ = true;
      }
      if (threadsExhausted_) return false;
    }
    std::packaged_task<Result()> task(std::move(job));
    running_.emplace(key, task.get_future());
    {
      const std::lock_guard<std::mutex> hold(lock_);
      queued_.push_back(std::move(task));
    }
    wake_.notify_one();
    return true;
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
  // A worker: the jobs in the order they were started, until the lookahead goes.
  void Work() {
    for (;;) {
      std::packaged_task<Result()> task;
      {
        std::unique_lock<std::mutex> hold(lock_);
        wake_.wait(hold, [this] { return stopping_ || !queued_.empty(); });
        if (stopping_) return;
        task = std::move(queued_.front());
        queued_.pop_front();
      }
      task();
    }
  }

  unsigned width_;
  ThreadStarter start_;
  bool threadsExhausted_ = false;
  std::map<Key, std::future<Result>> running_;  // started, not collected (the caller's thread only)
  std::vector<std::thread> workers_;

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::packaged_task<Result()>> queued_;
  bool stopping_ = false;
};

}  // namespace album
