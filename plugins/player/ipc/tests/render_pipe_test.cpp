// The render pipe above the transport: a renderer's pipe feed (pacing, one waiting
// frame per form, unchanged pictures), the producer's handling of consumers, and
// the consumer's textures in both forms, on real sockets in one process.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>

#include "ipc/ipc_client.h"
#include "ipc/ipc_server.h"
#include "ipc/pipe_feed.h"
#include "ipc/pipe_path.h"
#include "ipc/render_pipe_consumer.h"
#include "ipc/render_pipe_messages.h"
#include "ipc/render_pipe_producer.h"
#include "ipc/shared_frames.h"
#include "ipc/socket_io.h"
#include "ipc_test_support.h"

namespace render_pipe_test {

using namespace ipc;
// The packet type: other test sources of the binary see a byte vector of that name.
using ipc::Bytes;
using ipctest::PullingTextures;
using ipctest::ScopedRuntimeFolder;
using ipctest::Texts;
using ipctest::WaitUntil;
using std::chrono::milliseconds;

constexpr int64_t kSceneTexture = int64_t{1} << 32;
constexpr int64_t kMs = 1000000;

// A picture of width × height whose pixels all depend on `seed`.
struct TestPicture {
  std::shared_ptr<std::vector<uint8_t>> rgba;
  uint32_t width = 0;
  uint32_t height = 0;
  uint64_t serial = 0;
  PipePicture pipe() const { return PipePicture{rgba->data(), width, height, serial, rgba}; }
};

TestPicture MakePicture(uint32_t width, uint32_t height, uint8_t seed) {
  TestPicture picture;
  picture.rgba = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < picture.rgba->size(); ++i) (*picture.rgba)[i] = static_cast<uint8_t>(seed + i * 7);
  picture.width = width;
  picture.height = height;
  picture.serial = seed;
  return picture;
}

// A session that records what it is given; its sends may be held until released.
class RecordingSession : public IpcSession {
 public:
  explicit RecordingSession(uint64_t id) { info_.sessionId = id; }
  SessionInfo info() const override { return info_; }
  void set_frame(uint32_t, uint32_t, const uint8_t*, size_t) override {}
  bool transmit_packet(const Packet& packet) override {
    Hold();
    std::lock_guard<std::mutex> guard(mutex_);
    sent_.push_back(std::string(packet.payload.begin(), packet.payload.begin() + 4));
    frameIds_.push_back(FrameIdOf(packet.payload));
    return true;
  }
  using IpcSession::transmit_bytes;
  bool transmit_bytes(std::span<const std::span<const uint8_t>> parts, uint64_t) override {
    Hold();
    std::vector<uint8_t> joined;
    for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
    std::lock_guard<std::mutex> guard(mutex_);
    sent_.push_back(std::string(joined.begin(), joined.begin() + 4));
    frameIds_.push_back(FrameIdOf(joined));
    return true;
  }
  void close() override { state_ = Closed; }
  void stop_recv() override { close(); }
  void set_packet_handler(PacketHandler) override {}
  void set_closed_handler(ClosedHandler) override {}
  int32_t state() const override { return state_; }
  void set_state_handler(StateHandler) override {}
  uint64_t droppedPackets() const override { return 0; }

  void holdSends() { held_ = true; }
  void releaseSends() {
    held_ = false;
    gate_.notify_all();
  }
  bool waitingInSend() const { return waiting_; }
  std::vector<uint64_t> frameIds() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return frameIds_;
  }
  std::vector<std::string> magics() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return sent_;
  }

 private:
  static uint64_t FrameIdOf(const std::vector<uint8_t>& payload) {
    if (const auto d = DecodeDescriptor(payload)) return d->frameId;
    if (const auto h = DecodePixelHead(payload)) return h->frameId;
    return 0;
  }
  void Hold() {
    std::unique_lock<std::mutex> guard(gateMutex_);
    waiting_ = true;
    gate_.wait(guard, [&] { return !held_.load(); });
    waiting_ = false;
  }

  SessionInfo info_;
  std::atomic<int32_t> state_{Connected};
  mutable std::mutex mutex_;
  std::vector<std::string> sent_;
  std::vector<uint64_t> frameIds_;
  std::atomic<bool> held_{false};
  std::atomic<bool> waiting_{false};
  std::mutex gateMutex_;
  std::condition_variable gate_;
};

class PipeFeedTest : public ::testing::Test {
 protected:
  std::atomic<int64_t> textureId_{kSceneTexture};
  PipeFeed feed_{textureId_};
};

