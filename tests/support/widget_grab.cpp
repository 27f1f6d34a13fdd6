#include "widget_grab.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

// After Qt: Xlib defines macros (Status, Bool) that Qt's headers refuse to follow.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testsupport {
namespace {

// A lighter compression than the default: screenshots are written far more often than
// they are read, and come out about a quarter larger in a quarter less time.
constexpr int kPngQuality = 80;

}  // namespace

QString screenshotFolder() {
  const QString configured = qEnvironmentVariable("CORVANE_TEST_OUTPUT");
  QString folder = configured.isEmpty() ? QDir::current().filePath(QStringLiteral("test-output/screenshots")) : configured;
  // Inside a test case, a folder of its own: the processes that run one binary's cases at
  // once never write one file.
  if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
    QString name = QString::fromUtf8(test->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(test->name());
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    folder = QDir(folder).filePath(name);
  }
  QDir().mkpath(folder);
  return folder;
}

QString grabWidgetPng(QWidget* widget, const QString& name) {
  if (!widget) return {};
  const QString path = QDir(screenshotFolder()).filePath(name + QStringLiteral(".png"));
  return widget->grab().save(path, "PNG", kPngQuality) ? path : QString();
}

QString grabDisplayWindowPng(unsigned long window, const QString& name) {
  const QByteArray displayName = qgetenv("CORVANE_TEST_DISPLAY");
  if (displayName.isEmpty()) return {};
  Display* display = XOpenDisplay(displayName.constData());
  if (!display) return {};
  QString path;
  if (window == 0) window = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) && attributes.width > 0 && attributes.height > 0) {
    if (XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap)) {
      QImage out(attributes.width, attributes.height, QImage::Format_RGB32);
      // A 32-bit little-endian image of 8-bit red, green and blue is RGB32 already, a row at
      // a time; any other layout goes pixel by pixel.
      const bool asRgb32 = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                           image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
      for (int y = 0; y < attributes.height; ++y) {
        auto* row = reinterpret_cast<uint*>(out.scanLine(y));
        if (asRgb32) {
          const auto* source = reinterpret_cast<const uint*>(image->data + y * image->bytes_per_line);
          for (int x = 0; x < attributes.width; ++x) row[x] = source[x] | 0xFF000000u;
        } else {
          for (int x = 0; x < attributes.width; ++x) row[x] = uint(XGetPixel(image, x, y)) | 0xFF000000u;
        }
      }
      XDestroyImage(image);
      const QString candidate = QDir(screenshotFolder()).filePath(name + QStringLiteral(".png"));
      if (out.save(candidate, "PNG", kPngQuality)) path = candidate;
    }
  }
  XCloseDisplay(display);
  return path;
}

}  // namespace testsupport
