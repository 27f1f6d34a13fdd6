// The network icon of a device row: Wi-Fi with its level picture, wired, four SIM
// signal bars, or unknown, with the mode's name as tooltip; nothing at all while the
// device is unreachable. Repaints whenever a model value it reads changes.
#pragma once

#include <QMargins>
#include <QWidget>
#include <memory>

#include "widgets/device_list/views/device_status_rules.h"

namespace model {
class DeviceModel;
}

namespace widgets {

class DeviceNetworkModeIcon final : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    bool isNvrHost = false;
    int size = 18;
    QMargins margin;
    bool hideWhenOffline = true;
    bool showUnknown = true;
  };

  DeviceNetworkModeIcon(std::shared_ptr<model::DeviceModel> model, Options options, QWidget* parent = nullptr);

  // What the icon shows now (none while it shows nothing).
  std::optional<NetworkMode> shownMode() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();
  void paintSimBars(QPainter& painter, const QRect& square, int level, bool dark) const;

  std::shared_ptr<model::DeviceModel> model_;
  Options options_;
};

}  // namespace widgets
