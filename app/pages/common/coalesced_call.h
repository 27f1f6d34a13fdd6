// Runs a view's rebuild once on the next turn of the event loop, however many changes
// asked for it before then; ends with its owner. A rebuild made at once meanwhile
// cancels the pending one.
#pragma once

#include <QObject>
#include <functional>

namespace pages {

class CoalescedCall final : public QObject {
  Q_OBJECT
 public:
  CoalescedCall(QObject* owner, std::function<void()> run);
  void schedule();
  void cancel() { pending_ = false; }
  bool isPending() const { return pending_; }

 private:
  std::function<void()> run_;
  bool pending_ = false;
};

}  // namespace pages
