// A small tmpfs of a test's own, mounted on a fresh folder: a disk that fills
// up, or one that cannot be written at all. Mounting needs root (and the
// right to mount, which some containers take away); a test that cannot have
// one says why and skips that case alone.
#pragma once

#include <string>

struct SmallDisk {
    std::string folder; // where it is mounted; empty when it is not
    std::string whyNot; // when it is not
};

// size: tmpfs's size= text ("1m"); readOnly mounts it so.
SmallDisk mountSmallDisk(const char* size, bool readOnly = false);
void unmountSmallDisk(SmallDisk* disk);

// Fills the disk up to all but about room bytes.
bool fillSmallDisk(const SmallDisk& disk, long room);
