// What a message box's style means, in one table.
#include "platform/host/message_box_style.h"

#include <algorithm>
#include <array>

namespace vhost {
namespace {

struct Answer {
  int id;
  const char* name;
  const wchar_t* label;
};

// Every answer a box can give.
const Answer kAnswers[] = {{1, "ok", L"OK"},       {2, "cancel", L"Cancel"},       {3, "abort", L"Abort"},
                           {4, "retry", L"Retry"}, {5, "ignore", L"Ignore"},       {6, "yes", L"Yes"},
                           {7, "no", L"No"},       {10, "tryagain", L"Try Again"}, {11, "continue", L"Continue"}};

struct BoxType {
  const char* printed;
  std::array<int, 3> buttons;  // answer ids, left to right; 0 ends the list
};

// By the style's low four bits.
const BoxType kTypes[] = {{"OK", {1, 0, 0}},
                          {"OK/Cancel", {1, 2, 0}},
                          {"Abort/Retry/Ignore", {3, 4, 5}},
                          {"Yes/No/Cancel", {6, 7, 2}},
                          {"Yes/No", {6, 7, 0}},
                          {"Retry/Cancel", {4, 2, 0}},
                          {"Cancel/Try/Continue", {2, 10, 11}}};

const BoxType* TypeOf(unsigned style) {
  unsigned type = style & 0xF;
  return type < std::size(kTypes) ? &kTypes[type] : nullptr;
}

const wchar_t* LabelOf(int id) {
  for (const Answer& a : kAnswers)
    if (a.id == id) return a.label;
  return L"";
}

}  // namespace

std::vector<std::pair<int, std::wstring>> MessageBoxButtons(unsigned style) {
  const BoxType* type = TypeOf(style);
  if (!type) return {{1, LabelOf(1)}};
  std::vector<std::pair<int, std::wstring>> buttons;
  for (int id : type->buttons)
    if (id != 0) buttons.emplace_back(id, LabelOf(id));
  return buttons;
}

int DefaultMessageBoxButton(unsigned style) {
  const std::vector<std::pair<int, std::wstring>> buttons = MessageBoxButtons(style);
  const size_t wanted = (style & 0x300) == 0x100 ? 1 : (style & 0x300) == 0x200 ? 2 : 0;
  // A default-button bit beyond the last button names the last one.
  return buttons[std::min(wanted, buttons.size() - 1)].first;
}

std::string MessageBoxStyleText(unsigned style) {
  std::string icon;
  switch (style & 0xF0) {
    case 0x10: icon = "error "; break;
    case 0x20: icon = "question "; break;
    case 0x30: icon = "warning "; break;
    case 0x40: icon = "information "; break;
  }
  const BoxType* type = TypeOf(style);
  return icon + (type ? type->printed : "?");
}

std::optional<int> MessageBoxButtonId(const std::string& name) {
  for (const Answer& a : kAnswers)
    if (name == a.name) return a.id;
  // Answer ids are small; a longer number names no button (and would not fit an int).
  if (!name.empty() && name.size() <= 5 && name.find_first_not_of("0123456789") == std::string::npos)
    return std::stoi(name);
  return std::nullopt;
}

}  // namespace vhost
