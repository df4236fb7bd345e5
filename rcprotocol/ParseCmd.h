// Inbound command parsers: ParseDispatch finds the parser of a packet's command word; each parser checks
// the parameters against its word's grammar and hands the values it works out to the word's bridge
// function (ParseDispOutbound.h), returning that call's result, or 0 on a grammar error without a call.
// Parsers never change the record. Reentrant: the handler they reach is per thread (DispatchPacket).
#pragma once

struct PacketData;
struct PacketParam;

// Runs the parser whose word equals record->Cmd (exact); 0 when no word matches.
int ParseDispatch(PacketData* record);

// Small readers shared by the parsers.
// 1 when text is one or more ASCII digits and nothing else, with a value of at most 4294967295;
// *out is written only then.
int ParseDecimal(const char* text, unsigned* out);
// An optional "-" and then ParseDecimal; fails at 2^31 or more.
int ParseSignedDecimal(const char* text, int* out);
// Index of the first entry of the null-terminated list equal to text; -1 when none.
int ParseKeyword(const char* text, const char* const* list);
// A null param is accepted unchanged; otherwise its value must be OFF (bit) or ON (bit << 1).
int ParseOnOffBit(const PacketParam* param, unsigned* mask, unsigned bit);
// Length of param's value, 0 for a null param.
int ParseValueLength(const PacketParam* param);
// When param exists and carries tag, its value must be OFF or ON: bit is added to *mentioned and
// added to or removed from *on. With advance *cursor moves on. Returns 0 only for a wrong value.
int ParseTaggedOnOff(const PacketParam** cursor, const char* tag, unsigned* mentioned, unsigned* on,
                     unsigned bit, bool advance);
// The UPDATE item of a STATUS request; update is the UPDATE parameter.
int ParseStatusUpdate(PacketData* record, const PacketParam* update);
// Position of c in letters; -1 when absent.
int ParseSearchMarker(char c, const char* letters);

// One parser per command word.
int ParseCmd_VERSION(PacketData* record);
int ParseCmd_PING(PacketData* record);
int ParseCmd_RS232(PacketData* record);
int ParseCmd_WHO(PacketData* record);
int ParseCmd_BROADCAST(PacketData* record);
int ParseCmd_ALERT(PacketData* record);
int ParseCmd_PLAY(PacketData* record);
int ParseCmd_STOP(PacketData* record);
int ParseCmd_PAUSE(PacketData* record);
int ParseCmd_SELECT(PacketData* record);
int ParseCmd_STATUS(PacketData* record);
int ParseCmd_ONLINE(PacketData* record);
int ParseCmd_RECORD(PacketData* record);
int ParseCmd_TEMPINR(PacketData* record);
int ParseCmd_SEARCH(PacketData* record);
int ParseCmd_DELETE(PacketData* record);
int ParseCmd_ALTER(PacketData* record);
int ParseCmd_CONFIG(PacketData* record);
int ParseCmd_LOOKUP(PacketData* record);
int ParseCmd_UPDATE(PacketData* record);
int ParseCmd_ACK(PacketData* record);
int ParseCmd_COMMS(PacketData* record);
int ParseCmd_RESET(PacketData* record);
int ParseCmd_PRESET(PacketData* record);
