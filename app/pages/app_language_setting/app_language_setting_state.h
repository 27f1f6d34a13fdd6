// What the language page shows: the full list, the search text and its results.
#pragma once

#include <QString>
#include <memory>

#include "core/rx.h"
#include "pages/app_language_setting/language_model.h"

namespace pages {

class AppLanguageSettingState {
 public:
  static constexpr const char* kTypeName = "AppLanguageSettingState";
  static constexpr int kMaxSearchLength = 30;

  core::RxList<std::shared_ptr<LanguageModel>> languageList;
  core::Rx<QString> searchValue;       // as typed; empty: the full list is shown
  core::Rx<bool> showMatching{false};  // the last filter pass found nothing
  // The search field's text: the field follows it, and every change filters.
  core::Rx<QString> searchController;
  core::RxList<std::shared_ptr<LanguageModel>> filterLanguages;  // rows of languageList
  core::Rx<bool> searchFlag{false};                              // a filter pass runs
  core::Rx<bool> searchFocused{false};                           // the field has the keyboard focus
};

}  // namespace pages
