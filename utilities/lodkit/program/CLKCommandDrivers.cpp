#include "CLKCommandDrivers.h"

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

void CLKCommandDrivers::Clean(COutputSink& sink, const std::vector<std::string>&) {
    NotAvailable(sink, "Clean");
}

void CLKCommandDrivers::Clone(COutputSink& sink, const std::string&, const std::string&,
                              const std::vector<std::string>&, bool) {
    NotAvailable(sink, "Clone");
}

void CLKCommandDrivers::Verify(COutputSink& sink, const std::string&, const std::vector<std::string>&) {
    NotAvailable(sink, "Verify");
}
