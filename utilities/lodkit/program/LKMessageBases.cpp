/*
 * Gives each exception class and command component its message base by assigning static members.
 * The program start calls InitMessageBases once, before any command runs, so every component reads
 * its base after that.
 */
#include "program/LKMessageBases.h"

#include "backupset/CBackupXMLException.h"
#include "backupset/COrvoEncryptException.h"
#include "commands/CLKCleanerException.h"
#include "connection/CBrowserException.h"
#include "connection/CGatewayConnectionException.h"
#include "connection/CGatewaySocketException.h"
#include "connection/CTransactionException.h"
#include "engines/CLKExporterException.h"
#include "engines/CLKImporterException.h"
#include "engines/CLKMultiExporterException.h"
#include "media/CFileMediaException.h"
#include "messages/CMessageBases.h"
#include "output/CLogException.h"

// Each line is a plain assignment with no dependency on the others, so their order does not matter
// and calling this twice gives the same state. The bases rise down the list, from 3 to 300.
void InitMessageBases() {
    CFileMediaException::messageBase_ = 3;
    CGatewaySocketException::messageBase_ = 10;
    CTransactionException::messageBase_ = 20;
    CBrowserException::messageBase_ = 30;
    CMessageBases::importer = 50;
    CLKImporterException::messageBase_ = 74;
    CMessageBases::exporter = 80;
    CMessageBases::multiExporter = 109;
    CGatewayConnectionException::messageBase_ = 124;
    CLKCleanerException::messageBase_ = 130;
    CMessageBases::cleaner = 131;
    CMessageBases::cloner = 140;
    CMessageBases::verifier = 150;
    CLogException::messageBase_ = 160;
    CLKExporterException::messageBase_ = 170;
    CBackupXMLException::messageBase_ = 173;
    CLKMultiExporterException::messageBase_ = 190;
    CMessageBases::backup = 200;
    CMessageBases::restore = 247;
    COrvoEncryptException::messageBase_ = 300;
    // CCDRecorderException keeps base 0: its texts stay empty.
}
