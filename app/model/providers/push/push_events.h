// The events the push channel fires on the UI event bus (device::uiEventBus()). None
// carries data.
#pragma once

namespace model::push {

struct EventReceivedMqttDeviceListChanged {};
struct EventReceivedNewAccountMessage {};
struct EventReceivedNewDiscountCoupon {};
struct EventReceivedMQTTNoticeAlarmMessage {};
struct EventReceivedMQTTSendLog {};
struct EventReceivedHomeRororIvuShow {};

}  // namespace model::push
