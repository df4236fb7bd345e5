// The packet object, its per-thread codec sink and source, and parameter nodes.
#include "Packet.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "PacketThreadIO.h"
#include "PktCodec.h"
#include "RcText.h"

namespace {

// The codec's byte source and sink of one thread.
struct PacketPrivate {
    const char* rxCursor = nullptr;  // next byte for PacketRxGetc
    std::string* output = nullptr;   // where PacketTxPut appends; set only while encoding
};

// Each thread has its own cursor and sink, so a decode on one thread never disturbs an encode on
// another.
thread_local PacketPrivate tlsPacket;

// Room for the escaped parameter text, terminator included.
constexpr unsigned kEscapedRoom = 1064;

// Copies at most max bytes of text (up to its first NUL) and terminates.
void CopyCut(char* field, const std::string& text, unsigned max) {
    // strnlen stops at the first embedded NUL or at max, so field needs room for max + 1 bytes;
    // callers pass the field size minus 1.
    size_t n = strnlen(text.c_str(), max);
    std::memcpy(field, text.c_str(), n);
    field[n] = '\0';
}

}  // namespace

// Parameter nodes come from malloc and go back through PktParamFree.
PacketParam* PktParamAlloc(unsigned size) {
    return static_cast<PacketParam*>(std::malloc(size));
}

void PktParamFree(PacketParam* node) {
    std::free(node);
}

int PacketTxPut(const char* data, unsigned length) {
    // Outside an Encode no sink is set, so codec writes are refused with 0 instead of landing
    // anywhere.
    if (tlsPacket.output == nullptr) return 0;
    tlsPacket.output->append(data, length);
    return 1;
}

int PacketRxGetc() {
    const char* p = tlsPacket.rxCursor;
    // -1 marks the end of text or no cursor; bytes are returned as unsigned char so values 0x80 to
    // 0xFF are never mistaken for -1.
    if (p == nullptr || *p == '\0') return -1;
    tlsPacket.rxCursor = p + 1;
    return static_cast<unsigned char>(*p);
}

void PacketSetRxCursor(const char* text) {
    tlsPacket.rxCursor = text;
}

void PacketSetTxOutput(std::string* out) {
    tlsPacket.output = out;
}

Packet::Packet() : NumChk(2) {
    PktReset(&record_, 0);
}

Packet::Packet(const std::string& cmd, const std::string& sourceId, const std::string& destId) : Packet() {
    SetHeader(cmd, sourceId, destId);
}

Packet::~Packet() {
    Reset();
}

void Packet::Reset() {
    PktReset(&record_, 1);
}

// n is unsigned, so a negative number converted to it becomes large and is refused.
bool Packet::SetNumChk(uint32_t n) {
    if (n > 2) return false;
    NumChk = n;
    return true;
}

void Packet::SetCmd(const std::string& cmd) {
    CopyCut(record_.Cmd, cmd, kPktCmdSize - 1);
}
std::string Packet::GetCmd() const {
    return record_.Cmd;
}
void Packet::SetSourceId(const std::string& id) {
    CopyCut(record_.SourceId, id, kPktSourceIdSize - 1);
}
std::string Packet::GetSourceId() const {
    return record_.SourceId;
}
void Packet::SetDestId(const std::string& id) {
    CopyCut(record_.DestId, id, kPktDestIdSize - 1);
}
std::string Packet::GetDestId() const {
    return record_.DestId;
}

void Packet::SetHeader(const std::string& cmd, const std::string& sourceId, const std::string& destId) {
    SetCmd(cmd);
    SetSourceId(sourceId);
    SetDestId(destId);
}

void Packet::SetOutSeqChar(char c) {
    record_.OutSeqChar = c;
}
char Packet::GetOutSeqChar() const {
    return record_.OutSeqChar;
}
void Packet::SetInSeqChar(char c) {
    record_.InSeqChar = c;
}
char Packet::GetInSeqChar() const {
    return record_.InSeqChar;
}

int Packet::NumParams() const {
    return PktParamCount(&record_);
}

bool Packet::AddParam(const std::string& tag, const std::string& value) {
    // The value is copied with memcpy, embedded NULs included, while the tag is cut at its first
    // NUL.
    if (tag.size() > kPktTagSize - 1 || value.size() > kPktMaxValueLength) return false;
    PacketParam* node = PktParamAlloc(sizeof(PacketParam));
    if (node == nullptr) return false;
    CopyCut(node->Tag, tag, kPktTagSize - 1);
    std::memcpy(node->Value, value.data(), value.size());
    node->Value[value.size()] = '\0';
    node->Part2 = nullptr;
    node->Next = nullptr;
    // The new node is linked at the tail so parameters keep insertion order; each add walks the
    // whole list.
    PacketParam** link = &record_.Params;
    while (*link != nullptr) link = &(*link)->Next;
    *link = node;
    return true;
}

bool Packet::AddParam(const std::string& tag, int value) {
    return AddParam(tag, std::to_string(value));
}

const PacketParam* Packet::Param(int i) const {
    const PacketParam* p = record_.Params;
    // Follows i - 1 links: i of 0 or 1 gives the first node, a position past the end gives null.
    for (int n = 1; p != nullptr && n < i; ++n) p = p->Next;
    return p;
}

bool Packet::GetParam(int i, std::string* tag, std::string* value) const {
    if (tag != nullptr) tag->clear();
    if (value != nullptr) value->clear();
    const PacketParam* p = Param(i);
    if (p == nullptr) return false;
    if (tag != nullptr) *tag = p->Tag;
    if (value != nullptr) *value = p->Value;
    return true;
}

