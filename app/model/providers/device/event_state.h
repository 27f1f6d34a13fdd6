// The outcome of a DeviceBloc operation.
#pragma once

namespace model {

enum class EventState { done, error };

}  // namespace model
