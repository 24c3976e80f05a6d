#pragma once

// A switch of split reading for tests, which must see files of a few records split as large
// ones are, on any machine. The program itself never uses it. For the thread that runs the
// loads and saves.

#include <cstddef>

// While a SmallChunks lives, every file of a table is split into chunks of about chunkBytes
// bytes (at least 1), read by three threads, even on one processor. Where: at the end
// of the break word that would end a record (as for large files), or, with anywhere, at the
// byte chunkBytes falls on, inside a field or a word, so that nearly every guess is wrong.
class SmallChunks {
  public:
    explicit SmallChunks(std::size_t chunkBytes, bool anywhere = false);
    ~SmallChunks();
    SmallChunks(const SmallChunks&) = delete;
    SmallChunks& operator=(const SmallChunks&) = delete;

  private:
    std::size_t previousBytes_;
    bool previousAnywhere_;
};
