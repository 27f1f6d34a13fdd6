// The receiver's joined share: the sender's pushes, the device cells and the audio
// requests, on a fake clock with a scripted media session and a recording send port.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/fake_clock.h"
#include "core/kv_store.h"
#include "core/secret_protector.h"
#include "logging/kq_log.h"
#include "logging/kq_log_config.h"
#include "logging/log_coder.h"
#include "services/page_share_guest/page_share_guest_active_share.h"
#include "services/page_share_guest/page_share_guest_connection_history.h"

namespace services {
namespace {

using namespace std::chrono_literals;
using page_share::Json;
using page_share::OrderedJson;
using page_share::PageShareDeviceTarget;

// History keys in these tests are the sender id, a colon and the session id, so the calls that
// change or remove an entry build their key from these two constants.
const std::string kSession = "session-0123456789abcdef";
const std::string kActiveSender = "sender-0123456789abcdefghij";

// The first number is the cell's index and the fourth field the channel. Both go into the target
// id around the device id, so this cell is "0:CAM-A:0" and the gate below is "2:NVR-1:3".
const PageShareDeviceTarget kCellA{0, "CAM-A", "Front door", 0, false, -1};
const PageShareDeviceTarget kCellB{1, "CAM-B", "Back yard", 0, false, -1};
const PageShareDeviceTarget kNvrGate{2, "NVR-1", "Gate", 3, true, -1};
// Same device and channel as kNvrGate but another cell index, so the target ids differ while the
// sound source is the same. kNvrYard shares the device and differs in the channel.
const PageShareDeviceTarget kNvrGateAgain{3, "NVR-1", "Gate, wide", 3, true, -1};
const PageShareDeviceTarget kNvrYard{4, "NVR-1", "Yard", 4, true, -1};

// Goes through text so the result is a plain Json, the type in which pushes arrive, whatever JSON
// type toJson() gives.
Json cellJson(const PageShareDeviceTarget& cell) { return Json::parse(cell.toJson().dump()); }

// Starts from an explicit array so that no cells give an empty list and not null, which the reader
// tests treat as separate inputs.
Json cellList(const std::vector<PageShareDeviceTarget>& cells) {
  Json list = Json::array();
  for (const auto& cell : cells) list.push_back(cellJson(cell));
  return list;
}

// A media session whose coroutines end without suspending. A request that needs the microphone
// therefore runs on inside the call that delivers its answer, and a test can check the outcome on
// the next line.
class ScriptedMedia final : public PageShareGuestMediaPort {
 public:
  QCoro::Task<void> initialize() override { co_return; }
  QCoro::Task<void> prepare(PageShareGuestMediaContext) override { co_return; }
  QCoro::Task<page_share::PageShareCheck> authorize(std::string) override { co_return page_share::PageShareCheck{}; }
  bool isMediaSignal(const Json&) const override { return false; }
  QCoro::Task<page_share::PageShareCheck> handleSignal(Json) override { co_return page_share::PageShareCheck{}; }
  QCoro::Task<void> stop() override { co_return; }
  QCoro::Task<void> shutdown() override { co_return; }
  void setRemoteAudioEnabled(bool enabled) override { remoteAudio = enabled; }
  QCoro::Task<bool> setTalkMicrophoneEnabled(bool enabled) override {
    microphoneCalls.push_back(enabled);
    microphoneOn = enabled && microphoneStarts;
    // Switching off reports success in either case. Switching on succeeds only while
    // microphoneStarts is true; otherwise it returns false and microphoneOn stays false.
    co_return !enabled || microphoneStarts;
  }

  bool remoteAudio = false;
  bool microphoneStarts = true;
  bool microphoneOn = false;
  // Holds the calls in order, failed starts included, so a test can tell one switch-off from no
  // call at all.
  std::vector<bool> microphoneCalls;
};

// Stands in for the service's socket and history store. It only records, so a replaced entry never
// reaches history_ or the state's history.
class RecordingPort final : public PageShareGuestActiveSharePort {
 public:
  bool sendOnActiveSocket(const OrderedJson& message) override {
    // A closed port records nothing, so the size of sent counts accepted messages only.
    if (!open) return false;
    sent.push_back(message);
    return true;
  }
  void replaceHistoryEntry(const PageShareGuestHistoryEntry& entry) override { replaced.push_back(entry); }

  bool open = true;
  std::vector<OrderedJson> sent;
  std::vector<PageShareGuestHistoryEntry> replaced;
};

// A started request and, once it ended, its answer.
struct Started {
  // The slot is shared with the continuation, so an answer that comes after this object is gone
  // still writes to live memory.
  std::shared_ptr<std::optional<bool>> result = std::make_shared<std::optional<bool>>();
  explicit Started(QCoro::Task<bool>&& task) {
    // A task that has already ended fills the slot before the constructor returns, which lets
    // tests check done() straight after making the request.
    std::move(task).then([slot = result](bool value) { *slot = value; });
  }
  bool done() const { return result->has_value(); }
  // Reads false both for a refused request and for one still waiting. A test that must tell them
  // apart checks done() as well.
  bool value() const { return result->value_or(false); }
};

// Runs the real share against the real connection history in a temporary folder; only the clock,
// the media session and the send port are replaced. Each test starts joined, with five cells and
// both permissions granted.
class GuestActiveShareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    box_ = core::KvStore::open(dir_.filePath("settings.sqlite").toStdString());
    ASSERT_TRUE(box_);
    history_ = std::make_unique<PageShareGuestConnectionHistory>(
        *box_, core::SecretProtector::open(dir_.filePath("secret.key").toStdString()));
    share_ = std::make_unique<PageShareGuestActiveShare>(state_, media_, port_);
    join({kCellA, kCellB, kNvrGate, kNvrGateAgain, kNvrYard});
  }

