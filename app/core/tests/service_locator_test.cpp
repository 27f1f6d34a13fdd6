/*
 * Checks how a Locator registers, creates, finds and deletes objects under a key made of a type
 * name and an optional tag. Entries come in as ready instances, as factories run on the first
 * find, or as plain references. A RouteScope ties what is registered or created inside it to a
 * route, and disposeRoute() later takes that away, apart from permanent entries. The test
 * controllers append to one shared list, so the exact order of init and close can be compared.
 */
#include "core/service_locator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace core {
namespace {

// Global because the controllers have no link to the fixture. Several tests clear it again after
// their setup, so that only the closing events are compared.
std::vector<std::string> g_events;

// A controller that logs its lifecycle.
class Provider : public Controller {
 public:
  // keyOf() puts this text at the front of the key, so changing it breaks the test that spells out
  // "ProviderAppDeviceSettingState".
  static constexpr const char* kTypeName = "Provider";
  explicit Provider(std::string name = "provider") : name_(std::move(name)) {}
  void onInit() override { g_events.push_back("init " + name_); }
  void onClose() override { g_events.push_back("close " + name_); }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

struct Plain {
  static constexpr const char* kTypeName = "Plain";
  int value = 0;
};

// Registered by interface; the instance behind it is a Controller.
class IService {
 public:
  static constexpr const char* kTypeName = "IService";
  virtual ~IService() = default;
  virtual int answer() const = 0;
};
// IService has no tie to Controller, so the lifecycle calls have to be found from the object made,
// not from the type it is registered under.
class Service : public Controller, public IService {
 public:
  int answer() const override { return 42; }
  void onClose() override { g_events.push_back("close service"); }
};

// On close, deletes a registration of the same route and one that never existed.
struct Owner : Controller {
  static constexpr const char* kTypeName = "Owner";
  Locator* locator = nullptr;
  void onClose() override {
    g_events.push_back("close owner");
    locator->deleteByKey(Locator::keyOf<Provider>("child"));
    locator->deleteByKey(Locator::keyOf<Provider>("gone"));
  }
};

class LocatorTest : public ::testing::Test {
 protected:
  void SetUp() override { g_events.clear(); }
  Locator locator;
};

TEST_F(LocatorTest, LazyPutCreatesOnFirstFindOnly) {
  int made = 0;
  EXPECT_TRUE(locator.lazyPut<Provider>([&] {
    ++made;
    return std::make_shared<Provider>();
  }));
  EXPECT_TRUE(locator.isRegistered<Provider>());
  // Being registered and having an instance are separate states: after lazyPut the key is known,
  // but the factory has not run.
  EXPECT_FALSE(locator.hasInstance(Locator::keyOf<Provider>()));
  EXPECT_EQ(made, 0);
  Provider& first = locator.find<Provider>();
  Provider& again = locator.find<Provider>();
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"init provider"}));
  // A second lazyPut of a registered key changes nothing.
  EXPECT_FALSE(locator.lazyPut<Provider>([] { return std::make_shared<Provider>("other"); }));
  EXPECT_EQ(&locator.find<Provider>(), &first);
}

TEST_F(LocatorTest, InstanceCreatedDuringARouteIsDeletedWithItAndMadeAgainFromTheKeptFactory) {
  int made = 0;
  // Registered outside a route scope, so the factory outlives the route. Only the instance made by
  // the find inside the scope goes with it, and the next find makes "p2".
  locator.lazyPut<Provider>([&] { return std::make_shared<Provider>("p" + std::to_string(++made)); });
  const RouteId route = Locator::newRouteId();
  {
    Locator::RouteScope scope(locator, route);
    EXPECT_EQ(locator.find<Provider>().name(), "p1");
  }
  locator.disposeRoute(route);
  EXPECT_TRUE(locator.isRegistered<Provider>());
  EXPECT_FALSE(locator.hasInstance(Locator::keyOf<Provider>()));
  EXPECT_EQ(locator.find<Provider>().name(), "p2");
  EXPECT_EQ(g_events, (std::vector<std::string>{"init p1", "close p1", "init p2"}));
}

TEST_F(LocatorTest, RegistrationsMadeDuringARouteGoWithItNewestFirstExceptPermanentOnes) {
  const RouteId route = Locator::newRouteId();
  {
    // The scope ends at the closing brace, so the registration of "outside" further down is not
    // tied to the route.
    Locator::RouteScope scope(locator, route);
    locator.put(std::make_shared<Provider>("a"), "a");
    locator.lazyPut<Provider>([] { return std::make_shared<Provider>("b"); }, "b");
    // Creates "b" while the route is current. Without an instance there would be no "close b" to
    // record.
    locator.find<Provider>("b");
    locator.put(std::make_shared<Provider>("kept"), "kept", /*permanent=*/true);
  }
  locator.put(std::make_shared<Provider>("outside"), "outside");
  g_events.clear();
  locator.disposeRoute(route);
  EXPECT_EQ(g_events, (std::vector<std::string>{"close b", "close a"}));
  EXPECT_FALSE(locator.isRegistered<Provider>("a"));
  EXPECT_FALSE(locator.isRegistered<Provider>("b"));  // its factory came with the route
  EXPECT_EQ(locator.find<Provider>("kept").name(), "kept");
  EXPECT_EQ(locator.find<Provider>("outside").name(), "outside");
}

