// The seam between the command flow and the five command drivers: each operation builds its driver
// with the sink, hands it what the command line gave and runs it; a Clone checked before a Clean
// keeps its driver (and its temp folder) for its run. Tests replace it to watch the flow. Main
// thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "output/COutputSink.h"

class CLKCloner;

class CLKCommandDrivers {
  public:
    CLKCommandDrivers();
    virtual ~CLKCommandDrivers();
    CLKCommandDrivers(const CLKCommandDrivers&) = delete;
    CLKCommandDrivers& operator=(const CLKCommandDrivers&) = delete;

    virtual void Backup(COutputSink& sink, const std::string& source, const std::vector<std::string>& drives);
    virtual void Restore(COutputSink& sink, bool decrypt, const std::string& backupDrive,
                         const std::string& destination, const std::string& password,
                         const std::string& restoreDrive);
    virtual void Clean(COutputSink& sink, const std::vector<std::string>& destinations);
    virtual void Clone(COutputSink& sink, const std::string& tempPath, const std::string& source,
                       const std::vector<std::string>& destinations, bool noDuplicates);
    // Checks, before a command that deletes on the destinations, that the clone can run: its temp
    // folder made (CLKCloner::PrepareTempFolder), none of the destinations its source and room on
    // the temp drive for the largest source album (CLKCloner::CheckBeforeClean). False after the
    // Error that the temp folder could not be made or has no room: then no command is to run. The
    // clone that follows uses that folder and the albums read.
    virtual bool CheckClone(COutputSink& sink, const std::string& tempPath, const std::string& source,
                            const std::vector<std::string>& destinations);
    virtual void Verify(COutputSink& sink, const std::string& source,
                        const std::vector<std::string>& destinations);

  private:
    std::unique_ptr<CLKCloner> checked_;  // the clone CheckClone prepared, until Clone runs it
};