std::string Packet::GetParamTag(int i) const {
    const PacketParam* p = Param(i);
    return p != nullptr ? p->Tag : "";
}

std::string Packet::GetParamValue(int i) const {
    const PacketParam* p = Param(i);
    return p != nullptr ? p->Value : "";
}

std::string Packet::GetParamValueIfTag(const std::string& tag, int i, bool* ok) const {
    bool local = true;
    if (ok == nullptr) ok = &local;
    // Once an earlier check failed, nothing is looked at and the value is empty.
    if (!*ok) return "";
    const PacketParam* p = Param(i);
    // A missing parameter or a different tag sets the shared flag false for every later call in
    // the chain.
    if (p == nullptr || tag != p->Tag) {
        *ok = false;
        return "";
    }
    return p->Value;
}

int Packet::GetParamIntIfTag(const std::string& tag, int i, bool* ok) const {
    return rcAtoi(GetParamValueIfTag(tag, i, ok));
}

uint32_t Packet::GetParamU32IfTag(const std::string& tag, int i, bool* ok) const {
    return rcAtoU32(GetParamValueIfTag(tag, i, ok));
}

int Packet::GetParamEnumIfTag(const std::string& tag, int i, const EnumNameEntry* table, bool* ok) const {
    std::string value = GetParamValueIfTag(tag, i, ok);
    return NameToEnum(table, value.c_str());
}

std::string Packet::GetParamValueIfTags(const std::string& tag1, const std::string& tag2, int i,
                                        bool* ok) const {
    bool local = true;
    if (ok == nullptr) ok = &local;
    // Parameter i must match tag1 with an empty value; a non-empty value fails the chain. With
    // params <FOO><BAR>x, tags FOO and BAR and i 1, the result is "x".
    if (!GetParamValueIfTag(tag1, i, ok).empty()) *ok = false;
    return GetParamValueIfTag(tag2, i + 1, ok);
}

bool Packet::Decode(const char* text, unsigned length, bool escapes) {
    // The record is cleared first so no parameter of an earlier packet survives into this one.
    Reset();
    if (PktParse(text, &record_, escapes ? 1 : 0) != 1) return false;
    // Never look past the text's terminator, whatever length says.
    unsigned n = static_cast<unsigned>(strnlen(text, length));
    // The checksum count is read from where '~' sits before the CR LF: at length - 3 means 0
    // bytes, length - 5 one, length - 7 two, two characters per byte; otherwise NumChk keeps its
    // old value and the parse still counts as success.
    if (length < 7) {
        std::cerr << "Packet::Decode - impossible packet length " << length << std::endl;
    } else if (n == length && text[length - 3] == '~') {
        NumChk = 0;
    } else if (n == length && text[length - 5] == '~') {
        NumChk = 1;
    } else if (n == length && text[length - 7] == '~') {
        NumChk = 2;
    } else {
        std::cerr << "Packet::Decode - no ~ found " << std::endl;
    }
    return true;
}

bool Packet::Encode(std::string& out, bool escape, bool clear) {
    char escaped[kEscapedRoom];
    char* p = escaped;
    // end leaves the last byte of the buffer for the terminator.
    const char* end = escaped + kEscapedRoom - 1;
    bool fits = true;
    bool tagsOk = true;
    for (const PacketParam* q = record_.Params; q != nullptr && fits; q = q->Next) {
        // A tag that would end early or end the packet is refused.
        tagsOk = tagsOk && PktFieldWritable(q->Tag, '>');
        size_t tagLen = std::strlen(q->Tag);
        // Two extra bytes are needed for the angle brackets around the tag.
        if (static_cast<size_t>(end - p) < tagLen + 2) {
            fits = false;
            break;
        }
        *p++ = '<';
        std::memcpy(p, q->Tag, tagLen);
        p += tagLen;
        *p++ = '>';
        // PktEscapeValue advances p and reports false when the value does not fit before end,
        // which stops the loop.
        fits = PktEscapeValue(q->Value, &p, end, escape ? 1 : 0);
    }
    *p = '\0';
    // out is erased before the failure checks, so with clear a failed encode leaves it empty.
    if (clear) out.clear();
    if (!fits || !tagsOk) return false;
    // EscapedParams points into the local buffer only while PktWrite runs and is cleared after, so
    // the record never keeps a pointer to dead stack memory.
    record_.EscapedParams = escaped;
    // The thread's sink is pointed at out so PacketTxPut appends there, and unset right after so
    // later stray writes are refused.
    tlsPacket.output = &out;
    int written = PktWrite(&record_, NumChk);
    tlsPacket.output = nullptr;
    record_.EscapedParams = nullptr;
    return written == 1;
}

void Packet::Dump() const {
    std::cerr << " Cmd:       " << record_.Cmd << std::endl;
    std::cerr << " SourceId   " << record_.SourceId << std::endl;
    std::cerr << " DestId     " << record_.DestId << std::endl;
    std::cerr << " OutSeqChar " << record_.OutSeqChar << std::endl;
    std::cerr << " InSeqChar  " << record_.InSeqChar << std::endl;
    std::cerr << " NumChk     " << NumChk << std::endl;
    std::cerr << " NumParams  " << NumParams() << std::endl;
    for (const PacketParam* q = record_.Params; q != nullptr; q = q->Next)
        std::cerr << "            <" << q->Tag << ">" << q->Value << "\n";
}
