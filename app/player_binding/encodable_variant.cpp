#include "player_binding/encodable_variant.h"

namespace player_binding {

engine::EncodableValue encodableOfVariant(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
      return engine::EncodableValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return engine::EncodableValue(static_cast<int64_t>(value.toLongLong()));
    case QMetaType::Double:
      return engine::EncodableValue(value.toDouble());
    case QMetaType::QVariantMap: {
      engine::EncodableMap map;
      const QVariantMap source = value.toMap();
      for (auto it = source.begin(); it != source.end(); ++it) {
        map[engine::EncodableValue(it.key().toStdString())] = encodableOfVariant(it.value());
      }
      return engine::EncodableValue(std::move(map));
    }
    case QMetaType::QVariantList: {
      engine::EncodableList list;
      for (const QVariant& item : value.toList()) list.push_back(encodableOfVariant(item));
      return engine::EncodableValue(std::move(list));
    }
    default:
      if (!value.isValid() || value.isNull()) return engine::EncodableValue();
      return engine::EncodableValue(value.toString().toStdString());
  }
}

}  // namespace player_binding
