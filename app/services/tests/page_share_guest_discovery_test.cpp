// The page-share receiver's discovery: announcements read into endpoints, the public
// list answer, browse found and lost with scripted list queries on a fake clock, the
// directed lookup, and the list query itself against a sender on loopback.
#include <gtest/gtest.h>

#include <QWebSocket>
#include <QWebSocketServer>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "await_task.h"
#include "core/fake_clock.h"
#include "core/timed_wait.h"
#include "page_share/mdns/page_share_mdns_names.h"
#include "page_share/page_share_lan_crypto.h"
#include "services/page_share_guest/page_share_guest_discovery.h"
#include "services/page_share_guest/page_share_guest_endpoint.h"
#include "services/page_share_guest/page_share_guest_list_query.h"
#include "services/page_share_guest/page_share_guest_hello_ack.h"
#include "services/page_share_guest/page_share_guest_public_list.h"

namespace services {
namespace {

using namespace std::chrono_literals;
namespace mdns = page_share::mdns;
using page_share::PageShareLanEndpoint;
using page_share::PageSharePublicSummary;
using Json = page_share::Json;

// A sender's key and its id, as a sender announces them.
struct SenderKey {
  std::string key;
  std::string id;
};

// Makes the pair an announcement has to carry: a public key, taken from a new client handshake,
// and the fingerprint of that same key as the id. The endpoint reader refuses an id that does not
// belong to the key, so tests take both from one call and use a second call where they need
// another sender.
SenderKey newSenderKey() {
  auto handshake = page_share::PageShareLanClientHandshake::create();
  const std::string key = handshake.value->clientPublicKey();
  return {key, *page_share::fingerprintPublicKey(key).value};
}

// A well-formed announcement that tests then spoil or vary one part at a time. It carries an IPv4
// address and a host name, because the address is preferred as the endpoint's host and the name
// stands in when no usable address is there.
mdns::MdnsService announcement(const SenderKey& sender, const std::string& name, const std::string& address = "192.168.7.20") {
  mdns::MdnsService service;
  service.name = name;
  service.type = std::string(mdns::kServiceType);
  service.hostName = "desk.local";
  service.port = 41000;
  service.addresses = {QHostAddress(QString::fromStdString(address))};
  service.txt = {{"v", "1"}, {"sender", QByteArray::fromStdString(sender.id)},
                 {"key", QByteArray::fromStdString(sender.key)}, {"path", "/page-share/v1"}};
  return service;
}

// One entry of a sender's list as it stands in the JSON answer. The entry names its own sender,
// which the reader compares with the sender asked, and createdAt is what the newest-first order of
// the discovered shares rests on.
Json shareJson(const std::string& senderId, const std::string& sessionId, int64_t createdAtMs) {
  return Json{{"senderId", senderId},       {"sessionId", sessionId}, {"title", "Lobby " + sessionId},
              {"requiresPassword", false},  {"permissions", Json::object()},
              {"layoutType", 4},            {"page", 0},
              {"receiverAvailable", true},  {"createdAt", createdAtMs}};
}

// Wraps shares in the envelope of a list answer. The shares are taken as any JSON value, not as a
// vector, so that a test can also put an object where the list belongs.
Json listAnswer(const std::string& id, const std::string& senderId, Json shares) {
  return Json{{"v", 1}, {"type", "listResult"}, {"id", id}, {"senderId", senderId}, {"shares", std::move(shares)}};
}

// Keeps the order of the shares, so a comparison with the result checks the sorting as well as
// which shares are there.
std::vector<std::string> sessionIds(const std::vector<PageSharePublicSummary>& shares) {
  std::vector<std::string> ids;
  for (const auto& share : shares) ids.push_back(share.sessionId);
  return ids;
}

// In the first discovery test A, B and C are created at 100, 200 and 300, so newest first reads C,
// B, A there, the reverse of the letters.
const std::string kSessionA = "session-a-0123456789abc";
const std::string kSessionB = "session-b-0123456789abc";
const std::string kSessionC = "session-c-0123456789abc";

// --- announcements and answers --------------------------------------------------------

TEST(GuestEndpointTest, AnAnnouncementGivesAnEndpointOnlyWhenWellFormed) {
  const SenderKey sender = newSenderKey();
  const SenderKey other = newSenderKey();
  const auto good = announcement(sender, "Torvik-1");
  const auto endpoint = pageShareGuestEndpointFromService(good);
  ASSERT_TRUE(endpoint);
  EXPECT_EQ(endpoint->senderInstanceId, sender.id);
  EXPECT_EQ(endpoint->serverPublicKey, sender.key);
  EXPECT_EQ(endpoint->host, "192.168.7.20");
  EXPECT_EQ(endpoint->port, 41000);

  // A loopback address does not make the announcement invalid, but it is not taken as the host
  // either: the endpoint falls back to the host name.
  auto loopbackOnly = good;
  loopbackOnly.addresses = {QHostAddress::LocalHost};
  ASSERT_TRUE(pageShareGuestEndpointFromService(loopbackOnly));
  EXPECT_EQ(pageShareGuestEndpointFromService(loopbackOnly)->host, "desk.local");

  struct Case {
    const char* label;
    std::function<void(mdns::MdnsService&)> change;
  };
  // Each row breaks one rule on its own copy of the good announcement, so a refusal can be laid to
  // that rule. The last row has to clear both address and name, since either alone still gives an
  // endpoint. In the row with the bad path, the 15 bytes are the 14 of the right path and one byte
  // that cannot occur in UTF-8.
  const std::vector<Case> refused = {
      {"version 2", [](auto& s) { s.txt["v"] = "2"; }},
      {"no version", [](auto& s) { s.txt.erase("v"); }},
      {"key of another sender", [&](auto& s) { s.txt["key"] = QByteArray::fromStdString(other.key); }},
      {"key not base64url", [](auto& s) { s.txt["key"] = "not+a/key"; }},
      {"sender not a token", [](auto& s) { s.txt["sender"] = "short"; }},
      {"other path", [](auto& s) { s.txt["path"] = "/page-share/v2"; }},
      {"path not UTF-8", [](auto& s) { s.txt["path"] = QByteArray("/page-share/v1\xff", 15); }},
      {"no port", [](auto& s) { s.port = 0; }},
      {"no address, no host name", [](auto& s) { s.addresses.clear(); s.hostName.clear(); }},
  };
  for (const auto& row : refused) {
    auto service = good;
    row.change(service);
    EXPECT_FALSE(pageShareGuestEndpointFromService(service)) << row.label;
  }
}

TEST(GuestPublicListTest, TheAnswerCountsOnlyByItsRules) {
  const SenderKey sender = newSenderKey();
  const PageShareLanEndpoint endpoint{sender.id, sender.key, "192.168.7.20", 41000};
  Json many = Json::array();
  // 256 entries is the longest list that is accepted. The large base number keeps the ids distinct
  // and equally long, from session-1000000000000 to session-1000000000255.
  for (int i = 0; i < 256; ++i) many.push_back(shareJson(sender.id, "session-" + std::to_string(1000000000000 + i), i));

  // Bad entries are dropped one by one and do not spoil the rest: the string and the entry of
  // another sender go, A and C stay. They come back in the answer's order, 10 before 30, so
  // sorting newest first is not this reader's work.
  Json mixed = Json::array({shareJson(sender.id, kSessionA, 10), "not a map", shareJson("another-sender-0123456789", kSessionB, 20),
                            shareJson(sender.id, kSessionC, 30)});
  EXPECT_EQ(sessionIds(readPageShareGuestPublicList(listAnswer("req", sender.id, mixed), "req", endpoint)),
            (std::vector<std::string>{kSessionA, kSessionC}));
  EXPECT_EQ(readPageShareGuestPublicList(listAnswer("req", sender.id, many), "req", endpoint).size(), 256u);

  // One entry more, 257 in all, and the whole answer counts as empty; it is not cut down to the
  // first 256.
  Json tooMany = many;
  tooMany.push_back(shareJson(sender.id, kSessionA, 999));
  struct Case {
    const char* label;
    Json answer;
  };
  auto otherVersion = listAnswer("req", sender.id, mixed);
  otherVersion["v"] = 2;
  auto otherType = listAnswer("req", sender.id, mixed);
  otherType["type"] = "joinResult";
  auto sharesNotList = listAnswer("req", sender.id, Json::object());
  // Unlike a bad entry, a fault in the envelope empties the whole result. Most rows carry the
  // mixed list, from which two shares would be read if the check in question were missing.
  const std::vector<Case> empty = {
      {"257 shares", listAnswer("req", sender.id, tooMany)},
      {"another senderId", listAnswer("req", newSenderKey().id, mixed)},
      {"another id", listAnswer("other", sender.id, mixed)},
      {"version 2", otherVersion},
      {"another type", otherType},
      {"shares not a list", sharesNotList},
      {"not a map", Json::array()},
  };
  for (const auto& row : empty) EXPECT_TRUE(readPageShareGuestPublicList(row.answer, "req", endpoint).empty()) << row.label;
}

TEST(GuestPublicListTest, HelloAckIsCheckedFieldByField) {
  // The reader gets the text, the id of the hello it should answer and the sender expected, and
  // gives back the server nonce. Text that does not parse and JSON that is not an object share one
  // error message; an object with a wrong field gets another.
  const std::string good = R"({"v":1,"type":"helloAck","id":"hello1","senderId":"S","serverNonce":"N"})";
  EXPECT_EQ(readPageShareGuestHelloAck(good, "hello1", "S").value, std::optional<std::string>("N"));
  EXPECT_EQ(readPageShareGuestHelloAck("[1]", "hello1", "S").errorMessage, "invalid page share handshake response");
  EXPECT_EQ(readPageShareGuestHelloAck("{", "hello1", "S").errorMessage, "invalid page share handshake response");
  // Each text differs from the good one in one field: version, type, id, sender, and last a nonce
  // that is a number instead of a string.
  for (const char* wrong : {R"({"v":2,"type":"helloAck","id":"hello1","senderId":"S","serverNonce":"N"})",
                            R"({"v":1,"type":"hello","id":"hello1","senderId":"S","serverNonce":"N"})",
                            R"({"v":1,"type":"helloAck","id":"hello2","senderId":"S","serverNonce":"N"})",
                            R"({"v":1,"type":"helloAck","id":"hello1","senderId":"T","serverNonce":"N"})",
                            R"({"v":1,"type":"helloAck","id":"hello1","senderId":"S","serverNonce":7})"})
    EXPECT_EQ(readPageShareGuestHelloAck(wrong, "hello1", "S").errorMessage,
              "invalid page share handshake response fields")
        << wrong;
}

// --- discovery on scripted browses and queries ----------------------------------------

// Browses the test drives: the handlers of each started browse, the services it knows
// at its start, and how many are still running.
struct ScriptedBrowses {
  // One entry is added per started browse and none is removed, so the last entry belongs to the
  // newest browse. That is the one found() and lost() speak to, and they need at least one browse
  // to have started.
  std::vector<mdns::MdnsBrowser::Handlers> handlers;
  std::vector<mdns::MdnsService> known;
  // Held by shared pointer because each Browse keeps its own hold on the count and lowers it in
  // its destructor, whichever of the two objects goes first.
  std::shared_ptr<int> running = std::make_shared<int>(0);
  // While set, a start gives an error text and no browse, and counts neither as started nor as
  // running.
  bool refuse = false;
  int started = 0;

