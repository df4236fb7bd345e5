#include "CLKCommandDrivers.h"

#include "CLKBackup.h"
#include "CLKRestore.h"

namespace {

void NotAvailable(COutputSink& sink, const char* command) {
    sink.Error(std::string(command) + ": this command is not available in this build.");
}

}  // namespace

void CLKCommandDrivers::Backup(COutputSink& sink, const std::string& source,
                               const std::vector<std::string>& drives) {
    CLKBackup backup(sink);
    backup.SetSource(source);
    backup.SetDrives(drives);
    backup.Run();
}

void CLKCommandDrivers::Restore(COutputSink& sink, bool decrypt, const std::string& backupDrive,
                                const std::string& destination, const std::string& password,
                                const std::string& restoreDrive) {
    CLKRestore restore(sink);
    restore.SetDecrypt(decrypt);  // before the backup drive, which it decides the catalogue of
    restore.SetBackupDrive(backupDrive);
    restore.SetDestination(destination);
    restore.SetPassword(password);
    restore.SetRestoreDrive(restoreDrive);
    restore.Run();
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
