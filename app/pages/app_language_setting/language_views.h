// The language page's controls: the search strip and one row of the list. Each finds
// the page's controller by its role type when it acts.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

class QLineEdit;

namespace pages {

class AppLanguageSettingState;
class LanguageModel;

// The magnifier, a one-line field (hint "搜索", at most 30 characters) and the clear
// button. The field follows the state's search text, so a rebuilt strip keeps it.
class LanguageSearch : public QWidget {
  Q_OBJECT
 public:
  explicit LanguageSearch(AppLanguageSettingState& state, QWidget* parent = nullptr);
  QLineEdit* field() const { return field_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AppLanguageSettingState& state_;
  QLineEdit* field_;
};

// Title above subtitle, a ticked circle at the right end when chosen, a divider below;
// a click anywhere on the row chooses it. Painted: the texts are also its accessible
// name.
class LanguageCell : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 64;
  LanguageCell(std::shared_ptr<LanguageModel> row, int index, bool isSearch, QWidget* parent = nullptr);

  int index() const { return index_; }
  bool isSearch() const { return isSearch_; }
  bool isSelect() const;
  QString title() const;
  QString subTitle() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  std::shared_ptr<LanguageModel> row_;
  int index_;
  bool isSearch_;
  bool pressed_ = false;
  bool hovered_ = false;
};

}  // namespace pages
