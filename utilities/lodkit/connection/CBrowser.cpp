#include "CBrowser.h"

#include "BrowseGateway.h"

void CBrowser::Attach(BrowseGateway* gateway, CTransferConnection* transfer, std::uint32_t version) {
    transaction_.Create();
    browseGateway_ = gateway;
    transfer_ = transfer;
    if (gateway != nullptr) gateway->setCallback(this);
    serverVersion_ = version;
}
