/*
 * Builds the language list, narrows it by the search text and carries out a click on a row,
 * writing to state that the page's widgets listen to. Everything outside the page is reached
 * through the functions of the environment, which are called anew when needed, so a rebuild sees
 * the stored code and the locales of that moment. A click on a listed row leads from the row to a
 * choice and on to apply, after which the list is built again whether or not the choice was taken.
 * Until onReady brings the first list, the list is empty.
 */
#include "pages/app_language_setting/app_language_setting_logic.h"

#include <algorithm>

#include "core/service_locator.h"
#include "model/interface/i_language_provider.h"
#include "pages/app_language_setting/language_table.h"
#include "platform/user_manager.h"
#include "shell/startup/startup_locale.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {

namespace {

constexpr const char* kUnsupportedLanguagesKey = "unSupport";

using Rows = std::vector<std::shared_ptr<LanguageModel>>;

// Removes the rows `drop` takes; true when any went.
template <typename Drop>
bool removeRows(Rows& rows, Drop drop) {
  return std::erase_if(rows, [&](const std::shared_ptr<LanguageModel>& row) { return drop(*row); }) > 0;
}

}  // namespace

LanguageSettingEnvironment LanguageSettingEnvironment::processDefaults() {
  LanguageSettingEnvironment environment;
  environment.systemLocale = [] { return shell::systemUiLocale(); };
  environment.interfaceLocale = [] { return shell::AppTranslationService::requestedLocale(); };
  environment.storedCode = []() -> std::optional<std::string> {
    auto* languages = core::tryFind<model::ILanguageProvider>();
    return languages ? languages->getCurrentLanguageCode() : std::nullopt;
  };
  environment.unsupported = [] { return platform::UserManager::getInstance().getCustomLan(kUnsupportedLanguagesKey); };
  environment.turkishAllowed = []() -> std::optional<bool> {
    // Looked up without creating it: the device list may not have started.
    auto& locator = core::Locator::global();
    if (!locator.isRegistered<widgets::AppDeviceLogic>()) return std::nullopt;
    auto* devices = locator.tryFind<widgets::AppDeviceLogic>();
    return devices ? devices->state().isSupportTurkish : std::nullopt;
  };
  environment.apply = [](const shell::UiLanguageChoice& choice) { return shell::applyUiLanguage(choice); };
  environment.snack = [](const QString& message) { widgets::showGetSnackBar(message); };
  return environment;
}

AppLanguageSettingLogic::AppLanguageSettingLogic(LanguageSettingEnvironment environment)
    : environment_(std::move(environment)) {
  // Both roles point at this same object, cast to the base that the search strip or a cell asks
  // for.
  lazyPut<LanguageSearchLogic>(static_cast<LanguageSearchLogic&>(*this));
  lazyPut<LanguageCellLogic>(static_cast<LanguageCellLogic&>(*this));
}

void AppLanguageSettingLogic::onInit() {
  // Held in a member because the callback uses this controller.
  searchListener_ = state().searchController.listen([this](const QString&) { filterLanguages(); });
  SuperPutController::onInit();
}

void AppLanguageSettingLogic::onReady() { updateLanguageDataSource(); }

