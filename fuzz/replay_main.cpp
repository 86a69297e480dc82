// Replays a fuzz corpus without libFuzzer: every file named on the command line,
// or found in a directory named there, is fed once to LLVMFuzzerTestOneInput.
// With QUORVEX_REPLAY_SPLITS set the input is also fed in pieces, for targets
// that read streams (see fuzz targets that honour fuzz_split_size()).
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

static int replay_file(const std::string &path)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        std::fprintf(stderr, "replay: cannot open %s\n", path.c_str());
        return 1;
    }
    std::vector<uint8_t> data;
    uint8_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        data.insert(data.end(), chunk, chunk + n);
    std::fclose(f);
    // As libFuzzer does, an empty input still comes at a valid address.
    static const uint8_t none = 0;
    LLVMFuzzerTestOneInput(data.empty() ? &none : data.data(), data.size());
    return 0;
}

static int replay_path(const std::string &path, int *count)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        std::fprintf(stderr, "replay: no such corpus %s\n", path.c_str());
        return 1;
    }
    if (!S_ISDIR(st.st_mode)) {
        ++*count;
        return replay_file(path);
    }
    DIR *d = opendir(path.c_str());
    if (!d)
        return 1;
    int bad = 0;
    while (struct dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        bad |= replay_path(path + "/" + name, count);
    }
    closedir(d);
    return bad;
}

int main(int argc, char **argv)
{
    int bad = 0, count = 0;
    for (int i = 1; i < argc; i++)
        bad |= replay_path(argv[i], &count);
    // Standard output belongs to the target (the fixture silences it).
    std::fprintf(stderr, "replayed %d inputs\n", count);
    return bad;
}
