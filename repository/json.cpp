// property_tree's JSON reader still includes the old bind header, which warns unless told
// that its global placeholders are wanted.
#define BOOST_BIND_GLOBAL_PLACEHOLDERS

#include "repository/json.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <boost/property_tree/json_parser.hpp>
#include <libcmis/exception.hxx>
#include <libcmis/property.hxx>

namespace vesko {
namespace {

const char kEmptyObjectText[] = "{\n}\n";

bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!std::isdigit(c)) return false;
  return true;
}

std::string Without(const std::string& s, char dropped) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != dropped) out += c;
  return out;
}

int Number(const std::string& s, size_t pos, size_t len) { return std::atoi(s.substr(pos, len).c_str()); }

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// YYYYMMDD (hyphens already removed), a real calendar day.
bool IsDate(const std::string& date) {
  if (date.size() != 8 || !AllDigits(date)) return false;
  static const int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int year = Number(date, 0, 4), month = Number(date, 4, 2), day = Number(date, 6, 2);
  if (month < 1 || month > 12 || day < 1) return false;
  const int days = kDaysInMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  return day <= days;
}

// hhmmss with an optional fraction (colons already removed).
bool IsTime(const std::string& time) {
  const size_t point = time.find('.');
  const std::string whole = time.substr(0, point);
  if (whole.size() != 6 || !AllDigits(whole)) return false;
  if (point != std::string::npos && !AllDigits(time.substr(point + 1))) return false;
  return Number(whole, 0, 2) < 24 && Number(whole, 2, 2) < 60 && Number(whole, 4, 2) < 60;
}

// "Z", or a sign followed by hh or hhmm (colons already removed); empty means no zone.
bool IsZone(const std::string& zone) {
  if (zone.empty() || zone == "Z") return true;
  if (zone[0] != '+' && zone[0] != '-') return false;
  const std::string offset = zone.substr(1);
  if ((offset.size() != 2 && offset.size() != 4) || !AllDigits(offset)) return false;
  return Number(offset, 0, 2) < 24 && (offset.size() == 2 || Number(offset, 2, 2) < 60);
}

// A CMIS date-time value: date, "T", time, optional zone.
bool IsDateTime(const std::string& s) {
  const size_t t = s.find('T');
  if (t == std::string::npos) return false;
  if (!IsDate(Without(s.substr(0, t), '-'))) return false;
  const std::string rest = s.substr(t + 1);
  const size_t zoneStart = rest.find_first_of("Z+-");
  const std::string time = Without(rest.substr(0, zoneStart), ':');
  const std::string zone = zoneStart == std::string::npos ? "" : Without(rest.substr(zoneStart), ':');
  return IsTime(time) && IsZone(zone);
}

bool IsBool(const std::string& s) { return s == "true" || s == "1" || s == "false" || s == "0"; }

// The whole text reads as a finite decimal number that neither overflows nor underflows.
bool IsDouble(const std::string& s) {
  const char* begin = s.c_str();
  char* end = nullptr;
  errno = 0;
  std::strtod(begin, &end);
  return end != begin && end == begin + s.size() && errno != ERANGE;
}

// The whole text reads as an integer (base from its prefix) that fits 32 bits.
bool IsInt32(const std::string& s) {
  const char* begin = s.c_str();
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(begin, &end, 0);
  return end != begin && end == begin + s.size() && errno != ERANGE && value >= INT32_MIN && value <= INT32_MAX;
}

Json::Tree::path_type PathOf(const std::string& path) { return Json::Tree::path_type(path, '.'); }

// The deepest nesting of objects and arrays the reader is given. The reader descends one call
// per level, so a server's reply of nothing but brackets would otherwise end the process on
// its stack; no reply or file that this system reads comes near this depth.
const int kMaxNestingDepth = 64;

// Whether the text nests objects and arrays deeper than kMaxNestingDepth, counting the
// brackets outside strings. Unbalanced or malformed text is left to the reader to refuse.
bool NestsTooDeep(const std::string& text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > kMaxNestingDepth) return true;
    } else if ((c == '}' || c == ']') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace

Json::Json() = default;

Json::Json(const char* text) {
  tree.put_value(std::string(text ? text : ""));
  type = parseType();
}

Json::Json(const Tree& source) : tree(source) { type = parseType(); }

Json::Json(const boost::shared_ptr<libcmis::Property>& property) {
  if (property) tree.put_value(property->toString());
  type = TypeObject;
}

Json Json::operator[](const std::string& path) const {
  if (path.empty()) return Json(tree);
  const boost::optional<const Tree&> child = tree.get_child_optional(PathOf(path));
  return child ? Json(*child) : Json("");
}

void Json::add(const std::string& path, const Json& value) {
  try {
    if (path.empty())
      tree.push_back(Tree::value_type(std::string(), value.tree));
    else
      tree.add_child(PathOf(path), value.tree);
  } catch (const std::exception&) {
    throw libcmis::Exception("Couldn't add Json object", "runtime");
  }
}

void Json::add(const Json& value) { add(std::string(), value); }

std::vector<Json> Json::getList() const {
  std::vector<Json> list;
  list.reserve(tree.size());
  for (const auto& child : tree) list.emplace_back(child.second);
  return list;
}

std::map<std::string, Json> Json::getObjects() const {
  std::map<std::string, Json> objects;
  for (const auto& child : tree) objects.emplace(child.first, Json(child.second));
  return objects;
}

Json Json::parse(const std::string& text) {
  std::istringstream in(text);
  Tree parsed;
  try {
    // Too deep a text is refused as the reader refuses bad text.
    if (NestsTooDeep(text)) throw std::runtime_error("JSON nested too deeply");
    boost::property_tree::read_json(in, parsed);
  } catch (const std::exception&) {
    Json plain;
    plain.tree.put_value(text);
    plain.type = plain.parseType();
    return plain;
  }
  return Json(parsed);
}

int Json::parseType() const {
  try {
    const std::string s = toString();
    if (s.empty()) return TypeString;
    if (IsDateTime(s)) return TypeDateTime;
    if (IsBool(s)) return TypeBool;
    if (s.find('.') != std::string::npos) return IsDouble(s) ? TypeDouble : TypeString;
    return IsInt32(s) ? TypeInt : TypeString;
  } catch (const std::exception&) {
    return TypeString;
  }
}

std::string Json::getStrType() const {
  switch (type) {
    case TypeNull: return "json_null";
    case TypeBool: return "json_bool";
    case TypeDouble: return "json_double";
    case TypeInt: return "json_int";
    case TypeObject: return "json_object";
    case TypeArray: return "json_array";
    case TypeDateTime: return "json_datetime";
    default: return "json_string";
  }
}

std::string Json::toString() const {
  std::ostringstream out;
  try {
    boost::property_tree::write_json(out, tree, true);
  } catch (const boost::property_tree::json_parser_error&) {
    return tree.data();
  }
  std::string text = out.str();
  return text == kEmptyObjectText ? std::string() : text;
}

}  // namespace vesko
