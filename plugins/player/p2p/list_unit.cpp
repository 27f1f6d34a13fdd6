#include "p2p/list_unit.h"

#include <cctype>
#include <chrono>
#include <cstdio>

#include <sys/stat.h>

#include "media/media_log.h"
#include "p2p/file_unit.h"

namespace media {
namespace list_unit {

uint64_t WallClockMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

// A local recording of the list.
class FileEntry : public ListEntry {
 public:
  FileEntry(FILE* file, uint64_t size) : file_(file), size_(size), bytes_(file) {}
  ~FileEntry() override { std::fclose(file_); }
  ByteSource& bytes() override { return bytes_; }
  std::optional<uint64_t> size() const override { return size_; }
  bool failed() const override { return std::ferror(file_) != 0; }

 private:
  FILE* file_;
  uint64_t size_;
  StdioByteSource bytes_;
};

// A downloaded recording of the list: the body of the transfer as it comes.
class FetchEntry : public ListEntry, public ByteSource {
 public:
  explicit FetchEntry(std::shared_ptr<HttpsFetcher> fetch) : fetch_(std::move(fetch)) {}
  ByteSource& bytes() override { return *this; }
  std::optional<uint64_t> size() const override { return fetch_->contentLength(); }
  bool failed() const override { return fetch_->state() != FetchState::kComplete; }

  // The body's length is known from its header: a record claiming more than is left
  // is damage at once, not read ahead for.
  std::optional<uint64_t> Remaining() const override {
    const std::optional<uint64_t> length = fetch_->contentLength();
    if (!length) return std::nullopt;
    return *length > position_ ? *length - position_ : 0;
  }

  size_t Read(uint8_t* out, size_t n) override {
    size_t got = 0;
    while (got < n) {
      const size_t piece = fetch_->Read(out + got, n - got);
      if (piece == 0) break;
      got += piece;
    }
    position_ += got;
    return got;
  }
  uint64_t Position() const override { return position_; }

 private:
  std::shared_ptr<HttpsFetcher> fetch_;
  uint64_t position_ = 0;
};

std::unique_ptr<FileEntry> OpenFile(const std::string& path) {
  uint64_t size = 0;
  FILE* file = OpenRecordingFile(path, &size);
  return file != nullptr ? std::make_unique<FileEntry>(file, size) : nullptr;
}

bool IsRegularFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace list_unit

bool IsAddressEntry(const std::string& entry) {
  // RFC 3986 scheme: a letter, then letters, digits, '+', '-', '.', up to ':'.
  if (entry.empty() || !std::isalpha(static_cast<unsigned char>(entry[0]))) return false;
  for (char c : entry) {
    if (c == ':') return true;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

std::unique_ptr<ListUnit> ListUnit::Create(const std::vector<std::string>& entries, HttpsFetchOptions options) {
  if (entries.empty()) {
    SOURCE_LOG(error, "recording list without recordings");
    return nullptr;
  }
  for (const std::string& entry : entries) {
    std::string why;
    if (IsAddressEntry(entry)) {
      if (!IsFetchableAddress(entry, options.allowPlainHttp, &why)) {
        SOURCE_LOG(error, "recording list: address refused (%s)", why.c_str());
        return nullptr;
      }
    } else if (!list_unit::IsRegularFile(entry)) {
      SOURCE_LOG(error, "open file:%s error:%s", entry.c_str(), "not a readable recording");
      return nullptr;
    }
  }
  return std::unique_ptr<ListUnit>(new ListUnit(entries, std::move(options)));
}

ListUnit::ListUnit(std::vector<std::string> entries, HttpsFetchOptions options)
    : entries_(std::move(entries)),
      options_(std::move(options)),
      reader_(entries_.size(), [this](size_t index) { return Open(index); }, list_unit::WallClockMs,
              [this] { return cancelled(); }) {}

ListUnit::~ListUnit() {
  std::lock_guard<std::mutex> lock(fetchMutex_);
  if (fetch_) fetch_->Abort();
}

std::unique_ptr<RecordStore> ListUnit::MakeStore(std::string* error) { return RecordStore::Spooled(error); }

void ListUnit::Interrupt() {
  if (!aborted()) return;
  std::lock_guard<std::mutex> lock(fetchMutex_);
  if (fetch_) fetch_->Abort();
}

std::unique_ptr<ListEntry> ListUnit::Open(size_t index) {
  const std::string& entry = entries_[index];
  if (!IsAddressEntry(entry)) return list_unit::OpenFile(entry);
  auto fetch = std::make_shared<HttpsFetcher>(options_);
  {
    std::lock_guard<std::mutex> lock(fetchMutex_);
    fetch_ = fetch;
    if (aborted()) fetch->Abort();
  }
  if (!fetch->Open(entry)) return nullptr;  // the fetcher logged why
  return std::make_unique<list_unit::FetchEntry>(std::move(fetch));
}

SourceUnit::Status ListUnit::Read(UnitRecord& out) {
  if (cancelled()) return aborted() ? Status::kBroken : Status::kIdle;
  switch (reader_.Next(out)) {
    case RecordingListReader::Result::kRecord:
      return Status::kRecord;
    case RecordingListReader::Result::kEnd:
      return Status::kComplete;
    case RecordingListReader::Result::kBroken:
      break;
  }
  if (!aborted()) SOURCE_LOG(warn, "recording list broken off at recording %zu", reader_.current());
  return Status::kBroken;
}

}  // namespace media
