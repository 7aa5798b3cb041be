// Files dropped on a widget as a file manager drops them.
#pragma once

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <vector>

namespace testing_support {

// A drop of local files on a widget, as a file manager sends it; then the drop is handled.
inline void DropFiles(QWidget& target, const std::vector<std::filesystem::path>& paths) {
  QMimeData mime;
  QList<QUrl> urls;
  for (const std::filesystem::path& path : paths)
    urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path.string())));
  mime.setUrls(urls);
  const QPointF at(10, 10);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&target, &enter);
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&target, &drop);
  QCoreApplication::processEvents();
}

}  // namespace testing_support
