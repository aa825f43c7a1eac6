// The boundary between the host and the module.
#include "hostaccess/host_boundary.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <libcmis/exception.hxx>
#include <memory>
#include <regex>
#include <typeinfo>

#include "platform/win/win.h"

namespace vesko {
namespace {

std::string TypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   &std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string DescribeCaughtException() {
  try {
    throw;
  } catch (const libcmis::Exception& e) {
    return "libcmis::Exception (" + e.getType() + "): " + e.what();
  } catch (const std::exception& e) {
    return TypeName(typeid(e)) + ": " + e.what();
  } catch (...) {
    return "an exception that is not a std::exception";
  }
}

}  // namespace

std::string MaskSecrets(const std::string& text) {
  static const std::regex parameter("((?:pass|pwd|token|key|secret)[A-Za-z_]*=)[^&\\s\"']*", std::regex::icase);
  static const std::regex header("(authorization:\\s*(?:basic|bearer)?\\s*)\\S+", std::regex::icase);
  return std::regex_replace(std::regex_replace(text, parameter, "$1***"), header, "$1***");
}

void TraceCaughtException() noexcept {
  try {
    const std::string text =
        "VeskoArchiveConnector: caught at the host boundary: " + MaskSecrets(DescribeCaughtException());
    OutputDebugStringW(platform::FromUtf8(text).c_str());
  } catch (...) {
    // Out of memory while describing it: the host still gets nothing thrown.
  }
}

}  // namespace vesko
