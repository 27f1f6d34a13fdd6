/*
 * Reads the launch arguments into a payload: flag first, then the first prefixed argument, then
 * decoding and the object check. A missing flag or payload leaves both result fields empty, which
 * sets it apart from a broken payload, where the error is filled.
 */
#include "shell/startup/sub_window_payload.h"

#include "shell/startup/launch_arg_reader.h"

namespace shell {

bool SubWindowPayload::isMultiScreenVideo() const {
  const auto it = map.find(kKindKey);
  // The type is tested before get, which would throw for a value that is not a string.
  return it != map.end() && it->is_string() && it->get<std::string>() == kMultiScreenVideo;
}

SubWindowPayloadParse parseSubWindowPayloadFromArgs(const QStringList& args) {
  SubWindowPayloadParse result;
  if (!hasFlag(args, QLatin1String(SubWindowPayload::kFlag))) return result;
  const QString prefix = QLatin1String(SubWindowPayload::kPayloadPrefix);
  const auto arg = std::find_if(args.begin(), args.end(), [&](const QString& a) { return a.startsWith(prefix); });
  if (arg == args.end()) return result;
  std::string error;
  auto json = decodeBase64UrlJson(arg->mid(prefix.size()), &error);
  if (!json) {
    result.error = error;
    return result;
  }
  if (!json->is_object()) {
    result.error = "payload is not a JSON object";
    return result;
  }
  result.payload = SubWindowPayload{std::move(*json)};
  return result;
}

}  // namespace shell