// Frames every 33 ms while only shared consumers take them, every 50 ms as soon as
// one takes pixel frames (a tick's jitter of up to 3 ms allowed); closed consumers go.
TEST_F(PipeFeedTest, PacesFramesByTheFormsItsConsumersTake) {
  auto shared = std::make_shared<RecordingSession>(1);
  feed_.AddPipeConsumer(shared, true);
  int64_t now = 1000 * kMs;
  EXPECT_TRUE(feed_.FrameDue(now));
  EXPECT_FALSE(feed_.FrameDue(now + 29 * kMs));
  EXPECT_TRUE(feed_.FrameDue(now += 31 * kMs));

  auto pixels = std::make_shared<RecordingSession>(2);
  feed_.AddPipeConsumer(pixels, false);
  EXPECT_FALSE(feed_.FrameDue(now + 40 * kMs));
  EXPECT_TRUE(feed_.FrameDue(now += 48 * kMs));

  pixels->close();
  EXPECT_TRUE(feed_.FrameDue(now += 31 * kMs)) << "shared frames again once the pixel consumer went";
  EXPECT_EQ(feed_.consumerCount(), 1u);

  shared->close();
  EXPECT_FALSE(feed_.FrameDue(now + 500 * kMs)) << "nobody to send to";
  EXPECT_FALSE(feed_.HasConsumers());
}

// A consumer moves between the forms with each "ready"; the feed keeps it once.
TEST_F(PipeFeedTest, AReadyTextMovesAConsumerBetweenTheForms) {
  auto session = std::make_shared<RecordingSession>(4);
  feed_.AddPipeConsumer(session, true);
  EXPECT_EQ(feed_.sharedConsumerCount(), 1u);
  feed_.AddPipeConsumer(session, false);
  EXPECT_EQ(feed_.sharedConsumerCount(), 0u);
  EXPECT_EQ(feed_.consumerCount(), 1u);
  feed_.RemoveSession(4);
  EXPECT_EQ(feed_.consumerCount(), 0u);
}

// While the delivery thread still sends one frame, one more waits; a newer one
// replaces the waiting one and counts as dropped. The renderer never waits.
TEST_F(PipeFeedTest, ASlowConsumerLosesWaitingFramesNotTheRenderer) {
  auto session = std::make_shared<RecordingSession>(1);
  feed_.AddPipeConsumer(session, false);
  session->holdSends();
  int64_t now = 1000 * kMs;
  for (uint8_t seed = 1; seed <= 4; ++seed) {
    ASSERT_TRUE(feed_.FrameDue(now));
    feed_.Deliver(MakePicture(8, 4, seed).pipe(), now);
    if (seed == 1) {
      ASSERT_TRUE(WaitUntil([&] { return session->waitingInSend(); }));
    }
    now += 60 * kMs;
  }
  EXPECT_EQ(feed_.stats().droppedFrames, 2u) << "frames 2 and 3 were replaced while waiting";
  session->releaseSends();
  ASSERT_TRUE(WaitUntil([&] { return session->frameIds().size() == 2; }));
  EXPECT_EQ(session->frameIds(), (std::vector<uint64_t>{1, 4}));
  EXPECT_EQ(session->magics(), (std::vector<std::string>{"PFRM", "PFRM"}));
}

// A consumer whose socket takes nothing holds up only its own sender: the other one gets
// every frame meanwhile, and the held one the newest once it takes again.
TEST_F(PipeFeedTest, AHeldConsumerHoldsUpOnlyItself) {
  auto held = std::make_shared<RecordingSession>(1);
  auto healthy = std::make_shared<RecordingSession>(2);
  feed_.AddPipeConsumer(held, false);
  feed_.AddPipeConsumer(healthy, false);
  held->holdSends();
  int64_t now = 1000 * kMs;
  for (uint8_t seed = 1; seed <= 4; ++seed) {
    ASSERT_TRUE(feed_.FrameDue(now));
    feed_.Deliver(MakePicture(8, 4, seed).pipe(), now);
    ASSERT_TRUE(WaitUntil([&] { return healthy->frameIds().size() == seed; })) << "frame " << int{seed};
    now += 60 * kMs;
  }
  EXPECT_EQ(healthy->frameIds(), (std::vector<uint64_t>{1, 2, 3, 4}));
  EXPECT_TRUE(held->waitingInSend());
  held->releaseSends();
  ASSERT_TRUE(WaitUntil([&] { return held->frameIds().size() == 2; }));
  EXPECT_EQ(held->frameIds(), (std::vector<uint64_t>{1, 4}));
}

