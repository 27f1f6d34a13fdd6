// The drag bridge between windows: the payload rules of "startDrag", the drop target's
// reading of a drag (the zero byte, the size cap), its calls to the app logic (enter,
// "dragOver" at most one per 25 ms, "dragLeave" at 0, 0, drop) and the window property.
// On the test display (CORVANE_TEST_DISPLAY) a real drag driven by XTEST carries a
// 65536-byte payload from one window to another; without it those cases are skipped.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <cstdio>
#include <thread>

#include "channel_call.h"
#include "cross_window_drag_bridge.h"
#include "cross_window_drag_x11.h"
#include "engine/engine.h"
#include "engine/method_channel.h"
#include "process_temp_folder.h"
#include "xtest_pointer.h"

namespace runner {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using namespace std::chrono_literals;

bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// One engine for the process; each test installs its own app-side handler.
engine::Engine& SharedEngine() {
  static auto* engine = new engine::Engine;
  return *engine;
}

struct Notification {
  std::string method;
  std::string payload;
  double x = 0;
  double y = 0;
};

// The app logic's end of the channel: records the runner's calls.
class AppEnd {
 public:
  AppEnd() {
    engine::MethodChannel(SharedEngine().app_messenger(), kCrossWindowDragChannel)
        .SetMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
          Notification seen{call.method_name()};
          if (const auto* map = call.arguments() ? call.arguments()->GetIf<EncodableMap>() : nullptr) {
            const auto at = [map](const char* key) { return map->find(EncodableValue(key)); };
            if (auto it = at("payload"); it != map->end() && it->second.GetIf<std::string>())
              seen.payload = *it->second.GetIf<std::string>();
            if (auto it = at("x"); it != map->end() && it->second.GetIf<double>()) seen.x = *it->second.GetIf<double>();
            if (auto it = at("y"); it != map->end() && it->second.GetIf<double>()) seen.y = *it->second.GetIf<double>();
          }
          seen_.push_back(seen);
          result->Success(EncodableValue(true));
        });
  }
  ~AppEnd() { engine::MethodChannel(SharedEngine().app_messenger(), kCrossWindowDragChannel).SetMethodCallHandler(nullptr); }

  // The calls so far, after the messengers delivered what was sent.
  const std::vector<Notification>& seen() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return seen_;
  }
  std::vector<std::string> methods() {
    std::vector<std::string> names;
    for (const auto& n : seen()) names.push_back(n.method);
    return names;
  }

 private:
  std::vector<Notification> seen_;
};

std::unique_ptr<EncodableValue> StartArguments(std::optional<EncodableValue> payload,
                                               std::optional<EncodableValue> require = {}) {
  EncodableMap map;
  if (payload) map.emplace(EncodableValue("payload"), *payload);
  if (require) map.emplace(EncodableValue("requireDropTargetUnderCursor"), *require);
  return std::make_unique<EncodableValue>(map);
}

testsupport::ChannelAnswer StartDrag(std::unique_ptr<EncodableValue> arguments,
                                     std::chrono::milliseconds timeout = 5s) {
  return testsupport::CallChannel(SharedEngine().app_messenger(), kCrossWindowDragChannel, "startDrag",
                                  std::move(arguments), timeout);
}

// A top-level window with the view inside it at (10, 20), as a drop window or not.
struct TestWindow {
  explicit TestWindow(bool accepts_drops, QRect geometry = QRect(100, 100, 400, 300)) {
    window.setGeometry(geometry);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(10, 20, 0, 0);
    view = new QWidget;
    layout->addWidget(view);
    window.setAcceptDrops(true);
    bridge = std::make_unique<CrossWindowDragBridge>(SharedEngine().native_messenger(), &window, view, accepts_drops,
                                                     [this] { return now; });
  }
  // Sends `type` of a drag carrying `mime` at the window point `at` to the window.
  bool Send(QEvent::Type type, const QMimeData* mime, QPointF at = QPointF(60, 70)) {
    QWindow* handle = window.windowHandle();
    if (!handle) return false;
    if (type == QEvent::DragLeave) {
      QDragLeaveEvent leave;
      QCoreApplication::sendEvent(handle, &leave);
      return leave.isAccepted();
    }
    if (type == QEvent::DragEnter) {
      QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(handle, &enter);
      lastAction = enter.isAccepted() ? enter.dropAction() : Qt::IgnoreAction;
      return enter.isAccepted();
    }
    if (type == QEvent::DragMove) {
      QDragMoveEvent move(at.toPoint(), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(handle, &move);
      lastAction = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
      return move.isAccepted();
    }
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &drop);
    lastAction = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    return drop.isAccepted();
  }

