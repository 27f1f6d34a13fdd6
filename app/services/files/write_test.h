// The write test of a folder the services are about to use: the text "test" written,
// flushed and deleted again under ".write_test_" + a time in microseconds + ".tmp".
#pragma once

#include <cstdint>
#include <filesystem>
#include <variant>

#include "services/files/file_system_error.h"
#include "services/outcome.h"

namespace services {

Done<FileSystemError> writeTestFile(const std::filesystem::path& folder);

// Microseconds since the epoch on the app clock, made unique within the process (two
// calls in one millisecond differ).
int64_t uniqueMicrosSinceEpoch();

}  // namespace services
