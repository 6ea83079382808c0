// Writes small Ogg Vorbis streams, encoded here with the reference encoder,
// into the folder given on the command line: the seed inputs of the Ogg fuzz
// target (tests/fuzz/corpus/fuzz_ogg). Every byte is made here; the same
// build writes the same files.
//   make-test-ogg <folder>
#include "tests/audio/AudioTestData.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool Write(const std::string& path, const audiotest::Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-test-ogg <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    using audiotest::Bytes;
    const Bytes mono = audiotest::OggTone(1, 8000, 0.25);
    const Bytes stereo = audiotest::OggTone(2, 22050, 0.2);
    Bytes cut = stereo;
    cut.resize(cut.size() * 2 / 3);
    Bytes damaged = mono;
    for (size_t i = damaged.size() / 2; i < damaged.size(); i += 97)
        damaged[i] ^= 0x5A;
    bool ok = Write(folder + "/mono-8000.ogg", mono) && Write(folder + "/stereo-22050.ogg", stereo) &&
              Write(folder + "/stereo-cut.ogg", cut) && Write(folder + "/mono-damaged.ogg", damaged);
    if (!ok) {
        std::fprintf(stderr, "make-test-ogg: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
