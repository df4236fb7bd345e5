/*
 * Adds each server-side cache to its gateway's cache registry on construction and takes it out on
 * destruction, logging a warning when the registry no longer held it.
 */
#include "BrowseCacheImpl.h"

#include "BrowseGateway.h"
#include "GWLog.h"
#include "Gateway.h"

BrowseCacheImpl::BrowseCacheImpl(Gateway* gw, bool fixed) : gw_(gw), fixed_(fixed) {
    gw_->getBrowseGateway()->RegisterCacheIter(this);
}

BrowseCacheImpl::~BrowseCacheImpl() {
    if (!gw_) return;  // the gateway went first and detached this cache
    if (!gw_->getBrowseGateway()->UnRegisterCacheIter(this))
        GWLogMsg(GWL_Warn, "BrowseCacheImpl %p dtor -  UnRegisterCacheIter failed", static_cast<void*>(this));
}
