#include "p2p/source_fetch_options.h"

#include <mutex>

namespace media {
namespace source_fetch_options {

std::mutex g_mutex;

HttpsFetchOptions& Current() {
  static HttpsFetchOptions options;
  return options;
}

}  // namespace source_fetch_options

void SetSourceFetchOptions(HttpsFetchOptions options) {
  std::lock_guard<std::mutex> lock(source_fetch_options::g_mutex);
  source_fetch_options::Current() = std::move(options);
}

HttpsFetchOptions SourceFetchOptions() {
  std::lock_guard<std::mutex> lock(source_fetch_options::g_mutex);
  return source_fetch_options::Current();
}

}  // namespace media