  // The returned function keeps a pointer to this object, so the object must stay in place and
  // outlive the discovery that holds the function.
  PageShareGuestBrowseStart starter() {
    return [this](mdns::MdnsBrowser::Handlers given, std::string* error) -> std::unique_ptr<PageShareGuestBrowse> {
      if (refuse) {
        *error = "no responder";
        return nullptr;
      }
      ++started;
      handlers.push_back(std::move(given));
      // The browse gets a copy of the known services as they are now. Changing known later, or
      // calling found(), does not alter what services() of a running browse returns.
      return std::make_unique<Browse>(known, running);
    };
  }
  void found(const mdns::MdnsService& service) { handlers.back().found(service); }
  void lost(const std::string& name) { handlers.back().lost(name); }

  struct Browse final : PageShareGuestBrowse {
    Browse(std::vector<mdns::MdnsService> services, std::shared_ptr<int> count)
        : services_(std::move(services)), count_(std::move(count)) {
      // A browse counts as running for as long as the object lives. A count back at 0 therefore
      // proves that the discovery let go of its browse.
      ++*count_;
    }
    ~Browse() override { --*count_; }
    std::vector<mdns::MdnsService> services() const override { return services_; }
    std::vector<mdns::MdnsService> services_;
    std::shared_ptr<int> count_;
  };
};

// List queries that answer when the test says: one held reply per query, in order.
struct ScriptedLists {
  using Reply = core::detail::TimedReply<PageShareGuestPublicListAnswer>;
  struct Query {
    PageShareLanEndpoint endpoint;
    std::shared_ptr<Reply> reply;
  };
  std::vector<Query> queries;

