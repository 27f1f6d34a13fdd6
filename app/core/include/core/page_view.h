// Base of every page view. A page builds its content once, in buildLayout(); a click
// on an empty area of the page (one that no child takes) calls onBlankTap(), which by
// default takes the keyboard focus away from a focused child such as a text field.
#pragma once

#include <QWidget>
#include <string>

#include "core/service_locator.h"

namespace core {

class PageView : public QWidget {
  Q_OBJECT
 public:
  explicit PageView(QWidget* parent = nullptr);

  // Builds the content (once; later calls do nothing).
  void build();
  bool isBuilt() const { return built_; }

  // False on pages that wrap themselves in a back-navigation guard; that guard always
  // lets the user leave, so the flag changes no behaviour of the base.
  bool canBack() const { return can_back_; }
  bool canBlank() const { return can_blank_; }

 protected:
  // The page's content; placed to fill the page.
  virtual QWidget* buildLayout() = 0;
  virtual void onBlankTap();

  void mousePressEvent(QMouseEvent* event) override;

  bool can_back_ = true;
  bool can_blank_ = false;

 private:
  bool built_ = false;
};

// A page view whose controller is looked up through the process-wide locator on every
// access, so that it always sees the instance its route currently holds.
template <typename C>
class GetPageView : public PageView {
 public:
  using PageView::PageView;

  C& controller() const { return Locator::global().find<C>(controllerTag()); }

 protected:
  // The tag the controller is registered under; none by default.
  virtual std::string controllerTag() const { return {}; }
};

}  // namespace core
