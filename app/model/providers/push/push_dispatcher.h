// Hands every publication of the account's subscription to its handler by topic: the
// refresh replies (by category name, then the category's version counter is stored),
// alarm notices, log-upload requests and app-update notices. Every store write is
// keyed by the signed-in user's id. UI thread only.
#pragma once

#include <QCoroTask>
#include <optional>
#include <string>

#include "model/providers/push/device_list_push.h"
#include "model/providers/push/label_system.h"
#include "model/providers/push/mqtt_client.h"
#include "model/providers/push/push_services.h"
#include "model/providers/push/refresh_reply.h"

namespace model::push {

class PushDispatcher {
 public:
  explicit PushDispatcher(PushChannelServices& services);

  // The user the replies belong to and the edition's app-variant code.
  void setIdentity(std::string uid, std::optional<std::string> pushMask);

  QCoro::Task<void> handle(MqttMessage message);
  // One refresh reply, by its name.
  QCoro::Task<void> applyReply(RefreshReply reply);

  QCoro::Task<void> dealPushTime(std::string data);
  QCoro::Task<void> updateStartAdContent(bool vip);
  QCoro::Task<void> _dealWithReceivedUserInfoData(std::string uid, std::string data);
  QCoro::Task<void> _dealWithReceivedCouponData(std::string data);
  QCoro::Task<void> _dealWithReceivedSystemFilterDevicePushData(std::string data);

  LabelSystem& labelSystem() { return labelSystem_; }

 private:
  QCoro::Task<void> adSwitch(const RefreshReply& reply);
  QCoro::Task<void> userFilterDevicePush(const RefreshReply& reply);
  QCoro::Task<void> cloudService(const RefreshReply& reply);
  QCoro::Task<void> labelSystemReply(const RefreshReply& reply);
  QCoro::Task<void> discountCoupon(const RefreshReply& reply);
  QCoro::Task<void> redMark(const RefreshReply& reply);
  QCoro::Task<void> userConfig(const RefreshReply& reply);
  QCoro::Task<void> systemFilterDevicePush(const RefreshReply& reply);
  QCoro::Task<void> ota(const RefreshReply& reply);
  QCoro::Task<void> operationConfig(const RefreshReply& reply);
  QCoro::Task<void> autoRenew(const RefreshReply& reply);
  QCoro::Task<void> userInfo(const RefreshReply& reply);
  QCoro::Task<void> imc(const RefreshReply& reply);
  QCoro::Task<void> capabilityConfig(const RefreshReply& reply);
  QCoro::Task<void> deviceList(const RefreshReply& reply);

  void storeCounter(const RefreshReply& reply);
  void versionLine(const std::string& prefix, const RefreshReply& reply, const std::string& middle);

  PushChannelServices& services_;
  std::string uid_;
  std::optional<std::string> pushMask_;
  DeviceListPush deviceList_;
  LabelSystem labelSystem_;
};

}  // namespace model::push