  // The query is recorded before the coroutine waits, so a test can check the number of queries
  // right after the call that caused them. The reply is shared by the record and the waiting
  // coroutine, and finish() on it lets the query end with that answer.
  PageShareGuestListQuery query() {
    return [this](PageShareLanEndpoint endpoint) -> QCoro::Task<PageShareGuestPublicListAnswer> {
      auto reply = std::make_shared<Reply>();
      queries.push_back({std::move(endpoint), reply});
      std::optional<PageShareGuestPublicListAnswer> answer = co_await Reply::Awaiter{reply.get()};
      co_return *answer;
    };
  }
  void answer(size_t index, std::vector<PageSharePublicSummary> shares) {
    queries.at(index).reply->finish(PageShareGuestPublicListAnswer::success(std::move(shares)));
  }
  void fail(size_t index) { queries.at(index).reply->finish(PageShareGuestPublicListAnswer::failure("timeout", "late")); }
};

// Built by the real parser from the same JSON a sender would send. The result is dereferenced
// unchecked, so the session id and the endpoint's sender id must be ones the parser accepts.
PageSharePublicSummary summary(const PageShareLanEndpoint& endpoint, const std::string& sessionId, int64_t createdAtMs) {
  return *PageSharePublicSummary::fromJson(shareJson(endpoint.senderInstanceId, sessionId, createdAtMs), endpoint);
}

// The order of the members matters. The fake clock is in force before the discovery is built, and
// the discovery is destroyed before the scripted browses and lists that its two functions point
// into.
class GuestDiscoveryTest : public ::testing::Test {
 protected:
  core::FakeClock clock_;
  core::ScopedClock scopedClock_{clock_};
  ScriptedBrowses browses_;
  ScriptedLists lists_;
  PageShareGuestDiscovery discovery_{browses_.starter(), lists_.query()};
  SenderKey first_ = newSenderKey();
  SenderKey second_ = newSenderKey();
};

TEST_F(GuestDiscoveryTest, SendersFoundAndLostKeepTheirOwnSharesNewestFirst) {
  browses_.known = {announcement(first_, "Torvik-first")};
  // Not awaited here: the start ends after the known sender's list is in, and that answer is given
  // by the test further down.
  auto started = discovery_.start();
  ASSERT_EQ(lists_.queries.size(), 1u);  // the sender known at the start is read first
  EXPECT_TRUE(discovery_.discovering());
  const PageShareLanEndpoint firstEndpoint = lists_.queries[0].endpoint;
  lists_.answer(0, {summary(firstEndpoint, kSessionA, 100), summary(firstEndpoint, kSessionC, 300)});
  ASSERT_TRUE(testsupport::awaitTask(std::move(started)).value().ok());

  auto badTxt = announcement(newSenderKey(), "Torvik-bad");
  badTxt.txt["v"] = "2";
  browses_.found(badTxt);
  browses_.found(announcement(second_, "Torvik-second"));
  ASSERT_EQ(lists_.queries.size(), 2u);  // nothing asked of the refused announcement
  lists_.answer(1, {summary(lists_.queries[1].endpoint, kSessionB, 200)});
  // Shares of both senders are merged into one order by creation time: 300 and 100 of the first
  // sender with 200 of the second between them.
  EXPECT_EQ(sessionIds(discovery_.publicShares()), (std::vector<std::string>{kSessionC, kSessionB, kSessionA}));
  EXPECT_EQ(discovery_.endpoints().size(), 2u);

  // While one query of a sender runs, a refresh asks nothing more of it.
  auto refresh = discovery_.refresh();
  // Two senders are known and two queries have been made so far. The first refresh adds one per
  // sender, the second joins those running, so the total is 4 and not 6.
  auto second = discovery_.refresh();
  ASSERT_EQ(lists_.queries.size(), 4u);
  // The refresh asks in the order of the sender ids, which are random.
  const size_t firstQuery = lists_.queries[2].endpoint.senderInstanceId == first_.id ? 2 : 3;
  // The two refresh queries have the indexes 2 and 3, which add up to 5, so this gives the other
  // one: 5 - 2 = 3 and 5 - 3 = 2.
  const size_t secondQuery = 5 - firstQuery;
  lists_.fail(firstQuery);  // the first sender's query fails: its shares go, the other's stay
  lists_.answer(secondQuery, {summary(lists_.queries[secondQuery].endpoint, kSessionB, 200)});
  // Both refreshes end, though one of the queries failed and the second refresh asked nothing
  // itself.
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(refresh)));
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(second)));
  EXPECT_EQ(sessionIds(discovery_.publicShares()), (std::vector<std::string>{kSessionB}));

  // Losing a name that was never found must change nothing; losing a known name takes the sender's
  // endpoint and its shares together.
  browses_.lost("Torvik-unknown");
  browses_.lost("Torvik-second");
  EXPECT_TRUE(discovery_.publicShares().empty());
  EXPECT_EQ(discovery_.endpoints().count(second_.id), 0u);
  EXPECT_EQ(discovery_.endpoints().count(first_.id), 1u);

  // pause(false) stops the browse but keeps the senders found so far, while pause(true) also
  // forgets them.
  discovery_.pause(false);
  EXPECT_FALSE(discovery_.discovering());
  EXPECT_EQ(*browses_.running, 0);
  EXPECT_EQ(discovery_.endpoints().size(), 1u);
  discovery_.pause(true);
  EXPECT_TRUE(discovery_.endpoints().empty());
}

