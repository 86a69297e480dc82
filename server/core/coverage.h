// Functions the fuzz build leaves out of its coverage instrumentation.
//
// A build with the sanitizers makes the small functions of the headers real
// calls, and the linker keeps one copy of each, from whichever source file
// came first: a function that source file's build traces is traced for every
// caller. NO_COVERAGE gives such a function no coverage counters and no
// comparison tracing in a build with the coverage sanitizer (the fuzz
// build); every other build is unchanged. It is for functions that every
// input reaches and that compare only the game's own state (the random
// generator's, a level's grids): their comparisons would only fill the
// fuzzer's tables, and cost a tracing call each.
#pragma once

#if defined(__has_feature)
#if __has_feature(coverage_sanitizer)
#define NO_COVERAGE __attribute__((no_sanitize("coverage")))
#endif
#endif
#ifndef NO_COVERAGE
#define NO_COVERAGE
#endif
