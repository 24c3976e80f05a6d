#include "tables/owners.h"

#include <array>

#include "platform/SysUtils.h"
#include "storage/CellRules.h"
#include "storage/TableProtocol.h"

Owner::Owner(const TStringGrid& grid, int row)
    : number(cellNumber(grid.Cells(0, row))),
      name(grid.Cells(1, row)),
      address(grid.Cells(2, row)),
      phone(grid.Cells(3, row)),
      isPerson(cellFlag(grid.Cells(4, row))) {}

Owner::Owner(std::uint32_t number_, AnsiString name_, AnsiString address_, AnsiString phone_,
             bool isPerson_)
    : number(number_),
      name(std::move(name_)),
      address(std::move(address_)),
      phone(std::move(phone_)),
      isPerson(isPerson_) {}

std::unique_ptr<Owner> readOwner(RecordStream& in) {
    std::uint32_t number = 0;
    bool isPerson = false;
    if (!readNumberLine(in, number, isPerson)) return nullptr;
    AnsiString name = readField(in);
    if (atEnd(in)) return nullptr;
    AnsiString address = readField(in);
    if (atEnd(in)) return nullptr;
    AnsiString phone = readField(in);
    return std::make_unique<Owner>(number, std::move(name), std::move(address), std::move(phone),
                                   isPerson);
}

AnsiString formatOwner(const Owner& owner) {
    // An empty line stands before the telephone.
    return formatNumberLine(owner.number, owner.isPerson) + Trim(owner.name) + kFieldBreak +
           Trim(owner.address) + kFieldBreak + "\n" + Trim(owner.phone) + kFieldBreak;
}

RowFault checkOwner(const Owner& owner) {
    return firstFault({zeroFault(owner.number, 0), textFault(owner.name, 1, true),
                       textFault(owner.address, 2, false), textFault(owner.phone, 3, false)});
}

namespace {

struct OwnerTable {
    using Record = Owner;
    using Key = std::uint32_t;
    static constexpr const char* kFile = "owners.txt";
    static constexpr int kColumns = 5;
    static constexpr std::array<const char*, 0> kReferences{};

    static std::unique_ptr<Owner> read(RecordStream& in) { return readOwner(in); }
    static AnsiString format(const Owner& owner) { return formatOwner(owner); }
    static RowFault check(const Owner& owner) { return checkOwner(owner); }
    static void show(const Owner& owner, TStringGrid& grid, int row) {
        grid.setCells(0, row, showNumber(owner.number));
        grid.setCells(1, row, owner.name);
        grid.setCells(2, row, owner.address);
        grid.setCells(3, row, owner.phone);
        grid.setCells(4, row, showFlag(owner.isPerson));
    }
    static std::uint32_t keyOf(const Owner& owner) { return owner.number; }
    static std::optional<std::uint32_t> prepareKey(const AnsiString& key) {
        return parseNumber(key);
    }
};

}  // namespace

void loadOwners(TStringGrid& grid) { loadTable<OwnerTable>(grid); }

bool saveOwners(const TStringGrid& grid) { return saveTable<OwnerTable>(grid); }

std::unique_ptr<Owner> findOwner(AnsiString key) { return findRecord<OwnerTable>(key); }
