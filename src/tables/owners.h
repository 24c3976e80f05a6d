#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/AnsiString.h"
#include "platform/TStringGrid.h"
#include "storage/CellRules.h"
#include "storage/RecordStream.h"
#include "storage/RowFault.h"
#include "storage/TableDescriptor.h"

// The owners table, "owners.txt": the owner number, the key by which vehicles refer to an
// owner, name, address, telephone and whether the owner is a natural person.
class Owner {
  public:
    // Number by the cell number rule, texts as they stand, the flag by the cell flag rule.
    Owner(const TStringGrid& grid, int row);
    Owner(std::uint32_t number, AnsiString name, AnsiString address, AnsiString phone,
          bool isPerson);

    std::uint32_t Number() const { return number; }

    std::uint32_t number;
    AnsiString name;
    AnsiString address;
    AnsiString phone;
    bool isPerson;
};

// The next record (number and flag on one line, then name, address, telephone), or nullptr
// when the end was met before the telephone or a number position holds no number.
std::unique_ptr<Owner> readOwner(RecordStream& in);

// "number flag" and a line feed, the trimmed name and address each with the field break, an
// empty line, then the trimmed telephone and the field break.
AnsiString formatOwner(const Owner& owner);

// The validity rule: a number other than 0, a non-blank name, texts that the file can hold.
RowFault checkOwner(const Owner& owner);

// The table as the protocols, the window and the tools see it.
struct OwnerTable {
    using Record = Owner;
    enum Column : int { Number, Name, Address, Phone, IsPerson };
    static constexpr const char* kFile = "owners.txt";
    static constexpr std::array<ColumnSpec, 5> kColumns{{
        keyNumberColumn("number"),
        textColumn("name"),
        textColumn("address"),
        textColumn("phone"),
        flagColumn("natural person"),
    }};

    static constexpr auto read = readOwner;
    static constexpr auto format = formatOwner;
    static constexpr auto check = checkOwner;
    static void show(const Owner& record, TStringGrid& grid, int row);
    using Key = std::uint32_t;
    static std::uint32_t keyOf(const Owner& record);
    static constexpr auto prepareKey = parseNumber;
    static std::optional<KeyAndDetail<std::uint32_t>> readKeyAndDetail(RecordStream& in);
    static AnsiString referredAs(std::uint32_t key) { return showNumber(key); }
    static AnsiString detailOf(const Owner& record) { return record.name; }
};

void loadOwners(TStringGrid& grid);
// Returns true if "owners.txt" was rewritten.
bool saveOwners(const TStringGrid& grid);

// The first owner whose number the key names (read as a number cell is, so "-1" and
// "4294967295" name the same number); nullptr if none or if the key is not a number.
std::unique_ptr<Owner> findOwner(AnsiString key);
