// make-sample-pictures DIR: writes a few photo-like JPEG and PNG pictures into DIR.
#include <cstdio>
#include <filesystem>

#include "SamplePictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-sample-pictures DIR\n");
    return 2;
  }
  // Lives until main returns, so it spans all the saves below.
  const album::FreeImageLibrary freeImage;
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  // With an error code the call does not throw; a folder that could not be made shows up as a
  // failed save.
  std::filesystem::create_directories(folder, ec);
  // Goes up by one per sample in list order: the first is saved with 1, the second with 2.
  std::uint32_t seed = 1;
  for (const tools::SamplePicture& sample : tools::DefaultSamples()) {
    if (!tools::SaveSamplePicture(sample, seed++, folder / sample.name)) {
      std::fprintf(stderr, "make-sample-pictures: could not write %s\n", (folder / sample.name).c_str());
      return 1;
    }
  }
  return 0;
}
