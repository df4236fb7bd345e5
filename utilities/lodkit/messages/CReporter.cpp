/*
 * Routes a message to the sink by its type; any type other than info and warning goes out as an
 * error.
 */
#include "CReporter.h"

void CReporter::Send(int type, const std::string& text) {
    if (type == kInfo) {
        sink_.Info(text);
    } else if (type == kWarning) {
        sink_.Warning(text);
    } else {
        sink_.Error(text);
    }
}

void CReporter::SendFormatted(const CResString& res, int type, int code, const CResArgs& args) {
    std::string text;
    res.FormatV(text, code, args);
    Send(type, text);
}
