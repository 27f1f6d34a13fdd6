// The render pipe between two processes: this one's compositor serves its scenes,
// a consumer process (render_pipe_probe) shows them as its own texture. What it
// shows equals the producer's range-scene picture; a "ready" for 2026 reaches no
// scene; a second connection withdraws the first one's texture first; a new size of
// pixel frames changes the texture; a stopped consumer loses frames, not its link.
#include <signal.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "scene/scene_renderer.h"
#include "scene/video_layout_manager.h"
#include "scene_fixture.h"

namespace scenetest {
namespace {

// The renderer's newest picture (as its texture's provider gives it).
Frame PictureOf(player::SceneRenderer& renderer) {
  int32_t width = 0;
  int32_t height = 0;
  Frame frame;
  const auto* pixels = static_cast<const uint8_t*>(renderer.PreparePixelBuffer(&width, &height));
  if (pixels == nullptr) return frame;
  frame.width = width;
  frame.height = height;
  frame.rgba.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
  return frame;
}

// The producer's texts, from its threads.
class Texts {
 public:
  std::function<void(const std::string&)> callback() {
    return [this](const std::string& text) {
      std::lock_guard<std::mutex> guard(mutex_);
      texts_.push_back(text);
    };
  }
  bool has(const std::string& part) const {
    std::lock_guard<std::mutex> guard(mutex_);
    for (const std::string& text : texts_)
      if (text.find(part) != std::string::npos) return true;
    return false;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> texts_;
};

class Probe {
 public:
  explicit Probe(bool view) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(RENDER_PIPE_PROBE), view ? QStringList{"--view"} : QStringList{});
    EXPECT_TRUE(process_.waitForStarted(5000));
  }
  ~Probe() {
    if (::testing::Test::HasFailure()) tellOutput();
    if (process_.state() == QProcess::NotRunning) return;
    ::kill(static_cast<pid_t>(process_.processId()), SIGCONT);
    send("quit");
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(2000);
  }
  void send(const std::string& line) {
    process_.write(QByteArray::fromStdString(line + "\n"));
    process_.waitForBytesWritten(1000);
  }
  // Reads the probe's output until a line holds `part` (from line `from` on); its index or -1.
  int waitFor(const std::string& part, size_t from = 0, int timeout_ms = 10000) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
      for (size_t i = from; i < lines_.size(); ++i)
        if (lines_[i].find(part) != std::string::npos) return static_cast<int>(i);
      if (timer.elapsed() > timeout_ms) return -1;
      readLines(20);
    }
  }
  size_t count(const std::string& part) const {
    size_t n = 0;
    for (const std::string& line : lines_) n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
  const std::vector<std::string>& lines() const { return lines_; }
  pid_t pid() const { return static_cast<pid_t>(process_.processId()); }

 private:
  static void SceneTest_ProcessEvents() { QCoreApplication::processEvents(); }
  void readLines(int wait_ms) {
    SceneTest_ProcessEvents();
    if (process_.waitForReadyRead(wait_ms) || process_.canReadLine()) {
      while (process_.canReadLine()) lines_.push_back(process_.readLine().trimmed().toStdString());
    }
  }
  // What the consumer process said and whether it still runs, for a failed case.
  void tellOutput() {
    readLines(0);
    for (const std::string& line : lines_) std::fprintf(stderr, "render_pipe_probe: %s\n", line.c_str());
    if (process_.state() != QProcess::NotRunning) return;
    std::fprintf(stderr, "render_pipe_probe ended: %s %d\n",
                 process_.exitStatus() == QProcess::CrashExit ? "crashed, signal" : "exit code", process_.exitCode());
  }
  QProcess process_;
  std::vector<std::string> lines_;
};

Frame ReadDump(const std::string& path) {
  Frame frame;
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return frame;
  const QByteArray bytes = file.readAll();
  if (bytes.size() < 8) return frame;
  uint32_t size[2];
  std::memcpy(size, bytes.constData(), 8);
  frame.width = static_cast<int>(size[0]);
  frame.height = static_cast<int>(size[1]);
  frame.rgba.assign(bytes.begin() + 8, bytes.end());
  return frame;
}

// A camera cell whose picture keeps changing (red and blue in turn), so that every
// pipe frame carries a new picture.
class ChangingCell {
 public:
  explicit ChangingCell(int position) : source_(SceneTest_Bind(position)) {
    if (source_ == nullptr) return;
    const Packets red = EncodePictures("libx264", kFrameWidth, kFrameHeight, 1, Solid(Rgb{0xC0, 0x20, 0x20}));
    const Packets blue = EncodePictures("libx264", kFrameWidth, kFrameHeight, 1, Solid(Rgb{0x20, 0x20, 0xC0}));
    pusher_ = std::thread([this, red, blue] {
      for (int i = 0; pushing_; ++i) {
        Push(source_, i % 2 ? red : blue);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
      }
    });
  }
  ~ChangingCell() {
    pushing_ = false;
    if (pusher_.joinable()) pusher_.join();
    if (source_ != nullptr) Release(source_);
  }
  bool bound() const { return source_ != nullptr; }