TEST_F(PipeFeedTest, AnUnchangedPictureIsNotSentAgain) {
  auto session = std::make_shared<RecordingSession>(1);
  feed_.AddPipeConsumer(session, false);
  const TestPicture picture = MakePicture(8, 4, 9);
  int64_t now = 1000 * kMs;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(feed_.FrameDue(now));
    feed_.Deliver(picture.pipe(), now);
    ASSERT_TRUE(WaitUntil([&] { return feed_.stats().cpuFrames == static_cast<uint64_t>(i + 1); }));
    now += 60 * kMs;
  }
  EXPECT_TRUE(WaitUntil([&] { return session->frameIds().size() == 1; }));
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(session->frameIds().size(), 1u);
}

// ---- producer and consumer over real sockets ----

// The scene renderers of the producer's side: one texture with a feed.
class OneRenderer : public PipeConsumerDirectory {
 public:
  explicit OneRenderer(int64_t texture_id) : textureId_(texture_id), feed_(textureIdValue_) {
    textureIdValue_ = texture_id;
  }
  bool AddPipeConsumer(int64_t texture_id, std::shared_ptr<IpcSession> session, bool shared) override {
    asked_.push_back(texture_id);
    if (texture_id != textureId_) return false;
    feed_.AddPipeConsumer(std::move(session), shared);
    return true;
  }
  void RemovePipeSession(uint64_t session_id) override {
    removed_.push_back(session_id);
    feed_.RemoveSession(session_id);
  }
  // A pass that makes `picture` (when a frame is due).
  bool Pass(const TestPicture& picture) {
    const int64_t now = SteadyNow();
    if (!feed_.FrameDue(now)) return false;
    feed_.Deliver(picture.pipe(), now);
    return true;
  }
  // Passes every 10 ms until `done`.
  bool PassUntil(const TestPicture& picture, const std::function<bool()>& done) {
    return WaitUntil([&] {
      (void)Pass(picture);
      std::this_thread::sleep_for(milliseconds(8));
      return done();
    });
  }
  static int64_t SteadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  PipeFeed& feed() { return feed_; }
  std::vector<int64_t> asked_;
  std::vector<uint64_t> removed_;

 private:
  int64_t textureId_;
  std::atomic<int64_t> textureIdValue_{-1};
  PipeFeed feed_;
};

nlohmann::json Parse(const std::string& text) { return nlohmann::json::parse(text, nullptr, false); }

std::string Arguments(const std::string& pipe, int64_t scene) {
  return nlohmann::json{{"pipName", pipe}, {"fromSceneTextureId", scene}, {"title", "x"}}.dump();
}

// The id of the last "VideoTextureOK" with the transport, or -1.
int64_t TextureOk(const Texts& texts, const char* transport) {
  int64_t id = -1;
  for (const std::string& text : texts.all()) {
    const auto value = Parse(text);
    if (value.is_object() && value.value("message", "") == "VideoTextureOK" && value.value("transport", "") == transport) {
      id = value.value("texture_id", int64_t{-1});
    }
  }
  return id;
}

class RenderPipeTest : public ::testing::Test {
 protected:
  ScopedRuntimeFolder folder_;
  // Before the sides that report to them: the server's stop still reports.
  Texts producerTexts_;
  Texts consumerTexts_;
  OneRenderer renderers_{kSceneTexture};
  RenderPipeProducer producer_{renderers_};
  PullingTextures textures_;
  RenderPipeConsumer consumer_{textures_};
};

// The shared form end to end: greeting, "ready", the buffers' descriptor once, the
// texture reading the producer's buffers in place, and the stages reported.
TEST_F(RenderPipeTest, TheConsumersTextureShowsTheProducersPictureInTheSharedForm) {
  ASSERT_TRUE(producer_.CreateIpcServer("preview.renderpipe.42", producerTexts_.callback()));
  EXPECT_EQ(producerTexts_.all().front(), "服务启动成功");
  ASSERT_TRUE(consumer_.CreateIpcClient(Arguments("preview.renderpipe.42", kSceneTexture), consumerTexts_.callback()));
  ASSERT_TRUE(consumerTexts_.waitFor("{\"type\":\"init\"}")) << "the greeting is handed on";
  ASSERT_TRUE(WaitUntil([&] { return renderers_.feed().sharedConsumerCount() == 1; }));
  EXPECT_TRUE(producerTexts_.waitFor("{\"message\":\"已连接Client 1\"}"));
  EXPECT_TRUE(producerTexts_.waitFor(MessageText("收到Client 1 消息: " + ReadyText(kSceneTexture))));

  const TestPicture first = MakePicture(64, 36, 1);
  ASSERT_TRUE(renderers_.PassUntil(first, [&] { return TextureOk(consumerTexts_, kTransportShared) >= 0; }));
  const int64_t texture = TextureOk(consumerTexts_, kTransportShared);
  const auto pulled = textures_.pull(texture);
  ASSERT_TRUE(pulled);
  EXPECT_EQ(pulled->width, 64);
  EXPECT_EQ(pulled->height, 36);
  EXPECT_EQ(pulled->rgba, *first.rgba);

  const TestPicture second = MakePicture(64, 36, 2);
  ASSERT_TRUE(renderers_.PassUntil(second, [&] {
    const auto now = textures_.pull(texture);
    return now && now->rgba == *second.rgba;
  }));
  EXPECT_EQ(textures_.registrations(), 1) << "frames of one size only mark the texture";
  for (const char* stage : {"frameReceived", "textureRegistered", "descriptorRequested"}) {
    const std::string key = std::string("\\\"consumerStage\\\":\\\"") + stage;  // inside the message's text
    EXPECT_TRUE(producerTexts_.waitFor(key)) << stage;
    EXPECT_EQ(producerTexts_.count(key), 1u) << stage;
  }
  EXPECT_EQ(renderers_.feed().stats().sentPixels, 0u);
}

