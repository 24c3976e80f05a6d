#pragma once

#include <vector>

#include "app/TableChoices.h"
#include "platform/AnsiString.h"

// How many records of the other tables' saved files name a key of one table.
struct Referrers {
    const TableChoice* table;  // the referring table
    int count;                 // its records that name one of the keys
};

// For each table whose references point at the table of item referred, the records of its
// file that name one of keys (texts of the referred table's key column), as its loader
// resolves them; tables with none are left out. Each referring file is read once.
std::vector<Referrers> referrersOf(int referred, const std::vector<AnsiString>& keys);

// The same for each key of keys on its own, in the order of keys: a record that names two of
// them counts for each. Each referring file is read once, however many keys there are.
std::vector<std::vector<Referrers>> referrersOfEach(int referred,
                                                    const std::vector<AnsiString>& keys);
