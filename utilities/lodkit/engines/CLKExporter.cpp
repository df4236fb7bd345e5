#include "engines/CLKExporter.h"

#include <algorithm>
#include <exception>
#include <set>
#include <utility>

#include "connection/CBrowser.h"
#include "connection/CBrowserException.h"
#include "connection/CTransferForwarder.h"
#include "engines/CLKAlbumMatcher.h"
#include "engines/CLKExporterException.h"
#include "engines/CLKExporterMessages.h"
#include "engines/LKEngineSteps.h"
#include "messages/CMessageBases.h"
#include "messages/LKServerText.h"
#include "messages/LKWrapped.h"

namespace {

// The parts of the warnings about a possible copy that stands for no album (Warnings 93 and 94):
// its CDDB id, where it has one, and that it is identical to the album held there.
constexpr const char* kCddbIdPart = ", and its CDDB id is ";
constexpr const char* kIdenticalPart = " It and the album held there are identical copies.";

// What a track without media is uploaded as: a placeholder of Type 1, 1 s (16000 bytes by its
// estimate, as its file holds), which a later run can tell by its details.
constexpr int kPlaceholderType = 1;
constexpr int kPlaceholderLength = 1;

// Whether now, an album's tracks after its fetch, has a file for every track of then, the same
// album's tracks as the filter judged them, that had media.
bool FetchedWhole(const CTrackList& now, const CTrackList& then) {
    if (now.size() != then.size()) return false;
    for (std::size_t k = 0; k < now.size(); ++k) {
        if (then[k].GetHasMedia() && !now[k].GetHasMedia()) return false;
    }
    return true;
}

// What a track opener threw, carried past the export's own handling.
struct OpenerFailure {
    std::exception_ptr inner;
};

bool IsAlbumExists(const CPellaxException& e) {
    return dynamic_cast<const CBrowserException*>(&e) != nullptr &&
           e.GetCode() == CBrowserCodes::kAlbumExists;
}

}  // namespace

CLKExporter::CLKExporter(COutputSink& sink) : CExporterBase(sink), res_(CMessageBases::exporter) {
    gateway_.SetAbortToken(&abort_);  // every wait ends at Ctrl-C
}

void CLKExporter::ReportV_(int type, bool checkAbort, int code, const CResArgs& args) {
    SendFormatted(res_, type, code, args);
    if (checkAbort) CheckAbort();
}

void CLKExporter::CheckAbort(const CPellaxException* failure) const {
    abort_.ThrowIfAborted<CLKExporterException>(failure);
}

void CLKExporter::ConnectServer(const std::string& address) {
    destination_ = address;
    RunWrappedPassing<CLKExporterException>(
        [&] {
            Open_(true, true);
            Report(kInfo, true, kConnectionCompleted);
        },
        [&] { return CLKExporterException(CLKExporterCodes::kConnectFailed, address); });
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
    const std::set<std::uint32_t> wanted = FindMissing(albums);
    albums.erase(std::remove_if(albums.begin(), albums.end(),
                                [&](const CAlbum& album) { return wanted.count(album.GetID()) == 0; }),
                 albums.end());
}

