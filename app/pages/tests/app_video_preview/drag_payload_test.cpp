// The live drag payload: the map rules, and the MIME form a drop reads back.
#include <gtest/gtest.h>

#include <QMimeData>
#include <memory>

#include "pages/app_video_preview/live_preview_drag_payload.h"

namespace pages {
namespace {

// The columns after `reads` count just for rows that are read; in refused rows they are fillers.
// Each flag is set by the JSON value true alone: the number 1 and the text "true" leave it false
// without refusing the payload. The channel is stricter: when its key is present it must hold a
// whole number from 0 up, so null refuses the payload instead of meaning no channel. A label may
// be empty but not missing, while an empty deviceId refuses.
TEST(LivePreviewDragPayloadTest, MapRules) {
  struct Row {
    const char* json;
    bool reads;
    std::optional<int> channel;
    bool remaining;
    bool nvr;
  };
  const Row rows[] = {
      {R"({"deviceId":"CAM1","label":"Door"})", true, std::nullopt, false, false},
      {R"({"deviceId":"NVR1","label":"03-Yard","channel":2,"includeRemainingChannels":true,"isNvr":true})", true, 2,
       true, true},
      {R"({"deviceId":"NVR1","label":"","channel":0,"includeRemainingChannels":1,"isNvr":"true"})", true, 0, false,
       false},
      {R"({"deviceId":"","label":"Door"})", false, {}, false, false},
      {R"({"deviceId":7,"label":"Door"})", false, {}, false, false},
      {R"({"deviceId":"CAM1"})", false, {}, false, false},
      {R"({"deviceId":"CAM1","label":"Door","channel":-1})", false, {}, false, false},
      {R"({"deviceId":"CAM1","label":"Door","channel":1.5})", false, {}, false, false},
      {R"({"deviceId":"CAM1","label":"Door","channel":"1"})", false, {}, false, false},
      {R"({"deviceId":"CAM1","label":"Door","channel":null})", false, {}, false, false},
      {R"(["CAM1"])", false, {}, false, false},
      {"not json", false, {}, false, false},
  };
  for (const Row& row : rows) {
    const auto payload = LivePreviewDragPayload::fromJson(QByteArray(row.json));
    ASSERT_EQ(payload.has_value(), row.reads) << row.json;
    if (!payload) continue;
    EXPECT_EQ(payload->channel, row.channel) << row.json;
    EXPECT_EQ(payload->includeRemainingChannels, row.remaining) << row.json;
    EXPECT_EQ(payload->isNvr, row.nvr) << row.json;
  }
}

TEST(LivePreviewDragPayloadTest, TravelsAsMimeDataAndOversizedTextIsNotRead) {
  LivePreviewDragPayload payload;
  payload.deviceId = "NVR1";
  payload.label = "03-Yard";
  payload.channel = 2;
  payload.isNvr = true;
  // toMimeData() returns a raw pointer that belongs to this test, so the unique_ptr deletes it at
  // the end.
  const std::unique_ptr<QMimeData> mime(payload.toMimeData());
  EXPECT_EQ(LivePreviewDragPayload::fromMimeData(mime.get()), payload);
  // The same text with its zero byte for the runner's drag between processes.
  EXPECT_EQ(mime->data("application/x-corv-live-preview-drag-v1"),
            payload.toJson() + QByteArray(1, '\0'));
  EXPECT_FALSE(payload.toMap().contains("channel") && !payload.channel);

  QMimeData text;
  text.setText(payload.toJson());
  EXPECT_FALSE(LivePreviewDragPayload::fromMimeData(&text)) << "only the private type is read";

  // The label alone fills kMaxJsonBytes, so the keys and quotes around it are sure to push the
  // JSON over the limit.
  payload.label = std::string(LivePreviewDragPayload::kMaxJsonBytes, 'x');
  EXPECT_FALSE(LivePreviewDragPayload::fromJson(payload.toJson()));
}

}  // namespace
}  // namespace pages
