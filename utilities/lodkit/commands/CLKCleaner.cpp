#include "CLKCleaner.h"

#include "CAlbumList.h"
#include "CGatewayConnection.h"
#include "CLKCleanerException.h"
#include "CLKImporter.h"
#include "CLKImporterException.h"
#include "CMessageBases.h"
#include "GWLog.h"
#include "LKEngineSteps.h"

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
    kConnectFailedText = 8,
    kConnectFailed = 9,
};

}  // namespace

CLKCleaner::CLKCleaner(COutputSink& sink) : CReporter(sink), res_(CMessageBases::cleaner) {}

void CLKCleaner::ReportV_(int type, int code, const CResArgs& args) {
    SendFormatted(res_, type, code, args);
    if (sink_.IsAborted()) throw CLKCleanerException(CLKCleanerCodes::kAborted);
}

void CLKCleaner::Run() {
    Report(kInfo, kStarted);
    for (const std::string& address : destinations_) {
        try {
            CleanDestination_(address);
        } catch (const CLKCleanerException&) {
            throw;
        } catch (const CLKImporterException& e) {
            if (e.IsUserAbort()) throw CLKCleanerException(CLKCleanerCodes::kAborted);
            // The destination could not be reached or listed: said, where it would go unmentioned.
            Report(kError, kConnectFailedText, e.GetMessage());
        } catch (const CPellaxException& e) {
            if (e.IsUserAbort()) throw CLKCleanerException(CLKCleanerCodes::kAborted);  // in a wait
            Report(kError, kConnectFailedText, e.GetMessage());
        } catch (...) {
            Report(kError, kConnectFailed, address);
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
    connection.SetAbortCheck([this] { return sink_.IsAborted(); });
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
            if (e.IsUserAbort()) throw CLKCleanerException(CLKCleanerCodes::kAborted);
            Report(kError, kDeleteFailedText, e.GetMessage());
        } catch (...) {
            Report(kError, kDeleteFailed);
        }
        --remaining;
    }
}
