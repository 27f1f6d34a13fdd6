/*
 * Turns a JSON text into typed protobuf messages, and those into plain JSON fields. One table
 * pairs each member name with a factory for its message type, and decodeLabelBlocks looks the
 * members up in the order of its rows, whatever their order in the text. blockFields and textForm
 * then read a message through the generic protobuf interface, without knowing its type.
 */
#include "model/providers/push/label_blocks.h"

#include <QByteArray>
#include <QString>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/text_format.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "label_system.pb.h"
#include "model/providers/push/refresh_reply.h"

namespace model::push {

namespace label_blocks_cpp {

using Factory = std::function<std::unique_ptr<google::protobuf::Message>()>;

template <typename T>
Factory make() {
  return [] { return std::make_unique<T>(); };
}

struct Member {
  std::string_view name;
  Factory factory;
};

// Built once, on first use. The names view string literals, so the copies in labelMembers stay
// valid for the whole run. A new row also needs an applier in LabelSystem, or its block is decoded
// and then dropped.
const std::vector<Member>& members() {
  static const std::vector<Member> table{
      {"HomeTop", make<HomeTop>()},
      {"explore", make<explore>()},
      {"homepage", make<homepage>()},
      {"realplay_function", make<realplay_function>()},
      {"homepage_function", make<homepage_function>()},
      {"sysSetting_function", make<sysSetting_function>()},
      {"userinfo", make<userinfo>()},
      {"startPage", make<startPage>()},
  };
  return table;
}

}  // namespace label_blocks_cpp

const std::vector<std::string_view>& labelMembers() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const auto& member : label_blocks_cpp::members()) out.push_back(member.name);
    return out;
  }();
  return names;
}

DecodedLabelBlocks decodeLabelBlocks(std::string_view data, bool restricted) {
  DecodedLabelBlocks decoded;
  const auto object = parsePushJson(data);
  if (!object || !object->is_object()) return decoded;
  for (const auto& member : label_blocks_cpp::members()) {
    // Other members are passed over before their values are looked at, so a malformed one cannot
    // stop a restricted decode.
    if (restricted && member.name != "sysSetting_function") continue;
    const auto found = object->find(std::string(member.name));
    if (found == object->end() || found->is_null()) continue;
    if (!found->is_string()) return decoded;
    const std::string& text = found->get_ref<const std::string&>();
    // fromRawData views the text without copying it, which works because object owns the text and
    // outlives the view. With the abort option a stray character fails the block; the default mode
    // would skip it and decode the rest.
    const auto bytes = QByteArray::fromBase64Encoding(QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    if (bytes.decodingStatus != QByteArray::Base64DecodingStatus::Ok) return decoded;
    auto message = member.factory();
    if (!message->ParseFromArray(bytes.decoded.constData(), static_cast<int>(bytes.decoded.size()))) return decoded;
    decoded.blocks.push_back({std::string(member.name), std::move(message)});
  }
  decoded.complete = true;
  return decoded;
}

std::string textForm(const google::protobuf::Message& message) {
  std::string text;
  google::protobuf::TextFormat::PrintToString(message, &text);
  return text;
}

// Walks the descriptor, not just the fields that are set, so an unset field appears with its
// default value. Names in only that the message lacks are skipped. The fields must be singular, as
// the plain reflection getters do not take repeated ones.
nlohmann::json blockFields(const google::protobuf::Message& message, const std::vector<std::string_view>& only) {
  using google::protobuf::FieldDescriptor;
  const google::protobuf::Descriptor* descriptor = message.GetDescriptor();
  const google::protobuf::Reflection* reflection = message.GetReflection();
  std::vector<const FieldDescriptor*> chosen;
  if (only.empty()) {
    for (int i = 0; i < descriptor->field_count(); ++i) chosen.push_back(descriptor->field(i));
  } else {
    for (const std::string_view name : only) {
      if (const FieldDescriptor* field = descriptor->FindFieldByName(std::string(name))) chosen.push_back(field);
    }
  }
  nlohmann::json fields = nlohmann::json::object();
  for (const FieldDescriptor* field : chosen) {
    switch (field->cpp_type()) {
      case FieldDescriptor::CPPTYPE_BOOL:
        fields[field->name()] = reflection->GetBool(message, field);
        break;
      case FieldDescriptor::CPPTYPE_INT32:
        fields[field->name()] = reflection->GetInt32(message, field);
        break;
      case FieldDescriptor::CPPTYPE_INT64:
        fields[field->name()] = reflection->GetInt64(message, field);
        break;
      case FieldDescriptor::CPPTYPE_STRING:
        // Texts that are not UTF-8 are kept with replacement characters.
        fields[field->name()] = QString::fromUtf8(reflection->GetString(message, field)).toStdString();
        break;
      case FieldDescriptor::CPPTYPE_MESSAGE:
        fields[field->name()] = textForm(reflection->GetMessage(message, field));
        break;
      // Fields of the remaining types, such as enums, doubles and unsigned integers, get no member
      // in the result.
      default:
        break;
    }
  }
  return fields;
}

}  // namespace model::push
