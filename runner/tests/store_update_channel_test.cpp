// The Store update channels, called as the app logic calls them: the "not packaged"
// answers of this system, and every path of the channel over a scripted store.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <thread>

#include "basedeps/main_thread_runner.h"
#include "channel_call.h"
#include "engine/engine.h"
#include "engine/event_stream.h"
#include "main_thread_runner.h"
#include "runner/fake_store_services.h"
#include "store/store_update_channel.h"

namespace runner::store {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using testsupport::FakeStoreServices;

// The fixture's fake store takes this as its own family name. Queue items and completion statuses
// under it count as this package's; those under "Other.Package_x" do not.
constexpr const char* kFamily = "Tolmek.CorvaneDurud_8wekyb3d8bbwe";

// The std::string is built explicitly so the value holds a string, the type the channel's answers
// are compared with.
EncodableValue V(const char* text) { return EncodableValue(std::string(text)); }

// Returns a reference into `map`, which must stay alive while the result is used. A missing key
// gives a default value, static so that the reference stays valid, and comparing it with the
// expected text fails the test without a crash. std::get throws if `map` holds anything but a map.
const EncodableValue& Field(const EncodableValue& map, const char* key) {
  static const EncodableValue kMissing;
  const auto& m = std::get<EncodableMap>(map);
  auto it = m.find(EncodableValue(std::string(key)));
  return it == m.end() ? kMissing : it->second;
}

class StoreUpdateChannelTest : public ::testing::Test {
 protected:
  // Runs after the members are built, so the channel already exists when the family name is set.
  // The runner is one instance for the whole process: the first test installs it and later ones
  // find it there.
  void SetUp() override {
    if (!IMainThreadRunner::instance()) IMainThreadRunner::setInstance(std::make_unique<MainThreadRunner>());
    store_.setFamilyName(kFamily);
  }

  // Sends a text argument with each method, so these tests also show that an unneeded argument
  // does no harm. When the call fails, the expectation reports the method's name and a default
  // value is returned; Field then throws on it, because it is no map.
  EncodableValue Call(const std::string& method) {
    const auto answer = testsupport::CallChannel(engine_.app_messenger(), kStoreUpdateChannel, method,
                                                 std::make_unique<EncodableValue>(V("ignored")));
    EXPECT_TRUE(answer.answered && answer.success) << method;
    return answer.success.value_or(EncodableValue());
  }

  // Work posted to this thread runs only while its event loop does, so the wait has to process
  // events. It gives up after 5000 ms and asks done() once more, so a condition met in the last
  // pass still counts.
  static bool SpinUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
  }

  // Runs the loop for a fixed time, for cases where the test must show that nothing more arrives
  // and so has no condition to wait for.
  static void Spin(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }

  // The order of these three matters: the channel is built from the engine's messenger and the
  // store, and is destroyed before either of them.
  engine::Engine engine_;
  FakeStoreServices store_;
  StoreUpdateChannel channel_{engine_.GetRegistrarForPlugin("StoreTest")->messenger(), store_};
};

