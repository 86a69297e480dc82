// The scroll titles' retry bound: a title that keeps starting like an
// earlier one is kept after the bound, so start-up always ends.
#include "object/object_fixture.h"

#include <unistd.h>

namespace {

// While set, every strncmp of this test program says the texts are equal, so
// every scroll title clashes with the ones before it.
bool every_title_clashes = false;

}  // namespace

extern "C" int strncmp(const char *a, const char *b, size_t n) noexcept
{
    if (every_title_clashes)
        return 0;
    for (size_t i = 0; i < n; i++) {
        unsigned char ca = (unsigned char)a[i], cb = (unsigned char)b[i];
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (!ca)
            return 0;
    }
    return 0;
}

namespace {

// The child's alarm turns an endless retry into a failure.
TEST_F(ObjectTest, ScrollTitlesThatAlwaysClashAreKeptAfterTheBound)
{
    child_result r = run_in_child([] {
        alarm(60);
        every_title_clashes = true;
        init_object_flavours();
        every_title_clashes = false;
        _exit(0);
    });
    ASSERT_EQ(r.status, 0) << r.out.substr(0, 2000);
    size_t kept = 0;
    for (size_t at = 0; (at = r.out.find("keeps starting like an earlier one; keeping \"", at)) !=
                        std::string::npos;
         at++)
        kept++;
    // Every title but the first has earlier ones to clash with.
    EXPECT_EQ(kept, (size_t)SCROLL_TITLES - 1) << r.out.substr(0, 2000);
    EXPECT_NE(r.out.find("Scroll title 1 keeps starting like an earlier one; keeping \""),
              std::string::npos);
}

}  // namespace
