// The drag service over the channel: what "startDrag" sends and how its answers
// count, and the runner's drop calls reaching the target handler (or answered with
// nothing without one).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "await_task.h"
#include "engine/engine.h"
#include "engine/method_channel.h"
#include "live_extension/drag/cross_window_drag_service.h"
#include "live_extension/page/live_extension_cross_window_drop.h"
#include "live_extension/page/live_extension_window_page_state.h"

namespace live_extension {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using Json = nlohmann::json;

// Both ends run on one engine: the service speaks through the app messenger, and the test plays
// the runner on the native one.
class DragServiceTest : public ::testing::Test {
 protected:
  DragServiceTest() {
    engine::MethodChannel(engine_.native_messenger(), WindowsCrossWindowDragService::kChannel)
        .SetMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
          // A call without arguments is recorded with a null value, so the list has one entry for
          // each call.
          calls_.push_back({call.method_name(), call.arguments() ? *call.arguments() : EncodableValue()});
          // With no reply set, the call is recorded but left unanswered.
          if (reply_) reply_(*result);
        });
  }
  // A call of the runner to the app side; its answer once it came.
  std::optional<EncodableValue> fromRunner(const std::string& method, std::unique_ptr<EncodableValue> arguments) {
    // Shared with the callback, so an answer that comes after the time limit still has a place to
    // go.
    auto answer = std::make_shared<std::optional<EncodableValue>>();
    // Only success has a callback. An answer with nothing gives a null value, while an error or no
    // answer gives an empty optional after five seconds, so the two cannot be confused in a
    // comparison.
    engine::MethodChannel(engine_.native_messenger(), WindowsCrossWindowDragService::kChannel)
        .InvokeMethod(method, std::move(arguments),
                      std::make_unique<engine::MethodResultFunctions>(
                          [answer](const EncodableValue& value) { *answer = value; }, nullptr, nullptr));
    QElapsedTimer timer;
    timer.start();
    while (!*answer && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return *answer;
  }

  struct Call {
    std::string method;
    EncodableValue arguments;
  };
  engine::Engine engine_;
  std::vector<Call> calls_;
  std::function<void(engine::MethodResult&)> reply_;
  // The messenger is fetched through the lambda when the service needs it; engine_ is declared
  // earlier and so outlives the service.
  WindowsCrossWindowDragService service_{[this] { return engine_.app_messenger(); }};
};

// A missing key gives a null value that lives as long as the process, so the returned reference
// stays valid. A value that is not a map makes std::get throw.
const EncodableValue& at(const EncodableValue& map, const char* key) {
  static const EncodableValue none;
  const auto& entries = std::get<EncodableMap>(map);
  const auto found = entries.find(EncodableValue(key));
  return found == entries.end() ? none : found->second;
}

TEST_F(DragServiceTest, StartDragSendsThePayloadTextAndCountsOnlyATrueAnswer) {
  EXPECT_EQ(testsupport::awaitTask(service_.startDrag({}, true)), false);
  EXPECT_TRUE(calls_.empty()) << "an empty map is never sent";

  const QVariantMap payload{{"deviceId", "CAM1"}, {"label", "Front door"}, {"channel", 2}};
  struct Row {
    const char* what;
    std::function<void(engine::MethodResult&)> reply;
    bool answer;
  };
  // Only a real boolean true counts as a drop; the text "true", an empty answer and both kinds of
  // failure all come out false.
  const Row rows[] = {
      {"dropped", [](engine::MethodResult& r) { r.Success(EncodableValue(true)); }, true},
      {"not dropped", [](engine::MethodResult& r) { r.Success(EncodableValue(false)); }, false},
      {"no answer", [](engine::MethodResult& r) { r.Success(); }, false},
      {"a text", [](engine::MethodResult& r) { r.Success(EncodableValue("true")); }, false},
      {"an error", [](engine::MethodResult& r) { r.Error("invalid_payload", "拖放数据为空或超过安全长度"); }, false},
      {"not implemented", [](engine::MethodResult& r) { r.NotImplemented(); }, false},
  };
  for (const auto& row : rows) {
    calls_.clear();
    reply_ = row.reply;
    // The expected answer doubles as the flag, so the rows send it once as true and five times as
    // false, and the check below sees both values arrive.
    EXPECT_EQ(testsupport::awaitTask(service_.startDrag(payload, row.answer)), row.answer) << row.what;
    // Fatal, because the next lines read the first entry.
    ASSERT_EQ(calls_.size(), 1u) << row.what;
    EXPECT_EQ(calls_[0].method, "startDrag");
    const auto* text = std::get_if<std::string>(&at(calls_[0].arguments, "payload"));
    ASSERT_NE(text, nullptr) << row.what;
    // Compared as parsed JSON, so the order of the keys in the text does not matter.
    EXPECT_EQ(Json::parse(*text), (Json{{"deviceId", "CAM1"}, {"label", "Front door"}, {"channel", 2}}));
    EXPECT_EQ(at(calls_[0].arguments, "requireDropTargetUnderCursor"), EncodableValue(row.answer)) << row.what;
  }
}

