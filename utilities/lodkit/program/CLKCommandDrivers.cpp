/*
 * Runs each command by building its driver on the given sink, passing it the command line's values
 * and calling Run; the driver is destroyed when the call returns. Clone alone may reuse a driver:
 * CheckClone keeps a cloner that passed its checks in checked_, and the next Clone takes it over.
 */
#include "program/CLKCommandDrivers.h"

#include <utility>

#include "commands/CLKBackup.h"
#include "commands/CLKCleaner.h"
#include "commands/CLKCloner.h"
#include "commands/CLKRestore.h"
#include "commands/CLKVerifier.h"

// Defined here, where CLKCloner is a complete type, so that the unique_ptr member can destroy it.
CLKCommandDrivers::CLKCommandDrivers() = default;

CLKCommandDrivers::~CLKCommandDrivers() = default;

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

void CLKCommandDrivers::Clean(COutputSink& sink, const std::vector<std::string>& destinations) {
    CLKCleaner cleaner(sink);
    cleaner.SetDestinations(destinations);
    cleaner.Run();
}

void CLKCommandDrivers::Clone(COutputSink& sink, const std::string& tempPath, const std::string& source,
                              const std::vector<std::string>& destinations, bool noDuplicates) {
    // Moving out empties checked_, so a later Clone without a new CheckClone builds a fresh
    // cloner. A checked cloner keeps the temp path, source and destinations it was checked with,
    // and this call's ones go unused.
    std::unique_ptr<CLKCloner> cloner = std::move(checked_);
    if (!cloner) {
        cloner = std::make_unique<CLKCloner>(sink);
        cloner->SetTempPath(tempPath);
        cloner->SetSource(source);
        cloner->SetDestinations(destinations);
    }
    // Set in both cases, because CheckClone does not take this value.
    cloner->SetNoDuplicates(noDuplicates);
    cloner->Run();
}

bool CLKCommandDrivers::CheckClone(COutputSink& sink, const std::string& tempPath, const std::string& source,
                                   const std::vector<std::string>& destinations) {
    auto cloner = std::make_unique<CLKCloner>(sink);
    cloner->SetTempPath(tempPath);
    cloner->SetSource(source);
    cloner->SetDestinations(destinations);
    // On failure this cloner is dropped, and checked_ keeps whatever it held before.
    if (!cloner->PrepareTempFolder() || !cloner->CheckBeforeClean()) return false;
    checked_ = std::move(cloner);
    return true;
}

void CLKCommandDrivers::Verify(COutputSink& sink, const std::string& source,
                               const std::vector<std::string>& destinations) {
    CLKVerifier verifier(sink);
    verifier.SetSource(source);
    verifier.SetDestinations(destinations);
    verifier.Run();
}