  QWidget window;
  QWidget* view = nullptr;
  std::chrono::nanoseconds now{0};
  Qt::DropAction lastAction = Qt::IgnoreAction;
  std::unique_ptr<CrossWindowDragBridge> bridge;
};

std::unique_ptr<QMimeData> Carrying(const QByteArray& bytes) {
  auto mime = std::make_unique<QMimeData>();
  mime->setData(QString::fromLatin1(kCrossWindowDragMimeType), bytes);
  return mime;
}

TEST(CrossWindowDragStart, RefusesPayloadsOutOfTheSafeLengthAndOtherMethods) {
  AppEnd app;
  TestWindow source(false);
  ASSERT_TRUE(source.bridge->Initialize());
  struct Row {
    const char* what;
    std::unique_ptr<EncodableValue> arguments;
  };
  Row rows[] = {
      {"no payload", StartArguments(std::nullopt)},
      {"empty", StartArguments(EncodableValue(""))},
      {"65537 bytes", StartArguments(EncodableValue(std::string(65537, 'a')))},
      {"a number", StartArguments(EncodableValue(int32_t{5}))},
      {"not a map", std::make_unique<EncodableValue>("payload")},
  };
  for (auto& row : rows) {
    const auto answer = StartDrag(std::move(row.arguments));
    EXPECT_EQ(answer.errorCode, "invalid_payload") << row.what;
    EXPECT_EQ(answer.errorMessage, "拖放数据为空或超过安全长度") << row.what;
  }
  const auto other = testsupport::CallChannel(SharedEngine().app_messenger(), kCrossWindowDragChannel, "cancelDrag",
                                              nullptr);
  EXPECT_TRUE(other.notImplemented);
  EXPECT_TRUE(app.seen().empty());
}

TEST(CrossWindowDragStart, AnswersFalseWithoutASecondDragWhileOneRuns) {
  TestWindow source(false);
  ASSERT_TRUE(source.bridge->Initialize());
  // A drag object of this process (the app's own drag of a live view) is running.
  auto* running = new QDrag(source.view);
  const auto answer = StartDrag(StartArguments(EncodableValue("{\"deviceId\":\"a\"}")));
  ASSERT_TRUE(answer.success.has_value());
  EXPECT_EQ(*answer.success, EncodableValue(false));
  delete running;
}

TEST(CrossWindowDragTarget, ReadsUpToTheZeroByteWithinTheCap) {
  struct Row {
    const char* what;
    QByteArray bytes;
    std::string payload;  // empty: refused
  };
  const QByteArray cut("{\"deviceId\":\"a\"}\0trailing", 26);
  const Row rows[] = {
      {"the payload and its zero byte", DragPayloadBytes("{\"deviceId\":\"a\"}"), "{\"deviceId\":\"a\"}"},
      {"a zero byte cuts it", cut, "{\"deviceId\":\"a\"}"},
      {"no zero byte", QByteArray("abc"), "abc"},
      {"65536 bytes", QByteArray(65536, 'x'), std::string(65536, 'x')},
      {"65537 bytes", QByteArray(65537, 'x'), ""},
      {"65537 bytes before the zero", QByteArray(65537, 'x') + QByteArray(1, '\0'), ""},
      {"empty", QByteArray(), ""},
      {"the zero byte first", QByteArray("\0abc", 4), ""},
  };
  for (const auto& row : rows) {
    const auto mime = Carrying(row.bytes);
    EXPECT_EQ(ReadDragPayload(mime.get()), row.payload) << row.what;

    AppEnd app;
    TestWindow target(true);
    ASSERT_TRUE(target.bridge->Initialize());
    const bool accepted = target.Send(QEvent::DragEnter, mime.get());
    EXPECT_EQ(accepted, !row.payload.empty()) << row.what;
    EXPECT_EQ(target.lastAction, row.payload.empty() ? Qt::IgnoreAction : Qt::CopyAction) << row.what;
    const auto& seen = app.seen();
    if (row.payload.empty()) {
      EXPECT_TRUE(seen.empty()) << row.what;
    } else {
      ASSERT_EQ(seen.size(), 1u) << row.what;
      EXPECT_EQ(seen[0].payload, row.payload) << row.what;
    }
  }
  QMimeData other;
  other.setText("{\"deviceId\":\"a\"}");
  EXPECT_EQ(ReadDragPayload(&other), "");
  EXPECT_EQ(ReadDragPayload(nullptr), "");
}

