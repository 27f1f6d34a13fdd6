#include "page_share/mdns/avahi_qt_poll.h"

#include <sys/time.h>

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <memory>

// avahi-core calls these through its AvahiPoll table; they must keep C's names.
struct AvahiWatch {
  int fd = -1;
  AvahiWatchCallback callback = nullptr;
  void* userdata = nullptr;
  // The events being handled while the callback runs (avahi asks for them then).
  AvahiWatchEvent handling = static_cast<AvahiWatchEvent>(0);
  QSocketNotifier* read = nullptr;
  QSocketNotifier* write = nullptr;
};

struct AvahiTimeout {
  AvahiTimeoutCallback callback = nullptr;
  void* userdata = nullptr;
  QTimer* timer = nullptr;
};

namespace page_share::mdns {

namespace {

// A notifier or timer may be freed from inside its own signal: never delete it there.
template <typename T>
void release(T*& object) {
  if (object == nullptr) return;
  object->disconnect();
  object->setEnabled(false);
  object->deleteLater();
  object = nullptr;
}

void releaseTimer(QTimer*& timer) {
  if (timer == nullptr) return;
  timer->disconnect();
  timer->stop();
  timer->deleteLater();
  timer = nullptr;
}

void dispatch(AvahiWatch* watch, AvahiWatchEvent event) {
  watch->handling = event;
  // The callback may free the watch: nothing of it is touched afterwards.
  watch->callback(watch, watch->fd, event, watch->userdata);
}

void applyEvents(AvahiWatch* watch, AvahiWatchEvent events) {
  const bool wantRead = (events & AVAHI_WATCH_IN) != 0;
  const bool wantWrite = (events & AVAHI_WATCH_OUT) != 0;
  if (wantRead && watch->read == nullptr) {
    watch->read = new QSocketNotifier(watch->fd, QSocketNotifier::Read);
    QObject::connect(watch->read, &QSocketNotifier::activated, [watch] { dispatch(watch, AVAHI_WATCH_IN); });
  }
  if (!wantRead) release(watch->read);
  if (wantWrite && watch->write == nullptr) {
    watch->write = new QSocketNotifier(watch->fd, QSocketNotifier::Write);
    QObject::connect(watch->write, &QSocketNotifier::activated, [watch] { dispatch(watch, AVAHI_WATCH_OUT); });
  }
  if (!wantWrite) release(watch->write);
}

AvahiWatch* watchNew(const AvahiPoll*, int fd, AvahiWatchEvent events, AvahiWatchCallback callback,
                     void* userdata) {
  auto* watch = new AvahiWatch{fd, callback, userdata};
  applyEvents(watch, events);
  return watch;
}

void watchUpdate(AvahiWatch* watch, AvahiWatchEvent events) { applyEvents(watch, events); }

AvahiWatchEvent watchGetEvents(AvahiWatch* watch) { return watch->handling; }

void watchFree(AvahiWatch* watch) {
  release(watch->read);
  release(watch->write);
  delete watch;
}

// Milliseconds from now to the absolute instant `when` (gettimeofday's clock, as avahi
// computes it), never negative.
int delayUntil(const struct timeval* when) {
  struct timeval now {};
  gettimeofday(&now, nullptr);
  const long long micros = (static_cast<long long>(when->tv_sec) - now.tv_sec) * 1000000LL +
                           (static_cast<long long>(when->tv_usec) - now.tv_usec);
  if (micros <= 0) return 0;
  return static_cast<int>(std::min<long long>((micros + 999) / 1000, INT_MAX));
}

void timeoutArm(AvahiTimeout* timeout, const struct timeval* when) {
  releaseTimer(timeout->timer);
  if (when == nullptr) return;  // disabled until the next update
  timeout->timer = new QTimer();
  timeout->timer->setSingleShot(true);
  timeout->timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(timeout->timer, &QTimer::timeout, [timeout] {
    releaseTimer(timeout->timer);
    timeout->callback(timeout, timeout->userdata);  // may free or re-arm the timeout
  });
  timeout->timer->start(delayUntil(when));
}

AvahiTimeout* timeoutNew(const AvahiPoll*, const struct timeval* when, AvahiTimeoutCallback callback,
                         void* userdata) {
  auto* timeout = new AvahiTimeout{callback, userdata};
  timeoutArm(timeout, when);
  return timeout;
}

void timeoutUpdate(AvahiTimeout* timeout, const struct timeval* when) { timeoutArm(timeout, when); }

void timeoutFree(AvahiTimeout* timeout) {
  releaseTimer(timeout->timer);
  delete timeout;
}

}  // namespace

AvahiQtPoll::AvahiQtPoll() {
  api_.userdata = this;
  api_.watch_new = watchNew;
  api_.watch_update = watchUpdate;
  api_.watch_get_events = watchGetEvents;
  api_.watch_free = watchFree;
  api_.timeout_new = timeoutNew;
  api_.timeout_update = timeoutUpdate;
  api_.timeout_free = timeoutFree;
}

}  // namespace page_share::mdns
