#include "storage/RowFault.h"

#include "platform/SysUtils.h"
#include "storage/RecordStream.h"

RowFault textFault(const AnsiString& text, int column, bool required) {
    if (required && Trim(text).IsEmpty()) return {Fault::Empty, column};
    // The file gets the trimmed text, and Trim also strips control bytes that are no
    // whitespace to the reader: "\x01<b" is written as the break word "<b".
    if (hasBreakWord(Trim(text))) return {Fault::BreakWord, column};
    return {};
}

RowFault firstFault(std::initializer_list<RowFault> faults) {
    for (const RowFault& fault : faults) {
        if (!fault.ok()) return fault;
    }
    return {};
}
