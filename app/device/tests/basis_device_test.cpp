#include "device/basis_device.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTemporaryDir>

#include "device/camera_device/camera_device.h"
#include "device/p2p_device/p2p_command.h"
#include "device/p2p_device/p2p_connect.h"
#include "device/scoped_device_state.h"
#include "fake_p2p_plugin.h"

namespace device {
namespace {

using testing::spin;

// A listener owner with methods of two kinds.
struct Watcher : QObject {
  std::vector<std::string> seen;
  void onText(CameraDevice&, std::string text) { seen.push_back(text); }
  void onTwoTexts(CameraDevice&, std::string a, std::string b) { seen.push_back(a + "+" + b); }
};

using TextListener = Listener<CameraDevice&, std::string>;
using TwoTextListener = Listener<CameraDevice&, std::string, std::string>;

class BasisDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    device_ = CameraDevice::create("DEVB1234567XYZ", "cam", "pw", "C1", "1.0");
  }

  void notifyText(const std::string& text) {
    CameraDevice& device = *device_;
    device.notifyListeners<CameraDevice&, std::string>(
        [&device, text](const TextListener& listener) { listener(device, text); });
  }

  QTemporaryDir dir_;
  testsupport::ScopedDocumentsRoot documentsRoot_{dir_.path().toStdString()};
  testsupport::ScopedSessionTable sessionTable_;
  std::shared_ptr<CameraDevice> device_;
  Watcher watcher_;
};

// Every session registers its own wake-state listener when it is built.
constexpr size_t kOwnListeners = 1;

TEST_F(BasisDeviceTest, ListenersActInIssueOrderOnLaterTurns) {
  device_->addListener(TextListener::bind(&watcher_, &Watcher::onText));
  notifyText("first");
  EXPECT_TRUE(watcher_.seen.empty());  // nothing acts inside the call
  device_->removeListener(TextListener::bind(&watcher_, &Watcher::onText));  // a fresh binding is equal
  notifyText("after removal");
  spin();
  EXPECT_EQ(watcher_.seen, std::vector<std::string>{"first"});
  EXPECT_EQ(device_->listenerCount(), kOwnListeners);
}

TEST_F(BasisDeviceTest, SameListenerTwiceRunsTwiceAndOneRemovalTakesOne) {
  device_->addListener(TextListener::bind(&watcher_, &Watcher::onText));
  device_->addListener(TextListener::bind(&watcher_, &Watcher::onText));
  notifyText("a");
  device_->removeListener(TextListener::bind(&watcher_, &Watcher::onText));
  notifyText("b");
  spin();
  EXPECT_EQ(watcher_.seen, (std::vector<std::string>{"a", "a", "b"}));
}

TEST_F(BasisDeviceTest, KindsMatchExactly) {
  device_->addListener(TwoTextListener::bind(&watcher_, &Watcher::onTwoTexts));
  device_->addListener(TextListener::function(&watcher_, [&](CameraDevice&, std::string text) { watcher_.seen.push_back("fn:" + text); }));
  notifyText("x");
  CameraDevice& device = *device_;
  device.notifyListeners<CameraDevice&, std::string, std::string>(
      [&device](const TwoTextListener& listener) { listener(device, "pw", "123"); });
  spin();
  EXPECT_EQ(watcher_.seen, (std::vector<std::string>{"fn:x", "pw+123"}));
}

TEST_F(BasisDeviceTest, AFailingListenerEndsOnlyThatPass) {
  device_->addListener(TextListener::function(&watcher_, [](CameraDevice&, std::string) { throw std::runtime_error("bad"); }));
  device_->addListener(TextListener::bind(&watcher_, &Watcher::onText));
  notifyText("lost");
  device_->removeListener(TextListener::bind(&watcher_, &Watcher::onText));
  device_->addListener(TextListener::bind(&watcher_, &Watcher::onText));
  spin();
  EXPECT_TRUE(watcher_.seen.empty());
  EXPECT_EQ(device_->listenerCount(), kOwnListeners + 2);  // the queue went on
}