TEST_F(LocatorTest, PermanentEntriesAreOnlyDeletedWhenForced) {
  locator.put(std::make_shared<Provider>("sync"), {}, /*permanent=*/true);
  EXPECT_FALSE(locator.deleteInstance<Provider>());
  // put does not replace a permanent registration.
  EXPECT_EQ(locator.put(std::make_shared<Provider>("newer")).name(), "sync");
  EXPECT_TRUE(locator.deleteInstance<Provider>({}, /*force=*/true));
  EXPECT_EQ(locator.tryFind<Provider>(), nullptr);
}

TEST_F(LocatorTest, TagsKeepRegistrationsApart) {
  locator.put(std::make_shared<Provider>("x"), "AppDeviceSettingState");
  locator.put(std::make_shared<Provider>("y"), "AppDeviceMonitorState");
  // Type name and tag are joined with no separator, and deleteByKey() takes the joined text as it
  // is.
  EXPECT_EQ(Locator::keyOf<Provider>("AppDeviceSettingState"), "ProviderAppDeviceSettingState");
  EXPECT_TRUE(locator.deleteByKey("ProviderAppDeviceSettingState"));
  EXPECT_EQ(locator.tryFind<Provider>("AppDeviceSettingState"), nullptr);
  EXPECT_EQ(locator.find<Provider>("AppDeviceMonitorState").name(), "y");
  EXPECT_EQ(locator.tryFind<Provider>(), nullptr);  // no untagged one
}

TEST_F(LocatorTest, DeletingKeepsALazyFactoryAndUnknownKeysAreNotAnError) {
  int made = 0;
  locator.lazyPut<Plain>([&] {
    auto p = std::make_shared<Plain>();
    // Numbers the instances, so that 1 and then 2 below show the factory running a second time
    // after the deletion.
    p->value = ++made;
    return p;
  });
  // False means that no instance was deleted. The registration is untouched, as the find on the
  // next line shows.
  EXPECT_FALSE(locator.deleteInstance<Plain>());  // nothing made yet
  EXPECT_EQ(locator.find<Plain>().value, 1);
  EXPECT_TRUE(locator.deleteInstance<Plain>());
  EXPECT_EQ(locator.find<Plain>().value, 2);
  EXPECT_FALSE(locator.deleteByKey("NoSuchKey"));
}

TEST_F(LocatorTest, MissingRegistrationThrowsOnFindAndIsNullOnTryFind) {
  EXPECT_THROW(locator.find<Provider>(), LocatorError);
  EXPECT_EQ(locator.tryFind<Provider>(), nullptr);
  // The return type has to be written out, because a body that only throws would be deduced as
  // returning void. Such a factory reads as null through tryFind, while find throws.
  locator.lazyPut<Provider>([]() -> std::shared_ptr<Provider> { throw std::runtime_error("no device"); });
  EXPECT_EQ(locator.tryFind<Provider>(), nullptr);
  EXPECT_THROW(locator.find<Provider>(), std::runtime_error);
}

TEST_F(LocatorTest, SelfDependentFactoryIsReportedNotRecursedForever) {
  // The factory asks for its own key while it is still running. Undetected, find and factory would
  // call each other until the stack ran out.
  locator.lazyPut<Plain>([this] {
    locator.find<Plain>();
    return std::make_shared<Plain>();
  });
  EXPECT_THROW(locator.find<Plain>(), LocatorError);
}

TEST_F(LocatorTest, PutReplacesAnEarlierInstanceAndClosesIt) {
  locator.put(std::make_shared<Provider>("old"));
  locator.put(std::make_shared<Provider>("new"));
  EXPECT_EQ(locator.find<Provider>().name(), "new");
  // The old instance is closed before the new one is initialised, so the two are never active
  // together.
  EXPECT_EQ(g_events, (std::vector<std::string>{"init old", "close old", "init new"}));
}

TEST_F(LocatorTest, InstanceRegisteredByInterfaceGetsItsLifecycle) {
  locator.lazyPut<IService>([] { return std::make_shared<Service>(); });
  EXPECT_EQ(locator.find<IService>().answer(), 42);
  locator.deleteInstance<IService>();
  // No init event appears because Service logs only its closing.
  EXPECT_EQ(g_events, (std::vector<std::string>{"close service"}));
}

TEST_F(LocatorTest, ReferencesAreNeitherOwnedNorClosed) {
  Provider outside("ref");
  g_events.clear();
  // The object lives on this test's stack, so the locator must not destroy it. Deleting the entry
  // just forgets the reference, and no close event is logged although Provider is a Controller.
  locator.putRef(outside, "tag");
  EXPECT_EQ(&locator.find<Provider>("tag"), &outside);
  EXPECT_TRUE(locator.deleteInstance<Provider>("tag"));
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(outside.name(), "ref");
}

TEST_F(LocatorTest, OnCloseMayDeleteOtherKeysWhileARouteIsDisposed) {
  const RouteId route = Locator::newRouteId();
  {
    Locator::RouteScope scope(locator, route);
    locator.put(std::make_shared<Provider>("child"), "child");
    auto owner = std::make_shared<Owner>();
    owner->locator = &locator;
    // Registered after "child", so it is closed first, and its onClose deletes "child" in the
    // middle of the disposal. The loop must cope with an entry that has vanished: "child" closes
    // once, not twice.
    locator.put(owner);
  }
  g_events.clear();
  locator.disposeRoute(route);
  EXPECT_EQ(g_events, (std::vector<std::string>{"close owner", "close child"}));
  EXPECT_EQ(locator.tryFind<Owner>(), nullptr);
}

}  // namespace
}  // namespace core