TEST(CrossWindowDragTarget, EnterThenOneDragOverPer25MsThenLeaveAtZero) {
  AppEnd app;
  TestWindow target(true);
  ASSERT_TRUE(target.bridge->Initialize());
  const auto mime = Carrying(DragPayloadBytes("P"));
  ASSERT_TRUE(target.Send(QEvent::DragEnter, mime.get(), QPointF(60, 70)));
  // Qt follows an enter with a move at the same point at once.
  for (const auto at : {0ms, 10ms, 24ms, 25ms, 40ms, 49ms, 50ms, 51ms, 120ms}) {
    target.now = at;
    EXPECT_TRUE(target.Send(QEvent::DragMove, mime.get(), QPointF(100 + double(at.count()), 90)));
    EXPECT_EQ(target.lastAction, Qt::CopyAction);
  }
  target.Send(QEvent::DragLeave, nullptr);
  const auto& seen = app.seen();
  std::vector<std::string> methods;
  for (const auto& n : seen) methods.push_back(n.method);
  EXPECT_EQ(methods, (std::vector<std::string>{"dragEnter", "dragOver", "dragOver", "dragOver", "dragLeave"}));
  ASSERT_EQ(seen.size(), 5u);
  // In the view's logical pixels: the view sits at (10, 20) in the window.
  EXPECT_DOUBLE_EQ(seen[0].x, 50);
  EXPECT_DOUBLE_EQ(seen[0].y, 50);
  EXPECT_DOUBLE_EQ(seen[1].x, 100 + 25 - 10);  // 25 ms after the enter
  EXPECT_DOUBLE_EQ(seen[2].x, 100 + 50 - 10);
  EXPECT_DOUBLE_EQ(seen[3].x, 100 + 120 - 10);
  EXPECT_EQ(seen[4].payload, "P");
  EXPECT_DOUBLE_EQ(seen[4].x, 0);
  EXPECT_DOUBLE_EQ(seen[4].y, 0);

  // A drop right after a move is never held back; then the drag state is gone.
  ASSERT_TRUE(target.Send(QEvent::DragEnter, mime.get()));
  target.now = 121ms;
  EXPECT_TRUE(target.Send(QEvent::Drop, mime.get(), QPointF(30, 40)));
  target.Send(QEvent::DragLeave, nullptr);
  const auto& after = app.seen();
  ASSERT_EQ(after.size(), 7u);
  EXPECT_EQ(after[5].method, "dragEnter");
  EXPECT_EQ(after[6].method, "drop");
  EXPECT_DOUBLE_EQ(after[6].x, 20);
  EXPECT_DOUBLE_EQ(after[6].y, 20);
}

// A widget that counts the drags that reach it. It takes none: Qt's drag manager would
// keep a widget that accepted a drag made up by the test as its target after it is gone.
class DropRecorder final : public QWidget {
 public:
  int enters = 0;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override {
    ++enters;
    event->ignore();
  }
};

