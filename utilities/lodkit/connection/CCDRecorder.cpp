#include "CCDRecorder.h"

void CCDRecorder::Attach(RecordGateway* gateway) {
    transaction_.Create();
    recordGateway_ = gateway;
}
