#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/data_dictionary.h"
#include "framework/window/procedure_window.h"

// What the update forms of the categories, vendors and entries share.
namespace vaultara::app {

// What an update form says it will do with the record: "View Record",
// "Record will be Added" or "Record will be Changed"; empty for any other
// request.
std::string ActionMessage(uint8_t request);

// A form opened to view: OK only closes it, and nothing is saved or asked.
void SetViewActions(framework::ProcedureWindow& form);

// A history buffer of the table's layout, cleared (zero numbers, blank
// texts).
std::vector<char> NewHistory(const DictionaryTable& table);

}  // namespace vaultara::app
