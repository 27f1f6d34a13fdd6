// The engine host with real app libraries, and the texture view widget.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QLibrary>
#include <QTemporaryDir>
#include <QWidget>
#include <thread>

#include "engine/engine.h"
#include "engine/engine_host.h"
#include "engine/method_channel.h"
#include "engine/texture_view.h"
#include "wait_for.h"

namespace engine {
namespace {

// Built by the tests' CMakeLists beside the test binary.
const char kTestAppDir[] = "engine_test_app";
// The library here lacks the entry point, so creation fails at looking up the symbol and not at
// finding the file.
const char kNoEntryAppDir[] = "engine_test_app_no_entry";

TEST(EngineHost, MissingLibraryFailsWithClearError) {
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  // The directory exists but is empty. The error has to name both the file and the directory that
  // was searched.
  EngineHost host(empty.path().toStdString(), {});
  EXPECT_FALSE(host.Create());
  EXPECT_NE(host.error().find("libapp.so"), std::string::npos) << host.error();
  EXPECT_NE(host.error().find(empty.path().toStdString()), std::string::npos) << host.error();
  // Running after a failed creation reports -1 and needs no loaded library.
  EXPECT_EQ(host.RunApp(), -1);
}

TEST(EngineHost, LibraryWithoutEntryFails) {
  EngineHost host(kNoEntryAppDir, {});
  EXPECT_FALSE(host.Create());
  EXPECT_NE(host.error().find("engine_app_main"), std::string::npos) << host.error();
}

TEST(EngineHost, RunsTheAppWithItsArgumentsAndReportsTheFirstFrameOnce) {
  // An empty argument, non-ASCII UTF-8, a space and quotes: forms that joining, splitting or
  // re-encoding the list would spoil.
  const std::vector<std::string> arguments = {"--flag", "", "caf\xc3\xa9 \xe2\x82\xac", "two words", "--x=\"q\""};
  const QString library_path = QDir(QCoreApplication::applicationDirPath()).filePath("engine_test_app/libapp.so");
  // Resolving the symbol loads the library and leaves it loaded, so the counter can still be read
  // after the host is destroyed.
  auto shutdowns = reinterpret_cast<int (*)()>(QLibrary::resolve(library_path, "engine_test_app_shutdowns"));
  ASSERT_NE(shutdowns, nullptr);
  // The counter belongs to the library and not to one host, so the test compares differences.
  const int shutdowns_before = shutdowns();
  {
    EngineHost host(kTestAppDir, arguments);
    ASSERT_TRUE(host.Create()) << host.error();
    ASSERT_NE(host.view(), nullptr);
    int first_frames = 0;
    host.SetFirstFrameCallback([&] { ++first_frames; });
    EXPECT_EQ(host.RunApp(), 0);
    EXPECT_EQ(first_frames, 0);  // reported on a later turn of the loop
    ASSERT_TRUE(WaitFor([&] { return first_frames > 0; }));
    DrainEvents();
    // A later frame must not report the first frame again.
    host.engine()->NotifyFrameDrawn();
    EXPECT_EQ(first_frames, 1);
    bool late = false;
    // Set after the first frame, the callback runs inside this call; nothing is pumped before the
    // check.
    host.SetFirstFrameCallback([&] { late = true; });
    EXPECT_TRUE(late);

    // The view was never shown: no native window was forced into existence.
    EXPECT_EQ(host.view()->internalWinId(), 0u);
    const ViewInfo* view = host.engine()->GetRegistrarForPlugin("any")->view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->native_window, 0u);
    EXPECT_EQ(host.view()->layout()->count(), 1);  // the app's widget

    EncodableValue answer;
    bool answered = false;
    // The call goes from the native side to the app, so the handler that answers is in the loaded
    // library.
    MethodChannel(host.engine()->native_messenger(), "test_app/args")
        .InvokeMethod("args", nullptr,
                      std::make_unique<MethodResultFunctions>(
                          [&](const EncodableValue& v) {
                            answer = v;
                            answered = true;
                          },
                          nullptr, nullptr));
    ASSERT_TRUE(WaitFor([&] { return answered; }));
    EXPECT_EQ(answer, EncodableValue(EncodableList(arguments.begin(), arguments.end())));
    // The app is shut down when the host is destroyed, exactly once, and not before.
    EXPECT_EQ(shutdowns(), shutdowns_before);
  }
  EXPECT_EQ(shutdowns(), shutdowns_before + 1);
}

TEST(TextureView, PaintsTheNewestFrameScaledToFit) {
  Engine engine;
  // Four bytes per pixel in the order red, green, blue, alpha. The frame only points at them, so
  // this buffer must outlive every paint.
  std::vector<uint8_t> pixels = {255, 0, 0, 255, 0, 255, 0, 255};  // 2x1: red, green
  PixelBuffer frame{pixels.data(), 2, 1};
  // The callback ignores the requested size and returns the 2x1 frame; scaling is left to the
  // view.
  TextureVariant texture{PixelBufferTexture([&](size_t, size_t) { return &frame; })};
  const int64_t id = engine.texture_registrar()->RegisterTexture(&texture);

  TextureView view(engine.texture_source());
  view.resize(100, 100);
  view.setTextureId(id);
  EXPECT_EQ(view.textureId(), id);
  view.show();
  DrainEvents();
  const int shown = view.framesShown();
  // The mark comes from another thread, so the view must be told through the event loop.
  std::thread([&] { engine.texture_registrar()->MarkTextureFrameAvailable(id); }).join();
  ASSERT_TRUE(WaitFor([&] { return view.framesShown() > shown; }));

  const QImage shot = view.grab().toImage();
  // A 2:1 picture in a 100x100 view fills 100x50, from y 25 to y 75. The points at y 50 lie in its
  // left and right halves.
  EXPECT_EQ(QColor(shot.pixel(10, 50)), QColor(Qt::red));
  EXPECT_EQ(QColor(shot.pixel(90, 50)), QColor(Qt::green));
  // 2:1 in a square: bands above and below stay unpainted.
  EXPECT_NE(QColor(shot.pixel(10, 10)), QColor(Qt::red));
  EXPECT_NE(QColor(shot.pixel(90, 90)), QColor(Qt::green));

  // Registered ids are above 0, so 0 stands for no texture. The old one stays registered and can
  // be marked, but this view must no longer count its frames, not even when grab() forces a paint.
  view.setTextureId(0);
  const int after_clear = view.framesShown();
  engine.texture_registrar()->MarkTextureFrameAvailable(id);
  DrainEvents();
  (void)view.grab();
  EXPECT_EQ(view.framesShown(), after_clear);
}

// A frame notice paints its own view in the turn that carries it (only the
// dispatcher's queued call is delivered here, no paint request of the event loop),
// and no other view.
TEST(TextureView, ANoticePaintsItsOwnViewAtOnce) {
  Engine engine;
  std::vector<uint8_t> pixels = {255, 0, 0, 255};
  PixelBuffer frame{pixels.data(), 1, 1};
  TextureVariant first{PixelBufferTexture([&](size_t, size_t) { return &frame; })};
  TextureVariant second{PixelBufferTexture([&](size_t, size_t) { return &frame; })};
  const int64_t marked = engine.texture_registrar()->RegisterTexture(&first);
  const int64_t quiet = engine.texture_registrar()->RegisterTexture(&second);

  // Both views share one window, so repainting the window as a whole would show up in the quiet
  // view's count.
  QWidget window;
  window.resize(200, 100);
  TextureView marked_view(engine.texture_source(), &window);
  TextureView quiet_view(engine.texture_source(), &window);
  marked_view.setGeometry(0, 0, 100, 100);
  quiet_view.setGeometry(100, 0, 100, 100);
  marked_view.setTextureId(marked);
  quiet_view.setTextureId(quiet);
  window.show();
  DrainEvents();
  // Both views must have painted their first frame before the counts are taken, or a late first
  // paint would look like an answer to the mark.
  ASSERT_TRUE(WaitFor([&] { return marked_view.framesShown() > 0 && quiet_view.framesShown() > 0; }));
  const int marked_shown = marked_view.framesShown();
  const int quiet_shown = quiet_view.framesShown();

  std::thread([&] { engine.texture_registrar()->MarkTextureFrameAvailable(marked); }).join();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  // A view that only called update() would still have the old count here, because its paint
  // request would still be waiting.
  EXPECT_EQ(marked_view.framesShown(), marked_shown + 1);
  EXPECT_EQ(quiet_view.framesShown(), quiet_shown);
}

}  // namespace
}  // namespace engine
