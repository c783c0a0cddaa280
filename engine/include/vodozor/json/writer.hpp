// Direct JSON text for the large records (plan results): the same bytes nlohmann's compact dump
// gives for the record's JSON form, written straight into one string without building a document
// first. Keys must be given in sorted order (as a nlohmann object holds them); each record lists
// its fields once, in json/plan.cpp, for both this writer and its nlohmann form.
#pragma once

#include <string>
#include <string_view>

namespace vodozor::json_write {

class Writer {
 public:
  // Room for a typical plan result, so that the text is rarely moved while it grows.
  Writer() { out_.reserve(32768); }

  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  // An object key; the value follows.
  void key(std::string_view name);
  // A key known to need no escaping (a listed field name: ASCII letters and digits), written as
  // it is without the escape scan.
  void plainKey(std::string_view name);

  void null();
  void boolean(bool value);
  void number(int value);
  // Shortest round-trip form, as nlohmann writes it ("40.0", "0.1"); a NaN or infinity is written
  // as null and remembered (finite() turns false).
  void number(double value);
  void text(std::string_view value);

  bool finite() const { return finite_; }
  std::string take() { return std::move(out_); }

 private:
  void separate();

  std::string out_;
  bool needsComma_ = false;
  bool finite_ = true;
};

}  // namespace vodozor::json_write
