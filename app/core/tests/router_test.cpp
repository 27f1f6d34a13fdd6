/*
 * Drives a Navigator through pushes, pops, removals and replacements, and checks what its
 * observers, page controllers, the locator and dialogs see of each step. The fixture builds a
 * fresh navigator over a small route table for each test and attaches a recording observer and an
 * AppNavigatorObserver. A popped page is destroyed only when the event loop turns, so tests that
 * check its destruction pop first and then call settle(). The global locator and the resume
 * callback are shared by the whole process, so the fixture holds a scope for the first and clears
 * the second around each test.
 */
#include <gtest/gtest.h>
#include <QCoroTask>
#include <QDialog>
#include <QLabel>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "core/dialogs.h"
#include "core/navigator.h"
#include "core/page_view.h"
#include "core/placeholder_page.h"
#include "core/scoped_locator.h"
#include "core/super_put_controller.h"

namespace core {
namespace {

struct PreviewState {
  static constexpr const char* kTypeName = "PreviewState";
};

class PreviewLogic : public SuperPutController<PreviewState> {
 public:
  static constexpr const char* kTypeName = "PreviewLogic";
  // Counts live instances, so a test can tell that a controller was destroyed and not merely
  // unregistered. Tests compare it with exact values, so each one must start with none left over.
  static inline int alive = 0;
  PreviewLogic() { ++alive; }
  ~PreviewLogic() override { --alive; }
};

class PreviewPage : public GetPageView<PreviewLogic> {
 protected:
  QWidget* buildLayout() override {
    controller();  // the binding registered it; the first access creates it
    return new QLabel("preview");
  }
};

// A page that hosts a navigator of its own.
class ShellPage : public PageView {
 public:
  // Null until buildLayout() runs, so tests read it only after /shell has been pushed.
  Navigator* inner = nullptr;

 protected:
  QWidget* buildLayout() override {
    // The inner table knows only /tab, which lets a test push a name it lacks. The last field of
    // the row registers PreviewLogic, just as /preview does in the outer table.
    inner = new Navigator(
        RouteTable{{"/tab", [] { return new PreviewPage(); },
                    [] { Locator::global().lazyPut<PreviewLogic>([] { return std::make_shared<PreviewLogic>(); }); }}});
    return inner;
  }
};

// /later has an empty page builder on purpose. It is a known route without a page, so pushing it
// shows a placeholder, while a name missing from the table, such as /nowhere, gives kNoRoute.
RouteTable testTable() {
  // The inner lambda copies the pointer and not the characters, so label needs text that outlives
  // the table, such as the literals below.
  const auto label = [](const char* text) { return [text] { return static_cast<QWidget*>(new QLabel(text)); }; };
  return {
      {"/login", label("login"), {}, false},
      {"/main", label("main")},
      {"/home", label("home")},
      {"/preview", [] { return new PreviewPage(); },
       [] { Locator::global().lazyPut<PreviewLogic>([] { return std::make_shared<PreviewLogic>(); }); }},
      {"/later", {}},
      {"/shell", [] { return new ShellPage(); }},
  };
}

// Writes every observer call as "<kind> <route> <below>".
class RecordingObserver : public NavigatorObserver {
 public:
  std::vector<std::string> calls;
  void didPush(const Route& r, const Route* p) override { add("push", r, p); }
  void didPop(const Route& r, const Route* p) override { add("pop", r, p); }
  void didRemove(const Route& r, const Route* p) override { add("remove", r, p); }
  // Here the second route is the one replaced, not one below it: with only /main on the stack,
  // replacing it by /login records "replace /login /main".
  void didReplace(const Route& r, const Route* p) override { add("replace", r, p); }

 private:
  void add(const char* kind, const Route& r, const Route* p) {
    // A null route is written as "-", so the first push onto an empty stack reads "push /main -".
    calls.push_back(std::string(kind) + " " + r.name.toStdString() + " " + (p ? p->name.toStdString() : "-"));
  }
};

class RouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    navigator = std::make_unique<Navigator>(testTable());
    // The navigator is given pointers to fixture members, so both observers have to outlive it.
    navigator->addObserver(&recorder);
    navigator->addObserver(&appObserver);
    // The callback is static and tests register lambdas that capture their locals by reference, so
    // one left from an earlier test must not run here.
    AppNavigatorObserver::resumeCallback().clear();
  }
  void TearDown() override {
    navigator.reset();
    AppNavigatorObserver::resumeCallback().clear();
  }
  // Runs the disposals the navigator left for the next turn of the loop.
  static void settle() { QCoreApplication::processEvents(); }

  testsupport::ScopedGlobalLocator scopedLocator_;  // ends after the navigator
  RecordingObserver recorder;
  AppNavigatorObserver appObserver;
  // Declared last, so even without the reset in TearDown it would be destroyed before the
  // observers and the locator scope.
  std::unique_ptr<Navigator> navigator;
};

