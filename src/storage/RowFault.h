#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/AnsiString.h"

// Why a row fails its table's validity rule, so that a save can leave it out and a view can
// say why. A table's rule names the first field that fails and how.
enum class Fault {
    None,
    Empty,       // a required text is empty or only blanks
    BreakWord,   // a text holds a word that begins with '<', which the file cannot hold
    ZeroNumber,  // a key number is 0 (or not a number)
    Unresolved,  // a reference names no record of the referenced table
};

struct RowFault {
    Fault fault = Fault::None;
    int column = -1;  // the grid column of the failing field

    bool ok() const { return fault == Fault::None; }
};

// The fault of one text field: Empty if required and blank, BreakWord if it holds a break
// word, else none.
RowFault textFault(const AnsiString& text, int column, bool required);

// The first fault of the list, in the order given, or none.
RowFault firstFault(std::initializer_list<RowFault> faults);

// Small builders for the rules of the tables.
inline RowFault zeroFault(std::uint32_t number, int column) {
    return number == 0 ? RowFault{Fault::ZeroNumber, column} : RowFault{};
}
inline RowFault unresolvedFault(bool resolved, int column) {
    return resolved ? RowFault{} : RowFault{Fault::Unresolved, column};
}
