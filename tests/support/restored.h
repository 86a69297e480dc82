// A process-wide variable of the server put back as the test found it. Every
// test program also runs whole in one process, where a fixture that points a
// table or a path at memory of its own and leaves it there (or nulls it) hands
// the next test a dangling pointer or loses the server's own block. Declared
// as a member of the fixture, it saves the value before SetUp and puts it
// back after TearDown.
#pragma once

template <class T>
struct restored {
    T &place;
    T saved;
    explicit restored(T &p) : place(p), saved(p) {}
    ~restored() { place = saved; }
    restored(const restored &) = delete;
    restored &operator=(const restored &) = delete;
};
