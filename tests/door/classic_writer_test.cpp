// The classic form written from given values, read back with greldock's own reader.

#include "door/classic_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "door_helpers.h"

namespace greldock::testing {
namespace {

constexpr std::size_t userNamePosition = 2;
constexpr std::size_t cityPosition = 9;
constexpr std::size_t statePosition = 10;
constexpr std::size_t nodePosition = 12;

// A caller every field of which carries as it stands.
ClassicValues plainValues() {
    ClassicValues values;
    for (std::size_t i = 0; i < classicFieldCount; ++i) {
        // Each text is different, v1, v2 and so on, so a field read into the wrong place shows up
        // as a difference.
        values[i].text = "v";
        values[i].text += std::to_string(i + 1);
    }
    // The loop gave every field a text; the number fields are now replaced whole, first the level
    // at position 4, then the four floats.
    values[3] = ClassicValue{"", 10, 0};
    for (std::size_t position : {7U, 12U, 14U, 15U}) values[position - 1] = ClassicValue{"", 0, 1};
    // The writer leaves the password's line empty, so this must be empty as well for a test to
    // compare the bytes with these values directly.
    values[2].text = "";
    return values;
}

// The line of the written form that holds a position's field.
std::string lineOf(const std::string& bytes, std::size_t line) {
    std::size_t start = 0;
    for (std::size_t i = 1; i < line; ++i) start = bytes.find("\r\n", start) + 2;
    return bytes.substr(start, bytes.find("\r\n", start) - start);
}

struct TextCase {
    // Also used as the test's name, so it may hold only letters, digits and underscores.
    const char* label;
    std::string value;
    std::string line;      // the user name's line as written
    std::string readBack;  // what greldock reads from it
    // True in just those rows where readBack differs from value; quoting alone is no reason to
    // warn.
    bool warned;
};

// A comma, a blank at either end or a leading tab brings quotes; a trailing tab does not. A quote
// becomes an apostrophe where it comes first or the line must be quoted, and otherwise stays. CR
// and LF each become a blank, which at the end brings quotes in turn. NUL and 1A are dropped; that
// row gives its length, 5, so that the NUL does not end the string, and splits the literal so that
// b is not read as a hex digit.
const TextCase textCases[] = {
    {"plain", "Bob Smith", "Bob Smith", "Bob Smith", false},
    {"comma", "Smith, Bob", "\"Smith, Bob\"", "Smith, Bob", false},
    {"leading_blank", " Bob", "\" Bob\"", " Bob", false},
    {"trailing_blank", "Bob ", "\"Bob \"", "Bob ", false},
    {"leading_tab", "\tBob", "\"\tBob\"", "\tBob", false},
    {"trailing_tab_stays_unquoted", "Bob\t", "Bob\t", "Bob\t", false},
    {"quote_inside", "Bob \"the Cat\"", "Bob \"the Cat\"", "Bob \"the Cat\"", false},
    {"leading_quote", "\"Bob\" Smith", "'Bob' Smith", "'Bob' Smith", true},
    {"quote_with_comma", "Smith, \"Bob\"", "\"Smith, 'Bob'\"", "Smith, 'Bob'", true},
    {"line_break", "two\r\nlines", "two  lines", "two  lines", true},
    {"line_break_at_end", "Bob\n", "\"Bob \"", "Bob ", true},
    {"nul_and_control_z",
     std::string("B\0o\x1a"
                 "b",
                 5),
     "Bob", "Bob", true},
    {"bbs_at_codes", "@CLS@Bob@PAUSE@", "*CLS*Bob*PAUSE*", "*CLS*Bob*PAUSE*", true},
    {"pipe_colour_codes", "|04Bob|07", "!04Bob!07", "!04Bob!07", true},
    {"both_codes_quoted", "Bob, |12@X0C", "\"Bob, !12*X0C\"", "Bob, !12*X0C", true},
    {"code_page_bytes", "Jos\xe9 \x80\xff", "Jos\xe9 \x80\xff", "Jos\xe9 \x80\xff", false},
    {"blanks_only", "   ", "\"   \"", "   ", false},
    {"empty", "", "", "", false},
};

// GoogleTest finds this by the argument's namespace, so it must stay beside TextCase; without it a
// failure would print the struct's raw bytes.
void PrintTo(const TextCase& text, std::ostream* out) {
    *out << text.label;
}

class TextValues : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextValues, AreQuotedOrWrittenAsTheNearest) {
    const TextCase& text = GetParam();
    ClassicValues values = plainValues();
    // Only the user name differs from the plain values, so a warning on any other position makes
    // the test fail.
    values[userNamePosition - 1].text = text.value;
    WrittenClassicForm written = writeClassicForm(values);
    EXPECT_EQ(lineOf(written.bytes, userNamePosition), text.line);
    EXPECT_EQ(written.intended[userNamePosition - 1].text, text.readBack);
    EXPECT_EQ(warnedPositions(written.warnings),
              text.warned ? std::vector<int>{userNamePosition} : std::vector<int>{});
    // No problem returned means that the reader gave back every intended value and used up all the
    // bytes.
    EXPECT_EQ(checkRoundTrip(written.bytes, written.intended), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(UserName, TextValues, ::testing::ValuesIn(textCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.label); });

// Only what the caller typed loses its code bytes; what the BBS itself sets
// (the board's name, the sysop's, the expert mode and the like) keeps them.
TEST(BbsCodes, AreTakenOutOfTheCallersTextAlone) {
    ClassicValues values = plainValues();
    for (std::size_t i = 0; i < classicFieldCount; ++i) {
        // Index 2 is the password, which is written empty whatever it holds, so it is left out
        // here and in the loop below.
        if (classicFields()[i].type == FieldType::Text && i != 2)
            values[i].text = "a@b|c";
    }
    WrittenClassicForm written = writeClassicForm(values);
    // In ascending order, because the whole list is compared with the warned positions, order
    // included.
    const std::vector<int> callerTyped{2, 8, 9, 10, 11, 20};
    EXPECT_EQ(warnedPositions(written.warnings), callerTyped);
    for (std::size_t i = 0; i < classicFieldCount; ++i) {
        int position = static_cast<int>(i) + 1;
        if (classicFields()[i].type != FieldType::Text || position == 3)
            continue;
        bool typed =
            std::find(callerTyped.begin(), callerTyped.end(), position) != callerTyped.end();
        // A field outside the list must keep both bytes, so this catches a writer that replaces
        // too much as well as one that replaces too little.
        EXPECT_EQ(written.intended[i].text, typed ? "a*b!c" : "a@b|c") << "field " << position;
    }
    // One warning has to name both replacements, since each text holds an @ and a |.
    EXPECT_NE(written.warnings.front().message.find("each @ became * and each | became !"),
              std::string::npos)
        << written.warnings.front().message;
    EXPECT_EQ(checkRoundTrip(written.bytes, written.intended), std::nullopt);
}

TEST(LocationLine, IsCityCommaState) {
    // Each part is quoted on its own and the comma between them stays bare, so the comma inside
    // "Spring, field" is not taken for the separator. The separator is written even when both
    // parts are empty, so the line still holds two fields.
    struct {
        std::string city, state, line;
    } cases[] = {
        {"Boston", "MA", "Boston, MA"},
        {"Boston", "", "Boston,"},
        {"", "", ","},
        {"", "MA", ", MA"},
        {"Spring, field", "IL", "\"Spring, field\", IL"},
        {"Boston", " MA", "Boston, \" MA\""},
        {"Boston ", "M,A", "\"Boston \", \"M,A\""},
    };
    for (const auto& location : cases) {
        ClassicValues values = plainValues();
        values[cityPosition - 1].text = location.city;
        values[statePosition - 1].text = location.state;
        WrittenClassicForm written = writeClassicForm(values);
        EXPECT_EQ(lineOf(written.bytes, 9), location.line);
        EXPECT_TRUE(written.warnings.empty());
        // Compared with the values given, not with the writer's intended ones: none of these
        // places may be altered at all.
        EXPECT_EQ(checkRoundTrip(written.bytes, values), std::nullopt) << location.line;
    }
}

TEST(NumberValues, ReadBackExactlyOrAsTheNearest) {
    // A single is written with the digits of its exact value as a double, so 0.1F gives
    // 0.10000000149011612 and reads back to the same single. Infinity has no written form and
    // becomes the largest single of its sign, NaN becomes 0, and both are warned of.
    struct {
        float value;
        std::string line;
        float readBack;
        bool warned;
    } cases[] = {
        {2400, "2400", 2400, false},
        {0.1F, "0.10000000149011612", 0.1F, false},
        {-0.0F, "-0", 0, false},
        {std::numeric_limits<float>::denorm_min(), "1.401298464324817e-45",
         std::numeric_limits<float>::denorm_min(), false},
        {std::numeric_limits<float>::max(), "3.4028234663852886e+38",
         std::numeric_limits<float>::max(), false},
        {std::numeric_limits<float>::infinity(), "3.4028234663852886e+38",
         std::numeric_limits<float>::max(), true},
        {-std::numeric_limits<float>::infinity(), "-3.4028234663852886e+38",
         -std::numeric_limits<float>::max(), true},
        {std::numeric_limits<float>::quiet_NaN(), "0", 0, true},
    };
    for (const auto& number : cases) {
        ClassicValues values = plainValues();
        values[nodePosition - 1].number = number.value;
        WrittenClassicForm written = writeClassicForm(values);
        EXPECT_EQ(lineOf(written.bytes, 11), number.line);
        // Negative zero equals 0 in this comparison, so the row for -0 says nothing about the sign
        // read back.
        EXPECT_EQ(written.intended[nodePosition - 1].number, number.readBack);
        EXPECT_EQ(written.warnings.size(), number.warned ? 1U : 0U) << number.line;
        EXPECT_EQ(checkRoundTrip(written.bytes, written.intended), std::nullopt) << number.line;
    }
}

TEST(LevelValue, KeepsTheWholeSixteenBitRange) {
    // Both ends are tried because -32768 has no positive counterpart in 16 bits, so a writer that
    // negated it first would fail.
    for (std::int16_t level : {std::int16_t{-32768}, std::int16_t{0}, std::int16_t{32767}}) {
        ClassicValues values = plainValues();
        values[3].level = level;
        WrittenClassicForm written = writeClassicForm(values);
        EXPECT_EQ(lineOf(written.bytes, 4), std::to_string(level));
        EXPECT_EQ(checkRoundTrip(written.bytes, values), std::nullopt);
    }
}

TEST(PasswordField, IsWrittenEmptyWhateverTheValuesHold) {
    ClassicValues values = plainValues();
    values[2].text = "letmein";
    WrittenClassicForm written = writeClassicForm(values);
    EXPECT_EQ(lineOf(written.bytes, 3), "");
    // The intended value is emptied too; otherwise the round trip check would report position 3 as
    // different for every caller with a password.
    EXPECT_EQ(written.intended[2].text, "");
    // Leaving the password out is the rule and not a loss, so it brings no warning.
    EXPECT_TRUE(written.warnings.empty());
    EXPECT_EQ(written.bytes.find("letmein"), std::string::npos);
}

TEST(RoundTripCheck, FindsWhatTheReaderWouldNotGiveBack) {
    WrittenClassicForm written = writeClassicForm(plainValues());
    ClassicValues other = written.intended;
    // The bytes stay as they are and only the expectation changes, so exactly this one position
    // must be reported.
    other[userNamePosition - 1].text = "someone else";
    std::optional<RoundTripProblem> differs = checkRoundTrip(written.bytes, other);
    ASSERT_TRUE(differs);
    EXPECT_EQ(differs->differingPositions, std::vector<int>{userNamePosition});

    // Cut just before the text of position 19, the form ends while fields are still to be read,
    // and the reader's own failure number is passed on.
    std::optional<RoundTripProblem> shortFile =
        checkRoundTrip(written.bytes.substr(0, written.bytes.find("v19")), written.intended);
    ASSERT_TRUE(shortFile);
    EXPECT_EQ(shortFile->failure, FailureNumber::InputPastEndOfFile);

    // Every field still reads correctly here; only the one byte after the last field is wrong,
    // which a comparison of values alone would miss.
    std::optional<RoundTripProblem> extra = checkRoundTrip(written.bytes + "x", written.intended);
    ASSERT_TRUE(extra);
    EXPECT_TRUE(extra->bytesLeftOver);
}

// Random values of every kind, rich in the bytes that need care, written and
// read back with greldock's reader: each comes back as it was, or as the
// nearest value the writer stated, with a warning on that field.
class RandomValues {
  public:
    std::string text() {
        // The first 16 bytes are given with their length and NUL is added as a string of its own,
        // making 17 to pick from. Neither @ nor | is among them.
        static const std::string alphabet =
            std::string("ab ,\"\t\xe9\x80\xff&1-.\r\n\x1a", 16) + std::string(1, '\0');
        std::string value;
        std::size_t length = pick(0, 12);
        // Both ends of pick are inclusive, hence the size less one; a length of 0 gives the empty
        // text.
        for (std::size_t i = 0; i < length; ++i) value += alphabet[pick(0, alphabet.size() - 1)];
        return value;
    }
    // The subtraction is unsigned and wraps below zero, and the cast brings it back: a pick of 0
    // gives -32768, 65535 gives 32767.
    std::int16_t level() { return static_cast<std::int16_t>(pick(0, 65535) - 32768); }
    float number() {
        switch (pick(0, 3)) {
            case 0:
                return static_cast<float>(pick(0, 115200));
            case 1:
                // Any 32-bit pattern is taken as a float, so infinities, NaNs and denormals turn
                // up along with ordinary numbers.
                return std::bit_cast<float>(static_cast<std::uint32_t>(random_()));
            // Two of the four picks land here and give thousandths from 0 to 1000, most of which
            // have no exact binary form.
            default:
                return static_cast<float>(pick(0, 1000000)) / 1000.0F;
        }
    }

