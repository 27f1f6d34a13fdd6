// How media sources download the addresses they are given: the fetch options the
// player's settings set (extra CA file, plain http allowed, body cap). Sources made
// afterwards use the options set last.
#pragma once

#include "p2p/https_fetcher.h"

namespace media {

void SetSourceFetchOptions(HttpsFetchOptions options);
HttpsFetchOptions SourceFetchOptions();

}  // namespace media