TEST_F(RouterTest, ObserversSeePushPopRemoveAndReplaceWithTheRouteBelow) {
  navigator->pushNamed("/main");
  navigator->pushNamed("/home");
  navigator->pushNamed("/later");
  // Takes a route from the middle: /main is reported as the one below, /later stays on top, and
  // the next pop therefore uncovers /main.
  EXPECT_TRUE(navigator->removeNamed("/home"));
  EXPECT_TRUE(navigator->pop());
  navigator->replaceNamed("/login");
  EXPECT_FALSE(navigator->pop());  // the last route stays
  EXPECT_EQ(recorder.calls,
            (std::vector<std::string>{"push /main -", "push /home /main", "push /later /home", "remove /home /main",
                                      "pop /later /main", "replace /login /main"}));
  EXPECT_EQ(navigator->currentRoute(), "/login");
  EXPECT_EQ(navigator->pushNamed("/nowhere"), kNoRoute);
}

TEST_F(RouterTest, OffAllLeavesOnlyTheNewRouteAndPopUntilStopsAtTheName) {
  navigator->pushNamed("/login");
  navigator->pushNamed("/main");
  navigator->pushNamed("/home");
  navigator->pushNamed("/later");
  // The named route itself stays: from /login, /main, /home, /later only the upper two are taken
  // off.
  navigator->popUntil("/main");
  EXPECT_EQ(navigator->routeNames(), (std::vector<QString>{"/login", "/main"}));
  navigator->offAllNamed("/home");
  EXPECT_EQ(navigator->routeNames(), (std::vector<QString>{"/home"}));
  EXPECT_EQ(navigator->currentWidget(), navigator->currentPage());
}

TEST_F(RouterTest, ResumeCallbackRunsWhenLoginIsShownAgainButNotAfterTheSettingMenu) {
  int resumed = 0;
  navigator->pushNamed("/login");
  AppNavigatorObserver::addOnResumedListen([&] { ++resumed; });

  navigator->pushNamed("/main");
  EXPECT_EQ(resumed, 0);  // pushing over it runs nothing
  navigator->pop();
  EXPECT_EQ(resumed, 1);

  // The setting menu is an exception among overlays: popping it uncovers /login but leaves the
  // count at 1, whereas closing the dialog further down raises it to 2.
  navigator->pushOverlayRoute(AppNavigatorObserver::kSettingMenuRoute, RouteKind::Popup);
  navigator->pop();
  EXPECT_EQ(resumed, 1);

  auto* dialog = new QDialog(navigator.get());
  showDialog(dialog, {}, navigator.get());
  EXPECT_EQ(navigator->top()->kind, RouteKind::Dialog);
  // The dialog is closed directly, not through the navigator, yet its route ends and the resume
  // callback runs before accept() returns.
  dialog->accept();
  EXPECT_EQ(resumed, 2);

  // A route removed from above the login page resumes it as well.
  navigator->pushNamed("/main");
  navigator->removeNamed("/main");
  EXPECT_EQ(resumed, 3);
}

TEST_F(RouterTest, ResumeCallbackDoesNotRunWhenADialogIsShownAgain) {
  int resumed = 0;
  navigator->pushNamed("/login");
  AppNavigatorObserver::addOnResumedListen([&] { ++resumed; });
  // The id is kept so that the outer dialog's route can be ended through completeRoute() once the
  // inner one is gone.
  const RouteId dialog = navigator->pushOverlayRoute("dialog", RouteKind::Dialog);
  navigator->pushOverlayRoute("inner", RouteKind::Dialog);
  navigator->pop();  // shows the outer dialog again, not a page
  EXPECT_EQ(resumed, 0);
  navigator->completeRoute(dialog);
  EXPECT_EQ(resumed, 1);
}

TEST_F(RouterTest, PageControllerLivesWithItsRoute) {
  navigator->pushNamed("/main");
  navigator->pushNamed("/preview");
  EXPECT_EQ(PreviewLogic::alive, 1);
  // QPointer turns null when the widget is destroyed, so it can be checked on both sides of the
  // deletion.
  QPointer<QWidget> page = navigator->currentPage();
  navigator->pop();
  EXPECT_EQ(navigator->currentRoute(), "/main");
  EXPECT_FALSE(page.isNull());  // deleted on the next turn of the loop
  settle();
  EXPECT_TRUE(page.isNull());
  EXPECT_EQ(PreviewLogic::alive, 0);
  EXPECT_FALSE(Locator::global().isRegistered<PreviewLogic>());
  // The disposal removed the registration too, so this push depends on the route's binding running
  // again to register PreviewLogic anew.
  navigator->pushNamed("/preview");
  EXPECT_EQ(PreviewLogic::alive, 1);
}

