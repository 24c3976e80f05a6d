#include "tables/owners.h"

#include "platform/SysUtils.h"
#include "storage/CellRules.h"
#include "storage/TableProtocol.h"

Owner::Owner(const TStringGrid& grid, int row)
    : number(cellNumber(grid.Cells(OwnerTable::Number, row))),
      name(grid.Cells(OwnerTable::Name, row)),
      address(grid.Cells(OwnerTable::Address, row)),
      phone(grid.Cells(OwnerTable::Phone, row)),
      isPerson(cellFlag(grid.Cells(OwnerTable::IsPerson, row))) {}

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
    std::optional<std::array<AnsiString, 3>> fields = readFields<3>(in);
    if (!fields) return nullptr;
    auto& [name, address, phone] = *fields;
    return std::make_unique<Owner>(number, std::move(name), std::move(address), std::move(phone),
                                   isPerson);
}

std::optional<KeyAndDetail<std::uint32_t>> OwnerTable::readKeyAndDetail(RecordStream& in) {
    KeyAndDetail<std::uint32_t> read;
    bool isPerson = false;
    if (!readNumberLine(in, read.key, isPerson)) return std::nullopt;
    read.detail = readField(in);  // the name
    if (atEnd(in) || !skipFields(in, 2)) return std::nullopt;
    return read;
}

AnsiString formatOwner(const Owner& owner) {
    // An empty line stands before the telephone.
    return formatNumberLine(owner.number, owner.isPerson) + Trim(owner.name) + kFieldBreak +
           Trim(owner.address) + kFieldBreak + "\n" + Trim(owner.phone) + kFieldBreak;
}

RowFault checkOwner(const Owner& owner) {
    return firstFault({zeroFault(owner.number, OwnerTable::Number),
                       textFault(owner.name, OwnerTable::Name, true),
                       textFault(owner.address, OwnerTable::Address, false),
                       textFault(owner.phone, OwnerTable::Phone, false)});
}

void OwnerTable::show(const Owner& owner, TStringGrid& grid, int row) {
    grid.setCells(Number, row, showNumber(owner.number));
    grid.setCells(Name, row, owner.name);
    grid.setCells(Address, row, owner.address);
    grid.setCells(Phone, row, owner.phone);
    grid.setCells(IsPerson, row, showFlag(owner.isPerson));
}
std::uint32_t OwnerTable::keyOf(const Owner& owner) { return owner.number; }
template const TableInfo* tableInfoOf<OwnerTable>();

void loadOwners(TStringGrid& grid) { loadTable<OwnerTable>(grid); }

bool saveOwners(const TStringGrid& grid) { return saveTable<OwnerTable>(grid); }

std::unique_ptr<Owner> findOwner(AnsiString key) { return findRecord<OwnerTable>(key); }
