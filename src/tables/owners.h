#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>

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
    Owner() = default;
    // Number by the cell number rule, texts as they stand, the flag by the cell flag rule.
    Owner(const TStringGrid& grid, int row);
    Owner(std::uint32_t number, AnsiString name, AnsiString address, AnsiString phone,
          bool isPerson);

    std::uint32_t Number() const { return number; }

    std::uint32_t number = 0;
    AnsiString name;
    AnsiString address;
    AnsiString phone;
    bool isPerson = false;
};

// The table's reader, formatter and validity rule, as OwnerTable below declares them; what
// each does is said once, in RecordLayout.h.
std::unique_ptr<Owner> readOwner(RecordStream& in);
AnsiString formatOwner(const Owner& owner);
RowFault checkOwner(const Owner& owner);

// The table as the protocols, the window and the tools see it.
struct OwnerTable {
    using Record = Owner;
    enum Column : int { Number, Name, Address, Phone, IsPerson };
    static constexpr const char* kFile = "owners.txt";
    static constexpr std::array kColumns{
        keyNumberColumn("number", WINDOW_TEXT("Columns", "Номер владельца"), 100),
        requiredTextColumn("name", WINDOW_TEXT("Columns", "Имя"), 100),
        textColumn("address", WINDOW_TEXT("Columns", "Адрес"), 100),
        textColumn("phone", WINDOW_TEXT("Columns", "Телефон"), 100),
        flagColumn("natural person", WINDOW_TEXT("Columns", "Это физ. лицо"), 100),
    };
    static constexpr std::tuple kMembers{&Owner::number, &Owner::name, &Owner::address,
                                         &Owner::phone, &Owner::isPerson};
    // An empty line stands before the telephone.
    static constexpr std::array kLayout{numberLine(Number, IsPerson), field(Name), field(Address),
                                        blankLine(), field(Phone)};

    using Key = std::uint32_t;
    static constexpr auto prepareKey = parseNumber;
    static AnsiString referredAs(std::uint32_t key) { return showNumber(key); }
    static constexpr int kDetailColumn = Name;
    // Thousands of namesakes are told apart by where they live.
    static constexpr int kMoreDetailColumn = Address;
};

template <>
struct TableOfRecord<Owner> {
    using type = OwnerTable;
};

void loadOwners(TStringGrid& grid);
// Returns true if "owners.txt" was rewritten.
bool saveOwners(const TStringGrid& grid);

// The first owner whose number the key names (read as a number cell is, so "-1" and
// "4294967295" name the same number); nullptr if none or if the key is not a number.
std::unique_ptr<Owner> findOwner(AnsiString key);
