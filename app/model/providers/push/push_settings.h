// Where the push channel connects: the broker host of each account region, the test
// broker that debug builds use, their ports and the CA the broker's certificate must
// chain to. Built-in hosts are names under ".invalid" that never resolve; deployments,
// the demo and the tests set them (JSON object with the same names, or the file named
// by CORVANE_PUSH_CONFIG).
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace model::push {

struct PushSettings {
  // The region's broker: prefix + region code + domain; region "1" before any is known.
  std::string brokerHostPrefix = "mqtt-r";
  std::string brokerHostDomain = ".corvane-cloud.invalid";
  int brokerPort = 8883;
  std::string testBrokerHost = "mqtt-test.corvane-cloud.invalid";
  int testBrokerPort = 6884;
  // PEM file of the CA the broker's certificate must chain to; empty: system roots.
  std::string caFile;

  std::string brokerHostOfRegion(const std::string& region) const;

  static PushSettings fromJson(const nlohmann::json& overrides, std::vector<std::string>* problems = nullptr);
  static PushSettings fromEnvironment(std::vector<std::string>* problems = nullptr);
};

}  // namespace model::push
