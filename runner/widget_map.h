// For the end-to-end tests that drive the client through the X display: with
// CORVANE_E2E_WIDGET_MAP naming a file, the client keeps in it one line per shown
// widget that has an object name ("name x y width height", screen coordinates), so a
// test clicks a control where it is rather than where it used to be. Every window the
// client starts gets its own map beside it, named by the client when it starts the
// window (app/platform/child_widget_map.h: "<file>.live-extension-<id>", ...).
// With CORVANE_E2E_WIDGET_TEXTS naming a file as well, the client keeps the texts of its
// shown widgets there (widget_texts.h), refreshed once a second and headed by the line
// "refreshed <milliseconds since the epoch>" of the time they were gathered.
#pragma once

#include <QObject>
#include <QString>

class QTimer;

namespace runner {

class WidgetMapWriter final : public QObject {
 public:
  // None when the variable is unset or empty.
  static WidgetMapWriter* startFromEnvironment(QObject* parent);

 private:
  WidgetMapWriter(QString path, QString textsPath, QObject* parent);
  void write();

  QString path_;
  QString textsPath_;
  QByteArray last_;
  int ticks_ = 0;
  QTimer* timer_ = nullptr;
};

}  // namespace runner
