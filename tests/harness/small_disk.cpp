/*
 * Mounts a tmpfs on a new folder, fills it to a chosen remainder and takes it away again; a
 * non-empty folder in SmallDisk marks a mount to undo.
 */
#include "tests/harness/small_disk.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

SmallDisk mountSmallDisk(const char* size, bool readOnly) {
    SmallDisk disk;
    char pattern[] = "/tmp/verlet-small-disk-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so pattern must be a writable array.
    if (!mkdtemp(pattern)) {
        disk.whyNot = std::strerror(errno);
        return disk;
    }
    const std::string options = std::string("size=") + size + ",mode=0777";
    if (mount("tmpfs", pattern, "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) != 0) {
        // errno is read before rmdir, which could overwrite it.
        disk.whyNot = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        rmdir(pattern);
        return disk;
    }
    disk.folder = pattern;
    return disk;
}

void unmountSmallDisk(SmallDisk* disk) {
    if (!disk->folder.empty()) {
        umount2(disk->folder.c_str(), MNT_DETACH);
        rmdir(disk->folder.c_str());
        disk->folder.clear();
    }
}

bool fillSmallDisk(const SmallDisk& disk, long room) {
    struct statvfs space;
    if (statvfs(disk.folder.c_str(), &space) != 0) {
        return false;
    }
    const long free = static_cast<long>(space.f_bavail * space.f_frsize);
    std::FILE* filler = std::fopen((disk.folder + "/filler").c_str(), "wb");
    if (!filler) {
        return false;
    }
    // With 1048576 bytes free and room 4096 this writes 1044480; with less free than room it
    // writes none.
    const std::vector<char> bytes(static_cast<std::size_t>(free > room ? free - room : 0), 'x');
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), filler) == bytes.size();
    // Buffered bytes may fail only at the close, and closing first also releases the file when the
    // write fell short.
    return std::fclose(filler) == 0 && written;
}
