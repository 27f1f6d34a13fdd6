// Keeps credentials out of log lines.
#pragma once

#include <string>

// Replaces the user-information part of every URL in the text ("scheme://user:pass@host")
// with "***", so that "https://u:p@host/x" is logged as "https://***@host/x".
std::string maskUrlCredentials(std::string text);
