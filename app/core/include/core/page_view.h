// Base of every page view. A page builds its content once, in buildLayout(); a click
// on an empty area of the page (one that no child takes) calls onBlankTap(), which by
// default takes the keyboard focus away from a focused child such as a text field.
//
// A page that sets `rebuilds_on_language_change_` builds its content again after a
// language change (QEvent::LanguageChange), from its controller's state: on the next
// turn of the event loop, since Qt hands the event to each child in turn and deleting
// children during that pass would crash it.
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
  void changeEvent(QEvent* event) override;
  // Builds the content again on the next turn (several requests: once).
  void requestRebuild();

  bool can_back_ = true;
  bool can_blank_ = false;
  bool rebuilds_on_language_change_ = false;

 private:
  void rebuild();

  bool built_ = false;
  bool rebuild_pending_ = false;
  QWidget* content_ = nullptr;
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
