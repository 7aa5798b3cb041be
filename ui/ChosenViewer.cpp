/*
 * Keeps one viewer path in the settings and tests a candidate by loading it; SetChosenViewer
 * stores whatever it is given, without that test.
 */
#include "ui/ChosenViewer.h"

#include "album/programs/ViewerLocation.h"
#include "ui/LocalText.h"
#include "ui/window/SavedWork.h"

namespace ui {

namespace {
const QString kChosenViewer = QStringLiteral("viewer/chosen");
}  // namespace

std::filesystem::path ChosenViewer() { return ToLocal(Settings().value(kChosenViewer).toString()); }

void SetChosenViewer(const std::filesystem::path& file) {
  // Made absolute, since a relative path would point elsewhere when a later start has another
  // working directory.
  Settings().setValue(kChosenViewer, FromLocal(std::filesystem::absolute(file).string()));
}

std::string CheckChosenViewer(const std::filesystem::path& file) {
  const album::ViewerSearch search = album::LoadNamedViewer(file);
  if (search.ok()) return {};
  if (search.refused) return album::DescribeRefusal(*search.refused);
  // Neither loaded nor refused: reported as unreadable.
  return album::DescribeRefusal({file, "it cannot be read"});
}

}  // namespace ui
