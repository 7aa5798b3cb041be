#include "ui/window/PictureListColumns.h"

#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>

ListColumnWidths ComputeListColumnWidths(int clientWidth, int scrollBarWidth) {
  // The single-precision 0.7 is a little below 0.7, and the product is taken in double so that
  // it stays below: 470 gives 328, not 329 (a float product would round up to 329.0).
  const int fileName = static_cast<int>(static_cast<double>(clientWidth) * static_cast<double>(0.7f));
  return {fileName, clientWidth - fileName - scrollBarWidth};
}

namespace ui {

void SetUpPictureListColumns(QTreeWidget& list) {
  const int clientWidth = list.width() - 2 * list.frameWidth();
  const ListColumnWidths widths =
      ComputeListColumnWidths(clientWidth, list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list));
  list.setSelectionBehavior(QAbstractItemView::SelectRows);  // full-row selection, always shown
  list.setColumnCount(2);
  list.setHeaderLabels({QStringLiteral("File Name"), QStringLiteral("Type")});
  list.header()->setStretchLastSection(false);
  list.header()->setSectionsMovable(false);
  list.header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  list.setColumnWidth(0, widths.fileName);
  list.setColumnWidth(1, widths.type);
}

}  // namespace ui