TEST_F(DragServiceTest, TheRunnersDropCallsReachTheTargetHandlerWhileOneIsSet) {
  // Builds new arguments for each call, since sending gives them away. The entry with the number 3
  // as its key is there to be dropped.
  const auto arguments = [] {
    return std::make_unique<EncodableValue>(EncodableMap{{EncodableValue("payload"), EncodableValue("{\"deviceId\":\"a\"}")},
                                                         {EncodableValue("x"), EncodableValue(12.5)},
                                                         {EncodableValue("y"), EncodableValue(int32_t{7})},
                                                         {EncodableValue(int32_t{3}), EncodableValue("not a text key")}});
  };
  std::vector<std::pair<std::string, Json>> seen;
  // seen is captured by reference, so it has to outlive the handler, which is cleared before the
  // test ends.
  service_.setTargetHandler([&seen](std::string method, Json data) -> QCoro::Task<bool> {
    // Worked out before the name is moved into the list, as the name may not be read afterwards.
    const bool welcome = method == "dragOver";
    seen.emplace_back(std::move(method), std::move(data));
    co_return welcome;
  });
  EXPECT_EQ(fromRunner("dragOver", arguments()), EncodableValue(true));
  EXPECT_EQ(fromRunner("drop", arguments()), EncodableValue(false));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, "dragOver");
  // Three of the four entries arrive: the double stays 12.5, the 32-bit 7 stays a number, and the
  // one without a text key is gone.
  EXPECT_EQ(seen[0].second, (Json{{"payload", "{\"deviceId\":\"a\"}"}, {"x", 12.5}, {"y", 7}}));
  EXPECT_EQ(seen[1].first, "drop");

  // Arguments that are not a map, and no handler, are answered with nothing.
  EXPECT_EQ(fromRunner("dragOver", std::make_unique<EncodableValue>("x")), EncodableValue());
  service_.setTargetHandler({});
  EXPECT_FALSE(service_.hasTargetHandler());
  EXPECT_EQ(fromRunner("dragEnter", arguments()), EncodableValue());
  // Neither of the last two calls got as far as the handler.
  EXPECT_EQ(seen.size(), 2u);
}

// The window page's registration: the runner's calls reach the page state's drop
// handling while it lives (a drop on no cell ends in the notice), and nothing after.
TEST_F(DragServiceTest, TheWindowPagesDropsArriveWhileItsRegistrationLives) {
  std::vector<QString> notices;
  ExtensionPageNeeds needs;
  needs.snack = [&notices](const QString& text) { notices.push_back(text); };
  // The picture covers x from 0 to 800, so a point at 10, 10 lies in the first cell and one at
  // 900, 10 lies to the right of every cell.
  needs.videoSurface = [] { return std::optional<QRectF>(QRectF(0, 0, 800, 450)); };
  LiveExtensionWindowPageState state(1, std::move(needs));
  const auto at = [](double x, double y) {
    return std::make_unique<EncodableValue>(EncodableMap{{EncodableValue("payload"), EncodableValue("{\"deviceId\":\"a\"}")},
                                                         {EncodableValue("x"), EncodableValue(x)},
                                                         {EncodableValue("y"), EncodableValue(y)}});
  };
  {
    // Sets the handler for this block only; its end clears it while state lives on, so the checks
    // after the block show the effect of the registration alone.
    CrossWindowDropRegistration registration(service_, state);
    EXPECT_EQ(fromRunner("dragEnter", at(10, 10)), EncodableValue(true));
    EXPECT_TRUE(state.crossWindowDragActive.value());
    EXPECT_EQ(state.crossWindowDragHoveredLocalIndex.value(), 0);
    // Leaving the cells makes the answer false and the hovered index -1, but the drag itself is
    // not over until the drop.
    EXPECT_EQ(fromRunner("dragOver", at(900, 10)), EncodableValue(false));
    EXPECT_EQ(state.crossWindowDragHoveredLocalIndex.value(), -1);
    // A drop outside still ends the drag, and it adds the one notice counted below.
    EXPECT_EQ(fromRunner("drop", at(900, 10)), EncodableValue(false));
    EXPECT_FALSE(state.crossWindowDragActive.value());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(service_.hasTargetHandler());
  }
  EXPECT_FALSE(service_.hasTargetHandler());
  EXPECT_EQ(fromRunner("dragEnter", at(10, 10)), EncodableValue());
  // The same point that began a drag above now leaves the state untouched.
  EXPECT_FALSE(state.crossWindowDragActive.value());
}

}  // namespace
}  // namespace live_extension
