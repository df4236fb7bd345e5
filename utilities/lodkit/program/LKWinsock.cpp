#include "LKWinsock.h"

void StartWinsock() {}

void StopWinsock() {}
