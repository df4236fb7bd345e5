// Recognising the CD drive, recording, compression and update-subscription requests a simulated
// server serves, by word and parameter shape. A plain function over SimPacket; reentrant.
#pragma once

#include <optional>

#include "FaultPlan.h"
#include "SimPacket.h"

namespace orvosim {

// The kind of a STATUS or RECORD request of these families; none for any other request.
std::optional<RequestKind> classifyCd(const SimPacket& request);

}  // namespace orvosim