// A consumer whose view never asks for the picture asks for pixel frames 2 s after
// the first descriptor; its shared texture is withdrawn and a pixel texture shows
// the same picture. Once that one is pulled, the consumer asks for the shared form
// again and is moved back to it.
TEST_F(RenderPipeTest, AConsumerThatIsNotPulledUsesPixelFramesUntilItIsPainted) {
  ASSERT_TRUE(producer_.CreateIpcServer("preview.renderpipe.43", producerTexts_.callback()));
  ASSERT_TRUE(consumer_.CreateIpcClient(Arguments("preview.renderpipe.43", kSceneTexture), consumerTexts_.callback()));
  const TestPicture picture = MakePicture(32, 18, 5);
  int serial = 5;
  ASSERT_TRUE(renderers_.PassUntil(picture, [&] { return TextureOk(consumerTexts_, kTransportShared) >= 0; }));
  const int64_t shared = TextureOk(consumerTexts_, kTransportShared);
  // New pictures keep coming (an unchanged one would not be sent again).
  ASSERT_TRUE(WaitUntil(
      [&] {
        (void)renderers_.Pass(MakePicture(32, 18, static_cast<uint8_t>(++serial)));
        std::this_thread::sleep_for(milliseconds(30));
        return TextureOk(consumerTexts_, kTransportPixelCopy) >= 0;
      },
      std::chrono::seconds(8)));
  EXPECT_EQ(producerTexts_.count("descriptorTimeoutCpuFallback"), 1u) << "once on the connection";
  EXPECT_EQ(renderers_.feed().sharedConsumerCount(), 0u);
  const int changed = consumerTexts_.indexOf("\"message\":\"VideoTextureChanged\",\"texture_id\":" + std::to_string(shared));
  const int pixels = consumerTexts_.indexOf("pixel-copy");
  EXPECT_GE(changed, 0);
  EXPECT_GT(pixels, changed) << "the shared texture is withdrawn before the pixel one is announced";
  EXPECT_FALSE(textures_.registered(shared));
  // The view paints the pixel texture (its first pull shows a received picture).
  const int64_t texture = TextureOk(consumerTexts_, kTransportPixelCopy);
  std::optional<PullingTextures::Picture> painted;
  ASSERT_TRUE(WaitUntil([&] { return (painted = textures_.pull(texture)).has_value(); }));
  EXPECT_EQ(std::make_pair(painted->width, painted->height), std::make_pair(32, 18));
  EXPECT_EQ(producerTexts_.count("cpuFrameReceived"), 1u);

  const std::string ready = MessageText("收到Client 1 消息: " + ReadyText(kSceneTexture));
  EXPECT_TRUE(producerTexts_.waitFor(ready, 2)) << "the shared form asked for again";
  ASSERT_TRUE(WaitUntil([&] { return renderers_.feed().sharedConsumerCount() == 1; }));
  const TestPicture back = MakePicture(32, 18, 201);
  ASSERT_TRUE(renderers_.PassUntil(back, [&] {
    const int64_t again = TextureOk(consumerTexts_, kTransportShared);
    if (again <= shared) return false;
    const auto now = textures_.pull(again);
    return now && now->rgba == *back.rgba;
  }));
  EXPECT_FALSE(textures_.registered(texture)) << "the pixel texture is withdrawn";
  EXPECT_EQ(producerTexts_.count(ready), 2u) << "once on the connection";
}

