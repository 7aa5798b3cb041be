// What the fuzz targets share: a scratch folder of this process's own, the input written to a
// file there, and one fixed viewer image that the seed albums are built for.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "album/format/ViewerImage.h"
#include "album/picture/PictureFormats.h"
#include "support/ViewerBytes.h"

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

// The extensions a picture input may have: none, an album's, and one for each format of the
// table of formats (a format's other extensions name the same format, and HEIC, AVIF and JPEG
// XL are told by their content alone). The first byte of an input picks one, which decides the
// format when the content names none.
inline const std::vector<std::string>& InputExtensions() {
  static const std::vector<std::string> extensions = [] {
    std::vector<std::string> all = {"", ".gba"};
    for (const album::PictureFormat& format : album::PictureFormats()) {
      const std::string extension = "." + std::string(album::ExtensionsOf(format).front());
      if (std::find(all.begin(), all.end(), extension) == all.end()) all.push_back(extension);
    }
    return all;
  }();
  return extensions;
}

// The first byte that gives an input this extension ("" for none), for the seeds.
inline char ExtensionByte(std::string_view extension) {
  const std::vector<std::string>& extensions = InputExtensions();
  const auto found = std::find(extensions.begin(), extensions.end(), extension);
  if (found == extensions.end()) std::abort();
  return static_cast<char>(std::distance(extensions.begin(), found));
}

// The input after its first byte as a file named "input" with the extension that byte picks;
// empty for an empty input.
inline std::filesystem::path WritePictureInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  const std::vector<std::string>& extensions = InputExtensions();
  const std::string name = "input" + extensions[data[0] % extensions.size()];
  return WriteInput(data + 1, size - 1, name);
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
