// The page-share receiver's identity, connection history, auto-login suppression and
// media reconnection, on a temporary settings box and a fake clock.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "await_task.h"
#include "core/fake_clock.h"
#include "core/kv_store.h"
#include "core/secret_protector.h"
#include "model/providers/account_info.h"
#include "recording_providers.h"
#include "services/page_share_guest/page_share_guest_auto_login.h"
#include "services/page_share_guest/page_share_guest_connection_history.h"
#include "services/page_share_guest/page_share_guest_history_join.h"
#include "services/page_share_guest/page_share_guest_identity.h"
#include "services/page_share_guest/page_share_guest_reconnector.h"

namespace services {
namespace {

using namespace std::chrono_literals;

// Both constants have 27 characters from letters, digits, "-" and "_", so entries built from them
// pass the loading rules. The loading test swaps kSender for "short" to get an entry dropped.
const std::string kSender = "sender-0123456789abcdefghij";
const std::string kToken = "persistent_token_0123456789";

// GoogleTest builds a new fixture object for each test, so every test starts with its own
// directory, an empty box and its own key file. The table tests reuse one box across their cases
// and have to clear or overwrite keys themselves.
class GuestBoxTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, which is why box() and protector() can
  // hand out the pointers without checking them.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    box_ = core::KvStore::open(dir_.filePath("settings.sqlite").toStdString());
    ASSERT_TRUE(box_);
    protector_ = core::SecretProtector::open(dir_.filePath("secret.key").toStdString());
    ASSERT_TRUE(protector_);
  }
  core::KvStore& box() { return *box_; }
  std::shared_ptr<const core::SecretProtector> protector() { return protector_; }
  // A missing key reads as an empty string, and so does text that can't be unprotected in
  // plainStoredHistory(). Tests that must tell "absent" from "empty" ask box().contains() instead.
  std::string storedHistory() { return box_->getString(kPageShareGuestConnectionHistoryKey).value_or(""); }
  std::string plainStoredHistory() { return protector_->unprotect(storedHistory()).value.value_or(""); }

  // The clock comes before the scope that installs it, so the scope is destroyed first and the
  // installed clock outlives its use. Time stands still unless a test advances it.
  core::FakeClock clock_;
  core::ScopedClock scopedClock_{clock_};

 private:
  // Declared before the box and the protector so that it is destroyed after them: the database is
  // closed before its directory is removed.
  QTemporaryDir dir_;
  std::unique_ptr<core::KvStore> box_;
  std::shared_ptr<const core::SecretProtector> protector_;
};

// --- identity -------------------------------------------------------------------------

using GuestIdentityTest = GuestBoxTest;

