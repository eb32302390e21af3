// The points the tests press at by name (Play, card 1's Quick Pick, ...),
// from tests/press_points.csv, the table the window and browser tests read too.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

namespace quorva_test {

struct PressPoint {
  int x, y;
};

inline const std::map<std::string, PressPoint, std::less<>>& PressPoints() {
  static const auto points = [] {
    std::map<std::string, PressPoint, std::less<>> read;
    std::ifstream in(std::string(QUORVA_SOURCE_DIR) + "/tests/press_points.csv");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::string name, x, y;
      if (std::getline(fields, name, ',') && std::getline(fields, x, ',') && std::getline(fields, y))
        read[name] = PressPoint{std::stoi(x), std::stoi(y)};
    }
    return read;
  }();
  return points;
}

// The press point of that name; a name the table lacks fails the test.
inline PressPoint At(std::string_view name) {
  const auto& points = PressPoints();
  const auto found = points.find(name);
  if (found == points.end()) {
    ADD_FAILURE() << "no press point \"" << name << "\" in tests/press_points.csv";
    return {-1, -1};
  }
  return found->second;
}

}  // namespace quorva_test