std::set<std::uint32_t> CLKExporter::FindMissing(const CAlbumList& albums) {
    // The transfer connection the destination's CDDB ids are read over closes however the filter
    // ends, before a failure is judged.
    struct Closing {
        CGatewayConnection& gateway;
        ~Closing() { gateway.CloseTransfer(); }
    };
    try {
        Report(kInfo, false, kFiltering);
        const Closing closing{gateway_};
        ConnectTransfer();
        CAlbumList existing;
        CBrowser& browser = gateway_.GetBrowser();
        browser.GetAlbums(existing);
        CLKAlbumMatcher matcher(std::move(existing), {noDuplicates_, namesByTracks_});
        const std::vector<CLKAlbumMatcher::Match> matches =
            matcher.MatchAll(albums, sourceTracks_, [&](CAlbum& album) { browser.GetAlbumTracks(album); });
        std::set<std::uint32_t> wanted;  // the IDs of the albums that go
        for (std::size_t s = 0; s < albums.size(); ++s) {
            if (matches[s].there == CLKAlbumMatcher::Match::kNone) {
                wanted.insert(albums[s].GetID());
            } else {
                Settle_(albums[s], matcher.SourceTracks(s), matcher.There(matches[s].there), matches[s].copy,
                        &wanted);
            }
        }
        for (const CLKAlbumMatcher::Unheld& unheld : matcher.UnheldCopies()) {
            // Left as it is, nothing of it removed: the operator can tell which it is.
            const CAlbum& there = matcher.There(unheld.there);
            const std::string id =
                there.GetCDDBID().empty() ? std::string() : kCddbIdPart + LKServerText(there.GetCDDBID());
            Report(kWarning, false, unheld.severalDiscs ? kCopyOfSeveral : kCopyOfHeld,
                   there.GetDisplayName(), destination_, MessageCount(there.GetTracks().size()), id,
                   unheld.identical ? kIdenticalPart : "");
            sink_.MarkUnfinished();
        }
        toExport_.insert(wanted.begin(), wanted.end());
        return wanted;
    } catch (const CLKExporterException&) {
        throw;
    } catch (const CPellaxException& e) {
        CheckAbort(&e);
        throw FilterFailure_(e.GetMessage());
    } catch (...) {
        CheckAbort();
        throw FilterFailure_("");
    }
}

CLKExporterException CLKExporter::FilterFailure_(const std::string& inner) {
    std::string text;
    res_.Format(text, kFilterFailed, destination_);
    LKAppendReason(text, inner);
    CLKExporterException failure(CLKExporterCodes::kExportFailed);
    failure.SetMessage(text);
    return failure;
}

void CLKExporter::Settle_(const CAlbum& album, const CTrackList& tracks, const CAlbum& there,
                          const LKCopyCheck& copy, std::set<std::uint32_t>* wanted) {
    if (copy.kind == LKCopyKind::kCutShort) {
        Report(kWarning, false, kIncomplete, album.GetDisplayName(), MessageCount(copy.held),
               MessageCount(copy.wanted), destination_);
        wanted->insert(album.GetID());
        toReplace_.insert_or_assign(album.GetID(), Replacement{there, tracks});
        return;
    }
    if (copy.kind == LKCopyKind::kUnsure) {
        // Held, and nothing of it removed: the operator can tell what it is.
        Report(kWarning, false, kUnsure, album.GetDisplayName(), destination_);
        sink_.MarkUnfinished();
        return;
    }
    std::vector<CTrack> left;
    if (copy.kind == LKCopyKind::kSame || copy.kind == LKCopyKind::kSubset) {
        for (std::size_t i : copy.placeholders) left.push_back(there.GetTracks()[i]);
    }
    if (left.empty()) {
        Report(kWarning, false, kAlreadyTransferred, album.GetDisplayName());
        return;
    }
    Report(kWarning, false, kLeftovers, album.GetDisplayName(), MessageCount(left.size()), destination_);
    RemoveLeftovers_(there, std::move(left));
}

std::string CLKExporter::AlbumText_(int code, const CAlbum& album) {
    std::string text;
    res_.Format(text, code, LKServerText(album.GetTitle()), destination_);
    return text;
}

CLKExporterException CLKExporter::Failure_(const CAlbum& album, const std::string& text,
                                           const std::string& inner) {
    CLKExporterException failure(CLKExporterCodes::kExportFailed, album.GetDisplayName());
    std::string message = LKWithReason(failure.GetMessage(), text);
    LKAppendReason(message, inner);
    failure.SetMessage(message);
    return failure;
}

std::string CLKExporter::NotReplaced(const CAlbum& album) {
    if (toReplace_.count(album.GetID()) == 0) return std::string();
    return AlbumText_(kNotReplaced, album);
}

