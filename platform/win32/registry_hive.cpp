#include "win32/registry_hive.h"

#include "win32/prefix.h"
#include "win32/regular_file.h"

#include <sys/stat.h>

#include <array>
#include <atomic>
#include <mutex>

namespace stelo::win32 {
namespace {

// Hive files far above any real one (tens of MiB) are not read at all.
constexpr std::uint64_t kMaxHiveBytes = 256u << 20;

std::atomic<std::uint64_t> parseCount{0};

struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp &other) const {
        return exists == other.exists && device == other.device && inode == other.inode &&
               size == other.size && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec &&
               changed.tv_nsec == other.changed.tv_nsec;
    }
};

FileStamp stampOf(const struct stat &info) {
    return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

FileStamp stampOf(const std::filesystem::path &file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {};
    }
    return stampOf(info);
}

struct ReadHive {
    FileStamp stamp;
    std::shared_ptr<const RegistryTree> tree;
};

// The tree of the file as it was opened, with that file's stamp: the file may be replaced
// between the look at its name and the open. A file that cannot be read gives an empty tree
// until its stamp changes.
ReadHive readTree(const std::filesystem::path &file, const FileStamp &stamp) {
    const RegularFileRead read = stamp.exists ? readRegularFile(file, kMaxHiveBytes) : RegularFileRead{};
    if (!read.ok()) {
        return {stamp, std::make_shared<const RegistryTree>()};
    }
    ++parseCount;
    return {stampOf(read.status), std::make_shared<const RegistryTree>(parseRegistryText(read.bytes))};
}

struct CachedHive {
    std::mutex mutex;
    std::filesystem::path file;
    FileStamp stamp;
    std::shared_ptr<const RegistryTree> tree;
};

CachedHive &cacheOf(Hive hive) {
    static std::array<CachedHive, 2> caches;
    return caches[hive == Hive::LocalMachine ? 0 : 1];
}

} // namespace

std::filesystem::path hiveFile(Hive hive) {
    return prefixRoot() / (hive == Hive::LocalMachine ? "system.reg" : "user.reg");
}

bool prefixHasRegistry() {
    std::error_code ec;
    return std::filesystem::exists(hiveFile(Hive::LocalMachine), ec) ||
           std::filesystem::exists(hiveFile(Hive::CurrentUser), ec);
}

std::shared_ptr<const RegistryTree> hiveTree(Hive hive) {
    const std::filesystem::path file = hiveFile(hive);
    const FileStamp stamp = stampOf(file);
    CachedHive &cache = cacheOf(hive);
    std::lock_guard lock(cache.mutex);
    if (!cache.tree || cache.file != file || !(cache.stamp == stamp)) {
        ReadHive read = readTree(file, stamp);
        cache.tree = std::move(read.tree);
        cache.file = file;
        cache.stamp = read.stamp;
    }
    return cache.tree;
}

std::uint64_t hiveParseCount() {
    return parseCount.load();
}

} // namespace stelo::win32
