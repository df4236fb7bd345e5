// The status commands of the Gateway's start-up exchange and power handling: WHO DESTINATION,
// STATUS DRIVES, STATUS POWER MODE and VERSION SUPPORT, each addressed to "server". The WHO and
// DRIVES commands complete into their Gateway directly; the other two through an owned adaptor.
// Acknowledged on the connection's receive thread.
#pragma once

#include <string>
#include <vector>

#include "RcCmdTmpl.h"
#include "RcVersion.h"

class Gateway;

// WHO <DESTINATION>: the server's destinations.
class RcCmd_WHO_DEST : public RcCmdTmpl {
  public:
    // *gateway must outlive the command.
    explicit RcCmd_WHO_DEST(Gateway* gateway);
    void docallback_(GWCmdResult& result) override;
    bool HandleAck_OK(Packet& ack, GWCmdResult& result) override;

    std::vector<std::string> dests;  // zone names in reply order ("server" excluded)
    bool haveServer = false;         // the reply named "server"

  private:
    Gateway* gateway_;
};

// STATUS <DRIVES>: the number of CD drives.
class RcCmd_STATUS_DRIVES : public RcCmdTmpl {
  public:
    explicit RcCmd_STATUS_DRIVES(Gateway* gateway);
    void docallback_(GWCmdResult& result) override;
    bool HandleAck_OK(Packet& ack, GWCmdResult& result) override;

    int numDrives = 0;

  private:
    Gateway* gateway_;
};

// STATUS <POWER><MODE>: the power mode (1 RUN, 2 STANDBY, 3 anything else).
class RcCmd_GetPowerMode : public RcCmdTmplCB<RcCmd_GetPowerMode> {
  public:
    RcCmd_GetPowerMode();
    bool HandleAck_OK(Packet& ack, GWCmdResult& result) override;

    int mode = 3;
};

// VERSION <SUPPORT>: the server's software version.
class RcCmd_VERSION : public RcCmdTmplCB<RcCmd_VERSION> {
  public:
    RcCmd_VERSION();
    bool HandleAck_OK(Packet& ack, GWCmdResult& result) override;

    RcVersion version;
};
