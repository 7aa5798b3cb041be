// How the engine reaches the person and the screen: the window and the command line
// each implement these, so both drive the same build and the same list rules.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <thread>

namespace album {

// One conversion per core of this machine.
inline unsigned EveryCore() { return std::max(1u, std::thread::hardware_concurrency()); }

// Which question is asked, so that a front end without a person to ask (the command line,
// a test) answers by meaning rather than by the wording of a caption.
enum class QuestionId {
  LargePicture,      // take a picture wider or higher than the limit?
  DeletePictures,    // delete the selected rows?
  ClearPictureList,  // clear the whole list?
};

// Questions and warnings, each with its caption and text.
class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual bool AskYesNo(QuestionId id, std::string_view caption, std::string_view text) = 0;  // question icon
  virtual void Warn(std::string_view caption, std::string_view text) = 0;      // warning icon
};

// What a picture conversion reads from its surroundings and tells them.
class ConversionObserver {
 public:
  virtual ~ConversionObserver() = default;
  // Read anew for every picture: the option may change while a build runs.
  virtual bool AutoRotate() = 0;
  virtual void SetStatusLine(std::string_view text) = 0;
};

// The progress of one build.
class BuildProgress : public ConversionObserver {
 public:
  // The build has started: bar 0..total, both text lines empty.
  virtual void Begin(std::int32_t total) = 0;
  virtual void SetTopLine(std::string_view text) = 0;
  virtual void Advance(std::int32_t amount) = 0;
  // Checked before each row, after letting the rest of the program have its turn;
  // false stops the build.
  virtual bool GoOn() = 0;
  // A row is done (the window repaints).
  virtual void RowDone() {}
  // How many pictures may be converted at once. Above 1, the pictures ahead of the one being
  // written are converted on other threads; their status texts are shown when their turn
  // comes, and AutoRotate is read when their conversion is started.
  virtual unsigned ConversionThreads() const { return 1; }
  // The build is over, whatever its outcome.
  virtual void End() = 0;
};

}  // namespace album
