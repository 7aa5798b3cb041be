// zelvik-album-builder: the album builder window.
#include <cstdio>

#include "BuilderArguments.h"
#include "CAlbumBuilderApp.h"
#include "album/FileReplace.h"
#include "album/ProjectInfo.h"

int main(int argc, char** argv) {
  album::OpenClosedStandardStreams();  // before the framework opens files of its own
  // --help and --version answer before the framework starts: they need no display.
  const BuilderArguments early = ParseBuilderArguments({argv + 1, argv + argc});
  if (early.action == BuilderArguments::Action::Help) {
    std::fputs(kBuilderUsage, stdout);
    return 0;
  }
  if (early.action == BuilderArguments::Action::Version) {
    std::fputs(album::VersionText("zelvik-album-builder").c_str(), stdout);
    return 0;
  }

  CAlbumBuilderApp app(argc, argv);
  // The framework has taken its own options out of argv by now.
  const BuilderArguments parsed = ParseBuilderArguments({argv + 1, argv + argc});
  if (parsed.action == BuilderArguments::Action::Usage) {
    std::fprintf(stderr, "zelvik-album-builder: %s\n%s", parsed.error.c_str(), kBuilderUsage);
    return 2;
  }
  app.OpenOnStart(parsed.paths);
  return app.InitInstance();
}
