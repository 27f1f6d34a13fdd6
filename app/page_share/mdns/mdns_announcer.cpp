/*
 * Publishes one service instance through an embedded avahi responder and turns avahi's callbacks
 * into a single awaited result. `announce` starts the server and waits on a completer; a running
 * server leads to `publish`, and the committed group reports to `onGroupState`, which settles the
 * wait. Name collisions lead back to `publish` instead of ending it. A failure or time-out during
 * the wait frees group and server, while `withdraw` keeps the server alive for a grace period. The
 * callbacks arrive through the Qt event loop, so the shared State has no lock.
 */
#include "page_share/mdns/mdns_announcer.h"

#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>
#include <avahi-core/publish.h>

#include <QTimer>
#include <optional>

#include "core/timed_wait.h"
#include "page_share/mdns/avahi_server.h"
#include "page_share/page_share_completer.h"

namespace page_share::mdns {

namespace {
// How long the goodbye packets get to leave before the responder is freed.
constexpr std::chrono::milliseconds kGoodbyeGrace{800};

PageShareCheck refused(const std::string& reason) {
  return PageShareCheck::failure(PageShareError::state("mDNS registration failed: " + reason));
}
}  // namespace

// Shared so that a suspended `announce` or `withdraw` keeps it alive by its own copy. The group's
// callback gets a raw pointer to it, so the group must be freed before the State goes.
struct MdnsAnnouncer::State {
  std::unique_ptr<AvahiServerHandle> server;
  AvahiSEntryGroup* group = nullptr;
  MdnsAnnouncement announcement;
  // Moves on to alternatives after collisions, while `announcement.instanceName` stays as
  // requested.
  std::string instanceName;
  bool established = false;
  // Set only while an `announce` waits; later state changes then settle nothing.
  std::optional<PageShareCompleter<PageShareCheck>> settled;

  ~State() { drop(); }

  void settle(PageShareCheck outcome) {
    if (settled) settled->complete(std::move(outcome));
  }

  // Frees the records and the responder at once.
  void drop() {
    // The group belongs to the server, so it goes first; freeing the server would leave this
    // pointer dangling.
    if (group != nullptr) avahi_s_entry_group_free(group);
    group = nullptr;
    server.reset();
    established = false;
  }

  void onServerState(AvahiServerState state) {
    if (state == AVAHI_SERVER_RUNNING) {
      publish();
    } else if (state == AVAHI_SERVER_REGISTERING) {
      // The host name changed after a collision: the records follow it once running.
      if (group != nullptr) avahi_s_entry_group_reset(group);
      established = false;
    } else if (state == AVAHI_SERVER_FAILURE) {
      established = false;
      // A failure can be reported from inside `create`, before `server` is assigned, hence the
      // fallback text.
      settle(refused(server ? server->lastError() : "mDNS server failure"));
    }
  }

  void publish() {
    // A running report from inside `create` comes too early to publish; `announce` checks the
    // state again afterwards.
    if (!server) return;
    AvahiServer* avahi = server->get();
    if (group == nullptr) group = avahi_s_entry_group_new(avahi, &State::onGroupState, this);
    if (group == nullptr) {
      settle(refused(server->lastError()));
      return;
    }
    // More than one path leads here for the same server. A filled group is left alone, so
    // republishing needs a reset first.
    if (!avahi_s_entry_group_is_empty(group)) return;
    AvahiStringList* txt = nullptr;
    // avahi puts each new pair first: add them last to first to keep their order.
    for (auto entry = announcement.txt.rbegin(); entry != announcement.txt.rend(); ++entry) {
      // The value goes in by length and may hold zero bytes; the key ends at its first one.
      txt = avahi_string_list_add_pair_arbitrary(txt, entry->key.c_str(),
                                                 reinterpret_cast<const uint8_t*>(entry->value.data()),
                                                 entry->value.size());
    }
    // The null domain and host stand for the server's own, so the service follows the host name
    // through a collision.
    const int added = avahi_server_add_service_strlst(avahi, group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                      static_cast<AvahiPublishFlags>(0), instanceName.c_str(),
                                                      announcement.serviceType.c_str(), nullptr, nullptr,
                                                      announcement.port, txt);
    // avahi keeps its own copy. Freeing before the result is tested covers the early return too.
    avahi_string_list_free(txt);
    if (added < 0) {
      settle(refused(avahi_strerror(added)));
      return;
    }
    // Committing only starts the probing; success is settled later, when the group is established.
    const int committed = avahi_s_entry_group_commit(group);
    if (committed < 0) settle(refused(avahi_strerror(committed)));
  }