void AppLanguageSettingLogic::updateLanguageDataSource() {
  std::vector<std::string> unsupported = environment_.unsupported();
  // Row 0 has the system's language, which may be empty; an empty code would then remove that row.
  std::erase_if(unsupported, [](const std::string& code) { return code.empty(); });
  const std::optional<std::string> stored = environment_.storedCode();
  const shell::UiLocale system = environment_.systemLocale();
  Rows rows = language_table::makeRows(system, stored, environment_.interfaceLocale());

  bool restricted = false;
  // One code can take several rows: "zh" takes both Chinese rows, and row 0 too on a Chinese
  // system.
  for (const std::string& code : unsupported)
    restricted |= removeRows(rows, [&](const LanguageModel& row) { return row.languageCode == code; });
  // An unknown answer is an empty optional, which does not equal false, so Turkish goes only on a
  // definite no.
  if (environment_.turkishAllowed() == false)
    restricted |= removeRows(rows, [](const LanguageModel& row) { return row.languageCode == "tr"; });
  if (restricted) {
    // The follow-system row is found by its title, because its code is the system's language and
    // may equal another row's.
    const QString follow = language_table::followSystemTitle();
    removeRows(rows, [&](const LanguageModel& row) { return row.name.value() == follow; });
  }
  // makeRows has ticked row 0 in this case, and while row 0 is listed it is also the first match.
  // With row 0 gone the tick passes to a language row: for zh_Hant_TW to the Traditional one. A
  // system language without a row leaves nothing ticked.
  if (!stored) {
    const auto match = std::find_if(rows.begin(), rows.end(), [&](const std::shared_ptr<LanguageModel>& row) {
      return language_table::matchesSystemLocale(*row, system);
    });
    if (match != rows.end()) (*match)->isSelected.set(true);
  }
  state().languageList.assign(std::move(rows));
}

void AppLanguageSettingLogic::onListClick(int index, bool isSearch) {
  AppLanguageSettingState& s = state();
  for (const auto& row : s.languageList.value()) row->isSelected.set(false);
  std::shared_ptr<LanguageModel> chosen;
  if (!isSearch) {
    if (index < 0 || size_t(index) >= s.languageList.size()) return;
    chosen = s.languageList[size_t(index)];
  } else {
    if (index < 0 || size_t(index) >= s.filterLanguages.size()) return;
    // The results may hold row objects from before a rebuild, so the click is carried over by
    // title to the row now in the full list.
    const QString title = s.filterLanguages[size_t(index)]->name.value();
    const auto& rows = s.languageList.value();
    const auto same =
        std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row->name.value() == title; });
    if (same == rows.end()) return;
    chosen = *same;
  }
  chosen->isSelected.set(true);
  if (isSearch) {
    // clickButtonClearLanguages does nothing while this flag is up, so it is lowered first.
    s.searchFlag.set(false);
    clickButtonClearLanguages();
    cancelFocusNode();
  }
  // Worked out before apply, while the titles are still in the language the rows were built in.
  const shell::UiLanguageChoice choice =
      language_table::choiceFor(*chosen, environment_.systemLocale(), environment_.unsupported());
  if (!environment_.apply(choice)) {
    // The old code is back in the store and the file: tick what they hold.
    environment_.snack(shell::trKey("设置失败"));
    updateLanguageDataSource();
    return;
  }
  s.languageList.refresh();
  // Takes the subtitles and the tick from the stored code and the interface locale as they are
  // after apply.
  updateLanguageDataSource();
}

void AppLanguageSettingLogic::filterLanguages() {
  AppLanguageSettingState& s = state();
  s.searchFlag.set(true);
  const QString query = s.searchController.value();
  Rows matched;
  // Goes over the full list and not the last results, so shortening the query brings rows back.
  for (const auto& row : s.languageList.value())
    if (language_table::rowMatches(*row, query)) matched.push_back(row);
  // Set ahead of the results: the page's body listens to the results but not to this value, which
  // it reads when drawing.
  s.showMatching.set(matched.empty());
  s.filterLanguages.assign(std::move(matched));
  s.searchFlag.set(false);
}

void AppLanguageSettingLogic::clickButtonClearLanguages() {
  AppLanguageSettingState& s = state();
  if (s.searchFlag.value()) return;
  // The results are emptied after the text, since a filter pass on an empty query matches every
  // row and would fill them again.
  s.searchController.set(QString());
  s.searchValue.set(QString());
  s.filterLanguages.clear();
  s.filterLanguages.refresh();
}

// LanguageSearch listens to this value and takes the focus from its field.
void AppLanguageSettingLogic::cancelFocusNode() { state().searchFocused.set(false); }

void AppLanguageSettingBinding::dependencies() {
  core::Locator::global().put<AppLanguageSettingLogic>(std::make_shared<AppLanguageSettingLogic>());
}

}  // namespace pages
