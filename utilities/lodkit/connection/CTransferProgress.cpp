/*
 * Each step event shows the label with the file's percentage; both the step's answer and aborted()
 * come from the subclass's IsAborted.
 */
#include "connection/CTransferProgress.h"

#include "connection/CFileObjectRef.h"
#include "settings/CLKSettings.h"

CTransferProgress::CTransferProgress(const std::string& label)
    : orvo::TransferController(kSteps, CLKSettings::Get().transferPollMs), label_(label) {}

bool CTransferProgress::onEvent(bool event, orvo::FileObject* file, bool /*first*/) {
    if (!event) return false;
    Progress(label_, static_cast<int>(CFileObjectRef(file).TransferPercent()));
    return !IsAborted();
}

bool CTransferProgress::aborted() {
    return IsAborted();
}
