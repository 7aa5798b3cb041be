// How a build shows itself: the window's progress window, the command line's lines, tests'
// recorders each implement what they use; the rest does nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "album/convert/ConversionObserver.h"
#include "album/format/AlbumLayout.h"

namespace album {

// The progress of one build.
class BuildProgress : public ConversionObserver {
 public:
  // The build has started: bar 0..total, both text lines empty.
  virtual void Begin(std::int32_t /*total*/) {}
  virtual void SetTopLine(std::string_view) {}
  // A row's work starts: a picture file (albumPictures 0) or an album built earlier with its
  // pictures. For front ends that say it in their own words; the top line says it in the window's.
  virtual void RowStarted(std::string_view /*path*/, std::int32_t /*albumPictures*/) {}
  virtual void Advance(std::int32_t /*amount*/) {}
  // Checked before each row; false stops the build. It is also where the window lets the rest
  // of the program have its turn, so it stays responsive during a build.
  virtual bool GoOn() { return true; }
  // A row is done (the window repaints).
  virtual void RowDone() {}
  // How many pictures may be converted at once. Above 1, the pictures ahead of the one being
  // written are converted on other threads; their status texts are shown when their turn
  // comes, and AutoRotate is read when their conversion is started.
  virtual unsigned ConversionThreads() const { return 1; }
  // What the finished album is padded with after its trailer.
  virtual RomPadding Padding() const { return RomPadding::None; }
  // The album's name when it carries captions (that name, each picture's date taken and file
  // name, after its trailer); nothing leaves every caption byte out.
  virtual std::optional<std::string> CaptionsName() const { return std::nullopt; }
  // What a picture's decoder said of a file that reads well (libtiff on tags it does not
  // know): for those who asked for every detail, not a warning.
  virtual void Note(std::string_view) {}
  // The build is over, whatever its outcome.
  virtual void End() {}
};

}  // namespace album
