// The logical key ids the PTZ key bindings are stored under (64-bit, as the bindings
// were always stored): the four arrows and the letters A to Z (the code points of the
// lower-case letters), and the Qt keys they stand for.
#pragma once

#include <cstdint>
#include <optional>

namespace services {

inline constexpr int64_t kPtzKeyArrowDown = 0x100000301;
inline constexpr int64_t kPtzKeyArrowLeft = 0x100000302;
inline constexpr int64_t kPtzKeyArrowRight = 0x100000303;
inline constexpr int64_t kPtzKeyArrowUp = 0x100000304;

// The stored id of a Qt key (`Qt::Key`); none for a key that cannot be bound.
std::optional<int64_t> ptzLogicalKeyIdOf(int qtKey);
// The Qt key of a stored id; none for an id that is not bindable.
std::optional<int> ptzQtKeyOf(int64_t keyId);

}  // namespace services
