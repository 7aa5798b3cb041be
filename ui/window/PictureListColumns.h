// The picture list's two columns, "File Name" and "Type".
#pragma once

class QTreeWidget;

// Widths of the list's two columns for a client width: "File Name" takes 0.7 of it as a
// single-precision 0.7 truncated, "Type" the rest less a vertical scroll bar.
struct ListColumnWidths {
  int fileName;
  int type;
};
ListColumnWidths ComputeListColumnWidths(int clientWidth, int scrollBarWidth);

namespace ui {
// Full-row selection, the two headers, and the widths for the list's present client width.
void SetUpPictureListColumns(QTreeWidget& list);
}  // namespace ui
