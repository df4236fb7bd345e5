/*
 * Keeps the program's help text compiled in as one character array with "\r\n" line ends.
 * LoadHelpText hands out a fresh std::string copy each time it is called. CLKOptions stores that
 * copy as the process-wide help text. The command flow prints it after a command-line error, when
 * no command ran, and for the help option.
 */
#include "program/LKHelpText.h"

namespace {

// The help text, printed unchanged.
constexpr const char kHelpText[] =
    "Orvo Server Utilities Help - Version 2.0.1.5\r\n"
    "--------------------------------------------\r\n"
    "\r\n"
    "-S\t Orvo Server source IP Address.\r\n"
    "\t -S 172.20.30.100\r\n"
    "\r\n"
    "-D\t Destination Orvo Servers as a space separated list of IP addresses.\r\n"
    "\t -D 172.20.30.101 172.20.30.102\r\n"
    "\r\n"
    "-Clone\t Clone the source to the destinations.\r\n"
    "\t Optional 'path' to use for temporary files.\r\n"
    "\t -Clone C:\\Temp\r\n"
    "\r\n"
    "-Clean\t Clean destinations by removing all albums.\r\n"
    "\r\n"
    "-Verify\t Verify that all destinations contain the same albums as the source.\r\n"
    "\r\n"
    "-Backup  Back up the media from a source\r\n"
    "\t Optional space separated list of drives to use\r\n"
    "\t -Backup D E F\r\n"
    "\r\n"
    "-Restore Restore media to a destination\r\n"
    "\t Optional drive that is the fist drive used in the backup.\r\n"
    "\t -Restore D\r\n"
    "\r\n"
    "-RestoreDrive Specify drives to use for temporary files during restore.\r\n"
    "\t -RestoreDrive F\r\n"
    "\r\n"
    "-RestorePassword Specify the password to use for the restore operation.\r\n"
    "\t -RestorePassword 40719256\r\n"
    "\r\n"
    "-NoCuratorDuplicates No duplicate Curator created albums are to be cloned\r\n"
    "\tIn this case the album title, artist and genre are used to uniquely \r\n"
    "\tidentity an album.\r\n"
    "\r\n"
    "-?\t Display help\r\n"
    "\r\n"
    "-Clone and -Verify must have source and destinations.\r\n"
    "-Clean must have destinations specified.\r\n"
    "-Clean and -Verify can be used with -Clone.\r\n"
    "-Backup must have a source\r\n"
    "-Restore must have a destination\r\n"
    "\r\n";

}  // namespace

std::string LoadHelpText() {
    // sizeof counts the array's terminating null, so subtracting one gives the string exactly the
    // text's bytes. Passing the length also copies the text without scanning it for a terminator.
    return std::string(kHelpText, sizeof kHelpText - 1);
}
