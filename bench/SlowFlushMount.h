// A folder on a slow-flush-fs mount (bench/slowflushfs): a passthrough file system in user space over
// a backing folder of its own, whose flushes take a time drawn from [least, most] ms and hold the
// file meanwhile (0 0: the instant twin). Mounted by the constructor, unmounted (fusermount3 -u) and
// waited for by the destructor; where FUSE cannot be had, it is not mounted and says why.
// Main thread only.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "BenchSupport.h"

namespace bench {

class SlowFlushMount {
  public:
    SlowFlushMount(const std::string& tag, int leastMs, int mostMs) : backing_(tag + "-backing"), at_(tag) {
#ifdef SLOW_FLUSH_FS_PROGRAM
        struct stat before {};
        if (::stat(at_.path().c_str(), &before) != 0) return;
        const std::string least = std::to_string(leastMs), most = std::to_string(mostMs);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execl(SLOW_FLUSH_FS_PROGRAM, SLOW_FLUSH_FS_PROGRAM, backing_.path().c_str(), at_.path().c_str(),
                    least.c_str(), most.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Mounted once the mount point is a device of its own (bounded far above a machine's need).
        for (int tries = 0; pid_ > 0 && tries < 1000 && !mounted_; ++tries) {
            struct stat now {};
            mounted_ = ::stat(at_.path().c_str(), &now) == 0 && now.st_dev != before.st_dev;
            int status = 0;
            if (!mounted_ && ::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                why_ = "slow-flush-fs ended without mounting (no /dev/fuse?)";
            }
            if (!mounted_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!mounted_ && why_.empty()) why_ = "slow-flush-fs did not mount";
#else
        (void)leastMs;
        (void)mostMs;
        why_ = "built without libfuse3";
#endif
    }
    ~SlowFlushMount() {
        if (pid_ <= 0) return;
        if (mounted_) Run({"fusermount3", "-u", at_.path()});
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    SlowFlushMount(const SlowFlushMount&) = delete;
    SlowFlushMount& operator=(const SlowFlushMount&) = delete;

    explicit operator bool() const {
        return mounted_;
    }
    const std::string& why() const {
        return why_;
    }
    // The mount point.
    const std::string& path() const {
        return at_.path();
    }

  private:
    // Runs a program (found on PATH) and waits for it.
    static void Run(std::initializer_list<std::string> words) {
        std::vector<std::string> args(words);
        std::vector<char*> argv;
        for (std::string& w : args) argv.push_back(w.data());
        argv.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        int status = 0;
        if (pid > 0) ::waitpid(pid, &status, 0);
    }

    TempFolder backing_;  // where the files really are
    TempFolder at_;       // the mount point; removed (empty) once unmounted
    pid_t pid_ = -1;      // the file system's process
    bool mounted_ = false;
    std::string why_;
};

}  // namespace bench
