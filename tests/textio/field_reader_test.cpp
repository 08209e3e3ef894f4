/*
 * Writes small files, reads them back through FieldReader on channel 1 and compares the results as
 * strings. The case tables go through check, which runs each case twice: with one reader for the
 * whole sequence, then with a new reader for each read. Both runs must agree, so whatever has to
 * last between reads, such as the position or a byte pushed back, must survive the change of
 * reader. A Failure becomes the last string of the results, so one list can state both the values
 * and how the sequence ends.
 */
#include "textio/field_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_channels.h"

namespace greldock {
namespace {

// A case: the bytes of a file, the reads made on it in order (t text, i 16-bit
// integer, f float) and what each gives; a failure ends the sequence.
struct ReadCase {
    std::string name;
    // Cases with a NUL byte build this with an explicit length, because a string made from a bare
    // literal would stop at the first NUL.
    std::string bytes;
    std::string reads;
    // Shorter than reads when a failure is expected early: the comparison covers the length too,
    // so a read that goes on past the failure makes the case fail.
    std::vector<std::string> results;
};

std::string failed(FailureNumber number) {
    return "fails " + std::to_string(static_cast<int>(number));
}

// A test's cases share one fixture object, and with it the channels and the file, so openOn has to
// reset both before each run.
class FieldReading : public testing::ScratchChannels {
  protected:
    // Each case reads its file from the start on a fresh channel 1.
    void openOn(const std::string& bytes) {
        // From the second run on, channel 1 is still open from the run before; closing it drops
        // the old position before the file is rewritten.
        if (channels.find(1) != nullptr)
            channels.closeChannel(1);
        // Written in upper case and opened in lower case, so the open must find the file whatever
        // the case of its name.
        tree.writeFile("FIELDS.TXT", bytes);
        channels.openChannel("fields.txt", 1, OpenMode::Input);
    }

    static std::string readOne(FieldReader& reader, char kind) {
        if (kind == 't')
            return reader.readText();
        if (kind == 'i')
            return std::to_string(reader.readInt16());
        std::ostringstream text;
        // Nine significant digits tell any two 32-bit floats apart, while short values still print
        // briefly, such as 2.5 or 9600.
        text.precision(9);
        text << reader.readFloat32();
        return text.str();
    }

    // Makes the reads with one reader for the whole group, or with a reader of
    // its own for each read.
    std::vector<std::string> readAll(const std::string& bytes, const std::string& reads,
                                     bool readerPerRead) {
        openOn(bytes);
        std::vector<std::string> results;
        try {
            // Built inside the try, so a failure in set-up gives the same result string as one in
            // a read. A reader made at the end of the data may therefore fail at either point.
            auto reader = std::make_unique<FieldReader>(channels, 1);
            for (char kind : reads) {
                if (readerPerRead)
                    reader = std::make_unique<FieldReader>(channels, 1);
                results.push_back(readOne(*reader, kind));
            }
        } catch (const Failure& failure) {
            // Values read before the failure stay in the list: "abc" read twice gives abc, then
            // the end-of-input failure.
            results.push_back(failed(failure.number()));
        }
        return results;
    }

    void check(const std::vector<ReadCase>& cases) {
        for (const ReadCase& item : cases) {
            SCOPED_TRACE(item.name);
            EXPECT_EQ(readAll(item.bytes, item.reads, false), item.results) << "one group";
            EXPECT_EQ(readAll(item.bytes, item.reads, true), item.results) << "a group per read";
        }
    }

