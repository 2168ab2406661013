// Folders the tests read from: the built shared libraries and the shared
// test data. The build names them; an environment variable overrides each.
#pragma once

#include <cstdlib>

namespace ov_test {

inline const char* LibraryDir() {
  const char* dir = std::getenv("ORVANE_LIBDIR");
  return dir ? dir : ORVANE_TEST_LIBDIR;
}

inline const char* SharedDir() {
  const char* dir = std::getenv("ORVANE_SHARED");
  return dir ? dir : ORVANE_TEST_SHARED;
}

}  // namespace ov_test
