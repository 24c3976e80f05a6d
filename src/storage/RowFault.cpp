/*
 * Judges single text fields and picks the verdict for a row: the first fault in the order the
 * table's rule lists them wins.
 */
#include "storage/RowFault.h"

#include "platform/SysUtils.h"
#include "storage/RecordStream.h"

RowFault textFault(const AnsiString& text, int column, bool required) {
    if (required && Trim(text).IsEmpty()) return {Fault::Empty, column};
    if (hasBreakWord(text)) return {Fault::BreakWord, column};
    return {};
}

RowFault firstFault(std::initializer_list<RowFault> faults) {
    for (const RowFault& fault : faults) {
        if (!fault.ok()) return fault;
    }
    return {};
}
