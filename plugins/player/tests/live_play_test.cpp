// Live play through the plugin's method channel: camsim streams over P2P, the
// compositor under the test display, events on the live event channel, the page
// texture pulled through the engine, snapshots checked with ffprobe, live
// recording read back, and the end of a stream that breaks down.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "basedeps/main_thread_runner.h"
#include "camsim_fixture.h"
#include "engine/engine.h"
#include "engine/event_stream.h"
#include "engine/method_channel.h"
#include "engine/method_result.h"
#include "media/record_file_reader.h"
#include "p2p/command_wire.h"
#include "p2p/p2p_client.h"
#include "plugin/desk_player_plugin.h"
#include "plugin/kq_duration.h"
#include "scene/video_layout_manager.h"

namespace livetest {
namespace {

using engine::EncodableList;
using engine::EncodableValue;
namespace fs = std::filesystem;

constexpr int kCanvasWidth = 640;
constexpr int kCanvasHeight = 360;
// Layout 1 (2 × 2): cell 0 is the top-left quarter of the canvas.
constexpr int kCellWidth = kCanvasWidth / 2;
constexpr int kCellHeight = kCanvasHeight / 2;

class QueuedRunner : public IMainThreadRunner {
 public:
  void post(Task task) override {
    if (!task) return;
    if (isMainThread()) return task();
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
  }
  bool isMainThread() const override { return QThread::currentThread() == QCoreApplication::instance()->thread(); }
  uint32_t scheduleOnce(Task, int32_t) override { return 0; }
  uint32_t scheduleRepeating(Task, int32_t) override { return 0; }
  bool cancel(uint32_t) override { return false; }
  void cancelAll() override {}
};

bool WaitUntil(const std::function<bool()>& done, int seconds = 15) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  return true;
}

void Pump(int ms) {
  WaitUntil([] { return false; }, 0);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
}

// Width and height of a picture file as ffprobe reports them; {0, 0} when it cannot.
std::pair<int, int> ProbeSize(const fs::path& file) {
  QProcess probe;
  probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height,codec_name",
                          "-of", "csv=p=0", QString::fromStdString(file.string())});
  if (!probe.waitForFinished(20000) || probe.exitCode() != 0) return {0, 0};
  const QStringList fields = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().split(',');
  if (fields.size() != 3 || fields[0] != "mjpeg") return {0, 0};
  return {fields[1].toInt(), fields[2].toInt()};
}

struct Event {
  std::string name;
  int64_t a = 0;
  int64_t b = 0;
  int64_t c = 0;
  int64_t d = 0;
};

class LivePlayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* display = std::getenv("CORVANE_TEST_DISPLAY");
    if (display == nullptr || *display == '\0') return;
    setenv("DISPLAY", display, 1);
    configHome_ = new QTemporaryDir();
    setenv("XDG_CONFIG_HOME", configHome_->path().toUtf8().constData(), 1);
    IMainThreadRunner::setInstance(std::make_unique<QueuedRunner>());
    engine_ = new engine::Engine();
    player::VideoLayoutManager::GetInstance()->SetCanvas(player::CanvasSettings{kCanvasWidth, kCanvasHeight, 15});
    player::DeskPlayerPlugin::RegisterWithRegistrar(engine_->GetRegistrarForPlugin("DeskPlayerPluginCApi"));
    const std::string app_path = QCoreApplication::applicationDirPath().toStdString();
    started_ = Call("initialOBS", EncodableList{EncodableValue(app_path), EncodableValue(96.0), EncodableValue(""),
                                                EncodableValue(""), EncodableValue(int32_t{64}),
                                                EncodableValue(int32_t{16}), EncodableValue(int32_t{16})}) ==
               EncodableValue(true);
    engine::EncodableMap user{{EncodableValue("id"), EncodableValue("u1")}};
    Call("updateUserInfo", EncodableValue(user));
    events_ = new std::vector<EncodableValue>();
    stream_ = new engine::EventStream(engine_->app_messenger(), "app_live_player_eChannel");
    stream_->Listen(EncodableValue("create_live_palyer_event"),
                    [](const EncodableValue& e) { events_->push_back(e); });
  }

  void SetUp() override {
    if (engine_ == nullptr) GTEST_SKIP() << "CORVANE_TEST_DISPLAY is not set";
    ASSERT_TRUE(started_);
    events_->clear();
  }

  static EncodableValue Call(const std::string& method, EncodableValue arguments) {
    engine::MethodChannel channel(engine_->app_messenger(), "app_player_desktop");
    auto answer = std::make_shared<std::pair<bool, EncodableValue>>();
    channel.InvokeMethod(method, std::make_unique<EncodableValue>(std::move(arguments)),
                         std::make_unique<engine::MethodResultFunctions>(
                             [answer](const EncodableValue& v) {
                               answer->second = v;
                               answer->first = true;
                             },
                             [answer](const std::string&, const std::string&, const EncodableValue&) {
                               answer->first = true;
                             },
                             [answer] { answer->first = true; }));
    EXPECT_TRUE(WaitUntil([&] { return answer->first; })) << method;
    return answer->second;
  }
  static EncodableValue Call(const std::string& method, EncodableList arguments) {
    return Call(method, EncodableValue(std::move(arguments)));
  }

  // The live events of `handle` received so far.
  static std::vector<Event> Events(int64_t handle, const std::string& name = {}) {
    std::vector<Event> out;
    for (const EncodableValue& value : *events_) {
      const auto* list = value.GetIf<EncodableList>();
      if (list == nullptr || list->size() != 6 || (*list)[0].LongValue() != handle) continue;
      Event e{std::get<std::string>((*list)[1]), (*list)[2].LongValue(), (*list)[3].LongValue(),
              (*list)[4].LongValue(), (*list)[5].LongValue()};
      if (name.empty() || e.name == name) out.push_back(e);
    }
    return out;
  }
  static bool WaitForEvent(int64_t handle, const std::string& name, size_t count = 1, int seconds = 15) {
    return WaitUntil([&] { return Events(handle, name).size() >= count; }, seconds);
  }

  // Connects a client handle to a camsim device, logs in and starts its stream.
  static int64_t Connect(const testsupport::CamsimFixture& camsim, const std::string& device, const std::string& start) {
    int64_t handle = 0;
    EXPECT_EQ(p2p_client_create(device.c_str(), &handle), P2P_OK);
    EXPECT_EQ(p2p_client_connect(handle, camsim.initString().c_str(), 5000), P2P_OK);
    Send(handle, p2p::wire::encodeCommand(p2p::wire::kRequestLogin, p2p::wire::encodeLogin("admin", "pw")));
    if (!start.empty()) Send(handle, start);
    return handle;
  }
  static void Send(int64_t handle, const std::string& message) {
    EXPECT_EQ(p2p_client_write(handle, 0, message.data(), static_cast<int>(message.size())),
              static_cast<int>(message.size()));
  }

  // The page texture of live layout 1 page 0, pulled at the canvas size.
  static int64_t PageTexture() {
    const EncodableValue id = Call("renderRegisterScene2", EncodableList{EncodableValue(int32_t{0}),
                                                                        EncodableValue(int32_t{1}),
                                                                        EncodableValue(int32_t{0}),
                                                                        EncodableValue(int32_t{0})});
    return id.LongValue();
  }
  static std::vector<uint8_t> PullCell(int64_t texture_id) {
    const engine::PixelBuffer* frame = engine_->texture_source()->CopyFrame(texture_id, kCanvasWidth, kCanvasHeight);
    if (frame == nullptr || frame->width != static_cast<size_t>(kCanvasWidth)) return {};
    std::vector<uint8_t> cell;
    cell.reserve(static_cast<size_t>(kCellWidth) * kCellHeight * 4);
    for (int y = 0; y < kCellHeight; ++y) {
      const uint8_t* row = frame->buffer + static_cast<size_t>(y) * frame->width * 4;
      cell.insert(cell.end(), row, row + kCellWidth * 4);
    }
    return cell;
  }
  static double MeanDifference(const std::vector<uint8_t>& x, const std::vector<uint8_t>& y) {
    if (x.size() != y.size() || x.empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < x.size(); ++i) sum += std::abs(int(x[i]) - int(y[i]));
    return sum / x.size();
  }

  static fs::path UserDir() { return player::VideoLayoutManager::GetInstance()->userDir(); }

  static inline engine::Engine* engine_ = nullptr;
  static inline QTemporaryDir* configHome_ = nullptr;
  static inline bool started_ = false;
  static inline std::vector<EncodableValue>* events_ = nullptr;
  static inline engine::EventStream* stream_ = nullptr;
};

