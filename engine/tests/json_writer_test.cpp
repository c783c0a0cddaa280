// The direct JSON writer gives exactly the text of nlohmann's compact dump for numbers, texts and
// keys: plan results are recorded and compared byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "vodozor/json/writer.hpp"

namespace vodozor {
namespace {

using nlohmann::json;

// Each value gets a new Writer, so no separator or state from an earlier value can get into the
// text.
std::string written(double value) {
  json_write::Writer out;
  out.number(value);
  return out.take();
}

// An indent of −1 gives the compact form, and the false leaves UTF-8 characters unescaped. The
// replace handler matters for the broken text below: nlohmann's default would throw on invalid
// UTF-8.
std::string dumped(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

TEST(JsonWriter, NumbersAreNlohmannsDigits) {
  // The fixed values sit where number formatting tends to change: signed zero, both sides of 1e15,
  // 2^53, the smallest subnormal and normal doubles, the largest double, and neighbours one step
  // away from a round number.
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                40.0,
                                0.1,
                                1.5,
                                -2.25,
                                1e-5,
                                0.0001,
                                123456789012345.0,
                                999999999999999.0,
                                1e15,
                                1e15 + 2,
                                1e16,
                                9007199254740992.0,
                                4503599627370495.5,
                                1e21,
                                5e-324,
                                2.2250738585072014e-308,
                                std::numeric_limits<double>::max(),
                                std::nextafter(1.0, 2.0),
                                std::nextafter(1e15, 0.0)};
  // A fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937_64 random(20261218);
  for (int i = 0; i < 20000; ++i) {
    // Whole numbers of every size up to 2^53, near-whole numbers, any bit pattern.
    const auto whole = static_cast<double>(random() >> (11 + random() % 53));
    // The shift by 11 to 63 leaves at most 53 bits, which a double holds exactly, so this really
    // is a whole number and nextafter moves just off it.
    values.push_back(whole);
    values.push_back(-whole);
    values.push_back(std::nextafter(whole, 0.0));
    values.push_back(whole / 10);
    const std::uint64_t bits = random();
    double any = 0;
    std::memcpy(&any, &bits, sizeof any);
    // Infinities and NaN have no JSON number, and nlohmann dumps them as null, so those bit
    // patterns are left out.
    if (std::isfinite(any)) values.push_back(any);
  }
  for (const double value : values) {
    // The first mismatch ends the test instead of printing thousands; hexfloat shows the exact
    // double.
    ASSERT_EQ(written(value), dumped(value)) << std::hexfloat << value;
  }
}

TEST(JsonWriter, TextsAndKeysAreEscapedAsNlohmannDoes) {
  const std::vector<std::string> texts = {"",
                                          "EAN50",
                                          "SP 1.3",
                                          "quote \" and \\ backslash",
                                          "tab\tnew line\ncontrol \x01\x1f del \x7f",
                                          "Tx18/45 \xC3\xA9\xE2\x86\x92",
                                          "broken \xC3 UTF-8 \xFF"};
  for (const std::string& text : texts) {
    json_write::Writer out;
    out.beginObject();
    out.key(text);
    out.text(text);
    out.plainKey("plain");
    out.number(1);
    out.endObject();
    const std::string quoted = dumped(text);
    // For EAN50 the whole text is {"EAN50":"EAN50","plain":1}. The comma before the second key
    // comes from the writer, not from the caller.
    EXPECT_EQ(out.take(), "{" + quoted + ":" + quoted + ",\"plain\":1}") << text;
  }
}

}  // namespace
}  // namespace vodozor
