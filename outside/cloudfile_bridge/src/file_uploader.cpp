/*
 * Sends a file and some text fields as one multipart form and reports through a callback whether
 * the server accepted it. Ownership follows the Qt parent chain: the file belongs to the form and
 * the form to the reply, so deleting the reply frees everything.
 */
#include "file_uploader.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslSocket>
#include <cstdio>

namespace cloudfile_bridge {

namespace {

QHttpPart textPart(const std::string& name, const std::string& value) {
  QHttpPart part;
  part.setHeader(QNetworkRequest::ContentDispositionHeader,
                 QStringLiteral("form-data; name=\"%1\"").arg(QString::fromStdString(name)));
  part.setBody(QByteArray::fromStdString(value));
  return part;
}

// Quotes and backslashes would end the quoted file name early.
QString safeFileName(const QString& name) {
  // Line breaks are replaced too, as they would end the header line: a"b.txt is sent as a_b.txt.
  QString safe = name;
  safe.replace('"', '_').replace('\\', '_').replace('\r', '_').replace('\n', '_');
  return safe;
}

}  // namespace

// False means that nothing was sent and `done` will not be called. After true, `done` is called
// once the request has finished, which needs a running event loop.
bool FileUploader::upload(const QUrl& url, const QList<QSslCertificate>& extraCa, const std::string& filePath,
                          const Fields& fields, Done done) {
  auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  auto* file = new QFile(QString::fromStdString(filePath), multipart);
  // isFile() also turns away directories. Deleting the form deletes the file object as its child.
  if (!QFileInfo(file->fileName()).isFile() || !file->open(QIODevice::ReadOnly)) {
    delete multipart;
    return false;
  }
  for (const auto& [name, value] : fields) multipart->append(textPart(name, value));
  QHttpPart filePart;
  filePart.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
  filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                     QStringLiteral("form-data; name=\"file\"; filename=\"%1\"")
                         .arg(safeFileName(QFileInfo(file->fileName()).fileName())));
  // The body is read from the open device during the transfer, so the file has to live until the
  // reply is finished.
  filePart.setBodyDevice(file);
  multipart->append(filePart);

  QNetworkRequest request(url);
  request.setTransferTimeout(kTransferTimeoutMs);
  // The extra certificates are added to the default ones, not put in their place. With none given,
  // the request keeps the default TLS settings.
  if (!extraCa.isEmpty()) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.addCaCertificates(extraCa);
    request.setSslConfiguration(tls);
  }
  QNetworkReply* reply = network_.post(request, multipart);
  // post() does not take ownership of the form, which must outlive the transfer.
  multipart->setParent(reply);
  QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Without an HTTP response the status attribute is empty and toInt() gives 0, which counts as
    // failed; 204 counts as stored.
    const bool stored = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    if (!stored) {
      // The address may carry credentials: only its host is named.
      std::fprintf(stderr, "cloudfile_bridge: upload to %s failed: status %d, %s\n", qPrintable(reply->url().host()),
                   status, qPrintable(reply->errorString()));
    }
    // Deferred because the reply is still emitting the signal that runs this lambda.
    reply->deleteLater();
    done(stored);
  });
  return true;
}

}  // namespace cloudfile_bridge
