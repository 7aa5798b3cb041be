#include "res/Resources.h"

#include <QtGlobal>

#include "res/ResourceIds.h"

// The resources live in a static library; naming their initialiser keeps the linker from
// dropping them and registers them before the first look-up.
static void RegisterZelvikResources() { Q_INIT_RESOURCE(zelvik); }

namespace res {

namespace {

void EnsureRegistered() {
  static const bool registered = (RegisterZelvikResources(), true);
  (void)registered;
}

}  // namespace

// Resource files are named after their ids: ":/zelvik/bitmap-140.png", ":/zelvik/icon-128-48.png".
QPixmap LoadBitmap(int id) {
  EnsureRegistered();
  return QPixmap(QStringLiteral(":/zelvik/bitmap-%1.png").arg(id));
}

QIcon LoadIcon(int id) {
  EnsureRegistered();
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
