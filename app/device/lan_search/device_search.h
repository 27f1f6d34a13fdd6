// The LAN device search: a UDP probe that cameras and NVRs on the local network
// answer with their record (search_result.h). The caller holds the sockets; closing a
// socket (or deleting it) ends its search. UI thread only.
#pragma once

#include <QUdpSocket>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/result.h"
#include "device/lan_search/search_result.h"

namespace device {

struct LanSearchSettings {
  // Where the probe goes (a broadcast address by default) and the local port of
  // searchCamera (0: any free port).
  std::string probeHost = "255.255.255.255";
  uint16_t probePort = 8600;
  uint16_t bindPort = 6811;

  // The process-wide settings (set at start and by tests).
  static LanSearchSettings& current();
};

using SearchCallback = std::function<void(const SearchResult&)>;
using SearchSockets = std::vector<std::unique_ptr<QUdpSocket>>;

class DeviceSearch {
 public:
  static constexpr std::chrono::milliseconds kProbeRepeat{2000};
  static constexpr std::size_t kSearchAnswerSize = 524;
  static constexpr std::size_t kAdapterAnswerSize = SearchResult::kRecordSize;

  // One socket on the any-IPv4 address and the bind port (address reuse on, TTL 1,
  // broadcast on); the probe now and every 2 s on core::Clock while the socket stays
  // bound. Answers of at least 524 bytes reach `callback`. A failed bind is the error.
  static core::Result<std::unique_ptr<QUdpSocket>> searchCamera(SearchCallback callback);
  // One socket per IPv4 address of the machine on a free port, the probe once on each;
  // an address that fails at any step is skipped, and one any-address socket stands in
  // when none was bound. Answers of at least 324 bytes reach `callback`.
  static SearchSockets searchCameraFromAdapters(SearchCallback callback);
  // The probe once more on each socket (failures ignored).
  static void refreshSearchFromAdapters(const SearchSockets& sockets);
  // Closes every socket of the list.
  static void stopSearchCameraFromAdapters(SearchSockets& sockets);
};

}  // namespace device
