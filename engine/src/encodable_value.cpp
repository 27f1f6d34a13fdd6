#include "engine/encodable_value.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace engine {
namespace {

// Doubles get a total order (NaN after every number, NaNs equivalent) so that a
// map keyed by decoded values stays well-formed whatever the bytes were.
bool DoubleLess(double a, double b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

template <typename T>
bool ListLess(const std::vector<T>& a, const std::vector<T>& b) {
  if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](T x, T y) { return DoubleLess(x, y); });
  } else {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
  }
}

bool MapLess(const EncodableMap& a, const EncodableMap& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    if (x.first < y.first) return true;
    if (y.first < x.first) return false;
    return x.second < y.second;
  });
}

void AppendDebug(std::ostringstream& out, const EncodableValue& value);

template <typename T>
void AppendNumbers(std::ostringstream& out, const std::vector<T>& list) {
  out << '[';
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out << ", ";
    if constexpr (std::is_same_v<T, uint8_t>) {
      out << static_cast<int>(list[i]);
    } else {
      out << list[i];
    }
  }
  out << ']';
}

void AppendDebug(std::ostringstream& out, const EncodableValue& value) {
  std::visit(
      [&out](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          out << "null";
        } else if constexpr (std::is_same_v<T, bool>) {
          out << (v ? "true" : "false");
        } else if constexpr (std::is_same_v<T, int32_t>) {
          out << v;
        } else if constexpr (std::is_same_v<T, int64_t>) {
          out << v << 'L';
        } else if constexpr (std::is_same_v<T, double>) {
          out << v;
        } else if constexpr (std::is_same_v<T, std::string>) {
          out << '"' << v << '"';
        } else if constexpr (std::is_same_v<T, EncodableList>) {
          out << '[';
          for (size_t i = 0; i < v.size(); ++i) {
            if (i) out << ", ";
            AppendDebug(out, v[i]);
          }
          out << ']';
        } else if constexpr (std::is_same_v<T, EncodableMap>) {
          out << '{';
          bool first = true;
          for (const auto& [key, item] : v) {
            if (!first) out << ", ";
            first = false;
            AppendDebug(out, key);
            out << ": ";
            AppendDebug(out, item);
          }
          out << '}';
        } else {
          AppendNumbers(out, v);
        }
      },
      static_cast<const EncodableVariant&>(value));
}

}  // namespace

int64_t EncodableValue::LongValue() const {
  if (const auto* i = std::get_if<int32_t>(this)) return *i;
  return std::get<int64_t>(*this);
}

int64_t EncodableValue::IntOr(int64_t fallback) const {
  if (const auto* i = std::get_if<int32_t>(this)) return *i;
  if (const auto* l = std::get_if<int64_t>(this)) return *l;
  return fallback;
}

bool operator<(const EncodableValue& a, const EncodableValue& b) {
  if (a.index() != b.index()) return a.index() < b.index();
  return std::visit(
      [&b](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b);
        if constexpr (std::is_same_v<T, std::monostate>) {
          return false;
        } else if constexpr (std::is_same_v<T, double>) {
          return DoubleLess(x, y);
        } else if constexpr (std::is_same_v<T, EncodableMap>) {
          return MapLess(x, y);
        } else if constexpr (std::is_same_v<T, EncodableList>) {
          return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
        } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> ||
                             std::is_same_v<T, std::string>) {
          return x < y;
        } else {
          return ListLess(x, y);
        }
      },
      static_cast<const EncodableVariant&>(a));
}

const EncodableValue* FindKey(const EncodableMap& map, const std::string& key) {
  auto it = map.find(EncodableValue(key));
  return it == map.end() ? nullptr : &it->second;
}

std::string ToDebugString(const EncodableValue& value) {
  std::ostringstream out;
  AppendDebug(out, value);
  return out.str();
}

}  // namespace engine
