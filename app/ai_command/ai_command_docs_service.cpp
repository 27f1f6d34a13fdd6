#include "ai_command/ai_command_docs_service.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <array>
#include <stdexcept>

#include "logging/kq_log.h"

namespace ai_command {
namespace {

struct Document {
  const char* resource;  // packaged under :/ai_command/
  const char* fileName;
};

constexpr std::array<Document, 3> kDocuments{{
    {"docs/ai_command_skills.md", "ai_command_skills.md"},
    {"docs/ai_command_linux_examples.md", "ai_command_linux_examples.md"},
    {"tool/ai_command_pipe_client.py", "ai_command_pipe_client.py"},
}};

}  // namespace

AiCommandDocsService::AiCommandDocsService(std::function<QString()> appDataPath)
    : appDataPath_(std::move(appDataPath)) {}

QString AiCommandDocsService::ensureExported() {
  const QString appData = appDataPath_ ? appDataPath_() : QString();
  if (appData.isEmpty()) throw std::runtime_error("no application-data folder for the AI command documents");
  const QString folder = appData + QStringLiteral("/AiCommandDocs");
  if (!QDir().mkpath(folder)) throw std::runtime_error("cannot make " + folder.toStdString());
  for (const Document& document : kDocuments) {
    QFile asset(QStringLiteral(":/ai_command/") + QLatin1String(document.resource));
    if (!asset.open(QIODevice::ReadOnly)) throw std::runtime_error(std::string("missing packaged ") + document.resource);
    const QByteArray text = asset.readAll();
    const QString target = folder + QLatin1Char('/') + QLatin1String(document.fileName);
    QFile existing(target);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == text) continue;
    existing.close();
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
      throw std::runtime_error("cannot write " + target.toStdString() + ": " + out.errorString().toStdString());
    }
    KQLog::info("AI command document exported: " + target.toStdString() + "\n");
  }
  return folder;
}

}  // namespace ai_command
