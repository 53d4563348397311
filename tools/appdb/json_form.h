// The application list as JSON, and back (the form docs/appdb.md describes,
// checked against docs/appdb.schema.json).
#pragma once

#include <string>
#include <string_view>

namespace appdb {

// Every field of every application of the list, in list order.
std::string ListAsJson();

// Reads the JSON text into the (empty) application list. False, with a
// message that names the path of the bad member ("/applications/3/name:
// ..."), for text that is not JSON, breaks the schema or holds a value the
// database cannot: the list is then left empty.
bool ListFromJson(std::string_view text, std::string& error);

}  // namespace appdb