TEST_F(GuestDiscoveryTest, AnAnswerCountsOnlyForTheSenderAsItIsKnownThen) {
  ASSERT_TRUE(testsupport::awaitTask(discovery_.start()).value().ok());
  auto byName = announcement(first_, "Torvik-first");
  // Without an address the endpoint carries the host name, so the next announcement, with the
  // address, is a changed endpoint for the same sender.
  byName.addresses.clear();
  browses_.found(byName);
  browses_.found(announcement(first_, "Torvik-first"));  // its address, while the first query runs
  ASSERT_EQ(lists_.queries.size(), 1u);
  EXPECT_EQ(lists_.queries[0].endpoint.host, "desk.local");
  // The new address did not start a second query beside the running one. It is asked as soon as
  // the first ends, even by failure, and this time at the address.
  lists_.fail(0);
  ASSERT_EQ(lists_.queries.size(), 2u);
  EXPECT_EQ(lists_.queries[1].endpoint.host, "192.168.7.20");
  lists_.answer(1, {summary(lists_.queries[1].endpoint, kSessionA, 100)});
  EXPECT_EQ(sessionIds(discovery_.publicShares()), (std::vector<std::string>{kSessionA}));
  // No query is running now, so an unchanged announcement asks again. After its answer the count
  // stays at 3, because the endpoint did not change while it ran.
  browses_.found(announcement(first_, "Torvik-first"));  // the same place again: asked once more
  ASSERT_EQ(lists_.queries.size(), 3u);
  lists_.answer(2, {});
  EXPECT_EQ(lists_.queries.size(), 3u);

  // Lost, or cleared by a pause, while it is asked: the late answer adds nothing.
  auto refreshing = discovery_.refresh();
  // Index 3 is the refresh's query. Its sender is gone before the answer arrives, so the shares in
  // it must not bring the sender back. Index 4, from the announcement below, meets the same end
  // through the pause.
  browses_.lost("Torvik-first");
  lists_.answer(3, {summary(lists_.queries[3].endpoint, kSessionA, 100)});
  EXPECT_TRUE(discovery_.publicShares().empty());
  browses_.found(announcement(first_, "Torvik-first"));
  discovery_.pause(true);
  lists_.answer(4, {summary(lists_.queries[4].endpoint, kSessionA, 100)});
  EXPECT_TRUE(discovery_.publicShares().empty());
  EXPECT_EQ(lists_.queries.size(), 5u);
  // The refresh still has to finish although its sender was lost meanwhile. With a wait of 0 ms it
  // must be done already.
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(refreshing), 0ms));
}

