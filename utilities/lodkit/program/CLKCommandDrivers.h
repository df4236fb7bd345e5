// The seam between the command flow and the five command drivers: each operation builds its driver
// with the sink, hands it what the command line gave and runs it. Tests replace it to watch the
// flow. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "output/COutputSink.h"

class CLKCommandDrivers {
  public:
    virtual ~CLKCommandDrivers() = default;

    virtual void Backup(COutputSink& sink, const std::string& source, const std::vector<std::string>& drives);
    virtual void Restore(COutputSink& sink, bool decrypt, const std::string& backupDrive,
                         const std::string& destination, const std::string& password,
                         const std::string& restoreDrive);
    virtual void Clean(COutputSink& sink, const std::vector<std::string>& destinations);
    virtual void Clone(COutputSink& sink, const std::string& tempPath, const std::string& source,
                       const std::vector<std::string>& destinations, bool noDuplicates);
    // Checks, before a command that deletes on the destinations, that none of them is the clone's
    // source (CLKCloner::CheckServers).
    virtual void CheckClone(COutputSink& sink, const std::string& source,
                            const std::vector<std::string>& destinations);
    virtual void Verify(COutputSink& sink, const std::string& source,
                        const std::vector<std::string>& destinations);
};
