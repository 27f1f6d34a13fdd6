#include "services/page_share_guest/page_share_guest_discovery.h"

#include <QHostAddress>
#include <utility>

#include "core/clock.h"
#include "core/coro.h"
#include "core/timed_wait.h"
#include "logging/kq_log.h"
#include "page_share/mdns/page_share_mdns_names.h"
#include "services/page_share_guest/page_share_guest_endpoint.h"
#include "services/page_share_guest/page_share_guest_public_list.h"

namespace services {

namespace {

namespace mdns = page_share::mdns;
using page_share::PageShareLanEndpoint;

class MdnsGuestBrowse final : public PageShareGuestBrowse {
 public:
  explicit MdnsGuestBrowse(std::unique_ptr<mdns::MdnsBrowser> browser) : browser_(std::move(browser)) {}
  std::vector<mdns::MdnsService> services() const override { return browser_->services(); }

 private:
  std::unique_ptr<mdns::MdnsBrowser> browser_;
};

bool samePlace(const PageShareLanEndpoint& a, const PageShareLanEndpoint& b) {
  return a.host == b.host && a.port == b.port && a.serverPublicKey == b.serverPublicKey;
}

}  // namespace

PageShareGuestBrowseStart pageShareGuestMdnsBrowseStart() {
  return [](mdns::MdnsBrowser::Handlers handlers, std::string* error) -> std::unique_ptr<PageShareGuestBrowse> {
    auto browser = mdns::MdnsBrowser::create(std::string(mdns::kServiceType), std::move(handlers), error);
    if (!browser) return nullptr;
    return std::make_unique<MdnsGuestBrowse>(std::move(browser));
  };
}

PageShareGuestDiscovery::PageShareGuestDiscovery(PageShareGuestBrowseStart startBrowse,
                                                 PageShareGuestListQuery queryList)
    : startBrowse_(std::move(startBrowse)), queryList_(std::move(queryList)) {}

PageShareGuestDiscovery::~PageShareGuestDiscovery() = default;

QCoro::Task<core::Result<>> PageShareGuestDiscovery::start() {
  auto self = core::guard(this);
  if (browse_) {
    co_await refresh();
    co_return core::Result<>::success();
  }
  discovering_ = true;
  notify();
  mdns::MdnsBrowser::Handlers handlers;
  handlers.found = [this, self](const mdns::MdnsService& service) {
    if (self) core::launch(serviceFound(service), "page share guest discovery");
  };
  handlers.lost = [this, self](const std::string& name) {
    if (self) serviceLost(name);
  };
  std::string error;
  browse_ = startBrowse_(std::move(handlers), &error);
  if (!browse_) {
    discovering_ = false;
    notify();
    KQLog::warn("启动分页分享发现失败: " + error + "\n");
    co_return core::Result<>::failure("discovery_failed", error);
  }
  const std::vector<mdns::MdnsService> known = browse_->services();
  for (const mdns::MdnsService& service : known) {
    co_await serviceFound(service);
    CORE_GUARD_OR_RETURN(self, core::Result<>::success());
  }
  co_return core::Result<>::success();
}

void PageShareGuestDiscovery::pause(bool clearShares) {
  // Destroying the browse stops it; the embedded responder cannot fail to stop.
  auto browse = std::exchange(browse_, nullptr);
  discovering_ = false;
  browse.reset();
  if (clearShares) {
    endpointsBySender_.clear();
    senderByServiceName_.clear();
    publicShares_.clear();
    overflowLogged_ = false;
  }
  notify();
}

QCoro::Task<void> PageShareGuestDiscovery::refresh() {
  auto self = core::guard(this);
  std::vector<QCoro::Task<void>> queries;
  for (const auto& [sender, endpoint] : endpointsBySender_) queries.push_back(refreshSender(endpoint));
  for (auto& query : queries) {
    co_await std::move(query);
    CORE_GUARD_OR_RETURN(self);
  }
}

QCoro::Task<void> PageShareGuestDiscovery::serviceFound(mdns::MdnsService service) {
  auto endpoint = pageShareGuestEndpointFromService(service);
  if (!endpoint) co_return;
  const bool knownName = senderByServiceName_.count(service.name) != 0;
  const bool knownSender = endpointsBySender_.count(endpoint->senderInstanceId) != 0;
  // Each sender is named by one service at most once: the names are bounded with it.
  if ((!knownSender && endpointsBySender_.size() >= kPageShareGuestMaxSenders) ||
      (!knownName && senderByServiceName_.size() >= kPageShareGuestMaxSenders * 2)) {
    if (!std::exchange(overflowLogged_, true)) {
      KQLog::warn("分页分享发送端过多，后来的不再列出 kept=" + std::to_string(endpointsBySender_.size()));
    }
    co_return;
  }
  senderByServiceName_[service.name] = endpoint->senderInstanceId;
  endpointsBySender_[endpoint->senderInstanceId] = *endpoint;
  co_await refreshSender(*endpoint);
}

void PageShareGuestDiscovery::serviceLost(const std::string& name) {
  const auto found = senderByServiceName_.find(name);
  if (found == senderByServiceName_.end()) return;
  const std::string sender = found->second;
  senderByServiceName_.erase(found);
  endpointsBySender_.erase(sender);
  setShares(replacePageShareGuestSenderShares(publicShares_, sender, {}));
}

QCoro::Task<void> PageShareGuestDiscovery::refreshSender(PageShareLanEndpoint endpoint) {
  const std::string sender = endpoint.senderInstanceId;
  if (!refreshingSenders_.insert(sender).second) co_return;
  auto self = core::guard(this);
  // A few queries at a time: the sender waits its turn, and may be gone by then.
  page_share::PageShareOperationQueue::Turn turn = co_await queries_.enter();
  CORE_GUARD_OR_RETURN(self);
  PageShareLanEndpoint asked = std::move(endpoint);
  if (const auto still = endpointsBySender_.find(sender); still == endpointsBySender_.end()) {
    refreshingSenders_.erase(sender);
    co_return;
  } else {
    asked = still->second;
  }
  for (;;) {
    QCoro::Task<PageShareGuestPublicListAnswer> query = queryList_(asked);
    PageShareGuestPublicListAnswer answer = co_await std::move(query);
    CORE_GUARD_OR_RETURN(self);
    const auto now = endpointsBySender_.find(sender);
    if (now == endpointsBySender_.end()) {
      // Lost or cleared while it was asked: a late answer adds nothing.
      setShares(replacePageShareGuestSenderShares(publicShares_, sender, {}));
      break;
    }
    if (!answer.ok()) {
      KQLog::warn("读取分页分享公开列表失败 sender=" + sender + ": " + answer.errorMessage + "\n");
      setShares(replacePageShareGuestSenderShares(publicShares_, sender, {}));
    } else {
      discovering_ = browse_ != nullptr;
      setShares(replacePageShareGuestSenderShares(publicShares_, sender, std::move(*answer.value)));
    }
    // The sender was announced again at another place while it was asked (a host name
    // first, its address later): ask there too, or its shares would stay lost.
    if (samePlace(now->second, asked)) break;
    asked = now->second;
  }
  refreshingSenders_.erase(sender);
}

QCoro::Task<std::optional<PageShareLanEndpoint>> PageShareGuestDiscovery::findEndpoint(std::string senderId) {
  auto self = core::guard(this);
  // Answered by copies: a coroutine's `co_return` of the map's own entry would move it out
  // and leave the sender known by an empty host and id.
  if (const auto known = endpointsBySender_.find(senderId); known != endpointsBySender_.end()) {
    PageShareLanEndpoint endpoint = known->second;
    co_return endpoint;
  }
  if (browse_) {
    for (int poll = 0; poll < kPageShareGuestLookupPolls; ++poll) {
      co_await core::sleepFor(kPageShareGuestLookupPoll);
      CORE_GUARD_OR_RETURN(self, std::nullopt);
      if (const auto found = endpointsBySender_.find(senderId); found != endpointsBySender_.end()) {
        PageShareLanEndpoint endpoint = found->second;
        co_return endpoint;
      }
    }
    co_return std::nullopt;
  }
  using Reply = core::detail::TimedReply<PageShareLanEndpoint>;
  auto reply = std::make_shared<Reply>();
  // A sighting known by its host name only (its IPv4 address resolved a moment after an
  // IPv6 one, say) is kept for a short grace; an address that follows is taken instead.
  struct NameOnly {
    std::optional<PageShareLanEndpoint> endpoint;
    core::TimerHandle grace;
  };
  auto nameOnly = std::make_shared<NameOnly>();
  const auto offer = [reply, nameOnly, senderId](const mdns::MdnsService& service) {
    auto endpoint = pageShareGuestEndpointFromService(service);
    if (!endpoint || endpoint->senderInstanceId != senderId) return;
    if (!QHostAddress(QString::fromStdString(endpoint->host)).isNull()) {
      reply->finish(std::move(*endpoint));
      return;
    }
    const bool first = !nameOnly->endpoint;
    nameOnly->endpoint = std::move(*endpoint);
    if (!first) return;
    nameOnly->grace = core::Clock::instance().singleShot(
        kPageShareGuestNameOnlyGrace, nullptr, [weakReply = std::weak_ptr(reply), weakName = std::weak_ptr(nameOnly)] {
          const auto held = weakReply.lock();
          const auto name = weakName.lock();
          if (held && name) held->finish(name->endpoint);
        });
  };
  mdns::MdnsBrowser::Handlers handlers;
  handlers.found = offer;
  handlers.lost = [](const std::string&) {};
  std::string error;
  std::unique_ptr<PageShareGuestBrowse> own = startBrowse_(std::move(handlers), &error);
  if (!own) {
    KQLog::warn("分享码定向发现发送端失败 sender=" + senderId + ": " + error + "\n");
    co_return std::nullopt;
  }
  const std::vector<mdns::MdnsService> known = own->services();
  for (const mdns::MdnsService& service : known) offer(service);
  core::TimerHandle timeout = core::Clock::instance().singleShot(
      kPageShareGuestOwnBrowseLimit, nullptr, [weakReply = std::weak_ptr(reply), weakName = std::weak_ptr(nameOnly)] {
        const auto held = weakReply.lock();
        const auto name = weakName.lock();
        if (held) held->finish(name ? name->endpoint : std::nullopt);
      });
  std::optional<PageShareLanEndpoint> endpoint = co_await Reply::Awaiter{reply.get()};
  timeout.cancel();
  nameOnly->grace.cancel();
  own.reset();
  co_return endpoint;
}

void PageShareGuestDiscovery::setShares(std::vector<page_share::PageSharePublicSummary> shares) {
  publicShares_ = std::move(shares);
  notify();
}

void PageShareGuestDiscovery::notify() {
  if (changed) changed();
}

}  // namespace services
