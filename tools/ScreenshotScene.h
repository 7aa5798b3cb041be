// What the screenshot programs share: letting the window draw, picking a row, and the picture
// and album they drop on the window besides their own.
#pragma once

#include <QCoreApplication>
#include <QTest>
#include <QTreeWidget>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "album/format/ViewerImage.h"
#include "support/FileBytes.h"
#include "support/ListSession.h"
#include "support/TemporaryFolder.h"
#include "support/ViewerBytes.h"
#include "tools/SamplePictures.h"

namespace screenshots {

// Lets the window lay itself out and paint.
inline void Settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    QTest::qWait(50);
  }
}

// Where the screenshots go (the folder the tool was given), made if need be.
inline std::filesystem::path OutputFolder(const std::filesystem::path& folder) {
  const std::filesystem::path out = std::filesystem::absolute(folder);
  std::filesystem::create_directories(out);
  return out;
}

// A private working folder holding a generated viewer.bin, as the window's tests have.
struct ViewerWorkFolder {
  ViewerWorkFolder() { testing_support::WriteFileBytes("viewer.bin", testing_support::MakeViewerBytes(65536)); }
  testing_support::TemporaryWorkingDirectory work;
};

inline void SelectRow(QTreeWidget& list, int row) {
  list.clearSelection();
  list.topLevelItem(row)->setSelected(true);
}

// garden.png and Summer.gba, an album of five sample pictures built with the working
// folder's viewer.bin, in the working folder; seeds from `seed` on.
inline void MakeGardenAndSummerAlbum(std::uint32_t seed) {
  const auto& samples = tools::DefaultSamples();
  tools::SaveSamplePicture(samples[2], seed++, "garden.png");
  std::vector<std::filesystem::path> albumPictures;
  for (std::size_t i = 0; i < 5; ++i) {
    const std::filesystem::path file = "album-" + std::to_string(i) + ".png";
    tools::SaveSamplePicture(samples[i], seed++, file);
    albumPictures.push_back(file);
  }
  testing_support::BuildTestAlbum("Summer.gba", albumPictures, album::ReadViewerImage("viewer.bin").image);
}

}  // namespace screenshots
