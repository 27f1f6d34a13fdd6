// The client's model and name; the main API client fetches it and leaves it empty.
#pragma once

#include <string>

namespace cloud_api {

class ClientInfo {
 public:
  static ClientInfo& getInstance();

  std::string _clientModel;
  std::string _clientName;

  // "{clientName:<name>,clientModel:<model>}"
  std::string toString() const { return "{clientName:" + _clientName + ",clientModel:" + _clientModel + "}"; }

 private:
  ClientInfo() = default;
};

}  // namespace cloud_api
