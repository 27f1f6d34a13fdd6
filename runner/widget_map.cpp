#include "widget_map.h"

#include <QApplication>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

namespace runner {
namespace {

constexpr int kRefreshMs = 200;
constexpr const char* kVariable = "CORVANE_E2E_WIDGET_MAP";
constexpr const char* kExtensionIdPrefix = "--live-extension-id=";

// A live extension window shares the main window's environment: it writes beside the
// main window's map, to "<map>.live-extension-<id>".
QString mapPathOfThisProcess(QString path, const std::vector<std::string>& arguments) {
  const std::string prefix = kExtensionIdPrefix;
  for (const std::string& argument : arguments) {
    if (argument.rfind(prefix, 0) == 0)
      return path + QStringLiteral(".live-extension-") + QString::fromStdString(argument.substr(prefix.size()));
  }
  return path;
}

void listShown(const QWidget* widget, QByteArray& out) {
  if (!widget->isVisible()) return;
  if (!widget->objectName().isEmpty()) {
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    out += widget->objectName().toUtf8() + ' ' + QByteArray::number(origin.x()) + ' ' +
           QByteArray::number(origin.y()) + ' ' + QByteArray::number(widget->width()) + ' ' +
           QByteArray::number(widget->height()) + '\n';
  }
  for (const QObject* child : widget->children())
    if (child->isWidgetType()) listShown(static_cast<const QWidget*>(child), out);
}

}  // namespace

WidgetMapWriter* WidgetMapWriter::startFromEnvironment(QObject* parent, const std::vector<std::string>& arguments) {
  const QString path = qEnvironmentVariable(kVariable);
  if (path.isEmpty()) return nullptr;
  return new WidgetMapWriter(mapPathOfThisProcess(path, arguments), parent);
}

WidgetMapWriter::WidgetMapWriter(QString path, QObject* parent)
    : QObject(parent), path_(std::move(path)), timer_(new QTimer(this)) {
  connect(timer_, &QTimer::timeout, this, &WidgetMapWriter::write);
  timer_->start(kRefreshMs);
}

void WidgetMapWriter::write() {
  QByteArray map;
  for (const QWidget* window : QApplication::topLevelWidgets()) listShown(window, map);
  if (map == last_) return;
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(map);
  if (file.commit()) last_ = map;
}

}  // namespace runner
