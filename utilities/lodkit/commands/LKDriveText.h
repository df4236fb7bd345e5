// How the commands read a drive text from the command line: a lone drive letter ("D") names that
// drive ("D:"); anything else ("D:\Temp", "/media/usb1", "/", ".") is a path as it stands.
// No state; any thread.
#pragma once

#include <string>

std::string LKDriveText(const std::string& text);
