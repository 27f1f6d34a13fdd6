// The list's save button of the manual order: idle, a save icon enabled while the order
// is edited; saving, a small ring with "保存中", disabled. The lifted row of a reorder
// is drawn at 0.96 opacity and grows by up to 1.5 % as it lifts.
#pragma once

#include <QToolButton>

#include "core/clock.h"
#include "pages/app_video_preview/views/right/the_right_context.h"

class QLabel;

namespace pages {

class SortSaveButton final : public QToolButton {
  Q_OBJECT
 public:
  SortSaveButton(TheRightContext context, QWidget* parent = nullptr);

  bool isSaving() const { return saving_; }

 private:
  void refresh();
  void setTexts();

  TheRightContext context_;
  bool saving_ = false;
  QWidget* ring_ = nullptr;
};

// The lifted row's scale for the lift animation's value t (0..1): 1 + 0.015 × easeOut(t).
double reorderProxyScale(double t);

// Decorates the picture that follows the mouse while a row is moved.
void decorateReorderProxy(QWidget* proxy);

}  // namespace pages
