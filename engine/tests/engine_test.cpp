// Plugin registrars, frame callbacks and the texture registry of the engine.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <thread>

#include "engine/engine.h"
#include "wait_for.h"

namespace engine {
namespace {

// Checks what one engine shares among its plugins: registrars looked up by name, a one-shot frame
// callback and the texture registry. Textures are registered and marked through the registrar,
// also from other threads, and read through the texture source. Notices and completions arrive on
// the UI thread through the event loop, so tests wait or drain before reading their counters. The
// plugin class logs its name when destroyed, which makes the order of teardown visible.
class RecordingPlugin : public Plugin {
 public:
  RecordingPlugin(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  ~RecordingPlugin() override { log_->push_back(name_); }

 private:
  // Not owned, and written to by the destructor, so the log has to outlive the engine.
  std::vector<std::string>* log_;
  std::string name_;
};

TEST(PluginRegistrar, OnePerNameAndPluginsDieInReverseOrder) {
  std::vector<std::string> destroyed;
  {
    Engine engine;
    PluginRegistrar* log = engine.GetRegistrarForPlugin("KqLogPlugin");
    PluginRegistrar* player = engine.GetRegistrarForPlugin("DeskPlayerPlugin");
    EXPECT_EQ(engine.GetRegistrarForPlugin("KqLogPlugin"), log);
    EXPECT_NE(log, player);
    EXPECT_EQ(log->name(), "KqLogPlugin");
    EXPECT_EQ(log->messenger(), engine.native_messenger());
    EXPECT_EQ(log->texture_registrar(), engine.texture_registrar());
    EXPECT_EQ(PluginRegistrar::FromRef(log->ref()), log);

    EXPECT_EQ(log->view(), nullptr);
    engine.SetView(ViewInfo{0, 640, 480});
    // The registrar was fetched before the view was set and still sees it.
    ASSERT_NE(player->view(), nullptr);
    EXPECT_EQ(player->view()->width, 640);

    log->AddPlugin(std::make_unique<RecordingPlugin>(&destroyed, "first"));
    // Goes to the other registrar on purpose. Clearing one registrar after the other would put
    // "third" next to "first"; the expected order runs across both.
    player->AddPlugin(std::make_unique<RecordingPlugin>(&destroyed, "second"));
    log->AddPlugin(std::make_unique<RecordingPlugin>(&destroyed, "third"));
    EXPECT_TRUE(destroyed.empty());
  }
  EXPECT_EQ(destroyed, (std::vector<std::string>{"third", "second", "first"}));
}

TEST(Engine, NextFrameCallbackRunsOnce) {
  Engine engine;
  int calls = 0;
  engine.SetNextFrameCallback([&] { ++calls; });
  engine.NotifyFrameDrawn();
  engine.NotifyFrameDrawn();
  EXPECT_EQ(calls, 1);
}

// A texture whose frame is a fixed buffer; counts copies.
struct FixedTexture {
  // Sixteen bytes: 2 by 2 pixels of four bytes. Must stay above `frame`, which takes the address
  // of these bytes when it is initialised.
  std::vector<uint8_t> pixels = std::vector<uint8_t>(2 * 2 * 4, 0x7f);
  PixelBuffer frame{pixels.data(), 2, 2};
  int copies = 0;
  // The callback captures `this`, so an object of this type must not be copied or moved once it is
  // registered.
  TextureVariant variant{PixelBufferTexture([this](size_t, size_t) {
    ++copies;
    return &frame;
  })};
};

TEST(TextureRegistry, RegisterMarkCopyUnregister) {
  Engine engine;
  TextureRegistrar* registrar = engine.texture_registrar();
  TextureSource* source = engine.texture_source();
  FixedTexture first;
  FixedTexture second;
  const int64_t id1 = registrar->RegisterTexture(&first.variant);
  const int64_t id2 = registrar->RegisterTexture(&second.variant);
  EXPECT_GT(id1, 0);
  EXPECT_GT(id2, id1);
  // A kind of texture the registry does not take: registering it gives -1 and uses up no place.
  TextureVariant gpu{GpuSurfaceTexture{}};
  EXPECT_EQ(registrar->RegisterTexture(&gpu), -1);
  EXPECT_EQ(source->RegisteredTextureCount(), 2u) << "the refused kind is not counted";

  int notified = 0;
  bool notified_on_ui = true;
  const int subscription = source->Subscribe(id1, [&] {
    notified_on_ui = notified_on_ui && OnUiThread();
    ++notified;
  });
  int other_notified = 0;
  source->Subscribe(id2, [&] { ++other_notified; });

  bool marked = false;
  std::thread([&] { marked = registrar->MarkTextureFrameAvailable(id1); }).join();
  // Safe to read without a lock because the thread that wrote it has been joined.
  EXPECT_TRUE(marked);
  ASSERT_TRUE(WaitFor([&] { return notified > 0; }));
  DrainEvents();
  EXPECT_TRUE(notified_on_ui);
  EXPECT_EQ(other_notified, 0);

  const PixelBuffer* frame = source->CopyFrame(id1, 100, 100);
  ASSERT_NE(frame, nullptr);
  // The requested 100x100 is only passed on to the callback; the frame keeps its own size.
  EXPECT_EQ(frame->width, 2u);
  // Just the explicit copy above: marking and notifying do not fetch a frame.
  EXPECT_EQ(first.copies, 1);
  EXPECT_EQ(source->CopyFrame(999, 1, 1), nullptr);
  EXPECT_FALSE(registrar->MarkTextureFrameAvailable(999));

  source->Unsubscribe(subscription);
  registrar->MarkTextureFrameAvailable(id1);
  DrainEvents();
  // The texture is still registered and was marked again, but the removed subscriber stays at one
  // notice.
  EXPECT_EQ(notified, 1);

  int completed = 0;
  bool completed_on_ui = false;
  bool unregistered = false;
  std::thread([&] {
    unregistered = registrar->UnregisterTexture(id1, [&] {
      completed_on_ui = OnUiThread();
      ++completed;
    });
  }).join();
  EXPECT_TRUE(unregistered);
  EXPECT_EQ(source->RegisteredTextureCount(), 1u) << "gone at once, before the completion";
  ASSERT_TRUE(WaitFor([&] { return completed > 0; }));
  DrainEvents();
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(completed_on_ui);
  EXPECT_EQ(source->CopyFrame(id1, 1, 1), nullptr);
  EXPECT_FALSE(registrar->MarkTextureFrameAvailable(id1));

  // Unknown id: false, and the callback still runs.
  int unknown_completed = 0;
  EXPECT_FALSE(registrar->UnregisterTexture(id1, [&] { ++unknown_completed; }));
  ASSERT_TRUE(WaitFor([&] { return unknown_completed == 1; }));
}

TEST(TextureRegistry, MarksFromAThreadAreCoalescedButNeverLost) {
  Engine engine;
  FixedTexture texture;
  const int64_t id = engine.texture_registrar()->RegisterTexture(&texture.variant);
  int notified = 0;
  engine.texture_source()->Subscribe(id, [&] { ++notified; });
  std::thread([&] {
    for (int i = 0; i < 1000; ++i) engine.texture_registrar()->MarkTextureFrameAvailable(id);
  }).join();
  // The join kept the UI thread from handling notices while the thread marked, so the 1000 marks
  // may arrive as a single one. Anything from 1 to 1000 is accepted.
  ASSERT_TRUE(WaitFor([&] { return notified > 0; }));
  DrainEvents();
  EXPECT_LE(notified, 1000);
  // A mark after the notifications still notifies.
  const int before = notified;
  // If merging left its "notice pending" state set after delivery, this mark would be swallowed
  // and the view would stop updating.
  engine.texture_registrar()->MarkTextureFrameAvailable(id);
  ASSERT_TRUE(WaitFor([&] { return notified == before + 1; }));
}

}  // namespace
}  // namespace engine
