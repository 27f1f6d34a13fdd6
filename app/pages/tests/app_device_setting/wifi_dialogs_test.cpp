// The Wi-Fi dialogs of the settings page: what the input dialog accepts, the network
// tile that opens the settings dialog, a row's join dialogs driven by clicks with the
// password hidden until revealed, and screenshots of the three.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/overlay_messages.h"
#include "device_setting_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/sim_switch_dialog.h"
#include "pages/app_device_setting/wifi_join_dialogs.h"
#include "pages/app_device_setting/wifi_setting_dialog.h"
#include "translations/tr.h"
#include "widget_grab.h"

namespace pages::device_setting_test {
namespace {

using namespace std::chrono_literals;
using model::WifiMode;

// Makes a scanned network. Address, signal and channel are fixed markers that let a test see
// whether they survive a copy. Security "1" asks for a password, "0" marks an open network.
WifiMode row(const char* ssid, const char* security) {
  WifiMode mode;
  mode.ssid = ssid;
  mode.security = security;
  mode.mac = "aa:bb";
  mode.dbm0 = "70";
  mode.channel = "6";
  return mode;
}

TEST(WifiInputRules, WhatTheInputDialogAccepts) {
  const WifiMode secured = row("home", "1");
  const WifiMode open = row("cafe", "0");
  // Only the name is set, with no security, which is the shape of the list's manual entry. For it
  // the typed name replaces "other" and the result is sent as secured.
  WifiMode manual;
  manual.ssid = "other";
  struct Case {
    const char* what;
    WifiMode row;
    // Left null for scanned rows, whose own name is sent.
    QString ssid;
    QString password;
    // The blanks around the input are cut before the rules apply: "  12345678 " counts as eight
    // characters and passes, while eight blanks become an empty password and get the empty
    // message, not the length one. A name of 33 letters is one byte over the limit of 32.
    const char* failure;  // null: accepted
    std::string sentSsid;
    std::string sentPassword;
    std::string sentSecurity;
  } cases[] = {
      {"seven characters", secured, {}, "1234567", "密码长度需要大于或等于8位"},
      {"eight with blanks around", secured, {}, "  12345678 ", nullptr, "home", "12345678", "1"},
      {"eight blanks", secured, {}, "        ", "密码不能为空"},
      {"open network", open, {}, "ignored", nullptr, "cafe", "", "0"},
      {"manual without a name", manual, "   ", "12345678", "请输入WiFi名称"},
      {"manual name too long", manual, QString(33, u'a'), "12345678", "WiFi名称长度不能超过32个字节"},
      {"manual is always secured", manual, " attic ", "abcdefgh", nullptr, "attic", "abcdefgh", "1"},
  };
  for (const auto& c : cases) {
    const auto check = checkWifiInput(c.row, c.ssid, c.password);
    if (c.failure) {
      EXPECT_FALSE(check.mode) << c.what;
      EXPECT_STREQ(check.failure, c.failure) << c.what;
      continue;
    }
    // Fatal, because the lines below dereference the result; the message carries the reason for an
    // unexpected refusal.
    ASSERT_TRUE(check.mode) << c.what << ": " << (check.failure ? check.failure : "");
    EXPECT_EQ(check.mode->ssid, c.sentSsid) << c.what;
    EXPECT_EQ(check.mode->pwd, c.sentPassword) << c.what;
    EXPECT_EQ(check.mode->security, c.sentSecurity) << c.what;
  }
  // The accepted network is the scanned row with the password added, so address, channel and
  // signal must come through unchanged.
  const auto copied = checkWifiInput(secured, {}, "12345678").mode;
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->mac, secured.mac);
  EXPECT_EQ(copied->channel, secured.channel);
  EXPECT_EQ(copied->dbm0, secured.dbm0);
}

class WifiDialogsTest : public DeviceSettingTest {
 protected:
  void TearDown() override {
    // The loading indicator is reached through a static call and can outlive a test that ends
    // while a send is in flight, so it is dismissed before the base class cleans up.
    core::LoadingIndicator::dismiss();
    DeviceSettingTest::TearDown();
  }
  // Time and events are moved on first, so that the picture is taken after pending animations and
  // layout work. The check only asks that a picture was produced.
  void shot(const char* name) {
    advance(300ms);
    QApplication::processEvents();
    EXPECT_FALSE(testsupport::grabWidgetPng(settingsView_->window(), QString::fromLatin1(name)).isEmpty());
  }
};

// The tile shows the access mode and the SSID; its dialog lists the camera's scan; a
// secured row asks for a password, refuses seven characters, then shows dots until the
// eye is tapped; "确认无误" makes the chosen network the camera's before it is sent.
TEST_F(WifiDialogsTest, ARowIsJoinedThroughTheInputAndTheCheckWithThePasswordHidden) {
  auto front = camera("A", "Front door");
  front->isSupportWifi.set(true);
  front->wifissid.set("home");
  makeSettings({front});
  ASSERT_NO_FATAL_FAILURE(select("A"));
  front->wifiList.assign({row("home", "1"), row("garden", "1"), row("cafe", "0"), WifiMode{.ssid = "other"}});
  // Gives "garden" a signal different from its neighbours, so the rows are not all alike.
  front->wifiList.update([](auto& list) { list[1].dbm0 = "90"; });
  advance(100ms);

  auto* tile = settingsView_->findChild<QWidget*>(QStringLiteral("wifiNetworkTile"));
  ASSERT_TRUE(tile);
  // isVisibleTo() asks whether the tile would show if the settings view did, which does not depend
  // on the window being on screen.
  ASSERT_TRUE(tile->isVisibleTo(settingsView_));
  auto* subtitle = tile->findChild<QLabel*>(QStringLiteral("wifiTileSubtitle"));
  ASSERT_TRUE(subtitle);
  EXPECT_EQ(subtitle->text(), shell::trKey("WiFi") + QStringLiteral(" · home"));

  click(tile);
  advance(100ms);
  auto* dialog = openDialog<WifiSettingDialog>("wifiSettingDialog");
  ASSERT_TRUE(dialog);
  // Opening the dialog asks the camera for a scan, even though the list is already filled here.
  EXPECT_TRUE(scripted_->called("getWifiList A"));
  ASSERT_TRUE(dialog->rowOf("garden"));
  ASSERT_TRUE(dialog->rowOf("other"));
  shot("wifi_setting_dialog");

  click(dialog->rowOf("garden"));
  advance(100ms);
  auto* input = openDialog<WifiInputDialog>("wifiInputDialog");
  ASSERT_TRUE(input);
  ASSERT_TRUE(input->passwordField());
  EXPECT_EQ(input->passwordField()->echoMode(), QLineEdit::Password);
  QTest::keyClicks(input->passwordField(), "1234567");
  click(input->findChild<QPushButton*>(QStringLiteral("confirm")));
  EXPECT_TRUE(openDialog<WifiInputDialog>("wifiInputDialog")) << "seven characters keep it open";
  // Typed after the seven characters still in the field, which makes "12345678" and meets the
  // minimum of eight.
  QTest::keyClicks(input->passwordField(), "8");
  shot("wifi_input_dialog");
  click(input->findChild<QPushButton*>(QStringLiteral("confirm")));
  advance(100ms);

  auto* check = openDialog<WifiConfirmDialog>("wifiConfirmDialog");
  ASSERT_TRUE(check);
  auto* password = check->findChild<QLabel*>(QStringLiteral("confirmPassword"));
  ASSERT_TRUE(password);
  // One bullet for each character of the password, so eight here.
  EXPECT_EQ(password->text(), QString(8, QChar(0x2022))) << "hidden by default";
  shot("wifi_confirm_dialog");
  click(check->findChild<QToolButton*>(QStringLiteral("revealPassword")));
  EXPECT_EQ(password->text(), QStringLiteral("12345678"));

  // The reply is held back for a second while the test looks after 100 ms, so the checks below see
  // the state during the send, not after it.
  scripted_->delays["setCurrentWifi A"] = 1s;
  click(check->findChild<QPushButton*>(QStringLiteral("confirm")));
  advance(100ms);
  ASSERT_TRUE(scripted_->called("setCurrentWifi A"));
  ASSERT_TRUE(front->currentWifiMode.value()) << "the network is the camera's while it is sent";
  EXPECT_EQ(front->currentWifiMode.value()->ssid, std::optional<std::string>("garden"));
  EXPECT_EQ(front->currentWifiMode.value()->pwd, std::optional<std::string>("12345678"));
  // The flag stays up as long as the send is under way.
  EXPECT_TRUE(settings_->state().deviceWifiSetting.value());
}

// An open network shows the notice, sends an empty password and asks whether it is meant.
TEST_F(WifiDialogsTest, AnOpenNetworkAsksNoPasswordAndTheCheckSaysSo) {
  auto front = camera("A", "Front door");
  front->isSupportWifi.set(true);
  makeSettings({front});
  ASSERT_NO_FATAL_FAILURE(select("A"));
  auto* host = settingsView_->window();
  // Built directly on the window, without the page's flow around it, so the test shows the dialog
  // and deletes it itself.
  auto* input = new WifiInputDialog(host, row("cafe", "0"));
  input->show();
  QApplication::processEvents();
  EXPECT_FALSE(input->passwordField());
  EXPECT_TRUE(input->findChild<QLabel*>(QStringLiteral("openNetworkNotice")));
  std::optional<WifiMode> chosen;
  // The choice is read when the dialog finishes; it stays empty if confirm() did not close the
  // dialog, and the assertion below then stops the test.
  QObject::connect(input, &QDialog::finished, [&] { chosen = input->chosen(); });
  input->confirm();
  ASSERT_TRUE(chosen);
  // The password is present and empty, which is not the same as having no password set.
  EXPECT_EQ(chosen->pwd, std::optional<std::string>(""));
  delete input;

  auto* check = new WifiConfirmDialog(host, *chosen);
  check->show();
  QApplication::processEvents();
  // The two labels exclude each other: the question about the empty password takes the place of
  // the hidden password.
  EXPECT_TRUE(check->findChild<QLabel*>(QStringLiteral("confirmEmptyPassword")));
  EXPECT_FALSE(check->findChild<QLabel*>(QStringLiteral("confirmPassword")));
  check->reject();
  delete check;
}

}  // namespace
}  // namespace pages::device_setting_test