// A "ready" for a texture id below 2027 reaches no renderer; one for a texture no
// renderer draws keeps the consumer connected without pictures.
TEST_F(RenderPipeTest, ReadyForNoSceneTextureIsIgnored) {
  ASSERT_TRUE(producer_.CreateIpcServer("preview.renderpipe.44", producerTexts_.callback()));
  ASSERT_TRUE(consumer_.CreateIpcClient(Arguments("preview.renderpipe.44", 2026), consumerTexts_.callback()));
  ASSERT_TRUE(producerTexts_.waitFor("收到Client 1 消息"));
  EXPECT_TRUE(renderers_.asked_.empty());
  RenderPipeConsumer other(textures_);
  Texts otherTexts;
  ASSERT_TRUE(other.CreateIpcClient(Arguments("preview.renderpipe.44", 2027), otherTexts.callback()));
  ASSERT_TRUE(producerTexts_.waitFor("收到Client 2 消息"));
  EXPECT_EQ(renderers_.asked_, (std::vector<int64_t>{2027}));
  EXPECT_FALSE(renderers_.feed().HasConsumers());
}

// A consumer that goes leaves every renderer, and the app hears of it with the code.
TEST_F(RenderPipeTest, ADisconnectedConsumerLeavesTheRenderers) {
  ASSERT_TRUE(producer_.CreateIpcServer("preview.renderpipe.45", producerTexts_.callback()));
  {
    RenderPipeConsumer leaving(textures_);
    ASSERT_TRUE(leaving.CreateIpcClient(Arguments("preview.renderpipe.45", kSceneTexture), consumerTexts_.callback()));
    ASSERT_TRUE(WaitUntil([&] { return renderers_.feed().HasConsumers(); }));
  }
  EXPECT_TRUE(producerTexts_.waitFor("[Server] 已断开连接 si=1 err=0"));
  EXPECT_EQ(renderers_.removed_, (std::vector<uint64_t>{1}));
  EXPECT_FALSE(renderers_.feed().HasConsumers());
}

// Replacing the server ends its consumers' connections.
TEST_F(RenderPipeTest, ASecondServerEndsTheFirstOnesConnections) {
  ASSERT_TRUE(producer_.CreateIpcServer("preview.renderpipe.46", producerTexts_.callback()));
  ASSERT_TRUE(consumer_.CreateIpcClient(Arguments("preview.renderpipe.46", kSceneTexture), consumerTexts_.callback()));
  ASSERT_TRUE(consumerTexts_.waitFor("init"));
  ASSERT_TRUE(producer_.CreateIpcServer("preview.renderpipe.47", producerTexts_.callback()));
  EXPECT_TRUE(consumerTexts_.waitFor("{\"error\":\"client:pip服务连接已关闭\"}"));
  EXPECT_EQ(producer_.pipeName(), "preview.renderpipe.47");
}

// Argument errors: a missing name or scene reaches the previous call's callable (on
// a first call nobody's); a value of the wrong type gives no text at all.
TEST_F(RenderPipeTest, ArgumentErrorsAreReportedToThePreviousCallable) {
  Texts first;
  EXPECT_FALSE(consumer_.CreateIpcClient("{}", first.callback()));
  EXPECT_TRUE(first.all().empty());
  EXPECT_FALSE(consumer_.CreateIpcClient(Arguments("preview.renderpipe.404", kSceneTexture), first.callback()));
  EXPECT_EQ(first.all(), (std::vector<std::string>{"{\"error\":\"连接pip服务失败\"}"}));
  Texts second;
  EXPECT_FALSE(consumer_.CreateIpcClient("not json", second.callback()));
  EXPECT_FALSE(consumer_.CreateIpcClient(R"({"pipName":"x"})", second.callback()));
  EXPECT_FALSE(consumer_.CreateIpcClient(R"({"pipName":"","fromSceneTextureId":5})", second.callback()));
  EXPECT_EQ(first.count("创建pip客户端失败,参数解析错误"), 3u);
  EXPECT_FALSE(consumer_.CreateIpcClient(R"({"pipName":7,"fromSceneTextureId":5})", second.callback()));
  EXPECT_EQ(first.all().size(), 4u) << "the type error gives no text";
  EXPECT_TRUE(second.all().empty());
  // A name that gives no pipe: told to the new callable, which is installed by then.
  EXPECT_FALSE(consumer_.CreateIpcClient(R"({"pipName":"a/b","fromSceneTextureId":5})", second.callback()));
  EXPECT_EQ(second.all(), (std::vector<std::string>{"{\"error\":\"创建pip客户端失败\"}"}));
  EXPECT_EQ(first.all().size(), 4u);
}

