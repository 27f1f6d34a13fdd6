#include "widget_map.h"

#include <QApplication>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

namespace runner {
namespace {

constexpr int kRefreshMs = 200;
// The windows this client starts get their own file through their environment, named
// by the starter (app/platform/child_widget_map.h).
constexpr const char* kVariable = "CORVANE_E2E_WIDGET_MAP";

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

WidgetMapWriter* WidgetMapWriter::startFromEnvironment(QObject* parent) {
  QString path = qEnvironmentVariable(kVariable);
  if (path.isEmpty()) return nullptr;
  return new WidgetMapWriter(std::move(path), parent);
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
