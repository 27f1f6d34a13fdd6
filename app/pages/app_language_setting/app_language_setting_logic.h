// The language page's controller: builds the list from the stored code, the interface
// and system locales and the account's restrictions, filters it by the search text and
// applies a chosen row. Registered under its two roles, tagged with its state's name.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/subscription.h"
#include "core/super_put_controller.h"
#include "pages/app_language_setting/app_language_setting_state.h"
#include "pages/app_language_setting/language_roles.h"
#include "shell/startup/ui_language_change.h"
#include "translations/ui_locale.h"

namespace pages {

struct LanguageSettingEnvironment {
  std::function<shell::UiLocale()> systemLocale;  // with its script ("zh_Hans_SG")
  // The interface locale as chosen (a language without a table keeps its code).
  std::function<std::optional<shell::UiLocale>()> interfaceLocale;
  std::function<std::optional<std::string>()> storedCode;
  std::function<std::vector<std::string>()> unsupported;  // the account's "unSupport"
  // The device-list controller's Turkish answer; none while unknown or unregistered.
  std::function<std::optional<bool>()> turkishAllowed;
  std::function<bool(const shell::UiLanguageChoice&)> apply;
  std::function<void(const QString& message)> snack;

  static LanguageSettingEnvironment processDefaults();
};

class AppLanguageSettingLogic : public core::SuperPutController<AppLanguageSettingState>,
                                public LanguageCellLogic,
                                public LanguageSearchLogic {
 public:
  static constexpr const char* kTypeName = "AppLanguageSettingLogic";

  explicit AppLanguageSettingLogic(
      LanguageSettingEnvironment environment = LanguageSettingEnvironment::processDefaults());

  void onInit() override;
  // After the page's first frame: the first list.
  void onReady();

  void updateLanguageDataSource();
  void onListClick(int index, bool isSearch) override;
  void clickButtonClearLanguages() override;
  void cancelFocusNode() override;

 private:
  void filterLanguages();

  LanguageSettingEnvironment environment_;
  core::Subscription searchListener_;
};

class AppLanguageSettingBinding {
 public:
  static void dependencies();
};

}  // namespace pages
