/*
 * Sends STATUS UNDERRUN and reads its nine parameters with the shared parser. These are three
 * groups, each a word followed by TOTAL and TRACK.
 */
#include "RcCmd_STATUS_UNDERRUN.h"

#include "RcKeywords.h"

using namespace RcKeywords;

RcCmd_STATUS_UNDERRUN::RcCmd_STATUS_UNDERRUN(const std::string& dest) : RcCmdTmplCB(kw_STATUS, dest) {
    getPacket().AddParam(kw_UNDERRUN, "");
}

bool RcCmd_STATUS_UNDERRUN::parse(const Packet& p, int first, int (&counters)[kNumCounters]) {
    static const char* const kGroups[] = {kw_UNDERRUN, kw_DROP, kw_TIME};
    bool ok = true;
    int i = first;
    for (int g = 0; g < 3; ++g) {
        p.GetParamValueIfTag(kGroups[g], i++, &ok);
        // Group g fills counters 2g and 2g+1. With first at 2, DROP sits at 5, its TOTAL at 6 goes
        // into counters[2], and its TRACK at 7 goes into counters[3].
        counters[2 * g] = p.GetParamIntIfTag(kw_TOTAL, i++, &ok);
        counters[2 * g + 1] = p.GetParamIntIfTag(kw_TRACK, i++, &ok);
    }
    return ok;
}

bool RcCmd_STATUS_UNDERRUN::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    if (!parse(ack, 2, counters_)) return false;
    docallback_(r);
    return true;
}
