/*
 * Counts references on shared objects; each object deletes itself once its last holder releases
 * it.
 */
#include "GW_rctr.h"

#include "GWLog.h"

GW_rctr::~GW_rctr() = default;

void GW_rctr::Release() {
    int now = --refct;
    GWLogMsg(GWL_Debug, "GW_rctr Release - obj %p refct %i", static_cast<void*>(this), now);
    if (now == 0) delete this;
}

GW_refct::GW_refct(GW_rctr* obj) : obj_(obj) {
    if (obj_) ++obj_->refct;
}

GW_refct::~GW_refct() {
    if (obj_) obj_->Release();
}
