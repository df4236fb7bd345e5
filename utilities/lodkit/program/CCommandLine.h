// The program's arguments joined into one line, and options found in it by name, case-insensitively:
// an option's value is the text up to the next recognised option (IsOptionStart decides which
// " -" starts one). Not shared between threads.
#pragma once

#include <string>
#include <vector>

// The text that starts every option: a blank and a hyphen.
inline constexpr const char* kOptionPrefix = " -";

class CCommandLine {
  public:
    virtual ~CCommandLine() = default;

    // line = " " followed by each argument after the program's name and one blank. The arguments
    // are the host's bytes and stay so (a folder named on the command line must stay that folder);
    // a value is turned into program text only where it is used as such (LKProgram).
    void Build(int argc, char** argv);
    // Whether " -" + name occurs in the line; value gets its value, trimmed, or stays empty.
    bool FindOption(const std::string& name, std::string& value) const;
    // Whether the option prefix at position starts a recognised option; always true here.
    virtual bool IsOptionStart(unsigned position) const;

    const std::string& GetLine() const { return line_; }
    // The arguments after the program's name, each as given.
    const std::vector<std::string>& GetArguments() const { return arguments_; }

  protected:
    std::string line_;                    // the joined arguments
    std::vector<std::string> arguments_;  // the arguments the line was joined from
};
