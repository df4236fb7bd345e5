/*
 * Fills a reply's tagged fields: readTagged walks the parameters and gives each value to the first
 * ReplyField with its tag.
 */
#include "ParamHelpers.h"

#include "GWLog.h"
#include "RcText.h"

void ReplyField::set(const std::string& value) const {
    if (int_) *int_ = rcAtoi(value);
    if (u32_) *u32_ = rcAtoU32(value);
    if (text_) *text_ = value;
    if (hms_) *hms_ = RcHMS(value, 0);
}

void readTagged(const Packet& p, int first, std::initializer_list<ReplyField> fields,
                const char* unknownLine) {
    forEachParam(p, first, [&](int, const std::string& tag, const std::string& value) {
        for (const ReplyField& f : fields) {
            // Returning ends this parameter's visit, so later fields sharing the tag stay unfilled
            // and no warning is logged.
            if (tag == f.tag()) return f.set(value);
        }
        if (unknownLine) GWLogMsg(GWL_Warn, unknownLine, tag.c_str(), value.c_str());
    });
}
