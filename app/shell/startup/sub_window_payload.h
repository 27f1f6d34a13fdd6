// The launch payload of a sub render window: "--sub-window" with
// "--payload=<Base64url of a JSON object>".
#pragma once

#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace shell {

struct SubWindowPayload {
  static constexpr const char* kFlag = "--sub-window";
  static constexpr const char* kPayloadPrefix = "--payload=";
  static constexpr const char* kKindKey = "MultiScreen";
  static constexpr const char* kMultiScreenVideo = "MultiScreenVideo";
  static constexpr const char* kArgsKey = "MultiScreenVideoArgs";
  static constexpr const char* kTitleKey = "title";

  nlohmann::json map;  // always an object

  // True when the payload asks for a multi-screen video window (the only kind this
  // process serves; any other ends the process at once).
  bool isMultiScreenVideo() const;
};

struct SubWindowPayloadParse {
  std::optional<SubWindowPayload> payload;
  // Set when a payload was given but could not be decoded.
  std::string error;
};

// The payload when "--sub-window" is an argument and the first "--payload=" argument
// decodes (Base64url, UTF-8, JSON) to an object; otherwise none, with `error` set when
// the decoding failed.
SubWindowPayloadParse parseSubWindowPayloadFromArgs(const QStringList& args);

}  // namespace shell
