// The system settings page: a header with its close button, the category list on the
// left and the six categories in one scrolling column, and a footer whose two buttons
// close the dialog. The list follows the scroll and a click on it scrolls there. The
// page builds again (back at the top, nickname editing left) on a theme change, a
// language change and a resize of the main window, which also resizes the dialog.
#pragma once

#include <QPointer>
#include <QScrollArea>
#include <array>

#include "core/clock.h"
#include "core/clock_animation.h"
#include "core/page_view.h"
#include "core/route.h"
#include "core/rx.h"
#include "pages/app_system_settings/app_system_settings_logic.h"

namespace pages {

class AppSystemSettingsPage : public core::GetPageView<AppSystemSettingsLogic> {
  Q_OBJECT
 public:
  static constexpr const char* kRoute = "/system_settings";
  static constexpr int kCategoryListWidth = 150;
  static constexpr std::chrono::milliseconds kScrollAnimation{300};
  static constexpr std::chrono::milliseconds kScrollRest{300};
  static constexpr std::chrono::milliseconds kHighlightDelay{50};

  explicit AppSystemSettingsPage(QWidget* parent = nullptr);
  ~AppSystemSettingsPage() override;

  static core::RouteEntry routeEntry();

  // A category's click: highlighted at once, scrolled to in 300 ms.
  void selectCategory(int index);
  QScrollArea* column() const { return column_; }
  QWidget* section(int index) const { return sections_[size_t(index)]; }

 protected:
  QWidget* buildLayout() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildCategoryList(AppSystemSettingsState& state);
  QWidget* buildColumn(AppSystemSettingsLogic& logic, AppSystemSettingsState& state);
  void onScrolled();
  // In the main window's coordinates (the dialog is a window of its own).
  double windowTop(const QWidget* widget) const;
  void fitDialog();

  QPointer<QWidget> mainWindow_;
  QPointer<QScrollArea> column_;
  std::array<QPointer<QWidget>, 6> sections_{};
  core::Rx<bool> nicknameEditing_{false};
  core::ClockAnimation scroll_;
  core::TimerHandle rest_;
};

}  // namespace pages
