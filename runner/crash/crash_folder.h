// The crash folder's files: which names count as crash files and the pruning that
// keeps the newest ones. Async-signal-safe (raw directory reads into fixed arrays).
#pragma once

namespace runner::crash {

// Older crash files kept when a new report is written; the new report comes on top.
inline constexpr int kKeptCrashFiles = 40;

// "Crash_*.*": the prefix, then a dot somewhere after it.
bool IsCrashFileName(const char* name);

// Deletes the oldest crash files of `folder` (by modification time) until at most
// kKeptCrashFiles remain. Folders and other non-regular entries are neither counted
// nor deleted; deletion failures are ignored.
void PruneOldCrashFiles(const char* folder);

}  // namespace runner::crash
