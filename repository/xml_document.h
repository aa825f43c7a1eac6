// A reply body parsed by libxml2 only to be looked at: no network, no entities, no messages on
// the terminal. Freed with the object; `doc` is null when the text is no XML.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>

namespace vesko {

struct XmlDocument {
  explicit XmlDocument(const std::string& text)
      : doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING)) {}
  ~XmlDocument() {
    if (doc != nullptr) xmlFreeDoc(doc);
  }
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;
  xmlDocPtr doc;
};

}  // namespace vesko