TEST(CrossWindowDragTarget, OnlyDropWindowsTakeTheDragOthersPassItOn) {
  AppEnd app;
  // A window that takes no drops registers nothing: the drag reaches its widgets.
  TestWindow plain(false);
  ASSERT_TRUE(plain.bridge->Initialize());
  auto* recorder = new DropRecorder;
  recorder->setAcceptDrops(true);
  plain.window.layout()->addWidget(recorder);
  plain.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain.window));
  const auto mime = Carrying(DragPayloadBytes("P"));
  const QPoint inRecorder = recorder->mapTo(&plain.window, QPoint(5, 5));
  plain.Send(QEvent::DragEnter, mime.get(), inRecorder);
  plain.Send(QEvent::DragMove, mime.get(), inRecorder);
  EXPECT_GE(recorder->enters, 1);
  EXPECT_TRUE(app.seen().empty());

  // In a drop window the bridge sees it first, even over a widget that takes drops;
  // a drag without the private type (a file, a cell of the grid) goes on to the widgets.
  TestWindow drop(true);
  auto* inner = new DropRecorder;
  inner->setAcceptDrops(true);
  drop.window.layout()->addWidget(inner);
  ASSERT_TRUE(drop.bridge->Initialize());
  drop.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&drop.window));
  const QPoint inInner = inner->mapTo(&drop.window, QPoint(5, 5));
  EXPECT_TRUE(drop.Send(QEvent::DragEnter, mime.get(), inInner));
  drop.Send(QEvent::DragMove, mime.get(), inInner);
  EXPECT_EQ(inner->enters, 0);
  EXPECT_EQ(app.methods(), std::vector<std::string>{"dragEnter"});
  drop.Send(QEvent::DragLeave, nullptr);
  QMimeData file;
  file.setText("not ours");
  drop.Send(QEvent::DragEnter, &file, inInner);
  drop.Send(QEvent::DragMove, &file, inInner);
  EXPECT_GE(inner->enters, 1);
  EXPECT_EQ(app.methods(), (std::vector<std::string>{"dragEnter", "dragLeave"}));
}

TEST(CrossWindowDragProperty, MarksTheExtensionWindowOnlyAndGoesWithTheBridge) {
  if (!OnX11()) GTEST_SKIP() << "no X display (CORVANE_TEST_DISPLAY)";
  TestWindow extension(true, QRect(0, 0, 300, 300));
  TestWindow main(false, QRect(400, 0, 300, 300));
  ASSERT_TRUE(extension.bridge->Initialize());
  ASSERT_TRUE(main.bridge->Initialize());
  EXPECT_TRUE(IsMarkedDropTargetWindow(uint32_t(extension.window.winId())));
  EXPECT_FALSE(IsMarkedDropTargetWindow(uint32_t(main.window.winId())));
  extension.bridge.reset();
  EXPECT_FALSE(IsMarkedDropTargetWindow(uint32_t(extension.window.winId())));
}

// The user's hand on the test display.
class Pointer {
 public:
  // A button left down would hold every later drag of the display.
  ~Pointer() {
    if (down_) hand_.button(false);
  }
  bool ok() const { return hand_.ok(); }
  void moveTo(QPoint at) { hand_.moveTo(at.x(), at.y()); }
  void button(bool down) {
    down_ = down;
    hand_.button(down);
  }

 private:
  testing::XTestPointer hand_;
  bool down_ = false;
};

// Moves from `from` to `to` in 20 steps 15 ms apart, a few small moves over the target
// 40 ms apart, and lets go there (at `to` + (15, 10)).
// Twenty steps from `from` to `to`, 15 ms apart.
void StepTo(testing::XTestPointer& pointer, QPoint from, QPoint to) {
  for (int step = 1; step <= 20; ++step) {
    pointer.moveTo((from + (to - from) * step / 20).x(), (from + (to - from) * step / 20).y());
    std::this_thread::sleep_for(15ms);
  }
}

std::thread MoveAndRelease(QPoint from, QPoint to) {
  return std::thread([from, to] {
    testing::XTestPointer own;
    StepTo(own, from, to);
    for (int step = 1; step <= 5; ++step) {
      own.moveTo(to.x() + step * 3, to.y() + step * 2);
      std::this_thread::sleep_for(40ms);
    }
    own.button(false);
  });
}

