#include "commands/CLKCleaner.h"

#include "GWLog.h"
#include "commands/CLKCleanerException.h"
#include "connection/CGatewayConnection.h"
#include "engines/CLKImporter.h"
#include "engines/CLKImporterException.h"
#include "engines/LKEngineSteps.h"
#include "media/CAlbumList.h"
#include "messages/CMessageBases.h"

namespace {

// Message codes.
enum : int {
    kStarted = 1,
    kConnecting = 2,
    kGettingAlbums = 3,
    kFoundAlbums = 4,
    kDeleting = 5,
    kDeleteFailedText = 6,
    kDeleteFailed = 7,
    kConnectFailed = 9,  // 8, the same with a line for the failure's text, is not used
};

}  // namespace

CLKCleaner::CLKCleaner(COutputSink& sink) : CReporter(sink), res_(CMessageBases::cleaner) {}

void CLKCleaner::ReportV_(int type, int code, const CResArgs& args, const std::string& reason) {
    SendFormatted(res_, type, code, args, reason);
    CheckAbort_();
}

void CLKCleaner::CheckAbort_(const CPellaxException* failure) const {
    abort_.ThrowIfAborted<CLKCleanerException>(failure);
}

void CLKCleaner::ReportConnectFailed_(const std::string& address, const std::string& reason) {
    // The message that names the address, the failure's text after it (message 8 would show the
    // failure where the address goes, then a line holding only ".").
    ReportV_(kError, kConnectFailed, CResArgs{CResArg(address)}, reason);
}

void CLKCleaner::Run() {
    Report(kInfo, kStarted);
    for (const std::string& address : destinations_) {
        try {
            CleanDestination_(address);
        } catch (const CLKCleanerException&) {
            throw;
        } catch (const CPellaxException& e) {
            CheckAbort_(&e);  // in a wait too
            // The destination could not be reached, listed or cleaned: said, where it would go
            // unmentioned.
            ReportConnectFailed_(address, e.GetMessage());
        } catch (...) {
            ReportConnectFailed_(address, std::string());
        }
    }
}

void CLKCleaner::CleanDestination_(const std::string& address) {
    CAlbumList albums;
    CLKImporter importer(sink_, std::string());
    Report(kInfo, kConnecting, address);
    importer.ConnectServer(address);
    Report(kInfo, kGettingAlbums);
    importer.GetAlbums(albums);
    Report(kInfo, kFoundAlbums, MessageCount(albums.size()));
    importer.Close();
    if (!albums.empty()) DeleteAlbums_(address, albums);
}

void CLKCleaner::DeleteAlbums_(const std::string& address, const CAlbumList& albums) {
    CGatewayConnection connection;  // its destructor disconnects
    connection.SetAbortToken(&abort_);
    connection.Connect(address, kRemoteControlPort, false);
    connection.Initialise(false, false, true, true);
    CBrowser& browser = connection.GetBrowser();
    int remaining = MessageCount(albums.size());
    for (const CAlbum& album : albums) {
        GWLogMsg(GWL_Debug, "%d Albums to go", remaining);
        Report(kInfo, kDeleting, album.GetDisplayName());
        try {
            browser.DeleteAlbum(album);
        } catch (const CPellaxException& e) {
            CheckAbort_(&e);
            Report(kError, kDeleteFailedText, e.GetMessage());
        } catch (...) {
            Report(kError, kDeleteFailed);
        }
        --remaining;
    }
}
