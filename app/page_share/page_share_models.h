// The one definition of every page-share record, for the sender and the receiver alike:
// enumerations, the shared page, sessions, receivers, joins and the LAN records, with
// their JSON forms and rules (docs/page_share.md). Readers check every JSON type exactly
// and give none, never an error, when a rule fails.
#pragma once

#include "page_share/page_share_enums.h"
#include "page_share/page_share_error.h"
#include "page_share/page_share_lan_records.h"
#include "page_share/page_share_receiver_records.h"
#include "page_share/page_share_session_records.h"
#include "page_share/page_share_source_records.h"
#include "page_share/page_share_time.h"
