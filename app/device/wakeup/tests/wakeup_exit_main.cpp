// A process whose wake-up servers are still looking up their master's address when it
// ends, as every process of the app ends: the application object first, the static
// objects after it. Closing a socket in its look-up reaches Qt's host look-up, which is
// gone after the application object: Qt then complains (and reads freed memory). Any
// Qt message after the application object ended fails the run with exit code 3.
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "device/wakeup/device_wakeup_server.h"

namespace {

bool applicationGone = false;

void onQtMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
  if (applicationGone) {
    std::fputs("wakeup_exit: Qt was used after the application object ended\n", stderr);
    std::fflush(stderr);
    std::_Exit(3);
  }
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(onQtMessage);
  {
    QCoreApplication app(argc, argv);
    device::WakeupSettings settings;
    settings.defaultMasterHost = "localhost";  // a name: its connection starts with a look-up
    settings.wifiPort = 9;
    settings.mobilePort = 9;
    device::DeviceWakeUpServer::setSettings(settings);
    device::DeviceWakeUpServer::getInstance().getStatus("EXIT000001");
  }
  applicationGone = true;
  return 0;
}
