/*
 * Reads numbers and message parameters from JSON text for readValue, and builds the error when a
 * value doesn't fit. The next character is peeked at before a number token is taken, so a wrong
 * type fails with the path on the Reader's stack at that moment. That path is right only if every
 * push is matched by a pop once the value is read.
 */
#include "fields.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

namespace vodozor::json_read {

// Joins the steps from the outermost inward. The throw skips the callers' pops, so the Reader
// can't be used again afterwards.
void Reader::fail(std::string problem) const {
  std::string path;
  for (const Step& step : path_) {
    if (step.isIndex) {
      path = itemPath(path, step.index);
    } else {
      path = fieldPath(path, step.name);
    }
  }
  throw JsonReadError(std::move(path), std::move(problem));
}

namespace {

bool startsNumber(char c) { return c == '-' || (c >= '0' && c <= '9'); }

}  // namespace

double readNumber(Reader& reader) {
  if (!startsNumber(reader.in.peek())) reader.fail("must be a number");
  const double value = numberValue(reader.in.numberToken()).asDouble();
  if (!std::isfinite(value)) reader.fail("must be a finite number");
  return value;
}

int readInteger(Reader& reader) {
  const double value = readNumber(reader);
  // 3.0 passes and 2.5 is refused. The range is tested before the cast because converting an
  // out-of-range double to int is undefined.
  if (value != std::floor(value) || value < std::numeric_limits<int>::min() ||
      value > std::numeric_limits<int>::max()) {
    reader.fail("must be a whole number");
  }
  return static_cast<int>(value);
}

void readParams(Reader& reader, MessageParams& params) {
  if (reader.in.peek() != '{') reader.fail("must be a JSON object");
  params.clear();
  reader.in.beginObject();
  std::string_view key;
  while (reader.in.nextKey(key)) {
    // The path stack keeps only a view of the name, so this copy must live until the pops below.
    const std::string name(key);
    // A repeated key gets the same entry back, so its last value wins.
    ParamValue& param = params[name];
    const char c = reader.in.peek();
    if (c == '"') {
      std::string text;
      reader.in.readString(text);
      param.value = std::move(text);
      continue;
    }
    reader.push(name);
    // The text has no such level; it names the ParamValue member, so an error on "depth" ends in
    // depth.value.
    reader.push("value");
    if (!startsNumber(c)) reader.fail("must be a number");
    const NumberValue number = numberValue(reader.in.numberToken());
    // A whole number within the int range stays whole; others are kept as written.
    const auto whole = [&param](std::int64_t value) {
      if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return false;
      }
      param.value = static_cast<int>(value);
      return true;
    };
    bool done = false;
    if (number.kind == NumberValue::Kind::integer) {
      done = whole(number.integer);
    } else if (number.kind == NumberValue::Kind::unsignedInteger) {
      done = whole(static_cast<std::int64_t>(number.unsignedInteger));
    }
    // Fractions end up here, and so does 3000000000, which is too large for int and is stored as a
    // double.
    if (!done) {
      const double value = number.asDouble();
      if (!std::isfinite(value)) reader.fail("must be a finite number");
      param.value = value;
    }
    reader.pop();
    reader.pop();
  }
}

}  // namespace vodozor::json_read
