// CLKCleaner: the Clean command. For each destination in turn it lists the albums through an
// importer, then deletes them one by one over a connection of its own. A deletion that fails is
// an error and the next album follows; a destination that cannot be reached, listed or connected
// for the deletions is an error and the next destination follows. Every message is followed by a
// check for the user's abort, which ends the command (CLKCleanerException 1). Borrows the sink;
// each destination's connections live for its turn only. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "messages/CLKResString.h"
#include "messages/CPellaxException.h"
#include "output/CReporter.h"

class CAlbumList;

class CLKCleaner : public CReporter {
  public:
    // sink must outlive this object.
    explicit CLKCleaner(COutputSink& sink);

    void SetDestinations(const std::vector<std::string>& destinations) { destinations_ = destinations; }

    // Deletes every album of every destination. Throws CLKCleanerException 1 (the user's abort)
    // and nothing else.
    void Run();

    // Formats message code with the inserts and sends it as type, then throws
    // CLKCleanerException 1 when the user has aborted.
    template <typename... Inserts>
    void Report(int type, int code, const Inserts&... inserts) {
        ReportV_(type, code, CResArgs{CResArg(inserts)...});
    }

  private:
    // Sends message code with args, and reason after it when reason is not empty.
    void ReportV_(int type, int code, const CResArgs& args, const std::string& reason = std::string());
    // The command's rule for the user's abort: throws CLKCleanerException 1 when the user has
    // aborted, or when failure (one caught while it worked; null: none) is the user's abort.
    void CheckAbort_(const CPellaxException* failure = nullptr) const;
    // The error that address could not be reached, listed or connected for the deletions: the
    // address, then why (nothing when reason is empty).
    void ReportConnectFailed_(const std::string& address, const std::string& reason);
    // Lists and deletes the albums of one destination; its failures pass on.
    void CleanDestination_(const std::string& address);
    // Deletes albums over a new connection to address; a failed deletion is reported.
    void DeleteAlbums_(const std::string& address, const CAlbumList& albums);

    CLKResString res_;                       // messages 131-139
    std::vector<std::string> destinations_;  // in command-line order
};
