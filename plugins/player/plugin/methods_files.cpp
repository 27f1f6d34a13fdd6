// File attributes, recording duration, platform version and the no-op.
#include <array>

#include "plugin/file_attributes.h"
#include "plugin/kq_duration.h"
#include "plugin/method_arguments.h"
#include "plugin/method_dispatcher.h"
#include "plugin/platform_version.h"

namespace player {

namespace file_methods {

using engine::EncodableList;
using engine::EncodableValue;

void GetFileAttribute(DeskPlayerPlugin&, const EncodableValue& arguments, ReplyPtr reply) {
  ListReader args(arguments);
  const std::string path = args.String(0);
  const std::string key = args.String(1);
  std::string value;
  if (!args.ok() || ReadFileAttribute(path, key, value) != FileAttributeCode::ok) {
    return reply->Success(EncodableValue());
  }
  reply->Success(EncodableValue(value));
}

void SetFileAttribute(DeskPlayerPlugin&, const EncodableValue& arguments, ReplyPtr reply) {
  ListReader args(arguments);
  const std::string path = args.String(0);
  const std::string key = args.String(1);
  const std::string value = args.String(2);
  reply->Success(EncodableValue(args.ok() && WriteFileAttribute(path, key, value) == FileAttributeCode::ok));
}

void RemoveFileAttribute(DeskPlayerPlugin&, const EncodableValue& arguments, ReplyPtr reply) {
  ListReader args(arguments);
  const std::string path = args.String(0);
  const std::string key = args.String(1);
  reply->Success(EncodableValue(args.ok() && player::RemoveFileAttribute(path, key) == FileAttributeCode::ok));
}

void ListFileAttributes(DeskPlayerPlugin&, const EncodableValue& arguments, ReplyPtr reply) {
  ListReader args(arguments);
  const std::string path = args.String(0);
  std::vector<std::string> names;
  EncodableList list;
  if (args.ok() && player::ListFileAttributes(path, names) == FileAttributeCode::ok) {
    for (const std::string& name : names) list.emplace_back(name);
  }
  reply->Success(EncodableValue(std::move(list)));
}

void ComputeKqDuration(DeskPlayerPlugin&, const EncodableValue& arguments, ReplyPtr reply) {
  const std::string* path = arguments.GetIf<std::string>();
  const std::optional<int32_t> seconds = path != nullptr ? ComputeKqFileDurationSeconds(*path) : std::nullopt;
  reply->Success(seconds ? EncodableValue(*seconds) : EncodableValue());
}

void GetPlatformVersion(DeskPlayerPlugin&, const EncodableValue&, ReplyPtr reply) {
  TrimWorkingSet();
  reply->Success(EncodableValue(PlatformVersionText()));
}

void NoOperation(DeskPlayerPlugin&, const EncodableValue&, ReplyPtr reply) { reply->Success(EncodableValue(true)); }

constexpr std::array<MethodEntry, 7> kFileMethods{{
    {"getFileAttribute", GetFileAttribute},
    {"setFileAttribute", SetFileAttribute},
    {"removeFileAttribute", RemoveFileAttribute},
    {"listFileAttributes", ListFileAttributes},
    {"computeKqFileDurationSeconds", ComputeKqDuration},
    {"getPlatformVersion", GetPlatformVersion},
    {"noOperation", NoOperation},
}};

}  // namespace file_methods

std::span<const MethodEntry> FileMethods() { return file_methods::kFileMethods; }

}  // namespace player
