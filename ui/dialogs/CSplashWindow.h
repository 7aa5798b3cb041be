// The title picture shown alone for a moment at start: a frameless window the size of its
// picture, centred, that the person cannot dismiss; it goes by itself when its time is up.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <cstdint>

namespace ui {

class CSplashWindow final : public QWidget {
 public:
  // Showing is refused until this is switched on.
  static void Enable(bool on);
  static bool IsEnabled() { return enabled; }

  // Shows bitmap `bitmapId` for `durationMs` over `owner` (or unowned); true when the window
  // is on the screen. Refused while switched off, while one is shown, or without the bitmap.
  static bool Show(std::uint32_t durationMs, int bitmapId, QWidget* owner);
  // The same with the picture itself.
  static bool Show(std::uint32_t durationMs, const QPixmap& picture, QWidget* owner);

  // The splash window on the screen, or null.
  static CSplashWindow* Instance() { return instance; }

  ~CSplashWindow() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  CSplashWindow(const QPixmap& picture, QWidget* owner);
  void OnTimer();

  QPixmap bitmap;

  static bool enabled;
  static CSplashWindow* instance;
};

}  // namespace ui
