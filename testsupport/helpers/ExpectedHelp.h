// The help text as the operator sees it, line by line, for comparing the program's output.
// Shared by the application and end-to-end tests.
#pragma once

#include <string>

// Joins the lines below into the text the program prints, each followed by CR LF, so a comparison
// also checks the line ends and fails on output that ends lines in LF alone.
inline std::string ExpectedHelpText() {
    // Each entry is one shown line without its line end; the escapes are single characters in the
    // output, so "\t -Clone C:\\Temp" prints a tab, a space and a path with one backslash.
    const char* lines[] = {
        "Orvo Server Utilities Help - Version 2.0.1.5",
        "--------------------------------------------",
        "",
        "-S\t Orvo Server source IP Address.",
        "\t -S 172.20.30.100",
        "",
        "-D\t Destination Orvo Servers as a space separated list of IP addresses.",
        "\t -D 172.20.30.101 172.20.30.102",
        "",
        "-Clone\t Clone the source to the destinations.",
        "\t Optional 'path' to use for temporary files.",
        "\t -Clone C:\\Temp",
        "",
        "-Clean\t Clean destinations by removing all albums.",
        "",
        "-Verify\t Verify that all destinations contain the same albums as the source.",
        "",
        "-Backup  Back up the media from a source",
        "\t Optional space separated list of drives to use",
        "\t -Backup D E F",
        "",
        "-Restore Restore media to a destination",
        "\t Optional drive that is the fist drive used in the backup.",
        "\t -Restore D",
        "",
        "-RestoreDrive Specify drives to use for temporary files during restore.",
        "\t -RestoreDrive F",
        "",
        "-RestorePassword Specify the password to use for the restore operation.",
        "\t -RestorePassword 40719256",
        "",
        "-NoCuratorDuplicates No duplicate Curator created albums are to be cloned",
        "\tIn this case the album title, artist and genre are used to uniquely ",
        "\tidentity an album.",
        "",
        "-?\t Display help",
        "",
        "-Clone and -Verify must have source and destinations.",
        "-Clean must have destinations specified.",
        "-Clean and -Verify can be used with -Clone.",
        "-Backup must have a source",
        "-Restore must have a destination",
        "",
    };
    std::string text;
    // The last entry is empty, so the text ends with a blank line and therefore with two CR LF
    // pairs.
    for (const char* line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}