// A second CreateIpcClient first hands on "VideoTextureChanged" for the old id and
// withdraws it; the new connection's greeting comes after.
TEST_F(RenderPipeTest, ASecondClientWithdrawsTheOldTextureFirst) {
  ASSERT_TRUE(producer_.CreateIpcServer("preview.renderpipe.48", producerTexts_.callback()));
  ASSERT_TRUE(consumer_.CreateIpcClient(Arguments("preview.renderpipe.48", kSceneTexture), consumerTexts_.callback()));
  const TestPicture picture = MakePicture(16, 9, 3);
  ASSERT_TRUE(renderers_.PassUntil(picture, [&] { return TextureOk(consumerTexts_, kTransportShared) >= 0; }));
  const int64_t old = TextureOk(consumerTexts_, kTransportShared);
  Texts later;
  ASSERT_TRUE(consumer_.CreateIpcClient(Arguments("preview.renderpipe.48", kSceneTexture), later.callback()));
  const std::string changed = "{\"message\":\"VideoTextureChanged\",\"texture_id\":" + std::to_string(old) + "}";
  EXPECT_EQ(consumerTexts_.all().back(), changed) << "told to the previous call's callable";
  EXPECT_FALSE(textures_.registered(old));
  ASSERT_TRUE(later.waitFor("init"));
  ASSERT_TRUE(renderers_.PassUntil(MakePicture(16, 9, 4), [&] { return TextureOk(later, kTransportShared) >= 0; }));
  EXPECT_NE(TextureOk(later, kTransportShared), old);
  EXPECT_EQ(consumerTexts_.count("VideoTexture"), 2u) << "the old connection reports nothing more";
  EXPECT_EQ(consumer_.receivedTextureId(), TextureOk(later, kTransportShared));
}

// ---- a consumer against a producer written by hand ----

class HandProducer {
 public:
  explicit HandProducer(const std::string& name) : server_(MakePipePath(name)) {
    server_.set_session_handler([this](std::shared_ptr<IpcSession> session) {
      session->set_packet_handler([this](const SessionInfo&, Packet& packet) {
        std::lock_guard<std::mutex> guard(mutex_);
        received_.emplace_back(packet.payload.begin(), packet.payload.end());
      });
      std::lock_guard<std::mutex> guard(mutex_);
      session_ = session;
    });
    EXPECT_TRUE(server_.start());
  }
  std::shared_ptr<IpcSession> session() {
    WaitUntil([&] {
      std::lock_guard<std::mutex> guard(mutex_);
      return session_ != nullptr;
    });
    std::lock_guard<std::mutex> guard(mutex_);
    return session_;
  }
  void Greet() {
    Packet greeting;
    greeting.type = TextUtf8;
    const std::string text = GreetingText();
    greeting.payload.assign(text.begin(), text.end());
    ASSERT_TRUE(session()->transmit_packet(greeting));
  }
  void SendPixels(uint32_t width, uint32_t height, uint32_t stride, uint64_t frame, const std::vector<uint8_t>& rows,
                  int64_t count_delta = 0) {
    PixelFrameHead head;
    head.width = width;
    head.height = height;
    head.stride = stride;
    head.frameId = frame;
    head.byteCount = static_cast<uint32_t>(static_cast<int64_t>(rows.size()) + count_delta);
    const auto bytes = EncodePixelHead(head);
    const std::span<const uint8_t> parts[] = {bytes, rows};
    ASSERT_TRUE(session()->transmit_bytes(parts, session()->info().sessionId));
  }
  void SendDescriptor(const SharedFrameDescriptor& d, int fd = -1, size_t extra = 0) {
    Packet packet;
    packet.type = Bytes;
    const auto bytes = EncodeDescriptor(d);
    packet.payload.assign(bytes.begin(), bytes.end());
    packet.payload.resize(packet.payload.size() + extra);
    if (fd >= 0) packet.fds.emplace_back(::dup(fd));
    ASSERT_TRUE(session()->transmit_packet(packet));
  }
  size_t Received(const std::string& part) {
    std::lock_guard<std::mutex> guard(mutex_);
    size_t n = 0;
    for (const std::string& text : received_) n += text.find(part) != std::string::npos ? 1 : 0;
    return n;
  }

 private:
  unix_domain::UnixServer server_;
  std::mutex mutex_;
  std::shared_ptr<IpcSession> session_;
  std::vector<std::string> received_;
};

class HandProducerTest : public ::testing::Test {
 protected:
  ScopedRuntimeFolder folder_;
  Texts texts_;
  PullingTextures textures_;
  RenderPipeConsumer consumer_{textures_};
};

