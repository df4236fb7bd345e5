// An orvo-sim program serving an empty library on a free address of the end-to-end range, as a
// process of its own, so that a test can freeze it (SIGSTOP) as a server that stops answering is
// frozen: its sockets stay open and take bytes into their buffers, and nothing answers. Killed with
// the object. Used from the test thread.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "DefaultSignals.h"
#include "LibraryStore.h"
#include "SimLibrary.h"
#include "TempFolder.h"

class SimProcess {
  public:
    // Starts it on 127.0.range.x, trying the addresses in turn; address() is empty when none served.
    explicit SimProcess(int range) {
        std::string error;
        if (!orvosim::dumpLibrary(orvosim::SimLibrary(), folder_ / "library", &error)) {
            ADD_FAILURE() << error;
            return;
        }
        const std::size_t start = std::hash<std::string>()(folder_.path()) % 254;
        for (std::size_t i = 0; i < 254 && address_.empty(); ++i) {
            const std::string address =
                "127.0." + std::to_string(range) + "." + std::to_string((start + i) % 254 + 1);
            if (Start_(address)) address_ = address;
        }
        if (address_.empty()) ADD_FAILURE() << "orvo-sim served on no address of 127.0." << range << ".0/24";
    }
    ~SimProcess() { End_(); }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    const std::string& address() const { return address_; }
    // Freezes the program, as a stopped process or a hung server.
    void Freeze() const {
        if (pid_ > 0) kill(pid_, SIGSTOP);
    }

  private:
    // Runs orvo-sim at address; whether it says it serves there within its wait.
    bool Start_(const std::string& address) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        const std::string program = std::string(LODKIT_BINARY_DIR) + "/testsupport/orvo-sim";
        std::vector<std::string> words = {program, "--address", address, "--library", folder_ / "library"};
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            close(fds[1]);
            DefaultControlSignals();
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(fds[1]);
        std::string line;
        char c = 0;
        pollfd p{fds[0], POLLIN, 0};
        while (pid_ > 0 && poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
            line.push_back(c);
        err_ = fds[0];  // open while it runs: a later line of its finds a reader
        if (line.find("orvo-sim: serving") == 0) return true;
        End_();
        return false;
    }
    void End_() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (err_ >= 0) close(err_);
        pid_ = -1;
        err_ = -1;
    }

    TempFolder folder_;    // holds the library it serves
    std::string address_;  // where it serves; empty: nowhere
    pid_t pid_ = -1;       // the program
    int err_ = -1;         // the read end of its standard error
};
