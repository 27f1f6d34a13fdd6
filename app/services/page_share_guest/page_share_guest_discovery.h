// The receiver's discovery of senders on the LAN: an mDNS browse of the senders'
// service type, the endpoint of every sender found (forgotten when its service is
// lost), one public-list query per sender at a time, and the lookup of one sender's
// endpoint for invite codes and the history. Timers on core::Clock.
//
// Anyone on the LAN can announce senders: at most kPageShareGuestMaxSenders are kept
// (later ones are passed over until one is lost), and at most
// kPageShareGuestMaxListQueries list queries run at once, the others waiting their turn.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/result.h"
#include "page_share/mdns/mdns_browser.h"
#include "page_share/page_share_lan_records.h"
#include "page_share/page_share_operation_queue.h"
#include "services/page_share_guest/page_share_guest_list_query.h"

namespace services {

inline constexpr std::chrono::milliseconds kPageShareGuestLookupPoll{250};
inline constexpr int kPageShareGuestLookupPolls = 24;
inline constexpr std::chrono::milliseconds kPageShareGuestOwnBrowseLimit{6000};
// How long the own browse waits for an address after a sighting by host name only: a
// responder repeats a record on a link at most once a second, so an address asked for
// again soon after a previous lookup can come a second late.
inline constexpr std::chrono::milliseconds kPageShareGuestNameOnlyGrace{2000};
inline constexpr std::size_t kPageShareGuestMaxSenders = 64;
inline constexpr int kPageShareGuestMaxListQueries = 4;

// A running browse; destroying it stops it.
class PageShareGuestBrowse {
 public:
  virtual ~PageShareGuestBrowse() = default;
  // The services the browse knows now.
  virtual std::vector<page_share::mdns::MdnsService> services() const = 0;
};

// Starts a browse of the senders' service type; null with `error` set when it cannot.
using PageShareGuestBrowseStart = std::function<std::unique_ptr<PageShareGuestBrowse>(
    page_share::mdns::MdnsBrowser::Handlers handlers, std::string* error)>;
using PageShareGuestListQuery =
    std::function<QCoro::Task<PageShareGuestPublicListAnswer>(page_share::PageShareLanEndpoint endpoint)>;

// The browse over the embedded mDNS responder.
PageShareGuestBrowseStart pageShareGuestMdnsBrowseStart();

class PageShareGuestDiscovery final : public QObject {
 public:
  PageShareGuestDiscovery(PageShareGuestBrowseStart startBrowse = pageShareGuestMdnsBrowseStart(),
                          PageShareGuestListQuery queryList = queryPageShareGuestPublicList);
  ~PageShareGuestDiscovery() override;

  // Starts the browse and reads the list of every sender it already knows; with a
  // browse running it only refreshes the lists. A failure "discovery_failed" when the
  // browse cannot start.
  QCoro::Task<core::Result<>> start();
  // Stops the browse; with `clearShares` also forgets every sender and share.
  void pause(bool clearShares);
  // Reads the list of every known sender at the same time.
  QCoro::Task<void> refresh();
  // The endpoint of `senderId`: a known one at once; while a browse runs, looked for
  // again every 250 ms, 24 times; else found by a browse of its own within 6 s.
  QCoro::Task<std::optional<page_share::PageShareLanEndpoint>> findEndpoint(std::string senderId);

  bool discovering() const { return discovering_; }
  bool browseRunning() const { return browse_ != nullptr; }
  // Every known sender's public shares, newest first.
  const std::vector<page_share::PageSharePublicSummary>& publicShares() const { return publicShares_; }
  const std::map<std::string, page_share::PageShareLanEndpoint>& endpoints() const { return endpointsBySender_; }
  // Called after every change of discovering() or publicShares().
  std::function<void()> changed;
  // List queries running now.
  int queriesRunning() const { return queries_.held(); }

 private:
  QCoro::Task<void> serviceFound(page_share::mdns::MdnsService service);
  void serviceLost(const std::string& name);
  QCoro::Task<void> refreshSender(page_share::PageShareLanEndpoint endpoint);
  void setShares(std::vector<page_share::PageSharePublicSummary> shares);
  void notify();

  PageShareGuestBrowseStart startBrowse_;
  PageShareGuestListQuery queryList_;
  std::unique_ptr<PageShareGuestBrowse> browse_;
  bool discovering_ = false;
  std::vector<page_share::PageSharePublicSummary> publicShares_;
  std::map<std::string, page_share::PageShareLanEndpoint> endpointsBySender_;
  std::map<std::string, std::string> senderByServiceName_;
  std::set<std::string> refreshingSenders_;
  page_share::PageShareOperationQueue queries_{kPageShareGuestMaxListQueries};
  bool overflowLogged_ = false;
};

}  // namespace services
