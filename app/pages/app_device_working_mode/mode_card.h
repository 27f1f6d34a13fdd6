// The look every mode card of the working-mode page shares: a rounded card with a
// 2-pixel border (the primary colour when selected), the title, the description and
// optional rows below, the selection mark at the top right of the selected card; the
// whole card is one click target unless it is disabled (then drawn at half opacity).
#pragma once

#include <QFrame>
#include <functional>

class QLabel;
class QVBoxLayout;
class QHBoxLayout;

namespace pages {

class ModeCard final : public QFrame {
  Q_OBJECT
 public:
  ModeCard(const QString& objectName, const QString& title, bool selected, std::function<void()> onClick,
           QWidget* parent = nullptr);

  // A 12 pt paragraph under the title (rich colour optional).
  QLabel* addText(const QString& text, const QColor& colour = {});
  void addWidget(QWidget* widget);
  // A widget at the end of the title row (the plan card's gear).
  void addTitleAction(QWidget* widget);
  void setCardEnabled(bool enabled);
  bool isSelected() const { return selected_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void restyle();

  bool selected_;
  bool enabled_ = true;
  std::function<void()> onClick_;
  QVBoxLayout* column_;
  QHBoxLayout* titleRow_;
  QWidget* mark_ = nullptr;
};

// A thin line in the divider colour.
QFrame* workingModeDivider(int leftInset = 0);

}  // namespace pages
