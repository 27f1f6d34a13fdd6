// The base of the shared dialogs: a modal card over the whole window of the navigator
// that the caller's context belongs to. The dialog is a layer inside that window: it
// dims the window (the barrier) and holds its card in the middle or at the bottom, so
// a click outside the card lands on the barrier, never on the page beneath. Where the
// dialog allows it, that click (or Escape) closes it with no answer; elsewhere it does
// nothing and only the card's buttons close it.
//
// Every dialog is awaited over core::execDialog, so the navigator holds a Dialog route
// while it shows; a route removed from outside ends it without a button: no answer
// where a click outside is allowed, the refusing answer (`fallback`) elsewhere.
#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <optional>
#include <utility>

#include "core/dialogs.h"

class QScrollArea;
class QVBoxLayout;

namespace core {
class Navigator;
}

namespace widgets {

// The navigator of `context` (its nearest ancestor navigator), else the root one.
core::Navigator* navigatorOf(QWidget* context);
// The window the dialogs of `context` cover: the modal dialog it is in, else its
// navigator's window, else its own, else the active window; null when there is none.
QWidget* dialogHostOf(QWidget* context);

class MessageDialog : public QDialog {
  Q_OBJECT
 public:
  enum class Outside { closes, stays };
  enum class Placement { centre, bottom };

  static constexpr QColor kBarrier{0, 0, 0, 138};  // black at 54 %

  // A layer over `host` (a window); its card starts empty.
  MessageDialog(QWidget* host, Outside outside, Placement placement = Placement::centre);

  Outside outside() const { return outside_; }
  // The card the dialog shows.
  QWidget* card() const { return card_; }
  // The window width when the dialog was made.
  int openingWidth() const { return openingWidth_; }
  // Whether the dialog was closed by a click outside its card (or by Escape).
  bool closedOutside() const { return closedOutside_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // Puts `content` in the card, which scrolls it when the window is too low for it.
  void setContent(QWidget* content, const QColor& background, int radius);
  // The card's width in the host's area: the content's own width unless overridden.
  virtual int cardWidth(const QRect& area) const;

 private:
  void place();
  void placeCard(const QRect& area);

  Outside outside_;
  Placement placement_;
  QWidget* card_;
  QWidget* content_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  int openingWidth_;
  bool closedOutside_ = false;
};

// A dialog that ends with a value of T chosen by one of its buttons.
template <typename T>
class AnswerDialog : public MessageDialog {
 public:
  using MessageDialog::MessageDialog;

  void choose(T value) {
    chosen_ = std::move(value);
    accept();
  }
  // The value a button chose; none when the dialog ended without one.
  const std::optional<T>& chosen() const { return chosen_; }

 private:
  std::optional<T> chosen_;
};

// Opens `dialog` over `context`'s navigator as a Dialog route and completes with the
// value its buttons chose, none when it ended without one.
template <typename T>
QCoro::Task<std::optional<T>> askDialog(AnswerDialog<T>* dialog, QWidget* context) {
  auto answer = std::make_shared<std::optional<T>>();
  // Read when it closes, before the dialog is deleted.
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer] { *answer = dialog->chosen(); });
  auto shown = core::execDialog(dialog, navigatorOf(context));
  (void)co_await std::move(shown);
  co_return *answer;
}

// The answer of a yes-or-no dialog: the button's, else none where a click outside is
// allowed, else false.
QCoro::Task<std::optional<bool>> askBool(AnswerDialog<bool>* dialog, QWidget* context);

}  // namespace widgets