// Pixel frames: rows of a wider stride are copied row by row (a packed copy of the
// whole block would shear the picture); a new size withdraws the texture and
// registers another; frames that fail their checks are dropped.
TEST_F(HandProducerTest, PixelFramesAreCopiedByTheirStrideAndANewSizeChangesTheTexture) {
  HandProducer producer("preview.renderpipe.50");
  ASSERT_TRUE(consumer_.CreateIpcClient(Arguments("preview.renderpipe.50", kSceneTexture), texts_.callback()));
  producer.Greet();
  ASSERT_TRUE(WaitUntil([&] { return producer.Received("\"ready\":true") == 1; }));

  // 3 × 2 pixels, 16 bytes a row (4 bytes of padding).
  std::vector<uint8_t> rows(32);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i);
  producer.SendPixels(3, 2, 16, 1, rows);
  ASSERT_TRUE(texts_.waitFor("pixel-copy"));
  const int64_t first = TextureOk(texts_, kTransportPixelCopy);
  const auto pulled = textures_.pull(first);
  ASSERT_TRUE(pulled);
  std::vector<uint8_t> packed(rows.begin(), rows.begin() + 12);
  packed.insert(packed.end(), rows.begin() + 16, rows.begin() + 28);
  EXPECT_EQ(pulled->rgba, packed);

  // Checks: a count other than the rest of the payload; rows running past the end.
  producer.SendPixels(3, 2, 16, 2, rows, +1);
  producer.SendPixels(3, 2, 32, 3, rows);
  producer.SendPixels(3, 3, 12, 4, rows);  // 36 bytes needed, 32 given
  // Same size again: only a mark.
  producer.SendPixels(3, 2, 12, 5, std::vector<uint8_t>(24, 9));
  ASSERT_TRUE(WaitUntil([&] {
    const auto now = textures_.pull(first);
    return now && now->rgba == std::vector<uint8_t>(24, 9);
  }));
  EXPECT_EQ(texts_.count("VideoTexture"), 1u);

  producer.SendPixels(2, 2, 8, 6, std::vector<uint8_t>(16, 4));
  ASSERT_TRUE(texts_.waitFor("pixel-copy", 2));
  const int changed = texts_.indexOf("\"VideoTextureChanged\",\"texture_id\":" + std::to_string(first));
  ASSERT_GE(changed, 0);
  EXPECT_GT(texts_.indexOf("pixel-copy", static_cast<size_t>(changed)), changed);
  const int64_t second = TextureOk(texts_, kTransportPixelCopy);
  EXPECT_NE(second, first);
  EXPECT_FALSE(textures_.registered(first));
  EXPECT_EQ(textures_.pull(second)->rgba, std::vector<uint8_t>(16, 4));
  // The consumer's acknowledgement travels back on its own; it may come after the texture.
  EXPECT_TRUE(WaitUntil([&] { return producer.Received("cpuFrameReceived") == 1u; }))
      << producer.Received("cpuFrameReceived");
}

// Descriptors: all ones as a handle is an invalid frame; 41 bytes are no
// descriptor; the buffers come with the first; the handle's stability is reported
// once, at the first frame above 29; a consumer answers every text with "ready".
TEST_F(HandProducerTest, DescriptorsAreCheckedAndTheHandlesStabilityIsReportedOnce) {
  HandProducer producer("preview.renderpipe.51");
  ASSERT_TRUE(consumer_.CreateIpcClient(Arguments("preview.renderpipe.51", kSceneTexture), texts_.callback()));
  producer.Greet();
  producer.Greet();
  ASSERT_TRUE(WaitUntil([&] { return producer.Received("\"ready\":true") == 2; }));

  const auto set = SharedFrameSet::Create(4, 2, 77);
  ASSERT_NE(set, nullptr);
  SharedFrameDescriptor d;
  d.width = 4;
  d.height = 2;
  d.handle = 0xFFFFFFFFu;
  producer.SendDescriptor(d, set->fd());
  d.handle = 77;
  producer.SendDescriptor(d, set->fd(), 1);  // 41 bytes
  std::this_thread::sleep_for(milliseconds(100));
  EXPECT_EQ(textures_.registrations(), 0);

  for (uint64_t frame = 1; frame <= 31; ++frame) {
    const auto index = set->Claim();
    ASSERT_TRUE(index);
    std::memset(set->Pixels(*index), static_cast<int>(frame), 32);
    set->Publish(*index, frame);
    d.frameId = frame;
    d.bufferIndex = *index;
    producer.SendDescriptor(d, frame == 1 ? set->fd() : -1);
    if (frame == 1) {
      ASSERT_TRUE(texts_.waitFor("memfd-shared"));
      const auto pulled = textures_.pull(TextureOk(texts_, kTransportShared));
      ASSERT_TRUE(pulled);
      EXPECT_EQ(pulled->rgba, std::vector<uint8_t>(32, 1));
    }
  }
  ASSERT_TRUE(WaitUntil([&] { return producer.Received("stableHandleConfirmed") == 1; }));
  const auto pulled = textures_.pull(TextureOk(texts_, kTransportShared));
  ASSERT_TRUE(pulled);
  EXPECT_EQ(pulled->rgba, std::vector<uint8_t>(32, 31));
  EXPECT_EQ(producer.Received("handleChurnDetected"), 0u);
  EXPECT_EQ(textures_.registrations(), 1);
}

