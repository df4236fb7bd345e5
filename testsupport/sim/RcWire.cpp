/*
 * Writes and reads single remote-control packet lines: "#source#@dest@" with an optional sequence
 * character, "$cmd$" with another, then "<tag>value" parameters, "~", up to two hex checksum bytes
 * and CR LF. rcEncode checks field limits and escapes values through rcEscape; rcParse walks a
 * Cursor through the line with readField for header fields and tags and readValue for escaped
 * values. Both compute the checksum with rcChecksum over the text through "~".
 */
#include "RcWire.h"

#include <cstdio>
#include <cstring>

namespace orvosim {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool isLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

int hexValue(unsigned char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A header field or tag: printable 7-bit text without its delimiter.
bool fieldOk(const std::string& text, size_t max, char delimiter) {
    if (text.size() > max) return false;
    for (unsigned char c : text) {
        // "~" is refused in written fields even though readField accepts it after a backslash.
        if (c < 0x20 || c > 0x7E || c == static_cast<unsigned char>(delimiter) || c == '~') return false;
    }
    return true;
}

// Reading cursor over one line.
struct Cursor {
    std::string_view text;
    size_t pos = 0;
    int peek(size_t ahead = 0) const {
        // -1 past the end, which every caller treats as an invalid byte.
        return pos + ahead < text.size() ? static_cast<unsigned char>(text[pos + ahead]) : -1;
    }
};

// Copies one header field or tag up to its delimiter, which is consumed. At most max - 1 characters:
// the delimiter must be among the first max bytes read.
bool readField(Cursor& cur, size_t max, char delimiter, std::string* out) {
    out->clear();
    int previous = -1;
    while (out->size() < max) {
        int c = cur.peek();
        // The end of the line (-1) and any control or 8-bit byte fail the field.
        if (c < 0x20 || c >= 0x80) return false;
        ++cur.pos;
        if (c == delimiter) return true;
        // A "~" ends the packet unless a backslash comes right before it, in which case it stays
        // in the field with the backslash.
        if (c == '~' && previous != '\\') return false;
        out->push_back(static_cast<char>(c));
        previous = c;
    }
    return false;
}

// Reads one escaped value; stops on (without consuming) the "<" or "~" that ends it.
bool readValue(Cursor& cur, std::string* out) {
    out->clear();
    size_t count = 0;
    bool split = false;
    bool escape = false;
    // The count is of characters after unescaping and covers both parts of a split value, so a
    // long second part can still fail the value.
    while (count < kRcMaxValue) {
        int c = cur.peek();
        if (c < 0x20 || c >= 0x80) return false;
        if (escape) {
            ++cur.pos;
            escape = false;
            if (c == '0') {
                escape = true;
                continue;
            }
            char stored = static_cast<char>(c);
            if (c == 'n') stored = '\n';
            if (c == 'r') stored = '\r';
            if (c == 't') stored = '\t';
            // "\x" takes exactly two hex digits; without them the "x" itself is stored.
            if (c == 'x' && hexValue(cur.peek()) >= 0 && hexValue(cur.peek(1)) >= 0) {
                stored = static_cast<char>(hexValue(cur.peek()) * 16 + hexValue(cur.peek(1)));
                cur.pos += 2;
            }
            if (!split) out->push_back(stored);
            ++count;
            continue;
        }
        // The terminator is left for rcParse, which loops on "<" or checks "~".
        if (c == '<' || c == '~') return true;
        // These delimiters must be escaped inside a value; appearing bare, they fail the packet.
        if (c == '#' || c == '$' || c == '>' || c == '@') return false;
        ++cur.pos;
        if (c == '\\') {
            escape = true;
        } else if (c == '%') {
            // A second "%" fails the value, as does a "%" with no room left for the part after it.
            if (split || count + 1 >= kRcMaxValue) return false;
            split = true;
        } else {
            // Characters after the split are counted but not stored, so only the first part is
            // kept.
            if (!split) out->push_back(static_cast<char>(c));
            ++count;
        }
    }
    return false;
}

void appendHexByte(std::string* out, unsigned value) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", value & 0xFF);
    out->append(digits, 2);
}

}  // namespace

bool rcIsPlain(unsigned char c) {
    if (isLetter(c) || isDigit(c) || c == ' ') return true;
    // The strchr test is limited to non-zero bytes because strchr also finds the terminating NUL
    // of its set.
    return c != 0 && std::strchr("\"`!&'()*+,-./:;=?[]^_{|}", c) != nullptr;
}

bool rcIsSeqChar(char c) {
    return isLetter(static_cast<unsigned char>(c)) || isDigit(static_cast<unsigned char>(c));
}

