/*
 * Reads the system clock through ACE and breaks it into local calendar fields with the reentrant
 * localtime_r.
 */
#include "RcTime.h"

#include <ace/OS_NS_sys_time.h>
#include <ace/OS_NS_time.h>

ACE_Time_Value timeNow() {
    return ACE_OS::gettimeofday();
}

void localTimeNow(int& day, int& month, int& year, int& hour, int& minute, int& second, int& usec) {
    ACE_Time_Value now = ACE_OS::gettimeofday();
    time_t secs = now.sec();
    struct tm local {};
    ACE_OS::localtime_r(&secs, &local);
    day = local.tm_mday;
    // struct tm counts months from 0 and years from 1900, hence the adjustments.
    month = local.tm_mon + 1;
    year = local.tm_year + 1900;
    hour = local.tm_hour;
    minute = local.tm_min;
    second = local.tm_sec;
    usec = static_cast<int>(now.usec() / 1000) * 1000;
}