std::string CLKExporter::DestinationWithSerial(const std::string& serial) {
    if (serial.empty() || gateway_.GetSerialNumber() != serial) return std::string();
    return destination_;
}

CLKExporter::Held CLKExporter::Holds_(const CAlbum& album) {
    auto read = [&] {
        CAlbumList albums;
        gateway_.GetBrowser().GetAlbums(albums);
        return std::any_of(albums.begin(), albums.end(),
                           [&](const CAlbum& a) { return a.GetID() == album.GetID(); })
                   ? Held::kThere
                   : Held::kGone;
    };
    try {
        return read();
    } catch (...) {
    }
    try {
        Open_(false, false);  // the connection the failure lost
        return read();
    } catch (...) {
    }
    return Held::kUnknown;
}

void CLKExporter::ReplaceCopy_(const CAlbum& album, const Replacement& r) {
    if (!FetchedWhole(album.GetTracks(), r.source))
        throw Failure_(album, AlbumText_(kNotReplaced, album), std::string());
    std::string inner;
    try {
        gateway_.GetBrowser().DeleteAlbum(r.there);
        return;
    } catch (const CPellaxException& e) {
        inner = e.GetMessage();
    } catch (...) {
    }
    CheckAbort();
    switch (Holds_(r.there)) {
        case Held::kGone:
            return;  // deleted; only its answer was lost
        case Held::kThere:
            throw Failure_(album, AlbumText_(kNotReplaced, album), inner);
        case Held::kUnknown:
            throw Failure_(album, AlbumText_(kMayStay, r.there), inner);
    }
}

void CLKExporter::ExportAlbum(CAlbum& album) {
    if (toExport_.count(album.GetID()) == 0) return;
    bool replaced = false;  // the incomplete copy it replaces was deleted
    auto replacing = toReplace_.find(album.GetID());
    if (replacing != toReplace_.end()) {
        const Replacement r = std::move(replacing->second);
        toReplace_.erase(replacing);
        ReplaceCopy_(album, r);
        replaced = true;
    }
    bool created = false, sent = false;
    try {
        Export_(album, &created, &sent);
    } catch (const OpenerFailure& failure) {
        Abandon_(album, created, sent, replaced, nullptr);
        CheckAbort();  // the user's abort, whatever the opener met meanwhile (a decryption it ended)
        std::rethrow_exception(failure.inner);
    } catch (const CLKExporterException& e) {
        CLKExporterException failure =
            abort_.EndedByAbort(&e) ? CLKExporterException(CLKExporterCodes::kAborted) : e;
        Abandon_(album, created, sent, replaced, &failure);
        throw failure;
    } catch (const CPellaxException& e) {
        if (IsAlbumExists(e)) {
            gateway_.CloseTransfer();
            Report(kWarning, false, kAlreadyTransferred, album.GetDisplayName());
            return;
        }
        CLKExporterException failure = ExportFailure_(album, &e);
        Abandon_(album, created, sent, replaced, &failure);
        throw failure;
    } catch (...) {
        CLKExporterException failure = ExportFailure_(album, nullptr);
        Abandon_(album, created, sent, replaced, &failure);
        throw failure;
    }
}

CLKExporterException CLKExporter::ExportFailure_(const CAlbum& album, const CPellaxException* inner) {
    // A failure that came of the user's abort (a transfer or a wait it stopped) is the abort.
    if (abort_.EndedByAbort(inner)) return CLKExporterException(CLKExporterCodes::kAborted);
    CLKExporterException failure(CLKExporterCodes::kExportFailed, album.GetDisplayName());
    if (inner != nullptr) failure.AppendInner(*inner);
    return failure;
}

