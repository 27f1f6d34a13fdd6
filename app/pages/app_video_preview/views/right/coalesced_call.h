// Runs a view's rebuild once on the next turn of the event loop, however many changes
// asked for it before then; ends with its owner.
#pragma once

#include <QObject>
#include <functional>

namespace pages {

class CoalescedCall final : public QObject {
  Q_OBJECT
 public:
  CoalescedCall(QObject* owner, std::function<void()> run);
  void schedule();
  bool isPending() const { return pending_; }

 private:
  std::function<void()> run_;
  bool pending_ = false;
};

}  // namespace pages
