// The endpoints of the peers outside the main API: SIM-card hosts and vendors, the AI
// box and the AI-agent service (docs/cloudsim.md), and their control lines.
#pragma once

#include "peer_state.h"

namespace cloudsim {

class Routes;

void addSimCardRoutes(Routes& routes, PeerState& peers);
// The LWLX vendor speaks plain HTTP: on the plain-HTTP listener.
void addLwlxRoutes(Routes& routes, PeerState& peers);
void addAiBoxRoutes(Routes& routes, PeerState& peers);
void addAiAgentRoutes(Routes& routes, PeerState& peers);

// "ai_box_expire_tokens" and "ai_agent_expire_tokens"; false for any other command.
bool peerControl(PeerState& peers, const Json& command);

}  // namespace cloudsim
