/*
 * Sends one export to several destinations, each through its own CLKExporter kept in exporters_.
 * Connect builds that list, and the setters pass their values on to it. FilterAlbums merges what
 * each destination lacks into one list. ExportAlbum then sends each album to every exporter in
 * turn and drops any exporter that IsLost. Every Report goes through ReportV_, which sends the
 * message and then checks for the user's abort, so each message is also a point where the run can
 * stop.
 */
#include "engines/CLKMultiExporter.h"

#include <cstdint>
#include <map>
#include <set>

#include "engines/CLKExporterException.h"
#include "engines/CLKMultiExporterException.h"
#include "messages/CMessageBases.h"

namespace {

// Message codes.
enum : int {
    kConnecting = 1,
    kConnectFailed = 2,
    kExporting = 4,
    kExportFailed = 5,
    kDestinationLost = 6,
    kFiltering = 8,
};

}  // namespace

CLKMultiExporter::CLKMultiExporter(COutputSink& sink)
    : CExporterBase(sink), res_(CMessageBases::multiExporter) {}

// Every message passes through here, so an abort shows up at the next report, even inside a loop
// that has no other check.
void CLKMultiExporter::ReportV_(int type, int code, const CResArgs& args, const std::string& reason) {
    SendFormatted(res_, type, code, args, reason);
    CheckAbort_();
}

void CLKMultiExporter::CheckAbort_(const CPellaxException* failure) const {
    // abort_ does the check itself; this only chooses the exception type that is thrown.
    abort_.ThrowIfAborted<CLKMultiExporterException>(failure);
}

void CLKMultiExporter::Connect(const std::vector<std::string>& addresses) {
    Report(kInfo, kConnecting);
    for (const std::string& address : addresses) {
        // Each address gets a fresh exporter; when its connection fails, the exporter is destroyed
        // at continue and never enters exporters_.
        auto exporter = std::make_unique<CLKExporter>(sink_);
        try {
            exporter->ConnectServer(address);
        } catch (const CLKExporterException& e) {
            // This runs before the warning, so an abort that caused the failure ends Connect
            // without a warning for that address.
            CheckAbort_(&e);
            sink_.MarkUnfinished();  // no album reaches it
            ReportV_(kWarning, kConnectFailed, CResArgs{CResArg(address)}, e.GetMessage());  // and why
            continue;
        } catch (...) {
            sink_.MarkUnfinished();
            Report(kWarning, kConnectFailed, address);
            continue;
        }
        exporters_.push_back(std::move(exporter));
    }
    // Also thrown when addresses is empty.
    if (exporters_.empty()) throw CLKMultiExporterException(CLKMultiExporterCodes::kNoneConnected);
}

void CLKMultiExporter::SetNoDuplicates(bool noDuplicates) {
    noDuplicates_ = noDuplicates;
    for (auto& exporter : exporters_) exporter->SetNoDuplicates(noDuplicates);
}

void CLKMultiExporter::SetSourceTracks(SourceTracks tracks) {
    for (auto& exporter : exporters_) exporter->SetSourceTracks(tracks);
}

std::string CLKMultiExporter::NotReplaced(const CAlbum& album) {
    std::string texts;
    for (auto& exporter : exporters_) {
        const std::string text = exporter->NotReplaced(album);
        if (text.empty()) continue;
        // Only non-empty texts are joined, with a line break and tab between them: "a", "" and "b"
        // give "a\r\n\tb"; when all are empty the result is empty.
        if (!texts.empty()) texts += "\r\n\t";
        texts += text;
    }
    return texts;
}

std::string CLKMultiExporter::DestinationWithSerial(const std::string& serial) {
    // The first destination in connection order that reports the serial answers.
    for (auto& exporter : exporters_) {
        std::string address = exporter->DestinationWithSerial(serial);
        if (!address.empty()) return address;
    }
    return std::string();
}

void CLKMultiExporter::FilterAlbums(CAlbumList& albums) {
    Report(kInfo, kFiltering);
    std::set<std::uint32_t> missing;  // the IDs some destination lacks
    for (auto& exporter : exporters_) {
        try {
            const std::set<std::uint32_t> lacked = exporter->FindMissing(albums);
            // A union: an ID stays when any one destination lacks it.
            missing.insert(lacked.begin(), lacked.end());
        } catch (const CLKExporterException& e) {
            CheckAbort_(&e);
            Send(kError, e.GetMessage());  // this destination contributes nothing
        } catch (...) {
            // An unknown failure also leaves this destination's IDs out, but sends no message.
            CheckAbort_();
        }
    }
    std::map<std::uint32_t, CAlbum> byId;  // in ascending ID order; a later album of an ID replaces
    for (CAlbum& album : albums) {
        // Albums whose ID no destination lacks are dropped, and a moved-from entry is removed by
        // the clear below. IDs [7, 3, 7] with missing {7} leave one album, the second 7.
        if (missing.count(album.GetID()) != 0) byId.insert_or_assign(album.GetID(), std::move(album));
    }
    albums.clear();
    for (auto& entry : byId) albums.push_back(std::move(entry.second));
}

void CLKMultiExporter::ExportAlbum(CAlbum& album) {
    bool lost = false;  // a destination was left out during this album
    for (auto it = exporters_.begin(); it != exporters_.end();) {
        CLKExporter& exporter = **it;
        const std::string& destination = exporter.GetDestination();
        Report(kInfo, kExporting, destination);
        CAlbum copy = album;  // each looks the album up by the ID its filter recorded
        std::string failure;
        try {
            exporter.ExportAlbum(copy);
            // On success, move straight to the next destination; the handling below runs only
            // after a catch.
            ++it;
            continue;
        } catch (const CPellaxException& e) {
            CheckAbort_(&e);  // also what the abort stopped
            failure = e.GetMessage();
        } catch (...) {
            CheckAbort_();
        }
        sink_.MarkUnfinished();  // the album did not reach this destination
        // A destination that still answers stays for the next album.
        if (!exporter.IsLost()) {
            Report(kWarning, kExportFailed, destination, failure);
            ++it;
            continue;
        }
        // It stopped answering: asked again it would cost its time-out on every album.
        Report(kWarning, kDestinationLost, destination, failure);
        // erase returns the following exporter, so the loop continues without advancing it.
        it = exporters_.erase(it);
        lost = true;
    }
    // Throws only when this album lost the last destination; a list that was already empty, or
    // failures that lose no destination, do not throw.
    if (lost && exporters_.empty()) throw CLKMultiExporterException(CLKMultiExporterCodes::kNoneConnected);
}