    FailureNumber setUpFailure(int channel) {
        try {
            FieldReader reader(channels, channel);
        } catch (const Failure& failure) {
            return failure.number();
        }
        ADD_FAILURE() << "set-up did not fail on channel " << channel;
        // ADD_FAILURE records the error but does not leave the function, so a value is still
        // needed; this one matches none of the callers' expectations.
        return FailureNumber::IllegalFunctionCall;
    }
};

// Also expected where only blanks are left, not just where no byte is.
const std::string endOfInput = failed(FailureNumber::InputPastEndOfFile);

TEST_F(FieldReading, CuttingTextFields) {
    // An LF is dropped and takes one CR behind it along. In "ab\n\r\rcd" the first CR goes with
    // the LF and the second ends the field, giving ab and cd. The literal with byte 26 is split in
    // two because a hex escape would otherwise swallow the letters "def" as further digits.
    check({
        {"blanks are skipped, tabs kept until conversion drops the leading one",
         "  abc  ,\tdef\t\r\n",
         "tt",
         {"abc", "def\t"}},
        {"empty file", "", "t", {endOfInput}},
        {"only blanks left", "a,   ", "tt", {"a", endOfInput}},
        {"last field without a line end", "abc", "tt", {"abc", endOfInput}},
        {"empty lines and a line of blanks are fields",
         "\r\n\r\n   \r\nx",
         "tttt",
         {"", "", "", "x"}},
        {"an unquoted comma splits the field", "Smith, John\r\n", "tt", {"Smith", "John"}},
        {"a quote inside an unquoted field stays", "ab\"cd,e", "tt", {"ab\"cd", "e"}},
        {"a lone CR is a line end", "a\rb\r", "tt", {"a", "b"}},
        {"a comma behind a lone CR begins an empty field", "a\r,b", "tt", {"a", ""}},
        {"LF alone neither ends a text nor stays in it", "abc\ndef\r\nx", "tt", {"abcdef", "x"}},
        {"a file of LF line ends is one field", "a\nb\nc\n", "tt", {"abc", endOfInput}},
        {"one CR behind LFs is dropped", "ab\n\n\rcd\r\nx", "tt", {"abcd", "x"}},
        {"LF CR CR ends the field at the second CR", "ab\n\r\rcd", "tt", {"ab", "cd"}},
        {"NUL bytes vanish", std::string("a\0b\r\n\0\r\n", 8), "tt", {"ab", ""}},
        {"byte 26 ends the data",
         "abc\x1a"
         "def\r\n",
         "tt",
         {"abc", endOfInput}},
        {"bytes 128 to 255 pass", "\x80\xff\r\n", "t", {"\x80\xff"}},
    });
}

TEST_F(FieldReading, QuotedFields) {
    // A quote opens a quoted field only as the first byte after skipped blanks. With a tab before
    // it the comma still cuts: the first value loses the tab and the quote, while the second keeps
    // its closing quote.
    check({
        {"a comma inside quotes", "\"Smith, John\"\r\nnext\r\n", "tt", {"Smith, John", "next"}},
        {"line ends inside quotes stay, bytes behind begin the next field",
         "\"a\r\nb\"xyz,q",
         "tt",
         {"a\r\nb", "xyz"}},
        {"blanks and one comma behind the closing quote go", "\"a\"   ,b", "tt", {"a", "b"}},
        {"blanks and a lone CR behind the closing quote go", "\"a\" \rb", "tt", {"a", "b"}},
        {"blanks inside quotes stay", "  \" a \"\r\n", "t", {" a "}},
        {"no closing quote runs to the end of the file",
         "\"abc,\r\ndef\r\n",
         "tt",
         {"abc,\r\ndef\r\n", endOfInput}},
        {"NUL inside quotes vanishes", std::string("\"x\0y\"", 5), "t", {"xy"}},
        {"a tab before the quote: the comma still cuts",
         "\t\"abc,def\"\r\n",
         "tt",
         {"abc", "def\""}},
        {"a quote only opens a field in a text read", "\"5\"\r\n", "i", {"0"}},
    });
}

TEST_F(FieldReading, CuttingNumericFields) {
    // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4, so 32767.5 becomes 32768
    // and overflows, while -32768.4 rounds back into range. Radix forms fill the 16-bit pattern,
    // so &HFFFF is -1; &17 is octal, 8 + 7 = 15. The NUL is written \000 because a shorter escape
    // would take in the digit 2 behind it.
    check({
        {"a blank ends a number and the word behind it is the next field",
         "10 WELCOME.TXT\r\nX\r\n",
         "itt",
         {"10", "WELCOME.TXT", "X"}},
        {"a blank, then the comma", "10 , 20", "ii", {"10", "20"}},
        {"a comma inside digits", "1,234", "ii", {"1", "234"}},
        {"blanks behind a number and its line end go", "10   \r\nabc", "it", {"10", "abc"}},
        {"two numbers on one line", "1 2", "ii", {"1", "2"}},
        {"a lone CR", "5\r7", "ii", {"5", "7"}},
        {"empty lines read as 0", "\r\n\r\n", "if", {"0", "0"}},
        {"LF inside a number is ignored", "12\n34\r\n", "i", {"1234"}},
        {"LFs and the CR behind them", "1\n\n\r2\r\n", "i", {"12"}},
        {"a tab inside a number", "1\t2", "i", {"12"}},
        {"NUL inside a number vanishes", std::string("1\0002\r\n", 5), "i", {"12"}},
        {"words, a lone minus and quotes read as 0",
         "word\r\n-\r\n\"5\"\r\n",
         "iii",
         {"0", "0", "0"}},
        {"byte 26 cuts a number and ends the data",
         "12,3\x1a"
         "4",
         "iii",
         {"12", "3", endOfInput}},
        {"16-bit edges",
         "32767\r\n-32768\r\n-32768.4\r\n2.5\r\n3.5\r\n-2.5\r\n",
         "iiiiii",
         {"32767", "-32768", "-32768", "2", "4", "-2"}},
        {"32768 overflows and ends the sequence",
         "32768\r\n1\r\n",
         "ii",
         {failed(FailureNumber::Overflow)}},
        {"32767.5 overflows", "32767.5", "i", {failed(FailureNumber::Overflow)}},
        {"an unmet suffix", "12.5%\r\n", "i", {failed(FailureNumber::TypeMismatch)}},
        {"radix forms", "&HFFFF,&H10,&17", "iii", {"-1", "16", "15"}},
        {"floats",
         "9600\r\n2.5\r\n1E39\r\n",
         "fff",
         {"9600", "2.5", failed(FailureNumber::Overflow)}},
        {"end of file before a number", "  ", "f", {endOfInput}},
    });
}

TEST_F(FieldReading, FieldsAcrossTheBufferBlocks) {
    // The lengths are set around offset 512. In the first case 509 letters and a comma fill
    // offsets 0 to 509, so 12345 starts at 510 and splits into 12 and 345. In the third, the blank
    // behind the 1 is at 511 and the w at 512, so the byte that must be given back is the first of
    // the next block.
    check({
        {"a number split by the block boundary",
         std::string(509, 'x') + ",12345\r\n",
         "ti",
         {std::string(509, 'x'), "12345"}},
        {"a CR ending one block and its LF beginning the next",
         std::string(511, 'a') + "\r\nb",
         "tt",
         {std::string(511, 'a'), "b"}},
        {"the byte pushed back is the first of a block",
         std::string(508, 'a') + "\r\n1 w",
         "tit",
         {std::string(508, 'a'), "1", "w"}},
        {"a quoted text across blocks",
         "\"" + std::string(600, 'q') + "\",z",
         "tt",
         {std::string(600, 'q'), "z"}},
    });
}

TEST_F(FieldReading, TextValuesHoldAtMost32767Bytes) {
    // The limit applies to the value once trailing blanks are cut: an a with 40,000 blanks behind
    // it is a value of one byte, though far more bytes were read.
    check({
        {"32,767 bytes", std::string(32767, 'a'), "t", {std::string(32767, 'a')}},
        {"32,768 bytes",
         std::string(32768, 'a'),
         "t",
         {failed(FailureNumber::IllegalFunctionCall)}},
        {"trailing blanks do not count", "a" + std::string(40000, ' ') + "\r\n", "t", {"a"}},
    });
}

TEST_F(FieldReading, SetUpChecksTheChannel) {
    openOn("1\r\n");
    channels.openChannel("out.txt", 3, OpenMode::Output);
    EXPECT_EQ(setUpFailure(0), FailureNumber::BadFileNameOrNumber);
    EXPECT_EQ(setUpFailure(256), FailureNumber::BadFileNameOrNumber);
    EXPECT_EQ(setUpFailure(2), FailureNumber::BadFileNameOrNumber);
    // Channel 3 is open, so what fails here is its output mode, with a different number from that
    // of the unopened channel 2.
    EXPECT_EQ(setUpFailure(3), FailureNumber::InputPastEndOfFile);
    // The failed set-ups must leave channel 1 untouched: its first field is still there to read.
    FieldReader reader(channels, 1);
    EXPECT_EQ(reader.readInt16(), 1);
}

}  // namespace
}  // namespace greldock