  private:
    std::size_t pick(std::size_t low, std::size_t high) {
        return std::uniform_int_distribution<std::size_t>(low, high)(random_);
    }
    // The fixed seed repeats the same draws with the same standard library, so a round number from
    // a failure message can be reached again.
    std::mt19937 random_{20261223};
};

// True when the text holds no CR, LF, 1A, quote or NUL. A quote in mid-text may in fact survive,
// so false means only that nothing is promised.
bool isCarriedAsItStands(const std::string& value) {
    return value.find_first_of(std::string("\r\n\x1a\"", 4) + std::string(1, '\0')) ==
           std::string::npos;
}

TEST(RandomCallers, ReadBackAsWrittenOrAsTheStatedNearest) {
    RandomValues random;
    for (int round = 0; round < 2000; ++round) {
        ClassicValues values;
        for (std::size_t i = 0; i < classicFieldCount; ++i) {
            // Only the member that matches the field's type is filled.
            switch (classicFields()[i].type) {
                case FieldType::Text:
                    values[i].text = random.text();
                    break;
                case FieldType::Int16:
                    values[i].level = random.level();
                    break;
                case FieldType::Float32:
                    values[i].number = random.number();
                    break;
            }
        }
        WrittenClassicForm written = writeClassicForm(values);
        // Stops at the first bad round, as the checks below rely on intended being what the reader
        // returns.
        ASSERT_EQ(checkRoundTrip(written.bytes, written.intended), std::nullopt)
            << "round " << round;
        std::vector<int> warned = warnedPositions(written.warnings);
        for (std::size_t i = 0; i < classicFieldCount; ++i) {
            int position = static_cast<int>(i) + 1;
            FieldType kind = classicFields()[i].type;
            // NaN is unequal even to itself, so a field that is NaN on both sides is not counted
            // as changed.
            bool changed = !sameValue(kind, values[i], written.intended[i]) &&
                           !(kind == FieldType::Float32 && std::isnan(values[i].number) &&
                             std::isnan(written.intended[i].number));
            bool hasWarning = std::find(warned.begin(), warned.end(), position) != warned.end();
            // The password is handled apart: its random text is dropped without a warning, which
            // the rule below would count as an error.
            if (position == 3) {
                EXPECT_EQ(written.intended[i].text, "");
                EXPECT_FALSE(hasWarning);
                continue;
            }
            // Holds in both directions: a change without a warning fails, and so does a warning on
            // a field that kept its value.
            EXPECT_EQ(changed, hasWarning) << "round " << round << " field " << position;
            // Without this check a writer could alter harmless text and still pass by warning of
            // it.
            if (kind == FieldType::Text && isCarriedAsItStands(values[i].text)) {
                EXPECT_EQ(written.intended[i].text, values[i].text) << "round " << round;
            }
        }
    }
}

}  // namespace
}  // namespace greldock::testing
