/*
 * Calls the runner's channels from the app's side and checks what comes back.
 * RegisterRunnerChannels runs once, on one engine that all tests share, and Call reduces an answer
 * to a Reply with its kind and value. Method calls are covered for the device, time zone,
 * identifier and store channels. File drops go the other way, as events that reach the app only
 * while a listener is attached, so that test waits for each attach and detach to arrive before it
 * sends the next drop.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <optional>

#include "channel_call.h"
#include "engine/engine.h"
#include "engine/event_stream.h"
#include "platform_shims.h"
#include "event_sink_holder.h"
#include "runner_channels.h"

namespace runner {
namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

// Listening, cancelling and events take effect through the event loop, so tests wait here for up
// to 5 seconds. The condition is tested once more at the end, so the result tells whether it holds
// now and not whether time ran out.
bool SpinUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

// What the app logic gets back from one call.
struct Reply {
  enum class Kind { none, success, error, notImplemented } kind = Kind::none;
  EncodableValue value;
};

// The runner channels are process-wide, so one engine serves every test here.
engine::Engine& SharedEngine() {
  // A function-local static is initialized once, which keeps the registration to a single run. The
  // engine is not deleted and lives until the process ends.
  static auto* engine = [] {
    auto* e = new engine::Engine;
    RegisterRunnerChannels(e);
    return e;
  }();
  return *engine;
}

Reply Call(const std::string& channel, const std::string& method) {
  const auto answer = testsupport::CallChannel(SharedEngine().app_messenger(), channel, method, nullptr);
  EXPECT_TRUE(answer.answered) << channel << " " << method;
  if (answer.success) return {Reply::Kind::success, *answer.success};
  if (answer.notImplemented) return {Reply::Kind::notImplemented, {}};
  // An answer that is neither a success nor notImplemented is an error; with no answer the kind
  // stays none, after the check above has already failed.
  return {answer.answered ? Reply::Kind::error : Reply::Kind::none, {}};
}

TEST(PlatformShims, AnswersByChannelAndMethod) {
  struct Case {
    std::string channel, method;
    Reply::Kind kind;
  };
  // A channel that does not exist gives the same kind as an unknown method on a known one. Names
  // must match exactly: isSupport is answered, isSupported is not.
  const std::vector<Case> cases = {
      {"plugins.fluxor.io/device_info", "getAndroidDeviceInfo", Reply::Kind::success},
      {"plugins.fluxor.io/device_info", "getIosDeviceInfo", Reply::Kind::success},
      {"plugins.fluxor.io/device_info", "getLinuxDeviceInfo", Reply::Kind::notImplemented},
      {"fluxor_native_timezone", "getLocalTimezone", Reply::Kind::success},
      {"fluxor_native_timezone", "getAvailableTimezones", Reply::Kind::success},
      {"fluxor_msa_sdk", "getOAID", Reply::Kind::success},
      {"fluxor_msa_sdk", "isSupport", Reply::Kind::success},
      {"fluxor_msa_sdk", "isSupported", Reply::Kind::notImplemented},
      {"no_such_runner_channel", "anything", Reply::Kind::notImplemented},
  };
  for (const auto& c : cases) EXPECT_EQ(Call(c.channel, c.method).kind, c.kind) << c.channel << " " << c.method;

  EXPECT_EQ(Call("fluxor_msa_sdk", "getOAID").value, EncodableValue(""));
  EXPECT_EQ(Call("fluxor_msa_sdk", "isSupport").value, EncodableValue(false));
  const auto android = Call("plugins.fluxor.io/device_info", "getAndroidDeviceInfo").value;
  EXPECT_EQ(android, EncodableValue(BuildAndroidDeviceInfo()));
  // A reference into android, which therefore has to outlive map and version. The iOS map below is
  // copied instead, because its reply is a temporary.
  const auto& map = std::get<EncodableMap>(android);
  EXPECT_EQ(map.size(), 21u);
  EXPECT_EQ(*engine::FindKey(map, "isPhysicalDevice"), EncodableValue(true));
  const auto& version = std::get<EncodableMap>(*engine::FindKey(map, "version"));
  EXPECT_EQ(version.size(), 7u);
  // The type is part of the comparison, hence the explicit int32_t.
  EXPECT_EQ(*engine::FindKey(version, "sdkInt"), EncodableValue(int32_t{29}));
  const auto ios = std::get<EncodableMap>(Call("plugins.fluxor.io/device_info", "getIosDeviceInfo").value);
  EXPECT_EQ(ios.size(), 8u);
  // On iOS this is the string "true", while the Android map holds a boolean.
  EXPECT_EQ(*engine::FindKey(ios, "isPhysicalDevice"), EncodableValue("true"));
}

TEST(PlatformShims, TimeZoneIsTheSystemZoneIdWithOffsetTableAsFallback) {
  // Fixes the zone, so that the result does not depend on the machine.
  qputenv("TZ", "America/New_York");
  EXPECT_EQ(LocalTimezoneName(), "America/New_York");
  const auto zones = Call("fluxor_native_timezone", "getAvailableTimezones").value;
  EXPECT_EQ(zones, EncodableValue(EncodableList{EncodableValue("UTC"), EncodableValue("America/New_York")}));

  // Offsets are minutes east of UTC: 330 is 5 h 30 min and gives Asia/Kolkata. An offset without
  // an entry, such as 60 or 345, gives UTC.
  const std::vector<std::pair<int, std::string>> table = {
      {330, "Asia/Kolkata"},       {480, "Asia/Shanghai"},   {540, "Asia/Tokyo"},
      {-300, "America/New_York"},  {-360, "America/Chicago"}, {-420, "America/Denver"},
      {-480, "America/Los_Angeles"}, {0, "UTC"},             {60, "UTC"},
      {-240, "UTC"},               {345, "UTC"},
  };
  for (const auto& [offset, name] : table) EXPECT_EQ(TimezoneNameForOffset(offset), name) << offset;
}

TEST(FileOpenerEvents, DropsReachTheLastListenerAsOneList) {
  SharedEngine();
  std::vector<EncodableValue> first_events, second_events;
  engine::EventStream first(SharedEngine().app_messenger(), kFileOpenerEventChannel);
  first.Listen(EncodableValue(), [&](const EncodableValue& e) { first_events.push_back(e); });
  // Until the listen call has reached the runner there is no sink, and a drop would be lost.
  ASSERT_TRUE(SpinUntil([] { return FileOpenerEventSink().HasSink(); }));

  // Four paths go in and one event with three comes out: the empty path is left out and the order
  // is kept.
  NotifyFilesDropped({"/tmp/a.kq", "", "/tmp/b c.mp4", "/tmp/中.kq"});
  ASSERT_TRUE(SpinUntil([&] { return first_events.size() == 1; }));
  EXPECT_EQ(first_events[0], EncodableValue(EncodableList{EncodableValue("/tmp/a.kq"), EncodableValue("/tmp/b c.mp4"),
                                                          EncodableValue("/tmp/中.kq")}));

  NotifyFilesDropped({"", ""});  // nothing usable: nothing sent
  first.Cancel();
  ASSERT_TRUE(SpinUntil([] { return !FileOpenerEventSink().HasSink(); }));
  NotifyFilesDropped({"/tmp/lost.kq"});  // no listener: dropped

  engine::EventStream second(SharedEngine().app_messenger(), kFileOpenerEventChannel);
  second.Listen(EncodableValue(), [&](const EncodableValue& e) { second_events.push_back(e); });
  ASSERT_TRUE(SpinUntil([] { return FileOpenerEventSink().HasSink(); }));
  NotifyFilesDropped({"/tmp/c.kq"});
  ASSERT_TRUE(SpinUntil([&] { return second_events.size() == 1; }));
  // One more round, so that an event still on its way to the cancelled listener would show up in
  // the count below.
  QCoreApplication::processEvents();
  EXPECT_EQ(first_events.size(), 1u);
  second.Cancel();
}

// This system has no package identity: the Store channels are there and say so.
TEST(StoreUpdateChannels, AreRegisteredAndAnswerNotPackaged) {
  EXPECT_EQ(Call("app_store_update", "isPackaged").value, EncodableValue(false));
  const auto identity = Call("app_store_update", "getCurrentPackageIdentity").value;
  // The missing package is reported inside a successful reply, as a map with an errorCode, and not
  // as a channel error.
  EXPECT_EQ(*engine::FindKey(std::get<EncodableMap>(identity), "errorCode"), EncodableValue("NOT_PACKAGED"));
  EXPECT_EQ(Call("app_store_update", "startPackageUpdateListener").value, EncodableValue(false));
}

}  // namespace
}  // namespace runner
