// zelvik-album-builder: the album builder window.
#include <cstdio>

#include "album/base/ProcessSetup.h"
#include "album/base/ProjectInfo.h"
#include "app/BuilderArguments.h"
#include "app/CAlbumBuilderApp.h"

int main(int argc, char** argv) {
  album::OpenClosedStandardStreams();  // before the framework opens files of its own
  // Everything is answered before the framework starts: only the window needs a display.
  const BuilderArguments parsed = ParseBuilderArguments({argv + 1, argv + argc});
  if (parsed.action == BuilderArguments::Action::Help) {
    std::fputs(kBuilderUsage, stdout);
    return 0;
  }
  if (parsed.action == BuilderArguments::Action::Version) {
    std::fputs(album::VersionText("zelvik-album-builder").c_str(), stdout);
    return 0;
  }
  if (parsed.action == BuilderArguments::Action::Usage) {
    // One line to say where the rest is, as the command line does.
    std::fprintf(stderr, "zelvik-album-builder: %s\nTry 'zelvik-album-builder --help' for more information.\n",
                 parsed.error.c_str());
    return 2;
  }

  CAlbumBuilderApp app(argc, argv);
  app.OpenOnStart(parsed.paths);
  return app.InitInstance();
}