TEST_F(GuestDiscoveryTest, ABrowseThatCannotStartFailsAndAStartedOneOnlyRefreshes) {
  browses_.refuse = true;
  const auto failed = testsupport::awaitTask(discovery_.start());
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->errorCode, "discovery_failed");
  EXPECT_FALSE(discovery_.discovering());

  browses_.refuse = false;
  ASSERT_TRUE(testsupport::awaitTask(discovery_.start()).value().ok());
  browses_.found(announcement(first_, "Torvik-first"));
  lists_.answer(0, {});
  // Query 0 came from the announcement, query 1 comes from this second start. It opens no further
  // browse, but like the first start it ends when the list answer is in.
  auto again = discovery_.start();
  EXPECT_EQ(browses_.started, 1);
  ASSERT_EQ(lists_.queries.size(), 2u);
  lists_.answer(1, {});
  EXPECT_TRUE(testsupport::awaitTask(std::move(again)).value().ok());
}

TEST_F(GuestDiscoveryTest, LookupPollsTheRunningBrowse) {
  ASSERT_TRUE(testsupport::awaitTask(discovery_.start()).value().ok());
  auto lookup = discovery_.findEndpoint(first_.id);
  // The lookup checks the discovered senders every 250 ms. The announcement arrives at 500 ms and
  // is picked up by the check at 750 ms. The list query it sets off stays unanswered, so the
  // lookup does not depend on it.
  clock_.advance(500ms);
  browses_.found(announcement(first_, "Torvik-first"));
  clock_.advance(250ms);
  const auto found = testsupport::awaitTask(std::move(lookup));
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->senderInstanceId, first_.id);
  // A known endpoint is answered at once, whole, as often as it is asked (a join by the
  // history and then by an invite ask for the same sender).
  for (int ask = 0; ask < 2; ++ask) {
    // value_or folds two outcomes into one: a task not finished at once and a task finished
    // without an endpoint both end as no endpoint and fail the check.
    const auto known = testsupport::awaitTask(discovery_.findEndpoint(first_.id), 0ms).value_or(std::nullopt);
    ASSERT_TRUE(known) << ask;
    EXPECT_EQ(known->senderInstanceId, first_.id) << ask;
    EXPECT_EQ(known->host, (*found)->host) << ask;
    EXPECT_EQ(known->port, (*found)->port) << ask;
  }

  bool done = false;
  discovery_.findEndpoint(second_.id).then([&](auto endpoint) {
    done = true;
    EXPECT_FALSE(endpoint);
  });
  // 5750 ms is 23 polls of 250 ms; the 24th falls at 6000 ms and is the last, where the lookup
  // gives up.
  clock_.advance(5750ms);
  EXPECT_FALSE(done);  // 23 polls
  clock_.advance(250ms);
  EXPECT_TRUE(done);  // the 24th
  EXPECT_EQ(browses_.started, 1);
}

