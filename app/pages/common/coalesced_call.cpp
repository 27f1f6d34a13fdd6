#include "pages/common/coalesced_call.h"

namespace pages {

CoalescedCall::CoalescedCall(QObject* owner, std::function<void()> run) : QObject(owner), run_(std::move(run)) {}

void CoalescedCall::schedule() {
  if (pending_) return;
  pending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!pending_) return;  // cancelled, or run by a later call already
        pending_ = false;
        run_();
      },
      Qt::QueuedConnection);
}

}  // namespace pages
