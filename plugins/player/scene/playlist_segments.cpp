#include "scene/playlist_segments.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "media/media_log.h"
#include "p2p/app_source.h"
#include "p2p/https_fetcher.h"

namespace player {
namespace playlist_segments {

constexpr int kBufferSize = 32 * 1024;

using OpenFn = int (*)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**);
using CloseFn = int (*)(AVFormatContext*, AVIOContext*);

// FFmpeg's own callbacks, the same for every input.
std::once_flag g_defaultsOnce;
OpenFn g_defaultOpen = nullptr;
CloseFn g_defaultClose = nullptr;

// FFmpeg looks for options on an I/O context's opaque (as on its own protocols'),
// so the opaque starts with a class that has none.
const AVClass kSegmentClass = {
    .class_name = "fetched segment",
    .item_name = av_default_item_name,
    .option = nullptr,
    .version = LIBAVUTIL_VERSION_INT,
};

struct Segment {
  const AVClass* avClass = &kSegmentClass;
  std::unique_ptr<media::HttpsFetcher> fetcher;
};

int ReadSegment(void* opaque, uint8_t* buffer, int size) {
  auto* segment = static_cast<Segment*>(opaque);
  const size_t got = segment->fetcher->Read(buffer, static_cast<size_t>(size));
  if (got > 0) return static_cast<int>(got);
  // The end of the body, or a transfer that did not complete (never taken as the end).
  return segment->fetcher->state() == media::FetchState::kComplete ? AVERROR_EOF : AVERROR(EIO);
}

bool HasScheme(const char* url, const char* scheme) {
  const size_t length = std::strlen(scheme);
  return strncasecmp(url, scheme, length) == 0 && url[length] == ':';
}

// The path of a "file:" address, lexically normal ("file:///a/../b" is "/b").
std::filesystem::path LocalPath(const char* url) {
  return std::filesystem::path(url + std::strlen("file:")).lexically_normal();
}

// The playlist itself (the input's first open, before it has its own I/O context),
// or a file directly in the playlist's folder: a playlist's entries never reach other
// local files ("file:///etc/…", "../…", a sub-folder).
bool IsPlaylistOrBesideIt(const AVFormatContext* s, const char* url) {
  if (s->url == nullptr || !HasScheme(s->url, "file")) return false;
  if (s->pb == nullptr) return std::strcmp(url, s->url) == 0;
  const std::filesystem::path entry = LocalPath(url);
  return entry.has_filename() && entry.filename() != ".." && entry.parent_path() == LocalPath(s->url).parent_path();
}

int OpenSegment(AVFormatContext* s, AVIOContext** pb, const char* url, int flags, AVDictionary** options) {
  if (url == nullptr || (flags & AVIO_FLAG_WRITE) != 0) return AVERROR(EPERM);
  if (HasScheme(url, "file")) {
    if (!IsPlaylistOrBesideIt(s, url)) {
      SOURCE_LOG(warn, "playlist entry refused: a local file outside the playlist's folder");
      return AVERROR(EPERM);
    }
    av_dict_set(options, "protocol_whitelist", "file", 0);
    return g_defaultOpen(s, pb, url, flags, options);
  }
  const media::HttpsFetchOptions fetch = app_source_fetch_options();
  std::string why;
  if (!media::IsFetchableAddress(url, fetch.allowPlainHttp, &why)) {
    SOURCE_LOG(warn, "playlist entry refused: %s", why.c_str());
    return AVERROR(EPERM);
  }
  auto segment = std::make_unique<Segment>();
  segment->fetcher = std::make_unique<media::HttpsFetcher>(fetch);
  if (!segment->fetcher->Open(url)) return AVERROR(EIO);  // the fetcher logged why
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
  if (buffer == nullptr) return AVERROR(ENOMEM);
  AVIOContext* context = avio_alloc_context(buffer, kBufferSize, 0, segment.get(), ReadSegment, nullptr, nullptr);
  if (context == nullptr) {
    av_free(buffer);
    return AVERROR(ENOMEM);
  }
  context->seekable = 0;
  segment.release();  // owned by the context until CloseSegment
  *pb = context;
  return 0;
}

int CloseSegment(AVFormatContext* s, AVIOContext* pb) {
  if (pb == nullptr || pb->read_packet != ReadSegment) return g_defaultClose(s, pb);
  delete static_cast<Segment*>(pb->opaque);
  av_freep(&pb->buffer);
  avio_context_free(&pb);
  return 0;
}

}  // namespace playlist_segments

void RouteFetchedPlaylistSegments(AVFormatContext* input, AVDictionary** options) {
  std::call_once(playlist_segments::g_defaultsOnce, [input] {
    playlist_segments::g_defaultOpen = input->io_open;
    playlist_segments::g_defaultClose = input->io_close2;
  });
  input->io_open = playlist_segments::OpenSegment;
  input->io_close2 = playlist_segments::CloseSegment;
  // Keeping a connection for the next segment or opening two at once bypasses io_open.
  av_dict_set(options, "http_persistent", "0", 0);
  av_dict_set(options, "http_multiple", "0", 0);
}

}  // namespace player
