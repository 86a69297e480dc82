#include "data/guild_hall.h"

#include "core/files.h"
#include "core/log.h"
#include "data/paths.h"
#include "object/house.h"
#include "world/house_shape.h"
#include "world/worldpos.h"

#include <cstdio>
#include <string>
#include <unistd.h>

bool house_is_guild_hall(const house_type *h)
{
    const house_owner_type *o = h->owner_record;
    return o && o->owner_type == OT_GUILD && o->owner != 0;
}

bool guild_hall_path(const house_type *h, char *buf, size_t n)
{
    if (!lib_dir_data)
        return false;
    int len = std::snprintf(buf, n, "%s/guild_%d_%d_%d_%d_%d.data", lib_dir_data, h->wpos.wx,
                            h->wpos.wy, h->wpos.wz, h->x, h->y);
    return len > 0 && (size_t)len < n;
}

namespace {

std::string read_whole(const char *path)
{
    std::string out;
    FILE *f = std::fopen(path, "rb");
    if (!f)
        return out;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        out.append(chunk, got);
    std::fclose(f);
    return out;
}

// The interior goes to a new file that replaces the old one only once it is
// complete, so a crash meanwhile leaves the last good interior in place. A
// longer old file keeps its tail beyond the new content, as when the file
// was overwritten in place.
void write_hall(house_type *h, const char *path)
{
    std::string old = read_whole(path);
    std::string tmp = std::string(path) + ".new";
    FILE *f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        server_log("Cannot write guild hall file %s\n", tmp.c_str());
        return;
    }
    house_file_type hf = {f, true};
    walk_house_area(h, HOUSE_FILE, &hf);
    long written = std::ftell(f);
    if (written >= 0 && (size_t)written < old.size())
        std::fwrite(old.data() + written, 1, old.size() - (size_t)written, f);
    bool ok = std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path) != 0) {
        server_log("Cannot write guild hall file %s\n", path);
        std::remove(tmp.c_str());
    }
}

// Whether the house is a guild hall on the level, with its file's path in buf.
bool hall_of_level(const house_type *h, const worldpos *wpos, char *buf, size_t n)
{
    return house_is_guild_hall(h) && h->wpos == *wpos && guild_hall_path(h, buf, n);
}

} // namespace

void save_guild_halls(const worldpos *wpos)
{
    char path[MAX_PATH_LEN];
    bool in_memory = find_level_cave(wpos) != nullptr;
    for (int i = 0; i < num_houses; i++) {
        house_type *h = &houses[i];
        if (!hall_of_level(h, wpos, path, sizeof path))
            continue;
        // Only a traced hall on a level in memory has an interior to store;
        // otherwise the file is only made sure to exist, and its content stays.
        if (!in_memory || (h->flags & HF_RECT)) {
            FILE *f = std::fopen(path, "ab");
            if (f)
                std::fclose(f);
            continue;
        }
        write_hall(h, path);
    }
}

void load_guild_halls(const worldpos *wpos)
{
    char path[MAX_PATH_LEN];
    for (int i = 0; i < num_houses; i++) {
        house_type *h = &houses[i];
        if (!hall_of_level(h, wpos, path, sizeof path))
            continue;
        FILE *f = std::fopen(path, "rb");
        if (!f)
            continue;
        house_file_type hf = {f, false};
        walk_house_area(h, HOUSE_FILE, &hf);
        std::fclose(f);
    }
}
