/*
 * Holds the drivers linked into the program, in registration order, and looks them up by name with
 * ASCII case ignored.
 */
#include "data/files/file_driver.h"

#include <algorithm>

#include "data/text/character_tables.h"

namespace vaultara::data {

namespace {

std::vector<FileDriver*>& Drivers() {
  static std::vector<FileDriver*> drivers;
  return drivers;
}

}  // namespace

void RegisterDriver(FileDriver& driver) {
  auto& drivers = Drivers();
  if (std::find(drivers.begin(), drivers.end(), &driver) == drivers.end()) {
    drivers.push_back(&driver);
  }
}

FileDriver* FindDriver(const std::string& name) {
  // The first registered match wins; no match gives nullptr.
  for (FileDriver* d : Drivers()) {
    if (EqualsIgnoringAsciiCase(d->Registration().name, name)) return d;
  }
  return nullptr;
}

}  // namespace vaultara::data
