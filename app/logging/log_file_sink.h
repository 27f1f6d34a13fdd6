// An append sink on one log file that counts the file's size in memory and starts
// the file again empty when the count passes a limit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

class LogFileSink {
 public:
  // Opens the file for appending, creating it (owner-only access) when missing; its
  // folder must exist. The count starts at the file's length. False when it fails.
  [[nodiscard]] bool open(const std::filesystem::path& path);
  bool isOpen() const { return file_ != nullptr; }
  const std::filesystem::path& path() const { return path_; }
  int64_t size() const { return size_; }

  // Writes the text and a line end; `countedLength` is what the size count grows by.
  void writeLine(std::string_view text, int64_t countedLength);
  void flush();
  // When the count is above the limit: closes, deletes and recreates the file empty
  // and opens it again; the count restarts at 0. Without a file afterwards when that fails.
  void restartIfOver(int64_t maxSize);
  void close();

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  [[nodiscard]] bool openFile(bool append);

  std::filesystem::path path_;
  std::unique_ptr<std::FILE, Closer> file_;
  int64_t size_ = 0;
};
