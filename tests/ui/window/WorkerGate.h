// Holds the window's preview worker, for tests that look at the window while a preview is
// being made.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "ui/window/PreviewWorker.h"

// Holds the preview worker before each preview it makes, until opened (at the latest when the
// gate goes, so that the window can stop its worker).
class WorkerGate {
 public:
  explicit WorkerGate(ui::PreviewWorker& worker) {
    worker.SetBeforeMaking([state = state_, windowThread = std::this_thread::get_id()] {
      std::unique_lock lock(state->mutex);
      ++state->reached;
      state->onWindowThread |= std::this_thread::get_id() == windowThread;
      state->changed.wait(lock, [&] { return state->open; });
    });
  }
  ~WorkerGate() { Open(); }
  WorkerGate(const WorkerGate&) = delete;
  WorkerGate& operator=(const WorkerGate&) = delete;

  void Open() {
    {
      const std::lock_guard lock(state_->mutex);
      state_->open = true;
    }
    state_->changed.notify_all();
  }
  // How many previews have come to the gate.
  int Reached() const {
    const std::lock_guard lock(state_->mutex);
    return state_->reached;
  }
  bool ReachedOnTheWindowsThread() const {
    const std::lock_guard lock(state_->mutex);
    return state_->onWindowThread;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int reached = 0;
    bool onWindowThread = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};
