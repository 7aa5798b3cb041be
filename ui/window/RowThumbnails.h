// Small pictures for the list's rows, made on threads of their own so that adding a folder
// stays as quick as without them; each arrives on the window's thread when it is ready.
#pragma once

#include <QImage>
#include <QObject>
#include <QThreadPool>
#include <cstdint>
#include <functional>
#include <string>

namespace ui {

class RowThumbnails : public QObject {
  Q_OBJECT
 public:
  using Ready = std::function<void(std::uint64_t serial, const QImage& thumbnail)>;

  // Thumbnails fit in `side` x `side` pixels; `ready` receives each, on this object's thread.
  RowThumbnails(int side, Ready ready, QObject* parent = nullptr);
  ~RowThumbnails() override;  // waits for those being made

  // Starts making the thumbnail of the picture file (a FreeImage format) for the row `serial`.
  void Request(std::uint64_t serial, const std::string& path, int format);
  // Waits for those being made and starts no more (FreeImage is about to shut down).
  void Stop();

  // The thumbnail of a picture file, `side` pixels at most either way; null if it won't load.
  static QImage Make(const std::string& path, int format, int side);

 private:
  int side_;
  Ready ready_;
  QThreadPool pool_;
  bool stopped_ = false;
};

}  // namespace ui
