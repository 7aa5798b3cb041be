// What the fuzz targets share: a scratch folder of this process's own, the input written to a
// file there, and one fixed viewer image that the seed albums are built for.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "album/ViewerImage.h"
#include "tests/support/ViewerBytes.h"

namespace fuzz {

// Created on first use under $TMPDIR and removed when the fuzzer ends normally.
inline const std::filesystem::path& ScratchFolder() {
  struct Scratch {
    std::filesystem::path path;
    Scratch() {
      std::string pattern = (std::filesystem::temp_directory_path() / "zelvik-fuzz-XXXXXX").string();
      if (!::mkdtemp(pattern.data())) std::abort();
      path = pattern;
    }
    ~Scratch() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Scratch scratch;
  return scratch.path;
}

// The input as the whole content of the file NAME in the scratch folder.
inline std::filesystem::path WriteInput(const std::uint8_t* data, std::size_t size, std::string_view name) {
  const std::filesystem::path file = ScratchFolder() / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out.flush()) std::abort();
  return file;
}

// One 512-byte block, the viewer the seed albums are built for.
inline const album::ViewerImage& FuzzViewer() {
  static const album::ViewerImage viewer = testing_support::MakeViewer(512);
  return viewer;
}

// Stops the fuzzer with a report when a property the code promises does not hold.
inline void Require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace fuzz
