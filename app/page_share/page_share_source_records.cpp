#include "page_share/page_share_source_records.h"

#include "layout_geometry/layout_geometry.h"

namespace page_share {

using namespace json_read;

PageShareResult<int> pageShareLayoutCellCount(int64_t layoutType) {
  if (layoutType < 0 || layoutType >= layout_geometry::kLayoutCount) {
    return PageShareResult<int>::failure(
        PageShareError::argument("unsupported page share layout", "layoutType", std::to_string(layoutType)));
  }
  return PageShareResult<int>::success(layout_geometry::CellsOfLayout(static_cast<int>(layoutType)));
}

PageShareCheck PageShareQualityProfile::validate() const {
  if (width < 1 || height < 1 || frameRate < 1) {
    return PageShareCheck::failure(PageShareError::argument("invalid primary page share quality"));
  }
  if (fallbackWidth <= 0 || fallbackHeight <= 0 || fallbackFrameRate <= 0) {
    return PageShareCheck::failure(PageShareError::argument("invalid fallback page share quality"));
  }
  return PageShareCheck::success();
}

OrderedJson PageShareQualityProfile::toJson() const {
  OrderedJson json = OrderedJson::object();
  json["width"] = width;
  json["height"] = height;
  json["frameRate"] = frameRate;
  json["fallbackWidth"] = fallbackWidth;
  json["fallbackHeight"] = fallbackHeight;
  json["fallbackFrameRate"] = fallbackFrameRate;
  return json;
}

std::optional<PageShareQualityProfile> PageShareQualityProfile::fromJson(const Json& json) {
  const auto width = intField(json, "width");
  const auto height = intField(json, "height");
  const auto frameRate = intField(json, "frameRate");
  const auto fallbackWidth = intField(json, "fallbackWidth");
  const auto fallbackHeight = intField(json, "fallbackHeight");
  const auto fallbackFrameRate = intField(json, "fallbackFrameRate");
  if (!width || !height || !frameRate || !fallbackWidth || !fallbackHeight || !fallbackFrameRate) return std::nullopt;
  PageShareQualityProfile quality{*width, *height, *frameRate, *fallbackWidth, *fallbackHeight, *fallbackFrameRate};
  if (!quality.validate()) return std::nullopt;
  return quality;
}

OrderedJson PageSharePermissions::toJson() const {
  OrderedJson json = OrderedJson::object();
  json["viewVideo"] = viewVideo;
  json["listenDeviceAudio"] = listenDeviceAudio;
  json["requestTalkToDevice"] = requestTalkToDevice;
  return json;
}

PageSharePermissions PageSharePermissions::fromJson(const Json& json) {
  return PageSharePermissions{true, isExactlyTrue(json, "listenDeviceAudio"), isExactlyTrue(json, "requestTalkToDevice")};
}

PageShareCheck PageShareSource::validate() const {
  if (sourceWindowId < 0 || basePosition < 0 || capacity <= 0) {
    return PageShareCheck::failure(PageShareError::argument("invalid page share source range"));
  }
  const auto cells = pageShareLayoutCellCount(layoutType);
  if (!cells) return PageShareCheck::failureOf(cells);
  const int64_t pages = capacity / *cells.value + (capacity % *cells.value != 0 ? 1 : 0);
  if (page < 0 || page >= pages) {
    return PageShareCheck::failure(
        PageShareError::argument("page exceeds source capacity", "page", std::to_string(page)));
  }
  return PageShareCheck::success();
}

std::string PageShareSource::stableKey() const {
  return std::string(pageShareEnumName(type)) + ":" + std::to_string(sourceWindowId) + ":" +
         std::to_string(basePosition) + ":" + std::to_string(capacity) + ":" + std::to_string(layoutType) + ":" +
         std::to_string(page);
}

OrderedJson PageShareSource::toJson() const {
  OrderedJson json = OrderedJson::object();
  json["type"] = std::string(pageShareEnumName(type));
  json["sourceWindowId"] = sourceWindowId;
  json["basePosition"] = basePosition;
  json["capacity"] = capacity;
  json["layoutType"] = layoutType;
  json["page"] = page;
  return json;
}

std::optional<PageShareSource> PageShareSource::fromJson(const Json& json) {
  const auto typeName = stringField(json, "type");
  const auto type = typeName ? pageShareEnumFromName<PageShareSourceType>(*typeName) : std::nullopt;
  const auto sourceWindowId = intField(json, "sourceWindowId");
  const auto basePosition = intField(json, "basePosition");
  const auto capacity = intField(json, "capacity");
  const auto layoutType = intField(json, "layoutType");
  const auto page = intField(json, "page");
  if (!type || !sourceWindowId || !basePosition || !capacity || !layoutType || !page) return std::nullopt;
  PageShareSource source{*type, *sourceWindowId, *basePosition, *capacity, *layoutType, *page};
  if (!source.validate()) return std::nullopt;
  return source;
}

}  // namespace page_share
