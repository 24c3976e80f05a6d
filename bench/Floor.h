#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/TableDescriptor.h"
#include "tables/transports.h"

// The least a vehicles load or save must do, written as plainly and quickly as we can, so that
// the program's load and save can be measured against it. It is the same job: the cells come
// out as the vehicles table shows them (checked against a real load before anything is timed),
// but each file is read once, split once into its fields by the record rules, the keys are
// joined through one hash table per referenced file, reserved to size, and the cells go into
// one arena. Works on the table files in the current directory.

// The cells of a loaded vehicles table: a cell per column of each record, row by row, kept end
// to end in one string.
class FloorGrid {
  public:
    static constexpr int kColumns = columnCount<TransportTable>();

    // Rows of records (the grid's empty input row not counted).
    int rows() const { return static_cast<int>(ends_.size() / kColumns); }
    std::string_view cell(int col, int row) const {
        const std::size_t i =
            static_cast<std::size_t>(row) * kColumns + static_cast<std::size_t>(col);
        const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(arena_).substr(begin, ends_[i] - begin);
    }

    void reserve(std::size_t bytes, std::size_t cells) {
        arena_.reserve(bytes);
        ends_.reserve(cells);
    }
    void append(std::string_view text) {
        arena_ += text;
        ends_.push_back(static_cast<std::uint32_t>(arena_.size()));
    }

  private:
    std::string arena_;
    std::vector<std::uint32_t> ends_;  // where each cell ends in arena_
};

// Reads the six files and gives the vehicles table's cells, references resolved as the load
// resolves them (a reference that names nothing gives an empty cell). A missing file counts
// as one with no records.
FloorGrid floorLoadVehicles();

// Writes the rows of grid that a vehicles save would keep, formatted as it formats them, to
// path, replacing it whole as the save does; the referenced files are read for their keys
// only. Returns the number of rows written, or -1 if the file could not be written.
int floorSaveVehicles(const FloorGrid& grid, const std::string& path);
