#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/AnsiString.h"
#include "storage/Outcome.h"

// A table file opened by name, for reading in two steps: its first bytes at once, and the whole
// later from the same open file (RecordStream::open). A load shows the first records while it
// reads the files they refer to; a file another program puts in its place under the name
// meanwhile (as saves do, by renaming their new file over it) is not mixed into the reading.
class OpenTableFile {
  public:
    OpenTableFile() = default;
    ~OpenTableFile() { close(); }
    OpenTableFile(const OpenTableFile&) = delete;
    OpenTableFile& operator=(const OpenTableFile&) = delete;

    // Opens the file as RecordStream::open opens one: false where it cannot be opened or is
    // no regular file, openError() then saying why; nothing is kept open then.
    bool open(const std::string& path);
    bool isOpen() const { return fd_ >= 0; }
    const std::optional<SystemError>& openError() const { return openError_; }
    bool notRegularFile() const { return notRegular_; }
    // Up to count bytes from the start of the file; nullopt where they cannot be read.
    std::optional<std::string> head(std::size_t count) const;
    void close();

  private:
    friend class RecordStream;
    int fd_ = -1;
    std::string path_;
    std::optional<SystemError> openError_;
    bool notRegular_ = false;
};

// An input stream over one table file, read whole when it is opened, with the two states of a
// standard input stream that the record rules rely on: end-of-file and failure.
class RecordStream {
  public:
    RecordStream() = default;
    // Opens the file and reads it into memory. Returns false if it cannot be opened or read;
    // the stream is then in its failure state and openError() says why. Only a regular file
    // is read: a directory, FIFO, device or socket under the name is opened without blocking,
    // seen for what it is before anything is read, and counts as a file that cannot be opened.
    // hashBytes false: the identity gets no hash (the key indexes compare files by stat alone).
    bool open(const std::string& path, bool hashBytes = true);
    // The same for a file opened before, read whole from its start as it is now; the file is
    // closed after it.
    bool open(OpenTableFile& file, bool hashBytes = true);
    // Why the last open() failed (ENOENT for a missing file), or nothing.
    const std::optional<SystemError>& openError() const { return openError_; }
    // True if the last open() failed because the name is not a regular file.
    bool notRegularFile() const { return notRegular_; }
    // The file the last successful open() read, with a hash of its bytes.
    const FileIdentity& identity() const { return identity_; }
    // A stream over bytes already in memory (for tests and tools).
    explicit RecordStream(std::string bytes);
    // A stream over bytes kept from an earlier reading, shared instead of copied; bytes must
    // not be null. The identity is that of no file.
    explicit RecordStream(std::shared_ptr<const std::string> bytes);

    // How many bytes the stream holds, and where the next extraction starts reading them.
    std::size_t size() const { return bytes_.size(); }
    std::size_t position() const { return pos_; }
    // The bytes the stream holds; valid while this stream, or one resumed from it, lives.
    std::string_view bytes() const { return bytes_; }
    // The same bytes as a shared, immutable buffer, to keep after the stream is gone (null
    // before a successful open()).
    const std::shared_ptr<const std::string>& sharedBytes() const { return shared_; }
    // A stream over the same bytes, which it shares instead of copying, at position and in the
    // good state: it reads on exactly as this stream did when it stood at position in the good
    // state. Lets a table's records be read again later without keeping them.
    RecordStream resumedAt(std::size_t position) const;
    // This stream as resumedAt(position) gives it, without sharing the bytes once more: for
    // many readings from places in the same bytes on several threads, each with a stream of
    // its own.
    void resumeAt(std::size_t position);

    bool eof() const { return eof_; }
    bool fail() const { return fail_; }
    bool good() const { return !eof_ && !fail_; }

    // Word extraction: skips whitespace, then reads the bytes up to the next whitespace byte,
    // which stays in the stream. Returns true if a word was read into word. If the stream is
    // not good, or the file ends during the skip, word is left as it was, the failure state
    // is set (and end-of-file, if it was met) and false is returned.
    bool extractWord(std::string& word);
    // The same, with word viewing the stream's bytes instead of holding a copy; the view stays
    // valid while this stream, or one resumed from it, lives.
    bool extractWord(std::string_view& word);

