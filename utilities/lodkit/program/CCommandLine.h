// The program's arguments joined into one line, and options found in it by name, case-insensitively:
// an option is recognised only where an argument begins with it, and its value is the text up to
// the next such option (IsOptionStart decides which of them starts one), blanks and all, so that a
// value holding an option's name ("/data/my -clean folder") stays one value. Not shared between
// threads.
#pragma once

#include <cstddef>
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
    // Whether " -" + name begins an argument of the line at a position that IsOptionStart accepts;
    // value gets its value, trimmed, or stays empty.
    bool FindOption(const std::string& name, std::string& value) const;
    // Whether the option prefix at position starts a recognised option; always true here (FindOption
    // asks only where an argument begins).
    virtual bool IsOptionStart(unsigned position) const;

    const std::string& GetLine() const { return line_; }
    // The arguments after the program's name, each as given.
    const std::vector<std::string>& GetArguments() const { return arguments_; }

  protected:
    // The argument whose option prefix (the blank before it and its first character) is at
    // position of the line; -1 when an argument does not begin there.
    int ArgumentAt(std::size_t position) const;

    std::string line_;                    // the joined arguments
    std::vector<std::string> arguments_;  // the arguments the line was joined from
    std::vector<std::size_t> starts_;     // of each argument, the position of the blank before it
};
