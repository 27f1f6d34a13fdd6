// The language page's two controls find its controller by their role type.
#pragma once

namespace pages {

class LanguageCellLogic {
 public:
  static constexpr const char* kTypeName = "LanguageCellLogic";
  virtual ~LanguageCellLogic() = default;
  // `index`: the row's position in the list shown; `isSearch`: that list is the results.
  virtual void onListClick(int index, bool isSearch) = 0;
};

class LanguageSearchLogic {
 public:
  static constexpr const char* kTypeName = "LanguageSearchLogic";
  virtual ~LanguageSearchLogic() = default;
  // Empties the search; nothing while a filter pass runs.
  virtual void clickButtonClearLanguages() = 0;
  virtual void cancelFocusNode() = 0;
};

}  // namespace pages
