// For the end-to-end tests that drive the client through the X display: with
// CORVANE_E2E_WIDGET_MAP naming a file, the client keeps in it one line per shown
// widget that has an object name ("name x y width height", screen coordinates), so a
// test clicks a control where it is rather than where it used to be. A live extension
// window writes its own map beside it ("<file>.live-extension-<id>").
#pragma once

#include <QObject>
#include <QString>
#include <string>
#include <vector>

class QTimer;

namespace runner {

class WidgetMapWriter final : public QObject {
 public:
  // None when the variable is unset or empty. `arguments`: the process's command line.
  static WidgetMapWriter* startFromEnvironment(QObject* parent, const std::vector<std::string>& arguments);

 private:
  WidgetMapWriter(QString path, QObject* parent);
  void write();

  QString path_;
  QByteArray last_;
  QTimer* timer_ = nullptr;
};

}  // namespace runner
