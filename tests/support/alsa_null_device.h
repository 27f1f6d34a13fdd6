// A sound output and input that accept everything and play nothing: ALSA's null
// device as the only default, for tests that need sound streams to open (they are
// not paced: callbacks run far faster than real time). Set before the sound
// library starts; the previous settings come back with the object.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace testsupport {

class ScopedAlsaNullDevice {
 public:
  ScopedAlsaNullDevice() {
    path_ = std::filesystem::temp_directory_path() / ("corvane-alsa-null-" + std::to_string(::getpid()) + ".conf");
    std::ofstream(path_) << "pcm.!default { type null }\n";
    previous_ = Get("ALSA_CONFIG_PATH");
    previousJack_ = Get("JACK_NO_START_SERVER");
    ::setenv("ALSA_CONFIG_PATH", path_.c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
  }
  ~ScopedAlsaNullDevice() {
    Restore("ALSA_CONFIG_PATH", previous_);
    Restore("JACK_NO_START_SERVER", previousJack_);
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  ScopedAlsaNullDevice(const ScopedAlsaNullDevice&) = delete;
  ScopedAlsaNullDevice& operator=(const ScopedAlsaNullDevice&) = delete;

 private:
  static std::optional<std::string> Get(const char* name) {
    const char* value = ::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  }
  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  std::filesystem::path path_;
  std::optional<std::string> previous_;
  std::optional<std::string> previousJack_;
};

}  // namespace testsupport
