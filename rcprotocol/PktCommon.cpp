// Character classes, checksums and the small record helpers of the packet codec.
#include <cstring>

#include "PktCodec.h"

// Bits: 1 letter, 2 digit, 4 hex digit, 8 plain (written unescaped).
const uint8_t PktCharClass[128] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0,  // 0x00
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0,  // 0x10
    8,  8,  8,  0,  0,  0,  8,  8,  8,  8,  8, 8, 8, 8, 8, 8,  // 0x20
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 8, 8, 0, 8, 0, 8,  // 0x30
    0,  13, 13, 13, 13, 13, 13, 9,  9,  9,  9, 9, 9, 9, 9, 9,  // 0x40
    9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9, 8, 0, 8, 8, 8,  // 0x50
    8,  13, 13, 13, 13, 13, 13, 9,  9,  9,  9, 9, 9, 9, 9, 9,  // 0x60
    9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9, 8, 8, 8, 0, 0,  // 0x70
};

// Computes a running sum and a rotate-xor byte over the bytes from start up to end, stopping early
// at the first byte outside 0x20-0x7F. With a null end, both bytes stay 0 and the result is 0.
int PktChecksum(const char* start, const char* end, unsigned* sum, unsigned* rotation) {
    unsigned s = 0;
    unsigned x = 0;
    unsigned char last = 0;
    if (end != nullptr) {
        for (const char* p = start; p < end; ++p) {
            unsigned char c = static_cast<unsigned char>(*p);
            if (c < 0x20 || c >= 0x80) break;
            s += c;
            unsigned y = x ^ c;
            // Xors the byte in, then rotates left by one bit within eight bits. Example: x = 0 and
            // c = '~' (0x7E) give y = 0x7E, so x becomes 0xFC.
            x = ((y << 1) | (y >> 7)) & 0xFF;
            last = c;
        }
    }
    *sum = s & 0xFF;
    *rotation = x & 0xFF;
    return end != nullptr && last == '~' ? 1 : 0;
}

int PktParamCount(const PacketData* record) {
    int n = 0;
    for (const PacketParam* p = record->Params; p != nullptr; p = p->Next) ++n;
    return n;
}

int PktTagEquals(const char* a, const char* b) {
    if (a == b) return 1;
    if (a == nullptr || b == nullptr) return 0;
    return std::strcmp(a, b) == 0 ? 1 : 0;
}

int PktHexValue(unsigned char c) {
    if (!PktHasClass(c, kPktHexDigit)) return -1;
    // Digits are handled here; for letters, OR-ing with 0x20 folds upper case to lower, so 'B'
    // (0x42) becomes 'b' and gives 11.
    if (c <= '9') return c - '0';
    return (c | 0x20) - 'a' + 10;
}

bool PktReadHexByte(const char* text, unsigned* value) {
    int high = PktHexValue(static_cast<unsigned char>(text[0]));
    // The second byte is read only when the first is a hex digit, so a NUL at text[0] stops the
    // read there.
    int low = high < 0 ? -1 : PktHexValue(static_cast<unsigned char>(text[1]));
    if (low < 0) return false;
    *value = static_cast<unsigned>(high * 16 + low);
    return true;
}

bool PktReadDecimal(const char** text, unsigned* value) {
    uint64_t v = 0;
    const char* c = *text;
    for (; *c >= '0' && *c <= '9'; ++c) {
        v = v * 10 + static_cast<unsigned>(*c - '0');
        // The limit is checked after each digit, so "4294967296" fails on its last digit before
        // the value can wrap, and *text is left where it was.
        if (v > UINT32_MAX) return false;
    }
    *value = static_cast<unsigned>(v);
    *text = c;
    return true;
}

void PktFreeParams(PacketData* record) {
    PacketParam* p = record->Params;
    while (p != nullptr) {
        // The next link is saved before the node is released.
        PacketParam* next = p->Next;
        PktParamFree(p);
        p = next;
    }
    record->Params = nullptr;
}

void PktReset(PacketData* record, int freeAll) {
    if (freeAll) PktFreeParams(record);
    record->SourceId[0] = '\0';
    record->DestId[0] = '\0';
    record->Cmd[0] = '\0';
    record->OutSeqChar = 0;
    record->InSeqChar = 0;
    record->Params = nullptr;
    record->EscapedParams = nullptr;
}
