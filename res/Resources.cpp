#include "Resources.h"

#include "ResourceIds.h"

namespace res {

// Resource files are named after their ids: ":/zelvik/bitmap-140.png", ":/zelvik/icon-128-48.png".
QPixmap LoadBitmap(int id) { return QPixmap(QStringLiteral(":/zelvik/bitmap-%1.png").arg(id)); }

QIcon LoadIcon(int id) {
  QIcon icon;
  for (const int size : {16, 32, 48}) {
    const QString file = QStringLiteral(":/zelvik/icon-%1-%2.png").arg(id).arg(size);
    if (!QPixmap(file).isNull()) icon.addFile(file, QSize(size, size));
  }
  return icon;
}

QString LoadString(int id) {
  switch (id) {
    case IDS_ABOUTBOX: return QStringLiteral("&About Zelvik Album Builder...");
    default: return {};
  }
}

}  // namespace res