TEST_F(GuestDiscoveryTest, LookupWithoutABrowseRunsItsOwnAndAlwaysStopsIt) {
  // The outer optional tells whether the lookup has answered, the inner one whether it found the
  // sender. An answer of "not found" is thus different from no answer yet.
  std::optional<std::optional<PageShareLanEndpoint>> answer;
  discovery_.findEndpoint(second_.id).then([&](auto endpoint) { answer = endpoint; });
  ASSERT_EQ(browses_.started, 1);
  EXPECT_EQ(*browses_.running, 1);
  // Another sender's announcement must not end the lookup, which goes on until its own sender
  // appears or the time is up.
  browses_.found(announcement(first_, "Torvik-first"));
  EXPECT_FALSE(answer);
  clock_.advance(2s);
  browses_.found(announcement(second_, "Torvik-second"));
  // No time passes after the announcement: the own browse answers from the found handler itself
  // and does not poll.
  ASSERT_TRUE(answer && *answer);
  EXPECT_EQ((*answer)->senderInstanceId, second_.id);
  EXPECT_EQ(*browses_.running, 0);
  EXPECT_TRUE(discovery_.endpoints().empty());  // not added to the discovered senders
  EXPECT_TRUE(lists_.queries.empty());

  answer.reset();
  discovery_.findEndpoint(second_.id).then([&](auto endpoint) { answer = endpoint; });
  // Without a browse running, the limit is 6000 ms, the same as the 24 polls above. It is checked
  // from both sides, at 5999 ms and 1 ms later.
  clock_.advance(5999ms);
  EXPECT_FALSE(answer);
  clock_.advance(1ms);
  ASSERT_TRUE(answer);
  EXPECT_FALSE(*answer);
  EXPECT_EQ(*browses_.running, 0);

  // A sender the own browse already knows is answered at once.
  browses_.known = {announcement(second_, "Torvik-second")};
  EXPECT_TRUE(testsupport::awaitTask(discovery_.findEndpoint(second_.id), 0ms).value_or(std::nullopt));
  EXPECT_EQ(*browses_.running, 0);

  // When the own browse cannot start, the lookup ends at once without an endpoint and does not
  // wait out its limit.
  browses_.refuse = true;
  EXPECT_FALSE(testsupport::awaitTask(discovery_.findEndpoint(second_.id), 0ms).value_or(std::nullopt));
}

