// The region dialog: title bar with a close button, the privacy notice, the search box,
// the grouped list and the letter index (left for Arabic and Persian).
#pragma once

#include <QDialog>
#include <memory>

#include "pages/zone/app_zone_logic.h"

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace pages {

class CountryDialog final : public QDialog {
  Q_OBJECT
 public:
  explicit CountryDialog(std::shared_ptr<AppZoneLogic> logic, QWidget* parent = nullptr);

  AppZoneLogic& logic() { return *logic_; }
  QScrollArea* list() const { return scroll_; }
  QWidget* letterColumn() const { return letters_; }
  // The chosen two-letter code after the dialog closed (none: closed without one).
  const std::optional<QString>& answer() const { return answer_; }
  // The index stands at the left edge for these UI languages.
  static bool indexOnTheLeft(const QString& uiLanguage, const QString& deviceLanguage);

 private:
  void rebuildList();
  void rebuildLetters();

  std::shared_ptr<AppZoneLogic> logic_;
  QLineEdit* search_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* letters_ = nullptr;
  QVBoxLayout* letterLayout_ = nullptr;
  std::optional<QString> answer_;
};

}  // namespace pages
