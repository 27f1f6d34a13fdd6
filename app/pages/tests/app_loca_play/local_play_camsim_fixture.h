// camsim devices for the device-recording tab's tests, all on one day: a camera with
// card time lines and one without, AOV (13) and 24H time-lapse (14) recordings and a
// live recording, a camera with a SIM card, a sleeping battery camera, and an NVR whose
// channels 0..4 each hold recordings. Ids start with "LOCP" (one client-id group).
#pragma once

#include <QDate>
#include <nlohmann/json.hpp>
#include <string>

namespace pages::local_play_test {

inline constexpr const char* kTimelineCamera = "LOCPTL1";
inline constexpr const char* kPlainCamera = "LOCPNT1";
inline constexpr const char* kSimCamera = "LOCPSIM1";
inline constexpr const char* kBatteryCamera = "LOCPBAT1";
inline constexpr const char* kRecorder = "LOCPNVR1";
inline constexpr int kRecorderChannels = 5;

// A card file of `day` at hh:mm:00 of camsim's type index (its name code: 0 "100",
// 1 "010", 13 "022", 14 "023").
inline nlohmann::json cardFile(const QDate& day, int hour, int minute, int type, int frames = 150) {
  const std::string start = day.toString("yyyyMMdd").toStdString() + (hour < 10 ? "0" : "") + std::to_string(hour) +
                            (minute < 10 ? "0" : "") + std::to_string(minute) + "00";
  return {{"start", start}, {"type", type}, {"frames", frames}, {"gop", 15}};
}

inline nlohmann::json localPlayFixture(const QDate& day) {
  const std::string dayName = day.toString("yyyyMMdd").toStdString();
  nlohmann::json channels = nlohmann::json::array();
  for (int chn = 0; chn < kRecorderChannels; ++chn)
    channels.push_back({{"chn", chn},
                        {"status", {{"alias", "channel " + std::to_string(chn)}}},
                        {"card", {{"files", {cardFile(day, 9, chn * 5, 1), cardFile(day, 11, chn * 5, 0)}}}}});
  return {{"devices",
           {{{"id", kTimelineCamera},
             {"password", "pw"},
             {"status", {{"alias", "timeline cam"}, {"support_time_line", 1}}},
             {"card",
              {{"files",
                {cardFile(day, 10, 0, 1),
                 cardFile(day, 10, 10, 13),
                 cardFile(day, 10, 20, 14),
                 {{"name", dayName + "103000_000.mp4"}, {"size", 4000}, {"event", 0}}}}}}},
            {{"id", kPlainCamera},
             {"password", "pw"},
             {"status", {{"alias", "plain cam"}}},
             {"card", {{"files", {cardFile(day, 10, 0, 0), cardFile(day, 11, 0, 2)}}}}},
            {{"id", kSimCamera},
             {"password", "pw"},
             {"status", {{"alias", "sim cam"}, {"support_4G_module", "1"}}},
             {"card", {{"files", {cardFile(day, 12, 0, 1)}}}}},
            {{"id", kBatteryCamera},
             {"kind", "battery"},
             {"password", "pw"},
             {"wake_state", "sleep"},
             {"status", {{"alias", "battery cam"}}},
             {"card", {{"files", {cardFile(day, 13, 0, 1)}}}}},
            {{"id", kRecorder}, {"kind", "nvr"}, {"password", "npw"}, {"channels", channels}}}}};
}

}  // namespace pages::local_play_test
