// The size of a storage folder, listed on the thread pool. The folder itself may be a
// link (a moved storage folder is one) and is followed; below it a link is counted as
// the link it is and never entered, so a link loop or a link to a large tree elsewhere
// cannot make the listing endless or wrong. The walk keeps its own stack (no recursion).
#pragma once

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace pages::system_settings {

// Bytes of the regular files below `folder`; 0 for an empty path or a missing folder;
// none when the listing failed.
std::optional<int64_t> directoryBytes(const std::string& folder);

// The size text: "0 MB" for an empty path or a missing folder, "计算错误" (translated)
// when the listing failed, else sizeText.
QCoro::Task<QString> directorySizeText(std::string folder);

}  // namespace pages::system_settings
