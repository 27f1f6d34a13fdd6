#include "device/camera_device/camera_layers.h"

#include "device/camera_device/lifecycle_observer.h"
#include "device/commands/camera_command.h"
#include "device/commands/control/companion_commands.h"
#include "device/commands/control/sim_command.h"
#include "device/commands/control/video_command.h"
#include "device/commands/control/voice_command.h"
#include "device/commands/card_command.h"
#include "device/commands/detect/ai_command.h"
#include "device/commands/detect/alarm_command.h"
#include "device/commands/detect/plan_command.h"
#include "device/commands/factory_command.h"
#include "device/nvr/nvr_relay_command.h"
#include "device/nvr/wakeup_command_nvr.h"
#include "device/commands/snapshot_command.h"
#include "device/commands/wakeup_command.h"
#include "device/commands/params_command.h"
#include "device/commands/record_command.h"
#include "device/commands/status_command.h"
#include "device/p2p_device/p2p_command.h"
#include "device/p2p_device/p2p_connect.h"

namespace device {
namespace {

template <typename Layer>
std::unique_ptr<DeviceLayer> makeLayer(CameraDevice& session) {
  return std::make_unique<Layer>(session);
}

constexpr std::array<CameraLayerRow, 23> kCameraLayers{{
    {P2PConnect::kLayerName, &makeLayer<P2PConnect>},
    {P2PCommand::kLayerName, &makeLayer<P2PCommand>},
    {SnapshotCommand::kLayerName, &makeLayer<SnapshotCommand>},
    {StatusCommand::kLayerName, &makeLayer<StatusCommand>},
    {CameraCommand::kLayerName, &makeLayer<CameraCommand>},
    {CardCommand::kLayerName, &makeLayer<CardCommand>},
    {AlarmCommand::kLayerName, &makeLayer<AlarmCommand>},
    {ParamsCommand::kLayerName, &makeLayer<ParamsCommand>},
    {RecordCommand::kLayerName, &makeLayer<RecordCommand>},
    {VideoCommand::kLayerName, &makeLayer<VideoCommand>},
    {VoiceCommand::kLayerName, &makeLayer<VoiceCommand>},
    {AppLifecycleObserver::kLayerName, &makeLayer<AppLifecycleObserver>},
    {FactoryCommand::kLayerName, &makeLayer<FactoryCommand>},
    {PlanCommand::kLayerName, &makeLayer<PlanCommand>},
    {WakeupCommand::kLayerName, &makeLayer<WakeupCommand>},
    {WakeupCommandnvr::kLayerName, &makeLayer<WakeupCommandnvr>},
    {NvrRelayCommand::kLayerName, &makeLayer<NvrRelayCommand>},
    {AICommand::kLayerName, &makeLayer<AICommand>},
    {"TemperatureCommand", nullptr},
    {"BirdTrainingCommand", nullptr},
    {SimCommand::kLayerName, &makeLayer<SimCommand>},
    {DogActionCommand::kLayerName, &makeLayer<DogActionCommand>},
    {FeederCommand::kLayerName, &makeLayer<FeederCommand>},
}};

}  // namespace

const std::array<CameraLayerRow, 23>& cameraLayers() { return kCameraLayers; }

}  // namespace device
