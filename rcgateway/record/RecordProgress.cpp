/*
 * Writes a RecordProgress as one line of labelled fields for logs, with tnum ahead of ttotal.
 */
#include "RecordProgress.h"

#include <ostream>

std::ostream& operator<<(std::ostream& os, const RecordProgress& p) {
    return os << "rtleft " << p.rtleft << " trindex " << p.trindex << " trid " << p.trid << " ttime "
              << p.ttime << " tleft " << p.tleft << " tnum " << p.tnum << " ttotal " << p.ttotal << " mtime "
              << p.mtime << " mleft " << p.mleft;
}
