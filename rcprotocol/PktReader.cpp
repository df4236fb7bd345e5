// Reader of the packet text: header fields, tags, escaped values and checksums.
#include <cstring>

#include "PktCodec.h"

namespace {

// State of one value being read: out holds `count` content bytes, plus the split NUL.
struct ValueState {
    char* out;
    unsigned max;
    char** part2Out;
    unsigned count = 0;
    char* part2 = nullptr;

    char* pos() { return out + count + (part2 != nullptr ? 1 : 0); }
    // Stores one content byte; false when it would reach max (the value is too long).
    bool store(char c) {
        if (count + 1 >= max) return false;
        *pos() = c;
        ++count;
        return true;
    }
};

// The byte stored for the escape "\c" with escapes on; *p is on the byte after c
// and is moved past the hex digits of "\xHH".
char Unescape(unsigned char c, const char** p) {
    unsigned value;
    switch (c) {
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 'x':
            if (!PktReadHexByte(*p, &value)) return 'x';
            *p += 2;
            return static_cast<char>(value);
        default:
            return static_cast<char>(c);
    }
}

// Terminates the value; a second part that stayed empty counts as no split.
int FinishValue(ValueState& v, const char* p, const char** cursor, int result) {
    *v.pos() = '\0';
    if (v.part2 != nullptr && *v.part2 == '\0') v.part2 = nullptr;
    *v.part2Out = v.part2;
    *cursor = p;
    return result;
}

// Frees the parameters and fails the parse.
int FailParams(PacketData* record) {
    PktFreeParams(record);
    return 0;
}

// Appends an emptied node to the list; null when none can be had.
PacketParam* AppendParam(PacketData* record, PacketParam** tail) {
    PacketParam* node = PktParamAlloc(sizeof(PacketParam));
    if (node == nullptr) return nullptr;
    node->Tag[0] = '\0';
    node->Value[0] = '\0';
    node->Part2 = nullptr;
    node->Next = nullptr;
    if (*tail == nullptr)
        record->Params = node;
    else
        (*tail)->Next = node;
    *tail = node;
    return node;
}

// Reads the parameters from *p up to (not including) the "~"; 0 on failure.
int ReadParams(const char** p, PacketData* record, int escapesOn) {
    PacketParam* tail = nullptr;
    while (**p == '<') {
        ++*p;
        PacketParam* node = AppendParam(record, &tail);
        if (node == nullptr) return 0;
        if (PktReadField(p, node->Tag, kPktTagSize - 1, '>') != kPktFieldDelimiter) return 0;
        unsigned char c = static_cast<unsigned char>(**p);
        if (c == '<' || c == '~') continue;
        if (c < 0x20 || c >= 0x80) return 0;
        int r = PktReadValue(p, node->Value, kPktMaxValueLength, &node->Part2, escapesOn);
        if (r != kPktValueNextParam && r != kPktValueEnd) return 0;
        --*p;  // back onto the "<" or "~" that ended the value
    }
    return 1;
}

// Checks the optional checksum digits after the "~" at p[-1]; moves p past them.
bool CheckChecksum(const char* text, const char** p) {
    unsigned sum, rotation, value;
    PktChecksum(text, *p, &sum, &rotation);
    if (!PktReadHexByte(*p, &value)) return true;
    if (value != sum) return false;
    *p += 2;
    if (!PktReadHexByte(*p, &value)) return true;
    if (value != rotation) return false;
    *p += 2;
    return true;
}

}  // namespace

