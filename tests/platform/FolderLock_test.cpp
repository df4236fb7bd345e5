// The lock on a folder: one holder at a time, in this process or another, gone with its holder
// (also a killed one); a link is never locked for the folder it leads to.
#include "FolderLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>

#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

TEST(FolderLockTest, OneHolderAtATime) {
    TempFolder folder;
    platform::FolderLock first, second;
    ASSERT_TRUE(first.TryLock(folder.path()));
    EXPECT_TRUE(first.IsHeld());
    const platform::Status taken = second.TryLock(folder.path());
    EXPECT_EQ(taken.error(), EWOULDBLOCK);
    EXPECT_FALSE(second.IsHeld());
    first.Release();
    EXPECT_TRUE(second.TryLock(folder.path()));
}

// A process that ends without giving the lock up (killed) holds it no more.
TEST(FolderLockTest, AKilledHoldersLockIsFree) {
    TempFolder folder;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        platform::FolderLock lock;
        const char held = lock.TryLock(folder.path()) ? 'y' : 'n';
        if (write(fds[1], &held, 1) != 1) _exit(1);
        pause();  // until killed
        _exit(0);
    }
    close(fds[1]);
    char held = 0;
    ASSERT_EQ(read(fds[0], &held, 1), 1);
    close(fds[0]);
    ASSERT_EQ(held, 'y');
    platform::FolderLock lock;
    EXPECT_EQ(lock.TryLock(folder.path()).error(), EWOULDBLOCK);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(lock.TryLock(folder.path()));
}

TEST(FolderLockTest, ALinkOrAFileIsNoFolderToLock) {
    TempFolder folder;
    fs::create_directory(folder / "real");
    fs::create_directory_symlink(folder / "real", folder / "link");
    TempFolder::Write(folder / "file", "x");
    for (const char* name : {"link", "file", "missing"}) {
        SCOPED_TRACE(name);
        platform::FolderLock lock;
        EXPECT_FALSE(lock.TryLock(folder / name));
        EXPECT_FALSE(lock.IsHeld());
    }
}

// Names tells whether the path still leads to the locked folder itself.
TEST(FolderLockTest, NamesTheLockedFolderOnly) {
    TempFolder folder;
    const std::string path = folder / "held";
    fs::create_directory(path);
    platform::FolderLock lock;
    ASSERT_TRUE(lock.TryLock(path));
    EXPECT_TRUE(lock.Names(path));
    EXPECT_FALSE(lock.Names(folder.path()));
    fs::remove(path);
    EXPECT_FALSE(lock.Names(path));
    fs::create_directory(path);  // another folder of that name
    EXPECT_FALSE(lock.Names(path));
}

}  // namespace
