#include "CLKExporter.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "CBrowser.h"
#include "CBrowserException.h"
#include "CLKExporterException.h"
#include "CLKSettings.h"
#include "CMessageBases.h"
#include "CTransferForwarder.h"
#include "LKEngineSteps.h"
#include "LKServerText.h"
#include "LKWrapped.h"

namespace {

// Message codes (the opening steps' are in LKEngineSteps.h).
enum : int {
    kConnectingTransfer = 7,
    kCreatingAlbum = 9,
    kSending = 10,
    kAlreadyTransferred = 11,
    kProgressLabel = 12,
    kConnectionCompleted = 13,
    kRemovingPlaceholders = 16,
    kRemovingAlbum = 18,
    kFiltering = 21,
    kFilterFailed = 22,
    kAlreadyExported = 23,
    kRetryingRemoval = 24,
    kIncomplete = 25,
    kNotRemoved = 26,
};

// CLKExporterException codes.
enum : int {
    kAborted = CLKExporterCodes::kAborted,
    kConnectFailed = 2,
    kExportFailed = 3,
};

// How often a pause looks at the user's abort.
constexpr std::chrono::milliseconds kAbortPoll{100};

// The browser's code for an album that exists on the server already.
constexpr int kBrowserAlbumExists = 7;

bool IsAlbumExists(const CPellaxException& e) {
    return dynamic_cast<const CBrowserException*>(&e) != nullptr && e.GetCode() == kBrowserAlbumExists;
}

}  // namespace

CLKExporter::CLKExporter(COutputSink& sink) : CExporterBase(sink), res_(CMessageBases::exporter) {
    gateway_.SetAbortCheck([this] { return sink_.IsAborted(); });  // every wait ends at Ctrl-C
}

void CLKExporter::ReportV_(int type, bool checkAbort, int code, const CResArgs& args) {
    SendFormatted(res_, type, code, args);
    if (checkAbort && sink_.IsAborted()) throw CLKExporterException(kAborted);
}

void CLKExporter::ConnectServer(const std::string& address) {
    destination_ = address;
    RunWrappedPassing<CLKExporterException>(
        [&] {
            Open_(true, true);
            Report(kInfo, true, kConnectionCompleted);
        },
        [&] { return CLKExporterException(kConnectFailed, address); });
}

void CLKExporter::Open_(bool wake, bool checkAbort) {
    // The standby message is the one opening step without an abort check.
    auto report = [&](int type, int code, const std::string& insert) {
        Report(type, checkAbort && code != kOpenStandbyCheck, code, insert);
    };
    OpenServer(gateway_, sink_, destination_, false, wake, report);
}

void CLKExporter::ConnectTransfer() {
    Report(kInfo, true, kConnectingTransfer);
    gateway_.ConnectTransfer();
}

void CLKExporter::FilterAlbums(CAlbumList& albums) {
    try {
        Report(kInfo, false, kFiltering);
        ConnectTransfer();  // the destination's CDDB ids are read over it
        CAlbumList existing;
        gateway_.GetBrowser().GetAlbums(existing);
        std::set<std::uint32_t> wanted;  // the IDs of the albums that go, in the source list
        CAlbumList matched;
        std::vector<std::pair<const CAlbum*, CAlbum>> incomplete;  // source album, its destination copy
        for (const CAlbum& album : albums) {
            std::optional<CAlbum> match = TakeMatch_(album, existing);
            if (!match) {
                wanted.insert(album.GetID());
            } else if (IsIncomplete_(album, *match)) {
                incomplete.emplace_back(&album, std::move(*match));
            } else {
                matched.push_back(album);
            }
        }
        for (const CAlbum& album : matched)
            Report(kWarning, false, kAlreadyTransferred, album.GetDisplayName());
        for (auto& [album, there] : incomplete) {
            if (RemoveIncomplete_(*album, there)) wanted.insert(album->GetID());
        }
        CAlbumList kept;
        for (const CAlbum& album : albums) {
            if (wanted.count(album.GetID()) == 0) continue;
            toExport_.insert_or_assign(album.GetID(), album);
            kept.push_back(album);
        }
        albums = std::move(kept);
        gateway_.CloseTransfer();
    } catch (const CLKExporterException&) {
        gateway_.CloseTransfer();
        throw;
    } catch (const CPellaxException& e) {
        gateway_.CloseTransfer();
        if (e.IsUserAbort()) throw CLKExporterException(kAborted);
        throw FilterFailure_(e.GetMessage());
    } catch (...) {
        gateway_.CloseTransfer();
        throw FilterFailure_("");
    }
}

