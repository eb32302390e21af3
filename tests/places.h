// The places the tests press at by name (Play, card 1's Quick Pick, ...),
// from tests/places.csv, the table the window and browser tests read too.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

namespace quorva_test {

struct Place {
  int x, y;
};

inline const std::map<std::string, Place, std::less<>>& Places() {
  static const auto places = [] {
    std::map<std::string, Place, std::less<>> read;
    std::ifstream in(std::string(QUORVA_SOURCE_DIR) + "/tests/places.csv");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::string name, x, y;
      if (std::getline(fields, name, ',') && std::getline(fields, x, ',') && std::getline(fields, y))
        read[name] = Place{std::stoi(x), std::stoi(y)};
    }
    return read;
  }();
  return places;
}

// The place of that name; a name the table lacks fails the test.
inline Place At(std::string_view name) {
  const auto& places = Places();
  const auto found = places.find(name);
  if (found == places.end()) {
    ADD_FAILURE() << "no place \"" << name << "\" in tests/places.csv";
    return {-1, -1};
  }
  return found->second;
}

}  // namespace quorva_test
