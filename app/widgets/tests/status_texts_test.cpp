/*
 * Checks how a device's states become the status text shown for it. The short text depends on the
 * on-line and connection states alone, while the row text is chosen from a whole set of inputs by
 * rules of fixed precedence. Two helpers are tested by themselves: the AOV test on a pair of
 * numbers, and the SIM data rules, which may replace a text already chosen. Expected texts are
 * compared exactly, so their mix of ASCII and full-width punctuation matters.
 */
#include "widgets/device_list/status_texts.h"

#include <gtest/gtest.h>

namespace widgets::status_texts {
namespace {

using model::DeviceConnectState;
using model::DeviceOnLineState;
using model::DeviceWakeState;
using C = DeviceConnectState;
using O = DeviceOnLineState;

TEST(StatusTextsTest, ShortStatusByOnLineAndConnectionState) {
  struct Case {
    O onLine;
    C connect;
    const char* text;
  };
  // Neither state decides alone: deepSleep beats connected, yet connected beats offline and gives
  // "在线". For the same timeout, none gives "P2P未连接" but lowAov gives "睡眠". An empty text is a
  // valid result, as for password.
  const Case cases[] = {
      {O::deepSleep, C::connected, "超级省电"},  {O::online, C::connecting, ""},
      {O::online, C::logging, "校验设备中"},     {O::offline, C::connected, "在线"},
      {O::online, C::password, ""},             {O::online, C::offline, "离线"},
      {O::none, C::illegal, "未知"},             {O::none, C::timeout, "P2P未连接"},
      {O::sleep, C::searchingCar, "睡眠"},       {O::poweroff, C::disconnect, ""},
      {O::lowPowerOff, C::none, "离线"},         {O::lowAov, C::timeout, "睡眠"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(deviceStatusKey(c.onLine, c.connect), c.text)
        << model::enumName(c.onLine) << " " << model::enumName(c.connect);
}

// Sets just the two states; the other fields keep their defaults, so a case names only what it
// changes.
StatusInputs inputs(O onLine, C connect) {
  StatusInputs in;
  in.onLine = onLine;
  in.connect = connect;
  return in;
}

TEST(StatusTextsTest, RowTextFollowsTheRulesInOrder) {
  struct Case {
    const char* what;
    StatusInputs in;
    const char* text;
  };
  // Takes the inputs by value, so each change stays within its own table row.
  auto with = [](StatusInputs in, auto change) {
    change(in);
    return in;
  };
  // Rows with several conditions pin the precedence: an unknown SIM or a pending power-off beats
  // connected, and connected beats both sleep and AOV. With isBK the wake state picks the text,
  // except that powerOff falls back to the on-line state, here "设备离线".
  const Case cases[] = {
      {"connected", inputs(O::sleep, C::connected), "在线"},
      {"unsupported SIM wins", with(inputs(O::online, C::connected), [](auto& i) { i.isUnknownSimCard = true; }),
       "不支持的SIM卡"},
      {"illegal connection", inputs(O::online, C::illegal), "不支持的SIM卡"},
      {"power-off under way", with(inputs(O::online, C::connected), [](auto& i) { i.remoteCloseCount = 2; }), "关机中"},
      {"BK deep sleep, disconnected",
       with(inputs(O::online, C::disconnect), [](auto& i) { i.isBK = true; i.wake = DeviceWakeState::deepSleep; }),
       "深度睡眠"},
      {"BK sleep, timeout",
       with(inputs(O::online, C::timeout), [](auto& i) { i.isBK = true; i.wake = DeviceWakeState::sleep; }), "省电模式"},
      {"BK sleep, offline",
       with(inputs(O::online, C::offline), [](auto& i) { i.isBK = true; i.wake = DeviceWakeState::sleep; }), "睡眠"},
      {"BK powerOff keeps the on-line text",
       with(inputs(O::offline, C::timeout), [](auto& i) { i.isBK = true; i.wake = DeviceWakeState::powerOff; }),
       "设备离线"},
      {"AOV sleep after timeout", with(inputs(O::sleep, C::timeout), [](auto& i) { i.aovActive = true; }), "AOV模式"},
      {"AOV connected", with(inputs(O::sleep, C::connected), [](auto& i) { i.aovActive = true; }), "在线"},
      {"sleep without AOV", inputs(O::sleep, C::timeout), "省电模式"},
      {"password, vuid 0", with(inputs(O::online, C::password), [](auto& i) { i.supportVuid = "0"; }),
       "当前设备异常，请联系客服处理"},
      {"password", inputs(O::online, C::password), "认证失败,请复位后重新添加."},
      {"max users", inputs(O::online, C::maxUser), "当前观看人数过多"},
      {"micro power, Chinese", with(inputs(O::microPower, C::timeout), [](auto& i) { i.chinese = true; }), "常电模式"},
      {"micro power", inputs(O::microPower, C::timeout), "智能睡眠"},
      {"connecting, Chinese", with(inputs(O::online, C::connecting), [](auto& i) { i.chinese = true; }), "正在连接中..."},
      {"logging", inputs(O::online, C::logging), "正在构建加密通道..."},
      {"connecting while deep asleep", inputs(O::deepSleep, C::connecting), "超级省电中,请在设备端唤醒"},
      {"poweroff offline", inputs(O::poweroff, C::offline), "设备离线"},
      {"poweroff timeout", inputs(O::poweroff, C::timeout), "连接超时，点击重试"},
      {"none searching car", inputs(O::none, C::searchingCar), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(rowTextKey(c.in), c.text) << c.what;
}

TEST(StatusTextsTest, AovNeedsTheSupportBitAndTheCurrentMode) {
  EXPECT_TRUE(aovActive(16, 2));
  // 17 is 16 + 1: other bits may be set beside the support bit.
  EXPECT_TRUE(aovActive(17, 2));
  EXPECT_FALSE(aovActive(8, 2));
  EXPECT_FALSE(aovActive(16, 1));
  EXPECT_FALSE(aovActive(std::nullopt, 2));
  // In two's complement -16 also has bit 16 set, so a bare mask would accept it; a negative value
  // must be refused.
  EXPECT_FALSE(aovActive(-16, 2));
}

TEST(StatusTextsTest, SimCardDataRules) {
  EXPECT_EQ(simCardOffLine(5.0, "到期断网", 0), -1);
  EXPECT_EQ(simCardOffLine(5.0, "达量断网", 0), -1);
  // Without a cut-off text the third argument can still give -1, even though the first is above
  // zero.
  EXPECT_EQ(simCardOffLine(5.0, std::nullopt, 13), -1);
  EXPECT_EQ(simCardOffLine(5.0, std::nullopt, 3), -1);
  EXPECT_EQ(simCardOffLine(0.0, std::nullopt, std::nullopt), -2);
  // An absent first argument is not the same as 0.0: it gives 0, not -2.
  EXPECT_EQ(simCardOffLine(std::nullopt, std::nullopt, 5), 0);

  SimInputs expired;
  expired.isSupportSIMCard = true;
  expired.dataExpired4G = 1;
  // Expiry replaces even texts that rank high in the row rules, such as "关机中".
  for (const char* text : {"关机中", "不支持的SIM卡", "在线"})
    EXPECT_EQ(applySimRules(text, "离线", expired), "您的流量套餐已到期，部分功能暂时无法使用");

  SimInputs empty;
  empty.isSupportSIMCard = true;
  empty.remaining = 0.0;
  EXPECT_EQ(applySimRules("离线", "离线", empty), "没有流量了");
  // Used-up data replaces "离线" but leaves the longer "设备离线" as it is.
  EXPECT_EQ(applySimRules("设备离线", "离线", empty), "设备离线");
  EXPECT_EQ(applySimRules("离线", "离线", SimInputs{}), "离线");
}

}  // namespace
}  // namespace widgets::status_texts
