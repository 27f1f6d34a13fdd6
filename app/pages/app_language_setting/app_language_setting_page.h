// The language page inside its dialog: "设置语言" with a close button, the search
// strip, then the full list, the search results or "暂无此语言". Built again after a
// language change, the search text kept.
#pragma once

#include "core/page_view.h"
#include "core/route.h"
#include "pages/app_language_setting/app_language_setting_logic.h"

namespace pages {

class AppLanguageSettingPage : public core::GetPageView<AppLanguageSettingLogic> {
  Q_OBJECT
 public:
  static constexpr const char* kRoute = "/app_language_setting";
  explicit AppLanguageSettingPage(QWidget* parent = nullptr);

  static core::RouteEntry routeEntry();

 protected:
  QWidget* buildLayout() override;
  void showEvent(QShowEvent* event) override;

 private:
  bool ready_ = false;
};

}  // namespace pages