CLKExporterException CLKExporter::FilterFailure_(const std::string& inner) {
    std::string text;
    res_.Format(text, kFilterFailed, destination_);
    if (!inner.empty()) text += "\r\n\t" + inner;
    CLKExporterException failure(kExportFailed);
    failure.SetMessage(text);
    return failure;
}

std::optional<CAlbum> CLKExporter::TakeMatch_(const CAlbum& album, CAlbumList& existing) const {
    auto matches = [&](const CAlbum& other) {
        if (!album.GetCDDBID().empty()) return other.GetCDDBID() == album.GetCDDBID();
        return noDuplicates_ && other.GetTitle() == album.GetTitle() &&
               other.GetArtist() == album.GetArtist() && other.GetGenre() == album.GetGenre();
    };
    auto it = std::find_if(existing.begin(), existing.end(), matches);
    if (it == existing.end()) return std::nullopt;
    CAlbum match = std::move(*it);
    existing.erase(it);
    return match;
}

bool CLKExporter::IsIncomplete_(const CAlbum& album, const CAlbum& there) {
    const std::size_t want = sourceTracks_ ? sourceTracks_(album) : album.GetTracks().CountWithMedia();
    if (want == 0) return false;
    const std::size_t held = gateway_.GetBrowser().CountMediaTracks(there);
    if (held >= want) return false;
    Report(kWarning, false, kIncomplete, album.GetDisplayName(), static_cast<int>(held),
           static_cast<int>(want), destination_);
    return true;
}

bool CLKExporter::RemoveIncomplete_(const CAlbum& album, const CAlbum& there) {
    try {
        gateway_.GetBrowser().DeleteAlbum(there);
        return true;
    } catch (const CPellaxException& e) {
        if (e.IsUserAbort()) throw;
        ReportNotRemoved_(album, e.GetMessage());
    }
    return false;
}

void CLKExporter::ReportNotRemoved_(const CAlbum& album, const std::string& inner) {
    std::string text;
    res_.Format(text, kNotRemoved, LKServerText(album.GetTitle()), destination_);
    if (!inner.empty()) text += "\r\n\t" + inner;
    Send(kError, text);
}

void CLKExporter::ExportAlbum(CAlbum& album) {
    if (toExport_.count(album.GetID()) == 0) return;
    bool created = false;
    auto abandon = [&] {
        gateway_.CloseTransfer();
        // A destination that stopped answering is not asked again: the album stays there, and a
        // later run's filter finds it incomplete.
        if (created && !gateway_.IsLost()) RemoveAlbum(album);
    };
    try {
        Export_(album, &created);
    } catch (const CLKExporterException&) {
        abandon();
        throw;
    } catch (const CPellaxException& e) {
        if (IsAlbumExists(e)) {
            gateway_.CloseTransfer();
            Report(kWarning, false, kAlreadyTransferred, album.GetDisplayName());
            return;
        }
        abandon();
        CLKExporterException failure(kExportFailed, album.GetDisplayName());
        failure.AppendInner(e);
        throw failure;
    } catch (...) {
        abandon();
        throw CLKExporterException(kExportFailed, album.GetDisplayName());
    }
}

