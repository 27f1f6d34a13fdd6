// The fuzz target's stand-in for the translation service: a key is its own text.
#include "translations/app_translation_service.h"

std::string shell::AppTranslationService::translate(std::string_view key) { return std::string(key); }