// Builds an engine and a channel of its own over NoPackageStoreServices, leaving the fixture's
// fake store out of it. The maps are compared whole, so a key too many or too few fails as well as
// a wrong value.
TEST_F(StoreUpdateChannelTest, WithoutPackageIdentityEveryMethodAnswersNotPackaged) {
  engine::Engine engine;
  NoPackageStoreServices none;
  StoreUpdateChannel channel(engine.GetRegistrarForPlugin("StoreTest")->messenger(), none);
  // Hands back the raw answer, unlike Call, because one check below expects "not implemented"
  // instead of a success. It passes no argument at all.
  auto call = [&](const std::string& method) {
    return testsupport::CallChannel(engine.app_messenger(), kStoreUpdateChannel, method, nullptr);
  };
  const EncodableValue error = V(kNotPackagedCode);
  const EncodableValue message = V(kNotPackagedMessage);
  EXPECT_EQ(*call("isPackaged").success, EncodableValue(false));
  EXPECT_EQ(*call("startPackageUpdateListener").success, EncodableValue(false));
  // The count has to be an int32_t: a value of another number type would not compare equal, even
  // with the same amount.
  EXPECT_EQ(*call("checkForUpdates").success,
            EncodableValue(EncodableMap{{V("supported"), EncodableValue(false)},
                                        {V("hasUpdates"), EncodableValue(false)},
                                        {V("updateCount"), EncodableValue(int32_t{0})},
                                        {V("errorCode"), error},
                                        {V("message"), message}}));
  EXPECT_EQ(*call("getCurrentPackageIdentity").success,
            EncodableValue(EncodableMap{{V("packaged"), EncodableValue(false)},
                                        {V("packageFamilyName"), V("")},
                                        {V("packageFullName"), V("")},
                                        {V("version"), V("")},
                                        {V("errorCode"), error},
                                        {V("message"), message}}));
  EXPECT_EQ(*call("requestDownloadAndInstallUpdates").success,
            EncodableValue(EncodableMap{{V("supported"), EncodableValue(false)},
                                        {V("accepted"), EncodableValue(false)},
                                        {V("shouldExit"), EncodableValue(false)},
                                        {V("state"), V("")},
                                        {V("errorCode"), error},
                                        {V("message"), message}}));
  // Both progress fields are -1.0 when there is no progress to tell, which keeps that apart from
  // 0.0, an operation that has just begun.
  EXPECT_EQ(*call("getCurrentPackageStoreQueue").success,
            EncodableValue(EncodableMap{{V("supported"), EncodableValue(false)},
                                        {V("updating"), EncodableValue(false)},
                                        {V("blockingInstall"), EncodableValue(false)},
                                        {V("state"), V("")},
                                        {V("extendedState"), V("")},
                                        {V("progress"), EncodableValue(-1.0)},
                                        {V("packageProgress"), EncodableValue(-1.0)},
                                        {V("updateState"), V("")},
                                        {V("operationStatus"), V("")},
                                        {V("errorCode"), error},
                                        {V("message"), message}}));
  // Method names are matched with their case: "IsPackaged" is unknown although "isPackaged" is
  // answered.
  EXPECT_TRUE(call("IsPackaged").notImplemented);
  // Listening works; no event ever comes.
  engine::EventStream events(engine.app_messenger(), kStoreUpdateEventChannel);
  bool refused = false;
  events.Listen(EncodableValue(), [](const EncodableValue&) {}, nullptr, nullptr,
                [&](const engine::MethodError&) { refused = true; });
  // A refusal would arrive through the event loop, so the loop runs for a while before the flag is
  // read.
  Spin(50);
  EXPECT_FALSE(refused);
}