// Destroying an owner ends its registrations: a bound object, and a function's owner
// destroyed by an earlier listener of the same pass.
TEST_F(BasisDeviceTest, DestroyingAnOwnerEndsItsRegistrations) {
  auto bound = std::make_unique<Watcher>();
  auto owner = std::make_unique<QObject>();
  int functionCalls = 0;
  device_->addListener(TextListener::function(&watcher_, [&](CameraDevice&, std::string text) {
    if (std::string_view(text) == "two") owner.reset();
  }));
  device_->addListener(TextListener::bind(bound.get(), &Watcher::onText));
  device_->addListener(TextListener::function(owner.get(), [&](CameraDevice&, std::string) { ++functionCalls; }));
  notifyText("one");
  spin();
  ASSERT_EQ(bound->seen, std::vector<std::string>{"one"});
  EXPECT_EQ(functionCalls, 1);

  bound.reset();
  notifyText("two");
  notifyText("three");
  spin();
  EXPECT_EQ(functionCalls, 1);
  EXPECT_EQ(device_->listenerCount(), kOwnListeners + 1);
}

TEST_F(BasisDeviceTest, CleanListenerClosesTheRegistry) {
  device_->addListener(TextListener::bind(&watcher_, &Watcher::onText));
  spin();
  device_->cleanListener();
  device_->addListener(TextListener::bind(&watcher_, &Watcher::onText));
  notifyText("ignored");
  spin();
  EXPECT_TRUE(watcher_.seen.empty());
  EXPECT_EQ(device_->listenerCount(), 0u);
}

TEST_F(BasisDeviceTest, DeviceDirectoryIsMadeOnceAndOnlyForSafeIds) {
  const auto folder = device_->getDeviceDirectory();
  ASSERT_TRUE(folder);
  EXPECT_TRUE(std::filesystem::is_directory(*folder));
  EXPECT_EQ(folder->filename(), "DEVB1234567XYZ");
  EXPECT_EQ(device_->getDeviceDirectory(), folder);

  for (const char* id : {"..", "a/b", "", "x\\y"}) {
    auto unsafe = CameraDevice::create(id, "n", "p", "", "1.0");
    EXPECT_EQ(unsafe->getDeviceDirectory(), std::nullopt) << id;
  }
}

TEST_F(BasisDeviceTest, ANewSessionTakesTheTableEntryAndTheOldOneLivesOn) {
  device_->addListener(TextListener::bind(&watcher_, &Watcher::onText));
  device_->setClientPtr(11);
  auto newer = CameraDevice::create("DEVB1234567XYZ", "cam", "pw", "C1", "1.0");
  EXPECT_EQ(CameraDevice::sessionInTable("DEVB1234567XYZ"), newer);
  EXPECT_EQ(device_->clientPtr(), 11);
  notifyText("old still listens");
  spin();
  EXPECT_EQ(watcher_.seen, std::vector<std::string>{"old still listens"});
}

TEST_F(BasisDeviceTest, SessionFieldsAndLayers) {
  auto nvr = CameraDevice::create("NVRA1234567XYZ", "nvr", "pw", "NVR", "1.0",
                                  {.clientId = "TLMK1234567ABC", .connectType = 63, .editPassword = false});
  EXPECT_EQ(nvr->connectType, 63);
  EXPECT_FALSE(nvr->editPassword);
  EXPECT_EQ(nvr->clientId(), "TLMK1234567ABC");
  EXPECT_TRUE(nvr->isVirtualId);
  EXPECT_FALSE(CameraDevice::create("1234", "x", "p", "", "1.0")->isVirtualId);
  EXPECT_EQ(nvr->connectState(), CameraConnectState::none);
  EXPECT_EQ(nvr->p2pConnect().p2pConnectState(), ClientConnectState::CONNECT_STATUS_MAX);
  EXPECT_EQ(nvr->layer<P2PCommand>(), &nvr->p2pCommand());
  EXPECT_EQ(nvr->layerNamed("BirdTrainingCommand"), nullptr);  // joins with its family
  EXPECT_NE(nvr->layerNamed("FeederCommand"), nullptr);
  EXPECT_EQ(static_cast<int>(CameraConnectState::none), 9);
}

TEST_F(BasisDeviceTest, DestroyedSessionRefusesWritesAndDropsItsFolder) {
  const auto folder = device_->getDeviceDirectory();
  ASSERT_TRUE(folder);
  device_->setConnectState(CameraConnectState::connected);
  QCoro::waitFor(device_->deviceDestroy());
  EXPECT_TRUE(device_->isDestroyed());
  EXPECT_FALSE(std::filesystem::exists(*folder));
  EXPECT_TRUE(device_->listenersClosed());
  EXPECT_FALSE(QCoro::waitFor(device_->writeCgi("get_status.cgi?", false)));
}

}  // namespace
}  // namespace device
