// Moving one file so that no reader ever sees a part of it under its final name: a
// rename, and where a rename cannot work (another file system) a copy to a temporary
// name in the target's folder, flushed to the disk and renamed over the target, then
// the source deleted. A copy that fails (a full disk, a size limit, a read error)
// leaves neither a partial target nor its temporary, so a retry finds the way clear.
#pragma once

#include <filesystem>
#include <variant>

#include "services/files/file_system_error.h"
#include "services/outcome.h"

namespace services {

enum class ReplaceTarget { no, yes };

// With ReplaceTarget::no an existing target is never replaced: the move fails with
// EEXIST instead.
Done<FileSystemError> moveFile(const std::filesystem::path& source, const std::filesystem::path& target,
                               ReplaceTarget replace);

// The copy part alone (the source stays): what moveFile does across file systems.
Done<FileSystemError> copyFileOver(const std::filesystem::path& source, const std::filesystem::path& target,
                                   ReplaceTarget replace);

// The prefix of the temporary names the copy uses in a target's folder.
inline constexpr const char* kPartialFilePrefix = ".corvane-part-";

}  // namespace services
