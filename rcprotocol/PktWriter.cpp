// Writer of the packet text, and the escaping of values.
#include <cstring>
#include <initializer_list>

#include "PktCodec.h"

namespace {

const char kHexLower[] = "0123456789abcdef";
const char kHexUpper[] = "0123456789ABCDEF";

// Appends one header field of at most max characters.
void AppendField(char** cursor, const char* field, unsigned max) {
    size_t n = strnlen(field, max);
    std::memcpy(*cursor, field, n);
    *cursor += n;
}

void AppendHexByte(char** cursor, unsigned value, const char* digits) {
    *(*cursor)++ = digits[(value >> 4) & 0xF];
    *(*cursor)++ = digits[value & 0xF];
}

// A header that the reader would take apart differently is refused: a name learnt
// from a server must not change where a packet goes or what it says.
bool HeaderWritable(const PacketData* r) {
    if (strnlen(r->SourceId, kPktSourceIdSize) >= kPktSourceIdSize) return false;
    if (strnlen(r->DestId, kPktDestIdSize) >= kPktDestIdSize) return false;
    if (strnlen(r->Cmd, kPktCmdSize) >= kPktCmdSize) return false;
    if (r->DestId[0] == '\0') return false;
    if (!PktFieldWritable(r->SourceId, '#') || !PktFieldWritable(r->DestId, '@') ||
        !PktFieldWritable(r->Cmd, '$'))
        return false;
    for (char seq : {r->OutSeqChar, r->InSeqChar})
        if (seq != 0 && !PktIsSeqChar(static_cast<unsigned char>(seq))) return false;
    return true;
}

// Whether every byte of [begin, end) is 7-bit text (0x20-0x7F), the only bytes the checksum
// covers. PktChecksum alone cannot tell: it also answers 1 when it stops right after a raw "~"
// that an unescaped value carried.
bool AllText(const char* begin, const char* end) {
    for (const char* p = begin; p < end; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c >= 0x80) return false;
    }
    return true;
}

}  // namespace

bool PktFieldWritable(const char* text, char delimiter) {
    for (const char* p = text; *p != '\0'; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c >= 0x80 || c == '~' || c == static_cast<unsigned char>(delimiter)) return false;
    }
    return true;
}

bool PktEscapeValue(const char* value, char** cursor, const char* end, int escape) {
    char* out = *cursor;
    for (const char* p = value; *p != '\0'; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        char buf[4];
        unsigned n = 0;
        if (!escape || PktHasClass(c, kPktPlain)) {
            buf[n++] = static_cast<char>(c);
        } else {
            buf[n++] = '\\';
            if (c == '\t' || c == '\n' || c == '\r') {
                buf[n++] = c == '\t' ? 't' : c == '\n' ? 'n' : 'r';
            } else if (std::strchr("#$%<>@\\~", c) != nullptr) {
                buf[n++] = static_cast<char>(c);
            } else {
                buf[n++] = 'x';
                buf[n++] = kHexUpper[c >> 4];
                buf[n++] = kHexUpper[c & 0xF];
            }
        }
        if (end - out < static_cast<long>(n)) {
            *cursor = out;
            return false;
        }
        std::memcpy(out, buf, n);
        out += n;
    }
    *cursor = out;
    return true;
}

int PktWrite(const PacketData* record, unsigned numChk) {
    if (!HeaderWritable(record)) return 0;
    char buffer[kPktMaxWrittenLength + 1];
    char* p = buffer;
    *p++ = '#';
    AppendField(&p, record->SourceId, kPktSourceIdSize - 1);
    *p++ = '#';
    *p++ = '@';
    AppendField(&p, record->DestId, kPktDestIdSize - 1);
    *p++ = '@';
    if (record->OutSeqChar != 0) *p++ = record->OutSeqChar;
    *p++ = '$';
    AppendField(&p, record->Cmd, kPktCmdSize - 1);
    *p++ = '$';
    if (record->InSeqChar != 0) *p++ = record->InSeqChar;
    if (record->EscapedParams != nullptr) {
        size_t n = std::strlen(record->EscapedParams);
        if (static_cast<size_t>(p - buffer) + n > kPktMaxBodyLength) return 0;
        std::memcpy(p, record->EscapedParams, n);
        p += n;
    }
    *p++ = '~';
    unsigned sum, rotation;
    if (!AllText(buffer, p) || !PktChecksum(buffer, p, &sum, &rotation)) return 0;
    if (numChk >= 1) AppendHexByte(&p, sum, kHexLower);
    if (numChk >= 2) AppendHexByte(&p, rotation, kHexLower);
    *p++ = '\r';
    *p++ = '\n';
    return PacketTxPut(buffer, static_cast<unsigned>(p - buffer));
}

int PktWriteChecked(const PacketData* record) {
    return PktWrite(record, 2);
}

void PktCopyAdvance(char** cursor, const char* text) {
    size_t n = std::strlen(text);
    std::memcpy(*cursor, text, n + 1);
    *cursor += n;
}
