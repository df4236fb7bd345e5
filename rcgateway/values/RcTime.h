// Clock helpers: the current time for time-stamping a playout position, and the local time broken
// into fields for the library log. Any thread.
#pragma once

#include <ace/Time_Value.h>

// The current time (ACE_OS::gettimeofday).
ACE_Time_Value timeNow();
// The local time; usec is the clock's milliseconds times 1000.
void localTimeNow(int& day, int& month, int& year, int& hour, int& minute, int& second, int& usec);
