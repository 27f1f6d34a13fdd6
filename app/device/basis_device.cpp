#include "device/basis_device.h"

#include <QDir>
#include <QStandardPaths>
#include <algorithm>
#include <system_error>
#include <utility>

#include "logging/kq_log.h"

namespace device {
namespace {

std::filesystem::path& configuredRoot() {
  static std::filesystem::path root;
  return root;
}

}  // namespace

BasisDevice::BasisDevice(std::string id_, std::string name_, std::string model_, std::string version_)
    : id(std::move(id_)), name(std::move(name_)), model(std::move(model_)), version(std::move(version_)) {}

BasisDevice::~BasisDevice() = default;

void BasisDevice::enqueue(ListenEvent event) {
  if (_closed) return;
  events_.push_back(std::move(event));
  QMetaObject::invokeMethod(this, [this] { processNext(); }, Qt::QueuedConnection);
}

void BasisDevice::processNext() {
  if (_closed || events_.empty()) return;
  ListenEvent event = std::move(events_.front());
  events_.pop_front();
  std::visit([this](auto& e) { process(e); }, event);
}

void BasisDevice::dropEnded() {
  std::erase_if(_listeners, [](const Entry& entry) { return !entry.alive(); });
}

size_t BasisDevice::listenerCount() const {
  return static_cast<size_t>(std::count_if(_listeners.begin(), _listeners.end(), [](const Entry& e) { return e.alive(); }));
}

void BasisDevice::process(AddListenEvent& event) {
  dropEnded();
  if (event.entry.alive()) _listeners.push_back(std::move(event.entry));
}

void BasisDevice::process(RemoveListenEvent& event) {
  dropEnded();
  const auto it = std::find_if(_listeners.begin(), _listeners.end(), [&](const Entry& entry) {
    return entry.kind == event.kind && entry.identity == event.identity;
  });
  if (it != _listeners.end()) _listeners.erase(it);
}

void BasisDevice::process(ActionListenEvent& event) {
  // A listener may clean the registry or destroy another listener's owner while the
  // pass runs: walk a copy, skip ended registrations, stop when closed.
  dropEnded();
  const std::vector<Entry> listeners = _listeners;
  try {
    for (const Entry& entry : listeners) {
      if (_closed) return;
      if (entry.kind == event.kind && entry.alive()) event.callback(entry.listener.get());
    }
  } catch (const std::exception& error) {
    KQLog::file("device " + id + " listener failed: " + error.what(), "P2P");
  } catch (...) {
    KQLog::file("device " + id + " listener failed", "P2P");
  }
}

void BasisDevice::cleanListener() {
  _closed = true;
  _listeners.clear();
  events_.clear();
}

bool isSafeDeviceId(const std::string& id) {
  if (id.empty() || id.size() > 64 || id == "." || id == "..") return false;
  return std::all_of(id.begin(), id.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
  });
}

std::filesystem::path BasisDevice::setDocumentsRoot(std::filesystem::path root) {
  return std::exchange(configuredRoot(), std::move(root));
}

std::filesystem::path BasisDevice::documentsRoot() {
  if (!configuredRoot().empty()) return configuredRoot();
  const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  return std::filesystem::path(QDir(appData).filePath(QStringLiteral("documents")).toStdString());
}

std::optional<std::filesystem::path> BasisDevice::getDeviceDirectory() const {
  if (!isSafeDeviceId(id)) return std::nullopt;
  const std::filesystem::path folder = documentsRoot() / id;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder)) return std::nullopt;
  return folder;
}

}  // namespace device