std::string rcEscape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        if (rcIsPlain(c)) {
            out.push_back(static_cast<char>(c));
        } else if (c == '\t' || c == '\n' || c == '\r') {
            out.push_back('\\');
            out.push_back(c == '\t' ? 't' : c == '\n' ? 'n' : 'r');
        } else if (c != 0 && std::strchr("#$%<>@\\~", c) != nullptr) {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

// The sum adds bytes mod 256; the rotation XORs each byte in and rotates left by one bit. For
// "AB": sum 0x41 + 0x42 = 0x83; rotation 0x41 becomes 0x82, then 0x82 ^ 0x42 = 0xC0 becomes 0x81.
void rcChecksum(std::string_view text, unsigned* sum, unsigned* rotation) {
    unsigned s = 0, x = 0;
    for (unsigned char c : text) {
        s = (s + c) & 0xFF;
        unsigned y = x ^ c;
        x = ((y << 1) | (y >> 7)) & 0xFF;
    }
    *sum = s;
    *rotation = x;
}

size_t rcTextLength(const SimPacket& p) {
    // The header length: for source "a", dest "server", out sequence "x", command "WHO" and no
    // parameters, 1+1+2+6+1+1+1+3+1 = 17, the length of "#a#@server@x$WHO$".
    size_t n = 1 + p.source.size() + 2 + p.dest.size() + 1 + (p.outSeq ? 1 : 0) + 1 + p.cmd.size() + 1 +
               (p.inSeq ? 1 : 0);
    // Each parameter adds "<" and ">", its tag and its escaped value, so escapes count as written.
    for (const SimParam& param : p.params) n += 2 + param.tag.size() + rcEscape(param.value).size();
    return n;
}

bool rcEncode(const SimPacket& p, int numChk, std::string* out) {
    if (!fieldOk(p.source, kRcMaxSource, '#') || !fieldOk(p.dest, kRcMaxDest, '@') || p.dest.empty() ||
        !fieldOk(p.cmd, kRcMaxCmd, '$'))
        return false;
    if ((p.outSeq && !rcIsSeqChar(p.outSeq)) || (p.inSeq && !rcIsSeqChar(p.inSeq))) return false;
    std::string text = "#" + p.source + "#@" + p.dest + "@";
    if (p.outSeq) text.push_back(p.outSeq);
    text += "$" + p.cmd + "$";
    if (p.inSeq) text.push_back(p.inSeq);
    for (const SimParam& param : p.params) {
        if (!fieldOk(param.tag, kRcMaxTag, '>') || param.tag.find('<') != std::string::npos ||
            param.value.size() > kRcMaxValue)
            return false;
        text += "<" + param.tag + ">" + rcEscape(param.value);
    }
    // The limit covers the text before "~", so a packet of the longest allowed text with two
    // checksum bytes is kRcMaxPacket long.
    if (text.size() > kRcWriteTextLimit) return false;
    text.push_back('~');
    unsigned sum, rotation;
    // The checksum covers everything through the "~", in the same way rcParse checks it.
    rcChecksum(text, &sum, &rotation);
    if (numChk >= 1) appendHexByte(&text, sum);
    if (numChk >= 2) appendHexByte(&text, rotation);
    text += "\r\n";
    *out = std::move(text);
    return true;
}

bool rcParse(std::string_view line, SimPacket* out) {
    SimPacket p;
    Cursor cur{line};
    if (cur.peek() != '#') return false;
    ++cur.pos;
    if (!readField(cur, kRcMaxSource, '#', &p.source)) return false;
    // A second "@" right after the first would mean an empty destination, which is refused.
    if (cur.peek() != '@' || cur.peek(1) == '@') return false;
    ++cur.pos;
    if (!readField(cur, kRcMaxDest, '@', &p.dest)) return false;
    if (cur.peek() != '$') {
        int c = cur.peek();
        if (c < 0 || c >= 0x80 || !rcIsSeqChar(static_cast<char>(c))) return false;
        p.outSeq = static_cast<char>(c);
        ++cur.pos;
        if (cur.peek() != '$') return false;
    }
    ++cur.pos;
    if (!readField(cur, kRcMaxCmd, '$', &p.cmd)) return false;
    int c = cur.peek();
    // A letter or digit right after the command's closing "$" is the inbound sequence character;
    // anything else leaves inSeq unset.
    if (c >= 0 && c < 0x80 && rcIsSeqChar(static_cast<char>(c))) {
        p.inSeq = static_cast<char>(c);
        ++cur.pos;
    }
    while (cur.peek() == '<') {
        ++cur.pos;
        SimParam param;
        if (!readField(cur, kRcMaxTag, '>', &param.tag)) return false;
        // A tag followed directly by "<" or "~" has an empty value.
        if (cur.peek() != '<' && cur.peek() != '~' && !readValue(cur, &param.value)) return false;
        p.params.push_back(std::move(param));
    }
    if (cur.peek() != '~') return false;
    ++cur.pos;
    unsigned sum, rotation;
    rcChecksum(line.substr(0, cur.pos), &sum, &rotation);
    unsigned expected[2] = {sum, rotation};
    // Zero, one or two checksum bytes may follow; the first position without two hex digits ends
    // the check, but a pair that is present and wrong fails the packet.
    for (unsigned want : expected) {
        int hi = hexValue(static_cast<unsigned char>(cur.peek() < 0 ? 0 : cur.peek()));
        int lo = hexValue(static_cast<unsigned char>(cur.peek(1) < 0 ? 0 : cur.peek(1)));
        if (hi < 0 || lo < 0) break;
        if (static_cast<unsigned>(hi * 16 + lo) != want) return false;
        cur.pos += 2;
    }
    // After the checksum only CR LF may remain, as the last two bytes of the line.
    if (cur.peek() != '\r' || cur.peek(1) != '\n' || cur.pos + 2 != line.size()) return false;
    *out = std::move(p);
    return true;
}

}  // namespace orvosim
