// The rules the device-list rows draw from: a device row's state and badge, a channel
// row's status and id line, the preview button's tooltip, and the cover file names.
#include <gtest/gtest.h>

#include "model/view_model/device_field_types.h"
#include "pages/app_video_preview/live_cover_file.h"
#include "pages/app_video_preview/views/right/device_row_rules.h"
#include "right_panel_world.h"
#include "translations/tr.h"

namespace pages::right_test {
namespace {

using model::DeviceConnectState;
using model::DeviceOnLineState;

// Runs a table of connection, on-line status and playing through deviceRowLookOf. Being connected
// or being on line is enough for a reachable row; the badge then tells how the direct connection
// stands.
TEST(DeviceRowRules, StateKindTextAndBadgeFollowConnectionAndPlay) {
  struct Case {
    DeviceConnectState connect;
    DeviceOnLineState online;
    bool playing;
    RowStateKind kind;
    const char* text;  // null: the device's own state text
    RowBadge badge;
  };
  // The first row shows that a connection outweighs an off-line status. A device that is logging
  // in while off line reads as connecting, whereas one that is connecting while on line already
  // reads as on line and just gets a badge.
  const Case cases[] = {
      {DeviceConnectState::connected, DeviceOnLineState::offline, false, RowStateKind::reachable, "在线", RowBadge::none},
      {DeviceConnectState::disconnect, DeviceOnLineState::online, false, RowStateKind::reachable, "在线",
       RowBadge::p2pDisconnected},
      {DeviceConnectState::connecting, DeviceOnLineState::online, false, RowStateKind::reachable, "在线",
       RowBadge::p2pConnecting},
      {DeviceConnectState::logging, DeviceOnLineState::offline, false, RowStateKind::connecting, "连接中", RowBadge::none},
      {DeviceConnectState::disconnect, DeviceOnLineState::offline, false, RowStateKind::unreachable, nullptr,
       RowBadge::none},
      // Watching wins over the P2P badge.
      {DeviceConnectState::disconnect, DeviceOnLineState::online, true, RowStateKind::reachable, "在线", RowBadge::watching},
  };
  for (const auto& c : cases) {
    auto model = RightPanelTest::makeModel({.id = "CAM1", .connect = c.connect, .online = c.online});
    // "own text" is a marker that must come back for the unreachable row alone; in the other rows
    // the fixed state text replaces it.
    const DeviceRowLook look = deviceRowLookOf(*model, c.playing, QStringLiteral("own text"));
    // The connection state is added as a number so that a failure points to its row in the table.
    EXPECT_EQ(look.kind, c.kind) << static_cast<int>(c.connect);
    EXPECT_EQ(look.stateText, c.text ? shell::trKey(c.text) : QStringLiteral("own text"));
    EXPECT_EQ(look.badge, c.badge) << static_cast<int>(c.connect);
  }
}

TEST(DeviceRowRules, ChannelStatusOfflineAndIdLine) {
  struct Case {
    DeviceOnLineState online;
    std::string offlineTime;
    bool nvrConnected;
    int64_t protocol;
    std::string statusKey;  // translated, then "：" and the time when given
    bool offline;
    std::string idText;
  };
  // The id line is the channel id without its "_3" suffix. It is empty for protocols 1 and 2, and
  // also for a channel that was never added, even with protocol 0. A sleeping channel does not
  // count as off line.
  const Case cases[] = {
      {DeviceOnLineState::online, "", true, 0, "在线", false, "CH0007"},
      // On line under an NVR that is not connected reads as off line.
      {DeviceOnLineState::online, "", false, 0, "离线", true, "CH0007"},
      {DeviceOnLineState::offline, "2026-12-17 22:10", true, 0, "离线时间", true, "CH0007"},
      {DeviceOnLineState::offline, "", true, 0, "离线", true, "CH0007"},
      {DeviceOnLineState::sleep, "", true, 0, "睡眠", false, "CH0007"},
      {DeviceOnLineState::none, "", true, 0, "未添加", false, ""},
      {DeviceOnLineState::online, "", true, 2, "在线", false, ""},
      {DeviceOnLineState::online, "", true, 1, "在线", false, ""},
  };
  for (const auto& c : cases) {
    auto nvr = RightPanelTest::makeModel({.id = "NVR9", .type = "NVR",
                                          .connect = c.nvrConnected ? DeviceConnectState::connected
                                                                    : DeviceConnectState::disconnect});
    model::NvrListInfoModel info;
    info.protocol = c.protocol;
    // The map key is the channel number as text and must match the suffix of nvrId below;
    // otherwise the protocol would not belong to this channel.
    nvr->nvrListInfoMap.put("3", info);
    // The channel has no device info, so the look has to come from the ids and the fields set
    // here.
    model::DeviceModel channel("CH0007_3", nullptr);
    channel.nvrId = "NVR9_3";
    channel.onLineStatus.set(c.online);
    channel.devOfflineTime.set(c.offlineTime);
    const ChannelRowLook look = channelRowLookOf(channel, *nvr);
    EXPECT_EQ(look.channel, 3);
    QString status = shell::trKey(c.statusKey);
    // The time follows the translated text after a full-width colon that is not part of the
    // translation key.
    if (!c.offlineTime.empty()) status += QStringLiteral("：") + QString::fromStdString(c.offlineTime);
    EXPECT_EQ(look.statusText, status) << c.statusKey;
    EXPECT_EQ(look.offline, c.offline) << c.statusKey;
    EXPECT_EQ(look.idText, c.idText) << c.statusKey << " protocol " << c.protocol;
  }
  EXPECT_EQ(nvrChannelNumberOf("NVR9_12"), 12);
  // A suffix that is not a number, or no suffix at all, gives 0, which callers cannot tell from
  // the real channel 0.
  EXPECT_EQ(nvrChannelNumberOf("NVR9_x"), 0);
  EXPECT_EQ(nvrChannelNumberOf("NVR9"), 0);
}

TEST(DeviceRowRules, PreviewTooltipAndColour) {
  // When the second argument is true the third picks between stop and preview, and a true fourth
  // does not change that, as the next line shows. When it is false the fourth decides.
  EXPECT_EQ(leadingPreviewTooltip(true, true, true, false), shell::trKey("停止全部"));
  EXPECT_EQ(leadingPreviewTooltip(true, true, false, true), shell::trKey("预览全部"));
  EXPECT_EQ(leadingPreviewTooltip(true, false, false, true), shell::trKey("停止"));
  EXPECT_EQ(leadingPreviewTooltip(true, false, false, false), shell::trKey("点击预览/长按拖动"));
  EXPECT_EQ(leadingPreviewTooltip(false, false, false, false), shell::trKey("预览"));
  EXPECT_EQ(leadingPreviewIconColour(true, true, false).red(), 244);
  EXPECT_EQ(leadingPreviewIconColour(false, false, true).red(), 244);
  // White with alpha 204 of 255, which is 80 percent opaque.
  EXPECT_EQ(leadingPreviewIconColour(true, false, true), QColor(255, 255, 255, 204));
}

// The id becomes part of a file name, so an id that could leave the folder or break the name
// yields no path instead of a cleaned-up one.
TEST(LiveCoverFile, NamesJoinWithTheFolderAndRefuseIdsThatAreNoFileName) {
  EXPECT_EQ(liveCoverPath("/data/covers", "CAM1"), QStringLiteral("/data/covers/live_CAM1.jpg"));
  EXPECT_EQ(liveCoverPath("/data/covers", "NVR9", 3), QStringLiteral("/data/covers/live_NVR9_3.jpg"));
  // With an empty folder the result is the bare file name, without a leading slash that would
  // point to the root.
  EXPECT_EQ(liveCoverPath("", "CAM1"), QStringLiteral("live_CAM1.jpg"));
  // The id with the NUL inside is built with its length; from the literal alone it would end at
  // the NUL and be the valid id "a".
  const std::vector<std::string> refused = {"", ".", "..", "../etc", "a/b", "a\\b", std::string("a\0b", 3), "a\nb"};
  for (const std::string& id : refused) {
    EXPECT_FALSE(liveCoverPath("/data/covers", id)) << id;
  }
  // A channel of -2 is refused as well and not written into the name.
  EXPECT_FALSE(liveCoverPath("/data/covers", "CAM1", -2));
}

}  // namespace
}  // namespace pages::right_test
