// Start and end of the socket library for the application. Linux sockets need neither, so both
// are empty; they mark where the run begins and ends its network use.
#pragma once

void StartWinsock();
void StopWinsock();
