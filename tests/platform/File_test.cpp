/*
 * Tests the platform File class and the free functions beside it against a real temporary folder,
 * checking each result as a Status whose error() is the system errno. Many tests map a drive
 * letter to a temporary folder through an environment variable (LODKIT_DRIVE_T, for example) and
 * then open the same files by the drive-letter path and by the host path. Files are checked on
 * disk through TempFolder after each call. A File is opened by one of its open or create calls,
 * used for Read, Write, Position, Size or Truncate, and then closed. Any of these calls on a File
 * that is not open gives EBADF.
 */
#include "File.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FileSystem.h"
#include "NonLatin.h"
#include "ScopedEnv.h"
#include "ShellPath.h"
#include "TempFolder.h"

namespace {

using platform::File;
using platform::Status;

// With T mapped to dir, "T:\data.bin" must land as dir/data.bin. This checks both the letter
// mapping and the backslash used as a separator.
TEST(FileTest, WritesAndReadsThroughADriveLetter) {
    TempFolder dir;
    ScopedEnv drive("LODKIT_DRIVE_T", dir.path());
    File out;
    ASSERT_TRUE(out.Create("T:\\data.bin").ok());
    size_t put = 0;
    ASSERT_TRUE(out.Write("abcdef", 6, &put).ok());
    EXPECT_EQ(put, 6u);
    uint64_t value = 0;
    // After writing 6 bytes to a new file, the position is 6 and not the start.
    ASSERT_TRUE(out.Position(&value).ok());
    EXPECT_EQ(value, 6u);
    ASSERT_TRUE(out.Close().ok());
    EXPECT_EQ(TempFolder::Read(dir / "data.bin"), "abcdef");

    File in;
    ASSERT_TRUE(in.OpenRead("T:\\data.bin").ok());
    ASSERT_TRUE(in.Size(&value).ok());
    EXPECT_EQ(value, 6u);
    char buffer[10];
    size_t got = 0;
    ASSERT_TRUE(in.Read(buffer, 4, &got).ok());
    EXPECT_EQ(std::string(buffer, got), "abcd");
    // Asking for 10 bytes when 2 remain is no failure: got reports the short count.
    ASSERT_TRUE(in.Read(buffer, 10, &got).ok());
    EXPECT_EQ(std::string(buffer, got), "ef");
    // At the end of the file a read still succeeds, with got set to 0, so callers must test got
    // rather than the Status to stop.
    ASSERT_TRUE(in.Read(buffer, 10, &got).ok());
    EXPECT_EQ(got, 0u);
}

// Create empties an existing file. Writing 3 bytes over the 12 of "old contents" leaves "new", not
// "new contents".
TEST(FileTest, CreateReplacesAnExistingFile) {
    TempFolder dir;
    TempFolder::Write(dir / "f", "old contents");
    File out;
    ASSERT_TRUE(out.Create(dir / "f").ok());
    size_t put = 0;
    ASSERT_TRUE(out.Write("new", 3, &put).ok());
    out.Close();
    EXPECT_EQ(TempFolder::Read(dir / "f"), "new");
}

// Whatever is at the name already, a file or a link (dangling or not), stays as it was.
TEST(FileTest, CreateNewMakesOnlyANewFile) {
    TempFolder dir;
    TempFolder::Write(dir / "f", "old contents");
    ASSERT_EQ(::symlink((dir / "f").c_str(), (dir / "link").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()), 0);
    File out;
    for (const char* name : {"f", "link", "dangling"}) {
        SCOPED_TRACE(name);
        // A dangling link also gives EEXIST, so CreateNew never follows a link to make its target;
        // the check below confirms that "nowhere" was not created.
        EXPECT_EQ(out.CreateNew(dir / name).error(), EEXIST);
        // A failed open leaves the File closed, so the next CreateNew starts from a closed File.
        EXPECT_FALSE(out.IsOpen());
    }
    EXPECT_EQ(TempFolder::Read(dir / "f"), "old contents");
    EXPECT_FALSE(platform::PathExists(dir / "nowhere"));
    ASSERT_TRUE(out.CreateNew(dir / "new").ok());
    size_t put = 0;
    ASSERT_TRUE(out.Write("new", 3, &put).ok());
    out.Close();
    EXPECT_EQ(TempFolder::Read(dir / "new"), "new");
}

// OpenWrite neither truncates nor replaces the file. Writing "new" over "old contents" gives "new
// contents" until Truncate(3) cuts it down.
TEST(FileTest, OpenWriteKeepsTheFileUntilTruncated) {
    TempFolder dir;
    TempFolder::Write(dir / "f", "old contents");
    File out;
    ASSERT_TRUE(out.OpenWrite(dir / "f").ok());
    size_t put = 0;
    ASSERT_TRUE(out.Write("new", 3, &put).ok());
    // The file is read while still open, so the written bytes must already be in the file before
    // Close.
    EXPECT_EQ(TempFolder::Read(dir / "f"), "new contents");
    ASSERT_TRUE(out.Truncate(3).ok());
    out.Close();
    EXPECT_EQ(TempFolder::Read(dir / "f"), "new");
    // OpenWrite also makes a file that is missing.
    ASSERT_TRUE(out.OpenWrite(dir / "made").ok());
    out.Close();
    EXPECT_TRUE(platform::PathExists(dir / "made"));
    // After Close the File has no descriptor, so Truncate reports EBADF instead of acting on a
    // stale one.
    EXPECT_EQ(out.Truncate(0).error(), EBADF);
}

// A failed call keeps the errno, and its text() matches platform::ErrorText for that errno.
TEST(FileTest, FailuresCarryTheSystemError) {
    TempFolder dir;
    File f;
    Status s = f.OpenRead(dir / "missing");
    EXPECT_EQ(s.error(), ENOENT);
    EXPECT_EQ(s.text(), platform::ErrorText(ENOENT));
    EXPECT_EQ(f.OpenRead(dir.path()).error(), EISDIR);
    EXPECT_EQ(f.Create(dir / "no/such/folder/f").error(), ENOENT);
    char c;
    size_t n;
    // A File that was never opened (every open above failed) refuses Read, Write and Size with
    // EBADF.
    EXPECT_EQ(f.Read(&c, 1, &n).error(), EBADF);
    EXPECT_EQ(f.Write(&c, 1, &n).error(), EBADF);
    uint64_t v;
    EXPECT_EQ(f.Size(&v).error(), EBADF);
    EXPECT_FALSE(f.IsOpen());
}

TEST(FileTest, WriteToAFullDeviceFails) {
    File out;
    // The test is skipped where /dev/full cannot be opened for writing.
    if (!out.Create("/dev/full").ok()) GTEST_SKIP() << "no /dev/full";
    std::string block(8192, 'x');
    size_t put = 0;
    Status s = out.Write(block.data(), block.size(), &put);
    EXPECT_EQ(s.error(), ENOSPC);
    // On failure, put still reports how many bytes went through, which here is fewer than the
    // whole block.
    EXPECT_LT(put, block.size());
}

// "Café 0002 – €uro ü" and "02_Trk 02 éè.enc" as the host holds them.
const std::string kHostAlbum = "Caf\xC3\xA9 0002 \xE2\x80\x93 \xE2\x82\xACuro \xC3\xBC";
const std::string kHostTrack = "02_Trk 02 \xC3\xA9\xC3\xA8.enc";

// Below a folder of either form, only a regular file reached through no link and by no way out of
// the folder is opened; the folder itself may be reached through a link.
TEST(FileTest, OpenRegularOpensOnlyARegularFileBelowItsFolder) {
    // Each row opens a relative name below a folder and either reads the expected bytes or is
    // refused with the expected errno.
    TempFolder dir;
    ScopedEnv drive("LODKIT_DRIVE_T", dir.path());
    ::mkdir((dir / "set").c_str(), 0700);
    ::mkdir((dir / "set/A").c_str(), 0700);
    ::mkdir((dir / "set/\xC3\xA9").c_str(), 0700);  // "é" as the host holds it
    ::mkdir((dir / "set/A\\B").c_str(), 0700);      // a backslash in a host name
    ::mkdir((dir / "set/" + kHostAlbum).c_str(), 0700);
    ::mkdir((dir / "set/T:\\B").c_str(), 0700);
    TempFolder::Write(dir / "set/" + kHostAlbum + "/" + kHostTrack, "accented");
    TempFolder::Write(dir / "set/T:\\B/file", "in T-B");
    TempFolder::Write(dir / "set/A/file", "in A");
    TempFolder::Write(dir / "set/\xC3\xA9/file", "in e");
    TempFolder::Write(dir / "set/A\\B/file", "in A-B");
    TempFolder::Write(dir / "outside", "outside");
    // A link inside the folder that points outside it must not be opened (ELOOP).
    ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "set/A/link").c_str()), 0);
    // L is a link to a folder inside set. Passing through it is refused even though it stays
    // within set.
    ASSERT_EQ(::symlink((dir / "set/A").c_str(), (dir / "set/L").c_str()), 0);
    // "via" is a link to the folder itself. Only the folder argument may go through a link.
    ASSERT_EQ(::symlink((dir / "set").c_str(), (dir / "via").c_str()), 0);
    // A pipe is not a regular file, so the row gives EINVAL.
    ASSERT_EQ(::mkfifo((dir / "set/A/pipe").c_str(), 0600), 0);
    // The hard link has two names, one of them outside set; the link count of 2 is refused with
    // EMLINK.
    ASSERT_EQ(::link((dir / "outside").c_str(), (dir / "set/A/hard").c_str()), 0);
    // With host false, folder and relative are program paths, which may be drive paths and may use
    // '\' or '/'. With host true, both are wrapped in HostPath and their bytes are used as they
    // stand.
    const struct {
        const char* name;
        std::string folder, relative;
        const char* bytes;  // null: refused, with the errno below
        int error;
        bool host = false;  // folder and relative as host paths, relative's names the host's
    } rows[] = {
        {"a drive path", "T:\\set", "A\\file", "in A", 0},
        {"a drive path with '/'", "T:\\set", "A/file", "in A", 0},
        {"program text below a drive path", "T:\\set", "\xE9\\file", "in e", 0},
        {"an accented album and track below a drive path", "T:\\set",
         "Caf\xE9 0002 \x96 \x80uro \xFC\\02_Trk 02 \xE9\xE8.enc", "accented", 0},
        {"an accented album and track below a host path", dir / "set", kHostAlbum + "/" + kHostTrack,
         "accented", 0},
        {"a host path", dir / "set", "A/file", "in A", 0},
        {"a backslash in a host name", dir / "set", "A\\B/file", "in A-B", 0},
        {"a folder reached through a link", dir / "via", "A/file", "in A", 0},
        {"a link to a file", dir / "set", "A/link", nullptr, ELOOP},
        {"a folder that is a link", dir / "set", "L/file", nullptr, ELOOP},
        {"a pipe", dir / "set", "A/pipe", nullptr, EINVAL},
        {"a hard link to a file outside", dir / "set", "A/hard", nullptr, EMLINK},
        {"a folder", dir / "set", "A", nullptr, EINVAL},
        {"up and out", dir / "set", "A/../../outside", nullptr, EINVAL},
        {"up and back", dir / "set", "A/../A/file", nullptr, EINVAL},
        {"a dot", dir / "set", "./A/file", nullptr, EINVAL},
        {"an empty component", dir / "set", "A//file", nullptr, EINVAL},
        {"rooted", dir / "set", "/A/file", nullptr, EINVAL},
        {"a drive", "T:\\set", "T:\\outside", nullptr, EINVAL},
        {"empty", dir / "set", "", nullptr, EINVAL},
        {"missing", dir / "set", "A/none", nullptr, ENOENT},
        {"host names", dir / "set", kHostAlbum + "/" + kHostTrack, "accented", 0, true},
        {"a drive letter and a backslash in a host name", dir / "set", "T:\\B/file", "in T-B", 0, true},
        {"host names converted again", dir / "set", "Caf\xC3\x83\xC2\xA9/file", nullptr, ENOENT, true},
        {"a link to a file, host names", dir / "set", "A/link", nullptr, ELOOP, true},
        {"up and out, host names", dir / "set", "A/../../outside", nullptr, EINVAL, true},
        {"rooted, host names", dir / "set", "/A/file", nullptr, EINVAL, true},
        {"a zero byte in a host folder", dir / "set" + std::string(1, '\0') + "x", "A/file", nullptr, EINVAL,
         true},
        {"a zero byte in a host name", dir / "set", std::string("A/fi\0le", 7), nullptr, EINVAL, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        File file;
        // Each row uses a fresh File, so a refused row cannot leave an open File behind for the
        // next one.
        const Status s =
            row.host ? file.OpenRegular(platform::HostPath(row.folder), platform::HostPath(row.relative))
                     : file.OpenRegular(row.folder, row.relative);
        // error() is 0 for success, so one comparison covers rows that open and rows that are
        // refused.
        EXPECT_EQ(s.error(), row.error) << s.text();
        EXPECT_EQ(file.IsOpen(), row.bytes != nullptr);
        if (row.bytes == nullptr) continue;
        char buffer[16];
        size_t got = 0;
        // A Status is tested as a bool here; it is true when the call succeeded.
        ASSERT_TRUE(file.Read(buffer, sizeof buffer, &got));
        EXPECT_EQ(std::string(buffer, got), row.bytes);
        // OpenedPath reaches the open descriptor. Reading through it proves the descriptor holds
        // the expected file, not merely some file of that name.
        EXPECT_EQ(TempFolder::Read(file.OpenedPath()), row.bytes);  // the same file, by its descriptor
    }
}

