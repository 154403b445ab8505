/*
 * Loads picture files in steps that each may refuse: read the bytes, check the sides in the
 * header, check the memory budget, and only then decode into a padded image. The decoders call
 * back into startPaddedPicture and paddedRow for the memory they write to. Refusals leave their
 * reason in one string shared by the whole process, which pictureProblem reads. Nothing guards
 * that string, so loading from several threads needs a lock outside.
 */
#include "platform/picture.h"

#include "platform/picture_decoders.h"
#include "platform/regular_file.h"

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

// Doubles from 1: 300 gives 512, 512 stays 512, and 0 or less gives 1. Doubling stops at 2^30 to
// keep int from overflowing, so a larger side gets a result below itself.
int roundUpToPowerOfTwo(int side) {
    int padded = 1;
    while (padded < side && padded <= INT_MAX / 2) {
        padded *= 2;
    }
    return padded;
}

namespace {

// Success doesn't clear it, so it tells something only right after a call that failed through
// refuse.
std::string problem;

// Returns false in each case, so that a caller can record the reason and fail in one return
// statement.
bool refuse(const std::string& reason) {
    problem = reason;
    return false;
}

const char* kindName(PictureKind kind) {
    switch (kind) {
    case PictureKind::png:
        return "PNG: ";
    case PictureKind::jpeg:
        return "JPEG: ";
    case PictureKind::other:
        break;
    }
    return ""; // stb's readers name their kinds themselves
}

// The decoder that recognises the file's kind says why it cannot read it.
bool undecodable(PictureKind kind, const std::string& reason) {
    return refuse("cannot be decoded: " + std::string(kindName(kind)) + reason);
}

// The sides are long long so that a header claiming more than an int holds can still be compared
// and reported.
bool readSize(PictureKind kind, const unsigned char* data, std::size_t size, long long* width,
              long long* height, std::string* reason) {
    switch (kind) {
    case PictureKind::png:
        return readPngSize(data, size, width, height, reason);
    case PictureKind::jpeg:
        return readJpegSize(data, size, width, height, reason);
    case PictureKind::other:
        break;
    }
    return readStbSize(data, size, width, height, reason);
}

bool decode(PictureKind kind, const unsigned char* data, std::size_t size, PaddedPicture* picture,
            std::string* reason) {
    switch (kind) {
    case PictureKind::png:
        return decodePng(data, size, picture, reason);
    case PictureKind::jpeg:
        return decodeJpeg(data, size, picture, reason);
    case PictureKind::other:
        break;
    }
    return decodeStb(data, size, picture, reason);
}

bool acceptableSize(long long width, long long height) {
    if (width >= 1 && height >= 1 && width <= maxPictureSide && height <= maxPictureSide) {
        return true;
    }
    return refuse(std::to_string(width) + " x " + std::to_string(height) +
                  " pixels; each side must be from 1 to " + std::to_string(maxPictureSide));
}

// The sides the header claims, once they pass the loader's rules.
bool acceptedSize(const unsigned char* data, std::size_t size, long long* width,
                  long long* height) {
    // Must come before pictureKind looks at the bytes; an empty vector's data() may be null.
    if (!data || size == 0) {
        return refuse("cannot be decoded: the file is empty");
    }
    const PictureKind kind = pictureKind(data, size);
    std::string reason;
    if (!readSize(kind, data, size, width, height, &reason)) {
        return undecodable(kind, reason);
    }
    return acceptableSize(*width, *height);
}

// Rounds up, so a single byte shows as 1 MiB and one byte more than 1 MiB as 2 MiB.
std::string mebibytes(std::uint64_t bytes) {
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB";
}

bool withinBudget(const PictureBudget& budget, long long width, long long height,
                  unsigned mipLevels, std::uint64_t* bytes) {
    *bytes = heldPictureBytes(int(width), int(height), mipLevels);
    // Reaching the budget exactly is allowed: 8192 x 8192 with one level takes 256 MiB and fits
    // only while nothing else is held; with its whole chain it is refused.
    if (budget.held + *bytes <= pictureBudgetBytes) {
        return true;
    }
    return refuse(std::to_string(width) + " x " + std::to_string(height) + " pixels take " +
                  mebibytes(*bytes) + " padded and with their mipmaps, and the pictures loaded " +
                  "before it " + mebibytes(budget.held) + "; all pictures together may take " +
                  mebibytes(pictureBudgetBytes));
}

bool readFile(const char* file, std::vector<unsigned char>* bytes) {
    // errno is read straight after the failed call, before other code can change it.
    if (!readRegularFile(file, maxPictureFileBytes, bytes)) {
        return refuse(errno == ENOENT ? "no such file" : regularFileProblem());
    }
    return true;
}

} // namespace