TEST_F(GuestDiscoveryTest, TheOwnBrowseWaitsBrieflyForAnAddressAfterAHostNameOnly) {
  // First seen on IPv6 (no IPv4 address: the host name stands in), then on IPv4.
  auto nameOnly = announcement(second_, "Torvik-second", "fe80::1");
  std::optional<std::optional<PageShareLanEndpoint>> answer;
  discovery_.findEndpoint(second_.id).then([&](auto endpoint) { answer = endpoint; });
  browses_.found(nameOnly);
  // Still within the grace, so the host name is held back and the address that follows wins.
  clock_.advance(300ms);
  EXPECT_FALSE(answer);
  browses_.found(announcement(second_, "Torvik-second"));
  ASSERT_TRUE(answer && *answer);
  EXPECT_EQ((*answer)->host, "192.168.7.20");
  EXPECT_EQ(*browses_.running, 0);

  // No address follows: the host name is taken once the grace is over.
  answer.reset();
  discovery_.findEndpoint(second_.id).then([&](auto endpoint) { answer = endpoint; });
  browses_.found(nameOnly);
  // The grace runs from the sighting, which here falls together with the start of the lookup. One
  // millisecond short of it there must be no answer yet.
  clock_.advance(kPageShareGuestNameOnlyGrace - 1ms);
  EXPECT_FALSE(answer);
  clock_.advance(1ms);
  ASSERT_TRUE(answer && *answer);
  EXPECT_EQ((*answer)->host, "desk.local");
  EXPECT_EQ(*browses_.running, 0);
}

// --- the list query against a sender on loopback --------------------------------------

// A sender's signalling end on 127.0.0.1 with the process's real key: answers the hello
// and the list as the script says and records how the receiver closed.
class LoopbackSender : public QObject {
 public:
  enum class Mode { answer, otherSenderId, silentAfterHello, silent };
  explicit LoopbackSender(Mode mode, int shareCount = 2) : mode_(mode), shareCount_(shareCount) {
    identity_ = *page_share::PageShareLanCryptoIdentity::instance().value;
    // Port 0 lets the system pick a free port, which endpoint() then reads back from the server.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QWebSocketServer::newConnection, this, [this] {
      peer_.reset(server_.nextPendingConnection());
      connect(peer_.get(), &QWebSocket::textMessageReceived, this, [this](const QString& text) { heard(text.toStdString()); });
      connect(peer_.get(), &QWebSocket::disconnected, this, [this] { closeCode = peer_->closeCode(); });
    });
  }
  PageShareLanEndpoint endpoint() const {
    return {identity_->senderId(), identity_->publicKeyEncoded(), "127.0.0.1", server_.serverPort()};
  }
  std::optional<int> closeCode;
  std::vector<std::string> requests;

 private:
  // The first text is the plain hello, later ones are encrypted. Whether channel_ is set tells the
  // two apart, so the channel is made before the helloAck goes out.
  void heard(const std::string& text) {
    if (!channel_) {
      const Json hello = Json::parse(text);
      requests.push_back(hello["type"].get<std::string>());
      // Returns before a channel exists: the hello is recorded, but no handshake takes place.
      if (mode_ == Mode::silent) return;
      const std::string nonce = *page_share::createPageShareLanHandshakeNonce().value;
      channel_.emplace(std::move(*identity_->createServerChannel(hello["clientNonce"].get<std::string>(),
                                                                 hello["clientKey"].get<std::string>(), nonce)
                                      .value));
      // In otherSenderId mode just the announced id is wrong; the channel is still made with the
      // real key. The refusal thus comes from the check of the helloAck's fields.
      const Json ack{{"v", 1}, {"type", "helloAck"}, {"id", hello["id"]},
                     {"senderId", mode_ == Mode::otherSenderId ? newSenderKey().id : identity_->senderId()},
                     {"serverNonce", nonce}};
      peer_->sendTextMessage(QString::fromStdString(ack.dump()));
      return;
    }
    const Json request = *channel_->decryptJson(text).value;
    requests.push_back(request["type"].get<std::string>());
    if (mode_ == Mode::silentAfterHello) return;
    Json shares = Json::array();
    for (int i = 0; i < shareCount_; ++i)
      shares.push_back(shareJson(identity_->senderId(), "session-" + std::to_string(1000000000000 + i), 1000 * i));
    const page_share::OrderedJson answer = listAnswer(request["id"].get<std::string>(), identity_->senderId(), shares);
    peer_->sendTextMessage(QString::fromStdString(*channel_->encryptJson(answer).value));
  }

  Mode mode_;
  int shareCount_;
  std::shared_ptr<const page_share::PageShareLanCryptoIdentity> identity_;
  QWebSocketServer server_{QStringLiteral("sender"), QWebSocketServer::NonSecureMode};
  std::unique_ptr<QWebSocket> peer_;
  std::optional<page_share::PageShareLanSecureChannel> channel_;
};

