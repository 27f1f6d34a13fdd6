// The device-list panel of the live page, the device-management window and the two
// playback pages: the page's header or a search row (search field, refresh button and
// the page's trailing control), the filter chips, and the filtered devices of the
// device-list controller as keyed rows the page builds, or a loading or empty notice.
// It keeps no state of its own: it follows the controller's state and the page's
// search text.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QStackedWidget;
class QToolButton;
class QHBoxLayout;
class QAction;

namespace model {
class DeviceDesktop;
}

namespace widgets {

class AppDeviceLogic;
class DeviceRowsView;

// The search text; owned by the page so that it survives a new panel.
struct DeviceSearchController {
  QString text;
};

class DeviceListWidget final : public QWidget {
  Q_OBJECT
 public:
  using Entry = std::shared_ptr<model::DeviceDesktop>;
  struct Options {
    AppDeviceLogic* controller = nullptr;
    std::function<QWidget*(const Entry& entry, bool selected, int index)> itemBuilder;
    bool showSearch = true;
    bool showFilters = true;  // the chips show either way
    QWidget* customHeader = nullptr;
    QWidget* refreshTrailing = nullptr;
    std::shared_ptr<DeviceSearchController> searchController;
    bool enableReorder = false;
    // Old index and new index, the new one counted with the row still in its old place.
    std::function<void(int oldIndex, int newIndex)> onReorder;
    std::function<void(QWidget* proxy)> reorderProxyDecorator;
    // The refresh button's action; the controller's refreshData when none.
    std::function<void()> onRefresh;
  };

  enum class ListArea { loading, empty, rows };

  explicit DeviceListWidget(Options options, QWidget* parent = nullptr);
  ~DeviceListWidget() override;

  ListArea listArea() const;
  QLineEdit* searchField() const { return search_field_; }
  QAction* clearAction() const { return clear_action_; }
  QToolButton* refreshButton() const { return refresh_button_; }
  const std::vector<QToolButton*>& chips() const { return chips_; }
  DeviceRowsView* rows() const { return rows_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildSearchRow();
  void onSearchTextChanged(const QString& text);
  void rebuildChips();
  void rebuildList();
  void refresh();

  Options options_;
  QPointer<AppDeviceLogic> controller_;
  QLineEdit* search_field_ = nullptr;
  QAction* clear_action_ = nullptr;
  QToolButton* refresh_button_ = nullptr;
  QHBoxLayout* chip_layout_ = nullptr;
  std::vector<QToolButton*> chips_;
  QStackedWidget* list_area_ = nullptr;
  DeviceRowsView* rows_ = nullptr;
};

}  // namespace widgets