TEST_F(StoreUpdateChannelTest, IdentityAndUpdateCheckReadTheStore) {
  store_.setIdentity({kFamily, "Tolmek.CorvaneDurud_10.0.3.0_x64__8wekyb3d8bbwe", {10, 0, 3, 0}});
  const EncodableValue identity = Call("getCurrentPackageIdentity");
  EXPECT_EQ(Field(identity, "packaged"), EncodableValue(true));
  EXPECT_EQ(Field(identity, "version"), V("10.0.3.0"));
  EXPECT_EQ(Field(identity, "packageFamilyName"), V(kFamily));
  EXPECT_EQ(Field(identity, "errorCode"), V(""));

  struct Row {
    int offered;
    bool hasUpdates;
  };
  // hasUpdates follows from the count: 0 offered gives false, 3 offered gives true with an
  // updateCount of 3. The error code is empty both times, so finding no update is not an error.
  for (const Row row : {Row{0, false}, Row{3, true}}) {
    store_.setOfferedUpdates(row.offered);
    const EncodableValue check = Call("checkForUpdates");
    EXPECT_EQ(Field(check, "supported"), EncodableValue(true));
    EXPECT_EQ(Field(check, "hasUpdates"), EncodableValue(row.hasUpdates));
    EXPECT_EQ(Field(check, "updateCount"), EncodableValue(int32_t{row.offered}));
    EXPECT_EQ(Field(check, "errorCode"), V(""));
  }

  // The failure stays set until it is replaced, so the update check and the identity query below
  // both meet it.
  store_.setFailure(StoreRuntimeError(0x80072EFD, "A connection with the server could not be established"));
  const EncodableValue failed = Call("checkForUpdates");
  // A failed query still says "supported", and the identity still says "packaged". Only a missing
  // package identity makes these false, so the caller can tell a passing failure from a system
  // without the Store package.
  EXPECT_EQ(Field(failed, "supported"), EncodableValue(true));
  EXPECT_EQ(Field(failed, "updateCount"), EncodableValue(int32_t{0}));
  EXPECT_EQ(Field(failed, "errorCode"), V("0x80072EFD"));
  EXPECT_EQ(Field(failed, "message"), V("A connection with the server could not be established"));
  const EncodableValue identityFailed = Call("getCurrentPackageIdentity");
  EXPECT_EQ(Field(identityFailed, "packaged"), EncodableValue(true));
  EXPECT_EQ(Field(identityFailed, "version"), V(""));
  EXPECT_EQ(Field(identityFailed, "errorCode"), V("0x80072EFD"));
  // The code is written without leading zeros: 0x5 stays "0x5" and is not padded to eight digits.
  EXPECT_EQ(FormatHResult(0x5), "0x5");
}

