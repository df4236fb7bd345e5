// The text forms of the online gateway's value types and LookupServiceState's queries.
#include <ostream>

#include "EnumNames.h"
#include "ItemLookupStatus.h"
#include "LookupQueueState.h"
#include "LookupServiceState.h"
#include "OnlineStatus.h"

namespace {
// The LookupEventNames values of the Dropped, Aborted, Failed and Finished events, the only ones
// sessionEnded treats as ending the lookup session; any other value, -1 included, gives false.
constexpr int kEventDropped = 3, kEventAborted = 5, kEventFailed = 6, kEventFinished = 7;
}  // namespace

// Prints the queue state through a cast to LQState, then the two counts as plain integers.
std::ostream& operator<<(std::ostream& os, const LookupQueueState& s) {
    return os << "LookupQueueState state " << static_cast<LQState>(s.state) << " num_text " << s.num_text
              << " num_coverart " << s.num_coverart;
}

std::ostream& operator<<(std::ostream& os, const ItemLookupStatus& s) {
    return os << "ItemLookupStatus[ "
              << " done " << s.done << " failed " << s.failed << " left " << s.left << "]";
}

bool LookupServiceState::sessionEnded() const {
    return lastevent == kEventDropped || lastevent == kEventAborted || lastevent == kEventFailed ||
           lastevent == kEventFinished;
}

// Example: a text total of 4 and a cover-art total of 0 give 1; both above zero give 3; a state
// with no items gives 0.
int LookupServiceState::itemKinds() const {
    return (textstatus.total() > 0 ? 1 : 0) | (coverartstatus.total() > 0 ? 2 : 0);
}

std::ostream& operator<<(std::ostream& os, const LookupServiceState& s) {
    // EnumToName may give null, which the check below prints as an empty name; lastevent prints as
    // its raw number.
    const char* state = EnumToName(RcEnumNames::LookupServiceStates, s.state);
    return os << "LookupServiceState["
              << " lastevent " << s.lastevent << " state " << (state ? state : "") << " lookup_session_id "
              << s.lookup_session_id << " online session id " << s.online_session_id << " textstatus "
              << s.textstatus << " coverartstatus " << s.coverartstatus << " totalstatus " << s.totalstatus
              << "]";
}

// Try counts that were never reported print as -1.
std::ostream& operator<<(std::ostream& os, const OnlineStatus& s) {
    return os << "session_id " << s.session_id << " TRY NUM " << s.try_num << " TOTAL " << s.try_total
              << " STATUS " << s.status << " INFO " << s.info;
}
