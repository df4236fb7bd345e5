// Failures of the backup catalogue (message base 173); code 11 is the user's abort.
#pragma once

#include "messages/CComponentException.h"

// The codes of the backup catalogue's failures; an "Xml" code carries the XML library's or the file
// system's text.
struct CBackupXMLCodes {
    static constexpr int kInitialise = 1;  // the document could not be made
    static constexpr int kCreateXml = 2;   // writing albums as XML
    static constexpr int kCreate = 3;
    static constexpr int kReadXml = 4;  // reading albums from XML
    static constexpr int kRead = 5;
    static constexpr int kNoDocument = 6;  // no document made or read yet
    static constexpr int kSaveXml = 7;     // saving a catalogue file
    static constexpr int kSave = 8;
    static constexpr int kLoadXml = 9;  // reading a catalogue file
    static constexpr int kLoad = 10;
    static constexpr int kAborted = 11;  // the user's abort
};

using CBackupXMLException =
    CComponentException<struct CBackupXMLExceptionTag, SystemText::Never, CBackupXMLCodes::kAborted>;
