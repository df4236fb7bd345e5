#include "messages/CResString.h"

#include "messages/LKReason.h"
#include "messages/LKStringTable.h"

namespace {

// Reads the optional "!t!" type after an insert number at text[pos]; advances pos past it.
// Returns the type letter, 0 for none, or '?' for a malformed or unknown type.
char ReadInsertType(const std::string& text, std::size_t& pos) {
    if (pos >= text.size() || text[pos] != '!') return 0;
    std::size_t close = text.find('!', pos + 1);
    if (close != pos + 2) return '?';
    char type = text[pos + 1];
    pos = close + 1;
    return (type == 'd' || type == 'u' || type == 's') ? type : '?';
}

bool AppendInsert(const CResArg& arg, char type, std::string& out) {
    switch (type) {
        case 0:
        case 's':
            if (!arg.IsText()) return false;
            out += arg.GetText();
            return true;
        case 'd':
            if (arg.IsText()) return false;
            out += std::to_string(arg.AsInt32());
            return true;
        case 'u':
            if (arg.IsText()) return false;
            out += std::to_string(arg.AsUInt32());
            return true;
        default:
            return false;
    }
}

// Formats text whose insert number reason holds a reason: the rest as usual (without the blanks
// and line ends that led to the reason), the reason below it (LKAppendReason), then what followed
// the insert (the message's full stop) unless the reason is empty or already ends with one. False
// as ReplaceInserts.
bool ReplaceWithReason(const std::string& text, int reason, const CResArgs& args, std::string& out) {
    const std::string insert = "%" + std::to_string(reason);
    const std::size_t at = text.rfind(insert);
    if (at == std::string::npos || static_cast<std::size_t>(reason) > args.size() ||
        !args[static_cast<std::size_t>(reason) - 1].IsText())
        return CResString::ReplaceInserts(text, args, out);
    if (!CResString::ReplaceInserts(text.substr(0, at), args, out)) return false;
    out.erase(out.find_last_not_of(" \r\n") + 1);
    const std::size_t before = out.size();
    LKAppendReason(out, args[static_cast<std::size_t>(reason) - 1].GetText());
    if (out.size() == before) return true;  // no reason: the message ends before it
    std::string tail = text.substr(at + insert.size());
    if (!tail.empty() && tail[0] == '.' && out.back() == '.') tail.erase(0, 1);
    out += tail;
    return true;
}

}  // namespace

bool CResString::ReplaceInserts(const std::string& text, const CResArgs& args, std::string& out) {
    out.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        char c = text[pos];
        if (c != '%' || pos + 1 >= text.size()) {
            out += c;
            ++pos;
            continue;
        }
        char next = text[pos + 1];
        if (next == '%') {
            out += '%';
            pos += 2;
            continue;
        }
        if (next < '1' || next > '9') {
            out += c;
            ++pos;
            continue;
        }
        pos += 1;
        std::size_t number = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && number < 100) {
            number = number * 10 + static_cast<std::size_t>(text[pos] - '0');
            ++pos;
        }
        char type = ReadInsertType(text, pos);
        if (number > args.size() || !AppendInsert(args[number - 1], type, out)) return false;
    }
    return true;
}

bool CResString::FormatV(std::string& out, int code, const CResArgs& args) const {
    out.clear();
    int base = GetResourceBase();
    if (base == 0) return true;
    int id = code - GetFirstCode() + base;
    std::string text;
    if (!LoadResString(id, text)) {
        out = kResLoadFailure + std::to_string(id);
        return false;
    }
    const int reason = LoadResReason(id);
    const bool replaced =
        reason != 0 ? ReplaceWithReason(text, reason, args, out) : ReplaceInserts(text, args, out);
    if (!replaced) out = kResFormatFailure + text;
    return false;
}
