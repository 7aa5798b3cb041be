// The small window a build shows while it writes an album (template IDD_ADDIMAGE): the entry being
// processed, the current step, and a bar of the pictures done.
//
// The object lives as long as the main window; its window exists only while a build runs,
// and that is how the rest of the program knows a build is running. Enter does not end it;
// Escape and the close box ask, then cancel as its Cancel button does.
#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>

class QDialog;
class QWidget;

namespace ui {

class CBuildProgressDlg {
 public:
  CBuildProgressDlg() = default;
  ~CBuildProgressDlg();
  CBuildProgressDlg(const CBuildProgressDlg&) = delete;
  CBuildProgressDlg& operator=(const CBuildProgressDlg&) = delete;

  // Makes the window, hidden, owned by `owner` (it stays above it and goes with it); the bar
  // reads 0 of 1 and the top line "Image :". A window made earlier is destroyed first.
  void Create(QWidget* owner);
  // Destroys the window; does nothing when there is none.
  void DestroyWindow();
  bool IsWindow() const { return !window_.isNull(); }
  // Cancel was pressed in the window that exists now.
  bool CancelAsked() const;
  // The window while it exists, otherwise null.
  QDialog* window() const;

  // Shows the window in its normal state, centred over its owner.
  void ShowCentred();

  // Top line "Image :", status line empty, bar 0 of total.
  void ResetProgress(std::int32_t total);
  void SetTopLine(const QString& text);
  void SetStatusLine(const QString& text);
  // The bar's position; 0 when there is no window.
  std::int32_t GetPos() const;
  // Moves the bar, kept within its range.
  void SetPos(std::int32_t position);

 private:
  class Window;
  QPointer<Window> window_;
};

}  // namespace ui