  // The service keeps the state's history in step with its history.
  void mirrorHistory() { state_.connectionHistory.set(history_->entries()); }

  // Writes the joined state directly, without a join exchange. The cells go both into the
  // connection and into the state's own list, because the share keeps the two equal. It does not
  // clear listening, talk or recorded messages, so a test that joins again for a new case resets
  // those itself.
  void join(std::vector<PageShareDeviceTarget> cells, bool listen = true, bool talk = true) {
    PageShareGuestConnection connection;
    connection.sessionId = kSession;
    connection.senderInstanceId = kActiveSender;
    connection.title = "Lobby";
    connection.accessToken = "access-token-0123456789";
    connection.permissions.listenDeviceAudio = listen;
    connection.permissions.requestTalkToDevice = talk;
    connection.layoutType = 4;
    connection.deviceTargets = cells;
    // The token rules below tell a kept token from a replaced one by this value.
    connection.persistentAccessToken = "persistent-token-old";
    state_.activeConnection.set(connection);
    state_.deviceTargets.set(cells);
  }

  // The second argument is the session the message came in on, separate from any "sessionId"
  // inside it. True means the message was taken, even if its content was then ignored.
  bool push(Json message) { return share_->handle(message, kSession); }

  // The last request sent, answered.
  void answer(bool approved, std::optional<std::string> code = std::nullopt) {
    // An ASSERT in a helper leaves the helper only, so the calling test runs on after a failure
    // here.
    ASSERT_FALSE(port_.sent.empty());
    // The id is that of the newest message sent. When a switch sends a stop and then a start, each
    // needs its own call, made after that message went out.
    Json reply{{"v", 1}, {"type", "audioControlResult"}, {"id", port_.sent.back().at("id").get<std::string>()}, {"approved", approved}};
    if (code) reply["code"] = *code;
    push(reply);
  }

  // Gives for example "listening start 1:CAM-B:0". A stop carries no target, so it reads
  // "listening stop".
  std::string sentAction(size_t i) const {
    const auto& m = port_.sent.at(i);
    std::string action = m.at("kind").get<std::string>() + " " + m.at("action").get<std::string>();
    if (m.contains("targetId")) action += " " + m.at("targetId").get<std::string>();
    return action;
  }

  // Listening to, or talking to, `cell`, approved.
  void startListening(const PageShareDeviceTarget& cell) {
    // The request is sent while this object is built, so the answer below finds it as the last
    // message. Call it only while no other cell is heard: a switch sends a stop first, and one
    // answer would not finish it.
    Started started(share_->setListeningTarget(cell, true));
    answer(true);
    ASSERT_TRUE(started.value());
  }
  void startTalk(const PageShareDeviceTarget& cell) {
    Started started(share_->setTalkTarget(cell, true));
    // One answer is enough only if the microphone then starts. With microphoneStarts false the
    // share sends a stop and waits for a second answer.
    answer(true);
    ASSERT_TRUE(started.value());
  }

  core::FakeClock clock_;
  // Declared before share_, so the fake clock is in place before the share is made and is released
  // only after the share is gone.
  core::ScopedClock scopedClock_{clock_};
  QTemporaryDir dir_;
  std::unique_ptr<core::KvStore> box_;
  // Built on the store in box_, so it is declared after it and destroyed before it.
  std::unique_ptr<PageShareGuestConnectionHistory> history_;
  PageShareGuestState state_;
  ScriptedMedia media_;
  RecordingPort port_;
  // Declared last and so destroyed first, while the state, the media session and the port it works
  // on still exist.
  std::unique_ptr<PageShareGuestActiveShare> share_;
};

// --- readers --------------------------------------------------------------------------

