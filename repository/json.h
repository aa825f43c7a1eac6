// A JSON value: a property tree of text values plus a tag saying what the text looks like.
//
// Reading never fails: a missing member is an empty string value, and text that is not JSON
// becomes a plain value. Account replies, the configuration file and the repository maps are
// all read or written through this class.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <boost/property_tree/ptree.hpp>
#include <boost/shared_ptr.hpp>

namespace libcmis {
class Property;
}

namespace vesko {

class Json {
 public:
  using Tree = boost::property_tree::ptree;

  // Type tags, in the order of their numeric values.
  enum Type : int {
    TypeNull = 0,
    TypeBool = 1,
    TypeDouble = 2,
    TypeInt = 3,
    TypeObject = 4,
    TypeArray = 5,
    TypeString = 6,
    TypeDateTime = 7,
  };

  // The empty value: an empty tree tagged as an object.
  Json();
  // A plain value holding the text; the tag is detected from it. A null pointer is "".
  explicit Json(const char* text);
  // A copy of the tree; the tag is detected from its JSON text.
  explicit Json(const Tree& tree);
  // The property's text form, tagged as an object without detection.
  explicit Json(const boost::shared_ptr<libcmis::Property>& property);

  Json(const Json&) = default;
  Json& operator=(const Json&) = default;
  ~Json() = default;

  // A copy of the member at the "."-separated path; the empty string value when missing.
  Json operator[](const std::string& path) const;

  // Adds the value's tree as a member under the path, after any member with the same key.
  // Missing intermediate members are created. Throws libcmis::Exception ("runtime") when
  // the tree refuses the addition. The tag of this value does not change.
  void add(const std::string& path, const Json& value);
  // Appends the value's tree as an unnamed element.
  void add(const Json& value);

  // The root's children in order, keys dropped.
  std::vector<Json> getList() const;
  // Key to member over the root's children; of repeated keys the first one wins.
  std::map<std::string, Json> getObjects() const;

  // The value the text describes, or the text itself as a plain value when it is not JSON.
  static Json parse(const std::string& text);

  // The tag detected from the value's text.
  int parseType() const;
  // "json_null", "json_bool", ...; unknown tags read as "json_string".
  std::string getStrType() const;
  // Pretty-printed JSON; the root's own text when the tree cannot be written as JSON; ""
  // for an empty object.
  std::string toString() const;

  Tree tree;
  int type = TypeObject;
};

}  // namespace vesko
