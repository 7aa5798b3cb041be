// One budget of memory the picture decoders of this process share: what a decoder may take
// (its reader's limit, from the start of its decoding until the pixels it handed back are let
// go) is reserved from it first, so that N conversions at once never hold N
// cap-sized pictures when the machine has room for one.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace album {

class MemoryBudget {
 public:
  explicit MemoryBudget(std::uint64_t total) : total_(total) {}
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  // Bytes held from the budget; given back when it goes.
  class Reservation {
   public:
    Reservation() = default;
    Reservation(Reservation&& other) noexcept;
    Reservation& operator=(Reservation&& other) noexcept;
    ~Reservation() { Release(); }
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;
    std::uint64_t bytes() const { return bytes_; }
    void Release();

   private:
    friend class MemoryBudget;
    Reservation(MemoryBudget* budget, std::uint64_t bytes, std::thread::id holder)
        : budget_(budget), bytes_(bytes), holder_(holder) {}
    MemoryBudget* budget_ = nullptr;
    std::uint64_t bytes_ = 0;
    std::thread::id holder_;
  };

  // Waits until the bytes fit beside what others hold, then holds them. A request larger than
  // the whole budget waits until nothing else is held, then goes alone. A thread that already
  // holds a reservation never waits (it might be waiting for itself).
  [[nodiscard]] Reservation Reserve(std::uint64_t bytes);

  std::uint64_t total() const { return total_; }
  std::uint64_t reserved() const;
  unsigned waiting() const;  // threads waiting in Reserve now

  // The budget of this process's decoders: half the machine's physical memory.
  static MemoryBudget& Decoders();

 private:
  void Give(std::uint64_t bytes, std::thread::id holder);

  const std::uint64_t total_;
  mutable std::mutex lock_;
  std::condition_variable freed_;
  std::uint64_t reserved_ = 0;
  std::map<std::thread::id, unsigned> holders_;  // reservations held, by the thread that made them
  unsigned waiting_ = 0;
};

inline MemoryBudget::Reservation::Reservation(Reservation&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)), holder_(other.holder_) {}

inline MemoryBudget::Reservation& MemoryBudget::Reservation::operator=(Reservation&& other) noexcept {
  if (this != &other) {
    Release();
    budget_ = std::exchange(other.budget_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
    holder_ = other.holder_;
  }
  return *this;
}

inline void MemoryBudget::Reservation::Release() {
  if (!budget_) return;
  budget_->Give(bytes_, holder_);
  bytes_ = 0;
  budget_ = nullptr;
}

inline MemoryBudget::Reservation MemoryBudget::Reserve(std::uint64_t bytes) {
  const std::thread::id me = std::this_thread::get_id();
  std::unique_lock<std::mutex> hold(lock_);
  const auto room = [&] {
    const auto mine = holders_.find(me);
    return reserved_ == 0 || reserved_ + bytes <= total_ || (mine != holders_.end() && mine->second > 0);
  };
  if (!room()) {
    ++waiting_;
    freed_.wait(hold, room);
    --waiting_;
  }
  reserved_ += bytes;
  ++holders_[me];
  return Reservation(this, bytes, me);
}

inline void MemoryBudget::Give(std::uint64_t bytes, std::thread::id holder) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    reserved_ -= bytes;
    const auto held = holders_.find(holder);
    if (held != holders_.end() && --held->second == 0) holders_.erase(held);
  }
  freed_.notify_all();
}

inline std::uint64_t MemoryBudget::reserved() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return reserved_;
}

inline unsigned MemoryBudget::waiting() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return waiting_;
}

}  // namespace album