// assign overwrites old contents too, so a reused picture has no stale pixels in its padding. A
// 300 x 200 picture gets 512 x 256 pixels, 524288 bytes.
void startPaddedPicture(int width, int height, PaddedPicture* picture) {
    picture->width = width;
    picture->height = height;
    picture->paddedWidth = roundUpToPowerOfTwo(width);
    picture->paddedHeight = roundUpToPowerOfTwo(height);
    picture->rgba.assign(std::size_t(picture->paddedWidth) * 4 * std::size_t(picture->paddedHeight),
                         0);
}

// Rows are paddedWidth apart, not width: at 512 padded, row 3 starts at byte 6144. The pointer
// holds until rgba is resized.
unsigned char* paddedRow(PaddedPicture* picture, int y) {
    return &picture->rgba[std::size_t(picture->paddedWidth) * 4 * std::size_t(y)];
}

// Applies neither maxPictureSide nor the budget and leaves pictureProblem as it was; on failure
// width and height are not written.
bool readPictureSize(const unsigned char* data, std::size_t size, int* width, int* height) {
    if (!data || size == 0) {
        return false;
    }
    long long w = 0, h = 0;
    std::string reason;
    if (!readSize(pictureKind(data, size), data, size, &w, &h, &reason) || w > INT_MAX ||
        h > INT_MAX) {
        return false;
    }
    *width = int(w);
    *height = int(h);
    return true;
}

bool decodePicture(const unsigned char* data, std::size_t size, PaddedPicture* picture) {
    // The header alone first: a claimed size is checked before any pixel
    // memory is asked for.
    long long width = 0, height = 0;
    if (!acceptedSize(data, size, &width, &height)) {
        return false;
    }
    const PictureKind kind = pictureKind(data, size);
    std::string reason;
    if (!decode(kind, data, size, picture, &reason)) {
        return undecodable(kind, reason);
    }
    return true;
}

// The text belongs to problem, so copy it if it must outlast the next refusal.
const char* pictureProblem() {
    return problem.c_str();
}

bool loadPicture(const char* file, PaddedPicture* picture) {
    std::vector<unsigned char> bytes;
    return readFile(file, &bytes) && decodePicture(bytes.data(), bytes.size(), picture);
}

// Sums the levels of the padded size. A 3 x 2 picture is padded to 4 x 2, and its levels take 32,
// 8 and 4 bytes, 44 in all; with mipLevels 2 it is 40.
std::uint64_t heldPictureBytes(int width, int height, unsigned mipLevels) {
    std::uint64_t w = std::uint64_t(roundUpToPowerOfTwo(width));
    std::uint64_t h = std::uint64_t(roundUpToPowerOfTwo(height));
    std::uint64_t bytes = 0;
    for (unsigned level = 0; mipLevels == 0 || level < mipLevels; ++level) {
        bytes += w * h * 4;
        // This ends the loop when mipLevels is 0 or more than the chain has.
        if (w == 1 && h == 1) {
            break;
        }
        // The shorter side stays at 1 while the longer one goes on halving.
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return bytes;
}

bool loadPictureWithin(const char* file, unsigned mipLevels, PictureBudget* budget,
                       PaddedPicture* picture, std::uint64_t* bytes) {
    std::vector<unsigned char> contents;
    long long width = 0, height = 0;
    // The order matters: each check runs only if those before it passed, so a picture over budget
    // costs the file's bytes but no pixel memory.
    if (!readFile(file, &contents) ||
        !acceptedSize(contents.data(), contents.size(), &width, &height) ||
        !withinBudget(*budget, width, height, mipLevels, bytes) ||
        !decodePicture(contents.data(), contents.size(), picture)) {
        return false;
    }
    // Charged by the size the decoder gave, which is the header's.
    *bytes = heldPictureBytes(picture->width, picture->height, mipLevels);
    // Charged last, so a failed load leaves held unchanged and there is nothing to give back.
    budget->held += *bytes;
    return true;
}

void givePictureBytesBack(PictureBudget* budget, std::uint64_t bytes) {
    // Takes off no more than is held, since an unsigned count would wrap: giving back 15 of 10
    // leaves 0.
    budget->held -= bytes < budget->held ? bytes : budget->held;
}