    // Number extraction of an unsigned 32-bit decimal number: as extractWord, then digits.
    // A position that holds no digit, or a number above 4294967295, sets the failure state.
    // Meeting the end of the file while reading digits sets the end-of-file state.
    bool extractNumber(std::uint32_t& value);

    // Where the words of the next text field lie: as many word extractions as readField makes,
    // in one pass, leaving the stream as they leave it. The words stand between begin and end
    // (begin == npos: there are none); broken says whether a break word ended the field.
    struct FieldSpan {
        std::size_t begin = std::string_view::npos;
        std::size_t end = 0;
        bool singleBlanks = true;  // every two words stand one blank apart
        bool broken = false;
    };
    FieldSpan scanField();

  private:
    bool skipWhitespace();

    std::shared_ptr<const std::string> shared_;  // owns what bytes_ views, if anything
    std::string_view bytes_;
    std::size_t pos_ = 0;
    bool eof_ = false;
    bool fail_ = false;
    std::optional<SystemError> openError_;
    bool notRegular_ = false;
    FileIdentity identity_;
};

// The identity of the file at path as it stands now, without its hash (exists == false if
// there is none); follows a symlink.
FileIdentity identityOf(const std::string& path);

// A hash of bytes taken a piece at a time, so that it comes out the same for bytes in memory
// and for a file read a piece at a time: for telling the same bytes again within this process.
std::uint64_t pieceHashOf(std::string_view bytes);

// The identity of the regular file at path with pieceHashOf its bytes, read a piece at a time
// and never held whole (exists == false if it cannot be read as a regular file). Opened as
// RecordStream::open opens it.
FileIdentity hashedIdentityOf(const std::string& path);

// Whitespace as the classic locale sees it: blank and 0x09..0x0D; never a byte from 0x80 up.
inline bool isRecordSpace(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// The end test: the stream is in its end-of-file or its failure state.
inline bool atEnd(const RecordStream& in) { return in.eof() || in.fail(); }

// The next text field: the words up to the next break word (a word that begins with '<'),
// joined by single blanks and trimmed; the break word is consumed. If the end test holds
// before a break word comes, the words read so far are returned, each followed by one blank,
// untrimmed; the last word of a file that ends without whitespace is among them.
AnsiString readField(RecordStream& in);

// The text readField gives for a field whose words scanField found at span of in's bytes.
AnsiString fieldText(const RecordStream& in, const RecordStream::FieldSpan& span);

// Passes over the next text field as readField reads it, keeping nothing: the stream is left
// as readField leaves it.
void skipField(RecordStream& in);

// A record of N text fields: nullopt when the end test holds after any field but the last.
template <std::size_t N>
std::optional<std::array<AnsiString, N>> readFields(RecordStream& in) {
    std::array<AnsiString, N> fields;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0 && atEnd(in)) return std::nullopt;
        fields[i] = readField(in);
    }
    return fields;
}

// Passes over n text fields as readFields<n> reads them: false where it gives nullopt.
inline bool skipFields(RecordStream& in, int n) {
    for (int i = 0; i < n; ++i) {
        if (i > 0 && atEnd(in)) return false;
        skipField(in);
    }
    return true;
}

// The field break, written after every text field.
inline constexpr const char* kFieldBreak = "\n<br/>\n";

// True if some word of the text as a field stores it (trimmed; a word is a run of
// non-whitespace bytes) begins with '<': such a text cannot be stored as a field, since
// reading would end the field at that word.
bool hasBreakWord(const AnsiString& text);

// The number line of a record that opens with a number and a flag: both read by the number
// extraction, the flag true only for the value 1. False when the end test holds after either,
// and the record is then not read.
bool readNumberLine(RecordStream& in, std::uint32_t& number, bool& flag);

// The number line as it is written: the number, one blank, the flag digit, a line feed.
AnsiString formatNumberLine(std::uint32_t number, bool flag);
