// The join workspace's discovery control: the radar, "发现局域网公开分享" and its status
// line, the refresh button (shown while discovery is on, its place kept, pressable only
// while not scanning) and the switch, which shows the service's value.
#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace widgets {
class SwitchButton;
}
namespace services {
class PageShareGuestService;
}

namespace pages {

class PageShareGuestElidedLabel;
class PageShareGuestPageContext;

class PageShareGuestDiscoveryControl final : public QWidget {
  Q_OBJECT

 public:
  PageShareGuestDiscoveryControl(services::PageShareGuestService& service, PageShareGuestPageContext& page,
                                 QWidget* parent = nullptr);

  QLabel* statusLine() const;
  QToolButton* refreshButton() const { return refresh_; }
  widgets::SwitchButton* discoverySwitch() const { return switch_; }

 private:
  void refreshView();
  void toggleDiscovery(bool enabled);

  services::PageShareGuestService& service_;
  PageShareGuestPageContext& page_;
  QLabel* radar_;
  PageShareGuestElidedLabel* status_;
  QToolButton* refresh_;
  widgets::SwitchButton* switch_;
};

}  // namespace pages