TEST_F(GuestIdentityTest, StoredValuesAreKeptOrReplacedByTheirRules) {
  struct Case {
    const char* label;
    std::optional<std::string> storedId;
    std::optional<std::string> storedName;
    QString hostName;
    // When false, the stored id must give way to a fresh one, which still has to pass the token
    // and length checks.
    bool idKept;
    QString expectedName;
  };
  // 22 characters, the same length as a newly created id, so one size check serves kept and
  // replaced ids alike. The "+" and "/" ids below also have 22 characters, which leaves the
  // character itself as the reason for their refusal.
  const std::string goodId = "AbCdEfGhIjKlMnOpQrStUv";
  const QString host70 = QString(70, QChar('h'));
  const std::vector<Case> cases{
      {"both kept, name trimmed", goodId, "  Front desk  ", "host", true, "Front desk"},
      {"nothing stored", std::nullopt, std::nullopt, "  office-pc ", false, "office-pc"},
      {"19-character id", std::string(19, 'a'), "Desk", "host", false, "Desk"},
      {"id with +", "AbCdEfGhIjKlMnOpQrSt+v", "Desk", "host", false, "Desk"},
      {"id with /", "AbCdEfGhIjKlMnOpQrSt/v", "Desk", "host", false, "Desk"},
      {"blank name", goodId, "    ", "host", true, "host"},
      {"65-character name", goodId, std::string(65, 'n'), "host", true, "host"},
      {"64-character name", goodId, std::string(64, 'n'), "host", true, QString(64, QChar('n'))},
      {"70-character host name", goodId, std::nullopt, host70, true, QString(64, QChar('h'))},
      {"no host name", goodId, std::nullopt, "  ", true, "Linux 接收端"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The cases share one box, and each run stores an id and possibly a name. Without clearing
    // both keys, "nothing stored" would find the values of the case before it.
    ASSERT_TRUE(box().set(kPageShareGuestClientInstanceIdKey, std::nullopt));
    ASSERT_TRUE(box().set(kPageShareGuestDisplayNameKey, std::nullopt));
    if (c.storedId) {
      ASSERT_TRUE(box().set(kPageShareGuestClientInstanceIdKey, *c.storedId));
    }
    if (c.storedName) {
      ASSERT_TRUE(box().set(kPageShareGuestDisplayNameKey, *c.storedName));
    }

    const auto identity = loadPageShareGuestIdentity(box(), c.hostName);

    EXPECT_EQ(identity.displayName, c.expectedName);
    EXPECT_EQ(identity.clientInstanceId.size(), 22u);
    EXPECT_TRUE(isPageShareGuestToken(identity.clientInstanceId));
    EXPECT_EQ(identity.clientInstanceId == goodId, c.idKept);
    // The id is written during the load itself, so a replaced id is already the stored one when
    // the call returns.
    EXPECT_EQ(box().getString(kPageShareGuestClientInstanceIdKey), identity.clientInstanceId);
    // A replaced name is stored as used; a kept one stays as it was stored.
    if (!c.storedName || !readPageShareGuestDisplayName(*c.storedName)) {
      EXPECT_EQ(box().getString(kPageShareGuestDisplayNameKey), identity.displayName.toStdString());
    }
    // A second start reads the same identity back.
    const auto again = loadPageShareGuestIdentity(box(), "another-host");
    EXPECT_EQ(again.clientInstanceId, identity.clientInstanceId);
    // The host name differs on this second load, so a default that had been used but not stored
    // would show up as "another-host". A kept name such as "  Front desk  " is trimmed again on
    // reading.
    EXPECT_EQ(again.displayName, identity.displayName);
  }
}

TEST(GuestTokenTest, TokensHaveTheirLengthsAndAreFresh) {
  // The lengths are those of unpadded Base64: 9 bytes are 72 bits, or 12 characters of 6 bits, and
  // 16 bytes are 128 bits, which need 22 characters.
  EXPECT_EQ(createPageShareGuestToken(9).size(), 12u);
  EXPECT_EQ(createPageShareGuestToken(16).size(), 22u);
  EXPECT_NE(createPageShareGuestToken(16), createPageShareGuestToken(16));
  EXPECT_FALSE(isPageShareGuestToken(createPageShareGuestToken(9)));  // 12 characters: below 20
  // The upper limit of 128 is inclusive, and a token may consist of "-" alone.
  EXPECT_TRUE(isPageShareGuestToken(std::string(128, '-')));
  EXPECT_FALSE(isPageShareGuestToken(std::string(129, 'a')));
  // A host name cut at 64 keeps a surrogate pair whole.
  const QString host = QString(63, QChar('a')) + QString::fromUtf8("😀") + "tail";
  // The emoji takes UTF-16 units 64 and 65. A plain cut at 64 would leave half of the pair at the
  // end, so the whole pair goes and 63 characters remain.
  EXPECT_EQ(defaultPageShareGuestDisplayName(host), QString(63, QChar('a')));
}

// --- history --------------------------------------------------------------------------

PageShareGuestHistoryEntry entry(int n, int64_t at, bool autoConnect = false) {
  // The number n tells entries apart by session id and title: entry(1, ...) has
  // "session-1001-abcdefghijkl" and "Share 1". Calling entry() again with the same n and another
  // time gives the same stableKey(), which the tests use to find a recorded entry.
  PageShareGuestHistoryEntry e;
  e.senderInstanceId = kSender;
  e.sessionId = "session-" + std::to_string(1000 + n) + "-abcdefghijkl";
  e.title = "Share " + std::to_string(n);
  e.lastConnectedAtMs = at;
  e.autoConnect = autoConnect;
  return e;
}

// The time and the automatic flag are left behind: record() takes the time from the clock and the
// flag from the entry it already holds. The values are matched by position, and most are strings,
// so a swapped pair would still compile.
PageShareGuestJoinRecord joinOf(const PageShareGuestHistoryEntry& e) {
  return {e.senderInstanceId, e.sessionId, e.title, e.senderDisplayName, e.persistentAccessToken,
          e.inviteCode,       e.isPrivate, e.requiresPassword};
}

using GuestHistoryTest = GuestBoxTest;

TEST_F(GuestHistoryTest, StoredTextIsProtectedWithKeysInOrderAndReadBack) {
  PageShareGuestConnectionHistory history(box(), protector());
  auto e = entry(1, 0);
  e.senderDisplayName = "  Reception  ";
  e.inviteCode = "INVITE-CODE-SECRET";
  e.persistentAccessToken = kToken;
  e.isPrivate = true;
  auto join = joinOf(e);
  join.senderDisplayName = "Reception";
  clock_.advance(1234567ms);
  ASSERT_TRUE(history.record(join));

  const std::string stored = storedHistory();
  EXPECT_TRUE(core::SecretProtector::isProtected(stored));
  EXPECT_EQ(stored.find("INVITE-CODE-SECRET"), std::string::npos);
  EXPECT_EQ(stored.find(kToken), std::string::npos);
  // The fake clock hasn't moved since record(), so this is the exact millisecond the entry was
  // stamped with.
  const std::string at = std::to_string(clock_.nowMsSinceEpoch());
  // The whole text is compared, which pins the key order as well as the values. The invite code
  // and the token sit between lastConnectedAt and autoConnect.
  EXPECT_EQ(plainStoredHistory(),
            "[{\"senderInstanceId\":\"" + kSender + "\",\"sessionId\":\"" + e.sessionId +
                "\",\"title\":\"Share 1\",\"senderDisplayName\":\"Reception\",\"requiresPassword\":false,"
                "\"isPrivate\":true,\"lastConnectedAt\":" + at +
                ",\"inviteCode\":\"INVITE-CODE-SECRET\",\"persistentAccessToken\":\"" + kToken +
                "\",\"autoConnect\":false}]");

  // The second history shares only the box and the protector with the first, so equal entries
  // prove that everything went through the stored text.
  PageShareGuestConnectionHistory reread(box(), protector());
  reread.load();
  EXPECT_EQ(reread.entries(), history.entries());
}

TEST_F(GuestHistoryTest, PlainStoredTextIsReadAndProtectedAtTheNextWrite) {
  const auto e = entry(1, 5000);
  ASSERT_TRUE(box().set(kPageShareGuestConnectionHistoryKey, pageShareGuestHistoryToJson({e})));
  PageShareGuestConnectionHistory history(box(), protector());
  history.load();
  ASSERT_EQ(history.entries(), std::vector{e});
  // record() writes the complete list, so the entry that had been read from plain text is now
  // protected along with the new one.
  ASSERT_TRUE(history.record(joinOf(entry(2, 0))));
  EXPECT_TRUE(core::SecretProtector::isProtected(storedHistory()));
  EXPECT_NE(plainStoredHistory().find(e.sessionId), std::string::npos);
}

TEST_F(GuestHistoryTest, NothingIsStoredWithoutAProtector) {
  PageShareGuestConnectionHistory history(box(), nullptr);
  // Without a protector the record is refused rather than written as plain text, and the key isn't
  // even created.
  EXPECT_FALSE(history.record(joinOf(entry(1, 0))));
  EXPECT_FALSE(box().contains(kPageShareGuestConnectionHistoryKey));
}

TEST_F(GuestHistoryTest, LoadingKeepsReadableEntriesByTheRules) {
  const std::string good = pageShareGuestHistoryToJson({entry(1, 100)});
  // The JSON is a list of one map. Dropping its first and last characters leaves the map, from
  // which the cases build their own lists.
  const std::string object = good.substr(1, good.size() - 2);  // the entry's map alone
  // Changes the first occurrence of `from` in entry 1 and puts the intact entry 2 behind it. The
  // substr(1) drops the second list's "[" and keeps its "]", which closes the joined list. An
  // expected count of 1 therefore means that the changed entry was dropped and reading went on to
  // entry 2. `from` must occur in the map, otherwise replace() throws std::out_of_range.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string changed = object;
    changed.replace(changed.find(from), from.size(), to);
    return "[" + changed + "," + pageShareGuestHistoryToJson({entry(2, 50)}).substr(1);
  };
  struct Case {
    const char* label;
    std::string stored;
    size_t expected;
  };
  // A bad element costs only itself, but text that doesn't parse costs the whole list, even with a
  // good entry in front. The last case differs from "1.5": its time is above the int64 range and
  // ends the reading. Its list holds entry 1, the changed entry and entry 2; only entry 1 is kept,
  // while merely skipping the bad one would have let entry 2 in as well.
  const std::vector<Case> cases{
      {"valid", "[" + object + "]", 1},
      {"not a list", object, 0},
      {"bad JSON", "[" + object + ",{", 0},
      {"non-map elements skipped", "[1,\"x\",null," + object + "]", 1},
      {"short sender id", with(kSender, "short"), 1},
      {"blank title", with("\"Share 1\"", "\"   \""), 1},
      {"password flag not bool", with("\"requiresPassword\":false", "\"requiresPassword\":0"), 1},
      {"time not an integer", with("\"lastConnectedAt\":100", "\"lastConnectedAt\":1.5"), 1},
      {"blank display name", with("\"title\"", "\"senderDisplayName\":\" \",\"title\""), 1},
      {"65-character display name", with("\"title\"", "\"senderDisplayName\":\"" + std::string(65, 'd') + "\",\"title\""), 1},
      {"long invite code", with("\"title\"", "\"inviteCode\":\"" + std::string(2049, 'c') + "\",\"title\""), 1},
      {"token with +", with("\"title\"", "\"persistentAccessToken\":\"abcdefghij+klmnopqrstu\",\"title\""), 1},
      {"time out of range stops reading",
       "[" + object + "," + with("\"lastConnectedAt\":100", "\"lastConnectedAt\":18446744073709551615").substr(1), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(box().set(kPageShareGuestConnectionHistoryKey, c.stored));
    // A new history for each case, so the count can't include entries loaded by an earlier one.
    PageShareGuestConnectionHistory history(box(), protector());
    history.load();
    EXPECT_EQ(history.entries().size(), c.expected);
  }
}

TEST_F(GuestHistoryTest, FortyFiveEntriesLoadForty) {
  std::vector<PageShareGuestHistoryEntry> stored;
  // The time equals n, so the list is stored oldest first. That makes the order of steps visible:
  // the cut takes 0 to 39 and the sort follows. Sorting first would have kept 44 down to 5.
  for (int n = 0; n < 45; ++n) stored.push_back(entry(n, n));
  ASSERT_TRUE(box().set(kPageShareGuestConnectionHistoryKey, *protector()->protect(pageShareGuestHistoryToJson(stored))));
  PageShareGuestConnectionHistory history(box(), protector());
  history.load();
  ASSERT_EQ(history.entries().size(), 40u);
  // The first 40 in stored order, newest first.
  EXPECT_EQ(history.entries().front().title, "Share 39");
  EXPECT_EQ(history.entries().back().title, "Share 0");
}

TEST_F(GuestHistoryTest, OnlyTheFirstJoinableAutomaticEntryStaysAutomaticAndSortsFirst) {
  // Marked automatic and the newest, but private without a token, so it can't be joined
  // unattended. It loses the mark and doesn't use up the single automatic place.
  auto privateNoToken = entry(1, 900, true);
  privateNoToken.isPrivate = true;
  auto firstJoinable = entry(2, 100, true);
  auto second = entry(3, 800, true);
  auto sameTimeB = entry(5, 500);
  auto sameTimeA = entry(4, 500);
  ASSERT_TRUE(box().set(kPageShareGuestConnectionHistoryKey,
                        pageShareGuestHistoryToJson({privateNoToken, firstJoinable, second, sameTimeB, sameTimeA})));
  PageShareGuestConnectionHistory history(box(), protector());
  history.load();
  std::vector<std::string> order;
  for (const auto& e : history.entries()) order.push_back(e.title + (e.autoConnect ? "*" : ""));
  // Share 2 leads in spite of the oldest time, because the automatic entry sorts before all
  // others. The rest go by time, 900 then 800. The tie at 500 doesn't stay in stored order: Share
  // 5 was stored ahead of Share 4 but comes after it.
  EXPECT_EQ(order, (std::vector<std::string>{"Share 2*", "Share 1", "Share 3", "Share 4", "Share 5"}));
  EXPECT_EQ(history.autoConnectEntry()->title, "Share 2");
}

TEST_F(GuestHistoryTest, RecordingMergesWithThePreviousEntryAndKeepsForty) {
  PageShareGuestConnectionHistory history(box(), protector());
  for (int n = 0; n < 40; ++n) {
    // One second between joins gives every entry its own time, so the order and the entry dropped
    // at the end are certain.
    clock_.advance(1s);
    ASSERT_TRUE(history.record(joinOf(entry(n, 0))));
  }
  auto first = entry(0, 0);
  first.inviteCode = "CODE-0";
  first.senderDisplayName = "Hall";
  clock_.advance(1s);
  // Share 0 is matched with its existing entry and updated, which makes it the newest and leaves
  // Share 1 as the oldest.
  ASSERT_TRUE(history.record(joinOf(first)));
  ASSERT_TRUE(history.setAutoConnect(first.stableKey(), true));

  // Joined again without a code or a name: both kept, still automatic and first.
  clock_.advance(1s);
  // This join carries an empty code and an empty name. Empty means "not given" here, so the
  // earlier values survive the merge.
  ASSERT_TRUE(history.record(joinOf(entry(0, 0))));
  ASSERT_EQ(history.entries().size(), 40u);
  EXPECT_EQ(history.entries()[0].title, "Share 0");
  EXPECT_TRUE(history.entries()[0].autoConnect);
  EXPECT_EQ(history.entries()[0].inviteCode, "CODE-0");
  EXPECT_EQ(history.entries()[0].senderDisplayName, "Hall");

  // Now it needs a password and no token: no longer automatic.
  auto withPassword = joinOf(entry(0, 0));
  withPassword.requiresPassword = true;
  ASSERT_TRUE(history.record(withPassword));
  // The entry is still at index 0 without the mark, because its last join is also the most recent.
  EXPECT_FALSE(history.entries()[0].autoConnect);

  // A 41st share drops the last of the sorted list (the oldest, "Share 1").
  clock_.advance(1s);
  ASSERT_TRUE(history.record(joinOf(entry(40, 0))));
  ASSERT_EQ(history.entries().size(), 40u);
  EXPECT_EQ(history.entries().front().title, "Share 40");
  EXPECT_EQ(history.entries().back().title, "Share 2");
}

TEST_F(GuestHistoryTest, AutomaticSwitchAndRemoval) {
  PageShareGuestConnectionHistory history(box(), protector());
  auto privateEntry = entry(1, 0);
  privateEntry.isPrivate = true;
  ASSERT_TRUE(history.record(joinOf(privateEntry)));
  ASSERT_TRUE(history.record(joinOf(entry(2, 0))));
  auto tokenEntry = privateEntry;
  // Another session id makes this a separate entry, although sender and title match the private
  // one. With the token it can be joined unattended, which the other can't.
  tokenEntry.sessionId = "session-token-abcdefghijkl";
  tokenEntry.persistentAccessToken = kToken;
  ASSERT_TRUE(history.record(joinOf(tokenEntry)));
  // The plain text is kept for comparison, so the check doesn't depend on protection giving the
  // same bytes twice.
  const std::string storedBefore = plainStoredHistory();

  // Refused for a private entry without a token, and next for a key that matches no entry. Both
  // return false and leave the stored list as it was.
  EXPECT_FALSE(history.setAutoConnect(privateEntry.stableKey(), true));
  EXPECT_FALSE(history.setAutoConnect(kSender + ":missing", true));
  EXPECT_EQ(plainStoredHistory(), storedBefore);

  EXPECT_TRUE(history.setAutoConnect(entry(2, 0).stableKey(), true));
  EXPECT_TRUE(history.setAutoConnect(tokenEntry.stableKey(), true));  // turns the other off
  EXPECT_EQ(history.autoConnectEntry()->stableKey(), tokenEntry.stableKey());
  EXPECT_EQ(std::count_if(history.entries().begin(), history.entries().end(), [](auto& e) { return e.autoConnect; }), 1);
  EXPECT_TRUE(history.setAutoConnect(tokenEntry.stableKey(), false));
  EXPECT_FALSE(history.autoConnectEntry());

  EXPECT_TRUE(history.remove(entry(2, 0).stableKey()));
  // Read through a new history to show that the removal reached the box: three entries were
  // recorded and two are left.
  PageShareGuestConnectionHistory reread(box(), protector());
  reread.load();
  EXPECT_EQ(reread.entries().size(), 2u);
}

TEST_F(GuestHistoryTest, HistoryJoinRefusalsAndTheAutomaticChoice) {
  using page_share::PageShareJoinStatus;
  auto withPassword = entry(1, 0);
  withPassword.requiresPassword = true;
  auto privateEntry = entry(2, 0);
  privateEntry.isPrivate = true;
  auto privateWithToken = privateEntry;
  privateWithToken.persistentAccessToken = kToken;
  // A refusal carries the status to report, and an empty result means the entry may be joined from
  // the history. A token lifts the refusal for a private share; a public one without a password
  // needs none.
  EXPECT_EQ(pageShareGuestHistoryJoinRefusal(withPassword), PageShareJoinStatus::passwordRequired);
  EXPECT_EQ(pageShareGuestHistoryJoinRefusal(privateEntry), PageShareJoinStatus::invalidInvite);
  EXPECT_FALSE(pageShareGuestHistoryJoinRefusal(privateWithToken));
  EXPECT_FALSE(pageShareGuestHistoryJoinRefusal(entry(3, 0)));

  PageShareGuestConnectionHistory history(box(), protector());
  EXPECT_FALSE(pageShareGuestAutoConnectChoice({}, history));  // nothing automatic
  ASSERT_TRUE(history.record(joinOf(entry(3, 0))));
  ASSERT_TRUE(history.setAutoConnect(entry(3, 0).stableKey(), true));
  EXPECT_EQ(pageShareGuestAutoConnectChoice({}, history)->title, "Share 3");
  // Each state sets one of the four flags, so every flag is shown to block the choice by itself,
  // with the same automatic entry that was offered a moment ago.
  for (const PageShareGuestAutoConnectState blocked : {PageShareGuestAutoConnectState{true, false, false, false},
                                                       PageShareGuestAutoConnectState{false, true, false, false},
                                                       PageShareGuestAutoConnectState{false, false, true, false},
                                                       PageShareGuestAutoConnectState{false, false, false, true}}) {
    EXPECT_FALSE(pageShareGuestAutoConnectChoice(blocked, history));
  }
}

// --- auto-login suppression -----------------------------------------------------------

using GuestAutoLoginTest = GuestBoxTest;

TEST_F(GuestAutoLoginTest, SuppressedOnlyWhenTheFirstAccountSignsInAutomatically) {
  // The preference is stored under a key that ends in the account name. The first case gives the
  // account with spaces around it, so it matches only if the name is trimmed before the lookup.
  ASSERT_TRUE(box().set("tolmek_PC-RUVO_isAutoLogin_anna@example.com", true));
  ASSERT_TRUE(box().set("tolmek_PC-RUVO_isAutoLogin_bob@example.com", false));
  struct Case {
    const char* label;
    std::vector<std::string> accounts;
    bool withProvider;
    bool fails;
    bool suppressed;
  };
  // Only the first remembered account decides. An automatic account in second place doesn't count,
  // and a blank first one isn't passed over in favour of the next. A missing or failing provider
  // also gives false, so automatic connection isn't held back by it.
  const std::vector<Case> cases{
      {"first account auto", {" anna@example.com ", "bob@example.com"}, true, false, true},
      {"first account not auto", {"bob@example.com", "anna@example.com"}, true, false, false},
      {"account without preference", {"carl@example.com"}, true, false, false},
      {"blank first account", {"  ", "anna@example.com"}, true, false, false},
      {"no remembered account", {}, true, false, false},
      {"no provider (receiver process)", {"anna@example.com"}, false, false, false},
      {"provider fails", {"anna@example.com"}, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    model::testing::RecordingUserProvider provider(1);
    for (const auto& account : c.accounts) {
      provider.signHistory.push_back(std::make_shared<model::AccountInfo>());
      provider.signHistory.back()->account = account;
    }
    if (c.fails) provider.signHistoryError = "account store unreadable";
    const auto suppressed =
        testsupport::awaitTask(pageShareGuestAutoConnectSuppressed(c.withProvider ? &provider : nullptr, &box()));
    // A failing provider must still produce an answer, so the result has to hold a value before it
    // is compared.
    ASSERT_TRUE(suppressed.has_value());
    EXPECT_EQ(*suppressed, c.suppressed);
  }
}

// --- reconnection ---------------------------------------------------------------------

// A guest service with one joined share whose rejoins take `joinTime` on the fake
// clock and answer from a script.
class ScriptedGuest final : public PageShareGuestReconnectPort {
 public:
  // An empty value stands for no joined share. Tests reset it to play a share that has ended.
  std::optional<std::string> session = "session-1";
  bool userJoinRunning = false;
  std::vector<PageShareGuestRejoinOutcome> answers;  // in order; refused when used up
  std::chrono::milliseconds joinTime = 500ms;
  std::vector<int64_t> joinStartedAtMs;
  int leaves = 0;
  int reconnectingShown = 0;
  std::string lastErrorCode;
  // The guest and the reconnector need each other, and the reconnector takes the guest in its
  // constructor, so this is set afterwards. It must be set before a rejoin is accepted or the
  // share is left, as both use it unchecked.
  PageShareGuestReconnector* reconnector = nullptr;

  std::optional<std::string> activeSessionId() const override { return session; }
  bool joinRunning() const override { return userJoinRunning; }
  void showReconnecting() override {
    ++reconnectingShown;
    lastErrorCode = "media_reconnecting";
  }
  void setLastErrorCode(const std::string& code) override { lastErrorCode = code; }
  QCoro::Task<PageShareGuestRejoinOutcome> rejoin(std::string) override {
    joinStartedAtMs.push_back(core::Clock::instance().monotonicMs());
    // Taken before the wait, so each join keeps its own place in the script.
    const size_t index = joinStartedAtMs.size() - 1;
    co_await core::sleepFor(joinTime);
    // The answer is looked up after the wait, so a test may set `answers` while a join is already
    // running.
    const PageShareGuestRejoinOutcome outcome = index < answers.size() ? answers[index] : PageShareGuestRejoinOutcome{false, "rejected"};
    // The reconnector hears of the acceptance before this rejoin returns, that is, while it still
    // counts as running.
    if (outcome.accepted) reconnector->joinAccepted();
    co_return outcome;
  }
  QCoro::Task<void> leaveActiveShare() override {
    ++leaves;
    // Leaving ends the session and cancels the reconnector, so a reconnector that calls this gets
    // cancel() back from inside its own call.
    session.reset();
    reconnector->cancel();
    co_return;
  }
};

class GuestReconnectTest : public ::testing::Test {
 protected:
  // The body runs once all members exist. The guest is declared before the reconnector, which
  // holds on to it and is destroyed first.
  GuestReconnectTest() { guest.reconnector = &reconnector; }
  core::FakeClock clock;
  core::ScopedClock scoped{clock};
  ScriptedGuest guest;
  PageShareGuestReconnector reconnector{guest};
};

TEST_F(GuestReconnectTest, FiveRefusedJoinsAfterOneTwoFourEightSixteenSecondsThenExhausted) {
  reconnector.schedule("media_stalled");
  EXPECT_EQ(guest.lastErrorCode, "media_reconnecting");
  // One advance runs the whole series. The fifth join starts at 33 s and is refused at 33.5 s; the
  // rest of the 120 s shows that no other follows.
  clock.advance(120s);
  ASSERT_EQ(guest.joinStartedAtMs.size(), 5u);
  // Each delay runs from the end of the refused join before it (500 ms each).
  const std::vector<int64_t> expected{1000, 1000 + 500 + 2000, 3500 + 500 + 4000, 8000 + 500 + 8000,
                                      16500 + 500 + 16000};
  EXPECT_EQ(guest.joinStartedAtMs, expected);
  EXPECT_EQ(guest.lastErrorCode, "auto_reconnect_exhausted");
  EXPECT_FALSE(reconnector.isScheduled());
  // A new reason doesn't restart an exhausted series: the count of attempts stays used up.
  reconnector.schedule("media_stalled");  // no sixth join
  clock.advance(60s);
  EXPECT_EQ(guest.joinStartedAtMs.size(), 5u);
  EXPECT_EQ(guest.lastErrorCode, "auto_reconnect_exhausted");
}

TEST_F(GuestReconnectTest, LeavingDuringTheDelayOrTheJoin) {
  struct Case {
    const char* label;
    std::chrono::milliseconds leaveAt;
    bool accepted;
    size_t joins;
    int leaves;  // the share left again when the overtaken join ends
  };
  // The delay lasts until 1000 ms and the join from 1000 to 1500 ms, so 600 ms falls in the delay
  // and 1200 ms in the join. A join that was overtaken is followed by a leave whether it was
  // accepted or refused.
  const std::vector<Case> cases{
      {"during the delay", 600ms, true, 0, 0},
      {"during an accepted join", 1200ms, true, 1, 1},
      {"during a refused join", 1200ms, false, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case has its own pair, so no attempts carry over. The clock is shared and keeps
    // running, which does no harm because the cases count joins instead of comparing times.
    ScriptedGuest g;
    PageShareGuestReconnector r(g);
    g.reconnector = &r;
    g.answers = {{c.accepted, c.accepted ? "accepted" : "rejected"}};
    r.schedule("media_stalled");
    clock.advance(c.leaveAt);
    r.cancel();  // the user leaves: the service cancels, the share is gone
    g.session.reset();
    // Long enough for the join to end, and for its coroutine to finish while g and r still exist.
    clock.advance(60s);
    EXPECT_EQ(g.joinStartedAtMs.size(), c.joins);
    EXPECT_EQ(g.leaves, c.leaves);
    EXPECT_FALSE(r.isScheduled());
    EXPECT_FALSE(r.isRunning());
  }
}

TEST_F(GuestReconnectTest, ReasonsNotedWhileAJoinRunsAreActedOnWhenItEnds) {
  // A user's join runs with no share joined yet: the reason waits for its acceptance.
  guest.session.reset();
  guest.userJoinRunning = true;
  reconnector.schedule("media_failed");
  EXPECT_FALSE(reconnector.isScheduled());
  EXPECT_EQ(reconnector.pendingReason(), "media_failed");
  clock.advance(5s);
  guest.session = "session-1";
  guest.userJoinRunning = false;
  const int64_t acceptedAt = clock.monotonicMs();
  // The acceptance turns the noted reason into a timer. The 1 s delay counts from here and not
  // from the schedule() call 5 s earlier.
  reconnector.joinAccepted();
  EXPECT_TRUE(reconnector.isScheduled());
  clock.advance(1s);
  ASSERT_EQ(guest.joinStartedAtMs.size(), 1u);
  EXPECT_EQ(guest.joinStartedAtMs[0], acceptedAt + 1000);

  // A reason during that running reconnection: it is accepted, and one more follows
  // from the first attempt again (1 s).
  guest.answers = {{true, "accepted"}, {true, "accepted"}};
  reconnector.schedule("mediaError");
  EXPECT_EQ(reconnector.pendingReason(), "mediaError");
  clock.advance(500ms);
  EXPECT_TRUE(reconnector.isScheduled());
  // The accepted join set the count back, and the noted reason then took attempt 1. Without the
  // reset this would be 2, with a delay of 2 s.
  EXPECT_EQ(reconnector.attempts(), 1);
  clock.advance(1s);
  ASSERT_EQ(guest.joinStartedAtMs.size(), 2u);
  // The second join is accepted with no reason waiting, so no third one follows and the count
  // returns to 0.
  clock.advance(60s);
  EXPECT_EQ(guest.joinStartedAtMs.size(), 2u);
  EXPECT_EQ(reconnector.attempts(), 0);
}

TEST_F(GuestReconnectTest, ScheduleRules) {
  // Nothing joined and no join running: nothing at all.
  guest.session.reset();
  reconnector.schedule("media_failed");
  EXPECT_FALSE(reconnector.isScheduled());
  EXPECT_FALSE(reconnector.pendingReason());

  // A lost socket while joined: "connection_closed", one timer for two reasons.
  guest.session = "session-1";
  reconnector.activeSocketClosed();
  // The timer from the closed socket is already running. The second reason adds neither an attempt
  // nor another "reconnecting" notice.
  reconnector.schedule("media_failed");
  EXPECT_TRUE(reconnector.isScheduled());
  EXPECT_EQ(reconnector.attempts(), 1);
  EXPECT_EQ(guest.reconnectingShown, 1);

  // A refused reconnection is followed by the next with a longer delay; a share that
  // is gone when the join ends stops the series.
  guest.answers = {{false, "sessionUnavailable"}};
  clock.advance(1s);
  clock.advance(500ms);
  EXPECT_EQ(reconnector.attempts(), 2);
  EXPECT_TRUE(reconnector.isScheduled());
  // Read when the next rejoin begins its wait, so the second join lasts 1 s and leaves room to end
  // the session halfway.
  guest.joinTime = 1s;
  clock.advance(2s);
  guest.session.reset();
  // The script is used up, so this join is refused. With no session left, the series ends as
  // exhausted after two attempts instead of waiting for a third.
  clock.advance(1s);
  EXPECT_EQ(guest.lastErrorCode, "auto_reconnect_exhausted");
  EXPECT_FALSE(reconnector.isScheduled());
}

}  // namespace
}  // namespace services
