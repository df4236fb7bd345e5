// Arbitrary file names of a catalogue through the code that turns them into files to open, as
// Restore does: the set's two grammars (LKSplitSetPath) and File::OpenRegular, the first host root
// moved below a set's folder of either form (LKSetHostRoot, LKMovedSetPath), and OpenRegular of host
// paths, against a small tree made once per process. The tree holds two set folders "Orvo Server
// Backup" (one the root of drive E:, and of F: through a link), files outside them, a link to a file
// and a link to a folder outside them, and a second name of a file outside. Whatever is opened must
// be a file of a set folder; a moved name must lie below the folder it moved to, and a drive path
// below its drive's folder.
//
// The input is one name a line. A line's first byte chooses its form, the rest is its text:
// 0 "E:" and the text (program text), 1 the tree's path and the text, 2 the text alone, 3 "E:" and
// the text read back from a catalogue's UTF-8, 4 the text below a host root the set has left.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Drive.h"
#include "File.h"
#include "FileSystem.h"
#include "FuzzFiles.h"
#include "HostPath.h"
#include "ShellPath.h"
#include "Text.h"
#include "backupset/LKBackupSet.h"

namespace {

namespace fs = std::filesystem;

// The most names one input gives.
constexpr size_t kMaxNames = 16;

// A file's identity.
using Inode = std::pair<dev_t, ino_t>;

// The tree and what may be opened in it.
struct Tree {
    std::string root;                               // its host path, no link on the way
    std::vector<std::string> setFolders;            // where a moved name is tried: E:, F: and a host path
    std::set<Inode> inside;                         // the files of the set folders with one name
    std::string driveE = "E:\\Orvo Server Backup";  // drive E's set folder
};

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The files below a set folder, reached through no link, that hold one name.
void CollectInside(const fs::path& folder, std::set<Inode>* inside) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        struct stat st;
        if (::lstat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1)
            inside->insert({st.st_dev, st.st_ino});
    }
}

void RemoveTree(const std::string& root) {
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

Tree MakeTree() {
    Tree tree;
    fs::path root = fuzzfiles::PathFor("-setpath");
    RemoveTree(root);
    fs::create_directories(root);
    root = fs::canonical(root);
    tree.root = root.string();
    static const std::string removed = tree.root;
    std::atexit([] { RemoveTree(removed); });
    const std::string accented =
        "Caf\xC3\xA9 0002 \xE2\x80\x93 \xE2\x82\xACuro \xC3\xBC";  // as the host holds it
    for (const char* set : {"set", "moved"}) {
        const fs::path folder = root / set / kBackupFolderName;
        Write(folder / "Album/01_T.enc", "inside");
        Write(folder / accented / "02_Trk 02 \xC3\xA9\xC3\xA8.enc", "inside");
        Write(folder / "A\\B/01_T.enc", "inside");
        Write(folder / kCatalogueFileName, "inside");
    }
    Write(root / "outside.enc", "outside");
    Write(root / "out/01_T.enc", "outside");
    Write(root / "set/01_T.enc", "outside");  // on drive E, beside its set folder
    const fs::path set = root / "set" / kBackupFolderName;
    fs::create_symlink(root / "set/01_T.enc", set / "Album/link.enc");
    fs::create_directory_symlink(root / "out", set / "Album/out");
    fs::create_hard_link(root / "outside.enc", set / "Album/second.enc");
    fs::create_directory_symlink(root / "set", root / "flink");
    for (const char* folder : {"set", "moved"})
        CollectInside(root / folder / kBackupFolderName, &tree.inside);
    ::setenv("LODKIT_DRIVE_E", (root / "set").c_str(), 1);
    ::setenv("LODKIT_DRIVE_F", (root / "flink").c_str(), 1);
    ::setenv("LODKIT_DRIVE_G", (root / "out").c_str(), 1);  // a drive without a set
    tree.setFolders = {tree.driveE, "F:\\Orvo Server Backup", (root / "moved" / kBackupFolderName).string()};
    return tree;
}

// Aborts when file, opened, is not a file of a set folder.
void CheckOpened(const Tree& tree, const platform::File& file) {
    if (!file.IsOpen()) return;
    struct stat st;
    if (::stat(file.OpenedPath().c_str(), &st) != 0 || tree.inside.count({st.st_dev, st.st_ino}) == 0)
        std::abort();
}

// Opens the file path names as Restore does: from its drive's root, or for a host path from "/".
void OpenInSet(const Tree& tree, const std::string& path) {
    std::string root, relative;
    if (!LKSplitSetPath(path, &root, &relative)) return;
    platform::File file;
    file.OpenRegular(root, relative);
    CheckOpened(tree, file);
}

// Whether path starts with prefix and a separator that separate says is one.
template <typename Separator>
bool StartsBelow(const std::string& path, const std::string& prefix, Separator separate) {
    return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
           separate(path[prefix.size()]);
}

// Whether path lies below folder, of either form: the folder's text and a separator first, or the
// host path the folder maps to, or that path's links resolved, and '/'.
bool IsBelow(const std::string& path, const std::string& folder) {
    auto slash = [](char c) { return c == '/'; };
    if (StartsBelow(path, folder, platform::IsSeparator)) return true;
    platform::HostPath host;
    if (!platform::ToHostPath(folder, &host)) return false;
    std::string physical;
    return StartsBelow(path, host.bytes(), slash) ||
           (platform::PhysicalPath(host.bytes(), &physical) && StartsBelow(path, physical, slash));
}

// A drive path's host path lies in the drive's folder.
void CheckDriveBelow(const std::string& path) {
    if (!platform::HasDriveLetter(path)) return;
    platform::HostPath host, drive;
    if (!platform::ToHostPath(path, &host) || !platform::ToHostPath(path.substr(0, 2), &drive)) return;
    if (host != drive && !StartsBelow(host.bytes(), drive.bytes(), [](char c) { return c == '/'; }))
        std::abort();
}

void TryName(const Tree& tree, const std::string& path) {
    CheckDriveBelow(path);
    OpenInSet(tree, path);
    std::string from;
    if (LKSetHostRoot(path, &from)) {
        for (const std::string& folder : tree.setFolders) {
            const std::string moved = LKMovedSetPath(path, from, folder);
            if (moved != path && !IsBelow(moved, folder)) std::abort();
            CheckDriveBelow(moved);
            OpenInSet(tree, moved);
        }
    }
    // The same text as a host path below the set folder of drive E, its names the host's.
    platform::HostPath set;
    if (platform::ToHostPath(tree.driveE, &set)) {
        platform::File file;
        file.OpenRegular(set, platform::HostPath(path));
        CheckOpened(tree, file);
    }
}

// The name a line gives.
std::string NameOf(const Tree& tree, const std::string& line) {
    const std::string text = line.substr(1);
    switch (static_cast<unsigned char>(line[0]) % 5) {
        case 0:
            return "E:" + text;
        case 1:
            return tree.root + text;
        case 2:
            return text;
        case 3:
            return platform::Utf8ToCp1252("E:" + text);
        default:
            return tree.root + "/old" + text;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    static const Tree tree = MakeTree();
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t names = 0;
    for (size_t start = 0; start < input.size() && names < kMaxNames; ++names) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        const std::string line = input.substr(start, end - start);
        start = end + 1;
        if (!line.empty()) TryName(tree, NameOf(tree, line));
    }
    return 0;
}
