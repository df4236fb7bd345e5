// Seccomp filters that make this process's flushes to disk fail from now on, as a failing device
// would. RefuseFlushRings makes io_uring_setup fail with ENOSYS (a kernel ring flushes where no
// filter sees it, so the process then flushes with fsync); FailEveryFlush does that too, and makes
// fsync and fdatasync fail with err. A filter cannot be taken back: for the child process of a
// death test only.
#pragma once

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#if defined(__x86_64__)
#define LODKIT_TEST_AUDIT_ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define LODKIT_TEST_AUDIT_ARCH AUDIT_ARCH_AARCH64
#endif

namespace failing_flush_detail {

// Whether the filter is in place: io_uring_setup fails with ENOSYS and, when err is not 0, fsync
// and fdatasync with err. False where this machine's architecture is not known here or the kernel
// refused the filter.
inline bool Install(int err) {
#ifdef LODKIT_TEST_AUDIT_ARCH
    const unsigned sync =
        err == 0 ? SECCOMP_RET_ALLOW : SECCOMP_RET_ERRNO | (static_cast<unsigned>(err) & SECCOMP_RET_DATA);
    const unsigned noRing = SECCOMP_RET_ERRNO | ENOSYS;
    sock_filter rules[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, LODKIT_TEST_AUDIT_ARCH, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fdatasync, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_io_uring_setup, 2, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, sync),
        BPF_STMT(BPF_RET | BPF_K, noRing),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof rules / sizeof rules[0]), rules};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
    (void)err;
    return false;
#endif
}

}  // namespace failing_flush_detail

inline bool RefuseFlushRings() {
    return failing_flush_detail::Install(0);
}

inline bool FailEveryFlush(int err) {
    return failing_flush_detail::Install(err);
}

// Whether the filters can be put in place here (a sandbox may forbid them): tried in a child
// process, so this one stays as it was.
inline bool FlushFiltersAvailable() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(RefuseFlushRings() ? 0 : 1);
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