TEST(GuestActiveShareReaderTest, DeviceCellListsKeepTheFirstOfEachTargetInOrder) {
  std::vector<PageShareDeviceTarget> sixtyFour;
  for (int64_t i = 0; i < 64; ++i) sixtyFour.push_back({i, "CAM-" + std::to_string(i), "Cell", 0, false, -1});
  Json sixtyFive = cellList(sixtyFour);
  // The added cell is "0:CAM-A:0" and the first of the 64 is "0:CAM-0:0", so it is no duplicate.
  // The list is over the limit by one and reads as empty, not as its first 64.
  sixtyFive.push_back(cellJson(kCellA));
  // B stands before A although its index is higher, so the expected result proves that the order
  // is the list's own and not a sort by index.
  Json mixed = cellList({kCellB, kCellA});
  mixed.push_back(cellJson(kCellB));  // a second B: dropped
  mixed.push_back(7);
  Json wrongId = cellJson(kNvrGate);
  // The id no longer fits the cell's own fields, which give "2:NVR-1:3". Only this cell is
  // dropped; the rest of the list is still read.
  wrongId["targetId"] = "2:NVR-1:4";
  mixed.push_back(wrongId);

  struct Case {
    const char* label;
    Json value;
    std::vector<PageShareDeviceTarget> expected;
  };
  const std::vector<Case> cases{
      {"64 cells", cellList(sixtyFour), sixtyFour},
      {"65 cells", sixtyFive, {}},
      {"duplicates, a number and a wrong target id", mixed, {kCellB, kCellA}},
      {"not a list", Json{{"0", cellJson(kCellA)}}, {}},
      {"null", Json(), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(readPageShareGuestDeviceTargets(c.value), c.expected);
  }
}

TEST(GuestActiveShareReaderTest, HistoryEntryIsReplacedInPlaceAndSorted) {
  std::vector<PageShareGuestHistoryEntry> entries(3);
  for (int i = 0; i < 3; ++i) {
    entries[i].senderInstanceId = kActiveSender;
    entries[i].sessionId = "s" + std::to_string(i);
    entries[i].title = "T" + std::to_string(i);
    // The times 3000, 2999 and 2998 already stand newest first, so the renamed s1 is expected to
    // stay at index 1.
    entries[i].lastConnectedAtMs = 3000 - i;
  }
  auto changed = entries[1];
  changed.title = "Renamed";
  ASSERT_TRUE(replacePageShareGuestHistoryEntry(entries, changed));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1].title, "Renamed");
  changed.autoConnect = true;  // the automatic entry moves first
  ASSERT_TRUE(replacePageShareGuestHistoryEntry(entries, changed));
  // s1 now leads although s0 connected later, 3000 against 2999, so the automatic flag ranks
  // before the time.
  EXPECT_EQ(entries[0].sessionId, "s1");
  changed.sessionId = "unknown";
  // An entry is matched by its ids and never added: with no such session the call returns false.
  EXPECT_FALSE(replacePageShareGuestHistoryEntry(entries, changed));
}

// --- pushes ---------------------------------------------------------------------------

Json sessionUpdated(bool listen, bool talk) {
  // The title has blanks on both sides so that tests can see it stored as "Lobby 2". Optional
  // fields are left out, and a test adds the ones it is about.
  return {{"type", "sessionUpdated"},
          {"sessionId", kSession},
          {"title", "  Lobby 2  "},
          {"permissions", {{"listenDeviceAudio", listen}, {"requestTalkToDevice", talk}}}};
}

// Each message would withdraw both permissions if it were accepted, so the running listening shows
// at once whether one got through. One field is spoiled per case.
TEST_F(GuestActiveShareTest, SessionUpdatesThatFailTheirChecksChangeNothing) {
  const auto before = state_.activeConnection();
  std::vector<std::pair<const char*, Json>> cases{
      {"other session", sessionUpdated(false, false)},
      {"blank title", sessionUpdated(false, false)},
      {"title not text", sessionUpdated(false, false)},
      {"permissions not a map", sessionUpdated(false, false)},
      {"no session id", sessionUpdated(false, false)},
  };
  cases[0].second["sessionId"] = "session-other";
  // Only blanks, so nothing is left after trimming, and an empty title rejects the whole update
  // and not just the title.
  cases[1].second["title"] = " \t ";
  cases[2].second["title"] = 5;
  cases[3].second["permissions"] = true;
  cases[4].second.erase("sessionId");
  startListening(kCellA);
  for (const auto& [label, message] : cases) {
    SCOPED_TRACE(label);
    // An ignored update still counts as taken. False is kept for types the share does not handle,
    // such as the offer at the end of this test.
    EXPECT_TRUE(push(message));
    EXPECT_EQ(state_.activeConnection(), before);
    EXPECT_TRUE(state_.listeningEnabled());
  }
  // Cells of another session, or without an integer layout, are ignored too.
  EXPECT_TRUE(push({{"type", "deviceTargetsUpdated"}, {"sessionId", "session-other"}, {"layoutType", 1}, {"deviceTargets", Json::array()}}));
  EXPECT_TRUE(push({{"type", "deviceTargetsUpdated"}, {"sessionId", kSession}, {"layoutType", "1"}, {"deviceTargets", Json::array()}}));
  EXPECT_EQ(state_.deviceTargets().size(), 5u);
  EXPECT_FALSE(push({{"type", "webrtcOffer"}}));
}