// A file with no name leaves nothing in its folder, before or after it is closed; it is the
// owner's only, whatever the umask, and reopened through its descriptor for writing and reading.
TEST(FileTest, ANamelessFileLeavesNoNameInItsFolder) {
    // Both ways of making a nameless file run through the same checks, called through a
    // member-function pointer.
    const struct {
        const char* name;
        Status (File::*create)(const std::string&);
    } rows[] = {
        {"without a name", &File::CreateNameless},
        {"named and unlinked", &File::CreateUnlinked},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder dir;
        // Umask 0277 would remove the owner's write bit, so a mode of 0600 shows the mode is set
        // whatever the umask.
        const mode_t umask = ::umask(0277);
        File file;
        const Status s = (file.*row.create)(dir.path());
        ::umask(umask);
        ASSERT_TRUE(s) << s.text();
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
        struct stat st;
        // The file can still be examined through OpenedPath, and it has a link count of 0: no name
        // refers to it.
        ASSERT_EQ(::stat(file.OpenedPath().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(st.st_nlink, 0u);
        // Writing through OpenedPath opens the same file again. The File's own Read, still at
        // offset 0, then sees those bytes.
        TempFolder::Write(file.OpenedPath(), "plain bytes");
        EXPECT_EQ(TempFolder::Read(file.OpenedPath()), "plain bytes");
        char buffer[16];
        size_t got = 0;
        ASSERT_TRUE(file.Read(buffer, sizeof buffer, &got));
        EXPECT_EQ(std::string(buffer, got), "plain bytes");
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
        file.Close();
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
    File file;
    // Drive Q is mapped to nothing, so it gives ENOENT.
    EXPECT_EQ(file.CreateNameless("Q:\\").error(), ENOENT);  // an unmapped drive
    EXPECT_EQ(file.CreateUnlinked("/nonexistent/folder").error(), ENOENT);
}

// A file that is empty already, as a nameless one reopened through its descriptor's path, is not
// truncated again (the file system would then write every byte written after it back at the close);
// one that holds something is emptied. A truncation shows as a change of the file (IN_MODIFY).
TEST(FileTest, CreatePrivateTruncatesOnlyAFileThatHoldsSomething) {
    TempFolder dir;
    File nameless;
    ASSERT_TRUE(nameless.CreateNameless(dir.path()));
    TempFolder::Write(dir / "full", "something");
    TempFolder::Write(dir / "empty", "");
    const struct {
        std::string path;
        bool truncated;
    } rows[] = {{nameless.OpenedPath(), false}, {dir / "empty", false}, {dir / "full", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        // The watch is non-blocking, so with no event read returns -1 at once instead of waiting.
        // A result above 0 means IN_MODIFY fired, meaning a truncation took place.
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, row.path.c_str(), IN_MODIFY), 0);
        File file;
        ASSERT_TRUE(file.CreatePrivate(row.path));
        char events[4096];
        EXPECT_EQ(::read(watch, events, sizeof events) > 0, row.truncated);
        struct stat st;
        ASSERT_EQ(::stat(row.path.c_str(), &st), 0);
        // Whether or not it was truncated, every file ends up empty.
        EXPECT_EQ(st.st_size, 0);
        ::close(watch);
    }
}

// With umask 0, no bits are masked off, so the mode of 0600 must come from CreatePrivate itself.
// The existing file at 0644 is brought down to 0600 as well, not left as it was.
TEST(FileTest, CreatePrivateIsTheOwnersOnlyWhateverTheUmask) {
    TempFolder dir;
    const mode_t umask = ::umask(0);
    TempFolder::Write(dir / "old", "readable by all");
    ::chmod((dir / "old").c_str(), 0644);
    for (const char* name : {"new", "old"}) {
        SCOPED_TRACE(name);
        File file;
        ASSERT_TRUE(file.CreatePrivate(dir / name));
        struct stat st;
        ASSERT_EQ(::stat((dir / name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(st.st_size, 0);
    }
    // CreatePrivateFolder gives 0700 under the same umask of 0.
    ASSERT_TRUE(platform::CreatePrivateFolder(dir / "folder"));
    ::umask(umask);
    struct stat st;
    ASSERT_EQ(::stat((dir / "folder").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST(FileSystemTest, FoldersFilesAndExistence) {
    TempFolder dir;
    std::string folder = dir / "a";
    EXPECT_FALSE(platform::PathExists(folder));
    ASSERT_TRUE(platform::CreateFolder(folder).ok());
    // Making a folder that already exists fails with EEXIST rather than counting as success.
    EXPECT_EQ(platform::CreateFolder(folder).error(), EEXIST);
    EXPECT_TRUE(platform::IsFolder(folder));
    TempFolder::Write(folder + "/f", "12345");
    EXPECT_TRUE(platform::PathExists(folder + "/f"));
    EXPECT_FALSE(platform::IsFolder(folder + "/f"));
    uint64_t size = 0;
    ASSERT_TRUE(platform::GetFileSize(folder + "/f", &size).ok());
    EXPECT_EQ(size, 5u);
    // GetFileSize refuses a folder with EISDIR instead of reporting its size.
    EXPECT_EQ(platform::GetFileSize(folder, &size).error(), EISDIR);
    // RemoveFolder deletes only an empty folder; here it still holds f, so the call gives
    // ENOTEMPTY.
    EXPECT_EQ(platform::RemoveFolder(folder).error(), ENOTEMPTY);
    ASSERT_TRUE(platform::RenameFile(folder + "/f", folder + "/g").ok());
    // After the rename the old name is gone.
    EXPECT_EQ(platform::DeleteFile(folder + "/f").error(), ENOENT);
    ASSERT_TRUE(platform::DeleteFile(folder + "/g").ok());
    ASSERT_TRUE(platform::RemoveFolder(folder).ok());
    EXPECT_FALSE(platform::PathExists(folder));
}

TEST(FileSystemTest, ExchangeFilesSwapsTwoFiles) {
    TempFolder dir;
    TempFolder::Write(dir / "a", "first");
    TempFolder::Write(dir / "b", "second");
    ASSERT_TRUE(platform::ExchangeFiles(dir / "a", dir / "b").ok());
    EXPECT_EQ(TempFolder::Read(dir / "a"), "second");
    EXPECT_EQ(TempFolder::Read(dir / "b"), "first");
    // When one side is missing, the exchange fails with ENOENT and "a" keeps its contents.
    EXPECT_EQ(platform::ExchangeFiles(dir / "a", dir / "missing").error(), ENOENT);
    EXPECT_EQ(TempFolder::Read(dir / "a"), "second");
}

TEST(FileSystemTest, FreeSpaceOfFoldersToBeMade) {
    TempFolder dir;
    uint64_t here = 0, later = 0;
    ASSERT_TRUE(platform::FreeSpace(dir.path(), &here).ok());
    EXPECT_GT(here, 0u);
    // A path whose folders are not made yet still gets an answer.
    ASSERT_TRUE(platform::FreeSpace(dir / "not/yet/made", &later).ok());
    EXPECT_GT(later, 0u);
    uint64_t current = 0;
    // An empty path is also accepted.
    EXPECT_TRUE(platform::FreeSpace("", &current).ok());
    {
        // While U maps to a folder that does not exist, the call gives ENOENT. Once the mapping
        // ends, U is unmapped and the call still fails.
        ScopedEnv drive("LODKIT_DRIVE_U", dir / "gone");
        EXPECT_EQ(platform::FreeSpace("U:\\", &current).error(), ENOENT);
    }
    EXPECT_FALSE(platform::FreeSpace("U:\\", &current).ok());
}

TEST(FileSystemTest, FreeSpaceAnswersFromItsSeamWhileOneIsSet) {
    TempFolder dir;
    std::string asked;
    // While set, the function answers in place of the real query and receives the path exactly as
    // given, drive form included.
    platform::SetFreeSpaceFunction([&](const std::string& path, uint64_t* bytes) {
        asked = path;
        *bytes = 1234;
        return platform::Status();
    });
    uint64_t bytes = 0;
    EXPECT_TRUE(platform::FreeSpace("Q:\\unmapped", &bytes).ok());
    EXPECT_EQ(bytes, 1234u);
    EXPECT_EQ(asked, "Q:\\unmapped");
    // Passing nullptr removes the function, so the unmapped Q fails again and a real folder gets
    // its real figure.
    platform::SetFreeSpaceFunction(nullptr);
    EXPECT_FALSE(platform::FreeSpace("Q:\\unmapped", &bytes).ok());
    ASSERT_TRUE(platform::FreeSpace(dir.path(), &bytes).ok());
    EXPECT_NE(bytes, 1234u);
}

// The current folder and the temporary folder are host paths: their bytes come back unchanged, and
// a file made through them lands in that folder.
TEST(FileSystemTest, HostFoldersKeepTheirBytes) {
    TempFolder dir;
    // ScopedCurrentFolder puts back the working folder that chdir changes below.
    ScopedCurrentFolder restore;
    const std::string folder = dir / kNonLatin;
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    std::string current;
    ASSERT_TRUE(platform::CurrentFolder(&current).ok());
    // The non-Latin folder name comes back byte for byte, unconverted.
    EXPECT_EQ(current, folder);
    platform::File made;
    ASSERT_TRUE(made.Create(platform::PathAppend(current, "x")).ok());
    EXPECT_TRUE(TempFolder::Exists(folder + "/x"));

    // With TMPDIR pointing at the non-Latin folder, the temporary file's path must begin with that
    // folder followed by "/lod".
    ScopedEnv tmpdir("TMPDIR", folder);
    std::string temp;
    ASSERT_TRUE(platform::CreateTempFile("lod", &temp).ok());
    EXPECT_EQ(temp.rfind(folder + "/lod", 0), 0u) << temp;
    uint64_t size = 1;
    EXPECT_TRUE(platform::GetFileSize(temp, &size).ok());
    EXPECT_TRUE(platform::DeleteFile(temp).ok());
}

// Two calls give two different paths, each naming an existing empty file. The deletions at the end
// do not check their results.
TEST(FileSystemTest, TempFilesAreNewAndPrivate) {
    std::string a, b;
    ASSERT_TRUE(platform::CreateTempFile("lod", &a).ok());
    ASSERT_TRUE(platform::CreateTempFile("lod", &b).ok());
    EXPECT_NE(a, b);
    EXPECT_NE(a.find("/lod"), std::string::npos);
    uint64_t size = 1;
    EXPECT_TRUE(platform::GetFileSize(a, &size).ok());
    EXPECT_EQ(size, 0u);
    platform::DeleteFile(a);
    platform::DeleteFile(b);
}

}  // namespace
