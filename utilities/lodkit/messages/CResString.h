// Base of everything that formats numbered messages: message code N of a component is string-table
// entry GetResourceBase() + N - GetFirstCode(), its inserts ("%1", "%2!d!", "%3!u!") replaced by the
// arguments. Formatting never throws: a missing entry or unusable inserts give fixed failure texts.
// No state of its own; thread-safe as long as the message bases are not being set.
#pragma once

#include <string>

#include "messages/CResArg.h"

class CResString {
  public:
    virtual ~CResString() = default;
    // The component's message base; 0 means "not set" and formats nothing.
    virtual int GetResourceBase() const = 0;
    // The code that maps to the base entry itself (0 or 1).
    virtual int GetFirstCode() const = 0;

    // Formats message code into out. True only when the base is 0 (out is left empty).
    bool FormatV(std::string& out, int code, const CResArgs& args) const;

    template <typename... Inserts>
    bool Format(std::string& out, int code, const Inserts&... inserts) const {
        return FormatV(out, code, CResArgs{CResArg(inserts)...});
    }

    // Replaces the inserts of text by args into out; false when an insert names a missing
    // argument, has an unknown type or a type that does not match its argument.
    // "%%" stands for one percent sign; any other percent sign is kept as it is.
    static bool ReplaceInserts(const std::string& text, const CResArgs& args, std::string& out);
};

// The text of the failure to find an entry, and the prefix of the failure to fill its inserts.
inline constexpr const char* kResLoadFailure =
    "Failed to format the error message. Could not load resource ID ";
inline constexpr const char* kResFormatFailure =
    "Failed to format the error message using the following format string\r\n";
