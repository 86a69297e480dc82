// Replays a fuzz corpus without libFuzzer: every file named on the command line,
// or found in a directory named there, is fed once to LLVMFuzzerTestOneInput.
// With QUORVEX_REPLAY_SPLITS set the input is also fed in pieces, for targets
// that read streams (see fuzz targets that honour fuzz_split_size()).
// With QUORVEX_REPLAY_SHARD=K/N only every N-th input of the sorted list,
// starting at the K-th (0-based), is fed: a large corpus replays as N tests
// that run side by side.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// Every file named, or found below a directory named, in sorted order.
static int collect_path(const std::string &path, std::vector<std::string> *files)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        std::fprintf(stderr, "replay: no such corpus %s\n", path.c_str());
        return 1;
    }
    if (!S_ISDIR(st.st_mode)) {
        files->push_back(path);
        return 0;
    }
    DIR *d = opendir(path.c_str());
    if (!d) {
        std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
        return 1;
    }
    std::vector<std::string> names;
    while (struct dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    int bad = 0;
    for (const std::string &name : names)
        bad |= collect_path(path + "/" + name, files);
    return bad;
}

// Reads QUORVEX_REPLAY_SHARD ("K/N", 0 <= K < N); false when it is malformed.
static bool read_shard(long *k, long *n)
{
    *k = 0;
    *n = 1;
    const char *v = std::getenv("QUORVEX_REPLAY_SHARD");
    if (!v || !*v)
        return true;
    char *end = nullptr;
    long a = std::strtol(v, &end, 10);
    if (end == v || *end != '/')
        return false;
    const char *rest = end + 1;
    long b = std::strtol(rest, &end, 10);
    if (end == rest || *end || b < 1 || a < 0 || a >= b)
        return false;
    *k = a;
    *n = b;
    return true;
}

int main(int argc, char **argv)
{
    long shard, shards;
    if (!read_shard(&shard, &shards)) {
        std::fprintf(stderr, "replay: QUORVEX_REPLAY_SHARD must be K/N with 0 <= K < N\n");
        return 2;
    }
    std::vector<std::string> files;
    int bad = 0;
    for (int i = 1; i < argc; i++)
        bad |= collect_path(argv[i], &files);
    int count = 0;
    for (size_t i = (size_t)shard; i < files.size(); i += (size_t)shards) {
        bad |= replay_file(files[i]);
        ++count;
    }
    // Standard output belongs to the target (the fixture silences it).
    if (shards > 1)
        std::fprintf(stderr, "replayed %d inputs (shard %ld of %ld)\n", count, shard, shards);
    else
        std::fprintf(stderr, "replayed %d inputs\n", count);
    return bad;
}