TEST(GuestListQueryTest, ASenderOnLoopbackIsListedAndTheConnectionClosed) {
  struct Case {
    const char* label;
    LoopbackSender::Mode mode;
    int shares;
    bool ok;
    size_t listed;
    int closeCode;
  };
  // A list that is too long is still a successful query with nothing in it and closes normally
  // with 1000. A wrong sender id fails the query and closes with 1002, the WebSocket code for a
  // protocol error.
  const std::vector<Case> rows = {
      {"two shares", LoopbackSender::Mode::answer, 2, true, 2, 1000},
      {"257 shares list nothing", LoopbackSender::Mode::answer, 257, true, 0, 1000},
      {"another senderId in the helloAck", LoopbackSender::Mode::otherSenderId, 0, false, 0, 1002},
  };
  for (const auto& row : rows) {
    LoopbackSender sender(row.mode, row.shares);
    const auto answer = testsupport::awaitTask(queryPageShareGuestPublicList(sender.endpoint()));
    ASSERT_TRUE(answer) << row.label;
    EXPECT_EQ(answer->ok(), row.ok) << row.label << " " << answer->errorMessage;
    if (answer->ok()) {
      EXPECT_EQ(answer->value->size(), row.listed) << row.label;
    }
    // The answer may be there before the close has crossed the socket, so the event loop has to
    // run until the sender has seen it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sender.closeCode.has_value(); }, 5000)) << row.label;
    EXPECT_EQ(sender.closeCode.value_or(0), row.closeCode) << row.label;
  }
}

TEST(GuestListQueryTest, ASilentSenderTimesOutOnTheFakeClock) {
  core::FakeClock clock;
  core::ScopedClock scoped{clock};
  struct Case {
    LoopbackSender::Mode mode;
    std::chrono::milliseconds limit;
    int closeCode;
  };
  // The two limits cover different stages: silence after the hello runs into the handshake limit
  // and closes with 1002, silence after the list request runs into the first-message limit and
  // closes with 1000.
  for (const auto& row : {Case{LoopbackSender::Mode::silent, kPageShareGuestHandshakeLimit, 1002},
                          Case{LoopbackSender::Mode::silentAfterHello, kPageShareGuestFirstMessageLimit, 1000}}) {
    LoopbackSender sender(row.mode);
    std::optional<PageShareGuestPublicListAnswer> answer;
    queryPageShareGuestPublicList(sender.endpoint()).then([&](auto value) { answer = value; });
    const size_t heard = row.mode == LoopbackSender::Mode::silent ? 1 : 2;  // the hello, then the list
    // The sockets work in real time while the limits follow the fake clock. The clock may move
    // only after the sender has heard the expected messages, or the time would be charged to an
    // earlier stage.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sender.requests.size() == heard; }, 5000));
    clock.advance(row.limit - 1ms);
    EXPECT_FALSE(answer);
    clock.advance(1ms);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->errorCode, "timeout");
    EXPECT_TRUE(QTest::qWaitFor([&] { return sender.closeCode.has_value(); }, 5000));
    EXPECT_EQ(sender.closeCode.value_or(0), row.closeCode);
  }
}

}  // namespace
}  // namespace services
