/*
 * Builds the body for a form, copying text fields into it but leaving files as open devices that
 * are read while the request is sent. The files belong to the returned object, so it must stay
 * alive until sending has ended.
 */
#include "cloud_api/http/multipart_body.h"

#include <QFile>
#include <QHttpMultiPart>

namespace cloud_api::http {

namespace {

// A quoted-string parameter value: quotes, backslashes and line breaks cannot end it early.
QByteArray quoted(const std::string& text) {
  QByteArray out = "\"";
  for (char c : text) {
    // For example, the name a"b travels as "a\"b".
    if (c == '"' || c == '\\') out += '\\';
    // A line break kept here would end the header line and let the rest of the name start a new
    // one.
    if (c == '\r' || c == '\n') continue;
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::unique_ptr<QHttpMultiPart> makeMultipart(const FormData& form, std::string* error) {
  auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
  for (const auto& [name, value] : form.fields) {
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=" + quoted(name));
    part.setBody(QByteArray::fromStdString(value));
    multipart->append(part);
  }
  for (const FilePart& file : form.files) {
    // As a child of the multipart, the file is deleted with it, also on the early return below,
    // where one unreadable file gives up the whole form.
    auto* device = new QFile(QString::fromStdString(file.path.string()), multipart.get());
    if (!device->open(QIODevice::ReadOnly)) {
      if (error) *error = "cannot read the file to upload: " + file.path.filename().string();
      return nullptr;
    }
    const std::string fileName = file.fileName.empty() ? file.path.filename().string() : file.fileName;
    QHttpPart part;
    part.setRawHeader("Content-Disposition",
                      "form-data; name=" + quoted(file.field) + "; filename=" + quoted(fileName));
    part.setRawHeader("Content-Type", QByteArray::fromStdString(file.contentType));
    part.setBodyDevice(device);
    multipart->append(part);
  }
  return multipart;
}

}  // namespace cloud_api::http
