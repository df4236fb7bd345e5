#include "CLKCommandDrivers.h"

#include "CLKCleaner.h"
#include "CLKCloner.h"
#include "CLKVerifier.h"

namespace {

void NotAvailable(COutputSink& sink, const char* command) {
    sink.Error(std::string(command) + ": this command is not available in this build.");
}

}  // namespace

void CLKCommandDrivers::Backup(COutputSink& sink, const std::string&, const std::vector<std::string>&) {
    NotAvailable(sink, "Backup");
}

void CLKCommandDrivers::Restore(COutputSink& sink, bool, const std::string&, const std::string&,
                                const std::string&, const std::string&) {
    NotAvailable(sink, "Restore");
}

void CLKCommandDrivers::Clean(COutputSink& sink, const std::vector<std::string>& destinations) {
    CLKCleaner cleaner(sink);
    cleaner.SetDestinations(destinations);
    cleaner.Run();
}

void CLKCommandDrivers::Clone(COutputSink& sink, const std::string& tempPath, const std::string& source,
                              const std::vector<std::string>& destinations, bool noDuplicates) {
    CLKCloner cloner(sink);
    cloner.SetTempPath(tempPath);
    cloner.SetSource(source);
    cloner.SetDestinations(destinations);
    cloner.SetNoDuplicates(noDuplicates);
    cloner.Run();
}

void CLKCommandDrivers::Verify(COutputSink& sink, const std::string& source,
                               const std::vector<std::string>& destinations) {
    CLKVerifier verifier(sink);
    verifier.SetSource(source);
    verifier.SetDestinations(destinations);
    verifier.Run();
}
