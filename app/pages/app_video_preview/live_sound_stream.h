// The device's sound stream for listening: "audiostream.cgi" start (G.711 when the
// device offers it) or stop through its session. False without a session.
#pragma once

#include <QCoroTask>
#include <memory>

namespace model {
class DeviceInfo;
}

namespace pages {

QCoro::Task<bool> switchDeviceSoundStream(std::shared_ptr<model::DeviceInfo> info, bool on);

}  // namespace pages
