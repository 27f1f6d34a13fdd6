// Qt values as the native player's message values: maps and lists become encodable
// maps and lists, numbers, flags and texts their own kinds, anything else its text.
#pragma once

#include <QVariant>

#include "engine/encodable_value.h"

namespace player_binding {

engine::EncodableValue encodableOfVariant(const QVariant& value);

}  // namespace player_binding
