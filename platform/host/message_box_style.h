// What a message box's style means, in one table: its buttons (answer ids and labels, left to
// right), its default button, the text the console prints for it, and the names by which
// scripts and tests answer it.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vhost {

// The buttons of a box of that style: (answer id, label), left to right.  A type the table
// does not know shows an OK button.
std::vector<std::pair<int, std::wstring>> MessageBoxButtons(unsigned style);
// The button a message box of that style answers with when nobody presses one: its default
// button (the first, or the one the style's default-button bits name).
int DefaultMessageBoxButton(unsigned style);
// The icon and buttons as the console prints them ("question Yes/No").
std::string MessageBoxStyleText(unsigned style);
// The answer id for a name: "ok" 1, "cancel" 2, "abort" 3, "retry" 4, "ignore" 5, "yes" 6,
// "no" 7, "tryagain" 10, "continue" 11, or a number.
std::optional<int> MessageBoxButtonId(const std::string& name);

}  // namespace vhost
