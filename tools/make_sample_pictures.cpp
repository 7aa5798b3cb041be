// make-sample-pictures DIR: writes a few photo-like JPEG and PNG pictures into DIR.
#include <cstdio>
#include <filesystem>

#include "tools/SamplePictures.h"
#include "tools/ToolArguments.h"

// Saves each default sample under its own name in the folder given on the command line, stopping
// with 1 at the first failure and leaving the earlier pictures there.
int main(int argc, char** argv) {
  const tools::ToolArguments arguments =
      tools::ParseToolArguments(argc, argv,
                                {"make-sample-pictures", "DIR",
                                 "Write a few photo-like JPEG and PNG pictures into DIR (made if it is not there),\n"
                                 "for the run command, the tests and the benchmark.\n"});
  if (!arguments.folder) return arguments.status;
  // Lives until main returns, so it outlasts every save below.
  const album::FreeImageLibrary freeImage;
  const std::filesystem::path folder = *arguments.folder;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // Seeds follow the samples' order: the first gets 1, the second 2, so reordering them changes
  // their seeds.
  std::uint32_t seed = 1;
  for (const tools::SamplePicture& sample : tools::DefaultSamples()) {
    if (!tools::SaveSamplePicture(sample, seed++, folder / sample.name)) {
      std::fprintf(stderr, "make-sample-pictures: could not write %s\n", (folder / sample.name).c_str());
      return 1;
    }
  }
  return 0;
}
