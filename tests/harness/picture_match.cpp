// How alike two pictures of the program's window are, whatever their sizes
// (each window system stretches the same picture to its own client area):
// both are averaged down to the same small grid and compared cell by cell.
//   picture_match A B          prints the mean difference of the cells'
//                              channels, 0 to 255
// Any format stb_image reads (PNG, PPM, ...).
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int gridWidth = 128;
constexpr int gridHeight = 96;

struct Picture {
    int width = 0, height = 0;
    unsigned char* rgb = nullptr;
};

// The mean colour of every cell of the grid.
std::vector<double> cells(const Picture& picture) {
    std::vector<double> sums(gridWidth * gridHeight * 3, 0.0);
    std::vector<int> counts(gridWidth * gridHeight, 0);
    for (int y = 0; y < picture.height; ++y) {
        const int row = y * gridHeight / picture.height;
        for (int x = 0; x < picture.width; ++x) {
            const int cell = row * gridWidth + x * gridWidth / picture.width;
            const unsigned char* pixel = picture.rgb + 3 * (std::size_t(y) * picture.width + x);
            for (int c = 0; c < 3; ++c) {
                sums[3 * cell + c] += pixel[c];
            }
            ++counts[cell];
        }
    }
    for (int cell = 0; cell < gridWidth * gridHeight; ++cell) {
        for (int c = 0; c < 3; ++c) {
            sums[3 * cell + c] /= counts[cell] ? counts[cell] : 1;
        }
    }
    return sums;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: picture_match A B\n");
        return 2;
    }
    Picture pictures[2];
    for (int i = 0; i < 2; ++i) {
        int channels = 0;
        pictures[i].rgb =
            stbi_load(argv[1 + i], &pictures[i].width, &pictures[i].height, &channels, 3);
        if (!pictures[i].rgb || pictures[i].width < gridWidth || pictures[i].height < gridHeight) {
            std::fprintf(stderr, "picture_match: cannot use %s\n", argv[1 + i]);
            return 1;
        }
    }
    const std::vector<double> a = cells(pictures[0]), b = cells(pictures[1]);
    double difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference += std::fabs(a[i] - b[i]);
    }
    std::printf("%.2f\n", difference / double(a.size()));
    stbi_image_free(pictures[0].rgb);
    stbi_image_free(pictures[1].rgb);
    return 0;
}
