// zelvik-album-builder: the album builder window.
#include "CAlbumBuilderApp.h"

int main(int argc, char** argv) {
  CAlbumBuilderApp app(argc, argv);
  return app.InitInstance();
}
