// The program's images: the icon file, one image for each size the shell asks for at 100 % to 200 %,
// each of the size its directory entry names; each picture's large PNG twice the size of its small one.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::uint32_t Little(const std::vector<unsigned char>& b, size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | b.at(at + i);
    return value;
}

std::uint32_t Big(const std::vector<unsigned char>& b, size_t at) {
    return std::uint32_t{b.at(at)} << 24 | b.at(at + 1) << 16 | b.at(at + 2) << 8 | b.at(at + 3);
}

struct IconImage {
    int entrySize = 0;  // as the directory names it (0 there is 256)
    int width = 0, height = 0, bits = 0;
};

// The images of an .ico file: each directory entry with the size and depth of the image it points to,
// a PNG or a DIB (whose height counts the colour and the mask rows).
std::vector<IconImage> IconImages(const std::vector<unsigned char>& ico) {
    std::vector<IconImage> images;
    if (ico.size() < 6 || Little(ico, 0, 2) != 0 || Little(ico, 2, 2) != 1) return images;
    const std::uint32_t count = Little(ico, 4, 2);
    for (std::uint32_t i = 0; i < count; ++i) {
        const size_t entry = 6 + 16 * size_t{i};
        IconImage image;
        image.entrySize = ico.at(entry) == 0 ? 256 : ico.at(entry);
        const size_t data = Little(ico, entry + 12, 4);
        if (ico.at(data) == 0x89 && ico.at(data + 1) == 'P') {
            image.width = static_cast<int>(Big(ico, data + 16));
            image.height = static_cast<int>(Big(ico, data + 20));
            image.bits = ico.at(data + 24) * 4;  // 8 bits a channel, colour type 6 (RGBA)
            EXPECT_EQ(ico.at(data + 25), 6) << "PNG image " << i << " is not RGBA";
        } else {
            image.width = static_cast<int>(Little(ico, data + 4, 4));
            image.height = static_cast<int>(Little(ico, data + 8, 4)) / 2;
            image.bits = static_cast<int>(Little(ico, data + 14, 2));
        }
        images.push_back(image);
    }
    return images;
}

TEST(ProgramIcon, HoldsEverySizeFrom16To256ThoseOf125And150PercentIncluded) {
    const std::vector<IconImage> images = IconImages(ReadAll(VORLISK_RESOURCES_DIR "/vorlisk.ico"));
    std::vector<int> sizes;
    for (const IconImage& image : images) {
        sizes.push_back(image.entrySize);
        EXPECT_EQ(image.width, image.entrySize);
        EXPECT_EQ(image.height, image.entrySize);
        EXPECT_EQ(image.bits, 32) << image.entrySize << " pixels: colour with alpha";
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 128, 256}));
}

TEST(Pictures, EachLargePngIsTwiceItsSmallOne) {
    for (const char* name : {"banner", "share"}) {
        const std::vector<unsigned char> small = ReadAll(VORLISK_RESOURCES_DIR "/" + std::string(name) + ".png");
        const std::vector<unsigned char> large = ReadAll(VORLISK_RESOURCES_DIR "/" + std::string(name) + "@2x.png");
        ASSERT_GT(small.size(), 24u) << name;
        ASSERT_GT(large.size(), 24u) << name;
        EXPECT_EQ(Big(large, 16), 2 * Big(small, 16)) << name << ": width";
        EXPECT_EQ(Big(large, 20), 2 * Big(small, 20)) << name << ": height";
    }
}

}  // namespace
