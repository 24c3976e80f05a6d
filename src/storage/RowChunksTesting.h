#pragma once

// A switch of the row chunks (RowChunks.h) for tests, which must see grids of a few rows cut
// and worked on several threads as large ones are, on any machine. The program itself never
// uses it. For the thread that runs the loads and saves.

// While a SmallRowChunks lives, work over rows is cut into chunks of about rows rows (at
// least 1) and run on three threads, even on one processor.
class SmallRowChunks {
  public:
    explicit SmallRowChunks(int rows);
    ~SmallRowChunks();
    SmallRowChunks(const SmallRowChunks&) = delete;
    SmallRowChunks& operator=(const SmallRowChunks&) = delete;

  private:
    int previous_;
};
