#include "widget_map.h"

#include "widget_texts.h"

#include <QApplication>
#include <QDateTime>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

namespace runner {
namespace {

constexpr int kRefreshMs = 200;
// The windows this client starts get their own file through their environment, named
// by the starter (app/platform/child_widget_map.h).
constexpr const char* kVariable = "CORVANE_E2E_WIDGET_MAP";
constexpr const char* kTextsVariable = "CORVANE_E2E_WIDGET_TEXTS";
// The texts take longer to gather than the places: once in this many refreshes.
constexpr int kTicksPerTexts = 5;

bool writeFile(const QString& path, const QByteArray& content) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(content);
  return file.commit();
}

// Replaces the file's content when it changed (`last`: what it holds).
void replaceFile(const QString& path, const QByteArray& content, QByteArray& last) {
  if (content != last && writeFile(path, content)) last = content;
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

WidgetMapWriter* WidgetMapWriter::startFromEnvironment(QObject* parent) {
  QString path = qEnvironmentVariable(kVariable);
  if (path.isEmpty()) return nullptr;
  return new WidgetMapWriter(std::move(path), qEnvironmentVariable(kTextsVariable), parent);
}

WidgetMapWriter::WidgetMapWriter(QString path, QString textsPath, QObject* parent)
    : QObject(parent), path_(std::move(path)), textsPath_(std::move(textsPath)), timer_(new QTimer(this)) {
  connect(timer_, &QTimer::timeout, this, &WidgetMapWriter::write);
  timer_->start(kRefreshMs);
}

void WidgetMapWriter::write() {
  QByteArray map;
  for (const QWidget* window : QApplication::topLevelWidgets()) listShown(window, map);
  replaceFile(path_, map, last_);
  // Written at every gathering, headed by the time it began (milliseconds since the epoch),
  // so that a test reading it knows the texts were gathered after its last step.
  if (!textsPath_.isEmpty() && ticks_++ % kTicksPerTexts == 0) {
    const QByteArray head = "refreshed " + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + '\n';
    writeFile(textsPath_, head + shownWidgetTexts());
  }
}

}  // namespace runner
