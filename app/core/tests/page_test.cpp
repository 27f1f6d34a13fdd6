/*
 * Tests how pages, their controllers and the locator live and die together. A controller registers
 * itself a second time under a role type, tagged with its state's type name, and must remove
 * exactly those registrations when it closes. Small controllers that share one role stand in for
 * real pages, and a scoped locator separates the tests. Later tests cover a cached page, whose
 * controller outlives its view, and the way a tap on an empty area clears the focus.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "core/cached_page_route.h"
#include "core/page_view.h"
#include "core/scoped_locator.h"
#include "core/super_put_controller.h"

namespace core {
namespace {

// A logic class mixed into several page controllers; views find it by type and tag.
class VolumeLogic {
 public:
  static constexpr const char* kTypeName = "VolumeLogic";
  virtual ~VolumeLogic() = default;
  int volume = 50;
};

// The type name doubles as the tag under which a controller with this state registers its roles,
// so two states with the same name would collide.
struct AppDeviceSettingState {
  static constexpr const char* kTypeName = "AppDeviceSettingState";
  int channel = 0;
};
struct AppDeviceMonitorState {
  static constexpr const char* kTypeName = "AppDeviceMonitorState";
};

class SettingLogic : public SuperPutController<AppDeviceSettingState>, public VolumeLogic {
 public:
  static constexpr const char* kTypeName = "SettingLogic";
  // Counts living instances across all tests. The exact checks for 1 and 0 hold only if earlier
  // tests have destroyed theirs.
  static inline int alive = 0;
  SettingLogic() { ++alive; }
  ~SettingLogic() override { --alive; }
  void onInit() override {
    SuperPutController::onInit();
    // Registers this same object under its base type. The cast selects the VolumeLogic part, whose
    // address can differ from that of the whole object, and so the tests cast before they compare
    // pointers.
    lazyPut<VolumeLogic>(static_cast<VolumeLogic&>(*this));
  }
};

class MonitorLogic : public SuperPutController<AppDeviceMonitorState>, public VolumeLogic {
 public:
  static constexpr const char* kTypeName = "MonitorLogic";
  void onInit() override {
    SuperPutController::onInit();
    lazyPut<VolumeLogic>(static_cast<VolumeLogic&>(*this));
  }
};

// Registers its role at construction, as list controllers do.
class EagerLogic : public SuperPutController<AppDeviceMonitorState>, public VolumeLogic {
 public:
  static constexpr const char* kTypeName = "EagerLogic";
  // The role is registered while the object is still being built, before a locator.put() can
  // receive it. onInit() is too late to reproduce that order.
  EagerLogic() { lazyPut<VolumeLogic>(static_cast<VolumeLogic&>(*this)); }
};

class SettingPage : public GetPageView<SettingLogic> {
 protected:
  QWidget* buildLayout() override {
    auto* label = new QLabel(QString::number(controller().volume));
    return label;
  }
};

// The last part is the binding: it registers a factory, so the controller is created when
// something first looks it up.
RouteEntry settingRoute() {
  return {"/device_setting", [] { return new SettingPage(); },
          [] { Locator::global().lazyPut<SettingLogic>([] { return std::make_shared<SettingLogic>(); }); }};
}

class PageTest : public ::testing::Test {
 protected:
  // Gives the test its own global locator. The controllers and the route binding use the global
  // one, so without this their registrations would leak into other tests.
  testsupport::ScopedGlobalLocator scopedLocator_;
  Locator& locator = *scopedLocator_;
};

TEST_F(PageTest, LazyPutRegistersUnderTheStateTagAndOnCloseDeletesOnlyItsOwnKeys) {
  locator.put(std::make_shared<SettingLogic>());
  locator.put(std::make_shared<MonitorLogic>());
  auto& setting = locator.find<SettingLogic>();
  auto& monitor = locator.find<MonitorLogic>();
  // The key is the role's type name followed directly by the state's: VolumeLogic plus
  // AppDeviceSettingState.
  EXPECT_EQ(setting.putKeys(), (std::vector<std::string>{"VolumeLogicAppDeviceSettingState"}));
  EXPECT_EQ(SettingLogic::getKey("VolumeLogic", "AppDeviceSettingState"), "VolumeLogicAppDeviceSettingState");
  EXPECT_EQ(&locator.find<VolumeLogic>("AppDeviceSettingState"), static_cast<VolumeLogic*>(&setting));
  EXPECT_EQ(&locator.find<VolumeLogic>("AppDeviceMonitorState"), static_cast<VolumeLogic*>(&monitor));

  // Both controllers registered the same role type, so only the tag separates them. Closing the
  // first must leave the second one's entry alone.
  locator.deleteInstance<SettingLogic>();
  EXPECT_EQ(locator.tryFind<VolumeLogic>("AppDeviceSettingState"), nullptr);
  EXPECT_NE(locator.tryFind<VolumeLogic>("AppDeviceMonitorState"), nullptr);
  locator.deleteInstance<MonitorLogic>();
  EXPECT_EQ(locator.tryFind<VolumeLogic>("AppDeviceMonitorState"), nullptr);
}

TEST_F(PageTest, OnCloseSkipsKeysDeletedAlreadyAndAControllerWithoutKeysTouchesNothing) {
  locator.put(std::make_shared<SettingLogic>());
  EXPECT_TRUE(locator.deleteByKey("VolumeLogicAppDeviceSettingState"));
  EXPECT_TRUE(locator.deleteInstance<SettingLogic>());  // its key is gone: skipped

  locator.put(std::make_shared<MonitorLogic>());
  // This controller has the same state type as MonitorLogic and thus the same tag, but it
  // registered nothing. Its close must go by its own list of keys and not by the tag, or it would
  // delete the other's entry.
  SuperPutController<AppDeviceMonitorState> bare;
  EXPECT_TRUE(bare.putKeys().empty());
  bare.onClose();
  EXPECT_TRUE(locator.isRegistered<VolumeLogic>("AppDeviceMonitorState"));
}

TEST_F(PageTest, AReplacedControllerLeavesItsSuccessorsRegistrations) {
  locator.put(std::make_shared<EagerLogic>());
  // The successor registers its role before the put replaces (and closes) the first one.
  auto& successor = locator.put(std::make_shared<EagerLogic>());
  // Both objects used the same key, so the first one's close finds an entry that is no longer its
  // own. Deleting by key alone would leave the successor without its role.
  EXPECT_EQ(locator.tryFind<VolumeLogic>("AppDeviceMonitorState"), static_cast<VolumeLogic*>(&successor));
  locator.deleteInstance<EagerLogic>();
  EXPECT_EQ(locator.tryFind<VolumeLogic>("AppDeviceMonitorState"), nullptr) << "its own close still deletes it";
}

TEST_F(PageTest, StateIsAReactiveValue) {
  SettingLogic logic;
  // Changed before the listener is attached, so the single notification below can only come from
  // set().
  logic.state().channel = 3;
  int notified = 0;
  auto listening = logic.stateRx().listen([&](const std::shared_ptr<AppDeviceSettingState>&) { ++notified; });
  logic.stateRx().set(std::make_shared<AppDeviceSettingState>());
  EXPECT_EQ(notified, 1);
  // state() must follow the newly set object, where channel is 0 again, and not keep pointing at
  // the old one with 3.
  EXPECT_EQ(logic.state().channel, 0);
}

TEST_F(PageTest, EmbeddedPageKeepsItsControllerUntilDisposed) {
  CachedPageRoute route(settingRoute);
  QWidget* first = route.getWidget();
  // Kept to compare identity while the page is cached. After dispose() the object is gone, and the
  // pointer is not used again.
  SettingLogic* controller = &locator.find<SettingLogic>();
  EXPECT_EQ(route.getWidget(), first);
  EXPECT_EQ(&locator.find<SettingLogic>(), controller);

  // The host deleting the view makes a new view of the same route and controller.
  delete first;
  // The cache must notice that its view was deleted from outside. Returning the old pointer here
  // would hand out a dangling widget.
  QWidget* second = route.getWidget();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(&locator.find<SettingLogic>(), controller);
  // Shows that the binding did not build a second controller for the new view.
  EXPECT_EQ(SettingLogic::alive, 1);

  route.dispose();
  EXPECT_FALSE(route.isCached());
  EXPECT_EQ(SettingLogic::alive, 0);
  EXPECT_EQ(locator.tryFind<VolumeLogic>("AppDeviceSettingState"), nullptr);
  route.dispose();  // nothing cached: nothing happens

  // After dispose() the page starts afresh with a new controller. The unique_ptr is destroyed
  // before the route, so the view again goes first, as when a host deletes it.
  std::unique_ptr<QWidget> third(route.getWidget());
  EXPECT_EQ(SettingLogic::alive, 1);
}

// A page with a text field and an empty area.
class FormPage : public PageView {
 public:
  // Both pointers are null until buildLayout() has run, so a test must build the page before using
  // them.
  QLineEdit* field = nullptr;
  QLabel* blank = nullptr;

 protected:
  QWidget* buildLayout() override {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    field = new QLineEdit;
    blank = new QLabel("empty area");
    blank->setMinimumHeight(100);
    layout->addWidget(field);
    layout->addWidget(blank);
    return content;
  }
};

TEST_F(PageTest, TapOnAnEmptyAreaTakesTheFocusFromATextField) {
  FormPage page;
  page.build();
  page.resize(300, 300);
  page.show();
  // A widget reports focus only while its window is active, so the test waits for activation
  // before it sets the focus.
  QApplication::setActiveWindow(&page);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
  page.field->setFocus();
  ASSERT_TRUE(page.field->hasFocus());

  // The click lands in the middle of the label. A QLabel does not take the focus when clicked, so
  // the field can lose it only through the page's own handling.
  QTest::mouseClick(page.blank, Qt::LeftButton);
  EXPECT_FALSE(page.field->hasFocus());
  EXPECT_EQ(QApplication::focusWidget(), nullptr);

  // Nothing focused: a tap changes nothing.
  QTest::mouseClick(page.blank, Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), nullptr);

  // A tap on the field itself is the field's, not the page's.
  QTest::mouseClick(page.field, Qt::LeftButton);
  EXPECT_TRUE(page.field->hasFocus());
}

}  // namespace
}  // namespace core
