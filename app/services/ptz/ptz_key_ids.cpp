/*
 * Translates between Qt key codes and stored key ids in both directions, by table for the arrows
 * and by offset for the letters, so each function undoes the other.
 */
#include "services/ptz/ptz_key_ids.h"

#include <Qt>
#include <array>

namespace services {

namespace ptz_key_ids {

struct KeyRow {
  int qtKey;
  int64_t keyId;
};

constexpr int64_t kLetterA = 0x61;
constexpr int kLetters = 26;

constexpr std::array<KeyRow, 4> kArrows{{
    {Qt::Key_Up, kPtzKeyArrowUp},
    {Qt::Key_Down, kPtzKeyArrowDown},
    {Qt::Key_Left, kPtzKeyArrowLeft},
    {Qt::Key_Right, kPtzKeyArrowRight},
}};

}  // namespace ptz_key_ids

using namespace ptz_key_ids;

std::optional<int64_t> ptzLogicalKeyIdOf(int qtKey) {
  for (const auto& row : kArrows)
    if (row.qtKey == qtKey) return row.keyId;
  // The distance from A carries over: Qt::Key_C is 2 above Qt::Key_A and gives 0x61 + 2 = 0x63.
  if (qtKey >= Qt::Key_A && qtKey < Qt::Key_A + kLetters) return kLetterA + (qtKey - Qt::Key_A);
  return std::nullopt;
}

std::optional<int> ptzQtKeyOf(int64_t keyId) {
  for (const auto& row : kArrows)
    if (row.keyId == keyId) return row.qtKey;
  if (keyId >= kLetterA && keyId < kLetterA + kLetters) return static_cast<int>(Qt::Key_A + (keyId - kLetterA));
  return std::nullopt;
}

}  // namespace services