  static void onGroupState(AvahiServer*, AvahiSEntryGroup* group, AvahiEntryGroupState state, void* userdata) {
    auto* self = static_cast<State*>(userdata);
    // Reports of a group other than the current one are ignored; a null `group` lets the report
    // through.
    if (self->group != nullptr && self->group != group) return;
    if (state == AVAHI_ENTRY_GROUP_ESTABLISHED) {
      self->established = true;
      self->settle(PageShareCheck::success());
    } else if (state == AVAHI_ENTRY_GROUP_COLLISION) {
      // Another sender on the link holds the instance name: take the next one.
      char* next = avahi_alternative_service_name(self->instanceName.c_str());
      // For example, "Door" becomes "Door #2". The wait is not settled, so the retry runs within
      // the same time limit.
      self->instanceName = next;
      avahi_free(next);
      self->established = false;
      // Without the reset, `publish` would find the group filled and return.
      avahi_s_entry_group_reset(group);
      self->publish();
    } else if (state == AVAHI_ENTRY_GROUP_FAILURE) {
      self->established = false;
      self->settle(refused("the records were withdrawn"));
    }
  }
};

MdnsAnnouncer::MdnsAnnouncer() : state_(std::make_shared<State>()) {}

MdnsAnnouncer::~MdnsAnnouncer() = default;

QCoro::Task<PageShareCheck> MdnsAnnouncer::announce(MdnsAnnouncement announcement,
                                                    std::chrono::milliseconds limit) {
  std::shared_ptr<State> state = state_;
  state->drop();
  state->announcement = std::move(announcement);
  state->instanceName = state->announcement.instanceName;
  PageShareCompleter<PageShareCheck> settled;
  // Installed before the server is created, since its callbacks can already settle the wait from
  // inside `create`.
  state->settled = settled;
  std::string error;
  // The State owns the server and the server holds this callback; a strong pointer would be a
  // cycle that frees neither.
  std::weak_ptr<State> weak = state;
  state->server = AvahiServerHandle::create(
      state->announcement.hostName,
      [weak](AvahiServerState serverState) {
        if (auto held = weak.lock()) held->onServerState(serverState);
      },
      &error);
  if (!state->server) {
    state->settled.reset();
    co_return refused(error);
  }
  if (state->server->state() == AVAHI_SERVER_RUNNING) state->publish();
  auto waiting = core::awaitAtMost(settled.wait(), limit, "mDNS registration");
  std::optional<PageShareCheck> outcome = co_await std::move(waiting);
  // Only this call's own completer is cleared; another `announce` may have put in a new one
  // meanwhile.
  if (state->settled && state->settled->sameAs(settled)) state->settled.reset();
  if (!outcome) {
    state->drop();
    co_return refused("timed out");
  }
  if (!outcome->ok()) state->drop();
  PageShareCheck result = *outcome;
  co_return result;
}

QCoro::Task<void> MdnsAnnouncer::withdraw() {
  std::shared_ptr<State> state = state_;
  if (!state->server) co_return;
  // The group's goodbye packets are queued on the responder: keep it a moment.
  std::unique_ptr<AvahiServerHandle> server = std::move(state->server);
  // Freed while the server still lives, so that it can send the goodbyes. The State is emptied
  // before the wait, so `isAnnounced` is false at once.
  if (state->group != nullptr) avahi_s_entry_group_free(state->group);
  state->group = nullptr;
  state->established = false;
  PageShareCompleter<bool> grace;
  QTimer::singleShot(kGoodbyeGrace, [grace] { grace.complete(true); });
  co_await grace.wait();
  server.reset();
}

bool MdnsAnnouncer::isAnnounced() const { return state_->established; }

// Empty before the first `announce`; the last name stays readable after a withdrawal.
std::string MdnsAnnouncer::instanceName() const { return state_->instanceName; }

}  // namespace page_share::mdns
