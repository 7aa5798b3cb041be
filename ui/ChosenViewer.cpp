#include "ChosenViewer.h"

#include <QSettings>

#include "LocalText.h"
#include "album/ViewerImage.h"

namespace ui {

namespace {
const QString kChosenViewer = QStringLiteral("viewer/chosen");
}  // namespace

std::filesystem::path ChosenViewer() { return ToLocal(QSettings().value(kChosenViewer).toString()); }

void SetChosenViewer(const std::filesystem::path& file) {
  QSettings().setValue(kChosenViewer, FromLocal(std::filesystem::absolute(file).string()));
}

std::string CheckChosenViewer(const std::filesystem::path& file) {
  const album::ViewerLoadResult loaded = album::ReadViewerImage(file);
  std::string why;
  switch (loaded.status) {
    case album::ViewerLoadStatus::Loaded:
      return {};
    case album::ViewerLoadStatus::NotOpened:
      why = "it cannot be opened";
      break;
    case album::ViewerLoadStatus::ReadShort:
      why = "it could not be read whole";
      break;
    case album::ViewerLoadStatus::TooLarge:
      why = "it leaves no room for an album";
      break;
  }
  return file.filename().string() + " in " + file.parent_path().string() + " is not a viewer program: " + why;
}

}  // namespace ui
