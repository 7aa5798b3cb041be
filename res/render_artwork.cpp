// Build-time tool: renders one of our SVG drawings to a PNG of an exact size.
//
//   render-artwork IN.svg OUT.png WIDTH HEIGHT [--opaque] [--view X,Y,W,H]
//
// --opaque writes a 24-bit picture without alpha (the bitmaps); without it the PNG keeps its
// transparency (the icons). --view renders only that region of the drawing, so one sheet can
// hold several small pictures that share their parts.
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>
#include <cstdio>

namespace {

// The offscreen platform complains about a missing runtime folder it never uses here.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(u"QStandardPaths:")) return;
  std::fprintf(stderr, "%s\n", qPrintable(message));
}

int Fail(const QString& message) {
  std::fprintf(stderr, "render-artwork: %s\n", qPrintable(message));
  return 1;
}

bool ParseView(const QString& text, QRectF& view) {
  const QStringList parts = text.split(u',');
  if (parts.size() != 4) return false;
  double values[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    values[i] = parts[i].toDouble(&ok);
    if (!ok) return false;
  }
  view = QRectF(values[0], values[1], values[2], values[3]);
  return view.width() > 0 && view.height() > 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Text in the drawings needs the font database, which needs a platform; no display is used.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietMessages);
  QGuiApplication app(argc, argv);

  QStringList args = QGuiApplication::arguments().mid(1);
  bool opaque = false;
  QRectF view;
  for (qsizetype i = 0; i < args.size();) {
    if (args[i] == u"--opaque") {
      opaque = true;
      args.removeAt(i);
    } else if (args[i] == u"--view" && i + 1 < args.size()) {
      if (!ParseView(args[i + 1], view)) return Fail(QStringLiteral("bad --view %1").arg(args[i + 1]));
      args.remove(i, 2);
    } else {
      ++i;
    }
  }
  if (args.size() != 4)
    return Fail(QStringLiteral("usage: render-artwork IN.svg OUT.png WIDTH HEIGHT [--opaque] [--view X,Y,W,H]"));

  bool widthOk = false, heightOk = false;
  const int width = args[2].toInt(&widthOk);
  const int height = args[3].toInt(&heightOk);
  if (!widthOk || !heightOk || width <= 0 || height <= 0) return Fail(QStringLiteral("bad size"));

  QSvgRenderer renderer(args[0]);
  if (!renderer.isValid()) return Fail(QStringLiteral("cannot read %1").arg(args[0]));
  if (!view.isNull()) renderer.setViewBox(view);

  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(opaque ? Qt::white : Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(0, 0, width, height));
  }
  if (opaque) image = image.convertToFormat(QImage::Format_RGB888);
  if (!image.save(args[1], "PNG")) return Fail(QStringLiteral("cannot write %1").arg(args[1]));
  return 0;
}