// Moves the pressed pointer onto `to`; the caller releases it.
std::thread MoveOnto(QPoint from, QPoint to) {
  return std::thread([from, to] {
    testing::XTestPointer own;
    StepTo(own, from, to);
  });
}

bool SpinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < limit.count()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

TEST(CrossWindowDragProperty, TheWindowUnderThePointerIsLookedUp) {
  if (!OnX11()) GTEST_SKIP() << "no X display (CORVANE_TEST_DISPLAY)";
  Pointer pointer;
  ASSERT_TRUE(pointer.ok());
  TestWindow extension(true, QRect(0, 0, 300, 300));
  TestWindow main(false, QRect(400, 0, 300, 300));
  ASSERT_TRUE(extension.bridge->Initialize());
  ASSERT_TRUE(main.bridge->Initialize());
  extension.window.show();
  main.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&extension.window));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main.window));
  pointer.moveTo(extension.window.geometry().center());
  EXPECT_TRUE(SpinUntil([] { return DropTargetUnderPointer(); }));
  pointer.moveTo(main.window.geometry().center());
  EXPECT_TRUE(SpinUntil([] { return !DropTargetUnderPointer(); }));

  // Over the main window a drag that needs a target under the cursor never starts;
  // "true" as text does not count as true, so that drag starts (and the release,
  // over no drop window, ends it with false).
  const auto refused = StartDrag(StartArguments(EncodableValue("{\"deviceId\":\"a\"}"), EncodableValue(true)));
  ASSERT_TRUE(refused.success.has_value());
  EXPECT_EQ(*refused.success, EncodableValue(false));

  pointer.button(true);
  std::atomic<bool> started{false};
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!started && DragRunsInThisProcess()) {
      started = true;
      pointer.moveTo(main.window.geometry().center() + QPoint(20, 20));
      pointer.button(false);
    }
  });
  watch.start(20);
  const auto text = StartDrag(StartArguments(EncodableValue("{\"deviceId\":\"a\"}"), EncodableValue("true")), 10s);
  watch.stop();
  EXPECT_TRUE(started);
  ASSERT_TRUE(text.success.has_value());
  EXPECT_EQ(*text.success, EncodableValue(false));
}

TEST(CrossWindowDragXdnd, A65536BytePayloadIsDraggedIntoTheExtensionWindow) {
  if (!OnX11()) GTEST_SKIP() << "no X display (CORVANE_TEST_DISPLAY)";
  Pointer pointer;
  ASSERT_TRUE(pointer.ok());
  AppEnd app;
  TestWindow extension(true, QRect(500, 0, 400, 300));
  ASSERT_TRUE(extension.bridge->Initialize());
  // The main window's bridge answers "startDrag" (its handler is the newer one).
  TestWindow main(false, QRect(0, 0, 300, 300));
  ASSERT_TRUE(main.bridge->Initialize());
  extension.window.show();
  main.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&extension.window));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main.window));

  pointer.moveTo(main.window.geometry().center());
  pointer.button(true);
  // Holds, then moves over the extension window and lets go there.
  std::atomic<bool> started{false};
  std::thread hand;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (started || !DragRunsInThisProcess()) return;
    started = true;
    const QPoint from = main.window.geometry().center();
    const QPoint to = extension.window.geometry().center();
    hand = MoveAndRelease(from, to);
  });
  watch.start(10);
  const std::string payload(65536, 'p');
  const auto answer = StartDrag(StartArguments(EncodableValue(payload)), 15s);
  watch.stop();
  if (hand.joinable()) hand.join();
  ASSERT_TRUE(started);
  ASSERT_TRUE(answer.success.has_value());
  EXPECT_EQ(*answer.success, EncodableValue(true));
  const auto& seen = app.seen();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front().method, "dragEnter");
  EXPECT_EQ(seen.back().method, "drop");
  for (const auto& n : seen) EXPECT_EQ(n.payload.size(), 65536u) << n.method;
  // The drop at the release point, in the view's pixels (the view at 10, 20).
  const QPoint release = extension.window.geometry().center() + QPoint(15, 10) - extension.window.geometry().topLeft();
  EXPECT_NEAR(seen.back().x, release.x() - 10, 1);
  EXPECT_NEAR(seen.back().y, release.y() - 20, 1);
}