namespace pages::device_setting_test {
namespace {

// A 4G camera: the SIM tile shows the active SIM once the camera said it can switch;
// its dialog offers the slots that hold a SIM and the automatic choice, the active one
// marked; tapping the marked one sends nothing.
TEST_F(WifiDialogsTest, TheSimTileOpensTheSwitchDialogWithTheSlotsTheCameraHolds) {
  auto cellular = camera("G", "Gate 4G");
  cellular->isSupportSIMCard.set(true);
  makeSettings({cellular});
  ASSERT_NO_FATAL_FAILURE(select("G"));
  auto* tile = settingsView_->findChild<QWidget*>(QStringLiteral("simNetworkTile"));
  ASSERT_TRUE(tile);
  EXPECT_FALSE(tile->isVisibleTo(settingsView_)) << "no answer to the support query yet";
  auto& st = settings_->state();
  // The answers the camera would give are written straight into the page's state: both slots can
  // be switched, but only slot 1 is filled and active.
  st.isSupportDoubleSim.set(true);
  st.isShowSim1.set(true);
  st.simOperator1.set("China Mobile");
  st.currentSelectedSim.set(1);
  st.simOperator.set("China Mobile");
  advance(100ms);
  ASSERT_TRUE(tile->isVisibleTo(settingsView_));
  // With the SIM tile up, the Wi-Fi tile gives way, as this camera does not report Wi-Fi support.
  EXPECT_FALSE(settingsView_->findChild<QWidget*>(QStringLiteral("wifiNetworkTile"))->isVisibleTo(settingsView_));
  EXPECT_EQ(tile->findChild<QLabel*>(QStringLiteral("simTileSubtitle"))->text(), QStringLiteral("China Mobile"));

  click(tile);
  advance(100ms);
  auto* dialog = openDialog<SimSwitchDialog>("simSwitchDialog");
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->optionOf(1));
  EXPECT_FALSE(dialog->optionOf(2)) << "slot 2 holds no SIM";
  ASSERT_TRUE(dialog->optionOf(DoubleSimLogic::kAutomatic));
  shot("sim_switch_dialog");
  // Remembering the count limits the check to calls made after the tap; other calls are allowed,
  // just not one that starts with the SIM change.
  const size_t calls = scripted_->calls.size();
  click(dialog->optionOf(1));
  advance(100ms);
  for (size_t i = calls; i < scripted_->calls.size(); ++i)
    EXPECT_EQ(scripted_->calls[i].rfind("modifyCurrentSim", 0), std::string::npos) << scripted_->calls[i];
  dialog->reject();
}

}  // namespace
}  // namespace pages::device_setting_test
