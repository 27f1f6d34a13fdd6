#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <sstream>

#include "engine/engine.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "logging/kq_log.h"
#include "logging/kq_log_config.h"
#include "logging/log_coder.h"
#include "logging/p2p_log.h"

namespace {

namespace fs = std::filesystem;
using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

// The native side of the log plugin and of the app information, as the app sees them.
class NativeLogSide {
 public:
  explicit NativeLogSide(engine::BinaryMessenger* native)
      : logMethods_(native, "kq_log/method"), logEvents_(native, "kq_log/event"), appInfo_(native, "app_info") {
    logMethods_.SetMethodCallHandler([this](const engine::MethodCall& call, auto result) {
      calls.push_back(call.method_name());
      arguments.push_back(*call.arguments());
      result->Success();
    });
    logEvents_.SetStreamHandler(std::make_unique<engine::StreamHandlerFunctions>(
        [this](const EncodableValue*, std::unique_ptr<engine::EventSink> events) {
          ++listens;
          sink = std::move(events);
          return nullptr;
        },
        [this](const EncodableValue*) {
          sink.reset();
          return nullptr;
        }));
    appInfo_.SetMethodCallHandler([this](const engine::MethodCall&, auto result) {
      result->Success(EncodableMap{{"appName", "Corvane"}, {"vlog", vlog}});
    });
  }

  std::vector<std::string> calls;
  std::vector<EncodableValue> arguments;
  std::unique_ptr<engine::EventSink> sink;
  int listens = 0;
  std::string vlog = "1";

 private:
  engine::MethodChannel logMethods_;
  engine::EventChannel logEvents_;
  engine::MethodChannel appInfo_;
};

std::vector<std::string> decodedLines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(logDecode(line).value_or("undecodable"));
  return lines;
}

class KQLogNativeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    KQLog::setVlog(false);
    KQLog::init({.folder = fs::path(dir_.path().toStdString()), .messenger = engine_.app_messenger()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return native_.sink && KQLog::vlog() && !native_.calls.empty(); }));
  }
  void TearDown() override {
    KQLog::shutdown();
    KQLog::setVlog(false);
  }

  QTemporaryDir dir_;
  engine::Engine engine_;
  NativeLogSide native_{engine_.native_messenger()};
};

TEST_F(KQLogNativeTest, StartSetsTheNativeLevelAndTakesTheConsoleFlag) {
  ASSERT_EQ(native_.calls, (std::vector<std::string>{"kq_log_set_level"}));
  const EncodableValue levelZero(EncodableList{EncodableValue(int32_t{0})});
  EXPECT_TRUE(native_.arguments[0] == levelZero) << engine::ToDebugString(native_.arguments[0]);
  native_.vlog = "0";
  KQLog::init({.folder = fs::path(dir_.path().toStdString()), .messenger = engine_.app_messenger()});
  EXPECT_TRUE(QTest::qWaitFor([] { return !KQLog::vlog(); }));
  EXPECT_EQ(native_.listens, 1);
}

TEST_F(KQLogNativeTest, NativeTextEventsAreFiledAndOthersIgnored) {
  native_.sink->Success(EncodableValue("native line one"));
  native_.sink->Success(EncodableValue());
  native_.sink->Success(EncodableValue(int32_t{7}));
  native_.sink->Success(EncodableValue("native line two"));
  EXPECT_TRUE(QTest::qWaitFor([] { return KQLog::logFileSize() == 2 * 20; }));
  KQLog::flush();
  EXPECT_EQ(decodedLines(KQLog::logFile()), (std::vector<std::string>{"native line one", "native line two"}));
}

TEST_F(KQLogNativeTest, P2pLogResetsThenFlushesAndKnowsNoFile) {
  native_.calls.clear();
  bool reset = false;
  P2pLog::fileResetNow([&] { reset = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return reset; }));
  EXPECT_EQ(native_.calls, (std::vector<std::string>{"kq_p2p_file_reset", "kq_p2p_file_flash"}));

  std::optional<std::optional<fs::path>> file;
  P2pLog::getLogFile([&](std::optional<fs::path> f) { file = f; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return file.has_value(); }));
  EXPECT_FALSE(file->has_value());
  EXPECT_EQ(native_.calls.back(), "kq_p2p_file_flash");
}

}  // namespace