// The drag's source in a process of its own (this binary with --drag-source): a window
// at (0, 0, 300, 300) under the pointer, whose button the test holds down; it drags a
// payload of 65536 bytes, says "started" once the drag runs and "result true" or
// "result false" at its end.
int RunDragSource() {
  TestWindow source(false, QRect(0, 0, 300, 300));
  if (!source.bridge->Initialize()) return 2;
  source.window.show();
  if (!QTest::qWaitForWindowExposed(&source.window)) return 3;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&watch] {
    if (!DragRunsInThisProcess()) return;
    watch.stop();
    std::puts("started");
    std::fflush(stdout);
  });
  watch.start(10);
  const auto answer = StartDrag(StartArguments(EncodableValue(std::string(65536, 'q'))), 20s);
  const bool dropped = answer.success && *answer.success == EncodableValue(true);
  std::printf("result %s\n", dropped ? "true" : "false");
  std::fflush(stdout);
  return 0;
}

TEST(CrossWindowDragXdnd, APayloadCrossesFromAnotherProcess) {
  if (!OnX11()) GTEST_SKIP() << "no X display (CORVANE_TEST_DISPLAY)";
  Pointer pointer;
  ASSERT_TRUE(pointer.ok());
  AppEnd app;
  TestWindow extension(true, QRect(500, 0, 400, 300));
  ASSERT_TRUE(extension.bridge->Initialize());
  extension.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&extension.window));

  pointer.moveTo(QPoint(150, 150));
  pointer.button(true);
  QProcess source;
  QByteArray said;
  source.start(QCoreApplication::applicationFilePath(), {"--drag-source"});
  ASSERT_TRUE(source.waitForStarted(5000));
  ASSERT_TRUE(SpinUntil(
      [&] {
        said += source.readAllStandardOutput();
        return said.contains("started\n") || source.state() == QProcess::NotRunning;
      },
      15s));
  ASSERT_TRUE(said.contains("started\n")) << said.toStdString();
  // The pointer is let go only after the window took the drag (its enter) and the moves
  // went on for half a second more: the window's answer to the drag's position then had
  // time to reach the other process, so a source slowed down by a loaded machine drops
  // instead of leaving.
  const QPoint centre = extension.window.geometry().center();
  std::thread hand = MoveOnto(QPoint(150, 150), centre);
  hand.join();
  const auto entered = [&] {
    const auto& seen = app.seen();
    return std::any_of(seen.begin(), seen.end(), [](const Notification& n) { return n.method == "dragEnter"; });
  };
  for (int step = 1; step <= 200 && !SpinUntil(entered, 50ms); ++step) pointer.moveTo(centre + QPoint(step % 7, step % 5));
  ASSERT_TRUE(entered()) << "the window never took the drag; seen: " << ::testing::PrintToString(app.methods());
  for (int step = 1; step <= 10; ++step) {
    pointer.moveTo(centre + QPoint(step * 2, step));
    SpinUntil([] { return false; }, 50ms);
  }
  pointer.button(false);
  const bool ended = SpinUntil(
      [&] {
        said += source.readAllStandardOutput();
        return source.state() == QProcess::NotRunning;
      },
      20s);
  if (!ended) source.kill();
  source.waitForFinished(5000);
  said += source.readAllStandardOutput();
  EXPECT_TRUE(said.contains("result true")) << said.toStdString();
  const auto& seen = app.seen();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front().method, "dragEnter");
  EXPECT_EQ(seen.back().method, "drop");
  for (const auto& n : seen) EXPECT_EQ(n.payload, std::string(65536, 'q')) << n.method;
}

}  // namespace
}  // namespace runner

int main(int argc, char** argv) {
  testsupport::useProcessTempFolder();
  // Drags between windows need the X display; without it the cases that need one skip.
  const QByteArray display = qgetenv("CORVANE_TEST_DISPLAY");
  if (!display.isEmpty()) {
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
  } else {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  if (argc > 1 && std::string_view(argv[1]) == "--drag-source") return runner::RunDragSource();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
