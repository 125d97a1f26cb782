#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zentavir::balancer {

/// Appends `text` as a JSON string: quoted, with `"`, `\` and every control character escaped
/// (\b \f \n \r \t by name, the rest as \u00xx), the rest of UTF-8 kept as it stands, and each
/// piece that is not UTF-8 written as U+FFFD.
void AppendJsonString(std::string& out, std::string_view text);

/// Appends a finite `value` as a JSON number, as the JSON library this API began with wrote it:
/// the shortest digits that read back to it, always with a point or an exponent ("2.0", "0.5",
/// "158.034", "1e+16"); anything else as null.
void AppendJsonNumber(std::string& out, double value);

/// Appends the number of a decimal text ("-18.015", "2.000", "0.500") as AppendJsonNumber writes
/// the double nearest it ("-18.015", "2.0", "0.5"), without that double, and returns true; where
/// that text might differ (more than 15 significant digits or 15 before the point, or anything
/// but an optional "-", digits, and a point with digits after it) appends nothing and returns
/// false.
bool AppendJsonDecimal(std::string& out, std::string_view decimal);

/// Writes JSON text straight into a string, with no tree built first: values, and keys inside
/// objects, in the order they are given, with the commas between them and no spaces. It does not
/// sort keys: every object of the API is written with its keys in byte order, as clients have
/// always received them (tests/pages/json_writer_test.cpp checks whole answers for it).
class JsonWriter {
  public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    void BeginObject() { Begin('{'); }
    void EndObject() { End('}'); }
    void BeginArray() { Begin('['); }
    void EndArray() { End(']'); }

    /// The key of the next value in the object being written.
    JsonWriter& Key(std::string_view key) {
        Separate();
        AppendJsonString(out_, key);
        out_ += ':';
        after_key_ = true;
        return *this;
    }

    void String(std::string_view text) {
        Separate();
        AppendJsonString(out_, text);
    }
    void Integer(long long value);
    void Number(double value);
    /// A number given as a decimal text ("158.034"), written as Number writes the double nearest
    /// it.
    void Decimal(std::string_view decimal);
    void Bool(bool value);
    void Null();

  private:
    void Begin(char bracket);
    void End(char bracket);
    // A comma before any value or key but the first of its object or array. Written here, as
    // Key and String are, so that a page's many small fields cost no call each.
    void Separate() {
        if (after_key_) {
            after_key_ = false;
            return;
        }
        if (depth_ == 0) return;
        const std::uint64_t bit = std::uint64_t{1} << depth_;
        if (first_ & bit) {
            first_ &= ~bit;
        } else {
            out_ += ',';
        }
    }

    std::string& out_;
    std::uint64_t first_ = 0;  // bit d: nothing written yet at nesting depth d
    int depth_ = 0;
    bool after_key_ = false;
};

}  // namespace zentavir::balancer
