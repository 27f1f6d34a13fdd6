// The device-side sound commands of the live page: the sound stream for listening
// ("audiostream.cgi" start, G.711 when the device offers it, or stop) and an NVR
// channel's talk path ({"live_talk":{"start":1|0,"chn":n}}).
#pragma once

#include <QCoroTask>
#include <memory>

namespace device {
class CameraDevice;
}
namespace model {
class DeviceInfo;
}

namespace pages {

// False without a session.
QCoro::Task<bool> switchDeviceSoundStream(std::shared_ptr<model::DeviceInfo> info, bool on);
// True when written (no reply is awaited); throws std::runtime_error without a session.
QCoro::Task<bool> writeNvrTalkCommand(std::shared_ptr<device::CameraDevice> session, int channel, bool on);

}  // namespace pages
