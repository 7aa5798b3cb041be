// What a picture conversion reads from its surroundings and tells them: a build's progress, a
// preview, a measurement each give their own.
#pragma once

#include <string_view>

#include "album/convert/ConversionSettings.h"

namespace album {

// What a picture conversion reads from its surroundings and tells them.
class ConversionObserver {
 public:
  virtual ~ConversionObserver() = default;
  // Read anew for every picture: the option may change while a build runs.
  virtual bool AutoRotate() = 0;
  // How the picture becomes a record; read when its conversion starts.
  virtual ConversionSettings Settings() { return {}; }
  virtual void SetStatusLine(std::string_view) {}
};

// A conversion whose choices were made when it started, away from the build's own progress
// (ahead of it, for a preview, for a measurement); its steps go nowhere unless a subclass keeps them.
class FixedChoices : public ConversionObserver {
 public:
  FixedChoices(bool autoRotate, const ConversionSettings& settings) : autoRotate_(autoRotate), settings_(settings) {}
  bool AutoRotate() override { return autoRotate_; }
  ConversionSettings Settings() override { return settings_; }

 private:
  bool autoRotate_;
  ConversionSettings settings_;
};

}  // namespace album