nlohmann::json CameraFixture(const std::string& id) {
  return {{"id", id}, {"password", "pw"}, {"media", {{"width", 320}, {"height", 240}, {"fps", 15}}}};
}

const std::string kStartVideo = p2p::wire::encodeCommand(p2p::wire::kRequestCgi, "livestream.cgi?streamid=10&substream=1&");

TEST_F(LivePlayTest, ACameraPlaysPausesSnapshotsRecordsAndBreaksDown) {
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {CameraFixture("CAM1")}}}, &error);
  ASSERT_TRUE(camsim) << error;
  const int64_t handle = Connect(*camsim, "CAM1", kStartVideo);
  engine::EncodableMap info{{EncodableValue("clientPtr"), EncodableValue(handle)},
                            {EncodableValue("id"), EncodableValue("CAM1")}};
  ASSERT_EQ(Call("updateDeviceInfo", EncodableValue(info)), EncodableValue(true));
  const int64_t page = PageTexture();
  ASSERT_GT(page, 0);

  ASSERT_EQ(Call("livePlay", EncodableList{EncodableValue(handle), EncodableValue(EncodableList{EncodableValue(0)}),
                                           EncodableValue(int64_t{-1})}),
            EncodableValue(true));
  ASSERT_TRUE(WaitForEvent(handle, "LivePauseState"));
  const std::vector<Event> first = Events(handle);
  ASSERT_GE(first.size(), 2u);
  EXPECT_EQ(first[0].name, "LivePlayOK");
  const int64_t cell_id = first[0].a;
  EXPECT_GE(cell_id, 2027);
  EXPECT_EQ(first[0].b, 0);  // position
  EXPECT_EQ(first[0].c, 0);  // channel
  EXPECT_EQ(first[1].name, "LivePauseState");
  EXPECT_EQ(first[1].a, cell_id);
  EXPECT_EQ(first[1].b, 0);

  // The cell shows the moving test pattern: pictures differ over time.
  std::vector<uint8_t> before;
  ASSERT_TRUE(WaitUntil([&] {
    before = PullCell(page);
    return !before.empty() && before[(kCellHeight / 2 * kCellWidth + kCellWidth / 2) * 4] != 0x20;
  }));
  Pump(700);
  EXPECT_GT(MeanDifference(before, PullCell(page)), 0.5) << "the stream moves";

  // Pause freezes the cell; resume reports 0.
  Call("setPause", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(true), EncodableValue(-1)});
  ASSERT_TRUE(WaitUntil([&] {
    for (const Event& e : Events(handle, "LivePauseState")) {
      if (e.b == 1) return true;
    }
    return false;
  }));
  Pump(300);
  const std::vector<uint8_t> frozen = PullCell(page);
  Pump(700);
  EXPECT_LT(MeanDifference(frozen, PullCell(page)), 0.5) << "a paused cell keeps its picture";

  // Two requests while paused (no capture runs): only the second is written.
  const fs::path shots = UserDir() / "shots";
  fs::create_directories(shots);
  Call("snapshot", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(0),
                                 EncodableValue((shots / "first.jpg").string()), EncodableValue(1.0)});
  Call("snapshot", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(0),
                                 EncodableValue((shots / "half.jpg").string()), EncodableValue(0.5)});
  Call("setPause", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(false), EncodableValue(-1)});
  ASSERT_TRUE(WaitUntil([&] { return Events(handle, "LivePauseState").back().b == 0 && fs::exists(shots / "half.jpg"); }));
  Pump(300);
  EXPECT_FALSE(fs::exists(shots / "first.jpg"));
  EXPECT_EQ(ProbeSize(shots / "half.jpg"), std::make_pair(kCellWidth / 2, kCellHeight / 2));

  Call("snapshot", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(0),
                                 EncodableValue((shots / "original.jpg").string()), EncodableValue(1.0),
                                 EncodableValue(true)});
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(shots / "original.jpg"); }));
  Pump(200);
  EXPECT_EQ(ProbeSize(shots / "original.jpg"), std::make_pair(320, 240)) << "the stream's own size";

  Call("snapshot", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(0),
                                 EncodableValue((shots / "missing" / "x.jpg").string()), EncodableValue(1.0)});
  Pump(1000);
  EXPECT_FALSE(fs::exists(shots / "missing" / "x.jpg"));

  // Live recording: a file of the stream under RecordPlayVideos/CAM1/<date>.
  Call("switchRecordLive", EncodableList{EncodableValue(handle), EncodableValue(int64_t{1}), EncodableValue(0)});
  const auto recording_started = std::chrono::steady_clock::now();
  fs::path recording;
  ASSERT_TRUE(WaitUntil([&] {
    const fs::path folder = UserDir() / "RecordPlayVideos" / "CAM1";
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
      if (entry.path().string().ends_with("_000.mp4.kq")) recording = entry.path();
    }
    return !recording.empty();
  }));
  Pump(3000);
  Call("switchRecordLive", EncodableList{EncodableValue(handle), EncodableValue(int64_t{0}), EncodableValue(0)});
  Pump(300);  // the next frame closes the file
  const double recorded_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - recording_started).count();
  app_source_file* reader = app_source_file_create(recording.c_str());
  ASSERT_NE(reader, nullptr);
  app_source_frame frame;
  int frames = 0;
  int result = 0;
  bool first_is_key = false;
  while ((result = app_source_file_read(reader, nullptr, nullptr, &frame)) >= 0) {
    if (result == 1 && frames++ == 0) first_is_key = frame.head.type == 0;
  }
  app_source_file_destroy(reader);
  EXPECT_TRUE(first_is_key);
  EXPECT_GT(frames, 15 * 2);
  const EncodableValue duration = Call("computeKqFileDurationSeconds", EncodableValue(recording.string()));
  ASSERT_NE(duration.GetIf<int32_t>(), nullptr);
  EXPECT_NEAR(*duration.GetIf<int32_t>(), recorded_seconds, 1.5);

  // The device drops its sessions: the cell shows the disconnected picture, then
  // 16 break-down events and no size-changed event.
  ASSERT_TRUE(camsim->control({{"cmd", "close_sessions"}, {"device", "CAM1"}}));
  ASSERT_TRUE(WaitForEvent(handle, "livePlayBreakDown", 16));
  const std::vector<Event> breakdowns = Events(handle, "livePlayBreakDown");
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(breakdowns[c].c, c);
    EXPECT_EQ(breakdowns[c].a, c == 0 ? cell_id : 0);
  }
  EXPECT_TRUE(Events(handle, "LiveModeTextureSizeChanged").empty());
  EXPECT_TRUE(WaitUntil([&] {
    const std::vector<uint8_t> cell = PullCell(page);
    const size_t centre = (kCellHeight / 2 * kCellWidth + kCellWidth / 2) * 4;
    return !cell.empty() && std::abs(cell[centre] - 0x48) < 12 && std::abs(cell[centre + 1] - 0x18) < 12;
  })) << "the disconnected picture";
  p2p_client_destroy(handle);
}

}  // namespace
}  // namespace livetest
