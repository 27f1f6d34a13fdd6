#include "widget_grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace testsupport {

QString screenshotFolder() {
  const QString configured = qEnvironmentVariable("CORVANE_TEST_OUTPUT");
  const QString folder = configured.isEmpty() ? QDir::current().filePath(QStringLiteral("test-output/screenshots")) : configured;
  QDir().mkpath(folder);
  return folder;
}

QString grabWidgetPng(QWidget* widget, const QString& name) {
  if (!widget) return {};
  const QString path = QDir(screenshotFolder()).filePath(name + QStringLiteral(".png"));
  return widget->grab().save(path, "PNG") ? path : QString();
}

QString grabDisplayWindowPng(unsigned long window, const QString& name) {
  const QByteArray displayName = qgetenv("CORVANE_TEST_DISPLAY");
  if (displayName.isEmpty()) return {};
  Display* display = XOpenDisplay(displayName.constData());
  if (!display) return {};
  QString path;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) && attributes.width > 0 && attributes.height > 0) {
    if (XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap)) {
      QImage out(attributes.width, attributes.height, QImage::Format_RGB32);
      for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x) out.setPixel(x, y, uint(XGetPixel(image, x, y)) | 0xFF000000u);
      XDestroyImage(image);
      const QString candidate = QDir(screenshotFolder()).filePath(name + QStringLiteral(".png"));
      if (out.save(candidate, "PNG")) path = candidate;
    }
  }
  XCloseDisplay(display);
  return path;
}

}  // namespace testsupport
