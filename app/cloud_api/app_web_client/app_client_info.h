// The identity this installation sends to the account and configuration API: a
// random UUID kept under "client_uuid" (the same for the installation), the model
// "windows" and the name "Unknown" (the cloud tells client kinds apart by them).
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace cloud_api {

class ClientPreferences;

class AppClientInfo {
 public:
  // The process-wide instance, created on first use.
  static AppClientInfo& _instance();
  // Forgets the kept values (tests: a restart of the program).
  static void resetInstance();

  // The kept UUID; else the stored one; else a new version-4 UUID, kept and stored.
  std::string getClientUUID(ClientPreferences* preferences);
  std::string getClientModel();
  std::string getClientName();
  // "{clientName:<name>,clientModel:<model>}"
  std::string toString();

 private:
  AppClientInfo() = default;

  std::optional<std::string> _clientUUID;
  std::optional<std::string> _clientModel;
  std::optional<std::string> _clientName;
};

}  // namespace cloud_api
