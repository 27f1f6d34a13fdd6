// The main-loop interface avahi-core asks of its host, served by the Qt event loop:
// watches become QSocketNotifiers and timeouts single-shot QTimers, so the embedded
// responder and browser run on the thread that made the poll, with no thread and no
// daemon of their own. The poll must outlive every avahi server made over it.
#pragma once

#include <avahi-common/watch.h>

namespace page_share::mdns {

class AvahiQtPoll {
 public:
  AvahiQtPoll();
  ~AvahiQtPoll() = default;
  AvahiQtPoll(const AvahiQtPoll&) = delete;
  AvahiQtPoll& operator=(const AvahiQtPoll&) = delete;

  const AvahiPoll* api() const { return &api_; }

 private:
  AvahiPoll api_{};
};

}  // namespace page_share::mdns
