// The tab bar above the device-management window's pages: the settings pages that
// apply to the selected device, the selected one marked, a click storing the tab per
// device id, and a red dot on the health tab while a firmware update is offered. It
// follows the window's state and the selected device model and keeps nothing itself.
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "core/subscription.h"

class QHBoxLayout;

namespace widgets {

class AppDeviceManageState;
class TopBarLogic;

// Translation keys of the tabs, in the window's page order.
std::vector<std::string> getTitleList(const AppDeviceManageState& state);
// The tab to mark: the stored index of the selected device (0 when none is stored, for
// a negative one, and for one beyond the last tab, where the window shows its first
// page too).
int _safeCurrentIndex(const AppDeviceManageState& state, const std::vector<std::string>& titles);

class TopBarTab;

class TopBar final : public QWidget {
  Q_OBJECT
 public:
  // `logic` is the window controller's TopBarLogic role; it must outlive the bar.
  explicit TopBar(TopBarLogic& logic, QWidget* parent = nullptr);
  ~TopBar() override;

  const std::vector<TopBarTab*>& tabs() const { return tabs_; }

 private:
  void rebuild();
  void followSelectedDevice();
  void select(int index);

  TopBarLogic& logic_;
  QHBoxLayout* row_;
  std::vector<TopBarTab*> tabs_;
  std::vector<core::Subscription> device_listeners_;
};

// One tab: its title, and the red dot after the health tab's title.
class TopBarTab final : public QWidget {
  Q_OBJECT
 public:
  TopBarTab(const QString& title, bool selected, bool showsDot, QWidget* parent = nullptr);

  const QString& title() const { return title_; }
  bool isSelected() const { return selected_; }
  bool showsDot() const { return shows_dot_; }
  QSize sizeHint() const override;

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont titleFont() const;

  QString title_;
  bool selected_;
  bool shows_dot_;
};

}  // namespace widgets