void CLKExporter::Abandon_(CAlbum& album, bool created, bool sent, bool replaced, CPellaxException* failure) {
    gateway_.CloseTransfer();
    bool gone = !created;
    if (created && !sent) {
        // After the user's abort, wherever it was noticed, and on a destination that stopped
        // answering, nothing more is asked; otherwise the album is removed.
        if (abort_.EndedByAbort(failure) || gateway_.IsLost() || gateway_.IsAbandoned()) {
            LeaveAlbum_(album);
        } else {
            gone = RemoveAlbum(album);
        }
    }
    if (!gone || !replaced) return;
    CPellaxException removed;
    removed.SetMessage(AlbumText_(kCopyRemoved, album));
    if (failure != nullptr && !failure->IsUserAbort()) {
        failure->AppendInner(removed);
    } else {
        Send(kWarning, removed.GetMessage());  // the abort's own text says nothing more
    }
}

void CLKExporter::LeaveAlbum_(const CAlbum& album) {
    // The next run knows a copy cut short by its CDDB id, or by its names where they count.
    const bool known = !album.GetCDDBID().empty() || noDuplicates_;
    Send(kWarning, AlbumText_(known ? kLeftAsSent : kLeftUnknown, album));
    sink_.MarkUnfinished();
}

void CLKExporter::Export_(CAlbum& album, bool* created, bool* sent) {
    ConnectTransfer();
    Report(kInfo, true, kCreatingAlbum, album.GetDisplayName());
    if (!CreateAlbum_(album, created)) return;
    const bool placeholders = SendTracks_(album);
    EndChanges_(album);
    *sent = true;
    if (placeholders) RemovePlaceholders_(album);
}

void CLKExporter::EndChanges_(const CAlbum& album) {
    if (gateway_.CloseTransfer() == 0 || !gateway_.IsLost()) return;
    CLKExporterException failure(CLKExporterCodes::kExportFailed, album.GetDisplayName());
    CPellaxException why;
    why.SetMessage(gateway_.GetTransferError());
    failure.AppendInner(why);
    throw failure;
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
        if (e.GetCode() != CBrowserCodes::kAlbumExists) throw;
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
        const platform::File media = OpenTrack_(track, i + 1, count);  // sent from when it is open
        Report(kInfo, true, kSending, track.GetDisplayName(), i + 1, count);
        if (!track.GetHasMedia()) {
            track.SetType(kPlaceholderType);
            track.SetLength(kPlaceholderLength);
        }
        CTransferForwarder forwarder(&sink_, label);
        gateway_.GetBrowser().AddTrack(album, track, &forwarder, media.IsOpen() ? &media : nullptr);
        sink_.Progress(label, kProgressEnd);
        placeholders = placeholders || !track.GetHasMedia();
    }
    return placeholders;
}

platform::File CLKExporter::OpenTrack_(CTrack& track, int index, int count) {
    if (!opener_) return platform::File();
    try {
        return opener_(track, index, count);
    } catch (...) {
        throw OpenerFailure{std::current_exception()};
    }
}

bool CLKExporter::RemoveAlbum(CAlbum& album) {
    // An abort the user asked for meanwhile does not stop the removal: the album would stay half
    // written on a destination that answers.
    const CGatewayConnection::AbortIgnored finishing(gateway_);
    std::string inner;
    try {
        Report(kInfo, false, kRemovingAlbum, LKServerText(album.GetTitle()));
        Open_(false, false);
        gateway_.GetBrowser().DeleteAlbum(album);
        return true;
    } catch (const CPellaxException& e) {
        inner = e.GetMessage();
    } catch (...) {
    }
    if (gateway_.IsLost()) {  // it stopped answering meanwhile: asked nothing more
        LeaveAlbum_(album);
        return false;
    }
    // Said as it is: a deletion whose answer was lost may have been carried out.
    const Held held = Holds_(album);
    if (held == Held::kGone) return true;
    std::string text = AlbumText_(held == Held::kThere ? kNotRemoved : kMayStay, album);
    LKAppendReason(text, inner);
    Send(kError, text);
    return false;
}