// Sends both checks without waiting for an answer in between. Call would not do here, since it
// returns only once its own answer is there.
TEST_F(StoreUpdateChannelTest, TwoChecksRunOnTwoThreadsAndEachIsAnswered) {
  store_.setOfferedUpdates(2);
  store_.setConcurrentQueries(2);
  // A plain int, so the callbacks have to run on this thread, inside the processEvents loop below.
  int answers = 0;
  for (int i = 0; i < 2; ++i) {
    // The channel object is a temporary, gone at the end of the statement; the answer must reach
    // the callback all the same.
    engine::MethodChannel(engine_.app_messenger(), kStoreUpdateChannel)
        .InvokeMethod("checkForUpdates", nullptr,
                      std::make_unique<engine::MethodResultFunctions>(
                          [&](const EncodableValue& value) {
                            EXPECT_EQ(Field(value, "updateCount"), EncodableValue(int32_t{2}));
                            ++answers;
                          },
                          nullptr, nullptr));
  }
  QElapsedTimer timer;
  timer.start();
  while (answers < 2 && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(answers, 2);
  // Each query waited for the other: they ran at once, well within the fake's 5 s wait.
  EXPECT_LT(timer.elapsed(), 4000);
}

// The record through its phases, as the queue query without a queue item shows it.
TEST_F(StoreUpdateChannelTest, TheQueueFollowsTheRequestThroughItsPhases) {
  // Kept as the picture of a record that was never used, to be compared whole after the request
  // that finds no update.
  const EncodableValue never = Call("getCurrentPackageStoreQueue");
  EXPECT_EQ(Field(never, "updating"), EncodableValue(false));
  EXPECT_EQ(Field(never, "state"), V(""));
  EXPECT_EQ(Field(never, "operationStatus"), V(""));
  EXPECT_EQ(Field(never, "progress"), EncodableValue(-1.0));

  // No update offered: "noUpdates", and the record stays never-used.
  const EncodableValue none = Call("requestDownloadAndInstallUpdates");
  EXPECT_EQ(Field(none, "state"), V("noUpdates"));
  EXPECT_EQ(Field(none, "accepted"), EncodableValue(false));
  EXPECT_EQ(Call("getCurrentPackageStoreQueue"), never);

  store_.setOfferedUpdates(1);
  const EncodableValue accepted = Call("requestDownloadAndInstallUpdates");
  EXPECT_EQ(Field(accepted, "accepted"), EncodableValue(true));
  EXPECT_EQ(Field(accepted, "state"), V("pending"));
  // Accepting the request does not ask the client to exit.
  EXPECT_EQ(Field(accepted, "shouldExit"), EncodableValue(false));
  EncodableValue queue = Call("getCurrentPackageStoreQueue");
  EXPECT_EQ(Field(queue, "updating"), EncodableValue(true));
  EXPECT_EQ(Field(queue, "state"), V("operation"));
  // An accepted request starts at 0.0 where the unused record had -1.0, even before the first
  // report.
  EXPECT_EQ(Field(queue, "progress"), EncodableValue(0.0));
  EXPECT_EQ(Field(queue, "packageProgress"), EncodableValue(0.0));
  EXPECT_EQ(Field(queue, "updateState"), V("pending"));
  EXPECT_EQ(Field(queue, "operationStatus"), V("running"));

  // Index 0 is the accepted request's operation: the earlier request, which found no update,
  // started none.
  auto operation = store_.operation(0);
  // Reported from another thread, and joined so that the report is made before the query. The
  // numbers are the overall progress 0.42, the package's 0.5 and the state 1, "downloading". A
  // progress report is taken although it names another package.
  std::thread([&] { operation->ReportProgress({"Other.Package_x", 0.42, 0.5, 1}); }).join();
  queue = Call("getCurrentPackageStoreQueue");
  EXPECT_EQ(Field(queue, "progress"), EncodableValue(0.42));
  EXPECT_EQ(Field(queue, "packageProgress"), EncodableValue(0.5));
  EXPECT_EQ(Field(queue, "updateState"), V("downloading"));

  // Completed without a status of this package: progress kept, state from the overall one.
  operation->result = {2, {{"Other.Package_x", 1.0, 1.0, 3}}};
  // The result is filled in before Complete, because the completion reads it.
  std::thread([&] { operation->Complete(AsyncStatus::completed); }).join();
  queue = Call("getCurrentPackageStoreQueue");
  EXPECT_EQ(Field(queue, "updating"), EncodableValue(false));
  EXPECT_EQ(Field(queue, "state"), V("operation"));
  EXPECT_EQ(Field(queue, "operationStatus"), V("completed"));
  // The overall state 2 reads as "deploying". The other package's state 3 would have read
  // "completed", and its 1.0 does not replace the 0.42 either.
  EXPECT_EQ(Field(queue, "updateState"), V("deploying"));
  EXPECT_EQ(Field(queue, "progress"), EncodableValue(0.42));

  // This package's status wins over the overall state.
  Call("requestDownloadAndInstallUpdates");
  // The new request has an operation of its own, at index 1. Its overall state is again 2, but the
  // status under kFamily has state 3, so "completed" is shown and the package progress becomes
  // that status's 0.9.
  store_.operation(1)->result = {2, {{kFamily, 1.0, 0.9, 3}}};
  store_.operation(1)->Complete(AsyncStatus::completed);
  queue = Call("getCurrentPackageStoreQueue");
  EXPECT_EQ(Field(queue, "updateState"), V("completed"));
  EXPECT_EQ(Field(queue, "packageProgress"), EncodableValue(0.9));
}

// Three ways an operation can end without success, each through a fresh request. In the third row
// the operation itself completes but reading its results throws, and that counts as an error with
// the thrown code and message.
TEST_F(StoreUpdateChannelTest, CancelledFailedAndUnreadableCompletions) {
  store_.setOfferedUpdates(1);
  struct Row {
    AsyncStatus status;
    bool results_fail;
    const char* operationStatus;
    const char* updateState;
    const char* errorCode;
    const char* message;
  };
  const Row rows[] = {
      {AsyncStatus::canceled, false, "canceled", "canceled", "CANCELED", ""},
      {AsyncStatus::error, false, "error", "otherError", "0x80073CF9", "Store update async operation failed."},
      {AsyncStatus::completed, true, "error", "otherError", "0x80070005", "Access is denied."},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    Call("requestDownloadAndInstallUpdates");
    // The one fake store keeps the operations of all rows, so row i finds its own at index i.
    auto operation = store_.operation(i);
    // Set in every row, but only the "error" row may show it: cancelling answers "CANCELED", and
    // unreadable results answer with their own code, 0x80070005.
    operation->error_code = 0x80073CF9;
    if (row.results_fail) operation->results_error = StoreRuntimeError(0x80070005, "Access is denied.");
    operation->Complete(row.status);
    const EncodableValue queue = Call("getCurrentPackageStoreQueue");
    EXPECT_EQ(Field(queue, "operationStatus"), V(row.operationStatus)) << i;
    EXPECT_EQ(Field(queue, "updateState"), V(row.updateState)) << i;
    EXPECT_EQ(Field(queue, "errorCode"), V(row.errorCode)) << i;
    EXPECT_EQ(Field(queue, "message"), V(row.message)) << i;
    EXPECT_EQ(Field(queue, "updating"), EncodableValue(false)) << i;
  }
}

TEST_F(StoreUpdateChannelTest, QueueItemsOfThisPackageTellUpdatingAndBlocking) {
  struct Row {
    int state;
    int extended;
    bool updating;
    bool blocking;
    const char* stateName;
    const char* extendedName;
  };
  // Each row holds the item's two numbers and what they must become. "updating" and "blocking" are
  // separate: {0, 3} is downloading and blocks nothing, while {0, 5} is installing and blocks.
  // Paused and error items still count as updating; a completed one does not. Numbers outside the
  // known range, {9, 99}, read "unknown" and set neither flag.
  const Row rows[] = {
      {4, 11, true, false, "paused", "pausedLowBattery"},
      {0, 5, true, true, "active", "activeInstalling"},
      {0, 3, true, false, "active", "activeDownloading"},
      {1, 6, false, false, "completed", "completed"},
      {4, 14, true, true, "paused", "pausedReadyToInstall"},
      {3, 10, true, true, "error", "pausedPackagesInUse"},
      {9, 99, false, false, "unknown", "unknown"},
  };
  for (const Row& row : rows) {
    // The other package's item comes first and is installing, so a channel that took the first
    // item instead of matching the family name would fail the rows that expect no blocking.
    store_.setQueueItems({{"Other.Package_x", 0, 5}, {kFamily, row.state, row.extended}});
    const EncodableValue queue = Call("getCurrentPackageStoreQueue");
    EXPECT_EQ(Field(queue, "updating"), EncodableValue(row.updating)) << row.extendedName;
    EXPECT_EQ(Field(queue, "blockingInstall"), EncodableValue(row.blocking)) << row.extendedName;
    EXPECT_EQ(Field(queue, "state"), V(row.stateName));
    EXPECT_EQ(Field(queue, "extendedState"), V(row.extendedName));
  }
  // When the queue cannot be read, the state is empty and the error code is given, with
  // "supported" still true.
  store_.setFailure(StoreRuntimeError(0x80072EFD, "offline"));
  const EncodableValue failed = Call("getCurrentPackageStoreQueue");
  EXPECT_EQ(Field(failed, "supported"), EncodableValue(true));
  EXPECT_EQ(Field(failed, "state"), V(""));
  EXPECT_EQ(Field(failed, "errorCode"), V("0x80072EFD"));
}

// A second request replaces the first; the first one's late reports and completion
// leave the second's record and operation alone.
TEST_F(StoreUpdateChannelTest, TheReplacedRequestsCompletionLeavesTheSecondRunning) {
  store_.setOfferedUpdates(1);
  Call("requestDownloadAndInstallUpdates");
  Call("requestDownloadAndInstallUpdates");
  // An assertion that ends the test, because the lines below use both operations.
  ASSERT_EQ(store_.operationCount(), 2u);
  // The second operation reports first and the replaced one afterwards. If the late calls got
  // through, the progress would be 0.9 and the status "canceled" instead of 0.3 and "running".
  store_.operation(1)->ReportProgress({kFamily, 0.3, 0.3, 1});
  store_.operation(0)->ReportProgress({kFamily, 0.9, 0.9, 2});
  store_.operation(0)->Complete(AsyncStatus::canceled);
  EncodableValue queue = Call("getCurrentPackageStoreQueue");
  EXPECT_EQ(Field(queue, "updating"), EncodableValue(true));
  EXPECT_EQ(Field(queue, "operationStatus"), V("running"));
  EXPECT_EQ(Field(queue, "progress"), EncodableValue(0.3));
  EXPECT_EQ(Field(queue, "errorCode"), V(""));

  // The second operation's own completion must still count after the first one's was ignored.
  store_.operation(1)->Complete(AsyncStatus::canceled);
  queue = Call("getCurrentPackageStoreQueue");
  EXPECT_EQ(Field(queue, "updating"), EncodableValue(false));
  EXPECT_EQ(Field(queue, "operationStatus"), V("canceled"));
}

TEST_F(StoreUpdateChannelTest, PackageUpdatingEventsReachTheListenerOnlyWhileItListens) {
  // The method registers the handler before any listen; a notification then is dropped.
  EXPECT_EQ(Call("startPackageUpdateListener"), EncodableValue(true));
  std::vector<EncodableValue> events;
  // This 1.0 must not be kept for a later listener: the count of exactly 2 events further down
  // would be 3 if it were.
  store_.NotifyPackageUpdating(1.0);
  Spin(30);

  engine::EventStream stream(engine_.app_messenger(), kStoreUpdateEventChannel);
  stream.Listen(EncodableValue(), [&](const EncodableValue& event) { events.push_back(event); });
  // Listening twice must not double anything: two notifications give two events, not four, and the
  // store still has one subscription.
  stream.Listen(EncodableValue(), [&](const EncodableValue& event) { events.push_back(event); });
  EXPECT_EQ(store_.subscriptionCount(), 1);
  // The notifications come from another thread and must arrive in the order they were made.
  std::thread([&] {
    store_.NotifyPackageUpdating(37.5);
    store_.NotifyPackageUpdating(0.375);
  }).join();
  ASSERT_TRUE(SpinUntil([&] { return events.size() >= 2; }));
  // Two events are already there; the extra time lets a duplicate show itself before the exact
  // count.
  Spin(30);
  ASSERT_EQ(events.size(), 2u);
  // Progress is passed on unscaled: 37.5 stays 37.5 and 0.375 stays 0.375, with no conversion
  // between percent and fraction.
  EXPECT_EQ(events[0], EncodableValue(EncodableMap{{V("event"), V("packageUpdating")},
                                                   {V("progress"), EncodableValue(37.5)}}));
  EXPECT_EQ(Field(events[1], "progress"), EncodableValue(0.375));

  // Cancelling stops delivery but not the store subscription: the 50.0 is dropped, and after the
  // next Listen the 60.0 arrives with the subscription count still 1.
  stream.Cancel();
  store_.NotifyPackageUpdating(50.0);
  Spin(30);
  EXPECT_EQ(events.size(), 2u);
  stream.Listen(EncodableValue(), [&](const EncodableValue& event) { events.push_back(event); });
  Spin(30);  // the listen reaches the native side on the loop
  store_.NotifyPackageUpdating(60.0);
  EXPECT_TRUE(SpinUntil([&] { return events.size() >= 3; }));
  EXPECT_EQ(events.size(), 3u);
  EXPECT_EQ(store_.subscriptionCount(), 1);
}

// A failed attempt must not be remembered as done. The first call answers false; once the failure
// is cleared the same call subscribes and answers true, leaving one subscription.
TEST_F(StoreUpdateChannelTest, AFailedSubscriptionIsTriedAgainLater) {
  store_.setFailure(StoreRuntimeError(0x80070490, "not found"));
  EXPECT_EQ(Call("startPackageUpdateListener"), EncodableValue(false));
  store_.setFailure(std::nullopt);
  EXPECT_EQ(Call("startPackageUpdateListener"), EncodableValue(true));
  EXPECT_EQ(store_.subscriptionCount(), 1);
}

}  // namespace
}  // namespace runner::store
