// A character walking through the real server: in town (the map packets show
// the new position), into a wall (no move), down the staircase and back up,
// and over a sector edge on the surface.
#include <gtest/gtest.h>

namespace {

TEST(WalkIntegration, WalkStairsAndSectorEdgeThroughTheRealServer)
{
    // The protocol client cannot yet take a character into play: entering the
    // game and the play-state packets it reads (the map rows, the messages)
    // come with the dispatch and output layer, which is not in this tree yet.
    // Until then the same walks are checked below the packets, in test_step.
    GTEST_SKIP() << "needs entering the game and the play-state packets of the "
                    "dispatch and output layer";
}

} // namespace
