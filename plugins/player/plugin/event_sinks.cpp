/*
 * Finds the slot a listen argument names and passes events on to the sink bound there, if there is
 * one.
 */
#include "plugin/event_sinks.h"

#include <string>

namespace player {

namespace {

// Null, a value that is not a string and an unlisted text all give no slot. The match is exact, so
// the spellings in kEventChannels must equal what the app sends: "create_pip_event" gives kPip.
std::optional<SinkSlot> SlotOf(const engine::EncodableValue* argument) {
  const std::string* text = argument != nullptr ? argument->GetIf<std::string>() : nullptr;
  if (text == nullptr) return std::nullopt;
  for (const EventChannelEntry& entry : kEventChannels) {
    if (entry.listenArgument == *text) return entry.slot;
  }
  return std::nullopt;
}

}  // namespace

std::optional<SinkSlot> EventSinks::Listen(const engine::EncodableValue* argument,
                                           std::unique_ptr<engine::EventSink> sink) {
  const std::optional<SinkSlot> slot = SlotOf(argument);
  // Without a slot the sink is not stored and is destroyed when this call returns.
  if (slot) sinks_[Index(*slot)] = std::move(sink);
  return slot;
}

void EventSinks::Cancel(const engine::EncodableValue* argument) {
  if (argument != nullptr && argument->Is<std::string>()) {
    if (const std::optional<SinkSlot> slot = SlotOf(argument)) Drop(*slot);
    // An unlisted text stops here, so it does not fall through to DropAll.
    return;
  }
  DropAll();
}

bool EventSinks::Send(SinkSlot slot, const engine::EncodableValue& event) {
  engine::EventSink* sink = sinks_[Index(slot)].get();
  if (sink == nullptr) return false;
  sink->Success(event);
  return true;
}

void EventSinks::DropAll() {
  for (auto& sink : sinks_) sink.reset();
}

}  // namespace player