 private:
  static obs_source_t* SceneTest_Bind(int position);
  static void Push(obs_source_t* source, const Packets& packets);
  static void Release(obs_source_t* source);
  obs_source_t* source_;
  std::atomic<bool> pushing_{true};
  std::thread pusher_;
};

class RenderPipeSceneTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    if (HasFailure() || IsSkipped()) return;
    pipe_ = "preview.renderpipe." + std::to_string(::getpid()) + "." + std::to_string(++sequence_);
    ASSERT_TRUE(manager().CreateIpcServer(pipe_, texts_.callback()));
  }
  std::string connect(int64_t scene) const { return "connect " + pipe_ + " " + std::to_string(scene); }
  friend class ChangingCell;

  static inline int sequence_ = 0;
  std::string pipe_;
  Texts texts_;
};

obs_source_t* ChangingCell::SceneTest_Bind(int position) {
  return RenderPipeSceneTest::BindCell("-pipe-" + std::to_string(position), 0, position, 27);
}
void ChangingCell::Push(obs_source_t* source, const Packets& packets) { RenderPipeSceneTest::Push(source, packets, 0); }
void ChangingCell::Release(obs_source_t* source) { RenderPipeSceneTest::Release(source, 0); }

TEST_F(RenderPipeSceneTest, TheConsumersTextureIsTheRangeScenesPicture) {
  obs_source_t* source = BindCell("-pipe-0", 0, 1, 27);
  ASSERT_NE(source, nullptr);
  Push(source, EncodePictures("libx264", kFrameWidth, kFrameHeight, 3,
                              [](int x, int y) { return Rgb{uint8_t(x * 2), uint8_t(y * 3), 0x60}; }),
       0);
  const int64_t texture = manager().RenderRegisterRangeScene(0, 1, 0, 64, 0, 2);
  ASSERT_GT(texture, 0);
  const auto renderer = RendererOf(texture);
  ASSERT_NE(renderer, nullptr);

  Probe probe(true);
  probe.send(connect(texture));
  ASSERT_GE(probe.waitFor("memfd-shared"), 0) << "the shared form's texture";
  EXPECT_TRUE(texts_.has("已连接Client"));
  const std::string dump = configHome() + "/dump.rgba";
  Frame picture;
  Frame shown;
  bool same = false;
  const auto showsCamera = [](const Frame& frame) {
    return Near(frame.At(kCanvasWidth * 3 / 4, kCanvasHeight / 4), Rgb{0x50, 0x50, 0x60}, 60);
  };
  for (int attempt = 0; attempt < 40 && !same; ++attempt) {
    // A settled page: the camera's picture in its cell (its decoding may take a while on a
    // loaded machine, and the empty cell is steady too) and unchanged over a few ticks.
    picture = PictureOf(*renderer);
    QThread::msleep(300);
    if (!showsCamera(picture) || PictureOf(*renderer).rgba != picture.rgba) continue;
    const size_t before = probe.count("dumped");
    probe.send("dump " + dump);
    ASSERT_GE(probe.waitFor("dumped", before), 0);
    shown = ReadDump(dump);
    same = shown.width == picture.width && shown.height == picture.height && shown.rgba == picture.rgba;
  }
  EXPECT_TRUE(same) << shown.width << "x" << shown.height << " against " << picture.width << "x" << picture.height;
  EXPECT_EQ(picture.width, kCanvasWidth);
  EXPECT_TRUE(showsCamera(picture)) << "cell 1 shows the camera: "
                                    << Describe(picture.At(kCanvasWidth * 3 / 4, kCanvasHeight / 4));
  EXPECT_EQ(probe.count("pixel-copy"), 0u) << "a consumer that views stays on the shared form";
  Release(source, 0);
  EXPECT_TRUE(Unregister(texture));
}

TEST_F(RenderPipeSceneTest, ReadyForTexture2026ReachesNoScene) {
  const int64_t texture = manager().RenderRegisterRangeScene(0, 1, 0, 64, 1, 2);
  ASSERT_GT(texture, 0);
  Probe probe(true);
  probe.send(connect(2026));
  ASSERT_TRUE(WaitUntil([&] { return texts_.has("收到Client"); }));
  QThread::msleep(500);
  EXPECT_EQ(probe.waitFor("VideoTextureOK", 0, 500), -1);
  for (const auto& renderer : manager().CopyRenderers()) EXPECT_EQ(renderer->pipe().consumerCount(), 0u);
  EXPECT_TRUE(Unregister(texture));
}

