// Base of the commands that carry their own completion callback (RcCmdTmplCB) and a
// counted reference on an optional owner (a composite, list sink or browse list), so
// that the owner lives while the command is registered or completing.
// Built on the caller's thread, completed on the receive thread (see RcCmdTmpl).
#pragma once

#include <string>

#include "GW_rctr.h"
#include "RcCmdTmpl.h"

template <class Derived>
class RcCmdOwnerCB : public RcCmdTmplCB<Derived> {
  public:
    // owner may be null; a reference on it is held until the command is destroyed.
    RcCmdOwnerCB(const std::string& cmd, const std::string& destId, GW_rctr* owner)
        : RcCmdTmplCB<Derived>(cmd, destId), owner_(owner) {}

    GW_rctr* owner() const { return owner_.get(); }

  private:
    GW_refct owner_;
};