void CLKExporter::Export_(CAlbum& album, bool* created) {
    ConnectTransfer();
    Report(kInfo, true, kCreatingAlbum, album.GetDisplayName());
    if (!CreateAlbum_(album, created)) return;
    const bool placeholders = SendTracks_(album);
    gateway_.CloseTransfer();
    if (placeholders) RemovePlaceholders_(album);
}

bool CLKExporter::CreateAlbum_(CAlbum& album, bool* created) {
    const std::uint32_t sourceId = album.GetID();
    album.SetID(0);  // the browser gives it the destination's id once the album is made there
    auto settle = [&] {
        *created = album.GetID() != 0;
        if (!*created) album.SetID(sourceId);
    };
    try {
        gateway_.GetBrowser().CreateAlbum(album);
    } catch (const CBrowserException& e) {
        settle();
        if (e.GetCode() != kBrowserAlbumExists) throw;
        Report(kWarning, true, kAlreadyExported, album.GetDisplayName());
        gateway_.CloseTransfer();
        return false;
    } catch (...) {
        settle();
        throw;
    }
    *created = true;
    return true;
}

bool CLKExporter::SendTracks_(CAlbum& album) {
    std::string label;
    res_.Format(label, kProgressLabel);
    CTrackList& tracks = album.GetTracks();
    const int count = MessageCount(tracks.size());
    bool placeholders = false;
    for (int i = 0; i < count; ++i) {
        CTrack& track = tracks[static_cast<std::size_t>(i)];
        Report(kInfo, true, kSending, track.GetDisplayName(), i + 1, count);
        CTransferForwarder forwarder(&sink_, label);
        gateway_.GetBrowser().AddTrack(album, track, &forwarder);
        sink_.Progress(label, kProgressEnd);
        placeholders = placeholders || !track.GetHasMedia();
    }
    return placeholders;
}

void CLKExporter::RemovePlaceholders_(CAlbum& album) {
    Report(kInfo, false, kRemovingPlaceholders);
    std::vector<const CTrack*> left;
    for (const CTrack& track : album.GetTracks()) {
        if (!track.GetHasMedia()) left.push_back(&track);
    }
    for (int attempt = 1;; ++attempt) {
        gateway_.Disconnect();
        PauseUnlessAborted_(CLKSettings::Get().placeholderRetryPauseMs);
        ConnectServer(destination_);  // a failure here fails the export at once; its first message
                                      // sees an abort
        if (DeleteTracks_(left)) return;
        Report(kWarning, true, kRetryingRemoval);
        if (attempt == kRemovalAttempts) throw CLKExporterException(kExportFailed, album.GetDisplayName());
    }
}

void CLKExporter::PauseUnlessAborted_(unsigned ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (auto now = std::chrono::steady_clock::now(); now < end && !sink_.IsAborted();
         now = std::chrono::steady_clock::now()) {
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kAbortPoll, end - now));
    }
}

bool CLKExporter::DeleteTracks_(std::vector<const CTrack*>& left) {
    try {
        // A track deleted by an earlier attempt is not asked for again: the server no longer has it.
        while (!left.empty()) {
            gateway_.GetBrowser().DeleteTrack(*left.front());
            left.erase(left.begin());
        }
        return true;
    } catch (const CPellaxException& e) {
        if (e.IsUserAbort()) throw;
        return false;
    } catch (...) {
        return false;
    }
}

void CLKExporter::RemoveAlbum(CAlbum& album) {
    try {
        Report(kInfo, false, kRemovingAlbum, LKServerText(album.GetTitle()));
        // An abort the user asked for meanwhile does not stop the removal: the album would stay
        // half written on the destination.
        const CGatewayConnection::AbortIgnored finishing(gateway_);
        Open_(false, false);
        gateway_.GetBrowser().DeleteAlbum(album);
    } catch (const CPellaxException& e) {
        ReportNotRemoved_(album, e.GetMessage());
    } catch (...) {
        ReportNotRemoved_(album, "");
    }
}