// No answer follows the push: a withdrawn permission ends its own activity at once, without
// waiting for the sender to confirm a stop.
TEST_F(GuestActiveShareTest, WithdrawnPermissionsEndListeningAndTalk) {
  struct Case {
    const char* label;
    bool talkRuns;
    bool listen;
    bool talk;
    bool listeningAfter, talkAfter, soundAfter;
  };
  // The sound stays on while either listening or talk needs it. In the second case listening to A
  // ends but the talk to B keeps the sound; in the fourth neither is left and it stops.
  const std::vector<Case> cases{
      {"listening withdrawn, nothing else", false, false, true, false, false, false},
      {"listening withdrawn while talk runs", true, false, true, false, true, true},
      {"talk withdrawn while talk runs", true, true, false, true, false, true},
      {"both withdrawn", true, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The reset also empties the cells, so it has to come before the join that sets them.
    share_->resetAudioControlState();
    join({kCellA, kCellB});
    media_.microphoneCalls.clear();
    startListening(kCellA);
    if (c.talkRuns) startTalk(kCellB);

    push(sessionUpdated(c.listen, c.talk));

    EXPECT_EQ(state_.listeningEnabled(), c.listeningAfter);
    EXPECT_EQ(state_.activeListeningTargetId().has_value(), c.listeningAfter);
    EXPECT_FALSE(state_.pendingListeningTargetId());
    EXPECT_EQ(state_.talkEnabled(), c.talkAfter);
    EXPECT_EQ(state_.activeTalkTargetId().has_value(), c.talkAfter);
    EXPECT_EQ(media_.remoteAudio, c.soundAfter);
    EXPECT_EQ(media_.microphoneOn, c.talkAfter);
    const auto& connection = *state_.activeConnection();
    EXPECT_EQ(connection.title, "Lobby 2");
    EXPECT_EQ(connection.permissions.listenDeviceAudio, c.listen);
    EXPECT_EQ(connection.permissions.requestTalkToDevice, c.talk);
  }
}

// The page may end the share while it follows a push's changes: the push stops there.
TEST_F(GuestActiveShareTest, APushStopsWhenTheShareEndsMeanwhile) {
  // Without an entry for this share nothing would be stored in any case, and the check for an
  // empty replaced list would prove nothing.
  ASSERT_TRUE(
      history_->record({kActiveSender, kSession, "Lobby", std::nullopt, std::nullopt, std::nullopt, false, false}));
  mirrorHistory();
  startListening(kCellA);
  const auto ending = state_.listeningEnabled.listen([this](bool on) {
    // Runs inside handle(), at the moment listening is switched off, so the connection disappears
    // halfway through the push.
    if (!on) state_.activeConnection.set(std::nullopt);
  });
  push(sessionUpdated(false, true));
  EXPECT_FALSE(state_.activeConnection());
  // The history is rewritten after listening has ended, so this step must notice that the share is
  // gone.
  EXPECT_TRUE(port_.replaced.empty());

  join({kCellA});
  startListening(kCellA);
  push({{"type", "deviceTargetsUpdated"}, {"sessionId", kSession}, {"layoutType", 1}, {"deviceTargets", cellList({kCellB})}});
  // Writing the new layout and cells back after the listener ran would bring the ended share to
  // life again.
  EXPECT_FALSE(state_.activeConnection());
}

TEST_F(GuestActiveShareTest, UpdatesFollowThePersistentTokenRules) {
  // A private share with a password, remembered with a token and joined automatically.
  PageShareGuestJoinRecord record{kActiveSender, kSession, "Lobby", std::nullopt, "persistent-token-old", "INVITE",
                                  true, true};
  ASSERT_TRUE(history_->record(record));
  // The share reads the history from the state, so a change in history_ counts only once it has
  // been mirrored.
  mirrorHistory();
  ASSERT_TRUE(history_->setAutoConnect(kActiveSender + ":" + kSession, true));
  mirrorHistory();

  struct Case {
    const char* label;
    // An empty optional leaves the field out of the message, while Json() sends it as null. The
    // token rules treat the two differently.
    std::optional<Json> allow;  // "allowPersistentAuthorization"
    std::optional<Json> token;  // "persistentAccessToken"
    std::optional<std::string> kept;
    bool autoConnect;
  };
  // Only a boolean true allows a token. Then a missing field keeps the current token, a text
  // replaces it and null clears it. Without the allowance the token goes even if a new one is
  // pushed. Automatic joining is switched off only in the third case, where a token is allowed but
  // none is left.
  const std::vector<Case> cases{
      {"allowed, no token pushed: the current one stays", Json(true), std::nullopt, "persistent-token-old", true},
      {"allowed with a new token", Json(true), Json("persistent-token-new"), "persistent-token-new", true},
      {"allowed, token null", Json(true), Json(), std::nullopt, false},
      {"allowed as text", Json("true"), std::nullopt, std::nullopt, true},
      {"not allowed", Json(false), Json("persistent-token-new"), std::nullopt, true},
      {"allowance missing", std::nullopt, std::nullopt, std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Joining again puts the old token back, since an earlier case may have replaced or cleared
    // it.
    join({kCellA});
    port_.replaced.clear();
    Json message = sessionUpdated(true, true);
    if (c.allow) message["allowPersistentAuthorization"] = *c.allow;
    if (c.token) message["persistentAccessToken"] = *c.token;

    push(message);

    EXPECT_EQ(state_.activeConnection()->persistentAccessToken, c.kept);
    ASSERT_EQ(port_.replaced.size(), 1u);
    const auto& entry = port_.replaced[0];
    EXPECT_EQ(entry.persistentAccessToken, c.kept);
    EXPECT_EQ(entry.autoConnect, c.autoConnect);
    EXPECT_EQ(entry.title, "Lobby 2");
    // The update carries no invite code, so the stored entry has to keep its own.
    EXPECT_EQ(entry.inviteCode, "INVITE");
    EXPECT_TRUE(entry.isPrivate);
    EXPECT_TRUE(entry.requiresPassword);
  }
}

TEST_F(GuestActiveShareTest, SessionUpdateRewritesTheConnectionAndTheHistoryEntry) {
  PageShareGuestJoinRecord record{kActiveSender, kSession, "Lobby", "Desk", std::nullopt, "INVITE", true, true};
  ASSERT_TRUE(history_->record(record));
  mirrorHistory();
  ASSERT_TRUE(history_->record({kActiveSender, "session-other-0123456789", "Other", std::nullopt, std::nullopt,
                                std::nullopt, false, false}));
  mirrorHistory();
  Json message = sessionUpdated(true, false);
  message["requiresPassword"] = false;
  // The entry stores the opposite flag, so public true must come out as isPrivate false.
  message["isPublic"] = true;
  message["layoutType"] = 9;
  message["deviceTargets"] = cellList({kCellB, kCellB, kNvrGate});

  push(message);

  const auto& connection = *state_.activeConnection();
  EXPECT_EQ(connection.layoutType, 9);
  EXPECT_EQ(connection.deviceTargets, (std::vector{kCellB, kNvrGate}));
  // The connection and the state each hold the cells, and an update has to change both.
  EXPECT_EQ(state_.deviceTargets(), connection.deviceTargets);
  EXPECT_EQ(connection.accessToken, "access-token-0123456789");
  ASSERT_EQ(port_.replaced.size(), 1u);
  auto expected = history_->entries()[0];
  // Makes sure the first entry is the joined share's and not the other session's before its fields
  // are compared.
  ASSERT_EQ(expected.sessionId, kSession);
  expected.title = "Lobby 2";
  expected.requiresPassword = false;
  expected.isPrivate = false;
  EXPECT_EQ(port_.replaced[0], expected);

  // Without the two flags the entry keeps its own; no "layoutType" keeps the layout, no
  // "deviceTargets" the cells; a share not in the history stores nothing.
  port_.replaced.clear();
  // The port only recorded the first update, so the mirrored entry still has both flags true from
  // the join record. Those are the values this update keeps.
  push(sessionUpdated(true, true));
  EXPECT_EQ(state_.activeConnection()->layoutType, 9);
  EXPECT_EQ(state_.activeConnection()->deviceTargets.size(), 2u);
  ASSERT_EQ(port_.replaced.size(), 1u);
  EXPECT_TRUE(port_.replaced[0].isPrivate);
  EXPECT_TRUE(port_.replaced[0].requiresPassword);
  ASSERT_TRUE(history_->remove(kActiveSender + ":" + kSession));
  mirrorHistory();
  port_.replaced.clear();
  push(sessionUpdated(true, true));
  EXPECT_TRUE(port_.replaced.empty());
}

TEST_F(GuestActiveShareTest, CellsThatLeaveEndTheirListeningOrTalk) {
  startListening(kCellA);
  startTalk(kCellB);
  // Drops the switch-on made by startTalk, so the list can be compared with exactly one
  // switch-off.
  media_.microphoneCalls.clear();

  // B leaves: talk and the microphone stop, A keeps playing.
  push({{"type", "deviceTargetsUpdated"}, {"sessionId", kSession}, {"layoutType", 1}, {"deviceTargets", cellList({kCellA})}});
  EXPECT_EQ(state_.deviceTargets(), std::vector{kCellA});
  EXPECT_FALSE(state_.talkEnabled());
  EXPECT_FALSE(state_.activeTalkTargetId());
  EXPECT_EQ(media_.microphoneCalls, std::vector<bool>{false});
  EXPECT_TRUE(state_.listeningEnabled());
  EXPECT_EQ(state_.activeListeningTargetId(), kCellA.targetId());
  EXPECT_TRUE(media_.remoteAudio);
  // The layout goes from the joined 4 to 1, while the title stays because this push carries cells
  // and layout only.
  EXPECT_EQ(state_.activeConnection()->layoutType, 1);
  EXPECT_EQ(state_.activeConnection()->title, "Lobby");

  // A list of 65 cells reads as none: listening ends, the sound stops.
  std::vector<PageShareDeviceTarget> many;
  // The remainder keeps the index at 63 or below, and the device ids differ: i = 64 gives index 0
  // with CAM-64. The 65 cells are thus all distinct, and the list fails by its length alone.
  for (int64_t i = 0; i < 65; ++i) many.push_back({i % 64, "CAM-" + std::to_string(i), "Cell", 0, false, -1});
  push({{"type", "deviceTargetsUpdated"}, {"sessionId", kSession}, {"layoutType", 1}, {"deviceTargets", cellList(many)}});
  EXPECT_TRUE(state_.deviceTargets().empty());
  EXPECT_FALSE(state_.listeningEnabled());
  EXPECT_FALSE(media_.remoteAudio);
}

// The sender has already ended the talk, so the share clears its talk state and the microphone on
// the push itself, with no answer from the test.
TEST_F(GuestActiveShareTest, TalkTakenOverAtTheSenderStopsTheMicrophone) {
  startListening(kCellA);
  startTalk(kCellB);
  push({{"type", "talkPreempted"}, {"sessionId", kSession}, {"targetId", kCellB.targetId()}});
  EXPECT_FALSE(state_.talkEnabled());
  EXPECT_FALSE(state_.activeTalkTargetId());
  EXPECT_FALSE(state_.pendingTalkTargetId());
  EXPECT_EQ(state_.lastErrorCode(), "talk_preempted_by_sender");
  EXPECT_FALSE(media_.microphoneOn);
  EXPECT_TRUE(media_.remoteAudio);  // listening goes on
  // Another joined session's takeover does nothing.
  startTalk(kCellB);
  // The session that does not match is the one passed beside the message. The message is taken,
  // but the running talk is left alone.
  EXPECT_TRUE(share_->handle({{"type", "talkPreempted"}}, "session-other"));
  EXPECT_TRUE(state_.talkEnabled());
}

// The two sync lines as the log holds them, and no token of the share in it.
TEST_F(GuestActiveShareTest, SyncedPushesAreLoggedWithoutTheShareTokens) {
  QTemporaryDir folder;
  KQLog::init({.folder = folder.path().toStdString(), .prefix = "KQLog-"});
  Json message = sessionUpdated(true, false);
  message["allowPersistentAuthorization"] = true;
  message["persistentAccessToken"] = "persistent-token-secret";
  message["layoutType"] = 6;
  push(message);
  push({{"type", "deviceTargetsUpdated"}, {"sessionId", kSession}, {"layoutType", 1}, {"deviceTargets", cellList({kCellA})}});
  // The file name is asked for while the log still runs, and the log is shut down before its file
  // is read.
  const std::string file = KQLog::logFile();
  KQLog::shutdown();

  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // A line that does not decode is searched as it stands, so a token in plain text would be
    // found too.
    const std::string decoded = logDecode(line).value_or(line);
    // The shortened text matches both the token set by join() and the one pushed here.
    EXPECT_EQ(decoded.find("persistent-token"), std::string::npos) << decoded;
    EXPECT_EQ(decoded.find("access-token"), std::string::npos) << decoded;
    lines.push_back(decoded);
  }
  const auto logged = [&](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.find(text) != std::string::npos; });
  };
  // The update names no cells, so the count is the five from SetUp. The later push leaves one.
  EXPECT_TRUE(logged("游客分页分享配置已同步 session=" + kSession + " listen=true talk=false layout=6 targets=5"));
  EXPECT_TRUE(logged("游客分页分享设备格子已同步 session=" + kSession + " layout=1 targets=1"));
}

