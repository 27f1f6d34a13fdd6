// Copies the packaged skill documents and the example client into "AiCommandDocs" of
// the app-data folder, where an agent's author finds them. A file already equal to
// the packaged text is left alone.
#pragma once

#include <QString>
#include <functional>

namespace ai_command {

class AiCommandDocsService {
 public:
  explicit AiCommandDocsService(std::function<QString()> appDataPath);

  // The export folder. Throws std::runtime_error on the first failure; the files
  // written before it stay.
  QString ensureExported();

 private:
  std::function<QString()> appDataPath_;
};

}  // namespace ai_command
