// The "labelSystem" refresh reply: its blocks go to the label stores and a few
// single-value settings, in a fixed order; restricted editions take only the
// settings-rows block. A block that does not decode ends the handling there.
#pragma once

#include <QCoroTask>
#include <string>

#include "model/providers/push/push_services.h"

namespace google::protobuf {
class Message;
}

namespace model::push {

class LabelSystem {
 public:
  explicit LabelSystem(PushChannelServices& services) : services_(services) {}
  void setUser(std::string uid) { uid_ = std::move(uid); }

  QCoro::Task<void> deallabelSystem(std::string data);
  // Turns automatic wake-up on for every device that has it off.
  QCoro::Task<void> dealAutoWake();

 private:
  void homeTop(const google::protobuf::Message& block);
  void explore(const google::protobuf::Message& block);
  void homepage(const google::protobuf::Message& block);
  void realplayFunction(const google::protobuf::Message& block);
  void homepageFunction(const google::protobuf::Message& block);
  void sysSettingFunction(const google::protobuf::Message& block);
  void userinfo(const google::protobuf::Message& block);
  void startPage(const google::protobuf::Message& block);

  PushChannelServices& services_;
  std::string uid_;
};

}  // namespace model::push