TEST_F(RouterTest, RouteWithoutAPageShowsAPlaceholderAndArgumentsReachThePage) {
  navigator->pushNamed("/later", std::string("camera-7"));
  auto* placeholder = qobject_cast<PlaceholderPage*>(navigator->currentPage());
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(placeholder->routeName(), "/later");
  EXPECT_EQ(placeholder->findChild<QLabel*>("placeholderRouteName")->text(), "/later");
  EXPECT_EQ(std::any_cast<std::string>(navigator->arguments()), "camera-7");
}

TEST_F(RouterTest, PoppedRouteDeliversItsResult) {
  navigator->pushNamed("/main");
  std::string result;
  // The callback has to run inside pop(), since result is checked right after it with no turn of
  // the loop between.
  navigator->pushNamed("/home", {}, [&](const std::any& value) { result = std::any_cast<std::string>(value); });
  navigator->pop(std::string("saved"));
  EXPECT_EQ(result, "saved");
}

TEST_F(RouterTest, NestedNavigatorKeepsItsOwnStackAndGoesWithItsHostPage) {
  navigator->pushNamed("/main");
  navigator->pushNamed("/shell");
  // ShellPage has no Q_OBJECT macro, so qobject_cast, which serves for PlaceholderPage, is not
  // available for it.
  auto* shell = dynamic_cast<ShellPage*>(navigator->currentPage());
  ASSERT_NE(shell, nullptr);
  RecordingObserver innerRecorder;
  shell->inner->addObserver(&innerRecorder);
  shell->inner->pushNamed("/tab");
  EXPECT_EQ(innerRecorder.calls, (std::vector<std::string>{"push /tab -"}));
  EXPECT_EQ(navigator->routeNames(), (std::vector<QString>{"/main", "/shell"}));
  EXPECT_EQ(PreviewLogic::alive, 1);
  navigator->pop();
  // The inner navigator goes with its host here, while innerRecorder, which it points to, is still
  // in scope.
  settle();
  EXPECT_EQ(PreviewLogic::alive, 0);
  EXPECT_FALSE(Locator::global().isRegistered<PreviewLogic>());
}

// A hosted navigator is found by its id while its host lives; a name its table lacks
// builds the unknown-route row under that name.
TEST_F(RouterTest, NestedNavigatorIsFoundByIdUntilItsHostGoes) {
  navigator->pushNamed("/main");
  navigator->pushNamed("/shell");
  auto* shell = dynamic_cast<ShellPage*>(navigator->currentPage());
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(Navigator::byId(89273), nullptr);
  shell->inner->setId(89273);
  EXPECT_EQ(Navigator::byId(89273), shell->inner);
  EXPECT_EQ(Navigator::byId(96271), nullptr);
  EXPECT_EQ(shell->inner->pushNamed("/elsewhere"), kNoRoute);
  shell->inner->setUnknownRoute({QString(), [] { return static_cast<QWidget*>(new QLabel("lost")); }, {}});
  EXPECT_NE(shell->inner->pushNamed("/elsewhere", 7), kNoRoute);
  EXPECT_EQ(shell->inner->currentRoute(), "/elsewhere");
  EXPECT_EQ(std::any_cast<int>(shell->inner->arguments()), 7);
  navigator->pop();
  settle();
  EXPECT_EQ(Navigator::byId(89273), nullptr);
}

TEST_F(RouterTest, PopClosesADialogAndExecDialogCompletesWithItsResult) {
  navigator->pushNamed("/main");
  auto* dialog = new QDialog(navigator.get());
  QPointer<QDialog> guard(dialog);
  std::optional<int> result;
  // The lambda captures nothing and takes parameters instead, because those are copied into the
  // coroutine frame. Captures would live in the temporary closure, which is gone at the end of
  // this statement while the coroutine still waits. The reference to result stays valid because
  // the local outlives the wait.
  [](QDialog* d, Navigator* n, std::optional<int>& out) -> QCoro::Task<void> { out = co_await execDialog(d, n); }(
                                                            dialog, navigator.get(), result);
  // The coroutine starts at once and runs up to its co_await, so the dialog is already shown here
  // although the returned task was dropped.
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(navigator->routeNames(), (std::vector<QString>{"/main", kDialogRouteName}));
  EXPECT_TRUE(navigator->pop());
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_EQ(navigator->routeNames(), (std::vector<QString>{"/main"}));
  // Sends just the queued deleteLater() requests, which destroys the dialog without handling other
  // posted events.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());
}

TEST_F(RouterTest, DialogDestroyedWithoutClosingStillEndsItsRoute) {
  navigator->pushNamed("/main");
  auto* dialog = new QDialog(navigator.get());
  // Starts at a value that is neither Rejected (0) nor Accepted (1), so a callback that never ran
  // would show.
  int result = -1;
  showDialog(
      dialog, [&](int code) { result = code; }, navigator.get());
  // Neither accept() nor reject() is called, so the destruction itself has to end the route, and
  // it counts as Rejected.
  delete dialog;
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_EQ(navigator->routeNames(), (std::vector<QString>{"/main"}));
}

}  // namespace
}  // namespace core
