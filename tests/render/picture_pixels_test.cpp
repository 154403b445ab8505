// The decoders give the same pixels on every platform: the desktop's come
// from the system's libpng and libjpeg-turbo, the Windows build's (which runs
// this file under Wine) are compiled from Debian's sources of the same
// libraries. Each file's padded picture is compared by a hash of its bytes.
#include "platform/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Turns each pair of digits into one byte, "89" into 137. A leftover digit at the end is ignored,
// an empty string gives no bytes, and std::stoul throws on a pair that does not start with a hex
// digit.
std::vector<unsigned char> fromHex(const std::string& hex) {
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back((unsigned char)std::stoul(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// The 64-bit FNV-1a hash. Each byte is mixed in before the multiplication, so the order of the
// bytes counts as well as their values. The product wraps modulo 2^64, which is well defined for
// unsigned types, and no bytes at all give the starting value.
std::uint64_t fnv1a(const std::vector<unsigned char>& bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char byte : bytes) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    return hash;
}

// Compares whole decoded buffers without storing them: each case holds a small file as hex, the
// size it must decode to and the hash of its padded RGBA bytes. A change in colour conversion,
// rounding, row order or padding therefore shows up as a different hash.
TEST(PicturePixels, EveryKindOfPngAndAJpegDecodeToTheSamePixelsEverywhere) {
    // The hash belongs to the padded buffer, not just to the picture: the 5 x 3 palette picture is
    // hashed as 8 x 4 pixels, 128 bytes, and the 9 x 9 one as 16 x 16, 1024 bytes. A new or
    // changed file needs its hash taken from a decode known to be right, and changing the padding
    // alters the hashes too.
    const struct {
        const char* name;
        const char* hex;
        int width, height;
        std::uint64_t hash;
    } cases[] = {
        {"palette-4bit-trns",
         "89504e470d0a1a0a0000000d4948445200000005000000030403000000a918d8cb0000000c504c5445ff0000"
         "00ff000000fffffffffb0060f60000000374524e53ff80007f6d6878000000144944415478da636054666010"
         "321060506654000003ee00bbab855f310000000049454e44ae426082",
         5, 3, 0x482ade9597c67989ull},
        {"gray-16bit",
         "89504e470d0a1a0a0000000d494844520000000300000003100000000023d336200000001e4944415478da63"
         "103249b1d9e6c2a0db533fe5e21c068f27b3debcf902004e2409aca77c58570000000049454e44ae426082",
         3, 3, 0xf39b4cf2f22aaf8bull},
        {"rgb-16bit-gamma",
         "89504e470d0a1a0a0000000d4948445200000002000000021002000000ad4446300000000467414d41000186"
         "a031e8965f0000001b4944415478da637895c0f0ffffff390e2092e15542993e88032201ca320f8d5af0edd9"
         "0000000049454e44ae426082",
         2, 2, 0xb3db1e7f9d3f60d9ull},
        {"gray-1bit",
         "89504e470d0a1a0a0000000d494844520000000a000000020100000000491a707d0000000e4944415478da63"
         "d87480c1970100071a01c0ef2079090000000049454e44ae426082",
         10, 2, 0x697c0ea55934243dull},
        {"gray-alpha-interlaced",
         "89504e470d0a1a0a0000000d49484452000000090000000908040000013d9ffe0d0000008c4944415478da0d"
         "8cd11000310c051f40110a10840214a108050842008210802004200805084210eefe76767616b875815d1b7c"
         "c11b78fcea615dbf58cf7fdafe5b5bc6e656068c3578f8a88179cfd59b17d38ea9a561bef3f4e5c31c67e8c8"
         "bfd967ebce7f2153961c61517149290162c68a131c1a1e191540cf5e7d9a5bdb3bbb1aa0498b0e3129392515"
         "7dfba14b85b91609930000000049454e44ae426082",
         9, 9, 0x6da70f9b355be7f9ull},
        {"jpeg-4x4",
         "ffd8ffe000104a46494600010100000100010000ffdb008400100b0c0e0c0a100e0d0e1211101318281a1816"
         "16183123251d283a333d3c3933383740485c4e404457453738506d51575f626768673e4d71797064785c6567"
         "63011112121815182f1a1a2f6342384263636363636363636363636363636363636363636363636363636363"
         "63636363636363636363636363636363636363636363ffc00011080004000403012200021101031101ffc401"
         "a20000010501010101010100000000000000000102030405060708090a0b1000020103030204030505040400"
         "00017d01020300041105122131410613516107227114328191a1082342b1c11552d1f02433627282090a1617"
         "18191a25262728292a3435363738393a434445464748494a535455565758595a636465666768696a73747576"
         "7778797a838485868788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6"
         "c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2f3f4f5f6f7f8f9fa0100030101010101010101"
         "010000000000000102030405060708090a0b1100020102040403040705040400010277000102031104052131"
         "061241510761711322328108144291a1b1c109233352f0156272d10a162434e125f11718191a262728292a35"
         "363738393a434445464748494a535455565758595a636465666768696a737475767778797a82838485868788"
         "898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7"
         "d8d9dae2e3e4e5e6e7e8e9eaf2f3f4f5f6f7f8f9faffda000c03010002110311003f005b6b68260c64881c6d"
         "c6d665c028ad8c291d37103db03b54df60b4ff009e2dff007fa4ff00e2a92c7eebff00c03ff45255aae8f66b"
         "fa6ce6bb67ffd9",
         4, 4, 0xe1b66016e08ec52aull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> bytes = fromHex(c.hex);
        PaddedPicture picture;
        // A failed decode ends the whole test, so the cases after it do not run; the size and hash
        // checks below let the loop go on.
        ASSERT_TRUE(decodePicture(bytes.data(), bytes.size(), &picture)) << pictureProblem();
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        // The hash says nothing about which pixel differs. On a mismatch the actual value is
        // printed in hex as well, to be compared with the table's literals.
        EXPECT_EQ(fnv1a(picture.rgba), c.hash) << std::hex << fnv1a(picture.rgba);
    }
}

} // namespace
