// The timed plans of a camera and its custom detection zones. Plans travel on
// "trans_cmd_string.cgi" cmd 2017 ("mark=212"; read with command 11 and the family's
// type, written with the family's command) as 21 decimal plan words; zones travel on
// cmd 2123 as 18 rows (write command 0, 2, 4, 6, 8; read command + 1). The plan words
// are carried, never looked into. UI thread only.
//
// A plan list shorter than 21 words or a zone shorter than 18 rows is refused: the
// operation answers false and writes nothing.
#pragma once

#include <optional>
#include <vector>

#include "device/camera_device/device_layer.h"
#include "device/reply_map.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

class PlanCommand : public DeviceLayer {
 public:
  static constexpr const char* kLayerName = "PlanCommand";
  explicit PlanCommand(CameraDevice& session) : DeviceLayer(session) {}

  // Reads answer whether a reply came with "result" "0"; a reply carrying the family's
  // switch key is kept in the family's map.
  QCoro::Task<bool> getMotionAlarmPlan();
  QCoro::Task<bool> getDetectionReocrdPlan();
  QCoro::Task<bool> getReocrdPlan();
  QCoro::Task<bool> getWorkModePlan();
  QCoro::Task<bool> getAovRecordPlan();

  // Writes answer whether a reply came with "status" "0", or else "result" "0".
  QCoro::Task<bool> setMotionAlarmPlan(int planSwitch, std::vector<int64_t> plans);
  QCoro::Task<bool> setDetectionReocrdPlan(int planSwitch, std::vector<int64_t> plans);
  QCoro::Task<bool> setReocrdPlan(int planSwitch, std::vector<int64_t> plans);
  QCoro::Task<bool> setWorkModePlan(int planSwitch, std::vector<int64_t> modeTypes, std::vector<int64_t> plans,
                                    std::vector<int64_t> wakeIntervals);
  // Both switches go out as 0.
  QCoro::Task<bool> setAovRecordPlan(std::vector<int64_t> plans);

  QCoro::Task<bool> getAlarmCustomeZone(int command, int sensor);
  QCoro::Task<bool> setAlarmCustomeZone(int command, std::vector<int64_t> rows, int sensor);

  std::optional<ReplyMap> motionAlarmPlanData;
  std::optional<ReplyMap> detectionRecordPlanData;
  std::optional<ReplyMap> realTimeRecordPlanData;
  std::optional<ReplyMap> workModePlanData;
  std::optional<ReplyMap> aovRecordPlanData;
  std::optional<ReplyMap> customeZoneData;

  static constexpr size_t kPlanSlots = 21;
  static constexpr size_t kZoneRows = 18;

 private:
  enum class Family { motionAlarm, detectionRecord, realTimeRecord, workMode, aovRecord };
  QCoro::Task<bool> readPlan(Family family);
  QCoro::Task<bool> writePlan(Family family, int planSwitch, std::vector<int64_t> plans);
  std::optional<ReplyMap>& dataOf(Family family);
};

}  // namespace device
