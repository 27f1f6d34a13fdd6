#include "plugin/player_services.h"

namespace player {

// The composition manager, the device players, page share and the media probe
// join here as they are built; until then their methods give their failure replies.
PlayerServices DefaultPlayerServices() { return PlayerServices{}; }

}  // namespace player
