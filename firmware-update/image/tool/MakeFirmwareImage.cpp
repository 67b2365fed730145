// Build-time generator of the carried firmware image.
//
//   make-firmware-image <output.cpp> [<raw image file>]
//
// Writes a C++ source holding the image behind its 16-byte header (size,
// word sum, eight zero bytes). Without an image file it makes a test image of
// 31,188 bytes (a marker text, then pseudo-random bytes from a fixed seed),
// which is not device firmware and is marked as such. A raw file must be a
// regular file (or a link to one), a whole number of 32-bit words and fit the
// device's application area.

#include "../FirmwareImage.h"
#include "../WordSum.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kTestImageSize = 31188;
constexpr char kTestMarker[] = "SNIFFER TEST IMAGE: NOT FIRMWARE";

std::vector<std::uint8_t> MakeTestImage() {
    std::vector<std::uint8_t> image(kTestImageSize);
    std::size_t i = 0;
    for (; kTestMarker[i] != '\0'; ++i) image[i] = static_cast<std::uint8_t>(kTestMarker[i]);
    std::uint32_t state = 0x2545F491u;  // xorshift32; any fixed non-zero seed
    for (; i < image.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        image[i] = static_cast<std::uint8_t>(state >> 24);
    }
    return image;
}

void RefuseSize(const char* path, unsigned long long size) {
    std::fprintf(stderr,
                 "firmware image %s is %llu bytes, more than the device's application area "
                 "(%u bytes from 0x%08X)\n",
                 path, size, static_cast<unsigned>(FirmwareImage::kApplicationAreaSize),
                 static_cast<unsigned>(FirmwareImage::kFlashBase));
}

// Reads the raw file named by `path` into `image`; false with a message when
// it can't. The file's status is judged first (following links): a folder
// can't be read, a pipe or device would block the build or never end, and a
// file larger than the application area is refused without loading it.
bool ReadImage(const char* path, std::vector<std::uint8_t>& image) {
    struct stat status {};
    if (::stat(path, &status) != 0) {
        std::fprintf(stderr, "cannot open firmware image %s: %s\n", path, std::strerror(errno));
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        std::fprintf(stderr, "firmware image %s is not a regular file\n", path);
        return false;
    }
    if (static_cast<unsigned long long>(status.st_size) > FirmwareImage::kApplicationAreaSize) {
        RefuseSize(path, static_cast<unsigned long long>(status.st_size));
        return false;
    }
    std::FILE* in = std::fopen(path, "rb");
    if (!in) {
        std::fprintf(stderr, "cannot open firmware image %s: %s\n", path, std::strerror(errno));
        return false;
    }
    // One byte more than the area may hold tells a file that grew since.
    image.resize(FirmwareImage::kApplicationAreaSize + 1);
    const std::size_t got = std::fread(image.data(), 1, image.size(), in);
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) {
        std::fprintf(stderr, "cannot read firmware image %s\n", path);
        return false;
    }
    image.resize(got);
    return true;
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <output.cpp> [<raw image file>]\n", argv[0]);
        return 2;
    }
    const bool isTest = argc == 2;
    std::vector<std::uint8_t> image;
    if (isTest) {
        image = MakeTestImage();
    } else {
        if (!ReadImage(argv[2], image)) return 1;
        // Refused here, so that a build never carries a file that cannot be
        // the device's firmware: the boot loader takes whole 32-bit words
        // (the checksum covers no tail) into its application area.
        if (image.empty()) {
            std::fprintf(stderr, "firmware image %s is empty\n", argv[2]);
            return 1;
        }
        if (image.size() % 4 != 0) {
            std::fprintf(stderr, "firmware image %s is %zu bytes, not a whole number of 32-bit words\n",
                         argv[2], image.size());
            return 1;
        }
        if (image.size() > FirmwareImage::kApplicationAreaSize) {
            RefuseSize(argv[2], image.size());
            return 1;
        }
    }

    std::vector<std::uint8_t> blob;
    PutU32(blob, static_cast<std::uint32_t>(image.size()));
    PutU32(blob, WordSum(image.data(), image.size()));
    blob.resize(16, 0);
    blob.insert(blob.end(), image.begin(), image.end());

    // Written to a temporary name first, so an interrupted run never leaves
    // a half-written source that looks up to date.
    const std::string path = argv[1];
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << "// Generated by make-firmware-image; do not edit.\n"
            << "#include \"FirmwareImageBlob.h\"\n\n"
            << "const bool kFirmwareImageIsTest = " << (isTest ? "true" : "false") << ";\n"
            << "const std::size_t kFirmwareImageBlobSize = " << blob.size() << ";\n"
            << "const unsigned char kFirmwareImageBlob[] = {\n";
        char cell[8];
        for (std::size_t i = 0; i < blob.size(); ++i) {
            std::snprintf(cell, sizeof cell, "0x%02x,", blob[i]);
            out << cell << ((i % 16 == 15) ? "\n" : "");
        }
        out << "\n};\n";
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", temp.c_str());
            return 1;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "cannot rename %s to %s\n", temp.c_str(), path.c_str());
        return 1;
    }
    return 0;
}
