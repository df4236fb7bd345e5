// The program's options: the twelve option names, presence tests, value and list getters, and the
// process-wide help text. An option is an argument of its own (or begins one, with its value after
// a blank), and the argument after "-RestorePassword" is never an option. Not shared between
// threads; the help text is set once at start-up.
#pragma once

#include <string>
#include <vector>

#include "program/CCommandLine.h"

// The option names, each with its trailing blank, in the order IsOptionStart tries them.
namespace LKOption {
inline constexpr const char* kClone = "Clone ";
inline constexpr const char* kSource = "S ";
inline constexpr const char* kDestinations = "D ";
inline constexpr const char* kClean = "Clean ";
inline constexpr const char* kVerify = "Verify ";
inline constexpr const char* kHelp = "? ";
inline constexpr const char* kBackup = "Backup ";
inline constexpr const char* kRestore = "Restore ";
inline constexpr const char* kRestoreDrive = "RestoreDrive ";
inline constexpr const char* kRestorePassword = "RestorePassword ";
inline constexpr const char* kNoDecrypt = "NoDecrypt ";
inline constexpr const char* kNoDuplicates = "NoCuratorDuplicates ";
inline constexpr const char* kAll[] = {
    kClone,  kSource,  kDestinations, kClean,           kVerify,    kHelp,
    kBackup, kRestore, kRestoreDrive, kRestorePassword, kNoDecrypt, kNoDuplicates};
}  // namespace LKOption

class CLKOptions : public CCommandLine {
  public:
    static void SetHelpText(const std::string& text);
    static const std::string& GetHelpText();

    // Present with a non-empty value.
    bool HasSource() const { return HasValue(LKOption::kSource); }
    bool HasDestinations() const { return HasValue(LKOption::kDestinations); }
    bool HasBackup() const { return HasValue(LKOption::kBackup); }
    bool HasRestore() const { return HasValue(LKOption::kRestore); }
    // Present at all.
    bool HasClone() const { return Has(LKOption::kClone); }
    bool HasClean() const { return Has(LKOption::kClean); }
    bool HasVerify() const { return Has(LKOption::kVerify); }
    bool HasHelp() const { return Has(LKOption::kHelp); }
    bool HasNoDecrypt() const { return Has(LKOption::kNoDecrypt); }
    bool HasNoDuplicates() const { return Has(LKOption::kNoDuplicates); }

    // True when the option is present with a non-empty value.
    bool GetSource(std::string& value) const { return GetValue(LKOption::kSource, value); }
    bool GetRestore(std::string& value) const { return GetValue(LKOption::kRestore, value); }
    bool GetRestoreDrive(std::string& value) const { return GetValue(LKOption::kRestoreDrive, value); }
    bool GetRestorePassword(std::string& value) const { return GetValue(LKOption::kRestorePassword, value); }
    // Whether "-Clone" is present; its value may be empty.
    bool GetCloneTemp(std::string& value) const { return FindOption(LKOption::kClone, value); }

    // Append the value's words to list; true when list is non-empty afterwards.
    bool GetDestinations(std::vector<std::string>& list) const {
        return GetList(LKOption::kDestinations, list);
    }
    bool GetBackupDrives(std::vector<std::string>& list) const { return GetList(LKOption::kBackup, list); }

    // Whether one of the options begins the argument at position. The argument right after an
    // argument "-RestorePassword" is the password whatever it holds, an option's name included.
    bool IsOptionStart(unsigned position) const override;

    // Finds the first argument that begins with "-" and starts none of the options (a mistyped
    // option, or a value that begins with "-"); true with it in argument. The password is none.
    bool FindUnknownOption(std::string& argument) const;

  private:
    // The option that " -" + name starts at position of text, case-insensitively; null for none.
    static const char* OptionAt(const std::string& text, std::size_t position);
    // Whether argument index is the password: the one right after an argument that is
    // "-RestorePassword" and nothing else, and is no password itself.
    bool IsPassword(std::size_t index) const;

    bool Has(const char* name) const;
    bool HasValue(const char* name) const;
    bool GetValue(const char* name, std::string& value) const;
    bool GetList(const char* name, std::vector<std::string>& list) const;
};
