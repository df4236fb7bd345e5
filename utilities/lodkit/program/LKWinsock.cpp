/*
 * Starts and stops the socket library; on this platform both do nothing.
 */
#include "program/LKWinsock.h"

void StartWinsock() {}

void StopWinsock() {}