int PktReadField(const char** cursor, char* out, unsigned max, char delimiter) {
    const char* p = *cursor;
    unsigned n = 0;
    unsigned char prev = 0;
    unsigned char last = 0;
    bool tilde = false;
    bool full = false;
    for (;;) {
        if (n >= max) {
            full = true;
            break;
        }
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\0') {  // the cursor stays on the terminator
            last = 0;
            break;
        }
        ++p;
        last = c;
        if (c == static_cast<unsigned char>(delimiter) || c < 0x20 || c >= 0x80) break;
        if (c == '~' && prev != '\\') {
            tilde = true;
            break;
        }
        out[n++] = static_cast<char>(c);
        prev = c;
    }
    out[n] = '\0';
    *cursor = p;
    if (tilde) return kPktFieldTilde;
    if (full) return kPktFieldTooLong;
    if (last >= 0x80) return kPktFieldHighByte;
    if (last == static_cast<unsigned char>(delimiter) && last != '\0') return kPktFieldDelimiter;
    if (last == '\0') return kPktFieldEnd;
    return kPktFieldControl;
}

int PktReadValue(const char** cursor, char* out, unsigned max, char** part2, int escapesOn) {
    ValueState v{out, max, part2};
    const char* p = *cursor;
    bool escaped = false;
    while (v.count < max) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c >= 0x80) {
            if (c != '\0') ++p;
            return FinishValue(v, p, cursor, kPktValueControl);
        }
        ++p;
        if (escaped) {
            if (escapesOn && c == '0') continue;  // "\0": the escape stays in force
            escaped = false;
            char stored = escapesOn ? Unescape(c, &p) : static_cast<char>(c);
            if (!v.store(stored)) break;
            continue;
        }
        int end = -1;
        switch (c) {
            case '\\':
                escaped = true;
                if (!escapesOn && !v.store('\\')) end = kPktValueTooLong;
                break;
            case '<':
                end = kPktValueNextParam;
                break;
            case '~':
                end = kPktValueEnd;
                break;
            case '#':
            case '$':
            case '>':
            case '@':
                end = kPktValueForbidden;
                break;
            case '%':
                if (v.part2 != nullptr) {
                    end = kPktValueForbidden;
                } else if (v.count + 1 >= max) {
                    end = kPktValueTooLong;
                } else {
                    *v.pos() = '\0';
                    v.part2 = v.pos() + 1;
                }
                break;
            default:
                if (!v.store(static_cast<char>(c))) end = kPktValueTooLong;
                break;
        }
        if (end >= 0) return FinishValue(v, p, cursor, end);
    }
    return FinishValue(v, p, cursor, kPktValueTooLong);
}

int PktParse(const char* text, PacketData* record, int escapesOn) {
    const char* p = text;
    if (*p++ != '#') return 0;
    if (PktReadField(&p, record->SourceId, kPktSourceIdSize - 1, '#') != kPktFieldDelimiter) return 0;
    if (p[0] != '@' || p[1] == '@') return 0;
    ++p;
    if (PktReadField(&p, record->DestId, kPktDestIdSize - 1, '@') != kPktFieldDelimiter) return 0;
    if (*p != '$') {
        if (!PktIsSeqChar(static_cast<unsigned char>(*p))) return 0;
        record->OutSeqChar = *p++;
        if (*p != '$') return 0;
    }
    ++p;
    if (PktReadField(&p, record->Cmd, kPktCmdSize - 1, '$') != kPktFieldDelimiter) return 0;
    if (PktIsSeqChar(static_cast<unsigned char>(*p))) record->InSeqChar = *p++;
    if (!ReadParams(&p, record, escapesOn)) return FailParams(record);
    if (*p++ != '~') return FailParams(record);
    if (!CheckChecksum(text, &p)) return FailParams(record);
    if (p[0] != '\r' || p[1] != '\n') return FailParams(record);
    return 1;
}

int PktReadLine(char* buffer) {
    unsigned n = 0;
    while (n < kPktReadLineMax) {
        int c = PacketRxGetc();
        buffer[n++] = static_cast<char>(c < 0 ? 0xFF : c);
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    return n > 0 && buffer[n - 1] == '\n' ? 1 : 0;
}

int PktReadAndParse(PacketData* record, int escapesOn) {
    char line[kPktReadLineSize];
    if (!PktReadLine(line)) return 0;
    return PktParse(line, record, escapesOn);
}

int PktReadAndParseEscaped(PacketData* record) {
    return PktReadAndParse(record, 1);
}
