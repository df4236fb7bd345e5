// One remote-control packet: the plain record, the number of checksum bytes to
// write, setters with the protocol's limits, parameter access by position and by
// tag, and the conversions to and from the wire text.
// A Packet belongs to one thread at a time; encoding and decoding on different
// threads at once is safe (the codec's sink and source are per thread).
#pragma once

#include <cstdint>
#include <string>

#include "EnumNames.h"
#include "PacketData.h"

class Packet {
  public:
    Packet();
    // Not used by the library itself.
    Packet(const std::string& cmd, const std::string& sourceId, const std::string& destId);
    virtual ~Packet();

    Packet(const Packet&) = delete;
    Packet& operator=(const Packet&) = delete;

    // Clears the record and frees the parameters; NumChk keeps its value.
    void Reset();
    // False, and no change, when n > 2.
    bool SetNumChk(uint32_t n);
    uint32_t GetNumChk() const { return NumChk; }

    // Header setters cut over-long text (command 10, source and destination 26).
    void SetCmd(const std::string& cmd);
    std::string GetCmd() const;
    void SetSourceId(const std::string& sourceId);
    std::string GetSourceId() const;
    void SetDestId(const std::string& destId);
    std::string GetDestId() const;
    void SetHeader(const std::string& cmd, const std::string& sourceId, const std::string& destId);
    void SetOutSeqChar(char c);
    char GetOutSeqChar() const;
    void SetInSeqChar(char c);
    char GetInSeqChar() const;

    // Parameters; positions are 1-based, in packet order.
    int NumParams() const;
    // False, and nothing added, for a tag over 12 or a value over 1014 characters.
    bool AddParam(const std::string& tag, const std::string& value);
    bool AddParam(const std::string& tag, int value);
    // Empties the given outputs (either may be null), then finds parameter i
    // (i <= 1 gives the first); false when there is none.
    bool GetParam(int i, std::string* tag, std::string* value) const;
    std::string GetParamTag(int i) const;
    std::string GetParamValue(int i) const;
    // Chained tag checks used by reply parsers: once *ok is false, every later call
    // returns an empty value. A null ok uses a local flag.
    std::string GetParamValueIfTag(const std::string& tag, int i, bool* ok) const;
    // The value read as a server number (rcAtoi, RcText.h); the conversion never touches *ok.
    int GetParamIntIfTag(const std::string& tag, int i, bool* ok) const;
    // The same for the 32-bit ids and counts of the server, kept whole (rcAtoU32).
    uint32_t GetParamU32IfTag(const std::string& tag, int i, bool* ok) const;
    // A null ok is allowed, as for the other chained accessors.
    int GetParamEnumIfTag(const std::string& tag, int i, const EnumNameEntry* table, bool* ok) const;
    // Parameter i must carry tag1 and an empty value, parameter i + 1 tag2; gives
    // the value of i + 1.
    std::string GetParamValueIfTags(const std::string& tag1, const std::string& tag2, int i, bool* ok) const;

    // text is NUL-terminated and includes its CR LF; length counts every byte up to
    // and including the LF.
    bool Decode(const char* text, unsigned length, bool escapes);
    bool Decode(const char* text, unsigned length) { return Decode(text, length, true); }
    // Appends the whole packet to out (erased first when clear), or nothing on failure.
    bool Encode(std::string& out, bool escape, bool clear);
    bool Encode(std::string& out, bool clear) { return Encode(out, true, clear); }
    // Prints the packet to standard error.
    void Dump() const;

    // The record, for the inbound parsers.
    PacketData* Record() { return &record_; }
    const PacketData* Record() const { return &record_; }

  private:
    const PacketParam* Param(int i) const;

    PacketData record_;
    uint32_t NumChk;
};