// A second connection first withdraws the texture of the first; what the first one's
// connection still brings changes nothing.
TEST_F(RenderPipeSceneTest, ASecondConnectionWithdrawsTheFirstTexture) {
  const int64_t texture = manager().RenderRegisterRangeScene(0, 1, 0, 64, 2, 2);
  ASSERT_GT(texture, 0);
  Probe probe(true);
  probe.send(connect(texture));
  const int first = probe.waitFor("VideoTextureOK");
  ASSERT_GE(first, 0);
  const std::string firstId = probe.lines()[first].substr(probe.lines()[first].find("\"texture_id\":"));
  probe.send(connect(texture));
  const int changed = probe.waitFor("VideoTextureChanged", first);
  ASSERT_GE(changed, 0);
  EXPECT_NE(probe.lines()[changed].find(firstId.substr(0, firstId.find(','))), std::string::npos);
  const int greeting = probe.waitFor("\"type\":\"init\"", changed);
  EXPECT_GT(greeting, changed) << "the withdrawal comes before the new connection";
  const int second = probe.waitFor("VideoTextureOK", greeting);
  ASSERT_GT(second, greeting);
  QThread::msleep(500);
  (void)probe.waitFor("never", 0, 200);
  EXPECT_EQ(probe.count("VideoTexture"), 3u) << "OK, Changed, OK: the old connection adds nothing";
  EXPECT_TRUE(Unregister(texture));
}

// A consumer that does not view falls back to pixel frames; a picture of a new size
// withdraws its texture and registers a new one.
TEST_F(RenderPipeSceneTest, PixelFramesOfANewSizeChangeTheTexture) {
  const ChangingCell cell(13);  // page 3 of the 2 × 2 layout
  ASSERT_TRUE(cell.bound());
  const int64_t texture = manager().RenderRegisterScene2(0, 1, 3, 2);
  ASSERT_GT(texture, 0);
  Probe probe(false);
  probe.send(connect(texture));
  const int pixels = probe.waitFor("pixel-copy", 0, 15000);
  ASSERT_GE(pixels, 0) << "the fallback 2 s after the first descriptor";
  EXPECT_TRUE(texts_.has("descriptorTimeoutCpuFallback"));
  // A view of half the size here: the page is drawn smaller.
  EXPECT_TRUE(WaitForFrame(texture, [](const Frame& f) { return f.width == kCanvasWidth / 2; }, nullptr, 10000,
                           kCanvasWidth / 2, kCanvasHeight / 2));
  const int changed = probe.waitFor("VideoTextureChanged", pixels, 15000);
  ASSERT_GT(changed, pixels);
  EXPECT_GT(probe.waitFor("pixel-copy", changed), changed);
  EXPECT_TRUE(Unregister(texture));
}

// A stopped consumer process (its socket full) loses frames, counted, and keeps its
// connection; once it runs again it gets frames again.
TEST_F(RenderPipeSceneTest, AStoppedConsumerLosesFramesNotItsConnection) {
  const ChangingCell cell(12);
  ASSERT_TRUE(cell.bound());
  const int64_t texture = manager().RenderRegisterRangeScene(0, 1, 0, 64, 3, 2);
  ASSERT_GT(texture, 0);
  const auto renderer = RendererOf(texture);
  ASSERT_NE(renderer, nullptr);
  Probe probe(false);
  probe.send(connect(texture));
  ASSERT_GE(probe.waitFor("pixel-copy", 0, 15000), 0);
  const ipc::PipeFeedStats running = renderer->pipe().stats();
  ::kill(probe.pid(), SIGSTOP);
  QThread::msleep(1500);
  const ipc::PipeFeedStats stopped = renderer->pipe().stats();
  EXPECT_GT(stopped.droppedFrames, running.droppedFrames) << "frames lost while it was stopped";
  EXPECT_EQ(renderer->pipe().consumerCount(), 1u) << "still connected";
  ::kill(probe.pid(), SIGCONT);
  EXPECT_TRUE(WaitUntil([&] { return renderer->pipe().stats().sentPixels > stopped.sentPixels + 3; }));
  EXPECT_EQ(renderer->pipe().consumerCount(), 1u);
  EXPECT_FALSE(texts_.has("已断开连接"));
  EXPECT_TRUE(Unregister(texture));
}

}  // namespace
}  // namespace scenetest
