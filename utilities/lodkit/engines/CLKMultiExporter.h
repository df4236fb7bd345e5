// CLKMultiExporter: the exporter for several destinations. It drives one CLKExporter per
// destination that it could connect to: the filter keeps every album that some destination lacks
// (in ascending ID order), and each album goes to every destination in turn, where the one that
// lacks it receives it. A failing destination is a warning (one that stopped answering is left out
// for good); only the user's abort (CLKMultiExporterException 1) or the failure or loss of every
// destination (2) ends the work. Every message is followed by an abort check. Owns its exporters; borrows the
// sink. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engines/CExporterBase.h"
#include "engines/CLKExporter.h"
#include "messages/CLKResString.h"

class CLKMultiExporter : public CExporterBase {
  public:
    // sink must outlive this object.
    explicit CLKMultiExporter(COutputSink& sink);
    ~CLKMultiExporter() override = default;
    CLKMultiExporter(const CLKMultiExporter&) = delete;
    CLKMultiExporter& operator=(const CLKMultiExporter&) = delete;

    // Connects an exporter to each address in order, keeping those that connect; a warning names
    // each one that does not, and why (the run is then unfinished). Throws CLKMultiExporterException
    // 1 (abort) or 2 (none connected).
    void Connect(const std::vector<std::string>& addresses);
    // Stores the flag and gives it to every exporter connected so far.
    void SetNoDuplicates(bool noDuplicates) override;
    // Gives tracks to every exporter connected so far.
    void SetSourceTracks(SourceTracks tracks) override;
    // Replaces albums by those that at least one destination lacks, in ascending ID order; every
    // destination's filter reads albums as they are (CLKExporter::FindMissing). A destination
    // whose filter fails contributes nothing, with an error that names it.
    void FilterAlbums(CAlbumList& albums) override;
    // Gives each destination its own copy of album as passed here; a failure is a warning (the run
    // is then unfinished) and the next destination follows, except the user's abort (also a failure
    // that came of it). A destination that stopped answering in time is left out of the rest of
    // the run, with a warning naming it; when it was the last one, CLKMultiExporterException 2.
    // album itself is not changed.
    void ExportAlbum(CAlbum& album) override;
    // The exporters' texts, for each destination where album was to replace a copy.
    std::string NotReplaced(const CAlbum& album) override;
    std::string DestinationWithSerial(const std::string& serial) override;
    // Whether no destination is left.
    bool IsLost() const override { return exporters_.empty(); }

    // Formats message code with the inserts, sends it as type, then throws
    // CLKMultiExporterException 1 when the user has aborted.
    template <typename... Inserts>
    void Report(int type, int code, const Inserts&... inserts) {
        ReportV_(type, code, CResArgs{CResArg(inserts)...});
    }

  private:
    // Sends message code with args, and reason after it when reason is not empty.
    void ReportV_(int type, int code, const CResArgs& args, const std::string& reason = std::string());
    // The multi-exporter's rule for the user's abort: throws CLKMultiExporterException 1 when the
    // user has aborted, or when failure (one caught while it worked; null: none) is the user's abort.
    void CheckAbort_(const CPellaxException* failure = nullptr) const;

    CLKResString res_;                                     // messages 109-119
    std::vector<std::unique_ptr<CLKExporter>> exporters_;  // one per connected destination
    bool noDuplicates_ = false;                            // given to every exporter
};