// --- audio requests -------------------------------------------------------------------

TEST_F(GuestActiveShareTest, AnswersSetTheResultAndTheErrorCode) {
  struct Case {
    const char* label;
    Json answer;
    bool approved;
    std::optional<std::string> code;
  };
  // Only a boolean true approves. In the last case the text "true" is a refusal, and the number 3
  // is no usable code, so the general code is set.
  const std::vector<Case> cases{
      {"approved", {{"approved", true}}, true, std::nullopt},
      {"refused with a code", {{"approved", false}, {"code", "device_audio_unavailable"}}, false, "device_audio_unavailable"},
      {"refused without a code", {{"approved", false}}, false, "audio_control_rejected"},
      {"approved as text", {{"approved", "true"}, {"code", 3}}, false, "audio_control_rejected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    share_->resetAudioControlState();
    join({kCellA});
    // An old code is set first so that the approved case shows it being cleared.
    state_.lastErrorCode.set("earlier");
    Started started(share_->setListeningTarget(kCellA, true));
    EXPECT_EQ(state_.pendingListeningTargetId(), kCellA.targetId());
    // Refers into port_.sent, so nothing may be sent until its last use below: a further message
    // could move the elements.
    const OrderedJson& request = port_.sent.back();
    // Compares the whole text, which also fixes the order of the keys. The id is copied from the
    // message because it is not known beforehand.
    EXPECT_EQ(request.dump(), OrderedJson({{"v", 1}, {"type", "audioControl"}, {"id", request["id"]}, {"kind", "listening"},
                                           {"action", "start"}, {"targetId", "0:CAM-A:0"}})
                                  .dump());
    EXPECT_EQ(request["id"].get<std::string>().size(), 12u);
    // An answer to another id completes nothing.
    push({{"type", "audioControlResult"}, {"id", "another-id00"}, {"approved", true}});
    EXPECT_FALSE(started.done());
    Json reply = c.answer;
    reply["type"] = "audioControlResult";
    reply["id"] = request.at("id").get<std::string>();
    push(reply);

    ASSERT_TRUE(started.done());
    EXPECT_EQ(started.value(), c.approved);
    EXPECT_EQ(state_.lastErrorCode(), c.code);
    EXPECT_EQ(state_.listeningEnabled(), c.approved);
    EXPECT_EQ(media_.remoteAudio, c.approved);
    EXPECT_FALSE(state_.pendingListeningTargetId());
    EXPECT_EQ(share_->waitingRequests(), 0u);
  }
}

TEST_F(GuestActiveShareTest, AnAnswerThatNeverComesEndsAt125Seconds) {
  Started started(share_->setTalkTarget(kCellA, true));
  // The notice that the sender is still deciding does not complete the request; it goes on waiting
  // under the same id.
  push({{"type", "audioControlPending"}, {"id", port_.sent.back().at("id").get<std::string>()}});
  clock_.advance(124900ms);
  EXPECT_FALSE(started.done());
  EXPECT_EQ(state_.pendingTalkTargetId(), kCellA.targetId());
  // A second start of talk while the first waits: false at once, nothing sent.
  Started second(share_->setTalkTarget(kCellB, true));
  ASSERT_TRUE(second.done());
  EXPECT_FALSE(second.value());
  EXPECT_EQ(port_.sent.size(), 1u);

  // Brings the clock from 124.9 to exactly 125 seconds, so the request ends at the limit itself
  // and not after it.
  clock_.advance(100ms);
  ASSERT_TRUE(started.done());
  EXPECT_FALSE(started.value());
  EXPECT_EQ(state_.lastErrorCode(), "audio_control_timeout");
  EXPECT_FALSE(state_.pendingTalkTargetId());
  EXPECT_EQ(share_->waitingRequests(), 0u);
  // The microphone is switched on only after an approval, so a request that timed out never
  // touched it.
  EXPECT_TRUE(media_.microphoneCalls.empty());
  // A late answer finds no request.
  answer(true);
  EXPECT_FALSE(state_.talkEnabled());
}

TEST_F(GuestActiveShareTest, SwitchingCellsStopsThePreviousOneFirst) {
  startListening(kCellA);
  Started toB(share_->setListeningTarget(kCellB, true));
  // Two messages so far, the start of A and the stop. The start of B is held back until the stop
  // is approved.
  ASSERT_EQ(port_.sent.size(), 2u);
  EXPECT_EQ(sentAction(1), "listening stop");
  answer(true);
  ASSERT_EQ(port_.sent.size(), 3u);
  EXPECT_EQ(sentAction(2), "listening start 1:CAM-B:0");
  answer(true);
  EXPECT_TRUE(toB.value());
  EXPECT_EQ(state_.activeListeningTargetId(), kCellB.targetId());

  // A refused stop of B: nothing more is sent, B stays heard.
  Started toA(share_->setListeningTarget(kCellA, true));
  answer(false, "rejected");
  ASSERT_TRUE(toA.done());
  EXPECT_FALSE(toA.value());
  // Start A, stop, start B and the refused stop make four. A fifth would mean that A was started
  // although B had not been stopped.
  EXPECT_EQ(port_.sent.size(), 4u);
  EXPECT_EQ(state_.activeListeningTargetId(), kCellB.targetId());
  EXPECT_TRUE(state_.listeningEnabled());
  EXPECT_EQ(state_.lastErrorCode(), "rejected");

  // The same for talk; its stop switches the microphone off before it is sent.
  startTalk(kCellA);
  media_.microphoneCalls.clear();
  Started talkToB(share_->setTalkTarget(kCellB, true));
  EXPECT_EQ(media_.microphoneCalls, std::vector<bool>{false});
  EXPECT_EQ(sentAction(port_.sent.size() - 1), "talk stop");
  answer(true);
  // The start goes out inside the call that delivers the stop's approval, so it is already the
  // last message here.
  EXPECT_EQ(sentAction(port_.sent.size() - 1), "talk start 1:CAM-B:0");
  answer(true);
  EXPECT_TRUE(talkToB.value());
  EXPECT_EQ(state_.activeTalkTargetId(), kCellB.targetId());
  EXPECT_TRUE(media_.microphoneOn);
}

TEST_F(GuestActiveShareTest, StoppingEndsListeningAndTalkOnlyWhenApproved) {
  startListening(kCellA);
  startTalk(kCellB);
  Started stopListening(share_->setListeningTarget(kCellA, false));
  EXPECT_EQ(port_.sent.back().dump(),
            OrderedJson({{"v", 1}, {"type", "audioControl"}, {"id", port_.sent.back()["id"]}, {"kind", "listening"},
                         {"action", "stop"}})
                .dump());
  answer(true);
  EXPECT_TRUE(stopListening.value());
  EXPECT_FALSE(state_.listeningEnabled());
  EXPECT_TRUE(media_.remoteAudio);  // talk still plays the sound

  Started refused(share_->setTalkTarget(kCellB, false));
  answer(false);
  EXPECT_FALSE(refused.value());
  // A refused stop leaves the talk marked as running, and the next call sends a new stop.
  EXPECT_TRUE(state_.talkEnabled());
  Started stopTalk(share_->setTalkTarget(kCellB, false));
  answer(true);
  EXPECT_TRUE(stopTalk.value());
  EXPECT_FALSE(state_.talkEnabled());
  EXPECT_FALSE(state_.activeTalkTargetId());
  // With listening and now talk both ended, nothing needs the sound any more.
  EXPECT_FALSE(media_.remoteAudio);
  EXPECT_FALSE(media_.microphoneOn);
}

// The microphone is tried only after the sender has approved the talk, so when it fails the sender
// has to be told to end a talk it already opened.
TEST_F(GuestActiveShareTest, ATalkWhoseMicrophoneFailsSendsAStop) {
  media_.microphoneStarts = false;
  Started started(share_->setTalkTarget(kNvrGate, true));
  answer(true);
  ASSERT_EQ(port_.sent.size(), 2u);
  EXPECT_EQ(sentAction(1), "talk stop");
  // The caller's result waits for the answer to that stop as well.
  EXPECT_FALSE(started.done());
  answer(true);
  ASSERT_TRUE(started.done());
  EXPECT_FALSE(started.value());
  // An approved answer otherwise clears the code, but the approval of the stop must not hide why
  // the talk failed.
  EXPECT_EQ(state_.lastErrorCode(), "microphone_unavailable");
  EXPECT_FALSE(state_.talkEnabled());
  EXPECT_FALSE(state_.activeTalkTargetId());
  EXPECT_FALSE(state_.pendingTalkTargetId());
  EXPECT_FALSE(media_.remoteAudio);
}

TEST_F(GuestActiveShareTest, RequestsNeedAnOpenSocketAndTheirPermission) {
  state_.lastErrorCode.set("earlier");
  port_.open = false;
  Started closed(share_->setListeningTarget(kCellA, true));
  ASSERT_TRUE(closed.done());
  EXPECT_FALSE(closed.value());
  // A message that could not be sent is not a refusal: the earlier code stays, and no pending
  // target or waiting request is left behind.
  EXPECT_EQ(state_.lastErrorCode(), "earlier");
  EXPECT_FALSE(state_.pendingListeningTargetId());
  EXPECT_EQ(share_->waitingRequests(), 0u);

  port_.open = true;
  join({kCellA}, false, false);
  Started listen(share_->setListeningTarget(kCellA, true));
  Started talk(share_->setTalkTarget(kCellA, true));
  EXPECT_FALSE(listen.value());
  EXPECT_FALSE(talk.value());
  state_.activeConnection.set(std::nullopt);
  // Even a stop needs a joined share; without one the call ends with false and sends nothing.
  Started noShare(share_->setListeningTarget(kCellA, false));
  EXPECT_FALSE(noShare.value());
  EXPECT_TRUE(port_.sent.empty());
}

TEST_F(GuestActiveShareTest, LeavingEndsWaitingRequestsWithConnectionClosed) {
  startListening(kCellA);
  // Left unanswered on purpose, so that one request is still waiting when the reset comes.
  Started talk(share_->setTalkTarget(kCellB, true));
  // Ends the waiting request within the call, so its caller is not held until the time limit.
  share_->resetAudioControlState();
  ASSERT_TRUE(talk.done());
  EXPECT_FALSE(talk.value());
  EXPECT_EQ(state_.lastErrorCode(), "connection_closed");
  EXPECT_FALSE(state_.listeningEnabled());
  EXPECT_FALSE(state_.activeListeningTargetId());
  EXPECT_FALSE(state_.pendingTalkTargetId());
  EXPECT_TRUE(state_.deviceTargets().empty());
  EXPECT_FALSE(media_.remoteAudio);
  EXPECT_EQ(share_->waitingRequests(), 0u);
  // The talk was never approved, so the microphone was never on and the reset does not switch it
  // off.
  EXPECT_TRUE(media_.microphoneCalls.empty());
}

// Relies on the cells joined in SetUp, because an id that differs from the target's own has to be
// found among them before the devices and channels can be compared.
TEST_F(GuestActiveShareTest, SameSoundSourceFollowsTheAudioControlKey) {
  struct Case {
    const char* label;
    std::optional<std::string> id;
    PageShareDeviceTarget target;
    bool expected;
  };
  // An equal id matches even for a cell that is not joined, as with "9:CAM-Z:0". Otherwise device
  // and channel decide: "2:NVR-1:3" matches the wide gate cell on channel 3 but not the yard on
  // channel 4. "7:CAM-A:0" names the same camera as kCellA, yet no joined cell has that id, so it
  // does not match.
  const std::vector<Case> cases{
      {"none", std::nullopt, kCellA, false},
      {"its own id", kCellA.targetId(), kCellA, true},
      {"its own id, not among the cells", "9:CAM-Z:0", {9, "CAM-Z", "Z", 0, false, -1}, true},
      {"another cell of the NVR channel", kNvrGate.targetId(), kNvrGateAgain, true},
      {"another channel of the NVR", kNvrGate.targetId(), kNvrYard, false},
      {"another camera", kCellA.targetId(), kCellB, false},
      {"an unknown id", "7:CAM-A:0", kCellA, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(share_->matchesAudioControlTarget(c.id, c.target), c.expected);
  }
}

}  // namespace
}  // namespace services
