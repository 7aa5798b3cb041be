// What window tests need around them: a temporary working folder with a generated viewer.bin,
// small generated pictures, albums built by the engine, and drops as a file manager makes them.
#pragma once

#include <FreeImage.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "album/AlbumBuild.h"
#include "album/FreeImageBitmap.h"
#include "album/ViewerImage.h"
#include "picturelist/PictureList.h"

namespace uitest {

namespace fs = std::filesystem;

// A fresh folder that is the working directory while the object lives.
class TemporaryWorkingDirectory {
 public:
  TemporaryWorkingDirectory() {
    std::string pattern = (fs::temp_directory_path() / "zelvik-window-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    previous_ = fs::current_path();
    fs::current_path(path_);
  }
  ~TemporaryWorkingDirectory() {
    std::error_code ec;
    fs::current_path(previous_, ec);
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  fs::path previous_;
};

// Whether a build left one of its hidden ".….part" files in folder.
inline bool TemporaryFilesLeft(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > 5 && name.front() == '.' && name.compare(name.size() - 5, 5, ".part") == 0) return true;
  }
  return false;
}

// Any bytes do for a viewer image: the window only copies and compares them.
inline void WriteViewer(const fs::path& file, std::size_t size) {
  std::vector<char> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A picture of one colour, saved in the format its extension names.
inline void WritePicture(const fs::path& file, int width, int height, std::uint8_t red = 200, std::uint8_t green = 60,
                         std::uint8_t blue = 30) {
  album::FreeImageBitmap bitmap(FreeImage_Allocate(width, height, 24));
  for (int y = 0; y < height; ++y) {
    BYTE* line = FreeImage_GetScanLine(bitmap.get(), y);
    for (int x = 0; x < width; ++x) {
      line[3 * x + FI_RGBA_RED] = red;
      line[3 * x + FI_RGBA_GREEN] = green;
      line[3 * x + FI_RGBA_BLUE] = blue;
    }
  }
  const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(file.c_str());
  FreeImage_Save(format, bitmap.get(), file.c_str(), 0);
}

class SilentProgress : public album::BuildProgress {
 public:
  bool AutoRotate() override { return true; }
  void SetStatusLine(std::string_view) override {}
  void Begin(std::int32_t) override {}
  void SetTopLine(std::string_view) override {}
  void Advance(std::int32_t) override {}
  bool GoOn() override { return true; }
  void End() override {}
};

class YesPrompter : public album::Prompter {
 public:
  bool AskYesNo(album::QuestionId, std::string_view, std::string_view) override { return true; }
  void Warn(std::string_view, std::string_view) override {}
};

// An album of the given pictures, built by the engine as the command line builds it.
inline bool BuildTestAlbum(const fs::path& destination, const std::vector<fs::path>& inputs,
                           const album::ViewerImage& viewer) {
  YesPrompter prompter;
  picturelist::PlainPictureRows rows;
  picturelist::PictureListEvents events;
  picturelist::PictureList list(rows, viewer, prompter, events);
  list.SetCartridgeSize(4);
  for (const fs::path& input : inputs)
    if (!list.AddPath(input.string(), picturelist::DroppedKind::File).AllAdded()) return false;
  SilentProgress progress;
  return album::BuildAlbum(destination, list, viewer, 1 << 20, progress, prompter).ok();
}

// A drop of local files on a widget, as a file manager sends it; then the drop is handled.
inline void DropFiles(QWidget& target, const std::vector<fs::path>& paths) {
  QMimeData mime;
  QList<QUrl> urls;
  for (const fs::path& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path.string())));
  mime.setUrls(urls);
  const QPointF at(10, 10);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&target, &enter);
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&target, &drop);
  QCoreApplication::processEvents();
}

}  // namespace uitest
