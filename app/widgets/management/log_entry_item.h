// One line of the device log as a card: the outcome's icon (a green check or a red
// error), the device's title ("name (id)", or the id alone without a name), the time
// of the entry (hh:mm:ss, 24-hour) and the message below. Every text is plain text.
#pragma once

#include <QWidget>

#include "widgets/management/device_log_entry.h"

namespace widgets {

class LogEntryItem final : public QWidget {
  Q_OBJECT
 public:
  explicit LogEntryItem(const DeviceLogEntry& log, QWidget* parent = nullptr);

  const QString& titleText() const { return title_; }
  const QString& timeText() const { return time_; }

 private:
  QString title_;
  QString time_;
};

}  // namespace widgets
