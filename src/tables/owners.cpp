/*
 * Runs the owners table through the shared templates: OwnerTable supplies the columns, members,
 * layout and key parsing, and the functions here supply the template argument.
 */
#include "tables/owners.h"

#include "storage/TableProtocol.h"

Owner::Owner(const TStringGrid& grid, int row) { fillFromRow<OwnerTable>(*this, grid, row); }

// Arguments follow the columns; the file instead puts number and isPerson on the record's first
// line and a blank line before phone.
Owner::Owner(std::uint32_t number_, AnsiString name_, AnsiString address_, AnsiString phone_,
             bool isPerson_)
    : number(number_),
      name(std::move(name_)),
      address(std::move(address_)),
      phone(std::move(phone_)),
      isPerson(isPerson_) {}

std::unique_ptr<Owner> readOwner(RecordStream& in) { return readRecord<OwnerTable>(in); }

AnsiString formatOwner(const Owner& owner) { return formatRecord<OwnerTable>(owner); }

RowFault checkOwner(const Owner& owner) { return checkRecord<OwnerTable>(owner); }

template const TableInfo* tableInfoOf<OwnerTable>();

void loadOwners(TStringGrid& grid) { loadTable<OwnerTable>(grid); }

bool saveOwners(const TStringGrid& grid) { return saveTable<OwnerTable>(grid); }

std::unique_ptr<Owner> findOwner(AnsiString key) { return findRecord<OwnerTable>(key); }
