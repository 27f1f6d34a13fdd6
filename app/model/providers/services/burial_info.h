// The tracking event record and the product code of each edition.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace model::services {

// The product code ("pid") of an app-variant code; none for an edition that sends no
// tracking events.
std::optional<std::string> productCodeOf(const std::string& pushMask);

struct BurialInfo {
  std::string vstime;   // the event time, seconds since the epoch
  std::string ceparam;  // the event parameter (JSON text)
  std::string pid;
  std::string appver;
  std::string channel;
  std::string lang;
  std::string uid;
  std::string visid;
  std::string area;
  std::string ipv4;

  // Every key of the record in its fixed order, all texts.
  nlohmann::ordered_json toJson() const;
};

}  // namespace model::services
