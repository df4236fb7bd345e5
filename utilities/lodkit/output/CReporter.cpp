/*
 * Routes each message to the output sink by its type, first formatting a resource message with its
 * arguments and appending any reason.
 */
#include "output/CReporter.h"

#include "messages/LKReason.h"

void CReporter::Send(int type, const std::string& text) {
    if (type == kInfo) {
        sink_.Info(text);
    } else if (type == kWarning) {
        sink_.Warning(text);
    } else {
        sink_.Error(text);
    }
}

void CReporter::SendFormatted(const CResString& res, int type, int code, const CResArgs& args,
                              const std::string& reason) {
    std::string text;
    res.FormatV(text, code, args);
    LKAppendReason(text, reason);
    Send(type, text);
}
