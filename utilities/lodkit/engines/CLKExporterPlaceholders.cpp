// CLKExporter's placeholder and leftover part: the tracks without media an upload sent, and those an
// earlier transfer left, removed with their paced attempts (CLKExporter.h).
#include <algorithm>
#include <chrono>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "connection/CBrowser.h"
#include "engines/CLKExporter.h"
#include "engines/CLKExporterMessages.h"
#include "messages/LKServerText.h"
#include "settings/CLKSettings.h"

namespace {

// How often a pause looks at the user's abort.
constexpr std::chrono::milliseconds kAbortPoll{100};

}  // namespace

void CLKExporter::RemoveLeftovers_(const CAlbum& there, std::vector<CTrack> left) {
    if (DeleteTracks_(left)) return;
    if (!DropGone_(there, left) || !left.empty()) LeaveTracks_(there, left);
}

void CLKExporter::RemovePlaceholders_(CAlbum& album) {
    Report(kInfo, false, kRemovingPlaceholders);
    std::vector<CTrack> left;
    for (const CTrack& track : album.GetTracks()) {
        if (!track.GetHasMedia()) left.push_back(track);
    }
    try {
        for (int attempt = 1;; ++attempt) {
            gateway_.Disconnect();
            PauseUnlessAborted_(CLKSettings::Get().placeholderRetryPauseMs);
            ConnectServer(destination_);              // its first message sees an abort
            if (attempt > 1) DropGone_(album, left);  // what a lost answer may have hidden
            if (DeleteTracks_(left)) return;
            // A deletion the server carried out whose answer was lost or late ("No such track").
            if (DropGone_(album, left) && left.empty()) return;
            if (gateway_.IsLost()) break;  // it stopped answering: not asked again
            Report(kWarning, true, kRetryingRemoval);
            if (attempt == kRemovalAttempts) break;
        }
    } catch (const CLKExporterException& e) {
        // The album is whole: what stops the removal leaves it, with the placeholders named.
        LeaveTracks_(album, left);
        if (e.IsUserAbort()) throw;
        return;
    }
    LeaveTracks_(album, left);
}

void CLKExporter::PauseUnlessAborted_(unsigned ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (auto now = std::chrono::steady_clock::now(); now < end && !abort_.IsAborted();
         now = std::chrono::steady_clock::now()) {
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kAbortPoll, end - now));
    }
}

bool CLKExporter::DeleteTracks_(std::vector<CTrack>& left) {
    // A track deleted by an earlier attempt is not asked for again: the server no longer has it.
    for (auto it = left.begin(); it != left.end();) {
        try {
            gateway_.GetBrowser().DeleteTrack(*it);
            it = left.erase(it);
        } catch (const CPellaxException& e) {
            if (e.IsUserAbort()) throw;
            ++it;
        } catch (...) {
            ++it;
        }
    }
    return left.empty();
}

bool CLKExporter::DropGone_(const CAlbum& album, std::vector<CTrack>& left) {
    CAlbum listed;
    listed.SetID(album.GetID());
    listed.SetTitle(album.GetTitle());
    try {
        gateway_.GetBrowser().ListAlbumTracks(listed);
    } catch (...) {
        return false;
    }
    std::set<std::uint32_t> held;
    for (const CTrack& track : listed.GetTracks()) held.insert(track.GetServerId());
    left.erase(std::remove_if(left.begin(), left.end(),
                              [&](const CTrack& track) { return held.count(track.GetServerId()) == 0; }),
               left.end());
    return true;
}

void CLKExporter::LeaveTracks_(const CAlbum& album, const std::vector<CTrack>& left) {
    for (const CTrack& track : left)
        Report(kWarning, false, kTrackLeft, LKServerText(track.GetName()), LKServerText(album.GetTitle()),
               destination_);
    if (!left.empty()) sink_.MarkUnfinished();
}
