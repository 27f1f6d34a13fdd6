// A list of recordings (local paths or https addresses) read in order as one time
// line: the legacy cloud recordings and the legacy cache. The source's seek index of
// key frames grows as the list is read, so seeks reach into every recording read so
// far. A transfer that fails ends the source as broken.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "p2p/https_fetcher.h"
#include "p2p/recording_list_reader.h"
#include "p2p/source_unit.h"

namespace media {

class ListUnit : public SourceUnit {
 public:
  // Null (and a log line) for an empty list, or when an entry is neither an
  // existing local file nor an address the fetcher takes (never file:, concat:, …).
  static std::unique_ptr<ListUnit> Create(const std::vector<std::string>& entries, HttpsFetchOptions options);
  ~ListUnit() override;

  Status Read(UnitRecord& out) override;
  int32_t Progress() const override { return reader_.Progress(); }
  std::unique_ptr<RecordStore> MakeStore(std::string* error) override;

 protected:
  // On an abort, ends the transfer under way (a stop alone lets it go on).
  void Interrupt() override;

 private:
  ListUnit(std::vector<std::string> entries, HttpsFetchOptions options);
  std::unique_ptr<ListEntry> Open(size_t index);

  const std::vector<std::string> entries_;
  const HttpsFetchOptions options_;
  std::mutex fetchMutex_;
  std::shared_ptr<HttpsFetcher> fetch_;  // the transfer under way, for OnAbort
  RecordingListReader reader_;
};

// Whether a list entry names an address (a scheme before the first '/') rather than
// a local path.
bool IsAddressEntry(const std::string& entry);

}  // namespace media
