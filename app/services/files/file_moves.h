// Moving one file so that no reader ever sees a part of it under its final name and no
// file that is there is ever replaced: a rename that never replaces, and where a rename
// cannot work (another file system) a copy that has no name in the target's folder
// until it is complete and flushed to the disk (basedeps/file_placing.h), then the
// source deleted. A copy that fails (a full disk, a size limit, a read error) leaves
// neither a partial target nor a temporary, so a retry finds the way clear.
#pragma once

#include <filesystem>

#include "basedeps/file_placing.h"
#include "services/files/file_system_error.h"
#include "services/outcome.h"

namespace services {

using basedeps::WhenTaken;

// The path the file got: the target, or with WhenTaken::nextFreeName the first free
// numbered name beside it ("clip (1).mp4"). With WhenTaken::fail a file at the target
// fails the move with EEXIST.
Outcome<std::filesystem::path, FileSystemError> moveFile(const std::filesystem::path& source,
                                                         const std::filesystem::path& target, WhenTaken taken);

}  // namespace services