// A descriptor whose buffers cannot be used (a plain file, not sealed memory) asks
// for pixel frames at once.
TEST_F(HandProducerTest, UnusableBuffersAskForPixelFrames) {
  HandProducer producer("preview.renderpipe.52");
  ASSERT_TRUE(consumer_.CreateIpcClient(Arguments("preview.renderpipe.52", kSceneTexture), texts_.callback()));
  producer.Greet();
  char name[] = "/tmp/corvane-ipc-plain-XXXXXX";
  UniqueFd plain(::mkstemp(name));
  ::unlink(name);
  ASSERT_EQ(::ftruncate(plain.get(), 1 << 20), 0);
  SharedFrameDescriptor d;
  d.width = 4;
  d.height = 2;
  d.handle = 9;
  d.frameId = 1;
  producer.SendDescriptor(d, plain.get());
  ASSERT_TRUE(WaitUntil([&] { return producer.Received("registrationFailedCpuFallback") == 1; }));
  EXPECT_EQ(producer.Received("\"supportsDxgiSharedTexture\":false"), 1u);
  EXPECT_EQ(textures_.registrations(), 0);
}

// A consumer that stops reading its socket for a while (a stopped process) loses
// frames, counted, and keeps its connection; frames flow again when it reads. A healthy
// consumer beside it gets its frames meanwhile.
TEST(PipeFeedStall, AStalledConsumerLosesFramesNotItsConnection) {
  ScopedRuntimeFolder folder;
  std::atomic<int64_t> texture{kSceneTexture};
  PipeFeed feed(texture);
  unix_domain::UnixServer server(MakePipePath("preview.renderpipe.60"));
  server.set_session_handler([&](std::shared_ptr<IpcSession> session) { (void)feed.AddPipeConsumer(session, false); });
  ASSERT_TRUE(server.start());
  const auto connectRaw = [] {
    UniqueFd raw(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, MakePipePath("preview.renderpipe.60").c_str());
    EXPECT_EQ(::connect(raw.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return raw;
  };
  // A raw client that does not read yet, and one that reads all along.
  UniqueFd raw = connectRaw();
  ASSERT_TRUE(WaitUntil([&] { return feed.consumerCount() == 1; }));
  UniqueFd healthy = connectRaw();
  ASSERT_TRUE(WaitUntil([&] { return feed.consumerCount() == 2; }));
  std::atomic<bool> reading{true};
  std::atomic<int> healthyFrames{0};
  const auto readFrames = [&](int fd, std::atomic<int>& frames) {
    ipctest::RawPackets packets(fd);
    while (reading) {
      Packet packet;
      if (!packets.Next(&packet)) break;
      if (packet.type == Bytes && ((packet.flags & Fragmented) == 0 || (packet.flags & FragmentLast) != 0)) ++frames;
      if (packet.type == SessionHello) {
        EXPECT_EQ(packet.payload.size(), 8u);
      }
    }
  };
  std::thread healthyReader([&] { readFrames(healthy.get(), healthyFrames); });

  int64_t now = OneRenderer::SteadyNow();
  uint8_t seed = 0;
  const auto run = [&](std::chrono::milliseconds how_long) {
    const auto end = std::chrono::steady_clock::now() + how_long;
    while (std::chrono::steady_clock::now() < end) {
      now += 50 * kMs;
      if (feed.FrameDue(now)) feed.Deliver(MakePicture(320, 180, ++seed).pipe(), now);
      std::this_thread::sleep_for(milliseconds(50));
    }
  };
  run(milliseconds(1200));
  const PipeFeedStats stalled = feed.stats();
  const int besideStalled = healthyFrames.load();
  ::testing::Test::RecordProperty("render_pipe_healthy_frames_beside_stalled", besideStalled);
  std::cout << "probe render_pipe_healthy_beside_stalled: " << besideStalled << " of " << stalled.cpuFrames
            << " frames in 1.2 s\n";
  EXPECT_GT(stalled.droppedFrames, 0u);
  EXPECT_GT(besideStalled, 0);
  EXPECT_TRUE(feed.HasConsumers()) << "still connected";

  // The consumer reads again: whole packets only, and new frames arrive.
  std::atomic<int> frames{0};
  std::thread reader([&] { readFrames(raw.get(), frames); });
  run(milliseconds(800));
  EXPECT_GT(feed.stats().sentPixels, stalled.sentPixels);
  EXPECT_TRUE(feed.HasConsumers());
  reading = false;
  server.stop();
  reader.join();
  healthyReader.join();
  EXPECT_GT(frames.load(), 0);
}

}  // namespace render_pipe_test
